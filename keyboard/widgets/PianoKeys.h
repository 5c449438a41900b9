#pragma once
// The key controls of an on-screen keyboard: one child widget per key, named "WhiteKey(i)"
// (i = 0..34) and "BlackKey(i)" (i = 35..59) after the key index. A key only reports the
// mouse and draws the state it is given; what a press means is decided elsewhere.

#include <QWidget>
#include <array>
#include <cstdint>

#include "keyboard/NoteTables.h"
#include "keyboard/OnScreenKeyboard.h"

namespace lyrabell {

class PianoKey : public QWidget {
    Q_OBJECT
public:
    PianoKey(int16_t index, QWidget* parent);
    int16_t Index() const { return m_index; }

signals:
    // Any button. Qt delivers the release to the key where the button went down, wherever
    // the pointer is by then, and moving over other keys reaches nobody else.
    void Pressed(int index);
    void Released(int index);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int16_t m_index;
};

// Background of the system's window colour, no caption; border style 1 draws a one-pixel
// black frame inside the key (the lit state).
class WhiteKey : public PianoKey {
    Q_OBJECT
public:
    WhiteKey(int16_t index, QWidget* parent);
    void SetBorderStyle(int16_t style);
    int16_t BorderStyle() const { return m_borderStyle; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int16_t m_borderStyle = 0;
};

class BlackKey : public PianoKey {
    Q_OBJECT
public:
    BlackKey(int16_t index, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The 60 key controls on one window, kept in step with an OnScreenKeyboard: it shows each
// key at its place and state, and hands mouse presses and releases to it.
class KeyboardControls : public QObject, public KeyboardView {
    Q_OBJECT
public:
    // The keys become hidden children of `parent`, black keys above white ones.
    KeyboardControls(OnScreenKeyboard& keyboard, QWidget* parent);
    ~KeyboardControls() override;

    void KeyChanged(int16_t index) override;

    WhiteKey* White(int16_t index) const;  // 0..34, else nullptr
    BlackKey* Black(int16_t index) const;  // 35..59, else nullptr
    PianoKey* Key(int16_t index) const;    // 0..59, else nullptr

private:
    OnScreenKeyboard& m_keyboard;
    std::array<WhiteKey*, kWhiteKeyCount> m_white{};
    std::array<BlackKey*, kKeyCount - kWhiteKeyCount> m_black{};
};

}  // namespace lyrabell
