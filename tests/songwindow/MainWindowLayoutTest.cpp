/*
 * Checks the pure layout arithmetic of the main window, with no widgets involved. Sizes go in as
 * twips, 15 to a pixel, together with a scale factor; positions come out as fractions of the width
 * or height, and font sizes grow with the factor alone. The cases cover 4:3 screens first and then
 * a wide one, where the two directions part.
 */
#include <gtest/gtest.h>

#include "platform/Platform.h"
#include "song/MainWindowLayout.h"

using namespace lyrabell;

namespace {

void ExpectRect(const TwipsRect& r, float left, float top, float width, float height) {
    EXPECT_FLOAT_EQ(r.Left, left);
    EXPECT_FLOAT_EQ(r.Top, top);
    EXPECT_FLOAT_EQ(r.Width, width);
    EXPECT_FLOAT_EQ(r.Height, height);
}

}  // namespace

TEST(MainWindowLayout, PlacesEveryControlOnA640By480Window) {
    // 640 x 480 pixels in twips. The lyric box is 5% in, 6% down, 90% wide and 45% high: 480, 432,
    // 8640 and 3240.
    const MainWindowLayout l = LayoutMainWindow(9600.0f, 7200.0f, 1.0f);
    ExpectRect(l.Words, 480, 432, 8640, 3240);
    EXPECT_FLOAT_EQ(l.LabelTop, 3960);

    struct Case { TransportLabel label; float left; };
    const Case lefts[] = {
        {TransportLabel::Opener, 288}, {TransportLabel::Pause, 1536}, {TransportLabel::Play, 2976},
        {TransportLabel::Key, 4272},   {TransportLabel::Tune, 5280},  {TransportLabel::Stopper, 7104},
        {TransportLabel::Exiter, 8544}};
    for (const Case& c : lefts) {
        EXPECT_FLOAT_EQ(l.LabelLeftOf(c.label), c.left) << static_cast<int>(c.label);
    }
    EXPECT_LT(l.LabelLeftOf(TransportLabel::Pause), l.LabelLeftOf(TransportLabel::Play));

    ExpectRect(l.LeftBorder, 0, 432, 480, 3240);
    // The right strip starts where the lyric box ends, 480 + 8640 = 9120, and fills the remaining
    // 480 up to the window's edge.
    ExpectRect(l.RightBorder, 9120, 432, 480, 3240);
    ExpectRect(l.TopBorder, 0, 0, 9600, 432);
    EXPECT_FLOAT_EQ(l.LabelFontPoints, 18.0f);
    EXPECT_FLOAT_EQ(l.WordsFontPoints, 14.25f);
}

TEST(MainWindowLayout, FontsGrowWithTheScaleFactor) {
    struct Case { float width; float height; float scale; float label; float words; };
    const Case cases[] = {
        {9600, 7200, 1.0f, 18.0f, 14.25f},
        {12000, 9000, 1.25f, 22.5f, 17.8125f},
        {15360, 11520, 1.6f, 28.8f, 22.8f},
        {17280, 12960, 1.0f, 18.0f, 14.25f},  // 1152 px: not in the scale table
        {19200, 14400, 2.0f, 36.0f, 28.5f},
    };
    for (const Case& c : cases) {
        // The window covers the screen, so its width gives the scale factor.
        EXPECT_EQ(ScreenScaleFactor(c.width), c.scale) << c.width;
        const MainWindowLayout l = LayoutMainWindow(c.width, c.height, ScreenScaleFactor(c.width));
        EXPECT_FLOAT_EQ(l.LabelFontPoints, c.label) << c.width;
        EXPECT_FLOAT_EQ(l.WordsFontPoints, c.words) << c.width;
    }
}

TEST(MainWindowLayout, SideStripsFollowTheWidthOnAWideWindow) {
    // 16:9: the strips' top comes from the width, so it no longer meets the lyric box's top.
    const MainWindowLayout l = LayoutMainWindow(19200.0f, 10800.0f, 2.0f);
    EXPECT_FLOAT_EQ(l.Words.Top, 648);
    // 4.5% of the width is 864, while the box's top is 6% of the height, 648. At 9600 x 7200 both
    // give 432.
    EXPECT_FLOAT_EQ(l.LeftBorder.Top, 864);
    EXPECT_FLOAT_EQ(l.RightBorder.Left, 18240);
    EXPECT_FLOAT_EQ(l.LeftBorder.Height, l.Words.Height);
}
