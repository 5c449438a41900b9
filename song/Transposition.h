#pragma once
// The KeySet dialog's logic: the song moved up or down by up to six half steps. OK makes the
// bar's value the transposition, Cancel returns to the written key. The dialog is created on
// its first showing or first touch (RESET); hiding keeps it as it was, the close box destroys
// it, and the next showing creates it anew.

#include <cstdint>
#include <string>

#include "song/SongContext.h"

namespace lyrabell {

class SongFile;

constexpr int kMinTranspose = -6;
constexpr int kMaxTranspose = 6;
inline constexpr const char* kOldKeyPrefix = "Original Key is ";

// Place and size of the dialog on a screen, in twips: 0.6 x 0.5 of the screen, 0.2 of its
// width from the left and 0.1 of its height from the top.
struct KeySetGeometry {
    double Left, Top, Width, Height;
};
KeySetGeometry KeySetPlace(double screenWidthTwips, double screenHeightTwips);

class Transposition {
public:
    Transposition(SongPorts& ports, SongFile& song) : m_ports(ports), m_song(song) {}

    // The dialog's entry point for the settings window (button and menu item alike).
    void ShowKeySet();
    void KeyOkClick();
    void KeyCancelClick();
    // The window's close box: the dialog goes, Transpose stays.
    void KeySetClosed();
    // RESET: the bar back to 0 (creating the dialog, hidden, when it does not exist).
    void ResetKeyScroll();

private:
    void EnsureCreated();
    SongPorts& m_ports;
    SongFile& m_song;
};

}  // namespace lyrabell
