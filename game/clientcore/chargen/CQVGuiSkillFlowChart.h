#pragma once
// The feat and power chart of character generation, level-up and the
// in-game abilities screen: one row per line of feats or powers, each row up
// to three nodes (base, improved, master) joined by arrows, with a status
// per node and one selected node. A row is a GUI control a list box shows;
// the chart owns its rows. Game thread only.
#include <cstdint>
#include <vector>

#include "CQVGuiControl.h"
#include "CQVGuiDrawable.h"
#include "CQelArrayList.h"

class CQVCCreatureStats;
class CQVSCreatureStats;

// One row of the chart: three nodes (icon, background, id, status,
// selected) and the two arrows into nodes 1 and 2.
class CQVGuiSkillFlow : public CQVGuiControl {
public:
    static constexpr int kNodes = 3;
    static constexpr int kNoNode = -1;
    // The node statuses.
    enum : uint8_t {
        kAvailable = 0,
        kKnown = 1,
        kGranted = 2,
        kUnavailable = 3,
        kChosen = 4,
        kBonus = 5,
        kInGame = 6,
    };

    CQVGuiSkillFlow();
    ~CQVGuiSkillFlow() override = default;

    // Lays the nodes and arrows out from (x, y); the width and height given
    // are not used: the row is 262 scaled to the screen by 44 times the text
    // scale.
    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float dt) override;
    CQVGuiSkillFlow* AsSkillFlow() override { return this; }
    // The icons of the nodes that have one, once drawn.
    int GetPictures(CQVGuiPicture* out, int max) override;

    // The id of the first node (up to the first empty one) whose background
    // holds the point; node 0's id when none does.
    int SkillHitCheckMouse(int x, int y) const;
    void SetSkillSelected(int node, int selected);
    void SetSkillStatus(int node, int status);
    // Gives node k its id and icon (none for an id without a record).
    void SetNode(int node, int id, const CResRef& icon);
    int GetNode(int node) const { return node >= 0 && node < kNodes ? m_aIds[node] : kNoNode; }
    int GetStatus(int node) const { return node >= 0 && node < kNodes ? m_aStatus[node] : -1; }
    int IsSelected(int node) const { return node >= 0 && node < kNodes ? m_aSelected[node] : 0; }

    // Loads the textures on the first draw: a chart of many rows shows only
    // a few, and every texture reference costs the renderer.
    void LoadImages();

    CQVGuiImage m_aIcons[kNodes];
    CQVGuiImage m_aBacks[kNodes];
    CQVGuiImage m_aArrows[kNodes - 1];
    CResRef m_aIconNames[kNodes];
    int m_bImagesLoaded = 0;
    int32_t m_aIds[kNodes] = {kNoNode, kNoNode, kNoNode};
    uint8_t m_aStatus[kNodes] = {};
    uint8_t m_aSelected[kNodes] = {};
};

// The per-run store of the sorted feat and power lists; the in-game GUI
// owns one and installs it; without one every chart sorts afresh.
struct CQVGuiSkillFlowSortCache {
    std::vector<int> m_lstFeats;
    std::vector<int> m_lstPowers;
    // The rules the lists were sorted from: other rules sort afresh.
    const void* m_pFeatRules = nullptr;
    const void* m_pPowerRules = nullptr;
};
extern CQVGuiSkillFlowSortCache* g_pSkillFlowSortCache;

class CQVGuiSkillFlowChart {
public:
    CQVGuiSkillFlowChart() = default;
    ~CQVGuiSkillFlowChart();
    CQVGuiSkillFlowChart(const CQVGuiSkillFlowChart&) = delete;
    CQVGuiSkillFlowChart& operator=(const CQVGuiSkillFlowChart&) = delete;

    // In-game view: the lines of the feats the server statistics hold.
    void CreateFeatChart(CQVSCreatureStats* stats);
    // Choice view: the feats the creature has or its class may take.
    void CreateFeatChart(const CQVCCreatureStats* stats, int bonus);
    // mode 0: the known powers (in-game view); 1: the powers the last
    // class may learn.
    void CreatePowerChart(CQVSCreatureStats* stats, int mode);
    // The feat ids by depth (base feats first), ties in id order.
    static void BuildSortedFeatList(std::vector<int>& list);
    // The player power ids by rank, then friendly, passive, hostile, then
    // line, ties in id order.
    static void BuildSortedPowerList(std::vector<int>& list);
    // 0 base feat, 1 without a second prerequisite, else 2.
    static int FeatDepth(int feat);
    // The ordering code's parts: category (thousands), line, rank (5 for
    // a power without a code).
    static void PowerOrder(int power, uint32_t& category, uint32_t& line, uint32_t& rank);

    void ClearChart();
    void SetSkillStatus(int id, int status);
    void SetSkillStatusAll(int status);
    // Selects the first node with the id; nothing for an unknown id.
    void SetSelectedSkill(int id);
    // Selects node 0 of row 0: its id, -1 for an empty chart.
    int SetTopLeft();
    // Moves the selection for events 47 to 50 and 61 to 64: the selected
    // node's id; -1 (no node) for an empty chart.
    int HandleInput(int event);
    int GetRowCount() const { return m_lstRows.m_nCount; }
    CQVGuiSkillFlow* GetRow(int row) const {
        return row >= 0 && row < m_lstRows.m_nCount ? m_lstRows[row] : nullptr;
    }
    // The id of node (column, row); -1 for none.
    int GetNodeId(int column, int row) const;
    // The selected node's id; -1 for none.
    int GetSelectedId() const { return GetNodeId(m_nRememberedColumn, m_nRememberedRow); }

    CQelArrayList<CQVGuiSkillFlow*> m_lstRows;
    // The selected node and row.
    int m_nRememberedColumn = 0;
    int m_nRememberedRow = 0;

private:
    void AddFeatSet(const int ids[3]);
    void AddPowerSet(const int ids[3], int secret);
    void AddRow(CQVGuiSkillFlow* row);
};
