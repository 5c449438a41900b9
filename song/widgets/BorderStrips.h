#pragma once
// The three decorative strips of the main window: `TopBorder` along the top, `LeftBorder`
// and `RightBorder` beside the lyric box (the same picture for both sides), each picture
// stretched to its strip.

#include <QLabel>

#include "song/MainWindowLayout.h"

namespace lyrabell {

class BorderStrips {
public:
    // The strips become children of window, at their places before layout.
    explicit BorderStrips(QWidget* window);

    void ApplyLayout(const MainWindowLayout& layout);

    QLabel* TopBorder() const { return m_top; }
    QLabel* LeftBorder() const { return m_left; }
    QLabel* RightBorder() const { return m_right; }

private:
    QLabel* m_top;
    QLabel* m_left;
    QLabel* m_right;
};

}  // namespace lyrabell
