#pragma once
// Places and font sizes of the main window's lyric box, transport labels and border strips,
// computed from the window's size. Pure arithmetic, so it is checked without any widget.
// Every place is in twips (15 per logical pixel); sizes are 4-byte floats as the window's
// properties hold them, products of a 4-byte fraction and the 4-byte window size.

#include <array>

#include "song/SongViews.h"

namespace lyrabell {

struct TwipsRect {
    float Left = 0.0f;
    float Top = 0.0f;
    float Width = 0.0f;
    float Height = 0.0f;
};

struct MainWindowLayout {
    TwipsRect Words;
    float WordsFontPoints = 0.0f;  // "Times New Roman" bold
    float LabelTop = 0.0f;         // one row for all seven labels
    // Left edge of each label, indexed by TransportLabel; width and height follow the text.
    std::array<float, kTransportLabelCount> LabelLeft{};
    float LabelFontPoints = 0.0f;  // "Times New Roman" bold underlined
    TwipsRect TopBorder;
    TwipsRect LeftBorder;
    TwipsRect RightBorder;

    float LabelLeftOf(TransportLabel label) const {
        return LabelLeft[static_cast<int>(label)];
    }
};

// Font sizes the controls have before the scale factor is applied.
constexpr float kWordsFontPoints = 14.25f;
constexpr float kLabelFontPoints = 18.0f;

// widthTwips and heightTwips: the main window's size; scale: ScreenScaleFactor of the screen
// (1, 1.25, 1.6 or 2).
MainWindowLayout LayoutMainWindow(float widthTwips, float heightTwips, float scale);

}  // namespace lyrabell
