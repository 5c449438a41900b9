/*
 * Checks the Qt side of the file-open request: the conversion of the filter text and a real dialog
 * run from start to answer. OpenFile blocks until the dialog closes, so a timer armed beforehand
 * has to play the user from inside the dialog's event loop. It also copies out the title, folder
 * and filters, which the test compares after the call has returned.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/widgets/QtFileDialog.h"

using namespace lyrabell;

// Caption and pattern alternate between the bars, and a closing bar is optional. A caption that
// already shows its pattern is kept as it is; a bare one gets it added, with the semicolons turned
// into spaces.
TEST(QtFileDialog, FilterPairsBecomeQtFilters) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"Player Piano Rolls (*.ppr)|*.ppr|", "Player Piano Rolls (*.ppr)"},
        {"Player Piano Rolls (*.ppr)|*.ppr", "Player Piano Rolls (*.ppr)"},
        {"Text|*.txt;*.log|All files (*.*)|*.*|", "Text (*.txt *.log);;All files (*.*)"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(QtFileFilter(c.in), QString::fromLatin1(c.out)) << c.in;
}

namespace {

// Answers the next file dialog once it is up: types name and accepts, or cancels.
void AnswerDialog(const QString& name, bool accept, QString* title, QString* folder, QStringList* filters) {
    // The lambda copies the pointers, not the strings, so the caller's variables must live until
    // the dialog has been answered.
    QTimer::singleShot(50, [=] {
        QFileDialog* dialog = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
        }
        // The dialog is not up yet: arm another 50 ms timer and look again.
        if (!dialog) {
            AnswerDialog(name, accept, title, folder, filters);
            return;
        }
        *title = dialog->windowTitle();
        *folder = dialog->directory().absolutePath();
        *filters = dialog->nameFilters();
        if (!accept) {
            dialog->reject();
            return;
        }
        // As a user does: type the name into the dialog's name field and accept.
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        edit->setText(name);
        // QFileDialog declares accept() protected, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(dialog, "accept");
        // A dialog that refused the answer must not hang the test.
        QTimer::singleShot(3000, dialog, [dialog] {
            ADD_FAILURE() << "the file dialog did not take the answer";
            dialog->reject();
        });
    });
}

}  // namespace

TEST(QtFileDialog, StartsInTheFolderAndReturnsTheChosenPathOrNothing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The inner scope closes the file, so it is complete on disk before the dialog lists the
    // folder.
    const QString song = dir.filePath(QStringLiteral("Tune.ppr"));
    {
        QFile f(song);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[General]\r\nTitle=Tune\r\n");
    }
    QtFileDialog files;
    const FileDialogRequest request{dir.path().toStdString(), "Player Piano Rolls (*.ppr)|*.ppr|",
                                    "Select a Player Piano Roll"};
    QString title, folder;
    QStringList filters;
    // Must come before OpenFile, which does not return until someone answers.
    AnswerDialog(QStringLiteral("Tune.ppr"), true, &title, &folder, &filters);
    EXPECT_EQ(files.OpenFile(request), QFileInfo(song).absoluteFilePath().toStdString());
    EXPECT_EQ(title, QStringLiteral("Select a Player Piano Roll"));
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(filters, QStringList{QStringLiteral("Player Piano Rolls (*.ppr)")});

    AnswerDialog(QString(), false, &title, &folder, &filters);
    // A cancelled dialog gives an empty path, the same sign the scripted dialog of the window test
    // uses.
    EXPECT_EQ(files.OpenFile(request), "");
}
