#pragma once
// A short text over an object (damage, experience, a notice): it follows
// the object's model on screen, is pushed up a line by each newer text for
// the same object and fades out over its life; its black outline keeps it
// readable over the world and the HUD. The HUD owns the live texts.
#include <cstdint>

#include "CQVGuiBlackenedLabel.h"
#include "Vector.h"

class CQVGuiMainInterface;

class CQVGuiFloatyText : public CQVGuiBlackenedLabel {
public:
    static constexpr int kMaxLines = 5;
    static constexpr int kWidth = 200;

    ~CQVGuiFloatyText() override = default;
    void CreateEntry(uint64_t object, const CQelString& text, const Vector& colour, float seconds);
    // Ages and moves the text; it may delete itself (through the HUD):
    // nothing of it is touched after that.
    void Update(float dt);

    float m_fRemaining = 0.0f;
    float m_fDuration = 0.0f;
    uint64_t m_oidObject = 0x7F000000;
    uint8_t m_nLines = 1;
    int16_t m_nLastScreenX = 0;
    int16_t m_nLastScreenY = 0;

    // The HUD, set by its constructor.
    static CQVGuiMainInterface* m_pMainInterface;
};
