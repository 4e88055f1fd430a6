#include "CQVGuiSaveLoad.h"

#include "CClientQelApp.h"

void CQVGuiSaveLoad::LoadPCAutoSave() {
    if (m_pClient == nullptr) {
        return;
    }
    for (int step = 0; step < 5; ++step) {
        m_pClient->SetLoadStep(step, CClientQelApp::kDefaultLoadSteps[step]);
    }
}

void LoadScreenUpdate(unsigned, unsigned, int, int) {}
