/*
 * Builds and drives a chart of feats or powers in rows of up to three linked nodes, the later
 * nodes building on the first. The sorted id lists put the starts of chains in front, so a create
 * method walks the starts, searches the rest of the list for their followers and hands the set to
 * a new row. A row keeps an id, an icon and a status per node and loads its textures at the first
 * draw. The chart remembers one selected row and column across rebuilds, so SetTopLeft or
 * SetSelectedSkill is called after building to mark a node in the new rows.
 */
#include "CQVGuiSkillFlowChart.h"

#include "CGuiInGame.h"
#include "COzmGUIDraw.h"
#include "CQVCCreatureStats.h"
#include "CQVClass.h"
#include "CQVFeat.h"
#include "CQVGuiManager.h"
#include "CQVGuiPanel.h"
#include "CQVSCreature.h"
#include "CQVRules.h"
#include "CQVSCreatureStats.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CResRef.h"

// May be null; the two list builders then sort anew on each call instead of reusing a stored list.
CQVGuiSkillFlowSortCache* g_pSkillFlowSortCache = nullptr;

namespace {

constexpr int kFlowRowWidth = 262;
constexpr int kFlowNodeSize = 44;
constexpr int kFlowArrowSize = 32;
constexpr uint16_t kFlowHiddenFeatA = 207;
constexpr uint16_t kFlowHiddenFeatB = 238;
// Powers a player-made creature sees as secret rows until it knows them.
constexpr int kFlowSecretPowers[] = {176, 177, 178, 179, 180, 182, 270};

// The bounds are tested before the cast to 16 bits, because an id of 65536 would otherwise wrap
// round to feat 0. Without rules the answer is null.
const CQVFeat* FlowFeat(int id) {
    return g_pRules != nullptr && id >= 0 && id < 0xFFFF ? g_pRules->GetFeat(static_cast<uint16_t>(id))
                                                         : nullptr;
}

const CQVSpell* FlowPower(int id) {
    return g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr && id >= 0
               ? g_pRules->m_pSpellArray->GetSpell(id)
               : nullptr;
}

const CQVClass* FlowClass(uint8_t c) {
    return g_pRules != nullptr && g_pRules->m_lstClasses != nullptr && c < g_pRules->m_nNumClasses
               ? &g_pRules->m_lstClasses[c]
               : nullptr;
}

bool FlowHiddenFeat(int id) {
    return id == kFlowHiddenFeatA || id == kFlowHiddenFeatB;
}

// The companion columns of the feat table, in their order.
enum : int {
    kFlowSentrine,
    kFlowTavik,
    kFlowGrumbor,
    kFlowZr52,
    kFlowK4r4,
    kFlowBrask,
    kFlowSorell,
    kFlowColumns
};
// Entry i must name the companion of enumerator i: FlowCompanion returns the index, and
// CreateFeatChart uses it directly as the column of m_nCompanionGrantLevel.
const char* const kFlowCompanionTags[kFlowColumns] = {"sentrine", "tavik", "grumbor", "zr52",
                                                      "k4r4",     "brask", "sorell"};

int FlowCompanion(const CQelString& tag) {
    for (int i = 0; i < kFlowColumns; ++i) {
        if (tag.CompareNoCase(CQelString(kFlowCompanionTags[i])))
            return i;
    }
    return -1;
}

void FlowImage(CQVGuiImage& image, const char* texture, int drawStyle) {
    CQVGuiImageParams params(CResRef(texture), drawStyle, 0, 0.0f, 18, 1.0f, Vector(1.0f, 1.0f, 1.0f));
    image.Initialize(CQVGuiExtent(), params);
}

bool FlowContains(const CQVGuiExtent& e, int x, int y) {
    return x >= e.m_nLeft && x <= e.m_nLeft + e.m_nWidth && y >= e.m_nTop && y <= e.m_nTop + e.m_nHeight;
}

}  // namespace

// ---- One row ----

CQVGuiSkillFlow::CQVGuiSkillFlow() {
    for (int k = 0; k < kNodes; ++k) {
        FlowImage(m_aIcons[k], "", 0);
        FlowImage(m_aBacks[k], "", 0);
    }
    for (CQVGuiImage& arrow : m_aArrows)
        FlowImage(arrow, "", 1);
}

