/*
 * Edits the difficulty level and the gameplay flags in the client options, writing to them as soon
 * as a control fires. SetUpOptions loads m_nDifficulty and the switch marks from the options; the
 * arrow handlers then move m_nDifficulty, store it and redraw through SetDifficultyText, while the
 * switch handlers flip a flag, mostly through FlipBit. OnDefault resets the options and loads them
 * again. The key-map and mouse buttons open further panels on the same manager.
 */
#include "CQVGuiInGameGameplay.h"

#include "C2DA.h"
#include "CClientOptions.h"
#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVGuiInGameOptKeyMappings.h"
#include "CQVGuiManager.h"
#include "CQVGuiOptionsMouse.h"
#include "CQVRules.h"
#include "CResRef.h"
#include "CTwoDimArrays.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

const uint32_t CQVGuiInGameGameplay::kSwitchDescriptions[kSwitchCount] = {42266, 48697,  38038,
                                                                          48699, 106490, 42484};

namespace {

// Null while the rules or their tables are not there, so callers must check the result;
// DifficultyRows turns that null into 0 rows.
const C2DA* DifficultyTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr
               ? g_pRules->m_p2DArrays->m_pDifficultyOptionsTable
               : nullptr;
}

}  // namespace

CQVGuiInGameGameplay::CQVGuiInGameGameplay(CQVGuiManager* manager) : CQVGuiOptionsPanel(manager) {
    // The index of a tag here is also the flag bit that SetUpOptions reads for that box, so this
    // list, kSwitchDescriptions and switchFns must keep one order.
    static const char* const kSwitchTags[kSwitchCount] = {
        "CB_LEVELUP", "CB_INVERTCAM", "CB_AUTOSAVE", "CB_REVERSE", "CB_REVERSE_INGAME", "CB_DISABLEMOVE"};
    StartLoadFromLayout(CResRef("optgameplay_p"), 1, 1);
    Bind(m_cDifficulty, "BTN_DIFFICULTY");
    Bind(m_cDiffLeft, "BTN_DIFFLEFT");
    Bind(m_cDiffRight, "BTN_DIFFRIGHT");
    for (int i = 0; i < kSwitchCount; ++i) {
        Bind(m_aSwitches[i], kSwitchTags[i]);
    }
    Bind(m_cTitle, "LBL_TITLE");
    Bind(m_cDescList, "LB_DESC");
    Bind(m_cSensitivity, "SLI_MOUSESEN");
    Bind(m_cSensitivityLabel, "LBL_MOUSESEN");
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cDefault, "BTN_DEFAULT");
    Bind(m_cKeyMap, "BTN_KEYMAP");
    Bind(m_cMouse, "BTN_MOUSE");
    Bind(m_aBars[0], "LBL_BAR1");
    Bind(m_aBars[1], "LBL_BAR2");
    Bind(m_aBars[2], "LBL_BAR3");
    Bind(m_aBars[3], "LBL_BAR4");
    StopLoadFromLayout();
    SetUpDescriptionBox(GetResolutionTextScalar());

    using Fn = CQVGuiEventFn;
    // The difficulty button takes left and right from both the plain and the stick events, and
    // shares its handlers with the two arrow buttons.
    for (int event : {CQVGuiControl::kEventLeft, CQVGuiControl::kEventStickLeft}) {
        m_cDifficulty.AddEvent(event, this, static_cast<Fn>(&CQVGuiInGameGameplay::OnDifficultyLeft));
    }
    for (int event : {CQVGuiControl::kEventRight, CQVGuiControl::kEventStickRight}) {
        m_cDifficulty.AddEvent(event, this, static_cast<Fn>(&CQVGuiInGameGameplay::OnDifficultyRight));
    }
    m_cDifficulty.AddEvent(CQVGuiControl::kEventEnter, this,
                           static_cast<Fn>(&CQVGuiInGameGameplay::OnEnterDiff));
    m_cDifficulty.AddEvent(CQVGuiControl::kEventLeave, this,
                           static_cast<Fn>(&CQVGuiInGameGameplay::OnExitDiff));
    m_cDiffLeft.AddEvent(CQVGuiControl::kEventAccept, this,
                         static_cast<Fn>(&CQVGuiInGameGameplay::OnDifficultyLeft));
    m_cDiffRight.AddEvent(CQVGuiControl::kEventAccept, this,
                          static_cast<Fn>(&CQVGuiInGameGameplay::OnDifficultyRight));
    const Fn switchFns[kSwitchCount] = {static_cast<Fn>(&CQVGuiInGameGameplay::OnAutoLevelUp),
                                        static_cast<Fn>(&CQVGuiInGameGameplay::OnInvertCam),
                                        static_cast<Fn>(&CQVGuiInGameGameplay::OnAutoSave),
                                        static_cast<Fn>(&CQVGuiInGameGameplay::OnReverse),
                                        static_cast<Fn>(&CQVGuiInGameGameplay::OnReverseIngame),
                                        static_cast<Fn>(&CQVGuiInGameGameplay::OnCombatMovement)};
    for (int i = 0; i < kSwitchCount; ++i) {
        m_aSwitches[i].AddEvent(CQVGuiControl::kEventAccept, this, switchFns[i]);
        m_aSwitches[i].AddEvent(kEventSecondAccept, this, switchFns[i]);
        m_aSwitches[i].AddEvent(CQVGuiControl::kEventEnter, this,
                                static_cast<Fn>(&CQVGuiOptionsPanel::OnEnterSlot));
        m_aSwitches[i].SetUserValue(kSwitchDescriptions[i]);
    }
    m_cKeyMap.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiInGameGameplay::OnKeyMap));
    m_cMouse.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiInGameGameplay::OnMouse));
    m_cKeyMap.AddEvent(CQVGuiControl::kEventEnter, this, static_cast<Fn>(&CQVGuiOptionsPanel::OnEnterSlot));
    m_cMouse.AddEvent(CQVGuiControl::kEventEnter, this, static_cast<Fn>(&CQVGuiOptionsPanel::OnEnterSlot));
    m_cKeyMap.SetUserValue(kDescKeyMap);
    m_cMouse.SetUserValue(kDescMouse);
    m_cDifficulty.SetUserValue(kDescDifficulty);
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiPanel::OnBButtonPressed));
    OrvekAddButtonIcon(&m_cBack, 'b');
    m_cDefault.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiInGameGameplay::OnDefault));
    ExpandButtonToFitText(&m_cDefault);
    OrvekAddButtonIcon(&m_cDefault, 'y');
    SetActiveControl(&m_cDifficulty);
    SetUpOptions();
}

