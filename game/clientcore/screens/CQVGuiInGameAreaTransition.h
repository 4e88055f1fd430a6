#pragma once
// The area-transition prompt ("areatrans_p"): while the player stands at a
// door or trigger that leads to another area, the destination's name with
// an icon, just below a bark when one shows; grey while the party is not
// healthy enough to leave. Not modal; it does not free the mouse. The
// in-game GUI adds and removes it. Game thread only.
#include <cstdint>

#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"
#include "Vector.h"

class CQVGuiInGameAreaTransition : public CQVGuiPanel {
public:
    static constexpr uint64_t kNoObject = 0x7F000000;

    explicit CQVGuiInGameAreaTransition(CQVGuiManager* manager);
    ~CQVGuiInGameAreaTransition() override;

    void Draw(float frameTime) override;
    int ShouldFreeMouseOnAdd() override { return 0; }

    // A new object's destination text becomes the description (only what
    // follows "Area - "); an object that cannot be found keeps the old text
    // but is remembered. The position is stored in every case.
    void SetTransitionObject(uint64_t object, const Vector& position);
    uint64_t GetTransitionObject() const { return m_oidTransition; }
    const Vector& GetPosition() const { return m_vPosition; }
    // The part of a destination text shown: after the first "-" and the
    // character following it; the whole text without "-".
    static CQelString PlaceName(const CQelString& destination);

    CQVGuiLabel m_cTextBackground;
    CQVGuiLabel m_cIcon;
    CQVGuiLabel m_cDescription;
    Vector m_vPosition{0.0f, 0.0f, 0.0f};
    uint64_t m_oidTransition = kNoObject;
    int32_t m_nBaseY = 0;
    Vector m_vTextBackgroundColour;
    Vector m_vIconColour;
    Vector m_vDescriptionColour;
};
