/*
 * Pages a candidate creature through rows of the portrait table and applies each shown row to the
 * creature at once, so the creature itself carries the preview. The constructor records the
 * opening portrait, fills two parallel lists of rows and appearances, and shows the starting row.
 * Arrow buttons are turned into input events, which HandleInputEvent passes through Step and
 * UpdatePortraitButton to ShowRow. Accept stores the row under the index, cancel reapplies the
 * recorded one, and both close the panel before they call the parent given to SetParentPanel.
 */
#include "CQVGuiPortraitCharGen.h"

#include <cstdio>

#include "C2DA.h"
#include "COzmBehavior.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVGuiManager.h"
#include "CQVGuiCustomPanel.h"
#include "CQVGuiQuickPanel.h"
#include "CQVRules.h"
#include "CResRef.h"
#include "CTwoDimArrays.h"
#include "OrvekFloatingButtonIcon.h"
#include "Quaternion.h"
#include "WinRuntimeExtras.h"

namespace {

constexpr int kPortraitSecondAccept = 45;
constexpr int kPortraitSecondBack = 46;
constexpr uint8_t kPortraitBody = 255;
constexpr uint8_t kPortraitHead = 254;
// Serves both as the id used to look the behaviour up and as the type it must report before
// ShowRow casts it.
constexpr int kPortraitCameraFollow = 1002;

// Gives null when the rules or their arrays are not loaded; GetPortraitsList then leaves both
// lists empty.
C2DA* PortraitRows() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pPortraitTable
                                                                     : nullptr;
}

// For a non-negative draw the remainder is 0 to 299, so the wait runs from 1.0 to 3.99 seconds: a
// remainder of 150 gives 2.5.
float PortraitIdleSeconds() { return static_cast<float>(rand_wincompatible() % 300) / 100.0f + 1.0f; }

}  // namespace

CQVGuiPortraitCharGen::CQVGuiPortraitCharGen(CQVGuiManager* manager, CQVCCreature* candidate)
    : CQVGuiPanel(manager), m_pCandidate(candidate) {
    StartLoadFromLayout(CResRef("portcust_p"), 1, 1);
    Bind(m_cMainTitle, "MAIN_TITLE_LBL");
    Bind(m_cSubTitle, "SUB_TITLE_LBL");
    Bind(m_cPortrait, "LBL_PORTRAIT");
    Bind(m_cHead, "LBL_HEAD");
    const char* const bevels[5] = {"LBL_BEVEL_L", "LBL_BEVEL_M", "LBL_BEVEL_R", "LBL_BEVEL_T", "LBL_BEVEL_B"};
    for (int i = 0; i < 5; ++i)
        Bind(m_aBevels[i], bevels[i]);
    Bind(m_cBack, "BTN_BACK");
    Bind(m_cAccept, "BTN_ACCEPT");
    Bind(m_cLeft, "BTN_ARRL");
    Bind(m_cRight, "BTN_ARRR");
    m_nUnfoundTags += InitNumberedControls(m_aBars, "LBL_BAR%d");
    StopLoadFromLayout();

    // The opening values must be read before UpdatePortraitButton runs below, because ShowRow
    // overwrites the candidate's portrait id and appearance. Read later, they would make cancel
    // restore the preview.
    if (m_pCandidate != nullptr) {
        m_nOpeningPortrait = m_pCandidate->GetPortraitId();
        m_nOpeningAppearance = m_pCandidate->m_nAppearanceType;
        if (m_pCandidate->m_pStats != nullptr)
            m_cOpeningPortraitName = m_pCandidate->m_pStats->m_cPortrait;
    }
    // GetPortraitsList writes the index only when it meets the candidate's current portrait, so
    // the zero set here is what remains when that portrait is not listed. The first listed row is
    // then shown and applied to the candidate.
    m_nIndex = 0;
    GetPortraitsList(m_pCandidate != nullptr && m_pCandidate->m_pStats != nullptr ? m_pCandidate->m_pStats->m_nGender
                                                                                  : 0);
    // This wider angle stays in force when 3D is off or the light model cannot be added; the
    // narrower one below replaces it once the camera hangs on the model's hook.
    if (COzmCamera* camera = m_cHead.GetCamera())
        camera->SetViewAngle(65.0f);
    if (g_bDo3DGUIs) {
        CQVGuiScene* scene = m_cHead.GetScene();
        if (scene->m_pScene != nullptr)
            scene->m_pScene->SpawnRoom("gui3D_room", Vector(0.0f, 0.0f, 0.0f), Quaternion());
        COzmObject* light = scene->AddModel(CQelString("cghead_light"), -1);
        if (light != nullptr) {
            light->PlayAnimation("default", 1.0f, 0, 0.0f);
            if (COzmCamera* camera = m_cHead.GetCamera()) {
                // Gender 0, or a missing candidate, selects "camerahookm" and any other value
                // "camerahookf". Either name takes 11 characters and a terminator, which fits the
                // 16-byte buffer.
                const bool female = m_pCandidate != nullptr && m_pCandidate->m_pStats != nullptr &&
                                    m_pCandidate->m_pStats->m_nGender != 0;
                char hook[16];
                std::snprintf(hook, sizeof hook, "camerahook%c", female ? 'f' : 'm');
                camera->AttachToObject(light, hook, 1);
                camera->SetViewAngle(22.726f);
            }
        }
    }
    using Fn = CQVGuiEventFn;
    for (CQVGuiButton* button : {&m_cBack, &m_cAccept, &m_cRight, &m_cLeft})
        button->SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiPanel::OnBButtonPressed));
    m_cAccept.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiPanel::OnAButtonPressed));
    m_cRight.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiPortraitCharGen::OnRightArrowPressed));
    m_cLeft.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<Fn>(&CQVGuiPortraitCharGen::OnLeftArrowPressed));
    UpdatePortraitButton();
    // At zero, the next Draw with 3D on would start an idle animation at once; OnPanelAdded
    // replaces this with a random wait.
    m_fIdleTimer = 0.0f;
    OrvekAddButtonIcon(&m_cBack, 'b');
    OrvekAddButtonIcon(&m_cAccept, 'a');
}

