/*
 * Shows modal Qt boxes with one button or with a yes/no choice; both calls return only once the
 * box is closed.
 */
#include "platform/widgets/QtMessageBoxes.h"

#include <QMessageBox>

namespace lyrabell {

namespace {
QString Caption(const std::string& caption) {
    return QString::fromStdString(caption.empty() ? std::string("Lyrabell") : caption);
}
}  // namespace

void QtMessageBoxes::Ok(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, Caption(caption), QString::fromStdString(text), QMessageBox::Ok, m_parent);
    box.exec();
}

bool QtMessageBoxes::YesNo(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, Caption(caption), QString::fromStdString(text),
                    QMessageBox::Yes | QMessageBox::No, m_parent);
    // Enter therefore answers Yes.
    box.setDefaultButton(QMessageBox::Yes);
    // Closing the box with Escape counts as No.
    return box.exec() == QMessageBox::Yes;
}

}  // namespace lyrabell
