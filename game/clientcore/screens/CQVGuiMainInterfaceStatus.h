#pragma once
// One of the HUD's thirteen status notices (journal updated, credits,
// experience, alignment shifts, items received or lost): a pulsing label
// shown for a few seconds, whose sound plays with its first frame.
#include <cstdint>

#include "CQVGuiLabel.h"

class CQVGuiMainInterface;

class CQVGuiMainInterfaceStatus : public CQVGuiLabel {
public:
    static constexpr int kTypes = 13;
    static constexpr float kShowSeconds = 4.0f;
    enum : uint8_t { kSoundPending = 0x01 };

    // Binds the type's control from the HUD's open layout (type 6 binds
    // nothing, 9 to 12 an empty name); every notice starts hidden.
    using CQVGuiLabel::Initialize;
    void Initialize(CQVGuiMainInterface* hud, int type);
    // Shows the notice for kShowSeconds with its sound pending.
    void Flash();
    void Update(float dt);
    // The layout tag of a type; "" for the types without one.
    static const char* TagOf(int type);

    float m_fTimer = 0.0f;
    uint8_t m_nStatusFlags = 0;
    uint8_t m_nType = 0;
    CQVGuiMainInterface* m_pHud = nullptr;
};