// Runs from Draw, and the flag makes later calls return at once. Until then SetNode just stores
// the icon names; after that it must set the image itself, because the names are not copied again.
void CQVGuiSkillFlow::LoadImages() {
    if (m_bImagesLoaded)
        return;
    m_bImagesLoaded = 1;
    for (int k = 0; k < kNodes; ++k) {
        m_aBacks[k].m_cParams.SetImage(CResRef("UIBIT_ABI_BACK"), 1);
        m_aIcons[k].m_cParams.SetImage(m_aIconNames[k], 1);
        m_aBacks[k].UpdateDrawRect();
        m_aIcons[k].UpdateDrawRect();
    }
    for (CQVGuiImage& arrow : m_aArrows) {
        arrow.m_cParams.SetImage(CResRef("UIBIT_ABI_ARROW"), 1);
        arrow.UpdateDrawRect();
    }
}

void CQVGuiSkillFlow::SetNode(int node, int id, const CResRef& icon) {
    if (node < 0 || node >= kNodes)
        return;
    m_aIds[node] = id;
    m_aIconNames[node] = icon;
    if (m_bImagesLoaded)
        m_aIcons[node].m_cParams.SetImage(icon, 1);
}

// Takes just the left and top of the argument; the size comes from the screen width and the text
// scalar. With a row width of 262 and a scalar of 1 the nodes are 44 wide and start at x, x + 109
// and x + 218.
void CQVGuiSkillFlow::SetExtent(const CQVGuiExtent& extent) {
    const int x = extent.m_nLeft;
    const int y = extent.m_nTop;
    const CQVGuiManager* manager = g_pGuiMan;
    const int w = manager != nullptr && manager->GetWidth() > 0
                      ? kFlowRowWidth * manager->GetWidth() / CQVGuiPanel::kAuthorWidth
                      : kFlowRowWidth;
    const float s = GetResolutionTextScalar();
    const int n = static_cast<int>(kFlowNodeSize * s);
    const int lefts[kNodes] = {x, x + (w - n) / 2, x + w - n};
    for (int k = 0; k < kNodes; ++k) {
        // The back is 4 pixels smaller than its cell, and the icon fills 80 percent of the back,
        // centred. A cell of 44 gives a back of 40 and an icon of 32, inset by 4.
        const CQVGuiExtent back(lefts[k], y + 2, n - 4, n - 4);
        m_aBacks[k].SetExtent(back);
        const int iw = static_cast<int>(back.m_nWidth * 0.8f);
        const int ih = static_cast<int>(back.m_nHeight * 0.8f);
        m_aIcons[k].SetExtent(CQVGuiExtent(back.m_nLeft + (back.m_nWidth - iw) / 2,
                                           back.m_nTop + (back.m_nHeight - ih) / 2, iw, ih));
    }
    const int a = static_cast<int>(kFlowArrowSize * s);
    const int top = static_cast<int>((n - kFlowArrowSize * s) / 2 + y);
    const int half = static_cast<int>(16 * s);
    // Centres an arrow in the gap between two cells. With w 262 and n 44 the first gap runs from
    // 44 to 109; its middle is (262 + 44) / 4 = 76, and less half an arrow the left edge is at 60.
    m_aArrows[0].SetExtent(CQVGuiExtent(x + (w + n) / 4 - half, top, a, a));
    m_aArrows[1].SetExtent(CQVGuiExtent(x + (3 * w - n) / 4 - half, top, a, a));
    m_cExtent = CQVGuiExtent(x, y, w, n);
}

void CQVGuiSkillFlow::Draw(float dt) {
    LoadImages();
    for (int k = 0; k < kNodes; ++k) {
        if (m_aIds[k] == kNoNode)
            continue;
        m_aBacks[k].Draw(dt);
        m_aIcons[k].Draw(dt);
    }
    for (int j = 0; j < kNodes - 1; ++j) {
        if (m_aIds[j + 1] != kNoNode)
            m_aArrows[j].Draw(dt);
    }
}

