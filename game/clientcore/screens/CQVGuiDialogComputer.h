#pragma once
// The panel of conversations with computer terminals, full screen (layout
// "computer_p"): the terminal's text as the only item of a scrolling
// message list ("LB_MESSAGE") above the replies ("LB_REPLIES"), the party
// leader's computer and repair skill ranks and the counts of the computer
// spikes and repair parts it carries, refreshed with every line and every
// set of replies. A terminal hum loops while the panel is shown. One panel
// serves one conversation: the in-game GUI makes it when a computer
// conversation starts and has the GUI manager delete it when the
// conversation closes. Game thread only.
#include <cstdint>

#include "CQVGuiDialog.h"

class CQelSoundSource;

class CQVGuiDialogComputer : public CQVGuiDialog {
public:
    static constexpr uint8_t kComputerSkill = 0;
    static constexpr uint8_t kRepairSkill = 5;

    explicit CQVGuiDialogComputer(CQVGuiManager* manager);
    ~CQVGuiDialogComputer() override;

    // Events 57 and 58 scroll the text a step up or down.
    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;
    // The size name of the screen ("1024x768", "1280x960" for 1280 x 960
    // and 1280 x 1024, "1600x1200", else "800x600"), "back" and the
    // background kind as a number.
    CQelString GetFullScreenBG() override;
    void SetReplies(int count, const CQelString* texts, const uint32_t* indices, int spare,
                    int list) override;
    void SetDialogMessage(const CQelString& text) override;
    // The terminal kind; it changes nothing.
    void SetType(uint8_t) {}
    // The leader's two ranks and its spike and repair-part counts; the
    // labels stay as they are without a leader.
    void UpdateSkills();

    CQVGuiLabel m_cComputerSkillName;
    CQVGuiLabel m_cComputerSkillRank;
    CQVGuiLabel m_cRepairSkillName;
    CQVGuiLabel m_cRepairSkillRank;
    CQVGuiLabel m_cSpikesCaption;
    CQVGuiLabel m_cSpikesCount;
    CQVGuiLabel m_cRepairPartsCaption;
    CQVGuiLabel m_cRepairPartsCount;
    CQVGuiListBox m_cMessageList;
    CQVGuiLabel m_aBars[10];
    CQelSoundSource* m_pHum = nullptr;
};
