#pragma once
// The modal pop-up every screen borrows: a message that scrolls when long,
// an optional icon, an OK and an optional Cancel button, and a callback
// called once when the box closes. Built on the layout "confirm_p", or in
// the datapad style on "datapad_p". A caller sets it up (allow cancel,
// message, icon, callback), adds it to the GUI manager as a modal panel and
// reads m_bAccepted in its callback. Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"
#include "CResRef.h"

class CQVGuiMessageBox : public CQVGuiPanel {
public:
    // Text references of the two buttons' default texts.
    static constexpr uint32_t kOkText = 1580;
    static constexpr uint32_t kCancelText = 1581;
    // The largest box, before the text scale: 440 by 280.
    static constexpr int kMaxWidth = 440;
    static constexpr int kMaxHeight = 280;

    explicit CQVGuiMessageBox(CQVGuiManager* manager);
    CQVGuiMessageBox(CQVGuiManager* manager, int datapadStyle);
    ~CQVGuiMessageBox() override;

    int HandleInputEvent(int event, int value) override;
    void OnPanelAdded() override;
    void OnPanelRemoved() override;

    void SetAllowCancel(int allow);
    int GetAllowCancel() const { return m_bAllowCancel; }
    void UpdateControls();
    // Null callback or target: none.
    void SetCallback(CQVGuiCallback callback, void* target);
    // Tokens expanded, then the box is fitted to the text.
    virtual void SetText(const CQelString& text);
    void SetMessage(uint32_t stringRef);
    void SetMessage(const CQelString& text) { SetText(text); }
    void SetOkButtonMessage(uint32_t stringRef);
    void SetCancelButtonMessage(uint32_t stringRef);
    void HideButtons();
    // Both buttons shown with the texts 1580 and 1581.
    void ResetButtonMessage();
    // A valid name shows the icon; an invalid one hides it.
    void SetIcon(const CResRef& icon);
    const CResRef& GetIcon() const { return m_cIcon; }
    // The message's alignment and font.
    void SetAlignment(int alignment);
    void SetFont(const CResRef& font);
    void SetMessageColors(const Vector& border, const Vector& text);
    // When set, closing the box ends the combat pause it was shown with
    // (through s_pfnEndPause) and clears the switch.
    void SetUnpauseWhenClosed(int on) { m_bPausedCombat = on != 0; }
    int GetUnpauseWhenClosed() const { return m_bPausedCombat; }
    // Ends the client's combat pause; the client sets it at its start. Null
    // leaves the game as it is.
    static void (*s_pfnEndPause)();
    // The client's input class, read and set around the box; installed with
    // s_pfnEndPause.
    static int (*s_pfnGetInputClass)();
    static void (*s_pfnSetInputClass)(int inputClass, int flag);
    const CQelString& GetText() const { return m_sText; }

    // A button of this box had its accept event: OK sends 502, Cancel 503,
    // with the event's value (0 for a release); Cancel while cancelling is
    // not allowed is ignored.
    void OnButtonPressed(CQVGuiControl* button);
    // Fits the box and its list to the message (see the .cpp).
    void FixMessageLabel();
    void AddMessageLabel();

    // The result of the last close: 1 OK, 0 Cancel.
    int m_bAccepted = 0;
    int m_bShowButtons = 1;
    int m_bButtonsHidden = 0;
    int m_bShowIcon = 0;
    CResRef m_cIcon;
    CResRef m_cFont;
    int m_nAlignment = 0;
    CQVGuiLabel m_cMessageLabel;
    CQVGuiLabel m_cIconLabel;
    CQVGuiButton m_cOkButton;
    CQVGuiButton m_cCancelButton;
    CQVGuiListBox m_cMessageList;
    CQVGuiExtent m_cBasePanelExtent;
    CQVGuiExtent m_cBaseListExtent;
    int32_t m_nSavedInputClass = 0;
    // Between OnPanelAdded and OnPanelRemoved: the box shows.
    int32_t m_bShowing = 0;
    int32_t m_bDatapadStyle = 0;
    int32_t m_bMouseToOk = 0;
    int32_t m_bPausedCombat = 0;
    // Test seam: the text-fitting loop's rounds at the last fitting.
    int m_nFitRounds = 0;

protected:
    void Close(int ok);

private:
    void Build(const char* layout);
    int LabelTextHeight();
    int FontHeight();

    int m_bAllowCancel = 1;
    CQelString m_sText;
    CQVGuiCallback m_pCallback = nullptr;
    void* m_pCallbackTarget = nullptr;
};
