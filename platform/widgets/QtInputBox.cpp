/*
 * Asks for a line of text in a modal Qt dialog, converting between UTF-8 strings and Qt's.
 */
#include "platform/widgets/QtInputBox.h"

#include <QInputDialog>

namespace lyrabell {

std::optional<std::string> QtInputBox::Ask(const std::string& prompt, const std::string& title,
                                           const std::string& preset) {
    QInputDialog dialog(m_parent);
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setWindowTitle(QString::fromStdString(title.empty() ? std::string("Lyrabell") : title));
    dialog.setLabelText(QString::fromStdString(prompt));
    dialog.setTextValue(QString::fromStdString(preset));
    // Cancelling gives nullopt, which keeps it distinct from an accepted but empty text.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.textValue().toStdString();
}

}  // namespace lyrabell
