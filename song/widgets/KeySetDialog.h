#pragma once
// The `KeySet` window: the song's written key and a bar from -6 to 6 half steps, with OK and
// Cancel. It holds its controls and reports the user's actions; the transposition logic
// decides what they do (OK and Cancel hide it, the close box destroys it).
// Control places are fixed, in twips at 15 per pixel, whatever the screen's size.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>

#include "song/KeySetView.h"

class QLabel;
class QPushButton;
class QScrollBar;

namespace lyrabell {

class KeySetDialog : public QWidget {
    Q_OBJECT
public:
    explicit KeySetDialog(QWidget* parent = nullptr);

    // Sizes the window to 0.6 x 0.5 of the screen and puts it at 0.2 of the screen's width
    // from the left and 0.1 of its height from the top (screen in pixels).
    void PlaceOnScreen(const QRect& screen);
    // The caption of OldKey: "Original Key is " followed by the song's key.
    void SetOldKeyCaption(const std::string& caption);
    void SetScrollValue(int halfSteps);
    int ScrollValue() const;

    QLabel* OldKey() const { return m_oldKey; }
    QLabel* KeyScale() const { return m_keyScale; }
    QScrollBar* KeyScroll() const { return m_keyScroll; }
    QPushButton* KeyOk() const { return m_keyOk; }
    QPushButton* KeyCancel() const { return m_keyCancel; }

    static QString Caption();
    static QString ScaleText();

signals:
    void okClicked();
    void cancelClicked();
    // The close box was used; the window deletes itself right after this.
    void closedByUser();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* m_oldKey;
    QLabel* m_keyScale;
    QScrollBar* m_keyScroll;
    QPushButton* m_keyOk;
    QPushButton* m_keyCancel;
};

// The KeySet window as the transposition logic sees it: made on demand, hidden and shown,
// destroyed by its close box. The user's OK, Cancel and close box are passed to the handlers.
class KeySetWindow : public KeySetView {
public:
    // owner: the window the dialog stays in front of (it is still a window of its own).
    explicit KeySetWindow(QWidget* owner = nullptr) : m_owner(owner) {}
    ~KeySetWindow() override;

    bool Exists() const override { return !m_dialog.isNull(); }
    void Create() override;
    void Destroy() override;
    void SetOldKeyCaption(const std::string& caption) override;
    void SetBarValue(int value) override;
    int BarValue() const override;
    void Show() override;
    void Hide() override;
    bool Shown() const override;

    KeySetDialog* Dialog() const { return m_dialog.data(); }

    std::function<void()> OnOk;
    std::function<void()> OnCancel;
    std::function<void()> OnClosed;

private:
    QWidget* m_owner;
    QPointer<KeySetDialog> m_dialog;
};

}  // namespace lyrabell
