/*
 * Loads, animates and tears down the candidate screen, and passes the picked character on to
 * generation and then to a new game. The constructor does the slow work under a load screen: it
 * binds the layout, sets up the 3D views and makes a creature for each slot. OnPanelAdded then
 * takes the load screen down. Button events find their slot by address, and a pick is kept in
 * m_pPickedCandidate, which BeginPlayGame reads later. The slots own the creatures, so this screen
 * must outlive whatever borrows the pick.
 */
#include "CQVGuiClassSelection.h"

#include <cmath>
#include <cstdio>

#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCCreature.h"
#include "CQVCLevelUpStats.h"
#include "CQVGuiMainCharGen.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVRules.h"
#include "CQelInput.h"
#include "CQelResMan.h"
#include "CResRef.h"
#include "CTlkTable.h"
#include "CTwoDimArrays.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"
#include "Quaternion.h"
#include "WinRuntimeExtras.h"

// Entry k belongs to the layout controls numbered k + 1, so reordering the table changes who
// stands where. The description depends on the class alone: both entries of class 4 use 48031.
const CQVGuiClassSelection::CharType CQVGuiClassSelection::CHAR_TYPES[kNumCandidates] = {
    {4, 0, 85, 48031}, {5, 0, 85, 48032}, {3, 0, 85, 48033},
    {3, 1, 83, 48033}, {5, 1, 83, 48032}, {4, 1, 83, 48031},
};

namespace {

constexpr unsigned short kClassSelImageType = 3002;
const char kClassSelImage[] = "CHARGEN";
const char kClassSelImageFile[] = "RIMS:CHARGEN";
const char kClassSelLoadName[] = "classsel";
// The seconds a candidate button takes to rise or settle.
constexpr float kClassSelMoveTime = 0.25f;
constexpr float kClassSelCameraAngle = 22.726f;
// HandleInputEvent treats this event and kClassSelSecondBack alike; a new back event also needs
// the cool-down in OnPanelAdded.
constexpr int kClassSelBackEvent = 40;
constexpr int kClassSelSecondAccept = 45;
constexpr int kClassSelSecondBack = 46;

CClientQelAppInternal* ClassSelClient() { return QVScreenClient(); }

// Asks for one frame with a fixed step of 1/30 second rather than measured time. Does nothing when
// the service is not installed.
void ClassSelRedraw() {
    if (g_cClientShellServices.UpdateScreen != nullptr)
        g_cClientShellServices.UpdateScreen(1.0f / 30.0f);
}

void ClassSelProgress(int percent) {
    if (CClientQelAppInternal* client = ClassSelClient())
        client->SetLoadBarProgress(percent, 1);
    ClassSelRedraw();
}

// Gives an empty string when no talk table is loaded, so callers can join and show the result
// unchecked.
CQelString ClassSelText(uint32_t strRef) {
    return g_pTlkTable != nullptr ? g_pTlkTable->GetSimpleString(strRef) : CQelString();
}

C2DA* ClassSelPortraits() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pPortraitTable
                                                                     : nullptr;
}

// The lookup uses the bare name, while loading uses the name with its RIMS: prefix; both must mean
// the same image.
int ClassSelChargenImage() {
    unsigned kind = 0;
    return g_pQelResMan != nullptr && g_pQelResMan->Exists(CResRef(kClassSelImage), kClassSelImageType, &kind) ? 1 : 0;
}

}  // namespace

