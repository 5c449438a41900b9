#pragma once
// The main window `Piano`: borderless, the size of the primary screen, in the button-face
// colour, holding the on-screen keyboard and (laid out after it) the lyric box, transport
// labels and border strips. The window holds controls and forwards events; the logic
// behind them lives in plain objects handed in by the caller.
//
// Adding controls: create them as children in the constructor (hidden, or at their
// places before layout) and place them in LayoutMainWindow(), which runs right after the
// keyboard's layout and reads WidthTwips() / HeightTwips(). Place them with PlaceInTwips()
// from keyboard/widgets/Twips.h so every control rounds twips to pixels the same way.

#include <QWidget>
#include <memory>

#include "core/ProgramState.h"

namespace lyrabell {

class OnScreenKeyboard;
class KeyboardControls;
class LyricBox;
class TransportLabels;
class BorderStrips;

class PianoWindow : public QWidget {
    Q_OBJECT
public:
    PianoWindow(ProgramState& state, OnScreenKeyboard& keyboard, QWidget* parent = nullptr);
    ~PianoWindow() override;

    // The window's load: sizes the window to the primary screen, lays out the keyboard,
    // then the other controls. Runs once, before the first show.
    void Load();

    float WidthTwips() const;
    float HeightTwips() const;
    KeyboardControls& Keys() { return *m_keys; }
    LyricBox& Words() { return *m_words; }
    TransportLabels& Labels() { return *m_labels; }
    BorderStrips& Strips() { return *m_strips; }

signals:
    // The first paint after a show has happened: the window is on the screen.
    void FirstShown();

protected:
    bool event(QEvent* event) override;

private:
    // Places the controls other than the keys. The keyboard is already laid out.
    void LayoutMainWindow();

    ProgramState& m_state;
    OnScreenKeyboard& m_keyboard;
    KeyboardControls* m_keys;  // a child of this window
    LyricBox* m_words;         // a child of this window
    TransportLabels* m_labels; // owns nothing: the labels are children of this window
    std::unique_ptr<BorderStrips> m_strips;  // its pictures are children of this window
    bool m_shown = false;
};

}  // namespace lyrabell
