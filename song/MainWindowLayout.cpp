#include "song/MainWindowLayout.h"


namespace lyrabell {

MainWindowLayout LayoutMainWindow(float widthTwips, float heightTwips, float scale) {
    const float w = widthTwips;
    const float h = heightTwips;
    MainWindowLayout layout;

    layout.LabelTop = 0.55f * h;

    layout.Words = {0.05f * w, 0.06f * h, 0.9f * w, 0.45f * h};
    layout.WordsFontPoints = kWordsFontPoints * scale;

    // PAUSE stands left of PLAY.
    auto setLeft = [&layout](TransportLabel label, float left) {
        layout.LabelLeft[static_cast<int>(label)] = left;
    };
    setLeft(TransportLabel::Opener, 0.03f * w);
    setLeft(TransportLabel::Pause, 0.16f * w);
    setLeft(TransportLabel::Play, 0.31f * w);
    setLeft(TransportLabel::Key, 0.445f * w);
    setLeft(TransportLabel::Tune, 0.55f * w);
    setLeft(TransportLabel::Stopper, 0.74f * w);
    setLeft(TransportLabel::Exiter, 0.89f * w);
    layout.LabelFontPoints = kLabelFontPoints * scale;

    // The side strips take their top from the width: on a 4:3 window that equals the top of
    // the lyric box, on other proportions they are shifted against it.
    layout.LeftBorder = {0.0f, 0.045f * w, 0.05f * w, 0.45f * h};
    layout.RightBorder = {0.95f * w, 0.045f * w, 0.05f * w, 0.45f * h};
    layout.TopBorder = {0.0f, 0.0f, w, 0.06f * h};
    return layout;
}

}  // namespace lyrabell
