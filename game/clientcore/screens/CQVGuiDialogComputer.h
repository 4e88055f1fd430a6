#pragma once
// The panel of conversations with computer terminals, full screen (layout
// "computer_p"): the terminal's text as the only item of a scrolling
// message list ("LB_MESSAGE") above the replies ("LB_REPLIES"). One panel
// serves one conversation: the in-game GUI makes it when a computer
// conversation starts and has the GUI manager delete it when the
// conversation closes. Game thread only.
#include <cstdint>

#include "CQVGuiDialog.h"

class CQVGuiDialogComputer : public CQVGuiDialog {
public:
    explicit CQVGuiDialogComputer(CQVGuiManager* manager);
    ~CQVGuiDialogComputer() override;

    // Events 57 and 58 scroll the text a step up or down.
    int HandleInputEvent(int event, int value) override;
    void SetReplies(int count, const CQelString* texts, const uint32_t* indices, int spare,
                    int list) override;
    void SetDialogMessage(const CQelString& text) override;
    // The terminal kind; it changes nothing.
    void SetType(uint8_t) {}

    CQVGuiListBox m_cMessageList;
};
