#include "CQVGuiSkillFlowChart.h"

int CQVGuiSkillFlow::SkillHitCheckMouse(int x, int y) const {
    const CQVGuiExtent& e = GetExtent();
    if (x < e.m_nLeft || y < e.m_nTop || y >= e.m_nTop + e.m_nHeight || e.m_nWidth <= 0)
        return -1;
    const int column = (x - e.m_nLeft) * kNodes / e.m_nWidth;
    const uint16_t id = GetNode(column);
    return id == kNoNode ? -1 : id;
}

void CQVGuiSkillFlow::SetSkillSelected(int column, int selected) {
    if (column < 0 || column >= kNodes)
        return;
    if (selected)
        m_nSelectedColumn = column;
    else if (m_nSelectedColumn == column)
        m_nSelectedColumn = -1;
}

CQVGuiSkillFlowChart::~CQVGuiSkillFlowChart() {
    ClearChart();
}

void CQVGuiSkillFlowChart::CreateFeatChart(CQVSCreatureStats*) {
    ClearChart();
}

void CQVGuiSkillFlowChart::CreatePowerChart(CQVSCreatureStats*, int) {
    ClearChart();
}

void CQVGuiSkillFlowChart::SetSkillStatusAll(int status) {
    m_nStatusAll = status;
}

void CQVGuiSkillFlowChart::ClearChart() {
    for (int i = 0; i < m_lstRows.m_nCount; ++i)
        delete m_lstRows[i];
    m_lstRows.SetSize(0);
}

int CQVGuiSkillFlowChart::GetNodeId(int column, int row) const {
    const CQVGuiSkillFlow* flow = GetRow(row);
    const uint16_t id = flow != nullptr ? flow->GetNode(column) : CQVGuiSkillFlow::kNoNode;
    return id == CQVGuiSkillFlow::kNoNode ? -1 : id;
}

int CQVGuiSkillFlowChart::SetSelectedSkill(int id) {
    for (int r = 0; r < m_lstRows.m_nCount; ++r) {
        for (int c = 0; c < CQVGuiSkillFlow::kNodes; ++c) {
            if (m_lstRows[r]->GetNode(c) == id && id != CQVGuiSkillFlow::kNoNode) {
                if (CQVGuiSkillFlow* old = GetRow(m_nRememberedRow))
                    old->SetSkillSelected(m_nRememberedColumn, 0);
                m_lstRows[r]->SetSkillSelected(c, 1);
                m_nRememberedColumn = static_cast<uint8_t>(c);
                m_nRememberedRow = static_cast<uint8_t>(r);
                return 1;
            }
        }
    }
    return 0;
}

int CQVGuiSkillFlowChart::HandleInput(int) {
    return GetNodeId(m_nRememberedColumn, m_nRememberedRow);
}
