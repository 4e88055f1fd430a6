#pragma once
// The panel of ordinary conversations, shown between the letterbox bars:
// the line in the bottom area (layout "dialog_p": "LBL_MESSAGE") and the
// numbered replies ("LB_REPLIES"), with a small top panel that repeats the
// line above the reply list while the replies are listed. Game thread only.
#include "CQVGuiDialog.h"

class CResRef;

// The top panel: one label at the bottom of the top letterbox.
class CQVGuiDialogTop : public CQVGuiPanel {
public:
    CQVGuiDialogTop(CQVGuiManager* manager, const CResRef& font, const Vector& colour);
    ~CQVGuiDialogTop() override;
    // Nothing until the top letterbox is in place; then the label shows the
    // text and the top letterbox grows when the text needs more room.
    void SetReply(const CQelString& text);
    void SetInGameGui(CGuiInGame* gui) { m_pGui = gui; }

    CQVGuiLabel m_cLabel;

private:
    CGuiInGame* m_pGui = nullptr;
};

class CQVGuiDialogCinematic : public CQVGuiDialog {
public:
    explicit CQVGuiDialogCinematic(CQVGuiManager* manager);
    ~CQVGuiDialogCinematic() override;

    void SetExtent(const CQVGuiExtent& extent) override;
    int SelectReply(int index) override;
    void Reset() override;
    void SetReplies(int count, const CQelString* texts, const uint32_t* indices, int spare,
                    int list) override;
    void ShowDialogMessage() override;

    void SetInGameGui(CGuiInGame* gui);
    CQVGuiDialogTop* GetTopPanel() const { return m_pTop; }

private:
    CQVGuiDialogTop* m_pTop = nullptr;
};
