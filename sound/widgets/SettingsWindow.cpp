#include "sound/widgets/SettingsWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFont>
#include <QGuiApplication>
#include <QScreen>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <cmath>

#include "platform/Platform.h"
#include "sound/OutputSelection.h"
#include "sound/SoundSettings.h"

namespace lyrabell {

namespace {

int Px(double twips) { return static_cast<int>(std::lround(twips / kTwipsPerPixel)); }

void Place(QWidget* w, double left, double top, double width, double height) {
    w->setGeometry(Px(left), Px(top), Px(width), Px(height));
}

// Inner size of the window as designed, in twips.
constexpr double kClientWidth = 7470;
constexpr double kClientHeight = 4215;

struct BarPlace {
    SettingsBar bar;
    double left;
    const char* label;
};
constexpr BarPlace kBarPlaces[] = {{SettingsBar::vol, 120, "Vol"},
                                   {SettingsBar::Modulation, 600, "Mod"},
                                   {SettingsBar::Bend, 1080, "Pitch"},
                                   {SettingsBar::Reverb, 1560, "Rev"},
                                   {SettingsBar::Chorus, 2040, "Cho"}};

// Left edges of the test keys in twips, by key index.
constexpr double kKeyLeft[kTestKeyCount] = {2790, 3120, 3285, 3630, 3780, 4275,
                                            4590, 4770, 5085, 5265, 5595, 5760};

struct ButtonPlace {
    const char* name;
    const char* caption;
    double top, height;
};
constexpr ButtonPlace kButtons[] = {{"ShowMap", "Keyboard Map", 2010, 450},
                                    {"VolSet", "Show Volume", 2460, 435},
                                    {"SetKey", "Set Song Key", 2895, 420},
                                    {"Reset", "Reset MIDI", 3315, 420},
                                    {"Close", "Close", 3735, 405}};

// A test key: reports presses and releases; the release goes to the key that was pressed,
// as Qt delivers it to the widget that grabbed the mouse.
class TestKey : public QLabel {
public:
    TestKey(int index, SoundSettings& settings, QWidget* parent)
        : QLabel(parent), m_index(index), m_settings(settings) {}

protected:
    void mousePressEvent(QMouseEvent*) override { m_settings.TestKeyDown(m_index); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->buttons() == Qt::NoButton) m_settings.TestKeyUp(m_index);
    }

private:
    int m_index;
    SoundSettings& m_settings;
};

}  // namespace

SettingsWindow::SettingsWindow(SettingsHandlers handlers, QWidget* parent)
    : QMainWindow(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint),
      m_handlers(handlers) {
    setWindowTitle("MIDI Settings and Song Key Selection");
    setObjectName("Settings");
    // The controls were laid out for a small sans-serif face of 8 points.
    QFont font("Liberation Sans");
    font.setStyleHint(QFont::SansSerif);
    font.setPointSize(8);
    setFont(font);
    auto* client = new QWidget(this);
    client->setFixedSize(Px(kClientWidth), Px(kClientHeight));
    setCentralWidget(client);
    BuildControls(client);
    BuildMenus();
    // The layout is fixed: the window takes the client size plus its menu bar.
    setFixedSize(client->width(), client->height() + menuBar()->sizeHint().height());
    // The window sees every key press before its controls do.
    qApp->installEventFilter(this);
    m_handlers.Settings.SetView(this);
}

SettingsWindow::~SettingsWindow() {
    qApp->removeEventFilter(this);
    m_handlers.Settings.SetView(nullptr);
}

void SettingsWindow::Register(QWidget* widget, const std::string& name) {
    widget->setObjectName(QString::fromStdString(name));
    m_controls[name] = widget;
}

