#pragma once
// The question whether to switch party following (solo mode); it closes by
// itself when the conditions it was shown under stop holding.
#include "CQVGuiMessageBox.h"

class CGuiInGame;
class CClientQelAppInternal;

class CQVGuiInGameSoloModeQuery : public CQVGuiMessageBox {
public:
    CQVGuiInGameSoloModeQuery(CQVGuiManager* manager, CGuiInGame* gui);
    ~CQVGuiInGameSoloModeQuery() override;

    void Draw(float dt) override;
    int HandleInputEvent(int event, int value) override;
    // Mode non-zero: 37890 and the request kept; 0: by the party's solo
    // mode 37892 or 37891 (the player creature's first state bit), else
    // 37889.
    void SetQueryText(int mode);
    // No conversation, no pending transition, the area ready, the player
    // alive (with hit points while in the party) and more than one member.
    int CanShow() const;

    int32_t m_nSoloModeRequest = 0;

private:
    CGuiInGame* m_pGui;
};