// The order counts: the load screen goes up first, the image is added before the layout that may
// draw from it, and the portrait lists are complete before the first candidate draws from them.
CQVGuiClassSelection::CQVGuiClassSelection(CQVGuiManager* manager, const CQelString& moduleName)
    : CQVGuiPanel(manager), m_sModuleName(moduleName) {
    CClientQelAppInternal* client = ClassSelClient();
    if (client != nullptr) {
        client->SetLoadScreenByModuleName(CQelString(kClassSelLoadName));
        client->SetLoadMusic(client->GetLoadMusicByModuleName(CQelString(kClassSelLoadName)));
        client->SetLoadScreenHint(0);
        client->ShowLoadScreen(1, 1, 0);
    }
    ClassSelRedraw();
    m_bChargenImage = ClassSelChargenImage();
    if (m_bChargenImage) {
        g_pQelResMan->AddResourceImageFile(CQelString(kClassSelImageFile));
        // An earlier instance's destructor may have left an unload request pending. Clearing the
        // bit keeps the image from being dropped while this screen uses it.
        g_pQelResMan->m_nImageUnloadRequests &= ~CQelResMan::kUnloadCharGenImage;
    }
    ClassSelProgress(6);
    ClassSelProgress(12);

    StartLoadFromLayout(CResRef("classsel_p"), 1, 1);
    // The player portraits of each gender, in row order.
    std::vector<uint16_t> all[2];
    if (C2DA* table = ClassSelPortraits()) {
        // Stopping below kNoPortrait keeps each row within 16 bits and distinct from the "no
        // portrait" mark.
        for (int row = 0; row < table->GetNumRows() && row < kNoPortrait; ++row) {
            // These starting values fail the test below, so a cell that leaves them unchanged
            // keeps its row out.
            int forPC = 0;
            int sex = -1;
            table->GetINTEntry(row, CQelString("ForPC"), &forPC);
            table->GetINTEntry(row, CQelString("Sex"), &sex);
            if (forPC != 0 && (sex == 0 || sex == 1))
                all[sex].push_back(static_cast<uint16_t>(row));
        }
    }
    // Working copies that shrink with each draw; the full lists stay intact for refilling.
    std::vector<uint16_t> left[2] = {all[0], all[1]};
    ClassSelProgress(18);

    // Progress in sixteenths, two per candidate: the first shows 25 and 31 percent, the last 87
    // and 93, and p ends at 16, which gives 100. Another candidate count would need another scale.
    int p = 4;
    for (int k = 0; k < kNumCandidates; ++k) {
        Slot& slot = m_aSlots[k];
        char tag[16];
        std::snprintf(tag, sizeof tag, "BTN_SEL%d", k + 1);
        Bind(slot.button, tag);
        std::snprintf(tag, sizeof tag, "3D_MODEL%d", k + 1);
        Bind(slot.view, tag);
        // The view stands over its button: the pointer goes to the button.
        slot.view.SetFlag(CQVGuiControl::kNoHitTest, 1);
        slot.button.m_cBorder.m_cParams.SetPulsingAlpha(1, 1, 0);
        slot.button.AddEvent(CQVGuiControl::kEventEnter, this,
                             static_cast<CQVGuiEventFn>(&CQVGuiClassSelection::OnEnterButton));
        slot.button.AddEvent(CQVGuiControl::kEventAccept, this,
                             static_cast<CQVGuiEventFn>(&CQVGuiClassSelection::OnSelectButton));
        // Both accept events share one handler, which tells them apart by the last event id.
        slot.button.AddEvent(kClassSelSecondAccept, this,
                             static_cast<CQVGuiEventFn>(&CQVGuiClassSelection::OnSelectButton));
        if (g_bDo3DGUIs) {
            CQVGuiScene* scene = slot.view.GetScene();
            if (scene->m_pScene != nullptr)
                scene->m_pScene->SpawnRoom("gui3D_room", Vector(0.0f, 0.0f, 0.0f), Quaternion());
            COzmObject* model = scene->AddModel(CQelString("cgbody_light"), -1);
            // The camera follows a hook on the light model, so that model decides where the figure
            // is seen from.
            if (model != nullptr && slot.view.GetCamera() != nullptr) {
                slot.view.GetCamera()->AttachToObject(model, "camerahook", 1);
                slot.view.GetCamera()->SetViewAngle(kClassSelCameraAngle);
            }
        }
        ClassSelProgress(static_cast<int>(p * 0.0625 * 100));
        const uint8_t gender = CHAR_TYPES[k].gender;
        // Must follow the binding and the room, because the creature is attached to this slot's
        // scene.
        MakeCandidate(k, left[gender], all[gender]);
        ClassSelProgress(static_cast<int>((p + 1) * 0.0625 * 100));
        p += 2;
    }
    Bind(m_cInstruction, "LBL_INSTRUCTION");
    Bind(m_cCharGen, "LBL_CHAR_GEN");
    Bind(m_cDescription, "LBL_DESC");
    Bind(m_cClass, "LBL_CLASS");
    Bind(m_cBack, "BTN_BACK");
    StopLoadFromLayout();
    m_cBack.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    SetActiveControl(&m_aSlots[0].button);
    ClassSelProgress(static_cast<int>(p * 0.0625 * 100));
    OrvekAddButtonIcon(&m_cBack, 'b');
}

