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

namespace lyrabell {

namespace {

// A small drawn icon: four white keys with three black keys over them.
QIcon MakeWindowIcon() {
    QIcon icon;
    for (int size : {16, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        const double key = size / 4.0;
        painter.setPen(QPen(Qt::black, size / 32.0 + 0.5));
        painter.setBrush(Qt::white);
        for (int i = 0; i < 4; ++i) painter.drawRect(QRectF(i * key, size * 0.1, key, size * 0.8));
        painter.setBrush(Qt::black);
        for (int i = 1; i < 4; ++i)
            painter.drawRect(QRectF(i * key - key * 0.3, size * 0.1, key * 0.6, size * 0.45));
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
}

PianoWindow::~PianoWindow() = default;

void PianoWindow::Load() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    setGeometry(screen ? screen->geometry() : QRect(0, 0, 640, 480));
    m_keyboard.LayoutKeyboard(WidthTwips(), HeightTwips());
    LayoutMainWindow();
}

float PianoWindow::WidthTwips() const { return PixelsToTwips(width()); }

float PianoWindow::HeightTwips() const { return PixelsToTwips(height()); }

void PianoWindow::LayoutMainWindow() {}

bool PianoWindow::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::WindowActivate:
            m_state.NoteVelocity = 120;
            break;
        case QEvent::Paint:
            if (!m_shown) {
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
