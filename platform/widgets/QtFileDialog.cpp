/*
 * Lets the user pick one existing file in a modal Qt dialog and returns its path as UTF-8. The
 * request's filter, written as pairs separated by bars, is first rewritten into Qt's own filter
 * syntax.
 */
#include "platform/widgets/QtFileDialog.h"

#include <QFileDialog>
#include <QStringList>

namespace lyrabell {

QString QtFileFilter(const std::string& filter) {
    const QStringList parts = QString::fromStdString(filter).split(QLatin1Char('|'));
    QStringList filters;
    // Parts are taken in pairs, so the empty part after a closing bar is left out: "A|*.a|" splits
    // into three parts and yields one filter.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts[i].trimmed();
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        const QString list = patterns.join(QLatin1Char(' '));
        if (description.isEmpty() && list.isEmpty()) continue;
        const QString inParens = QStringLiteral("(") + list + QStringLiteral(")");
        if (description.endsWith(inParens)) {
            filters << description;
        } else if (description.isEmpty()) {
            filters << inParens;
        } else {
            filters << description + QStringLiteral(" ") + inParens;
        }
    }
    return filters.join(QStringLiteral(";;"));
}

std::string QtFileDialog::OpenFile(const FileDialogRequest& request) {
    QFileDialog dialog(m_parent, QString::fromStdString(request.Title),
                       QString::fromStdString(request.InitialFolder), QtFileFilter(request.Filter));
    dialog.setObjectName(QStringLiteral("filebox"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Keeps the user from changing the file system, such as renaming or deleting, from inside the
    // dialog.
    dialog.setOption(QFileDialog::ReadOnly, true);
    // An empty string tells the caller that nothing was chosen.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty()) return {};
    return chosen.first().toStdString();
}

}  // namespace lyrabell
