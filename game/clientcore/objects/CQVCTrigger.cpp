#include "CQVCTrigger.h"

#include <algorithm>

#include "C2DA.h"
#include "CQVCAnimBaseTrigger.h"
#include "CQVCArea.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"

int RenderQATriggers = 0;

// The area may be gone first at module unload; it empties its own list.
CQVCTrigger::~CQVCTrigger() {
    CQVCTrigger::UnloadModel();
}

int CQVCTrigger::LoadModel(const CResRef& name, uint8_t part, uint8_t) {
    if (m_pAnimBase == nullptr) {
        m_pAnimBase = new CQVCAnimBaseTrigger();
    }
    return m_pAnimBase->LoadModel(name, part);
}

void CQVCTrigger::UnloadModel() {
    delete m_pAnimBase;
    m_pAnimBase = nullptr;
}

void CQVCTrigger::UnloadModel(uint8_t part) {
    if (part == 255) {
        CQVCTrigger::UnloadModel();
    }
}

void CQVCTrigger::SetCursor(uint8_t row) {
    CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
    C2DA* cursors = tables != nullptr ? tables->m_pCursorTable : nullptr;
    int cursor = 0;
    if (cursors != nullptr && cursors->GetINTEntry(row, CQelString("CursorID"), &cursor)) {
        m_nCursor = cursor;
    }
}

void CQVCTrigger::AddToRenderList(int list) {
    if (m_nRenderList == 0 && m_pArea != nullptr) {
        m_pArea->m_aShownTriggers.push_back(m_idSelf);
    }
    m_nRenderList = list;
    UpdateTriggerColor();
}

void CQVCTrigger::RemoveFromRenderList() {
    if (m_nRenderList != 0 && m_pArea != nullptr) {
        std::vector<uint64_t>& shown = m_pArea->m_aShownTriggers;
        shown.erase(std::remove(shown.begin(), shown.end(), m_idSelf), shown.end());
    }
    m_nRenderList = 0;
}

void CQVCTrigger::DisplayTrigger(int show) {
    if (show != m_bDisplayed) {
        m_bDisplayed = show;
        UpdateTriggerColor();
    }
}
