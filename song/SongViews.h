#pragma once
// What the song-playback logic needs of the main window: the lyric box and the transport
// labels. The window implements these with widgets; the headless tool and the tests with
// recorders. Texts are UTF-8; positions and lengths count characters.

#include <string>

namespace lyrabell {

class WordsView {
public:
    virtual ~WordsView() = default;
    // Replaces the text; the selection goes to the start, the scroll position to the top,
    // and the block caret is created and shown again.
    virtual void SetText(const std::string& text) = 0;
    virtual std::string Text() const = 0;
    // Selects length characters from start (a selection may reach one past the end).
    virtual void SetSelection(int start, int length) = 0;
    // Scrolls down by whole lines; stops at the last line by itself.
    virtual void ScrollLines(int lines) = 0;
};

enum class TransportLabel { Opener, Play, Tune, Pause, Stopper, Key, Exiter };
constexpr int kTransportLabelCount = 7;

// The label's control name: "Opener", "Play", "Tune", "Pause", "Stopper", "Key", "Exiter".
constexpr const char* TransportLabelName(TransportLabel label) {
    switch (label) {
        case TransportLabel::Opener: return "Opener";
        case TransportLabel::Play: return "Play";
        case TransportLabel::Tune: return "Tune";
        case TransportLabel::Pause: return "Pause";
        case TransportLabel::Stopper: return "Stopper";
        case TransportLabel::Key: return "Key";
        case TransportLabel::Exiter: return "Exiter";
    }
    return "";
}

class TransportView {
public:
    virtual ~TransportView() = default;
    virtual void SetLabelEnabled(TransportLabel label, bool enabled) = 0;
    virtual bool LabelEnabled(TransportLabel label) const = 0;
};

}  // namespace lyrabell
