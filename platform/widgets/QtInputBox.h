/*
 * Puts the InputBox interface on a Qt dialog, with standard strings going in and out.
 */
#pragma once
// The modal one-line text input box.

#include "platform/Dialogs.h"

class QWidget;

namespace lyrabell {

class QtInputBox : public InputBox {
public:
    explicit QtInputBox(QWidget* parent = nullptr) : m_parent(parent) {}
    std::optional<std::string> Ask(const std::string& prompt, const std::string& title,
                                   const std::string& preset) override;

private:
    // Not owned; null gives a box without a parent.
    QWidget* m_parent;
};

}  // namespace lyrabell
