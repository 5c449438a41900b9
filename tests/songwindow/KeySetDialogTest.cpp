/*
 * Checks the half-step transposition window on its own: its fixed control layout, its clamped
 * scroll value, its size relative to the screen and its life cycle. The first two tests read
 * properties of a dialog on the stack without showing it. The last one allocates it on the heap,
 * because closing makes the dialog delete itself, and watches it through a QPointer that turns
 * null when the object goes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include "song/widgets/KeySetDialog.h"

using namespace lyrabell;

TEST(KeySetDialog, ControlsStandAtTheirPlacesWithTheirTexts) {
    KeySetDialog dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Transpose key up or down by half steps."));
    struct Case { QWidget* control; const char* name; QRect place; };
    const Case cases[] = {
        {dialog.OldKey(), "OldKey", QRect(42, 11, 267, 30)},
        {dialog.KeyScale(), "KeyScale", QRect(46, 60, 285, 23)},
        {dialog.KeyScroll(), "KeyScroll", QRect(45, 90, 291, 40)},
        {dialog.KeyOk(), "KeyOk", QRect(88, 147, 60, 28)},
        {dialog.KeyCancel(), "KeyCancel", QRect(229, 147, 62, 28)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.control->objectName(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.control->geometry(), c.place) << c.name;
    }
    EXPECT_EQ(dialog.KeyScale()->text(),
              QStringLiteral("-6    -5    -4    -3   -2    -1     0     1     2     3     4     5     6"));
    EXPECT_TRUE(dialog.KeyScale()->alignment() & Qt::AlignHCenter);
    // The whole scale, -6 to 6, is inside the label.
    EXPECT_LE(dialog.KeyScale()->fontMetrics().horizontalAdvance(dialog.KeyScale()->text()),
              dialog.KeyScale()->width());
    EXPECT_EQ(dialog.KeyOk()->text(), QStringLiteral("OK"));
    EXPECT_EQ(dialog.KeyCancel()->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.OldKey()->font().family(), QStringLiteral("Times New Roman"));
    EXPECT_DOUBLE_EQ(dialog.OldKey()->font().pointSizeF(), 12.0);
    EXPECT_EQ(dialog.KeyScroll()->orientation(), Qt::Horizontal);
    EXPECT_EQ(dialog.KeyScroll()->minimum(), -6);
    EXPECT_EQ(dialog.KeyScroll()->maximum(), 6);

    // The title bar keeps its close box, which the last test relies on as a way to end the window,
    // but offers neither minimise nor maximise.
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
}

TEST(KeySetDialog, KeyTextScrollValueAndPlaceOnTheScreen) {
    KeySetDialog dialog;
    dialog.SetOldKeyCaption("Original Key is Eb");
    EXPECT_EQ(dialog.OldKey()->text(), QStringLiteral("Original Key is Eb"));
    dialog.SetScrollValue(3);
    EXPECT_EQ(dialog.ScrollValue(), 3);
    // The bar's range is -6 to 6, so a request for 9 ends at 6 instead of being refused.
    dialog.SetScrollValue(9);
    EXPECT_EQ(dialog.ScrollValue(), 6);

    // The window takes 60% of the screen's width and half its height, placed 20% in and 10% down:
    // 640 x 480 gives 384 x 240 at (128, 48).
    dialog.PlaceOnScreen(QRect(0, 0, 640, 480));
    EXPECT_EQ(dialog.size(), QSize(384, 240));
    EXPECT_EQ(dialog.pos(), QPoint(128, 48));
    // Fixed size: the border cannot be dragged.
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    dialog.PlaceOnScreen(QRect(0, 0, 1024, 768));
    // Fractions are rounded to whole pixels: 1024 * 0.6 = 614.4 gives 614, 204.8 gives 205 and
    // 76.8 gives 77.
    EXPECT_EQ(dialog.size(), QSize(614, 384));
    EXPECT_EQ(dialog.pos(), QPoint(205, 77));
    // The controls keep their places on any screen.
    EXPECT_EQ(dialog.KeyOk()->geometry(), QRect(88, 147, 60, 28));
}

TEST(KeySetDialog, ButtonsReportAndTheCloseBoxDestroysTheWindow) {
    QPointer<KeySetDialog> dialog = new KeySetDialog;
    dialog->show();
    QSignalSpy ok(dialog.data(), &KeySetDialog::okClicked);
    QSignalSpy cancel(dialog.data(), &KeySetDialog::cancelClicked);
    QSignalSpy closed(dialog.data(), &KeySetDialog::closedByUser);
    QTest::mouseClick(dialog->KeyOk(), Qt::LeftButton);
    QTest::mouseClick(dialog->KeyCancel(), Qt::LeftButton);
    EXPECT_EQ(ok.count(), 1);
    EXPECT_EQ(cancel.count(), 1);

    // Hiding keeps the window and its bar.
    dialog->SetScrollValue(-2);
    dialog->hide();
    // Deferred deletes are flushed by hand, since no event loop runs here. A dialog that deleted
    // itself on hide would be gone after this line.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(dialog.isNull());
    EXPECT_EQ(dialog->ScrollValue(), -2);
    EXPECT_EQ(closed.count(), 0);

    dialog->show();
    dialog->close();
    // The signal arrives during close(), while the object itself lives on until the deferred
    // delete below is delivered.
    EXPECT_EQ(closed.count(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}
