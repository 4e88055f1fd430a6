#pragma once
// The first screen of a new game: it holds the candidate characters, the
// candidate picked and the name of the module a new game starts in, and
// starts that game (BeginPlayGame). Its layout, candidate buttons and
// descriptions come with the class selection screen itself; this part
// holds what the character generation screen calls. Game thread only.
#include <cstdint>

#include "CQVGuiPanel.h"
#include "CQelString.h"

class CQVCCreature;
class CQVGuiManager;

class CQVGuiClassSelection : public CQVGuiPanel {
public:
    CQVGuiClassSelection(CQVGuiManager* manager, const CQelString& moduleName);
    ~CQVGuiClassSelection() override = default;

    // A free-standing candidate of the class and gender with level-up
    // statistics (every base ability 8 with the race's adjustments), its
    // saves and armour class worked out; the caller owns it.
    static CQVCCreature* NewCandidate(uint8_t classId, uint8_t gender);

    // The new game with the candidate picked: a fresh world server with the
    // story globals seeded, the character file written, the connection and
    // the administrator frame that loads the module, the load screen. 1 when
    // it started (this screen is then marked for deletion); 0 when a step
    // failed: a warning shows, no server is left behind and this screen
    // stays, so the player picks again.
    int BeginPlayGame();

    CQVCCreature* GetPickedCandidate() const { return m_pPickedCandidate; }
    void SetPickedCandidate(CQVCCreature* candidate) { m_pPickedCandidate = candidate; }
    const CQelString& GetModuleName() const { return m_sModuleName; }

protected:
    // Not owned; null until a pick.
    CQVCCreature* m_pPickedCandidate = nullptr;
    CQelString m_sModuleName;
};