// Answers 0 until the first draw has loaded the images. The name pointers refer into this row, so
// they hold only while it lives.
int CQVGuiSkillFlow::GetPictures(CQVGuiPicture* out, int max) {
    int count = 0;
    for (int k = 0; k < kNodes && count < max && m_bImagesLoaded; ++k) {
        if (m_aIds[k] == kNoNode)
            continue;
        out[count].name = &m_aIcons[k].m_cParams.m_cTexture;
        out[count].image = m_aIcons[k].m_pImage;
        ++count;
    }
    return count;
}

int CQVGuiSkillFlow::SkillHitCheckMouse(int x, int y) const {
    for (int k = 0; k < kNodes && m_aIds[k] != kNoNode; ++k) {
        if (FlowContains(m_aBacks[k].GetExtent(), x, y))
            return m_aIds[k];
    }
    // A point outside the tested nodes still answers the id of the first node, not kNoNode.
    return m_aIds[0];
}

void CQVGuiSkillFlow::SetSkillSelected(int node, int selected) {
    if (node < 0 || node >= kNodes || (m_aSelected[node] != 0) == (selected != 0))
        return;
    m_aSelected[node] = selected != 0 ? 1 : 0;
    // Pulsing and, for some statuses, the colour depend on the selection, so the stored status is
    // applied again.
    SetSkillStatus(node, m_aStatus[node]);
}

void CQVGuiSkillFlow::SetSkillStatus(int node, int status) {
    if (node < 0 || node >= kNodes)
        return;
    CQVGuiImageParams& icon = m_aIcons[node].m_cParams;
    CQVGuiImageParams& back = m_aBacks[node].m_cParams;
    CQVGuiImageParams* arrow = node > 0 ? &m_aArrows[node - 1].m_cParams : nullptr;
    // The alphas start from full so that nothing dimmed by an earlier status stays dim; the cases
    // below lower them where needed. This and the pulsing happen even for a status out of range,
    // which then leaves the stored status and the colour as they were.
    icon.m_fAlpha = 1.0f;
    back.m_fAlpha = 1.0f;
    if (arrow != nullptr)
        arrow->m_fAlpha = 1.0f;
    back.SetPulsing(m_aSelected[node]);
    if (status < 0 || status > kInGame)
        return;
    m_aStatus[node] = static_cast<uint8_t>(status);
    switch (status) {
        case kAvailable:
            icon.m_fAlpha = 0.25f;
            back.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
            break;
        case kKnown:
        case kGranted:
            back.m_vColor = CGuiInGame::COLOR_NEW_TEXT;
            break;
        case kUnavailable:
            icon.m_fAlpha = 0.25f;
            back.m_vColor = CGuiInGame::COLOR_RED;
            if (arrow != nullptr)
                arrow->m_fAlpha = 0.0f;
            break;
        case kChosen:
            back.m_vColor = CGuiInGame::COLOR_NEW_HIGHLIGHT;
            break;
        case kBonus:
            back.m_vColor = CGuiInGame::COLOR_NEW_BONUS;
            if (arrow != nullptr)
                arrow->m_fAlpha = 0.25f;
            break;
        // The remaining statuses, kInGame among them, take their colour from the selection.
        default:
            back.m_vColor = m_aSelected[node] ? CGuiInGame::COLOR_NEW_HIGHLIGHT : CGuiInGame::COLOR_NEW_GREEN;
            break;
    }
}

// ---- Sorting ----

int CQVGuiSkillFlowChart::FeatDepth(int feat) {
    // The place in a chain is read from the filled prerequisite slots: none gives 0, the first
    // alone 1, both 2. BuildSortedFeatList uses the answer as an index into three lists, so it
    // must stay within 0 to 2.
    const CQVFeat* record = FlowFeat(feat);
    if (record == nullptr || record->m_nRequiredFeats[0] == CQVFeat::NO_FEAT)
        return 0;
    return record->m_nRequiredFeats[1] == CQVFeat::NO_FEAT ? 1 : 2;
}

void CQVGuiSkillFlowChart::PowerOrder(int power, uint32_t& category, uint32_t& line, uint32_t& rank) {
    const CQVSpell* record = FlowPower(power);
    const uint32_t code = static_cast<uint32_t>(record != nullptr ? record->GetSubRadialSpell(0) : -1);
    category = code / 1000;
    line = code % 1000 / 10;
    rank = code % 10;
}

