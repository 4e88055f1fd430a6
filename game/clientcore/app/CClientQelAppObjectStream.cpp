// What the object-update stream asks of the client application besides the
// object lookups.
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"

void CClientQelApp::SetCharacterChangeInProgress(int on) {
    m_pcInternal->m_bCharacterChangeInProgress = on;
}

int CClientQelApp::GetCharacterChangeInProgress() {
    return m_pcInternal->m_bCharacterChangeInProgress;
}

void CClientQelApp::AttachPlayerGameObjectToArea() {
    CQVCCreature* creature = GetPlayerCreature();
    CQVCModule* module = GetModule();
    if (creature == nullptr) {
        return;
    }
    CQVCArea* area = module != nullptr ? module->m_pArea : nullptr;
    creature->AttachToScene(area != nullptr ? area->m_pScene : nullptr);
    if (creature->m_nAppearanceUpdateCountdown != 0) {
        creature->m_bCameraReAttachPending = 1;
        creature->m_nCameraReAttachArgument = 1;
    }
}

int CClientQelApp::ReattachCreatureToScene(uint64_t id) {
    // The player creature a mini-game took out of its scene stays out.
    return id != m_pcInternal->m_oidDetachedPlayerCreature ? 1 : 0;
}
