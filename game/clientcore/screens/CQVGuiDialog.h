#pragma once
// The base of every conversation panel: the line being spoken (the
// message) and, when the player must answer, the numbered list of replies.
// The in-game GUI owner drives it (Reset, SetOwner, SetDialogMessage,
// SetReplies, EndDialog) and gets the player's choice back through
// SetDialogSelection and UpdateDialog. Game thread only.
#include <cstdint>

#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"
#include "Vector.h"

class CGuiInGame;

class CQVGuiDialog : public CQVGuiPanel {
public:
    static constexpr int kMaxReplies = 30;
    // The message state bits.
    enum : uint8_t { kMessageMode = 0x1, kMessagePending = 0x2, kEnded = 0x4 };
    // The reply-number events: reply 1 to 9.
    static constexpr int kEventReplyFirst = 254;
    static constexpr int kEventReplyLast = 262;

    explicit CQVGuiDialog(CQVGuiManager* manager);
    ~CQVGuiDialog() override;

    int HandleInputEvent(int event, int value) override;
    // 0 for a row outside the replies; otherwise the choice goes to the
    // in-game GUI owner and 1.
    virtual int SelectReply(int index);
    virtual void Reset();
    // Lists the replies with a non-empty text as "<row + 1>. <text>"; empty
    // texts keep their row. At most kMaxReplies are kept.
    virtual void SetReplies(int count, const CQelString* texts, const uint32_t* indices, int spare, int list);
    virtual void SetOwner(uint64_t owner) { m_oidOwner = owner; }
    virtual void SetDialogMessage(const CQelString& text);
    virtual void ShowDialogMessage();
    virtual void HandleSelectReply(CQVGuiControl* control);

    void SetReplyActive(CQVGuiControl* control);
    void SetReplyInactive(CQVGuiControl* control);
    // The server's index of the row; -1 outside 0 .. reply count - 1.
    int GetReplyIndex(int row) const;
    void EndDialog();

    // The in-game GUI that drives the panel; without one the client's is
    // used.
    void SetInGameGui(CGuiInGame* gui) { m_pGui = gui; }
    CGuiInGame* GetInGameGui() const;

    int GetReplyCount() const { return m_nReplyCount; }
    int GetHighlightedReply() const { return m_nHighlightedReply; }
    const CQelString& GetMessage() const { return m_sMessage; }
    int GetMessageState() const { return m_nMessageState; }
    CQVGuiLabel& GetReplyLabel(int row) { return m_aReplyLabels[row]; }

    uint32_t m_nReplyTag = 0;
    uint64_t m_oidOwner = 0x7F000000;
    CQVGuiListBox m_cReplyList;
    CQVGuiLabel m_cMessageLabel;

protected:
    // Binds the reply labels' enter and leave events.
    void BindReplyLabels();

    int32_t m_nHighlightedReply = -1;
    int32_t m_nReplyCount = 0;
    CQVGuiLabel m_aReplyLabels[kMaxReplies];
    uint32_t m_aReplyIndices[kMaxReplies] = {};
    Vector m_vReplyColour{0.0f, 0.0f, 0.0f};
    Vector m_vHighlightColour{0.0f, 0.0f, 0.0f};
    CQelString m_sMessage;
    uint8_t m_nMessageState = kMessageMode | kEnded;
    CGuiInGame* m_pGui = nullptr;

private:
    // The reply under the list's selection (its row).
    void SelectListedReply();
    // Asks the server to move the owner's conversation past its line.
    void SkipLine();
};