void SettingsWindow::BuildControls(QWidget* client) {
    SoundSettings& settings = m_handlers.Settings;

    m_list = new QListWidget(client);
    Register(m_list, "List1");
    Place(m_list, 120, 15, 7215, 1620);
    // Nine columns: the entries run down each column and on into the next.
    m_list->setFlow(QListView::TopToBottom);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideNone);
    const int columnWidth = (m_list->width() - 2 * m_list->frameWidth()) / 9;
    m_list->setGridSize(QSize(columnWidth, m_list->fontMetrics().height() + 1));
    m_list->setStyleSheet("QListWidget { background-color: rgb(128,128,128); color: rgb(255,255,0); }");
    for (const char* name : InstrumentNames()) m_list->addItem(QString::fromLatin1(name));
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { m_handlers.Settings.SelectInstrument(static_cast<int16_t>(m_list->row(item))); });
    // The keyboard moves the selection too; each move is a click of the list. A mouse
    // click is reported once, by itemClicked.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (QApplication::mouseButtons() != Qt::NoButton) return;
        if (row >= 0 && row != m_handlers.Settings.ListSelection())
            m_handlers.Settings.SelectInstrument(static_cast<int16_t>(row));
    });

    for (const BarPlace& place : kBarPlaces) {
        auto* bar = new QScrollBar(Qt::Vertical, client);
        Register(bar, SettingsBarName(place.bar));
        Place(bar, place.left, 2160, 255, 1935);
        bar->setRange(0, SoundSettings::kBarMax);
        // The top end is 127: the greater value is drawn at the top, and Up moves towards it.
        bar->setInvertedAppearance(true);
        bar->setInvertedControls(false);  // a scroll bar's default runs Up towards the minimum
        bar->setSingleStep(1);
        bar->setPageStep(1);
        // A drag reports its position when the thumb is released.
        bar->setTracking(false);
        bar->setValue(settings.BarPosition(place.bar));
        const SettingsBar which = place.bar;
        connect(bar, &QScrollBar::valueChanged, this, [this, which](int value) {
            m_handlers.Settings.SetBarPosition(which, static_cast<int16_t>(value));
        });
        m_bars[static_cast<int>(place.bar)] = bar;

        auto* label = new QLabel(QString::fromLatin1(place.label), client);
        Register(label, std::string("Label") + std::to_string(&place - kBarPlaces + 1));
        label->adjustSize();
        label->move(Px(place.left), Px(1920));
    }

    auto* title = new QLabel("SOUND TEST KEYBOARD", client);
    Register(title, "Label6");
    Place(title, 3120, 1755, 2760, 225);
    title->setAlignment(Qt::AlignCenter);

    // White keys first, so that the black keys lie above them.
    for (bool black : {false, true}) {
        for (int key = 0; key < kTestKeyCount; ++key) {
            if (SoundSettings::IsBlackTestKey(key) != black) continue;
            auto* label = new TestKey(key, settings, client);
            Register(label, "Key(" + std::to_string(key) + ")");
            if (black) Place(label, kKeyLeft[key], 1980, 315, settings.TestKeyHeight(key));
            else Place(label, kKeyLeft[key], 1995, 465, settings.TestKeyHeight(key));
            label->setAutoFillBackground(true);
            QPalette palette = label->palette();
            palette.setColor(QPalette::Window, black ? Qt::black : Qt::white);
            palette.setColor(QPalette::WindowText, Qt::black);
            label->setPalette(palette);
            label->setFrameShape(QFrame::NoFrame);
            m_keys[key] = label;
        }
    }

    for (const ButtonPlace& place : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(place.caption), client);
        // The buttons are narrow: the caption gets all of the face, one size smaller.
        button->setStyleSheet("QPushButton { padding: 0px; }");
        QFont small = button->font();
        small.setPointSize(7);
        button->setFont(small);
        Register(button, place.name);
        Place(button, 6390, place.top, 945, place.height);
        const std::string name = place.name;
        connect(button, &QPushButton::clicked, this, [this, name] { PressSettingsButton(m_handlers, name); });
        if (name == "Close") m_close = button;
    }
}