// A miss is found by comparing tags after InitControl: a control that does not carry the requested
// tag adds one to the unfound count, and construction carries on.
void CQVGuiPortraitCharGen::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

// Refills both lists in step, so an index valid in one is valid in the other. The current index is
// not reset here, so a caller that refills the lists must see to it first.
void CQVGuiPortraitCharGen::GetPortraitsList(int gender) {
    m_lPortraits.clear();
    m_lAppearances.clear();
    C2DA* table = PortraitRows();
    if (table == nullptr)
        return;
    // 255 stands for no class and falls through to the "AppearanceNumber" column, as does any
    // class other than 3 and 4.
    const uint8_t classId =
        m_pCandidate != nullptr && m_pCandidate->m_pStats != nullptr ? m_pCandidate->m_pStats->GetClass(0) : 255;
    const char* column = classId == 3 ? "Appearance_L" : (classId == 4 ? "Appearance_S" : "AppearanceNumber");
    // 0xFFFF stands for no candidate. The loop stops before that row number, so it can match no
    // row, and each row kept fits in 16 bits.
    const uint16_t current = m_pCandidate != nullptr ? m_pCandidate->GetPortraitId() : 0xFFFF;
    for (int row = 0; row < table->GetNumRows() && row < 0xFFFF; ++row) {
        // The starting zero fails the ForPC test, so a row whose cell leaves it untouched is
        // skipped.
        int sex = -1;
        int forPC = 0;
        table->GetINTEntry(row, CQelString("Sex"), &sex);
        table->GetINTEntry(row, CQelString("ForPC"), &forPC);
        if (sex != gender || forPC != 1)
            continue;
        int appearance = 0;
        table->GetINTEntry(row, CQelString(column), &appearance);
        // Taken before the row is appended, so the list size is the position the row is about to
        // get: with two rows already kept, the index becomes 2.
        if (row == current)
            m_nIndex = static_cast<int>(m_lPortraits.size());
        m_lPortraits.push_back(static_cast<uint16_t>(row));
        m_lAppearances.push_back(static_cast<uint16_t>(appearance));
    }
}

