#include "CServerQelApp.h"

CServerQelApp::CServerQelApp() {}

CServerQelApp::~CServerQelApp() {}

void CServerQelApp::StartServices() {}

int CServerQelApp::Initialize() {
    return 1;
}

int CServerQelApp::MainLoop() {
    return 0;
}

void CServerQelApp::Uninitialize() {}

void CServerQelApp::StopServices() {}

int CServerQelApp::GetPauseState(unsigned char reason) {
    if (reason >= 32)
        return 0;
    return (m_nPauseReasons >> reason) & 1u;
}

void CServerQelApp::SetPauseState(unsigned char reason, int paused) {
    if (reason >= 32)
        return;
    if (paused)
        m_nPauseReasons |= 1u << reason;
    else
        m_nPauseReasons &= ~(1u << reason);
}
