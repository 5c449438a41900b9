/*
 * Shows the main window's row of text labels and makes them work as buttons. Each label widget
 * turns raw mouse events into clicked and hovered signals; the owning object passes clicks on to
 * its own listeners and answers a hover by recolouring that label. An event filter on the window
 * supplies the opposite step: a mouse move that reaches the window resets the colours. This works
 * only because a label accepts its own moves, which keeps them from travelling up to the window.
 */
#include "song/widgets/TransportLabels.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>

#include "keyboard/widgets/Twips.h"

namespace lyrabell {

namespace {

// This order sets the left-to-right placement in the constructor. The loops below run through this
// list, so a label left out of it would keep a null pointer in m_labels.
constexpr std::array<TransportLabel, kTransportLabelCount> kAllLabels = {
    TransportLabel::Opener, TransportLabel::Play,  TransportLabel::Tune,  TransportLabel::Pause,
    TransportLabel::Stopper, TransportLabel::Key, TransportLabel::Exiter};

QFont LabelFont(float points) {
    QFont font(QStringLiteral("Times New Roman"));
    font.setBold(true);
    font.setUnderline(true);
    font.setPointSizeF(static_cast<double>(points));
    return font;
}

}  // namespace

TransportLabelWidget::TransportLabelWidget(TransportLabel label, const QString& caption,
                                           QWidget* parent)
    : QLabel(caption, parent), m_label(label) {
    setObjectName(QString::fromLatin1(TransportLabelName(label)));
    setAutoFillBackground(false);
    // Drawn in the window-text role whatever the window's background role (a child of a
    // button-coloured window would otherwise take the button-text role).
    setForegroundRole(QPalette::WindowText);
    setAttribute(Qt::WA_TranslucentBackground);
    // Without tracking, Qt reports moves only while a button is held, and a label would be
    // recoloured on entering alone.
    setMouseTracking(true);
    setFont(LabelFont(kLabelFontPoints));
    // The size must be settled here, because TransportLabels reads the width to place the next
    // label.
    adjustSize();
}

void TransportLabelWidget::enterEvent(QEnterEvent* event) {
    QLabel::enterEvent(event);
    emit hovered(m_label);
}

void TransportLabelWidget::mouseMoveEvent(QMouseEvent* event) {
    // Taken here: passed on, the move would reach the window and reset the colours.
    event->accept();
    emit hovered(m_label);
}

void TransportLabelWidget::mousePressEvent(QMouseEvent* event) {
    // Another button clears the flag, so a left press followed by a right press no longer ends in
    // a click.
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void TransportLabelWidget::mouseReleaseEvent(QMouseEvent* event) {
    // A click is a left press and release on the label; disabled labels get no mouse events.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    // Emitted last, with the flag already cleared, so a handler that runs further events finds the
    // label ready for a new press.
    if (click && isEnabled()) emit clicked(m_label);
}

TransportLabels::TransportLabels(QWidget* window) : QObject(window), m_window(window) {
    int left = 0;
    for (TransportLabel label : kAllLabels) {
        auto* widget = new TransportLabelWidget(label, Caption(label), window);
        widget->move(left, 0);
        // Leaves a gap of 8 pixels: a first label 60 pixels wide puts the second at 68.
        left += widget->width() + 8;
        m_labels[static_cast<size_t>(label)] = widget;
        connect(widget, &TransportLabelWidget::clicked, this, &TransportLabels::clicked);
        // Only the label under the mouse changes. One left behind keeps its colour until a move
        // over the window resets the whole row.
        connect(widget, &TransportLabelWidget::hovered, this,
                [this](TransportLabel which) { SetColour(which, QPalette::WindowText); });
    }
    // At the start only OPEN, MIDI and EXIT react; the other four wait for a later
    // SetLabelEnabled().
    SetLabelEnabled(TransportLabel::Opener, true);
    SetLabelEnabled(TransportLabel::Play, false);
    SetLabelEnabled(TransportLabel::Tune, false);
    SetLabelEnabled(TransportLabel::Pause, false);
    SetLabelEnabled(TransportLabel::Stopper, false);
    SetLabelEnabled(TransportLabel::Key, true);
    SetLabelEnabled(TransportLabel::Exiter, true);
    // Mouse moves over the bare window (no button held) must reach it for the colour reset.
    window->setMouseTracking(true);
    window->installEventFilter(this);
}

QString TransportLabels::Caption(TransportLabel label) {
    switch (label) {
        case TransportLabel::Opener: return QStringLiteral("OPEN");
        case TransportLabel::Play: return QStringLiteral("PLAY");
        case TransportLabel::Tune: return QStringLiteral("MELODY");
        case TransportLabel::Pause: return QStringLiteral("PAUSE");
        case TransportLabel::Stopper: return QStringLiteral("RESET");
        case TransportLabel::Key: return QStringLiteral("MIDI");
        case TransportLabel::Exiter: return QStringLiteral("EXIT");
    }
    return {};
}

void TransportLabels::SetLabelEnabled(TransportLabel label, bool enabled) {
    Label(label)->setEnabled(enabled);
}

bool TransportLabels::LabelEnabled(TransportLabel label) const {
    return Label(label)->isEnabled();
}

QLabel* TransportLabels::Label(TransportLabel label) const {
    return m_labels[static_cast<size_t>(label)];
}

void TransportLabels::ApplyLayout(const MainWindowLayout& layout) {
    const QFont font = LabelFont(layout.LabelFontPoints);
    for (TransportLabel label : kAllLabels) {
        QLabel* widget = Label(label);
        widget->setFont(font);
        // Follows the font change, since the label would otherwise keep the size that fitted the
        // old font.
        widget->adjustSize();
        widget->move(TwipsToPixels(layout.LabelLeftOf(label)), TwipsToPixels(layout.LabelTop));
    }
    ResetLabelColours();
}

void TransportLabels::ResetLabelColours() {
    for (TransportLabel label : kAllLabels) SetColour(label, QPalette::HighlightedText);
}

QColor TransportLabels::LabelColour(TransportLabel label) const {
    return Label(label)->palette().color(QPalette::Active, QPalette::WindowText);
}

void TransportLabels::SetColour(TransportLabel label, QPalette::ColorRole role) {
    // Only the enabled look changes: a disabled label keeps the system's greyed text.
    QLabel* widget = Label(label);
    // Read from the application's palette, because the label's own window-text entry is the one
    // this method overwrites and may already hold the other colour.
    const QColor colour = QApplication::palette().color(QPalette::Active, role);
    QPalette pal = widget->palette();
    // Mouse moves come in streams, and this return spares a palette change and repaint for each
    // one that alters nothing.
    if (pal.color(QPalette::Active, QPalette::WindowText) == colour) return;
    pal.setColor(QPalette::Active, QPalette::WindowText, colour);
    // The inactive group gets the same colour, so the label looks the same when its window is not
    // the active one.
    pal.setColor(QPalette::Inactive, QPalette::WindowText, colour);
    widget->setPalette(pal);
}

bool TransportLabels::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::MouseMove) ResetLabelColours();
    // The base filter returns false, so the move still goes on to the window.
    return QObject::eventFilter(watched, event);
}

}  // namespace lyrabell
