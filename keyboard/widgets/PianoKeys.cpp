/*
 * Puts one child widget per key on a window and ties it to an OnScreenKeyboard in both directions.
 * A mouse event leaves the widget as a signal with the key index, the keyboard updates its state,
 * and its call to KeyChanged brings place, border and visibility back to the widget. The keyboard
 * must outlive the controls, because their destructor still calls it.
 */
#include "keyboard/widgets/PianoKeys.h"

#include <QMouseEvent>
#include <QPainter>
#include <QString>

#include "keyboard/widgets/Twips.h"

namespace lyrabell {

PianoKey::PianoKey(int16_t index, QWidget* parent) : QWidget(parent), m_index(index) {
    // Qt no longer erases the background before a paint, so the paintEvent of each key class has
    // to fill its whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    hide();
}

void PianoKey::mousePressEvent(QMouseEvent* event) {
    // QWidget's own handler would ignore the event and let it travel on to the parent window.
    event->accept();
    emit Pressed(m_index);
}

void PianoKey::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    emit Released(m_index);
}

WhiteKey::WhiteKey(int16_t index, QWidget* parent) : PianoKey(index, parent) {
    setObjectName(QStringLiteral("WhiteKey(%1)").arg(index));
}

void WhiteKey::SetBorderStyle(int16_t style) {
    if (style == m_borderStyle) return;
    m_borderStyle = style;
    update();
}

void WhiteKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (m_borderStyle == 1) {
        painter.setPen(QPen(Qt::black, 0));  // cosmetic: one device pixel
        painter.setBrush(Qt::NoBrush);
        // A one-pixel outline reaches one pixel past the rectangle on the right and bottom, so
        // without the adjustment those two edges would be clipped.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

BlackKey::BlackKey(int16_t index, QWidget* parent) : PianoKey(index, parent) {
    setObjectName(QStringLiteral("BlackKey(%1)").arg(index));
}

void BlackKey::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
}

KeyboardControls::KeyboardControls(OnScreenKeyboard& keyboard, QWidget* parent)
    : QObject(parent), m_keyboard(keyboard) {
    auto wire = [this](PianoKey* key) {
        connect(key, &PianoKey::Pressed, this,
                [this](int index) { m_keyboard.PressKey(static_cast<int16_t>(index)); });
        connect(key, &PianoKey::Released, this,
                [this](int index) { m_keyboard.ReleaseKey(static_cast<int16_t>(index)); });
    };
    for (int16_t i = 0; i < kWhiteKeyCount; ++i) {
        m_white[i] = new WhiteKey(i, parent);
        wire(m_white[i]);
    }
    // Made after the white keys and raised, so a black key is drawn over the two white
    // keys it overlaps.
    for (int16_t i = kWhiteKeyCount; i < kKeyCount; ++i) {
        auto* key = new BlackKey(i, parent);
        key->raise();
        m_black[i - kWhiteKeyCount] = key;
        wire(key);
    }
    // Done last, since KeyChanged reads the arrays filled above.
    m_keyboard.SetView(this);
}

// Detaching keeps the keyboard from calling a destroyed view. The key widgets belong to the parent
// and are not deleted here.
KeyboardControls::~KeyboardControls() { m_keyboard.SetView(nullptr); }

void KeyboardControls::KeyChanged(int16_t index) {
    PianoKey* key = Key(index);
    if (!key) return;
    const KeyRect place = m_keyboard.Key(index);
    // A lit black key differs only in height, so placing it again is what shows its state.
    PlaceInTwips(*key, place.Left, place.Top, place.Width, place.Height);
    if (WhiteKey* white = White(index)) white->SetBorderStyle(m_keyboard.BorderStyle(index));
    key->setVisible(m_keyboard.Visible(index));
}

WhiteKey* KeyboardControls::White(int16_t index) const {
    return OnScreenKeyboard::IsWhite(index) ? m_white[index] : nullptr;
}

BlackKey* KeyboardControls::Black(int16_t index) const {
    return OnScreenKeyboard::IsBlack(index) ? m_black[index - kWhiteKeyCount] : nullptr;
}

PianoKey* KeyboardControls::Key(int16_t index) const {
    if (PianoKey* white = White(index)) return white;
    return Black(index);
}

}  // namespace lyrabell