void SettingsWindow::BuildMenus() {
    QMenuBar* bar = menuBar();
    for (const MenuItemState& item : m_handlers.Settings.Menus().Items()) {
        QAction* action = nullptr;
        if (item.Parent.empty()) {
            const bool hasEntries = item.Name != "base";
            if (hasEntries) {
                QMenu* menu = bar->addMenu(QString::fromStdString(item.Caption));
                m_menus[item.Name] = menu;
                action = menu->menuAction();
            } else {
                action = bar->addAction(QString::fromStdString(item.Caption));
            }
        } else {
            action = m_menus.at(item.Parent)->addAction(QString::fromStdString(item.Caption));
            action->setCheckable(true);
        }
        action->setObjectName(QString::fromStdString(item.Name));
        action->setVisible(item.Visible);
        action->setEnabled(item.Enabled);
        if (action->isCheckable()) action->setChecked(item.Checked);
        const std::string name = item.Name;
        if (!item.Parent.empty() || name == "base") {
            connect(action, &QAction::triggered, this, [this, action, name] {
                // The check mark is the logic's to set; undo the toggle Qt made on the click.
                action->setChecked(m_handlers.Settings.Menus().Checked(name));
                ChooseSettingsMenu(m_handlers, name);
            });
        }
        m_actions[item.Name] = action;
    }
}

void SettingsWindow::ShowFromMidiLabel() {
    if (!m_placed) {
        // First showing: over the middle of the window it belongs to (or of the screen).
        // Later showings keep wherever the user moved it.
        m_placed = true;
        const QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        QRect area = owner && owner->isVisible() ? owner->frameGeometry() : QRect();
        if (area.isEmpty())
            if (const QScreen* screen = QGuiApplication::primaryScreen()) area = screen->availableGeometry();
        if (!area.isEmpty()) move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
    FocusCloseButton();
}

void SettingsWindow::ShowBarPosition(SettingsBar bar, int16_t position) {
    QScrollBar* scroll = m_bars[static_cast<int>(bar)];
    // Reported back through valueChanged, where the logic finds the position unchanged.
    if (scroll->value() != position) scroll->setValue(position);
}

void SettingsWindow::ShowListSelection(int16_t index) {
    if (m_list->currentRow() != index) m_list->setCurrentRow(index);
}

void SettingsWindow::SetListEnabled(bool enabled) { m_list->setEnabled(enabled); }

void SettingsWindow::ShowTestKey(int key, bool pressed, float heightTwips) {
    QLabel* label = m_keys.at(static_cast<size_t>(key));
    label->setFrameShape(pressed ? QFrame::Box : QFrame::NoFrame);
    label->setLineWidth(1);
    label->resize(label->width(), Px(heightTwips));
}

void SettingsWindow::MenuItemChanged(const MenuItemState& item, MenuChange change) {
    QAction* action = m_actions.at(item.Name);
    switch (change) {
        case MenuChange::Caption: action->setText(QString::fromStdString(item.Caption)); break;
        case MenuChange::Visible: action->setVisible(item.Visible); break;
        case MenuChange::Enabled: action->setEnabled(item.Enabled); break;
        case MenuChange::Checked: action->setChecked(item.Checked); break;
    }
}

void SettingsWindow::FocusCloseButton() { m_close->setFocus(Qt::OtherFocusReason); }

void SettingsWindow::HideWindow() { hide(); }

QWidget* SettingsWindow::Control(const std::string& name) const {
    auto it = m_controls.find(name);
    return it == m_controls.end() ? nullptr : it->second;
}

QAction* SettingsWindow::MenuAction(const std::string& name) const {
    auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

void SettingsWindow::closeEvent(QCloseEvent* event) {
    if (m_handlers.Settings.CloseRequested()) event->accept();
    else event->ignore();
}

bool SettingsWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !isVisible()) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keys that produce a character hide the window; arrows, function keys and focus
    // movement do not, nor do menu accelerators.
    if (key->text().isEmpty() || key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab ||
        (key->modifiers() & Qt::AltModifier))
        return false;
    m_handlers.Settings.CharacterKeyPressed();
    return true;
}

}  // namespace lyrabell