// Changes the candidate only when the row differs from its present portrait id; otherwise the
// appearance argument is ignored and just the label, scene and camera are refreshed. Draw relies
// on this to reattach the candidate without rebuilding it.
void CQVGuiPortraitCharGen::ShowRow(uint16_t row, uint16_t appearance) {
    if (m_pCandidate == nullptr)
        return;
    if (row != m_pCandidate->GetPortraitId()) {
        // The portrait id lives in both the statistics and the creature, and the two are written
        // together to stay equal.
        if (m_pCandidate->m_pStats != nullptr)
            m_pCandidate->m_pStats->SetPortraitId(row);
        m_pCandidate->SetPortraitId(row);
        // The appearance type is also held twice, in the appearance info and in its own field.
        // Both are updated even with 3D off, when no model is rebuilt.
        CCAppearanceInfo look = m_pCandidate->m_cAppearanceInfo;
        look.m_nAppearanceType = appearance;
        m_pCandidate->m_cAppearanceInfo = look;
        m_pCandidate->m_nAppearanceType = appearance;
        if (g_bDo3DGUIs) {
            m_pCandidate->SetAppearance(look, 2, 1, 1);
            // After the appearance is set, body and head are both put on the same base animation;
            // a part without a model is skipped.
            for (uint8_t part : {kPortraitBody, kPortraitHead}) {
                if (COzmObject* model = m_pCandidate->GetModel(part, 0))
                    model->PlayAnimation("pause1", 1.0f, 0, 0.0f);
            }
        }
    }
    m_cPortrait.m_cBorder.m_cParams.SetFillImage(m_pCandidate->GetPortrait(0), 0);
    if (g_bDo3DGUIs) {
        m_pCandidate->AttachToScene(m_cHead.GetScene()->m_pScene);
        // The follow offset is set again for each shown row because head height depends on the
        // candidate's present appearance. Without it the camera would keep aiming at the previous
        // head's height.
        COzmCamera* camera = m_cHead.GetCamera();
        COzmBehavior* behaviour = camera != nullptr ? camera->GetBehavior(kPortraitCameraFollow) : nullptr;
        if (behaviour != nullptr && behaviour->GetType() == kPortraitCameraFollow)
            static_cast<COzmBehaviorAttachTranslate*>(behaviour)->m_vTranslation =
                Vector(0.0f, 0.0f, m_pCandidate->GetHeadHeightOffset());
    }
}

void CQVGuiPortraitCharGen::UpdatePortraitButton() {
    // The index is out of range when the list is empty, since 0 is not below a size of 0. The
    // candidate then keeps its portrait and only the label is filled.
    if (m_nIndex >= 0 && m_nIndex < static_cast<int>(m_lPortraits.size()))
        ShowRow(m_lPortraits[m_nIndex], m_lAppearances[m_nIndex]);
    else if (m_pCandidate != nullptr)
        m_cPortrait.m_cBorder.m_cParams.SetFillImage(m_pCandidate->GetPortrait(0), 0);
}

void CQVGuiPortraitCharGen::Step(int by) {
    const int count = static_cast<int>(m_lPortraits.size());
    if (count == 0)
        return;
    // Wraps at both ends; the added count corrects the negative remainder C++ gives. With 5
    // portraits, stepping back from 0 gives -1, then 4, and stepping on from 4 gives 0. The empty
    // list has returned above, so the divisor is not zero.
    m_nIndex = ((m_nIndex + by) % count + count) % count;
    UpdatePortraitButton();
}

// The arrow buttons reuse the input path, so a click plays the same sound and wraps the same way
// as a key.
void CQVGuiPortraitCharGen::OnRightArrowPressed(CQVGuiControl*) { HandleInputEvent(CQVGuiControl::kEventRight, 1); }

void CQVGuiPortraitCharGen::OnLeftArrowPressed(CQVGuiControl*) { HandleInputEvent(CQVGuiControl::kEventLeft, 1); }

// Marks the panel for deletion, so callers copy the parent and its kind beforehand and use no
// member afterwards.
void CQVGuiPortraitCharGen::Close() {
    if (m_pManager != nullptr)
        m_pManager->PopModalPanel();
    MarkForDeletion(0);
}

void CQVGuiPortraitCharGen::OnSelectDisplayButton() {
    if (m_pCandidate != nullptr) {
        // The portrait names are reset in both places before the id is stored. With an empty list
        // the names are still reset, but the id and appearance stay as they are.
        if (m_pCandidate->m_pStats != nullptr)
            m_pCandidate->m_pStats->m_cPortrait = CResRef();
        m_pCandidate->SetPortrait(CResRef());
        if (m_nIndex >= 0 && m_nIndex < static_cast<int>(m_lPortraits.size())) {
            const uint16_t row = m_lPortraits[m_nIndex];
            if (m_pCandidate->m_pStats != nullptr)
                m_pCandidate->m_pStats->SetPortraitId(row);
            m_pCandidate->SetPortraitId(row);
            m_pCandidate->m_nAppearanceType = m_lAppearances[m_nIndex];
        }
    }
    CQVGuiPanel* parent = m_pParent;
    const int kind = m_nParentKind;
    Close();
    if (kind == kParentQuick && parent != nullptr)
        static_cast<CQVGuiQuickPanel*>(parent)->PortraitCreationCompleted();
    else if (kind == kParentCustom && parent != nullptr)
        static_cast<CQVGuiCustomPanel*>(parent)->PortraitCreationCompleted();
}