CQVGuiInGameGameplay::~CQVGuiInGameGameplay() = default;

int CQVGuiInGameGameplay::DifficultyRows() {
    const C2DA* table = DifficultyTable();
    return table != nullptr ? table->GetNumRows() : 0;
}

// A table of 5 rows gives 3, so levels 0 to 3 can be chosen; tables of 0, 1 or 2 rows give 0.
int CQVGuiInGameGameplay::HighestDifficulty(int rows) {
    return rows - 2 > 0 ? rows - 2 : 0;
}

// Copies the options into the screen, on opening and after a reset. Without options it leaves the
// controls as they are.
void CQVGuiInGameGameplay::SetUpOptions() {
    CClientOptions* options = Options();
    if (options == nullptr) {
        return;
    }
    // A stored level beyond the table (one chosen from a larger table) is
    // brought to the highest offered, so that the options hold what is shown.
    m_nDifficulty = options->m_nDifficultyLevel;
    // With 5 rows and a stored level of 7, the level drops to 3 in both places. With no table the
    // highest is 0, so a level above 0 becomes 0.
    if (m_nDifficulty > HighestDifficulty(DifficultyRows())) {
        m_nDifficulty = HighestDifficulty(DifficultyRows());
        options->m_nDifficultyLevel = static_cast<uint8_t>(m_nDifficulty);
    }
    SetDifficultyText();
    for (int i = 0; i < kSwitchCount; ++i) {
        m_aSwitches[i].SetSelected(options->GetGameplayFlag(i));
    }
}

// Redraws the name and the arrows from m_nDifficulty, so call it after a change of the level. If
// the table has no NAME entry for the level, the text on the button stays as it was.
void CQVGuiInGameGameplay::SetDifficultyText() {
    const C2DA* table = DifficultyTable();
    int name = 0;
    if (table != nullptr && table->GetINTEntry(m_nDifficulty, CQelString("NAME"), &name)) {
        m_cDifficulty.SetText(QVScreenTalkText(static_cast<uint32_t>(name)));
    }
    const int highest = HighestDifficulty(DifficultyRows());
    // An arrow is hidden when there is no step left on its side: with a highest level of 3, level
    // 0 shows just the right arrow and level 3 just the left.
    m_cDiffLeft.SetVisible(m_nDifficulty != 0);
    m_cDiffRight.SetVisible(m_nDifficulty < highest);
}

