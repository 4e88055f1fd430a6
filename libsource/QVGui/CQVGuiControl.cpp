#include "CQVGuiControl.h"

CQVGuiControl::CQVGuiControl() : m_pParentPanel(nullptr) {}

CQVGuiControl::~CQVGuiControl() = default;

void CQVGuiControl::AddEvent(int event, void* target, CQVGuiCallback callback) {
    for (EventRecord& record : m_lEvents) {
        if (record.m_nEvent == event) {
            record.m_pTarget = target;
            record.m_pCallback = callback;
            return;
        }
    }
    m_lEvents.push_back(EventRecord{event, target, callback});
}

int CQVGuiControl::HandleEvent(int event) {
    for (const EventRecord& record : m_lEvents) {
        if (record.m_nEvent == event && record.m_pCallback != nullptr) {
            m_bActivated = event == kEventAccept ? 1 : 0;
            const EventRecord call = record;
            call.m_pCallback(call.m_pTarget, this);
            return 1;
        }
    }
    return 0;
}
