#pragma once
// The program's look: Qt's Fusion style with a classic desktop palette. The main window
// stands on the button face and its transport labels are drawn in the highlighted-text
// colour (window text while the mouse is on them), so the face must be dark enough for
// white text and a disabled label must still read, greyed, on it.

#include <QPalette>

namespace lyrabell {

QPalette ClassicPalette();
// Sets the Fusion style and the classic palette for the whole program.
void ApplyClassicLook();

}  // namespace lyrabell
