/*
 * Lets the user pick a song and prepares the window for playing it. The chosen path goes into the
 * shared state first, since the title, the lyric lines and the tempo are all read through it
 * afterwards.
 */
#include "song/SongLoading.h"

#include "platform/Dialogs.h"
#include "platform/Platform.h"
#include "song/LyricDisplay.h"
#include "song/SongFile.h"
#include "song/SongViews.h"
#include "song/Tempo.h"

namespace lyrabell {

std::string SongLoading::SongTitle() { return m_song.Title(); }

std::string SongLoading::BuildLyricSheet() {
    // A missing Lines reads as -1, so the loop does not run and the sheet is just the title and
    // its line break.
    const int16_t lines = m_song.Header("Lines");
    std::string sheet = SongTitle() + "\r\n";
    for (int16_t i = 0; i <= lines; ++i) {
        sheet += m_song.Line(i) + "\r\n";
        // At 32767 the increment would wrap and the loop condition could never turn false.
        if (i == INT16_MAX) break;
    }
    return sheet;
}

void SongLoading::OpenSong() {
    FileDialogRequest request;
    request.InitialFolder = m_ports.ProgramFolder;
    request.Filter = kSongFilter;
    request.Title = kSongDialogTitle;
    const std::string chosen = m_ports.FileBox.OpenFile(request);

    TransportView& labels = m_ports.Transport;
    // An empty string is tested first, so a cancelled dialog skips the file check.
    if (!chosen.empty() && FileExists(chosen)) {
        m_ports.State.SongFile = chosen;
        // The title and the CR behind it are highlighted.
        m_lyrics.ShowText(BuildLyricSheet(), CharacterCount(SongTitle()) + 1);
        m_tempo.LoadSongTempo();
        labels.SetLabelEnabled(TransportLabel::Play, true);
        labels.SetLabelEnabled(TransportLabel::Tune, true);
        labels.SetLabelEnabled(TransportLabel::Stopper, true);
        return;
    }
    labels.SetLabelEnabled(TransportLabel::Opener, true);
    labels.SetLabelEnabled(TransportLabel::Stopper, false);
    labels.SetLabelEnabled(TransportLabel::Pause, false);
    labels.SetLabelEnabled(TransportLabel::Tune, false);
    labels.SetLabelEnabled(TransportLabel::Play, false);
    m_lyrics.ShowIdleText();
}

}  // namespace lyrabell
