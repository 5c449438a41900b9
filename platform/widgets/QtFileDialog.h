#pragma once
// The file-open dialog over Qt's file dialog: existing files only, starting in the request's
// folder, with its title and filter.

#include <QString>

#include "platform/Dialogs.h"

class QWidget;

namespace lyrabell {

// "Description (*.a)|*.a|Other|*.b;*.c|" pairs -> "Description (*.a);;Other (*.b *.c)".
// A description that already ends with its patterns in parentheses is kept as it is.
QString QtFileFilter(const std::string& filter);

class QtFileDialog : public FileDialog {
public:
    explicit QtFileDialog(QWidget* parent = nullptr) : m_parent(parent) {}
    std::string OpenFile(const FileDialogRequest& request) override;

private:
    QWidget* m_parent;
};

}  // namespace lyrabell
