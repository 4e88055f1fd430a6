#pragma once
// The menu that floats over the selected object: its name line, a health
// bar and three action columns, all in menu coordinates (drawn and hit
// tested inside a viewport on the menu's extent). The columns show the
// player character's actions on the target; the entry shown in each column
// is remembered per target kind. The menu stays inside the region the HUD
// gives it, and keeps its place while the mouse is over it and for half a
// second after it leaves.
#include <cstdint>

#include "CQVGuiInterfaceAction.h"
#include "CQVGuiLabel.h"
#include "CQVGuiMainInterfaceAction.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVGuiProgressBar.h"
#include "CQelArrayList.h"

class CQVGuiMainInterface;

class CQVGuiTargetActionMenu {
public:
    static constexpr int kColumns = 3;
    static constexpr int kKinds = 4;
    static constexpr float kHoldSeconds = 0.5f;
    static constexpr float kMessageSeconds = 5.0f;
    enum : uint8_t { kShown = 0x01, kMouseOver = 0x02 };

    CQVGuiTargetActionMenu();

    void Initialize(CQVGuiMainInterface* hud);
    // Refills the three lists for the target and shows the columns, then
    // the name line and the place.
    void PopulateMenus(int disabled, uint64_t target);
    // Places the menu over the target (hidden without one).
    void PositionMenu(uint64_t target);
    void UpdateNameLabel(uint64_t target);
    void SetNameLabel(const CQelString& text);
    void SetFriend(int friendly, int poisoned);
    void SelectNextAction(int column);
    void SelectPrevAction(int column);
    void DoTargetAction(int column);
    void Draw(float dt);
    // Screen coordinates; the control under the point or null.
    CQVGuiControl* HitCheckMouse(int x, int y);
    // 1 for the name line and the health bar, 2 for a column's button, 0
    // otherwise.
    int IsTargetActionMenuControl(const CQVGuiControl* control) const;
    void ResetFont();
    // Each timer steps down by dt and becomes -1 at or below 0.
    void StepTimers(float dt);
    void SetShown(int shown);
    int IsShown() const { return (m_nFlags & kShown) != 0 ? 1 : 0; }
    // The selected id of a column for the current kind; -1 without a kind.
    int32_t GetSelectedId(int column) const;
    void SetSelectedId(int column, int32_t id);
    // The entry a column shows: the selected one, else the first; null for
    // an empty list.
    const CQVGuiInterfaceAction* ShownEntry(int column) const;
    int AnyEntries() const;

    CQelArrayList<CQVGuiInterfaceAction> m_aLists[kColumns];
    int32_t m_aSelectedIds[kKinds][kColumns];
    CQVGuiMainInterfaceAction m_aColumns[kColumns];
    CQVGuiMainInterface* m_pHud = nullptr;
    CQVGuiExtent m_cExtent;
    CQVGuiExtent m_cRegion;
    CQVGuiLabel m_cName;
    CQVGuiLabel m_cNameBackground;
    CQVGuiLabel m_cHealthBackground;
    CQVGuiProgressBar m_cHealth;
    float m_fMessageTimer = -1.0f;
    float m_fHoldTimer = -1.0f;
    uint64_t m_nMessage = 0;
    uint8_t m_nBarGap = 0;
    uint8_t m_nColumnGap = 0;
    int8_t m_nTargetKind = -1;
    int8_t m_nFocusedColumn = -1;
    // The column whose control the pointer is over, as the last hit test
    // found it; -1 over none. Its icons take no focus, so the hover is
    // known from the hit test alone.
    int8_t m_nHoverColumn = -1;
    uint8_t m_nFlags = 0;

private:
    void Step(int column, int forward);
    // The name line's inputs, reused every frame.
    CQVGuiHudTargetInfo m_cInfo;
    CQelString m_sScratch;
    CQelString m_sNameText;
    CQelString m_sMessageText;
    const CQelString m_sEmpty;
    CResRef m_cBarImage;
    CResRef m_cScrollImage;
};