void CQVGuiSkillFlowChart::BuildSortedFeatList(std::vector<int>& list) {
    // The stored list is tied to the address of the rules it was built from, so a rules object at
    // another address forces a new sort.
    if (g_pSkillFlowSortCache != nullptr && g_pRules != nullptr &&
        g_pSkillFlowSortCache->m_pFeatRules == g_pRules) {
        list = g_pSkillFlowSortCache->m_lstFeats;
        return;
    }
    list.clear();
    const int count = g_pRules != nullptr ? g_pRules->m_nNumFeats : 0;
    // Appending per depth keeps the id order within a depth: the same order
    // as inserting each before the first deeper feat.
    std::vector<int> byDepth[3];
    for (int id = 0; id < count; ++id) {
        const CQVFeat* record = FlowFeat(id);
        if (record == nullptr || FlowHiddenFeat(id) || record->m_nNameStrref == 0)
            continue;
        byDepth[FeatDepth(id)].push_back(id);
    }
    for (const std::vector<int>& part : byDepth)
        list.insert(list.end(), part.begin(), part.end());
    if (g_pSkillFlowSortCache != nullptr && g_pRules != nullptr) {
        g_pSkillFlowSortCache->m_lstFeats = list;
        g_pSkillFlowSortCache->m_pFeatRules = g_pRules;
    }
}

void CQVGuiSkillFlowChart::BuildSortedPowerList(std::vector<int>& list) {
    if (g_pSkillFlowSortCache != nullptr && g_pRules != nullptr &&
        g_pSkillFlowSortCache->m_pPowerRules == g_pRules) {
        list = g_pSkillFlowSortCache->m_lstPowers;
        return;
    }
    list.clear();
    const int count =
        g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr ? g_pRules->m_pSpellArray->m_nNumSpells : 0;
    for (int id = 0; id < count; ++id) {
        const CQVSpell* record = FlowPower(id);
        if (record == nullptr || (record->m_nUserType != 1 && record->m_nUserType != 6) ||
            record->m_nName == 0)
            continue;
        uint32_t c = 0, l = 0, r = 0;
        PowerOrder(id, c, l, r);
        size_t at = list.size();
        for (size_t i = 0; i < list.size(); ++i) {
            uint32_t oc = 0, ol = 0, orank = 0;
            PowerOrder(list[i], oc, ol, orank);
            // Keeps the list by rank ascending, then category descending, then line ascending;
            // equal keys stay in id order because the new id goes behind them. Codes 1010, 2010,
            // 2020 and 1011 end up as 2010, 2020, 1010, 1011. Rank must come first, since
            // CreatePowerChart stops at the first power of rank above 0.
            if (orank > r || (orank == r && oc < c) || (orank == r && oc == c && ol > l)) {
                at = i;
                break;
            }
        }
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), id);
    }
    if (g_pSkillFlowSortCache != nullptr && g_pRules != nullptr) {
        g_pSkillFlowSortCache->m_lstPowers = list;
        g_pSkillFlowSortCache->m_pPowerRules = g_pRules;
    }
}

// ---- Building ----

CQVGuiSkillFlowChart::~CQVGuiSkillFlowChart() {
    ClearChart();
}

// The chart owns its rows: AddRow takes them over and they are deleted here. The remembered row
// and column are left alone, so they may lie past the rows of the next chart until a selection
// method sets them.
void CQVGuiSkillFlowChart::ClearChart() {
    for (int i = 0; i < m_lstRows.m_nCount; ++i)
        delete m_lstRows[i];
    m_lstRows.SetSize(0);
}

void CQVGuiSkillFlowChart::AddRow(CQVGuiSkillFlow* row) {
    row->SetExtent(CQVGuiExtent(0, 0, kFlowRowWidth, kFlowNodeSize));
    m_lstRows.Add(row);
}

void CQVGuiSkillFlowChart::AddFeatSet(const int ids[3]) {
    auto* row = new CQVGuiSkillFlow();
    for (int k = 0; k < CQVGuiSkillFlow::kNodes; ++k) {
        const CQVFeat* record = FlowFeat(ids[k]);
        row->SetNode(k, ids[k], record != nullptr ? record->m_cIcon : CResRef());
    }
    AddRow(row);
}

