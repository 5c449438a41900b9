/*
 * Builds one palette and installs it, with Qt's Fusion style, for the whole application.
 * ClassicPalette gives the three colour groups the same colours and then changes the disabled one;
 * ApplyClassicLook sets the result. main() calls it before it makes the windows, so they are
 * created with this look.
 */
#include "app/widgets/ClassicLook.h"

#include <QApplication>
#include <QStyleFactory>

namespace lyrabell {

QPalette ClassicPalette() {
    const QColor face(168, 172, 182);     // window and button face, a grey-blue
    const QColor greyed(100, 104, 114);   // disabled text: readable, yet plainly disabled
    const QColor highlight(0, 84, 166);   // selection: a clear blue under white text
    QPalette palette;
    // Active and inactive match, so a window keeps its colours when it loses the focus.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::Window, face);
        palette.setColor(group, QPalette::Button, face);
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::ButtonText, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::Base, Qt::white);
        palette.setColor(group, QPalette::AlternateBase, QColor(232, 233, 236));
        palette.setColor(group, QPalette::Highlight, highlight);
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, QColor(255, 255, 225));
        palette.setColor(group, QPalette::ToolTipText, Qt::black);
        palette.setColor(group, QPalette::PlaceholderText, greyed);
        // Bevels of the face: Fusion draws frames and scroll bars from these.
        palette.setColor(group, QPalette::Light, QColor(226, 228, 233));
        // Halfway between Light and the face: red is (226 + 168) / 2 = 197. The bevels then darken
        // past the face, with red at 128, 84 and 40.
        palette.setColor(group, QPalette::Midlight, QColor(197, 200, 207));
        palette.setColor(group, QPalette::Mid, QColor(128, 132, 141));
        palette.setColor(group, QPalette::Dark, QColor(84, 87, 95));
        palette.setColor(group, QPalette::Shadow, QColor(40, 41, 45));
        palette.setColor(group, QPalette::BrightText, Qt::white);
        palette.setColor(group, QPalette::Link, highlight);
    }
    // Must follow the loop, which has just set these roles to black for the disabled group too.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, greyed);
    palette.setColor(QPalette::Disabled, QPalette::Base, face);
    palette.setColor(QPalette::Disabled, QPalette::Highlight, QColor(120, 124, 134));
    return palette;
}

void ApplyClassicLook() {
    // The factory returns null when Qt has no such style; the current style then stays and the
    // palette still applies. The application takes ownership of the style object.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) QApplication::setStyle(fusion);
    QApplication::setPalette(ClassicPalette());
}

}  // namespace lyrabell
