/*
 * Runs the galaxy map on a selection that lives in the party table, not in the panel. The
 * constructor reads the planetary table once into the buttons and m_aPlanets. Clicking or stepping
 * then writes the new planet to the party table, moves the active button and has DisplayPlanet
 * swap the texts and model. The panel itself remembers only the planet on display and the one
 * selected when it opened. Accepting compares the current selection with the latter to decide
 * between a notice, travel and a locked-out reason.
 */
#include "CQVGuiInGameGalaxyMap.h"

#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "COzmCamera.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQVPartyTable.h"
#include "CQVRules.h"
#include "CServerQelApp.h"
#include "CTwoDimArrays.h"
#include "CVirtualMachine.h"
#include "OrvekFloatingButtonIcon.h"
#include "QVScreenServices.h"

namespace {

constexpr float kGalaxyViewAngle = 22.726f;
constexpr uint32_t kGalaxyNoScriptObject = 0x7F000000;

// Null while the rules or their arrays are absent; callers test for it and then go without the
// table's data.
const C2DA* GalaxyPlanetaryTable() {
    if (g_pRules == nullptr || g_pRules->m_p2DArrays == nullptr)
        return nullptr;
    return g_pRules->m_p2DArrays->m_pPlanetaryTable;
}

void GalaxySpawnRoom(CQVGui3DSceneView& view) {
    if (COzmScene* scene = view.GetScene()->m_pScene)
        scene->SpawnRoom("gui3D_room", Vector(0.0f, 0.0f, 0.0f), Quaternion());
}

// The camera hangs on the model's own "camerahook", so the model determines where it is seen from.
void GalaxyAimCamera(CQVGui3DSceneView& view, COzmObject* model) {
    if (COzmCamera* camera = view.GetCamera()) {
        camera->AttachToObject(model, "camerahook", 0);
        camera->SetViewAngle(kGalaxyViewAngle);
    }
}

}  // namespace

CQVGuiInGameGalaxyMap::CQVGuiInGameGalaxyMap(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("galaxymap_p"), 1, 1);
    InitControl(m_cDescription, CQelString("LBL_DESC"), 1, 1);
    InitControl(m_cPlanetName, CQelString("LBL_PLANETNAME"), 1, 1);
    InitControl(m_cPlanetView, CQelString("3D_PlanetModel"), 1, 1);
    InitControl(m_cGalaxyView, CQelString("3D_PlanetDisplay"), 1, 1);
    InitControl(m_cBar1, CQelString("LBL_BAR1"), 1, 1);
    InitControl(m_cBar2, CQelString("LBL_BAR2"), 1, 1);
    InitControl(m_cAccept, CQelString("BTN_ACCEPT"), 1, 1);
    InitControl(m_cBack, CQelString("BTN_BACK"), 1, 1);
    const C2DA* table = GalaxyPlanetaryTable();
    for (int i = 0; i < kPlanets; ++i) {
        CQelString tag;
        // A row without a GUITag gets no layout control and no click event; its index stays
        // reserved, so table rows and button indices still agree.
        if (table == nullptr || !table->GetCQelStringEntry(i, CQelString("GUITag"), &tag) || tag.CStr()[0] == '\0')
            continue;
        InitControl(m_aPlanetButtons[i], tag, 1, 1);
        m_aPlanetButtons[i].SetFlag(CQVGuiControl::kTakesFocus, 0);
        m_aPlanetButtons[i].AddEvent(CQVGuiControl::kEventAccept, this,
                                     static_cast<CQVGuiEventFn>(&CQVGuiInGameGalaxyMap::OnPlanetClicked));
        // OnPlanetClicked reads this value back as the planet index.
        m_aPlanetButtons[i].SetUserValue(i);
    }
    StopLoadFromLayout();
    m_cBack.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cAccept.SetFlag(CQVGuiControl::kTakesFocus, 0);
    m_cBack.AddEvent(CQVGuiControl::kEventAccept, this, static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnBButtonPressed));
    m_cAccept.AddEvent(CQVGuiControl::kEventAccept, this,
                       static_cast<CQVGuiEventFn>(&CQVGuiPanel::OnAButtonPressed));

    if (g_bDo3DGUIs) {
        GalaxySpawnRoom(m_cGalaxyView);
        if (COzmObject* galaxy = m_cGalaxyView.GetScene()->AddModel(CQelString("galaxy"), -1)) {
            galaxy->PlayAnimation("default", 1.0f, 0, 0.0f);
            GalaxyAimCamera(m_cGalaxyView, galaxy);
        }
    }
    // The planet view's room is there whether or not 3D scenes are on.
    GalaxySpawnRoom(m_cPlanetView);
    for (int i = 0; i < kPlanets; ++i) {
        CQelString icon;
        if (table != nullptr && table->GetCQelStringEntry(i, CQelString("Icon"), &icon)) {
            m_aPlanetButtons[i].m_cBorder.m_cParams.SetFillImage(CResRef(icon.CStr()), 1);
            m_aPlanetButtons[i].m_cHilight.m_cParams.SetFillImage(CResRef(icon.CStr()), 1);
        }
        m_aPlanetButtons[i].SetActive(0);
        int ref = 0;
        // The cast to uint32_t keeps a negative entry from being sign-extended into the 64-bit
        // field: -1 is stored as 4294967295. A missing entry leaves 0, which DisplayPlanet shows
        // as empty text.
        if (table != nullptr && table->GetINTEntry(i, CQelString("Name"), &ref))
            m_aPlanets[i].m_nName = static_cast<uint32_t>(ref);
        ref = 0;
        if (table != nullptr && table->GetINTEntry(i, CQelString("Description"), &ref))
            m_aPlanets[i].m_nDescription = static_cast<uint32_t>(ref);
        CQelString model;
        if (table != nullptr && table->GetCQelStringEntry(i, CQelString("Model"), &model))
            m_aPlanets[i].m_cModel = CResRef(model.CStr());
    }
    m_nFullScreenBG = 3;
    m_nPlanetAtOpening = -1;
    OrvekAddButtonIcon(&m_cAccept, 'a');
    OrvekAddButtonIcon(&m_cBack, 'b');
}