// A secret row shows the ip_secret icon in place of the power's own, but the node keeps the real
// id, so status and selection calls still find it.
void CQVGuiSkillFlowChart::AddPowerSet(const int ids[3], int secret) {
    auto* row = new CQVGuiSkillFlow();
    for (int k = 0; k < CQVGuiSkillFlow::kNodes; ++k) {
        const CQVSpell* record = FlowPower(ids[k]);
        row->SetNode(k, ids[k],
                     secret              ? CResRef("ip_secret")
                     : record != nullptr ? record->m_resrefIcon
                                         : CResRef());
    }
    AddRow(row);
}

void CQVGuiSkillFlowChart::CreateFeatChart(CQVSCreatureStats* stats) {
    ClearChart();
    std::vector<int> sorted;
    BuildSortedFeatList(sorted);
    for (size_t i = 0; i < sorted.size(); ++i) {
        const int f = sorted[i];
        if (FlowHiddenFeat(f) || FlowFeat(f) == nullptr)
            continue;
        // The list is ordered by depth, so no start of a chain follows the first deeper feat.
        if (FeatDepth(f) > 0)
            break;
        if (stats == nullptr || !stats->HasFeat(static_cast<uint16_t>(f)))
            continue;
        int ids[3] = {f, CQVGuiSkillFlow::kNoNode, CQVGuiSkillFlow::kNoNode};
        // Followers lie behind their start in the list, so the search begins at i + 1. One with a
        // single prerequisite goes to column 1, one with two to column 2: if feat 11 requires 10
        // and feat 12 requires 10 and 11, the row is 10, 11, 12. Both must name the start as their
        // first prerequisite.
        for (size_t j = i + 1; j < sorted.size(); ++j) {
            const CQVFeat* g = FlowFeat(sorted[j]);
            if (g == nullptr || g->m_nRequiredFeats[0] != f ||
                !stats->HasFeat(static_cast<uint16_t>(sorted[j])))
                continue;
            ids[g->m_nRequiredFeats[1] == CQVFeat::NO_FEAT ? 1 : 2] = sorted[j];
            if (ids[1] != CQVGuiSkillFlow::kNoNode && ids[2] != CQVGuiSkillFlow::kNoNode)
                break;
        }
        AddFeatSet(ids);
    }
}

void CQVGuiSkillFlowChart::CreateFeatChart(const CQVCCreatureStats* stats, int bonus) {
    ClearChart();
    if (stats == nullptr)
        return;
    const uint8_t classId = stats->m_nNumClasses > 0 ? stats->GetClass(stats->m_nNumClasses - 1) : 255;
    const CQVClass* cls = FlowClass(classId);
    std::vector<int> sorted;
    BuildSortedFeatList(sorted);
    const int companion = FlowCompanion(stats->m_sTag);
    bool companionFlag = false;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const int f = sorted[i];
        const CQVFeat* record = FlowFeat(f);
        if (FlowHiddenFeat(f) || record == nullptr)
            continue;
        if (FeatDepth(f) > 0)
            break;
        const uint16_t fid = static_cast<uint16_t>(f);
        const bool has = stats->HasFeat(fid) != 0;
        const bool usable = cls != nullptr && cls->IsFeatUseable(fid);
        if (!has && !usable)
            continue;
        uint8_t level = 0;
        // A start is accepted when the class grants it and the creature already holds it, when it
        // is a bonus choice and bonus is set, or when it is a normal choice.
        const bool selectable = (cls != nullptr && cls->IsGrantedFeat(fid, level) && has) ||
                                (cls != nullptr && bonus && cls->IsBonusFeat(fid)) ||
                                (cls != nullptr && cls->IsNormalFeat(fid));
        bool accept = selectable;
        if (companion >= 0) {
            const uint8_t column = record->m_nCompanionGrantLevel[companion];
            // A column of 255 bars the feat for these two companions even if the class offers it.
            // Below, a column other than 0 lets a feat in without the class's offer, except for
            // sorell, who still needs it.
            if ((companion == kFlowTavik || companion == kFlowSorell) && column == 255)
                continue;
            if (companion != kFlowSorell && column != 0) {
                companionFlag = true;
                accept = true;
            }
        }
        if (!accept)
            continue;
        int ids[3] = {f, CQVGuiSkillFlow::kNoNode, CQVGuiSkillFlow::kNoNode};
        for (size_t j = i + 1; j < sorted.size(); ++j) {
            const uint16_t gid = static_cast<uint16_t>(sorted[j]);
            const CQVFeat* g = FlowFeat(sorted[j]);
            if (g == nullptr || g->m_nRequiredFeats[0] != f)
                continue;
            if ((companion == kFlowTavik || companion == kFlowSorell) &&
                g->m_nCompanionGrantLevel[companion] == 255)
                continue;
            if (!companionFlag && !stats->HasFeat(gid) && !(cls != nullptr && cls->IsFeatUseable(gid)))
                continue;
            ids[g->m_nRequiredFeats[1] == CQVFeat::NO_FEAT ? 1 : 2] = sorted[j];
            if (ids[1] != CQVGuiSkillFlow::kNoNode && ids[2] != CQVGuiSkillFlow::kNoNode)
                break;
        }
        AddFeatSet(ids);
    }
}

