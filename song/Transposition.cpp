/*
 * Keeps the Transpose value of the shared state in step with the KeySet dialog's bar, creating the
 * dialog on demand through EnsureCreated() and reading the bar back only on OK.
 */
#include "song/Transposition.h"

#include <algorithm>

#include "song/KeySetView.h"
#include "song/SongFile.h"

namespace lyrabell {

// A screen of 9600 x 7200 twips gives left 1920, top 720, width 5760 and height 3600, centred
// across but not down.
KeySetGeometry KeySetPlace(double screenWidthTwips, double screenHeightTwips) {
    return {0.2 * screenWidthTwips, 0.1 * screenHeightTwips, 0.6 * screenWidthTwips,
            0.5 * screenHeightTwips};
}

void Transposition::EnsureCreated() {
    KeySetView& view = m_ports.KeySetWindow;
    if (view.Exists()) return;
    view.Create();
    // The caption names the key of the song open at creation; a hidden dialog keeps it.
    view.SetOldKeyCaption(kOldKeyPrefix + m_song.KeyName());
    view.SetBarValue(std::clamp<int>(m_ports.State.Transpose, kMinTranspose, kMaxTranspose));
}

void Transposition::ShowKeySet() {
    EnsureCreated();
    m_ports.KeySetWindow.Show();
}

void Transposition::KeyOkClick() {
    KeySetView& view = m_ports.KeySetWindow;
    m_ports.State.Transpose =
        static_cast<int16_t>(std::clamp(view.BarValue(), kMinTranspose, kMaxTranspose));
    view.Hide();
}

// Cancel does not restore the value from before the dialog was shown; an earlier OK is undone too.
void Transposition::KeyCancelClick() {
    KeySetView& view = m_ports.KeySetWindow;
    m_ports.State.Transpose = 0;
    view.SetBarValue(0);
    view.Hide();
}

void Transposition::KeySetClosed() {
    if (m_ports.KeySetWindow.Exists()) m_ports.KeySetWindow.Destroy();
}

void Transposition::ResetKeyScroll() {
    EnsureCreated();
    m_ports.KeySetWindow.SetBarValue(0);
}

}  // namespace lyrabell