CQVGuiClassSelection::~CQVGuiClassSelection() {
    // This body runs before the slots' views are destroyed, so the creatures go while their scenes
    // still exist.
    for (Slot& slot : m_aSlots) {
        if (slot.candidate == m_pPickedCandidate)
            m_pPickedCandidate = nullptr;
        delete slot.candidate;
        slot.candidate = nullptr;
    }
    // The image goes once the GUI no longer draws from it.
    if (m_bChargenImage && g_pQelResMan != nullptr)
        g_pQelResMan->m_nImageUnloadRequests |= CQelResMan::kUnloadCharGenImage;
}

// A control that does not carry the requested tag after InitControl counts as unfound. The screen
// still opens, and the count is the sole trace.
void CQVGuiClassSelection::Bind(CQVGuiControl& control, const char* tag) {
    const CQelString name(tag);
    InitControl(control, name, 1, 1);
    if (!(control.GetTag() == name))
        ++m_nUnfoundTags;
}

CQVCCreature* CQVGuiClassSelection::NewCandidate(uint8_t classId, uint8_t gender) {
    auto* candidate = new CQVCCreature();
    // The new creature already has statistics of its own; they are freed here because the pointer
    // is about to be replaced.
    delete candidate->m_pStats;
    auto* stats = new CQVCLevelUpStats(candidate);
    candidate->m_pStats = stats;
    stats->m_nGender = gender;
    stats->SetClass(0, classId);
    // The hit points and the armour class of the first level.
    stats->SetCONBase(stats->m_nAbilityScore[2]);
    // Both setters receive the value the score already has. They are called for the figures they
    // derive, so removing them as no-ops would lose those.
    stats->SetDEXBase(stats->m_nAbilityScore[1], 0);
    return candidate;
}

uint16_t CQVGuiClassSelection::DrawPortrait(std::vector<uint16_t>& left, const std::vector<uint16_t>& all) {
    if (left.empty())
        left = all;
    // Still empty after the refill means there is nothing to draw, and the modulo below would
    // divide by zero.
    if (left.empty())
        return kNoPortrait;
    // With left holding rows 4, 9 and 12 and a random value of 7, 7 % 3 = 1 picks row 9 and leaves
    // 4 and 12.
    const size_t index = static_cast<size_t>(rand_wincompatible()) % left.size();
    const uint16_t row = left[index];
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(index));
    return row;
}

void CQVGuiClassSelection::MakeCandidate(int k, std::vector<uint16_t>& left, const std::vector<uint16_t>& all) {
    const CharType& type = CHAR_TYPES[k];
    CQVCCreature* candidate = NewCandidate(type.classId, type.gender);
    candidate->SetSoundSet(type.soundSet);
    const uint16_t portrait = DrawPortrait(left, all);
    // One portrait row lists several appearances, and the class picks the column: 3 reads
    // Appearance_L, 5 AppearanceNumber and 4 Appearance_S. Without a portrait or table the
    // appearance stays 0.
    const char* column = type.classId == 3 ? "Appearance_L" : (type.classId == 5 ? "AppearanceNumber" : "Appearance_S");
    int appearance = 0;
    if (C2DA* table = ClassSelPortraits(); table != nullptr && portrait != kNoPortrait)
        table->GetINTEntry(portrait, CQelString(column), &appearance);
    candidate->m_pStats->SetPortraitId(portrait);
    candidate->SetPortraitId(portrait);
    candidate->m_nAppearanceType = static_cast<uint16_t>(appearance);
    // The look is stored even when 3D is off, so the creature's data does not depend on whether a
    // model is built.
    CCAppearanceInfo look = candidate->m_cAppearanceInfo;
    look.m_nAppearanceType = static_cast<uint16_t>(appearance);
    look.m_nGender = type.gender;
    candidate->m_cAppearanceInfo = look;
    if (g_bDo3DGUIs) {
        candidate->SetAppearance(look, 3, 1, 0);
        candidate->AttachToScene(m_aSlots[k].view.GetScene()->m_pScene);
        candidate->SetPosition(Vector(0.0f, 0.0f, 0.0f));
        candidate->CGPauseCycle(0.0f, 1);
    }
    m_aSlots[k].candidate = candidate;
    m_aSlots[k].timer = -1.0f;
}