CQVGuiInGameGalaxyMap::~CQVGuiInGameGalaxyMap() = default;

CQVPartyTable* CQVGuiInGameGalaxyMap::PartyTable() {
    CServerQelApp* server = CClientQelAppInternal::Server();
    return server != nullptr ? server->GetPartyTable() : nullptr;
}

// Gives -1 both when nothing is selected and when there is no party table.
int CQVGuiInGameGalaxyMap::Selected() const {
    const CQVPartyTable* party = PartyTable();
    return party != nullptr ? party->m_nSelectedPlanet : -1;
}

// The range test lets callers pass Selected() directly; -1 does nothing.
void CQVGuiInGameGalaxyMap::SetPlanetButtonActive(int planet, int active) {
    if (planet >= 0 && planet < kPlanets)
        m_aPlanetButtons[planet].SetActive(active);
}

void CQVGuiInGameGalaxyMap::OnPanelAdded() {
    CQVPartyTable* party = PartyTable();
    // Taken before a default is picked below. If nothing was selected, this stays -1, so the
    // planet picked for the player can still be travelled to instead of counting as the current
    // place.
    m_nPlanetAtOpening = Selected();
    if (party != nullptr && party->m_nSelectedPlanet == -1) {
        // Picks the first planet that is both available and selectable; if there is none, the
        // selection stays -1.
        for (int i = 0; i < kPlanets; ++i) {
            if (party->GetPlanetAvailable(static_cast<unsigned>(i)) &&
                party->GetPlanetSelectable(static_cast<unsigned>(i))) {
                party->SetSelectedPlanet(i);
                break;
            }
        }
    }
    SetPlanetButtonActive(Selected(), 1);
    DisplayPlanet(Selected(), 1);
    // Visibility depends on availability alone, so a planet that cannot be travelled to can still
    // be shown and picked; accepting it gives the reason.
    for (int i = 0; i < kPlanets; ++i)
        m_aPlanetButtons[i].SetVisible(party != nullptr && party->GetPlanetAvailable(static_cast<unsigned>(i)));
    CQVGuiPanel::OnPanelAdded();
}

void CQVGuiInGameGalaxyMap::OnPanelRemoved() {
    for (CQVGuiButton& button : m_aPlanetButtons)
        button.SetActive(0);
    // Without this reset, reopening on the same planet would make DisplayPlanet return early and
    // leave its texts and model as they were.
    m_nDisplayedPlanet = -1;
    CQVGuiPanel::OnPanelRemoved();
}

void CQVGuiInGameGalaxyMap::Draw(float dt) {
    // Also activates the button of a newly clicked planet, since OnPlanetClicked only deactivates
    // the old one.
    SetPlanetButtonActive(Selected(), 1);
    CQVGuiPanel::Draw(dt);
}

void CQVGuiInGameGalaxyMap::DisplayPlanet(int planet, int animate) {
    if (planet < 0 || planet >= kPlanets || planet == m_nDisplayedPlanet)
        return;
    const Planet& p = m_aPlanets[planet];
    m_cPlanetName.SetText(p.m_nName != 0 ? GuiTalkText(static_cast<uint32_t>(p.m_nName)) : CQelString());
    m_cDescription.SetText(p.m_nDescription != 0 ? GuiTalkText(static_cast<uint32_t>(p.m_nDescription))
                                                 : CQelString());
    CQVGuiScene* scene = m_cPlanetView.GetScene();
    // The view holds one planet model at a time, so the old one goes first. If 3D scenes are off
    // or the planet has no model, the view stays without one.
    if (scene->GetModelCount() > 0)
        scene->RemoveModel(0, 1);
    if (p.m_cModel.IsValid() && g_bDo3DGUIs) {
        if (COzmObject* model = scene->AddModel(CQelString(p.m_cModel.GetResRefStr()), -1)) {
            if (animate != 0) {
                model->PlayAnimation("zoomin", 1.0f, 1, 0.0f);
                model->PlayAnimation("rotate", 1.0f, 32, 0.0f);
            }
            GalaxyAimCamera(m_cPlanetView, model);
        }
    }
    m_nDisplayedPlanet = planet;
}

