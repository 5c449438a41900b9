#pragma once
// The seven transport labels of the main window, which act as its buttons. A click on an
// enabled label is reported through clicked(); the window forwards it to the transport
// logic. A label under the mouse takes the window-text colour; the mouse over the window's
// background (outside its controls, or over a disabled label, whose mouse events go to the
// window) gives all seven the highlighted-text colour again.

#include <QLabel>
#include <QObject>
#include <array>

#include "song/MainWindowLayout.h"
#include "song/SongViews.h"

namespace lyrabell {

class TransportLabelWidget : public QLabel {
    Q_OBJECT
public:
    TransportLabelWidget(TransportLabel label, const QString& caption, QWidget* parent);
    TransportLabel Which() const { return m_label; }

signals:
    void clicked(lyrabell::TransportLabel label);
    void hovered(lyrabell::TransportLabel label);

protected:
    void enterEvent(QEnterEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TransportLabel m_label;
    bool m_pressed = false;
};

class TransportLabels : public QObject, public TransportView {
    Q_OBJECT
public:
    // The labels become children of window, laid out side by side until ApplyLayout.
    explicit TransportLabels(QWidget* window);

    // TransportView
    void SetLabelEnabled(TransportLabel label, bool enabled) override;
    bool LabelEnabled(TransportLabel label) const override;

    QLabel* Label(TransportLabel label) const;
    static QString Caption(TransportLabel label);

    // Places the labels at their left edges on the label row, scales their font and gives
    // them the highlighted-text colour.
    void ApplyLayout(const MainWindowLayout& layout);
    // All seven labels take the highlighted-text colour.
    void ResetLabelColours();
    // The text colour a label has while it is enabled.
    QColor LabelColour(TransportLabel label) const;

signals:
    void clicked(lyrabell::TransportLabel label);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void SetColour(TransportLabel label, QPalette::ColorRole role);

    QWidget* m_window;
    std::array<TransportLabelWidget*, kTransportLabelCount> m_labels{};
};

}  // namespace lyrabell
