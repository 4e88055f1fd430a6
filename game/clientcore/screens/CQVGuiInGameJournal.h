#pragma once
// The journal screen ("journal_p"), screen 5 of the top menu: the client
// quest journal's active or completed quests in the order of the sort key
// the player picked (0 date, 1 name, 3 planet), the text of the quest
// pointed at under its planet's name, new quests marked until the player has
// pointed at them, and its own messages screen. Game thread only.
#include <cstdint>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"

class CQVGuiInGameMessages;
struct SJournalEntry;

// One quest row: its display position in the shown list, and whether it is
// drawn as new.
class CQVGuiJournalItemEntry : public CQVGuiButton {
public:
    static constexpr uint8_t kNew = 0x1;
    int32_t m_nPosition = 0;
    uint8_t m_nEntryFlags = 0;
};

class CQVGuiInGameJournal : public CQVGuiPanel {
public:
    explicit CQVGuiInGameJournal(CQVGuiManager* manager);
    ~CQVGuiInGameJournal() override;

    void Draw(float dt) override;
    int HandleInputEvent(int event, int pressed) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;
    // The quest at the display position of the shown list; null past it.
    virtual SJournalEntry* GetQuestEntryAt(int position);

    void PopulateItemListBox();
    // Clears the new flag of the quests at the seen positions of the list
    // shown now, then forgets the positions.
    void MarkNewQuestsObserved();
    void UpdateFilterLabelHighlights();
    void OnFilterPressed(CQVGuiControl* button);
    void OnControlEntered(CQVGuiControl* row);
    void OnControlExited(CQVGuiControl* row);
    // 1 while the completed quests are shown (the in-game GUI keeps it).
    int ShowingDone() const;

    CQVGuiLabel m_cTitle;
    CQVGuiListBox m_cDescriptionList;
    CQVGuiLabel m_cDescription;
    CQVGuiListBox m_cItems;
    CQVGuiButton m_cSwapText;
    CQVGuiButton m_cExit;
    CQVGuiButton m_cFilterTime;
    CQVGuiButton m_cFilterName;
    CQVGuiButton m_cFilterPlanet;
    CQVGuiButton m_cMessagesButton;
    CQVGuiLabel m_aBars[5];
    CQVGuiInGameMessages* m_pMessages = nullptr;
    std::vector<int> m_lSeen;

private:
    void SetSwapText();
    void SetShownSortKey(int key);
    int ShownSortKey() const;
    void ClearShownChanged();
    int ShownChanged() const;
    float m_fTextScale = 1.0f;
};
