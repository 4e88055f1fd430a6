#pragma once
// What every options screen shares: the controls taken from its layout by
// tag (a count of tags the layout lacks), the description box (one label,
// not in the layout, shaped like the box's prototype row and shown as the
// box's only row so that a long text scrolls), Back and Default buttons,
// widening a button to its text, the 45 input on a focused check box and
// closing the screen. Each control's description string id is kept in its
// user value. The options themselves are the client's options record.
// Game thread only.
#include <cstdint>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CClientOptions;
class CClientQelAppInternal;

class CQVGuiOptionsPanel : public CQVGuiPanel {
public:
    // Inputs the options screens answer besides the toolkit's.
    static constexpr int kEventDefault = 42;
    static constexpr int kEventSecondAccept = 45;
    static constexpr int kEventSecondBack = 46;
    static constexpr int kEventScrollUp = 57;
    static constexpr int kEventScrollDown = 58;

    explicit CQVGuiOptionsPanel(CQVGuiManager* manager);
    ~CQVGuiOptionsPanel() override;

    // width := max(width, 3 x height + the text's ideal width).
    static void ExpandButtonToFitText(CQVGuiButton* button);
    // The client's options record; null without a client.
    static CClientOptions* Options();
    static CClientQelAppInternal* Client();
    // A control callback acts on a press only (or when called directly).
    static int Pressed(const CQVGuiControl* control) {
        return control == nullptr || control->GetLastEventValue() != 0;
    }

    // The description box shows the text of a string id.
    void SetDescription(uint32_t stringId);
    // Enter of a control: its description.
    void OnEnterSlot(CQVGuiControl* control);
    int GetUnfoundTags() const { return m_nUnfoundTags; }
    const CQVGuiLabel& GetDescription() const { return m_cDescription; }

    CQVGuiListBox m_cDescList;
    CQVGuiLabel m_cDescription;

protected:
    // The text shown for a description id: the talk table's.
    virtual CQelString DescriptionText(uint32_t stringId);
    void Bind(CQVGuiControl& control, const char* tag);
    // After the layout is closed: the description box's selection sound
    // and the label from its prototype row, its height scaled by scale.
    void SetUpDescriptionBox(float scale = 1.0f);
    // Back or Cancel: no focus on hover; activation sends the cancel input
    // (40) to the screen; the pad glyph.
    void SetUpBackButton(CQVGuiButton& button, char glyph);
    // Default: no focus on hover, widened, the 'y' glyph; activation calls fn.
    void SetUpDefaultButton(CQVGuiButton& button, CQVGuiEventFn fn);
    // 57 and 58 scroll the description box.
    int ScrollDescription(int event);
    // The inputs of a screen of check-box rows, then the toolkit's: Back
    // (or 46) closes the screen after SaveRows(), Default (42) calls
    // OnDefault(nullptr), 45 flips the focused check box, and with scroll
    // 57 and 58 scroll the description box. GUI sound 0 on Back and Default.
    int HandleCheckboxRowsInput(int event, int value, int scroll);
    // Default pressed (or called directly) with a client: the options
    // record's defaults through reset. 1 when reset, for the rows to be
    // shown again.
    static int ResetOptions(const CQVGuiControl* control, void (CClientOptions::*reset)());
    // The screen's Default action; the rows' options written back on Back.
    virtual void OnDefault(CQVGuiControl*) {}
    virtual void SaveRows() {}
    // 45 with a check box focused (itself, or the selected row of a
    // focused list): GUI sound 3 and its mark flips. 1 when flipped.
    int FlipFocusedCheckbox();
    void Sound(int index);
    // Pops the screen off the modal stack and marks it for deletion.
    void CloseScreen();

    float m_fDescriptionScale = 1.0f;
    int m_nUnfoundTags = 0;
};