void CQVGuiInGameGameplay::OnDifficultyLeft(CQVGuiControl* control) {
    CClientOptions* options = Options();
    // The lower bound is checked before the step, so the level cannot go below 0 here and the cast
    // to uint8_t cannot wrap from a negative value.
    if (!Pressed(control) || m_nDifficulty <= 0) {
        return;
    }
    --m_nDifficulty;
    if (options != nullptr) {
        options->m_nDifficultyLevel = static_cast<uint8_t>(m_nDifficulty);
    }
    SetDifficultyText();
    Sound(1);
}

void CQVGuiInGameGameplay::OnDifficultyRight(CQVGuiControl* control) {
    CClientOptions* options = Options();
    // The upper bound is worked out from the table at each press; with no table it is 0 and the
    // level stays put.
    if (!Pressed(control) || m_nDifficulty >= HighestDifficulty(DifficultyRows())) {
        return;
    }
    ++m_nDifficulty;
    if (options != nullptr) {
        options->m_nDifficultyLevel = static_cast<uint8_t>(m_nDifficulty);
    }
    SetDifficultyText();
    Sound(1);
}

void CQVGuiInGameGameplay::OnEnterDiff(CQVGuiControl*) {
    m_cDifficulty.m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_HIGHLIGHT);
    m_cDifficulty.m_cText.m_cParams.SetPulsing(1);
    SetDifficultyText();
    SetDescription(kDescDifficulty);
}

void CQVGuiInGameGameplay::OnExitDiff(CQVGuiControl*) {
    m_cDifficulty.m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_TEXT);
    m_cDifficulty.m_cText.m_cParams.SetPulsing(0);
}

// Takes the new value from the stored flag, not from the mark on the box. SetUpOptions must
// therefore have matched the marks to the flags first, or the two could show opposite states.
void CQVGuiInGameGameplay::FlipBit(CQVGuiControl* control, int bit) {
    CClientOptions* options = Options();
    if (Pressed(control) && options != nullptr) {
        options->SetGameplayFlag(bit, !options->GetGameplayFlag(bit));
    }
}

// Goes through SetAutoLevelUpNPCs rather than FlipBit, because this flag has a setter of its own;
// keep that path when changing the handler.
void CQVGuiInGameGameplay::OnAutoLevelUp(CQVGuiControl* control) {
    CClientOptions* options = Options();
    if (Pressed(control) && options != nullptr) {
        options->SetAutoLevelUpNPCs(!options->GetGameplayFlag(CClientOptions::GAMEPLAY_AUTO_LEVEL_UP_NPCS));
    }
}

void CQVGuiInGameGameplay::OnInvertCam(CQVGuiControl* control) {
    FlipBit(control, CClientOptions::GAMEPLAY_MOUSE_LOOK);
}

void CQVGuiInGameGameplay::OnAutoSave(CQVGuiControl* control) {
    FlipBit(control, CClientOptions::GAMEPLAY_AUTOSAVE);
}

void CQVGuiInGameGameplay::OnReverse(CQVGuiControl* control) {
    FlipBit(control, CClientOptions::GAMEPLAY_REVERSE_MINIGAME_Y);
}

void CQVGuiInGameGameplay::OnReverseIngame(CQVGuiControl* control) {
    FlipBit(control, CClientOptions::GAMEPLAY_REVERSE_INGAME_Y);
}

void CQVGuiInGameGameplay::OnCombatMovement(CQVGuiControl* control) {
    FlipBit(control, CClientOptions::GAMEPLAY_COMBAT_MOVEMENT);
}

// Uses m_pManager without a check, so the callers test it first, before they create the panel.
void CQVGuiInGameGameplay::Open(CQVGuiPanel* screen) {
    m_pManager->AddPanel(screen, 3, 1);
}

void CQVGuiInGameGameplay::OnKeyMap(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        Open(new CQVGuiInGameOptKeyMappings(m_pManager));
    }
}

void CQVGuiInGameGameplay::OnMouse(CQVGuiControl* control) {
    if (Pressed(control) && m_pManager != nullptr) {
        Open(new CQVGuiOptionsMouse(m_pManager));
    }
}

void CQVGuiInGameGameplay::OnDefault(CQVGuiControl* control) {
    if (ResetOptions(control, &CClientOptions::SetDefaultGameplayOptions)) {
        // Loads the level, arrows and marks again, since m_nDifficulty is a copy and would
        // otherwise keep the level from before the reset.
        SetUpOptions();
    }
}

int CQVGuiInGameGameplay::HandleInputEvent(int event, int value) {
    return HandleCheckboxRowsInput(event, value, 1);
}
