/*
 * Connects the store to the game's GUI, and in passing hooks up the override directories and the
 * achievement triggers. An installed item leads to a details request, its answer to a message box,
 * and the box's accept button to the program's exit. Plain functions serve as callbacks and carry
 * the object as their target pointer, so the destructor must cancel and unregister them.
 */
#include "CWorkshopCallbacks.h"

#include "CAchievements.h"
#include "CAppManager.h"
#include "CClientQelApp.h"
#include "CQVGuiManager.h"
#include "CQVGuiMessageBox.h"
#include "CQelModuleLoader.h"
#include "CStore.h"
#include "CTlkTable.h"
#include "OrvekLocalizedStrings.h"
#include "OverrideDirectories.h"
#include "PVXFormat.h"
#include "WinMain.h"

StoreCallbacks g_cStoreCallbacks;

namespace {

const int kInstalledNoticeString = 10;
const uint32_t kDetailsMaxAgeSeconds = 10;

void ItemInstalled(const StoreItemInstalled* notice, void* target) {
    static_cast<StoreCallbacks*>(target)->OnWorkshopItemInstalled(notice);
}

void ItemDetails(const StoreItemDetails* details, bool ioFailure, void* target) {
    static_cast<StoreCallbacks*>(target)->OnItemDetailsResult(details, ioFailure);
}

void ModsDialogPressed(void* target, CQVGuiControl* control) {
    static_cast<StoreCallbacks*>(target)->OnModsDialogPressed(control);
}

}  // namespace

StoreCallbacks::StoreCallbacks() : m_pMessageBox(nullptr), m_hDetailsCall(0) {
    CStore::SetItemInstalledHandler(&ItemInstalled, this);
    g_pfnQelGetOverridePath = &GetOverridePath;
    CTlkTable::SetFetchReport(&Achievements::EvaluateAchievement);
}

StoreCallbacks::~StoreCallbacks() {
    // A pending request holds this object as its target, so it is cancelled before the object goes
    // away.
    if (m_hDetailsCall && CStore::Workshop())
        CStore::Workshop()->CancelCall(m_hDetailsCall);
    CStore::SetItemInstalledHandler(nullptr, nullptr);
    // The pointer is cleared only while it still holds this class's function, so an override
    // source set by someone else stays in place.
    if (g_pfnQelGetOverridePath == &GetOverridePath)
        g_pfnQelGetOverridePath = nullptr;
    CTlkTable::SetFetchReport(nullptr);
}

CQVGuiManager* StoreCallbacks::GetNoticeManager() {
    return g_pAppManager && g_pAppManager->m_pClient ? g_pAppManager->m_pClient->GetQVGuiManager() : nullptr;
}

void StoreCallbacks::OnWorkshopItemInstalled(const StoreItemInstalled* notice) {
    IStoreWorkshop* workshop = CStore::Workshop();
    if (!notice || !workshop)
        return;
    // A newer request takes the place of one still unanswered.
    if (m_hDetailsCall)
        workshop->CancelCall(m_hDetailsCall);
    m_hDetailsCall = workshop->RequestItemDetails(notice->item, kDetailsMaxAgeSeconds, &ItemDetails, this);
}

void StoreCallbacks::OnItemDetailsResult(const StoreItemDetails* details, bool ioFailure) {
    // The handle is forgotten before any early return, since the call is over even when it failed;
    // a later notice or the destructor must not cancel it.
    m_hDetailsCall = 0;
    CQVGuiManager* manager = GetNoticeManager();
    if (ioFailure || !details || !manager)
        return;
    // The notice text is data: it is formatted by the checked formatter, and
    // a missing one still names the item.
    const char* format = GetLocalizedCustomString(kInstalledNoticeString);
    std::string text = PVX::FormatChecked(format[0] != '\0' ? format : "%s", {PVX::FormatArg(details->title)});
    CQVGuiMessageBox* box = new CQVGuiMessageBox(manager);
    box->SetAllowCancel(1);
    box->SetText(CQelString(text.c_str()));
    manager->AddPanel(box, 1, 0);
    box->SetCallback(&ModsDialogPressed, this);
    m_pMessageBox = box;
}

void StoreCallbacks::OnModsDialogPressed(CQVGuiControl* control) {
    // A null control, or one whose parent panel is not a message box, is ignored.
    CQVGuiMessageBox* box = control ? dynamic_cast<CQVGuiMessageBox*>(control->GetParentPanel()) : nullptr;
    if (box == nullptr)
        return;
    // The notice is made for one answer; the manager deletes it once closed.
    if (box->GetManager() != nullptr)
        box->GetManager()->DeletePanelAtNextUpdate(box);
    // A press on an older box leaves the pointer to a newer one alone.
    if (box == m_pMessageBox)
        m_pMessageBox = nullptr;
    // Deletion is put off to the manager's next update, so the box can still be read here.
    if (box->m_bAccepted)
        g_bExitProgram = 1;
}
