/*
 * Builds the transposition dialog and wraps it in a window object that can exist without it. User
 * actions travel from the buttons or closeEvent() as signals to lambdas set up in Create(), and on
 * to the OnOk, OnCancel and OnClosed handlers. The wrapper holds the dialog in a QPointer, which
 * turns null when the dialog is deleted, so Exists() stays right whoever deletes it. Create() must
 * come before captions or bar values are set, as those calls do nothing without a dialog.
 */
#include "song/widgets/KeySetDialog.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

#include "keyboard/widgets/Twips.h"
#include "platform/Platform.h"

namespace lyrabell {

namespace {

QRect TwipsGeometry(int left, int top, int width, int height) {
    return QRect(TwipsToPixels(static_cast<float>(left)), TwipsToPixels(static_cast<float>(top)),
                 TwipsToPixels(static_cast<float>(width)), TwipsToPixels(static_cast<float>(height)));
}

}  // namespace

QString KeySetDialog::Caption() {
    return QStringLiteral("Transpose key up or down by half steps.");
}

QString KeySetDialog::ScaleText() {
    // The spacing lines the numbers up with the bar's positions below them.
    return QStringLiteral(
        "-6    -5    -4    -3   -2    -1     0     1     2     3     4     5     6");
}

KeySetDialog::KeySetDialog(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName(QStringLiteral("KeySet"));
    setWindowTitle(Caption());
    // Closing deletes the dialog, while hide() keeps it with its caption and bar value.
    setAttribute(Qt::WA_DeleteOnClose);

    m_oldKey = new QLabel(this);
    m_oldKey->setObjectName(QStringLiteral("OldKey"));
    QFont keyFont(QStringLiteral("Times New Roman"));
    keyFont.setPointSizeF(12.0);
    m_oldKey->setFont(keyFont);
    m_oldKey->setGeometry(TwipsGeometry(630, 165, 4005, 450));
    SetOldKeyCaption("Original Key is ");

    m_keyScale = new QLabel(ScaleText(), this);
    m_keyScale->setObjectName(QStringLiteral("KeyScale"));
    m_keyScale->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_keyScale->setGeometry(TwipsGeometry(690, 900, 4275, 345));
    // The scale was laid out for a narrow dialog face; ours is wider, so it gets the
    // largest size at which -6 and 6 both stay in the label.
    QFont scaleFont = m_keyScale->font();
    // Needs the geometry set above: the label is 4275 / 15 = 285 pixels wide. The size drops by
    // half a point until the text fits or 5 points is reached.
    while (scaleFont.pointSizeF() > 5.0 &&
           QFontMetrics(scaleFont).horizontalAdvance(ScaleText()) > m_keyScale->width())
        scaleFont.setPointSizeF(scaleFont.pointSizeF() - 0.5);
    m_keyScale->setFont(scaleFont);

    m_keyScroll = new QScrollBar(Qt::Horizontal, this);
    m_keyScroll->setObjectName(QStringLiteral("KeyScroll"));
    // Same limits as kMinTranspose and kMaxTranspose, and one position for each of the 13 numbers
    // in ScaleText().
    m_keyScroll->setRange(-6, 6);
    m_keyScroll->setSingleStep(1);
    m_keyScroll->setPageStep(1);
    m_keyScroll->setValue(0);
    m_keyScroll->setGeometry(TwipsGeometry(675, 1350, 4365, 600));

    m_keyOk = new QPushButton(QStringLiteral("OK"), this);
    m_keyOk->setObjectName(QStringLiteral("KeyOk"));
    m_keyOk->setGeometry(TwipsGeometry(1320, 2205, 900, 420));
    connect(m_keyOk, &QPushButton::clicked, this, &KeySetDialog::okClicked);

    m_keyCancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_keyCancel->setObjectName(QStringLiteral("KeyCancel"));
    m_keyCancel->setGeometry(TwipsGeometry(3435, 2205, 930, 420));
    connect(m_keyCancel, &QPushButton::clicked, this, &KeySetDialog::cancelClicked);
}

// On a 1920 x 1080 screen the width is 28800 twips, so the dialog becomes 1152 x 540 pixels,
// placed 384 from the left and 108 from the top. The screen's own origin is added for screens that
// do not start at 0, 0.
void KeySetDialog::PlaceOnScreen(const QRect& screen) {
    // In twips as the window's own places are, then back to pixels.
    const float w = static_cast<float>(screen.width() * kTwipsPerPixel);
    const float h = static_cast<float>(screen.height() * kTwipsPerPixel);
    setFixedSize(TwipsToPixels(0.6f * w), TwipsToPixels(0.5f * h));
    move(screen.left() + TwipsToPixels(0.2f * w), screen.top() + TwipsToPixels(0.1f * h));
}

void KeySetDialog::SetOldKeyCaption(const std::string& caption) {
    m_oldKey->setText(QString::fromStdString(caption));
}

void KeySetDialog::SetScrollValue(int halfSteps) {
    m_keyScroll->setValue(halfSteps);
}

int KeySetDialog::ScrollValue() const {
    return m_keyScroll->value();
}

void KeySetDialog::closeEvent(QCloseEvent* event) {
    // Emitted while the dialog is still alive. A handler may call KeySetWindow::Destroy() here,
    // but must not delete the dialog outright, since the base class call below still uses it.
    emit closedByUser();
    QWidget::closeEvent(event);
}

// The dialog's lambdas capture this object, so the current dialog goes with it. If the owner has
// already deleted the dialog, the pointer is null and nothing happens.
KeySetWindow::~KeySetWindow() {
    delete m_dialog.data();
}

void KeySetWindow::Create() {
    if (Exists()) return;
    m_dialog = new KeySetDialog(m_owner);
    const QScreen* screen = QGuiApplication::primaryScreen();
    m_dialog->PlaceOnScreen(screen ? screen->geometry() : QRect(0, 0, 640, 480));
    // The handler is looked up when the signal arrives, so it may be assigned or replaced after
    // Create().
    QObject::connect(m_dialog, &KeySetDialog::okClicked, m_dialog, [this] {
        if (OnOk) OnOk();
    });
    QObject::connect(m_dialog, &KeySetDialog::cancelClicked, m_dialog, [this] {
        if (OnCancel) OnCancel();
    });
    QObject::connect(m_dialog, &KeySetDialog::closedByUser, m_dialog, [this] {
        if (OnClosed) OnClosed();
    });
}

void KeySetWindow::Destroy() {
    // Called from the dialog's own close event too: deleted once control is back in the
    // event loop, but gone for the logic at once.
    if (KeySetDialog* dialog = m_dialog.data()) {
        // Cleared before hide(), so Exists() is already false for code that hiding triggers, and
        // Create() can make a new dialog while the old one awaits deletion.
        m_dialog.clear();
        dialog->hide();
        dialog->deleteLater();
    }
}

void KeySetWindow::SetOldKeyCaption(const std::string& caption) {
    if (Exists()) m_dialog->SetOldKeyCaption(caption);
}

void KeySetWindow::SetBarValue(int value) {
    if (Exists()) m_dialog->SetScrollValue(value);
}

// Without a dialog the result is 0, the same as a bar standing at the written key; use Exists() to
// tell them apart.
int KeySetWindow::BarValue() const {
    return Exists() ? m_dialog->ScrollValue() : 0;
}

// Also brings a dialog that is already open to the front.
void KeySetWindow::Show() {
    if (!Exists()) return;
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void KeySetWindow::Hide() {
    if (Exists()) m_dialog->hide();
}

bool KeySetWindow::Shown() const {
    return Exists() && m_dialog->isVisible();
}

}  // namespace lyrabell