CQVCCreature* CQVGuiClassSelection::GetCandidate(int slot) const {
    return slot >= 0 && slot < kNumCandidates ? m_aSlots[slot].candidate : nullptr;
}

// Compares addresses, so it works for any control passed in; -1 means it is not a candidate
// button, and the handlers then do nothing.
int CQVGuiClassSelection::SlotOf(const CQVGuiControl* control) const {
    for (int k = 0; k < kNumCandidates; ++k) {
        if (&m_aSlots[k].button == control)
            return k;
    }
    return -1;
}

void CQVGuiClassSelection::OnPanelAdded() {
    // An empty or missing alias empties nothing (the resource manager
    // refuses it rather than falling back to the working folder).
    if (g_pQelResMan != nullptr)
        g_pQelResMan->CleanDirectory(CQelString("GAMEINPROGRESS:"), 1, 1);
    if (g_pQelInput != nullptr) {
        // Keeps a back press carried over from the previous screen from closing this one at once.
        g_pQelInput->CoolDownEvent(kClassSelBackEvent, 500);
        g_pQelInput->CoolDownEvent(kClassSelSecondBack, 500);
    }
    // Ends the load screen that the constructor put up.
    if (CClientQelAppInternal* client = ClassSelClient())
        client->HideLoadScreen(1, 0, 1);
    CQVGuiPanel::OnPanelAdded();
}

void CQVGuiClassSelection::OnEnterButton(CQVGuiControl* control) {
    const int k = SlotOf(control);
    if (k < 0 || control->GetLastEventValue() == 0)
        return;
    const CharType& type = CHAR_TYPES[k];
    // Gender first, then class: slot 0 (class 4, gender 0) joins strings 646 and 354.
    const CQelString text = ClassSelText(type.gender == 1 ? 647 : 646) + CQelString(" ") +
                            ClassSelText(type.classId == 4 ? 354 : (type.classId == 5 ? 355 : 353));
    m_cDescription.SetText(ClassSelText(static_cast<uint32_t>(type.description)));
    m_cClass.SetText(text);
}

void CQVGuiClassSelection::OnSelectButton(CQVGuiControl* control) {
    const int k = SlotOf(control);
    if (k < 0 || control->GetLastEventValue() == 0)
        return;
    if (control->GetLastEventId() == kClassSelSecondAccept && m_pManager != nullptr)
        m_pManager->PlayGuiSound(control->m_nClickSound);
    // The generation screen edits this same creature, not a copy, and the slot remains its owner.
    m_pPickedCandidate = m_aSlots[k].candidate;
    auto* screen = new CQVGuiMainCharGen(m_pManager, m_pPickedCandidate, this);
    // With no manager to take the new screen, it is deleted here so that it does not leak.
    if (m_pManager != nullptr)
        m_pManager->AddPanel(screen, CQVGuiManager::kAddModal | CQVGuiManager::kAddFullScreen, 1);
    else
        delete screen;
}

void CQVGuiClassSelection::HandleCancelButton() {
    // What follows uses the client and the shell services but no member of this screen. The server
    // is destroyed even when there is no client.
    MarkForDeletion(0);
    CClientQelAppInternal* client = ClassSelClient();
    if (client != nullptr) {
        client->StopLoadMusic();
        client->m_bStartMenuMusicOnMovieEnd = 1;
        client->DisplayMainMenu();
    }
    if (g_cClientShellServices.DestroyServer != nullptr)
        g_cClientShellServices.DestroyServer();
}

int CQVGuiClassSelection::HandleInputEvent(int input, int pressed) {
    if (pressed) {
        if (input == kClassSelBackEvent || input == kClassSelSecondBack) {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            HandleCancelButton();
            return 1;
        }
        // Turns two more inputs into left and right for the base panel. Releases skip this block
        // and keep their original number.
        if (input == 53)
            input = CQVGuiControl::kEventLeft;
        else if (input == 54)
            input = CQVGuiControl::kEventRight;
    }
    return CQVGuiPanel::HandleInputEvent(input, pressed);
}

