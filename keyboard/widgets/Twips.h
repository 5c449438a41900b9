#pragma once
// Twips to pixels for placing controls: 15 twips per logical pixel, each value rounded on
// its own to the nearest pixel, halves to even.

#include <QRect>
#include <QWidget>
#include <cmath>

#include "platform/Platform.h"

namespace lyrabell {

inline int TwipsToPixels(float twips) {
    return static_cast<int>(std::lrint(static_cast<double>(twips) / kTwipsPerPixel));
}

inline float PixelsToTwips(int pixels) { return static_cast<float>(pixels * kTwipsPerPixel); }

inline QRect TwipsToPixels(float left, float top, float width, float height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

// Moves and sizes a control to a place given in twips of its parent's coordinates.
inline void PlaceInTwips(QWidget& control, float left, float top, float width, float height) {
    control.setGeometry(TwipsToPixels(left, top, width, height));
}

}  // namespace lyrabell
