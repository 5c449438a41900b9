/*
 * Builds the borderless main window, gives it the primary screen's size and spreads its controls
 * over it. The constructor creates the controls; Load() then sizes the window, has the keyboard
 * laid out and hands one computed layout to the lyric box, labels and strips. The sizing must come
 * first, since both layouts are worked out from the window's current width and height.
 */
#include "song/widgets/PianoWindow.h"

#include <QEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include "keyboard/OnScreenKeyboard.h"
#include "keyboard/widgets/PianoKeys.h"
#include "keyboard/widgets/Twips.h"
#include "platform/Platform.h"
#include "song/MainWindowLayout.h"
#include "song/widgets/BorderStrips.h"
#include "song/widgets/LyricBox.h"
#include "song/widgets/TransportLabels.h"

namespace lyrabell {

namespace {

// A small drawn icon: four white keys with three black keys over them.
QIcon MakeWindowIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        // Each white key takes a quarter of the width: at size 32 a key is 8 pixels wide, and the
        // black keys are centred on the boundaries at 8, 16 and 24.
        const double key = size / 4.0;
        painter.setPen(QPen(Qt::black, size / 32.0 + 0.5));
        painter.setBrush(Qt::white);
        for (int i = 0; i < 4; ++i) painter.drawRect(QRectF(i * key, size * 0.1, key, size * 0.8));
        painter.setBrush(Qt::black);
        for (int i = 1; i < 4; ++i)
            painter.drawRect(QRectF(i * key - key * 0.3, size * 0.1, key * 0.6, size * 0.45));
        // The painter has to let go of the pixmap before the icon takes it.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace

PianoWindow::PianoWindow(ProgramState& state, OnScreenKeyboard& keyboard, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), m_state(state), m_keyboard(keyboard) {
    setObjectName(QStringLiteral("Piano"));
    setWindowTitle(QStringLiteral("Lyrabell"));
    setWindowIcon(MakeWindowIcon());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
    m_keys = new KeyboardControls(m_keyboard, this);
    m_words = new LyricBox(this);
    m_words->setGeometry(TwipsToPixels(0, -15, 9600, 2760));
    m_strips = std::make_unique<BorderStrips>(this);
    m_labels = new TransportLabels(this);
    // The lyric box keeps the focus: labels and pictures never take it.
    m_words->setFocus();
}

// Defined here because the unique_ptr needs the full BorderStrips type to delete it, and the
// header only declares the name.
PianoWindow::~PianoWindow() = default;

void PianoWindow::Load() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 640, 480));
    m_keyboard.LayoutKeyboard(WidthTwips(), HeightTwips());
    LayoutMainWindow();
}

float PianoWindow::WidthTwips() const { return PixelsToTwips(width()); }

float PianoWindow::HeightTwips() const { return PixelsToTwips(height()); }

void PianoWindow::LayoutMainWindow() {
    const float w = WidthTwips();
    const float h = HeightTwips();
    const float scale = ScreenScaleFactor(w);
    // The leading :: picks the free function; the bare name would find this member function
    // instead.
    const ::lyrabell::MainWindowLayout layout = ::lyrabell::LayoutMainWindow(w, h, scale);
    const TwipsRect& words = layout.Words;
    PlaceInTwips(*m_words, words.Left, words.Top, words.Width, words.Height);
    m_words->SetScaleFactor(scale);
    m_labels->ApplyLayout(layout);
    m_strips->ApplyLayout(layout);
}

bool PianoWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            // Each activation puts the velocity back to 120, replacing the start value that
            // OutputSelection::Load() takes from the volume bar.
            m_state.NoteVelocity = 120;
            break;
        case QEvent::Paint:
            if (!m_shown) {
                // Set before the base call, so a paint arriving from inside it can't emit the
                // signal a second time.
                m_shown = true;
                const bool handled = QWidget::event(event);
                emit FirstShown();
                return handled;
            }
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

}  // namespace lyrabell