void CQVGuiInGameGalaxyMap::OnPlanetClicked(CQVGuiControl* button) {
    if (button == nullptr || button->GetLastEventValue() == 0)
        return;
    const int planet = static_cast<int>(button->GetUserValue());
    const int selected = Selected();
    if (selected != -1 && selected == planet)
        return;
    SetPlanetButtonActive(selected, 0);
    if (CQVPartyTable* party = PartyTable())
        party->SetSelectedPlanet(planet);
    DisplayPlanet(Selected(), 1);
}

void CQVGuiInGameGalaxyMap::StepPlanet(int step) {
    CQVPartyTable* party = PartyTable();
    const int selected = Selected();
    if (party == nullptr || selected == -1)
        return;
    SetPlanetButtonActive(selected, 0);
    // Tries the other 15 planets in turn, wrapping at both ends. The added kPlanets is needed
    // because % keeps the sign: from planet 0 with step -1, -1 % 16 is -1, which becomes 15. Only
    // availability is tested, so locked planets are not skipped.
    for (int n = 1; n < kPlanets; ++n) {
        const int planet = ((selected + step * n) % kPlanets + kPlanets) % kPlanets;
        if (party->GetPlanetAvailable(static_cast<unsigned>(planet))) {
            party->SetSelectedPlanet(planet);
            break;
        }
    }
    // If no other planet was available, this turns the button deactivated above back on.
    SetPlanetButtonActive(Selected(), 1);
    DisplayPlanet(Selected(), 1);
}

void CQVGuiInGameGalaxyMap::PrevPlanet() {
    StepPlanet(-1);
}

void CQVGuiInGameGalaxyMap::NextPlanet() {
    StepPlanet(1);
}

void CQVGuiInGameGalaxyMap::ShowNotice(uint32_t stringRef) {
    CGuiInGame* gui = QVScreenInGameGui();
    CQVGuiMessageBox* box = gui != nullptr ? gui->m_pMessageBox : nullptr;
    if (box == nullptr || m_pManager == nullptr)
        return;
    // The message box belongs to the in-game GUI, so cancel, callback and colours are set anew for
    // each notice.
    box->SetAllowCancel(0);
    box->SetCallback(nullptr, nullptr);
    box->SetMessageColors(CGuiInGame::COLOR_UPGRADE_BORDER, CGuiInGame::COLOR_NEW_HIGHLIGHT);
    box->SetMessage(stringRef);
    m_nLastNotice = stringRef;
    m_pManager->AddPanel(box, CQVGuiManager::kAddModal, 1);
}

int CQVGuiInGameGalaxyMap::HandleInputEvent(int event, int pressed) {
    // The base panel sees presses and releases alike, and its result is returned even when the
    // switch below acts on the event.
    const int handled = CQVGuiPanel::HandleInputEvent(event, pressed);
    if (pressed == 0)
        return handled;
    CGuiInGame* gui = QVScreenInGameGui();
    switch (event) {
        case 39:
        case 45: {
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            const int selected = Selected();
            CQVPartyTable* party = PartyTable();
            // Tested first, so the planet selected at opening never starts travel, even when it is
            // selectable.
            if (selected == m_nPlanetAtOpening) {
                ShowNotice(kAlreadyThereText);
            } else if (party != nullptr && party->GetPlanetSelectable(static_cast<unsigned>(selected))) {
                // The map closes even if there is no virtual machine to run the script; the
                // counter rises only when the script was started.
                if (g_pVirtualMachine != nullptr) {
                    g_pVirtualMachine->RunScript(CQelString("k_sup_galaxymap"), kGalaxyNoScriptObject, 0);
                    ++m_nTravelScriptsRun;
                }
                if (gui != nullptr)
                    gui->HideGalaxyMapGui();
            } else if (selected != -1) {
                int reason = 0;
                const C2DA* table = GalaxyPlanetaryTable();
                // The table's entry is the string reference of the notice; without one, accepting
                // a locked planet only plays the sound.
                if (table != nullptr && table->GetINTEntry(selected, CQelString("LockedOutReason"), &reason))
                    ShowNotice(static_cast<uint32_t>(reason));
            }
            break;
        }
        case 40:
        case 46:
        case 223:
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(0);
            if (gui != nullptr)
                gui->HideGalaxyMapGui();
            break;
        case 47:
        case 49:
        case 61:
        case 63:
            // The sound comes before the step, so it is heard even when no other planet is
            // available.
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(1);
            PrevPlanet();
            break;
        case 48:
        case 50:
        case 62:
        case 64:
            if (m_pManager != nullptr)
                m_pManager->PlayGuiSound(1);
            NextPlanet();
            break;
        default:
            break;
    }
    return handled;
}
