/*
 * Lets the player choose a stake for the card match and writes it to the owner's game object only
 * on acceptance. The constructor loads the layout, sets the wager to the maximum and binds the
 * buttons. Button handlers hold no logic of their own: they turn clicks into input events for
 * HandleInputEvent, so mouse and pad share the same limits, sounds and closing steps. The chosen
 * value stays in m_nWager until then, and UpdateWagerText must follow each change to keep the
 * label in step.
 */
#include "CQVGuiWagerPopup.h"

#include "CQVDorvin.h"
#include "CQVGuiDorvinStart.h"
#include "CQVGuiManager.h"
#include "CQVSCreature.h"
#include "CResRef.h"
#include "CServerQelAppInternal.h"
#include "QVScreenServices.h"

namespace {

using WagerPopupFn = CQVGuiEventFn;

// The gold of the player character's server creature; 0 without one.
int WagerPopupPlayerGold() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CQVSCreature* player =
        server != nullptr ? server->GetCreatureByGameObjectID(server->GetPlayerCreatureId()) : nullptr;
    return player != nullptr ? player->GetGold() : 0;
}

}  // namespace

CQVGuiWagerPopup::CQVGuiWagerPopup(CQVGuiManager* manager, CQVGuiDorvinStart* owner, int maximum)
    : CQVGuiPanel(manager), m_nWager(maximum), m_nMaximum(maximum), m_pOwner(owner) {
    StartLoadFromLayout(CResRef("dorvinwager_p"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_TITLE"), 1, 1);
    InitControl(m_cMaximum, CQelString("LBL_MAXIMUM"), 1, 1);
    InitControl(m_cWagerValue, CQelString("LBL_WAGERVAL"), 1, 1);
    InitControl(m_cLess, CQelString("BTN_LESS"), 1, 1);
    InitControl(m_cMore, CQelString("BTN_MORE"), 1, 1);
    InitControl(m_cWager, CQelString("BTN_WAGER"), 1, 1);
    InitControl(m_cQuit, CQelString("BTN_QUIT"), 1, 1);
    InitControl(m_cBar, CQelString("LBL_BAR1"), 1, 1);
    InitControl(m_cBackground, CQelString("LBL_BG"), 1, 1);
    StopLoadFromLayout();
    // Less and more listen for the repeat event, so holding one keeps stepping; wager and quit act
    // on a single accept event.
    m_cLess.AddEvent(CQVGuiSpeedButton::kEventRepeatLeft, this,
                     static_cast<WagerPopupFn>(&CQVGuiWagerPopup::HandleButtonLess));
    m_cMore.AddEvent(CQVGuiSpeedButton::kEventRepeatLeft, this,
                     static_cast<WagerPopupFn>(&CQVGuiWagerPopup::HandleButtonMore));
    m_cWager.AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<WagerPopupFn>(&CQVGuiWagerPopup::HandleButtonWager));
    m_cQuit.AddEvent(CQVGuiControl::kEventAccept, this,
                     static_cast<WagerPopupFn>(&CQVGuiWagerPopup::HandleButtonQuit));
    for (CQVGuiControl* button :
         {static_cast<CQVGuiControl*>(&m_cLess), static_cast<CQVGuiControl*>(&m_cMore),
          static_cast<CQVGuiControl*>(&m_cWager), static_cast<CQVGuiControl*>(&m_cQuit)})
        button->SetFlag(CQVGuiControl::kTakesFocus, 0);
    // At 0.0667 seconds a step, a held button makes about 15 steps a second, so going from 100
    // down to 1 takes roughly 6.6 seconds.
    m_cLess.m_fRepeatInterval = kRepeatSeconds;
    m_cMore.m_fRepeatInterval = kRepeatSeconds;
    UpdateWagerText();
    // Built once here: the gold shown is the amount at construction and does not follow later
    // changes.
    CQelString limits;
    limits.Format("%s %d\n%s %d", QVScreenTalkText(kMaximumText).CStr(), m_nMaximum,
                  QVScreenTalkText(kCreditsText).CStr(), WagerPopupPlayerGold());
    m_cMaximum.SetText(limits);
}

CQVGuiWagerPopup::~CQVGuiWagerPopup() = default;

void CQVGuiWagerPopup::UpdateWagerText() {
    CQelString text;
    text.Format("%d", m_nWager);
    m_cWagerValue.SetText(text);
}

void CQVGuiWagerPopup::OnPanelAdded() {
    // ReleaseDorvinPopup reads a field of this name to decide whether it may delete a pop-up, so
    // it must stay in step with the manager's list.
    m_bListed = 1;
    CQVGuiPanel::OnPanelAdded();
}

void CQVGuiWagerPopup::OnPanelRemoved() {
    m_bListed = 0;
    CQVGuiPanel::OnPanelRemoved();
}

void CQVGuiWagerPopup::Draw(float dt) {
    CQVGuiPanel::Draw(dt);
}

int CQVGuiWagerPopup::HandleInputEvent(int event, int down) {
    // Only presses act here; releases go straight to the base panel.
    if (down) {
        switch (event) {
            case CQVGuiControl::kEventAccept:
            case 45:
                if (m_pOwner != nullptr) {
                    if (m_pOwner->m_pDorvin != nullptr)
                        m_pOwner->m_pDorvin->m_nWager = m_nWager;
                    m_pOwner->SetActiveControl(&m_pOwner->m_aAvail[0]);
                }
                if (m_pManager != nullptr) {
                    m_pManager->PlayGuiSound(0);
                    // Popped only when this panel is on top, so that another modal panel opened
                    // over it is not closed instead.
                    if (m_pManager->GetTopModalPanel() == this)
                        m_pManager->PopModalPanel();
                }
                MarkForRemoval(0);
                return 1;
            case CQVGuiControl::kEventBack:
            case 46:
                if (m_pManager != nullptr)
                    m_pManager->PlayGuiSound(0);
                // The pop-up is not removed here and the wager is not stored; what follows is left
                // to the owner.
                if (m_pOwner != nullptr)
                    m_pOwner->AskToQuit();
                return 1;
            case 47:
            case 50:
            case 58:
            case 59:
            case 62:
            case 63:
                // Stepping down stops at 1: 2 becomes 1, and a further press changes nothing and
                // plays no sound.
                if (m_nWager >= 2) {
                    if (m_pManager != nullptr)
                        m_pManager->PlayGuiSound(1);
                    --m_nWager;
                    UpdateWagerText();
                }
                break;
            case 48:
            case 49:
            case 57:
            case 60:
            case 61:
            case 64:
                // With a maximum of 100 the wager opens at 100, so raising does nothing until it
                // has been lowered.
                if (m_nWager < m_nMaximum) {
                    if (m_pManager != nullptr)
                        m_pManager->PlayGuiSound(1);
                    ++m_nWager;
                    UpdateWagerText();
                }
                break;
            default:
                break;
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, down);
}

void CQVGuiWagerPopup::HandleButtonLess(CQVGuiControl*) {
    HandleInputEvent(47, 1);
}

void CQVGuiWagerPopup::HandleButtonMore(CQVGuiControl*) {
    HandleInputEvent(48, 1);
}

void CQVGuiWagerPopup::HandleButtonWager(CQVGuiControl* control) {
    // An event value of 0 is a release and is dropped, since the call below always reports a
    // press; a null control counts as a press.
    if (control == nullptr || control->GetLastEventValue() != 0)
        HandleInputEvent(45, 1);
}

void CQVGuiWagerPopup::HandleButtonQuit(CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() != 0)
        HandleInputEvent(40, 1);
}
