#pragma once
// One row of the key-mapping screen: the action's name (with its tool
// tip) and, in a key box to its right, the key bound to it. A row keeps
// the key the live input event held (the bound key) and, once changed, the
// new key that accepting the screen applies. Rows the key map forces onto
// the screen without letting them be remapped are fixed: grey, and deaf
// to clicks. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQelString.h"

class CQVGuiInGameOptKeyMappings;

class CQVGuiKeyMapButton : public CQVGuiButton {
public:
    // Types: a single action, and the second and first key of a two-key
    // axis (the first key lives in the event's second slot).
    enum { TYPE_SINGLE = 0, TYPE_AXIS_B = 1, TYPE_AXIS_A = 2 };
    static constexpr uint32_t kStrNoKey = 48724;
    static constexpr int kKeyBoxWidth = 195;
    static constexpr int kKeyBoxGap = 2;

    explicit CQVGuiKeyMapButton(CQVGuiInGameOptKeyMappings* owner);

    // The key-map row and settings key of an action: "Action<id>" for a
    // single action, "Action<id>A" / "Action<id>B" for an axis's keys.
    static CQelString GetActionId(int id, int type);
    // Reads the row's table values and shows its name and key.
    void SetDescription(const CQelString& rowKey);
    void SetEvents();
    // A captured key: 0 taken, 2 refused (not bindable).
    int UpdateEvent(int key);
    void ResetToDefault();
    // The new key into the live input event and the settings file.
    void PostChangeToEvent();
    void SetEditing(int on);
    // Border colours by the changed mark.
    void ShowChanged();
    // The key the row holds now: the new key once changed, else the bound key.
    int CurrentKey() const { return m_bChanged ? m_nNewKey : m_nBoundKey; }
    const CQelString& GetRowKey() const { return m_sRowKey; }

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    CQVGuiControl* HitCheckMouse(int x, int y) override;

    void onEventClicked(CQVGuiControl* control);
    void onControlEntered(CQVGuiControl* control);
    void onControlExit(CQVGuiControl* control);

    CQVGuiButton m_cKeyBox;
    CQVGuiInGameOptKeyMappings* m_pOwnerPanel;
    int32_t m_nActionId = 0;
    int32_t m_nType = TYPE_SINGLE;
    int32_t m_bChanged = 0;
    int32_t m_nNewKey = 0;
    int32_t m_nBoundKey = -1;
    int32_t m_bFixed = 0;
    // Bit 0 ICPC, 1 ICMiniGame, 2 ICPCGUI, 3 ICDialog, 4 ICFreeLook, 5 ICMovie.
    int32_t m_nClassMask = 0;
    int32_t m_nPage = 0;
    int32_t m_nSortPos = -1;

private:
    CQelString m_sRowKey;
};
