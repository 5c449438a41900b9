/*
 * Decodes the two border pictures, shows them in three labels owned by the window, and moves those
 * labels whenever a new layout is applied.
 */
#include "song/widgets/BorderStrips.h"

#include <QPixmap>

#include "keyboard/widgets/Twips.h"
#include "song/widgets/BorderPictures.h"

namespace lyrabell {

namespace {

// Bytes that do not decode leave the pixmap null, and the strip then shows no picture.
QPixmap PictureFrom(std::span<const unsigned char> png) {
    QPixmap picture;
    picture.loadFromData(png.data(), static_cast<uint>(png.size()), "PNG");
    return picture;
}

QLabel* MakeStrip(QWidget* window, const char* name, const QPixmap& picture, const TwipsRect& at) {
    auto* strip = new QLabel(window);
    strip->setObjectName(QString::fromLatin1(name));
    strip->setPixmap(picture);
    strip->setScaledContents(true);
    strip->setGeometry(TwipsToPixels(at.Left), TwipsToPixels(at.Top), TwipsToPixels(at.Width),
                       TwipsToPixels(at.Height));
    return strip;
}

void Place(QLabel* strip, const TwipsRect& at) {
    strip->setGeometry(TwipsToPixels(at.Left), TwipsToPixels(at.Top), TwipsToPixels(at.Width),
                       TwipsToPixels(at.Height));
}

}  // namespace

BorderStrips::BorderStrips(QWidget* window) {
    const QPixmap side = PictureFrom(SideBorderPng());
    const QPixmap top = PictureFrom(TopBorderPng());
    // At 15 twips per pixel these places equal the pictures' own sizes: 9345 x 165 is 623 x 11 and
    // 165 x 3480 is 11 x 232. Both sides share one place until ApplyLayout().
    m_top = MakeStrip(window, "TopBorder", top, {0, 0, 9345, 165});
    m_left = MakeStrip(window, "LeftBorder", side, {180, 0, 165, 3480});
    m_right = MakeStrip(window, "RightBorder", side, {180, 0, 165, 3480});
}

void BorderStrips::ApplyLayout(const MainWindowLayout& layout) {
    Place(m_left, layout.LeftBorder);
    Place(m_right, layout.RightBorder);
    Place(m_top, layout.TopBorder);
}

}  // namespace lyrabell