// Without a parent the cancel is ignored and the panel stays open.
void CQVGuiPortraitCharGen::HandleCancelButton() {
    if (m_pParent == nullptr)
        return;
    // Back to the portrait the candidate opened with, by its id: one the
    // list does not hold (not for players) is restored all the same.
    ShowRow(m_nOpeningPortrait, m_nOpeningAppearance);
    // ShowRow filled the label before the opening name was back in the statistics, so the label is
    // filled a second time here.
    if (m_pCandidate != nullptr && m_pCandidate->m_pStats != nullptr) {
        m_pCandidate->m_pStats->m_cPortrait = m_cOpeningPortraitName;
        m_cPortrait.m_cBorder.m_cParams.SetFillImage(m_pCandidate->GetPortrait(0), 0);
    }
    for (size_t i = 0; i < m_lPortraits.size(); ++i) {
        if (m_lPortraits[i] == m_nOpeningPortrait)
            m_nIndex = static_cast<int>(i);
    }
    CQVGuiPanel* parent = m_pParent;
    const int kind = m_nParentKind;
    Close();
    if (kind == kParentQuick)
        static_cast<CQVGuiQuickPanel*>(parent)->CancelledByChild();
    else if (kind == kParentCustom)
        static_cast<CQVGuiCustomPanel*>(parent)->CancelledByChild();
}

void CQVGuiPortraitCharGen::OnPanelAdded() {
    m_fIdleTimer = PortraitIdleSeconds();
    CQVGuiPanel::OnPanelAdded();
}

// Accept and back return at once, because the panel may by then be closed and marked for deletion.
// Paging and unhandled input go on to the base panel, and so does every release.
int CQVGuiPortraitCharGen::HandleInputEvent(int input, int pressed) {
    if (pressed) {
        switch (input) {
            case CQVGuiControl::kEventAccept:
            case kPortraitSecondAccept:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                OnSelectDisplayButton();
                return 1;
            case CQVGuiControl::kEventBack:
            case kPortraitSecondBack:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                HandleCancelButton();
                return 1;
            case CQVGuiControl::kEventLeft:
            case 53:
            case CQVGuiControl::kEventStickLeft:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                Step(-1);
                break;
            case CQVGuiControl::kEventRight:
            case 54:
            case CQVGuiControl::kEventStickRight:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(1);
                Step(1);
                break;
            default:
                break;
        }
    }
    return CQVGuiPanel::HandleInputEvent(input, pressed);
}

void CQVGuiPortraitCharGen::Draw(float dt) {
    if (m_pCandidate != nullptr && g_bDo3DGUIs) {
        COzmObject* body = m_pCandidate->GetModel(kPortraitBody, 0);
        COzmScene* scene = m_cHead.GetScene()->m_pScene;
        // The body can belong to another scene than this view's. ShowRow is given the candidate's
        // own id, so it refreshes the label and camera without a rebuild.
        if (body != nullptr && body->GetScene() != scene) {
            m_pCandidate->AttachToScene(scene);
            ShowRow(m_pCandidate->GetPortraitId(), m_pCandidate->m_nAppearanceType);
        }
        m_fIdleTimer -= dt;
        if (m_fIdleTimer <= 0.0f) {
            // Drawn once outside the loop so that body and head play the same idle; a draw per
            // part could set them on different ones.
            const char* idle = rand_wincompatible() % 2 == 0 ? "pause2" : "listen";
            for (uint8_t part : {kPortraitBody, kPortraitHead}) {
                if (COzmObject* model = m_pCandidate->GetModel(part, 0)) {
                    model->PlayAnimation(idle, 1.0f, 0x21, 0.0f);
                    model->PlayAnimation("pause1", 1.0f, 0x60, 0.0f);
                }
            }
            m_fIdleTimer = PortraitIdleSeconds();
        }
    }
    CQVGuiPanel::Draw(dt);
}
