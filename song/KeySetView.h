#pragma once
// What the transposition logic needs of the KeySet dialog. The dialog exists from its
// creation until its close box destroys it; hiding keeps its controls as they were.

#include <string>

namespace lyrabell {

class KeySetView {
public:
    virtual ~KeySetView() = default;
    virtual bool Exists() const = 0;
    // Makes the dialog, hidden, sized and placed on the screen; its controls at their places.
    virtual void Create() = 0;
    virtual void Destroy() = 0;
    virtual void SetOldKeyCaption(const std::string& caption) = 0;
    virtual void SetBarValue(int value) = 0;  // -6..6
    virtual int BarValue() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool Shown() const = 0;
};

}  // namespace lyrabell
