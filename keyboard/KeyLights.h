#pragma once
// Lighting the keys of the on-screen keyboard, as the sequencers and live playing see it.
// Drawing a key as lit is a different call from a user pressing it.

#include <cstdint>

namespace lyrabell {

class KeyLights {
public:
    virtual ~KeyLights() = default;
    virtual void HighlightKey(int16_t note) = 0;    // nothing for a note outside 29..88
    virtual void UnhighlightKey(int16_t note) = 0;  // nothing for a note outside 29..88
    virtual void ClearKeyHighlights() = 0;
};

}  // namespace lyrabell
