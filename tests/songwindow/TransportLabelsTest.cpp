/*
 * Checks the row of text labels that act as the player's buttons: captions, layout, hover colour
 * and clicks. Mouse events go to the top-level window at a label's centre, so Qt's own search for
 * the widget under the pointer is part of what is tested. That matters for disabled labels, which
 * must neither light up nor report a click. Colours are checked twice, as the value the labels
 * report and as pixels actually drawn.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QImage>
#include <QWidget>
#include <memory>

#include "song/widgets/TransportLabels.h"

using namespace lyrabell;

namespace {

constexpr TransportLabel kAll[] = {TransportLabel::Opener, TransportLabel::Play,  TransportLabel::Tune,
                                   TransportLabel::Pause,  TransportLabel::Stopper, TransportLabel::Key,
                                   TransportLabel::Exiter};

// Expected colours come from the application's palette, so the tests hold under whatever palette
// the platform brings.
QColor Colour(QPalette::ColorRole role) {
    return QApplication::palette().color(QPalette::Active, role);
}

// Pixels of the label drawn in exactly this colour (the text's solid strokes).
int DrawnIn(QLabel* label, const QColor& colour) {
    // Antialiased edge pixels blend with the background and do not match, so callers ask for more
    // than 50 matches or for none, not for an exact number.
    const QImage image = label->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y) == colour;
    return count;
}

struct Window {
    std::unique_ptr<QWidget> widget = std::make_unique<QWidget>();
    TransportLabels* labels = nullptr;

    Window() {
        widget->resize(640, 480);
        // As the main window: the button-face colour behind the labels.
        widget->setBackgroundRole(QPalette::Button);
        widget->setAutoFillBackground(true);
        labels = new TransportLabels(widget.get());
        // The same size in twips, 15 to a pixel. The layout comes before the mouse is used,
        // because the tests aim at the labels' laid-out places.
        labels->ApplyLayout(LayoutMainWindow(9600.0f, 7200.0f, 1.0f));
        widget->show();
        // Mouse events below go through the native window handle, so the window must be on the
        // screen first.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
    }
    QPoint CentreOf(TransportLabel label) const {
        return labels->Label(label)->geometry().center();
    }
    void MoveTo(QPoint at) const { QTest::mouseMove(widget->windowHandle(), at); }
};

}  // namespace

TEST(TransportLabels, CaptionsAndEnabledLabelsAtCreation) {
    Window w;
    struct Case { TransportLabel label; const char* caption; bool enabled; const char* name; };
    const Case cases[] = {
        {TransportLabel::Opener, "OPEN", true, "Opener"},   {TransportLabel::Play, "PLAY", false, "Play"},
        {TransportLabel::Tune, "MELODY", false, "Tune"},    {TransportLabel::Pause, "PAUSE", false, "Pause"},
        {TransportLabel::Stopper, "RESET", false, "Stopper"}, {TransportLabel::Key, "MIDI", true, "Key"},
        {TransportLabel::Exiter, "EXIT", true, "Exiter"}};
    for (const Case& c : cases) {
        QLabel* label = w.labels->Label(c.label);
        EXPECT_EQ(label->text(), QString::fromLatin1(c.caption));
        EXPECT_EQ(label->objectName(), QString::fromLatin1(c.name));
        // The stored state and the QLabel's own state must agree, as it is the latter that decides
        // whether Qt delivers mouse events.
        EXPECT_EQ(w.labels->LabelEnabled(c.label), c.enabled) << c.caption;
        EXPECT_EQ(label->isEnabled(), c.enabled);
    }
    w.labels->SetLabelEnabled(TransportLabel::Play, true);
    w.labels->SetLabelEnabled(TransportLabel::Opener, false);
    EXPECT_TRUE(w.labels->Label(TransportLabel::Play)->isEnabled());
    EXPECT_FALSE(w.labels->LabelEnabled(TransportLabel::Opener));
}

TEST(TransportLabels, LaidOutOnTheLabelRowSizedToTheirText) {
    Window w;
    struct Case { TransportLabel label; int left; };
    // Twips divided by 15 and rounded to the nearest pixel: 4272 / 15 = 284.8 gives 285, and 1536
    // / 15 = 102.4 gives 102. The row's top is 3960 / 15 = 264.
    const Case cases[] = {{TransportLabel::Opener, 19}, {TransportLabel::Pause, 102}, {TransportLabel::Play, 198},
                          {TransportLabel::Key, 285},   {TransportLabel::Tune, 352},  {TransportLabel::Stopper, 474},
                          {TransportLabel::Exiter, 570}};
    for (const Case& c : cases) {
        QLabel* label = w.labels->Label(c.label);
        EXPECT_EQ(label->pos(), QPoint(c.left, 264)) << label->text().toStdString();
        // A label is as large as its text needs, so the area that reacts to the mouse ends with
        // the word.
        EXPECT_EQ(label->size(), label->sizeHint());
        EXPECT_TRUE(label->font().bold());
        EXPECT_TRUE(label->font().underline());
        EXPECT_DOUBLE_EQ(label->font().pointSizeF(), 18.0);
        // The label paints no background of its own; the window's button-face colour shows
        // through.
        EXPECT_FALSE(label->autoFillBackground());
        EXPECT_EQ(w.labels->LabelColour(c.label), Colour(QPalette::HighlightedText));
    }
    // A wider label font on a bigger screen.
    w.labels->ApplyLayout(LayoutMainWindow(15360.0f, 11520.0f, 1.6f));
    EXPECT_NEAR(w.labels->Label(TransportLabel::Play)->font().pointSizeF(), 28.8, 1e-5);
    // 31% of 15360 twips is 4761.6, or 317.44 pixels; 55% of 11520 is 6336, or 422.4. Applying a
    // second layout replaces both font and places.
    EXPECT_EQ(w.labels->Label(TransportLabel::Play)->pos(), QPoint(317, 422));
}

TEST(TransportLabels, LabelUnderTheMouseTakesTheWindowTextColour) {
    Window w;
    // If the palette had one colour for both roles, the checks below could not tell a lit label
    // from an unlit one.
    ASSERT_NE(Colour(QPalette::WindowText), Colour(QPalette::HighlightedText));
    w.labels->SetLabelEnabled(TransportLabel::Play, true);
    // Starts on the bare background below the label row, so that the next move really enters the
    // label.
    w.MoveTo(QPoint(320, 420));
    w.MoveTo(w.CentreOf(TransportLabel::Play));
    EXPECT_EQ(w.labels->LabelColour(TransportLabel::Play), Colour(QPalette::WindowText));
    QLabel* play = w.labels->Label(TransportLabel::Play);
    EXPECT_GT(DrawnIn(play, Colour(QPalette::WindowText)), 50);
    // The whole text changes colour; no stroke is left in the old one.
    EXPECT_EQ(DrawnIn(play, Colour(QPalette::HighlightedText)), 0);
    for (TransportLabel other : kAll) {
        // PLAY is lit at this point, and lighting it must leave the six others alone.
        if (other == TransportLabel::Play) continue;
        EXPECT_EQ(w.labels->LabelColour(other), Colour(QPalette::HighlightedText));
    }

    // Over the window's background all seven go back to the highlighted-text colour.
    w.MoveTo(QPoint(320, 420));
    for (TransportLabel label : kAll) {
        EXPECT_EQ(w.labels->LabelColour(label), Colour(QPalette::HighlightedText));
    }
    EXPECT_GT(DrawnIn(play, Colour(QPalette::HighlightedText)), 50);
    EXPECT_EQ(DrawnIn(play, Colour(QPalette::WindowText)), 0);

    // A disabled label passes the mouse to the window, and stays greyed.
    w.MoveTo(w.CentreOf(TransportLabel::Opener));
    // OPEN has to be lit first, since the point of the next move is that it goes out again.
    ASSERT_EQ(w.labels->LabelColour(TransportLabel::Opener), Colour(QPalette::WindowText));
    // Straight from a lit label to a disabled one: PAUSE takes no mouse events, so the window
    // beneath gets the move and puts OPEN back to its normal colour.
    w.MoveTo(w.CentreOf(TransportLabel::Pause));
    EXPECT_EQ(w.labels->LabelColour(TransportLabel::Opener), Colour(QPalette::HighlightedText));
    EXPECT_EQ(w.labels->LabelColour(TransportLabel::Pause), Colour(QPalette::HighlightedText));
    QLabel* pause = w.labels->Label(TransportLabel::Pause);
    // The greyed look comes from the palette's disabled group, which must keep the application's
    // colour even though the labels set their own text colour for the enabled state.
    EXPECT_EQ(pause->palette().color(QPalette::Disabled, QPalette::WindowText),
              QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
}

TEST(TransportLabels, ClicksReachOnlyEnabledLabels) {
    Window w;
    QSignalSpy spy(w.labels, &TransportLabels::clicked);
    QTest::mouseClick(w.widget->windowHandle(), Qt::LeftButton, {}, w.CentreOf(TransportLabel::Opener));
    QTest::mouseClick(w.widget->windowHandle(), Qt::LeftButton, {}, w.CentreOf(TransportLabel::Play));
    QTest::mouseClick(w.widget->windowHandle(), Qt::LeftButton, {}, w.CentreOf(TransportLabel::Exiter));
    QTest::mouseClick(w.widget->windowHandle(), Qt::RightButton, {}, w.CentreOf(TransportLabel::Key));
    // Of the four clicks two count: PLAY is still disabled, and the one on MIDI is made with the
    // right button.
    ASSERT_EQ(spy.count(), 2);
    // The spy keeps signal arguments as QVariant, so the label has to be unpacked as its enum
    // type. Reports come in the order of the clicks.
    EXPECT_EQ(spy[0][0].value<TransportLabel>(), TransportLabel::Opener);
    EXPECT_EQ(spy[1][0].value<TransportLabel>(), TransportLabel::Exiter);

    // The same click that was ignored above is reported once the label is enabled, which shows
    // that the state and not the position made the difference.
    w.labels->SetLabelEnabled(TransportLabel::Play, true);
    QTest::mouseClick(w.widget->windowHandle(), Qt::LeftButton, {}, w.CentreOf(TransportLabel::Play));
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy[2][0].value<TransportLabel>(), TransportLabel::Play);
}
