#pragma once
// The container screen ("container_p"), modal: the take view lists what an
// opened container holds and accepting takes it all; the give view lists
// the party's items and activating a row gives that item (the whole stack
// with the shift action held) to the container. Taking and giving travel
// to the server as messages; the give view is rebuilt two frames after a
// gift, when the server's answer is in. The list owns its rows. Game
// thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"

class CQVGuiContainer : public CQVGuiPanel {
public:
    enum : uint8_t { kTakeView = 0x01, kRebuildGive = 0x02, kWaitFrame = 0x04 };

    explicit CQVGuiContainer(CQVGuiManager* manager);
    ~CQVGuiContainer() override;

    void Update(float dt) override;
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    // The take view of the container (a client id); hasItems as the
    // server reported it.
    void SetContainer(uint64_t container, int hasItems);
    void SetupGiveMode(int keepSelection);
    void GiveItem(CQVGuiControl* row);
    int IsTakeView() const { return (m_nFlags & kTakeView) != 0; }

    uint64_t m_oidContainer = 0x7F000000;
    uint8_t m_bHasItems = 0;
    uint8_t m_nFlags = kTakeView;
    CQVGuiLabel m_cMessage;
    CQVGuiLabel m_cButtonCaption;
    CQVGuiLabel m_cOkCaption;
    CQVGuiLabel m_cBCaption;
    CQVGuiLabel m_cCancelCaption;
    CQVGuiLabel m_cXCaption;
    CQVGuiListBox m_cItems;
    CQVGuiButton m_cOk;
    CQVGuiButton m_cCancel;
    CQVGuiButton m_cGiveItems;

private:
    void CloseContainer(int takeAll);
};