void CQVGuiSkillFlowChart::CreatePowerChart(CQVSCreatureStats* stats, int mode) {
    ClearChart();
    std::vector<int> sorted;
    BuildSortedPowerList(sorted);
    const uint8_t classId = stats != nullptr && stats->m_nNumMultiClasses > 0
                                ? stats->GetClass(static_cast<uint8_t>(stats->m_nNumMultiClasses - 1))
                                : 255;
    const bool playerMade = stats != nullptr && stats->m_pBaseCreature != nullptr &&
                            stats->m_pBaseCreature->m_bPlayerCreated != 0;
    for (size_t i = 0; i < sorted.size(); ++i) {
        const int p = sorted[i];
        const CQVSpell* record = FlowPower(p);
        if (record == nullptr)
            continue;
        uint32_t c = 0, l = 0, r = 0;
        PowerOrder(p, c, l, r);
        if (r > 0)
            break;
        if (mode == 1) {
            if (record->GetSpellLevel(classId) == 255)
                continue;
        } else if (stats == nullptr || !stats->HasSpell(0, p, 0)) {
            if (playerMade) {
                // A player-made creature gets a row for an unknown power of the secret list, with
                // the start node alone and no followers. The loop has already stopped at rank 1,
                // so a listed power of higher rank gets no row here.
                for (int secret : kFlowSecretPowers) {
                    if (secret == p) {
                        const int ids[3] = {p, CQVGuiSkillFlow::kNoNode, CQVGuiSkillFlow::kNoNode};
                        AddPowerSet(ids, 1);
                    }
                }
            }
            continue;
        }
        int ids[3] = {p, CQVGuiSkillFlow::kNoNode, CQVGuiSkillFlow::kNoNode};
        for (size_t j = i + 1; j < sorted.size(); ++j) {
            const int q = sorted[j];
            if (mode == 0 && (stats == nullptr || !stats->HasSpell(0, q, 0)))
                continue;
            uint32_t qc = 0, ql = 0, qr = 0;
            PowerOrder(q, qc, ql, qr);
            // The same category and line mean the same chain: code 2031 joins 2030 in column 1 and
            // 2032 in column 2, while 2040 belongs to another chain.
            if (qc != c || ql != l)
                continue;
            if (qr == 1)
                ids[1] = q;
            else if (qr == 2)
                ids[2] = q;
            if (ids[1] != CQVGuiSkillFlow::kNoNode && ids[2] != CQVGuiSkillFlow::kNoNode)
                break;
        }
        AddPowerSet(ids, 0);
    }
}

// ---- Statuses and selection ----

int CQVGuiSkillFlowChart::GetNodeId(int column, int row) const {
    const CQVGuiSkillFlow* flow = GetRow(row);
    return flow != nullptr ? flow->GetNode(column) : CQVGuiSkillFlow::kNoNode;
}

