#pragma once
// The feat and power chart of character generation and level-up: rows of
// up to three nodes each, a remembered node (column, row) and the chart's
// selection. The chart's building from a creature's statistics comes with
// the level-up screens; until then a chart has no rows, so every query
// answers as for an empty chart (no node: -1). Game thread only.
#include <cstdint>

#include "CQVGuiControl.h"
#include "CQelArrayList.h"

class CQVSCreatureStats;

// One row of the chart: its node ids (0xFFFF for an empty place).
class CQVGuiSkillFlow : public CQVGuiControl {
public:
    static constexpr int kNodes = 3;
    static constexpr uint16_t kNoNode = 0xFFFF;

    CQVGuiSkillFlow* AsSkillFlow() override { return this; }
    // The id of the node under a point of the row; -1 for none.
    int SkillHitCheckMouse(int x, int y) const;
    void SetSkillSelected(int column, int selected);
    uint16_t GetNode(int column) const { return column >= 0 && column < kNodes ? m_aNodes[column] : kNoNode; }

    uint16_t m_aNodes[kNodes] = {kNoNode, kNoNode, kNoNode};
    int m_nSelectedColumn = -1;
};

class CQVGuiSkillFlowChart {
public:
    CQVGuiSkillFlowChart() = default;
    ~CQVGuiSkillFlowChart();
    CQVGuiSkillFlowChart(const CQVGuiSkillFlowChart&) = delete;
    CQVGuiSkillFlowChart& operator=(const CQVGuiSkillFlowChart&) = delete;

    // Builds the chart for the statistics; the rows come with the level-up
    // screens, so the chart stays empty.
    void CreateFeatChart(CQVSCreatureStats* stats);
    void CreatePowerChart(CQVSCreatureStats* stats, int levelUp);
    void SetSkillStatusAll(int status);
    // Deletes every row.
    void ClearChart();
    // Selects the node of that id; 0 when no row holds it.
    int SetSelectedSkill(int id);
    // Moves the selection for events 47 to 50 and 61 to 64; the selected
    // node's id, -1 for none.
    int HandleInput(int event);
    int GetRowCount() const { return m_lstRows.m_nCount; }
    CQVGuiSkillFlow* GetRow(int row) const { return row >= 0 && row < m_lstRows.m_nCount ? m_lstRows[row] : nullptr; }
    // The id of the node at (column, row); -1 for none.
    int GetNodeId(int column, int row) const;

    CQelArrayList<CQVGuiSkillFlow*> m_lstRows;
    int32_t m_nStatusAll = 0;
    uint8_t m_nRememberedColumn = 0;
    uint8_t m_nRememberedRow = 0;
};
