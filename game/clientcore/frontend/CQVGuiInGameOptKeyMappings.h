#pragma once
// The key-mapping screen ("OPTKeyMapping_p"): the remappable actions of the
// key map, one page at a time (movement, game, mini-game), each with its
// key. Picking a row captures the next key; a key another row of an
// overlapping input class holds is taken from that row. Accept applies the
// changed rows to the live input events and writes them to the settings
// file's "Keymapping" section; cancel drops them. Game thread only.
#include <cstdint>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"

class CQVGuiKeyMapButton;

class CQVGuiInGameOptKeyMappings : public CQVGuiPanel {
public:
    enum { PAGE_MOVEMENT = 0, PAGE_GAME = 1, PAGE_MINIGAME = 2, PAGE_COUNT = 3 };
    static constexpr int kFirstAction = 200;
    static constexpr int kLastAction = 269;
    static constexpr int kFirstAxis = 280;
    static constexpr int kLastAxis = 286;
    enum { RESULT_TAKEN = 0, RESULT_REFUSED = 2 };

    explicit CQVGuiInGameOptKeyMappings(CQVGuiManager* manager);
    ~CQVGuiInGameOptKeyMappings() override;
    int HandleInputEvent(int event, int value) override;
    void Update(float seconds) override;

    void FillListWithEvents();
    void FillListBox(int page);
    // A row for the action built on the prototype; null when the key map
    // neither lets it be remapped nor forces it onto the screen, or disables it.
    CQVGuiKeyMapButton* CreateOption(int id, CQVGuiButton* prototype, int type);
    void OnDefaultClick(CQVGuiControl* control);
    void OnAcceptClick(CQVGuiControl* control);
    void OnFilterMove(CQVGuiControl* control);
    void OnFilterGame(CQVGuiControl* control);
    void OnFilterMini(CQVGuiControl* control);
    void FixFilterColors(CQVGuiControl* control);
    void SetCaptureEvent(CQVGuiKeyMapButton* row);
    int UpdateEvent(int id, int type, int key, int classMask);
    int IsKeyUsedAlready(int key, int id, int type, int classMask);

    int GetPage() const { return m_nPage; }
    int IsCapturing() const { return m_bCapturing; }
    CQVGuiKeyMapButton* GetEditedRow() const { return m_pEditedRow; }
    const std::vector<CQVGuiKeyMapButton*>& GetRows() const { return m_aRows; }
    int GetUnfoundTags() const { return m_nUnfoundTags; }

    CQVGuiLabel m_cTitle;
    CQVGuiButton m_cDefault;
    CQVGuiButton m_cAccept;
    CQVGuiButton m_cCancel;
    CQVGuiButton m_aFilters[PAGE_COUNT];
    CQVGuiLabel m_aBars[3];
    CQVGuiListBox m_cList;

private:
    void Bind(CQVGuiControl& control, const char* tag);
    void StopCapture();
    void Close();
    void SetPage(int page);

    std::vector<CQVGuiKeyMapButton*> m_aRows;
    int32_t m_nPage = PAGE_MOVEMENT;
    int32_t m_bCapturing = 0;
    CQVGuiKeyMapButton* m_pEditedRow = nullptr;
    int m_nUnfoundTags = 0;
};