void CQVGuiSkillFlowChart::SetSkillStatus(int id, int status) {
    if (id == CQVGuiSkillFlow::kNoNode)
        return;
    for (int r = 0; r < m_lstRows.m_nCount; ++r) {
        for (int k = 0; k < CQVGuiSkillFlow::kNodes; ++k) {
            if (m_lstRows[r]->GetNode(k) == id) {
                m_lstRows[r]->SetSkillStatus(k, status);
                return;
            }
        }
    }
}

void CQVGuiSkillFlowChart::SetSkillStatusAll(int status) {
    for (int r = 0; r < m_lstRows.m_nCount; ++r) {
        for (int k = 0; k < CQVGuiSkillFlow::kNodes; ++k)
            m_lstRows[r]->SetSkillStatus(k, status);
    }
}

void CQVGuiSkillFlowChart::SetSelectedSkill(int id) {
    if (id == CQVGuiSkillFlow::kNoNode)
        return;
    for (int r = 0; r < m_lstRows.m_nCount; ++r) {
        for (int k = 0; k < CQVGuiSkillFlow::kNodes; ++k) {
            if (m_lstRows[r]->GetNode(k) != id)
                continue;
            // After a rebuild the remembered place can already match although the new row has not
            // been marked, so the node is selected again and nothing is cleared.
            if (r == m_nRememberedRow && k == m_nRememberedColumn) {
                m_lstRows[r]->SetSkillSelected(k, 1);
                return;
            }
            if (CQVGuiSkillFlow* old = GetRow(m_nRememberedRow))
                old->SetSkillSelected(m_nRememberedColumn, 0);
            m_nRememberedRow = r;
            m_nRememberedColumn = k;
            m_lstRows[r]->SetSkillSelected(k, 1);
            return;
        }
    }
}

// Moves the selection to the first node and answers its id. An empty chart answers kNoNode and
// leaves the remembered place at row 0, column 0.
int CQVGuiSkillFlowChart::SetTopLeft() {
    if (m_nRememberedRow != 0 || m_nRememberedColumn != 0) {
        if (CQVGuiSkillFlow* old = GetRow(m_nRememberedRow))
            old->SetSkillSelected(m_nRememberedColumn, 0);
        m_nRememberedRow = 0;
        m_nRememberedColumn = 0;
    }
    if (m_lstRows.m_nCount == 0)
        return CQVGuiSkillFlow::kNoNode;
    m_lstRows[0]->SetSkillSelected(0, 1);
    return m_lstRows[0]->GetNode(0);
}

int CQVGuiSkillFlowChart::HandleInput(int event) {
    const int rows = m_lstRows.m_nCount;
    // An empty chart (or a selection past its rows) has no node to move.
    if (rows == 0 || m_nRememberedRow >= rows)
        return CQVGuiSkillFlow::kNoNode;
    int r = m_nRememberedRow;
    int n = m_nRememberedColumn;
    switch (event) {
        case 47:
        case 63:
            if (n > 0) {
                --n;
                if (g_pGuiMan != nullptr)
                    g_pGuiMan->PlayGuiSound(1);
            }
            break;
        case 48:
        case 64:
            if (n < 2 && m_lstRows[r]->GetNode(n + 1) != CQVGuiSkillFlow::kNoNode) {
                ++n;
                if (g_pGuiMan != nullptr)
                    g_pGuiMan->PlayGuiSound(1);
            }
            break;
        case 49:
        case 61:
            // Row moves wrap round: with 5 rows, up from row 0 goes to row 4, and down from row 4
            // to row 0.
            r = r > 0 ? r - 1 : rows - 1;
            break;
        case 50:
        case 62:
            r = r + 1 < rows ? r + 1 : 0;
            break;
        default:
            break;
    }
    if (r != m_nRememberedRow) {
        // The new row may be shorter, so the column falls back to the nearest filled one on the
        // left: from column 2 into a row with a single node it ends at 0.
        while (n > 0 && m_lstRows[r]->GetNode(n) == CQVGuiSkillFlow::kNoNode)
            --n;
    }
    if (r != m_nRememberedRow || n != m_nRememberedColumn) {
        m_lstRows[m_nRememberedRow]->SetSkillSelected(m_nRememberedColumn, 0);
        m_nRememberedRow = r;
        m_nRememberedColumn = n;
        m_lstRows[r]->SetSkillSelected(n, 1);
    }
    return m_lstRows[r]->GetNode(n);
}
