#pragma once
// Modal message boxes without an icon. An empty caption shows the program's title.

#include "platform/Dialogs.h"

class QWidget;

namespace lyrabell {

class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : m_parent(parent) {}
    void Ok(const std::string& text, const std::string& caption) override;
    bool YesNo(const std::string& text, const std::string& caption) override;

private:
    QWidget* m_parent;
};

}  // namespace lyrabell