// Moves one button a step towards raised when it is active, or towards rest when it is not. The
// timer holds the time left; a negative value means no move is under way, and the call that starts
// a move sets the timer without shifting anything.
void CQVGuiClassSelection::MoveButton(Slot& slot, float dt, int raised, int rest) {
    CQVGuiExtent extent = slot.button.GetExtent();
    const int top = extent.m_nTop;
    const int goal = slot.button.IsActive() ? raised : rest;
    const int other = goal == raised ? rest : raised;
    const float span = static_cast<float>(other - goal);
    int next = top;
    if (top == goal) {
        slot.timer = -1.0f;
    } else if (slot.timer < 0.0f) {
        // The part of the way still to go, as time.
        const float remaining = span != 0.0f ? static_cast<float>(top - goal) / span : 0.0f;
        // Scaled by the distance left, so a button halfway there gets half the time. The absolute
        // value keeps a top outside the range from producing a negative, idle-looking timer.
        slot.timer = std::fabs(remaining) * kClassSelMoveTime;
    } else {
        slot.timer -= dt;
        // The 4.0 is the inverse of kClassSelMoveTime, so change them together. Rising from 167 to
        // 157, span is 10; with 0.2 seconds left, next is 157 + 0.2 * 4 * 10 = 165.
        next = static_cast<int>(goal + slot.timer * 4.0f * span);
        // The sign of span gives the direction: positive when rising, since a smaller top is
        // higher on screen.
        const bool passed = span > 0.0f ? next <= goal : next >= goal;
        if (slot.timer <= 0.0f || passed) {
            next = goal;
            slot.timer = -1.0f;
        }
    }
    // Going from 167 to 165 gives d = 2: top and left drop by 2 while width and height gain 4, so
    // the button grows about its centre. A negative d shrinks it the same way. The view gets equal
    // changes to stay over its button.
    const int d = top - next;
    if (d == 0)
        return;
    extent.m_nTop -= d;
    extent.m_nLeft -= d;
    extent.m_nWidth += 2 * d;
    extent.m_nHeight += 2 * d;
    slot.button.SetExtent(extent);
    CQVGuiExtent view = slot.view.GetExtent();
    view.m_nTop -= d;
    view.m_nLeft -= d;
    view.m_nWidth += 2 * d;
    view.m_nHeight += 2 * d;
    slot.view.SetExtent(view);
}

void CQVGuiClassSelection::Draw(float dt) {
    const float s = m_pManager != nullptr && m_pManager->GetHeight() > 0
                        ? static_cast<float>(m_pManager->GetHeight()) / kAuthorHeight
                        : 1.0f;
    // Worked out anew each frame from the current height; at twice the authored height the two
    // tops are 334 and 314.
    const int rest = static_cast<int>(167 * s);
    const int raised = static_cast<int>(157 * s);
    for (Slot& slot : m_aSlots) {
        if (slot.candidate != nullptr && g_bDo3DGUIs && GetFlag(kDrawn)) {
            COzmObject* body = slot.candidate->GetModel(255, 0);
            COzmScene* scene = slot.view.GetScene()->m_pScene;
            // The generation screen works on the same creature, so its model may hang in another
            // scene by the time this one draws again.
            if (body != nullptr && body->GetScene() != scene)
                slot.candidate->AttachToScene(scene);
            slot.candidate->CGPauseCycle(dt, 0);
        }
        MoveButton(slot, dt, raised, rest);
    }
    // Drawn last, so the panel uses the extents just set.
    CQVGuiPanel::Draw(dt);
}

int CQVGuiClassSelection::BeginPlayGame() {
    CClientQelAppInternal* client = QVScreenClient();
    // A missing client counts as a failed start.
    if (client != nullptr && client->StartNewGame(m_sModuleName, m_pPickedCandidate, this))
        return 1;
    // The player stays on this screen and may pick again.
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box != nullptr && m_pManager != nullptr) {
        // The box belongs to the in-game GUI and is shared, so cancel and callback settings from
        // an earlier use are reset first. Without a box or manager the failure shows only in the
        // return value.
        box->SetAllowCancel(0);
        box->SetCallback(nullptr, nullptr);
        box->SetMessage(CQelString("The game could not be started."));
        m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
    }
    return 0;
}
