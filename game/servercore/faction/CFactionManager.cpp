/*
 * Keeps the list of factions and a matrix of the reputations between them, and loads and saves
 * both. A faction's id is its index in the list. Factions must be loaded before reputations,
 * because the matrix takes its size and row length from the NPC faction count n: it has rows for
 * factions 0 to n and columns for 1 to n. The cells start at 100, the repute table is read over
 * them, and a saved game's entries are laid over that.
 */
#include "CFactionManager.h"

#include "C2DA.h"
#include "CQVRules.h"
#include "CQVSFaction.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectActionHandlersCommon.h"
#include "CResGFF.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"

namespace {

// Also the value a cell keeps when the repute table gives nothing for it.
const int kFullReputation = 100;

int Clamp(int value) {
    return value < 0 ? 0 : value > kFullReputation ? kFullReputation : value;
}

}  // namespace

CFactionManager::CFactionManager()
    : m_pNeutral(nullptr),
      m_pInsane(nullptr),
      m_pFriendly2(nullptr),
      m_pFriendly1(nullptr),
      m_pHostile1(nullptr),
      m_pHostile2(nullptr),
      m_pPlayer(nullptr),
      m_nNPCFactionCount(0),
      m_pReputations(nullptr),
      m_pFactionList(new CQelArrayList<CQVSFaction*>()) {}

// DeleteFaction leaves null slots in the list, and delete does nothing on those.
CFactionManager::~CFactionManager() {
    for (int i = 0; i < m_pFactionList->m_nCount; ++i) {
        delete (*m_pFactionList)[i];
    }
    delete m_pFactionList;
    delete m_pReputations;
}

// Null while there is no server, so callers must check the result.
CFactionManager* CFactionManager::Current() {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr ? server->m_pFactionManager : nullptr;
}

int CFactionManager::GetReputation(uint64_t sourceId, uint64_t targetId) {
    CQVSObject* source = objactions::FindServerObject(sourceId);
    return source != nullptr ? CQVSObjectActionHandlers::GetReputation(source, targetId, 0) : REPUTATION_NEUTRAL;
}

CQVSFaction* CFactionManager::GetFaction(int id) {
    return id >= 0 && id < m_pFactionList->m_nCount ? (*m_pFactionList)[id] : nullptr;
}

// Faction 0 is left out of the NPC count, so when every later faction is counted, the NPC ids run
// from 1 to the count. The list owns the faction from here on.
int CFactionManager::RegisterFaction(CQVSFaction* faction, int countAsNPC) {
    const int id = m_pFactionList->m_nCount;
    m_pFactionList->Add(faction);
    if (countAsNPC && id > 0) {
        ++m_nNPCFactionCount;
    }
    return id;
}

// The slot is nulled and not removed, since removal would shift the ids of later factions. The NPC
// count also stays, so the matrix keeps its shape.
void CFactionManager::DeleteFaction(int id) {
    if (id >= 0 && id < m_pFactionList->m_nCount) {
        delete (*m_pFactionList)[id];
        (*m_pFactionList)[id] = nullptr;
    }
}

// Faction 0 has a row but no column, so a question toward it is turned round: with 4 NPC factions,
// toward 0 of 2 reads row 0, column 2, the same cell as toward 2 of 0. When neither id is in 1 to
// n, the answer is neutral.
int CFactionManager::GetNPCFactionReputation(int towardFaction, int ofFaction) {
    const int n = m_nNPCFactionCount;
    int row;
    int column;
    if (towardFaction >= 1 && towardFaction <= n) {
        column = towardFaction;
        row = ofFaction;
    } else if (ofFaction >= 1 && ofFaction <= n) {
        column = ofFaction;
        row = towardFaction;
    } else {
        return REPUTATION_NEUTRAL;
    }
    // A faction made by the plain constructor after the matrix was built
    // has no cells yet.
    if (row < 0 || row > n || m_pReputations == nullptr || CellIndex(row, column) >= m_pReputations->m_nCount) {
        return REPUTATION_NEUTRAL;
    }
    return (*m_pReputations)[CellIndex(row, column)];
}

void CFactionManager::WriteCell(CQelArrayList<int32_t>* cells, int n, int ofFaction, int towardFaction,
                                int value) {
    // Cells lie row by row, n to a row, with no column 0: for n = 4, of 2 toward 3 is 3 + 2 * 4 -
    // 1 = cell 10. Positions outside the matrix are ignored without a word, which the table and
    // save loaders rely on.
    if (cells != nullptr && towardFaction >= 1 && towardFaction <= n && ofFaction >= 0 && ofFaction <= n &&
        towardFaction + ofFaction * n - 1 < cells->m_nCount) {
        (*cells)[towardFaction + ofFaction * n - 1] = Clamp(value);
    }
}

void CFactionManager::SetNPCFactionReputation(int ofFaction, int towardFaction, int value) {
    WriteCell(m_pReputations, m_nNPCFactionCount, ofFaction, towardFaction, value);
}

C2DA* CFactionManager::ReputeTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pReputeTable
                                                                     : nullptr;
}

// Points the matching named member at this faction. Other names change nothing, and a later
// faction with the same name takes the member over.
void CFactionManager::ResolveFactionName(const CQelString& name, CQVSFaction* faction) {
    struct Standard {
        const char* name;
        CQVSFaction* CFactionManager::*slot;
    };
    static const Standard kStandards[] = {
        {"player", &CFactionManager::m_pPlayer},       {"hostile_1", &CFactionManager::m_pHostile1},
        {"friendly_1", &CFactionManager::m_pFriendly1}, {"hostile_2", &CFactionManager::m_pHostile2},
        {"friendly_2", &CFactionManager::m_pFriendly2}, {"neutral", &CFactionManager::m_pNeutral},
        {"insane", &CFactionManager::m_pInsane},
    };
    for (const Standard& standard : kStandards) {
        if (name.CompareNoCase(CQelString(standard.name))) {
            this->*standard.slot = faction;
            return;
        }
    }
}

int CFactionManager::LoadFactions(int append) {
    C2DA* table = ReputeTable();
    if (table == nullptr) {
        // Without the table the caller falls back to the default factions.
        return 0;
    }
    // Appending starts at the row equal to the present faction count, since rows and faction ids
    // go together: after 5 saved factions, rows 0 to 4 are passed over and row 5 comes next.
    const int first = append ? m_pFactionList->m_nCount : 0;
    const C2DAColumn labels = table->GetColumn("LABEL");
    for (int row = first; row < table->GetNumRows() && m_pFactionList->m_nCount < kMaxFactions; ++row) {
        CQelString label;
        table->GetCQelStringEntry(row, labels, &label);
        CQVSFaction* faction = new CQVSFaction(this);
        faction->m_sName = label;
        faction->m_nGlobal = 1;
        faction->m_nParentFactionId = -1;
        ResolveFactionName(label, faction);
    }
    return 1;
}

// Fills both the live matrix and the copy that SaveReputations compares with. Without a repute
// table all cells stay at 100.
void CFactionManager::ReadTableInto(CQelArrayList<int32_t>* cells) const {
    const int n = m_nNPCFactionCount;
    cells->SetSize(n * (n + 1));
    for (int i = 0; i < cells->m_nCount; ++i) {
        (*cells)[i] = kFullReputation;
    }
    C2DA* table = ReputeTable();
    if (table == nullptr) {
        return;
    }
    for (int row = 0; row < table->GetNumRows(); ++row) {
        for (int column = 0; column < table->GetNumColumns(); ++column) {
            // The first column holds the faction's label: it counts as read
            // when it is there, and gives no reputation.
            int value = 0;
            CQelString label;
            const int read = column == 0 ? table->GetCQelStringEntry(row, column, &label)
                                         : table->GetINTEntry(row, column, &value);
            // WriteCell turns column 0 away, so the label touches no cell. An entry that cannot be
            // read gives 0 and ends the whole read, and the cells after it keep 100.
            WriteCell(cells, n, row, column, read ? value : 0);
            if (!read) {
                return;
            }
        }
    }
}

// Throws away the old matrix, and with it any reputation changed since it was built.
void CFactionManager::BuildMatrix() {
    delete m_pReputations;
    m_pReputations = new CQelArrayList<int32_t>();
    ReadTableInto(m_pReputations);
}

void CFactionManager::LoadReputations() {
    BuildMatrix();
}

int CFactionManager::LoadFactionsFromSaveGame(CResGFF* file, CResList* factionList) {
    const uint32_t count = file->GetListCount(factionList);
    CResStruct element;
    for (uint32_t i = 0; i < count && m_pFactionList->m_nCount < kMaxFactions; ++i) {
        if (!file->GetListElement(&element, factionList, i)) {
            break;
        }
        int found = 0;
        CQVSFaction* faction = new CQVSFaction(this);
        faction->m_sName = file->ReadFieldCQelString(&element, "FactionName", found, CQelString());
        // The cast brings back the -1 that SaveFactions writes as 0xFFFFFFFF; a missing field
        // gives parent 0.
        faction->m_nParentFactionId = static_cast<int32_t>(file->ReadFieldDWORD(&element, "FactionParentID", found, 0));
        faction->m_nGlobal = file->ReadFieldWORD(&element, "FactionGlobal", found, 1);
        ResolveFactionName(faction->m_sName, faction);
    }
    // Adds the table's rows beyond the saved factions, so it must run after them.
    LoadFactions(1);
    return 1;
}

// Starts from the table's values, so a save need not hold every cell. With a null file or list
// those values simply stand.
void CFactionManager::LoadReputationsFromSaveGame(CResGFF* file, CResList* repList) {
    LoadReputations();
    if (file == nullptr || repList == nullptr) {
        return;
    }
    const uint32_t count = file->GetListCount(repList);
    CResStruct element;
    for (uint32_t i = 0; i < count && file->GetListElement(&element, repList, i); ++i) {
        int found = 0;
        const int of = static_cast<int32_t>(file->ReadFieldDWORD(&element, "FactionID1", found, 0));
        const int toward = static_cast<int32_t>(file->ReadFieldDWORD(&element, "FactionID2", found, 0));
        const int value = static_cast<int32_t>(file->ReadFieldDWORD(&element, "FactionRep", found, 0));
        // The value is clamped to 0 to 100, and an entry with an id outside the matrix is dropped.
        // A missing FactionID2 reads as 0, which is no column, so that entry is dropped too.
        SetNPCFactionReputation(of, toward, value);
    }
}

int CFactionManager::SaveFactions(CResGFF* file, CResList* factionList) {
    int ok = 1;
    // Runs up to and including the count, because the count leaves out faction 0. Once a write
    // fails, the && chain skips all later ones and the result is 0.
    for (int id = 0; id <= m_nNPCFactionCount && id < m_pFactionList->m_nCount; ++id) {
        CQVSFaction* faction = (*m_pFactionList)[id];
        CResStruct element;
        if (faction == nullptr) {
            continue;
        }
        ok = ok && file->AddListElement(&element, factionList, static_cast<uint32_t>(id)) &&
             file->WriteFieldCQelString(&element, faction->m_sName, "FactionName") &&
             file->WriteFieldDWORD(&element, static_cast<uint32_t>(faction->m_nParentFactionId), "FactionParentID") &&
             file->WriteFieldWORD(&element, static_cast<uint16_t>(faction->m_nGlobal), "FactionGlobal");
    }
    return ok;
}

int CFactionManager::SaveReputations(CResGFF* file, CResList* repList) {
    if (m_pReputations == nullptr) {
        return 1;
    }
    CQelArrayList<int32_t> table;
    ReadTableInto(&table);
    const int n = m_nNPCFactionCount;
    uint32_t element = 0;
    int ok = 1;
    for (int row = 0; row <= n; ++row) {
        for (int column = 1; column <= n; ++column) {
            const int index = CellIndex(row, column);
            // A matrix built before the count grew is shorter than n * (n + 1), so saving stops at
            // its end.
            if (index >= m_pReputations->m_nCount) {
                return ok;
            }
            const int32_t value = (*m_pReputations)[index];
            // Loading starts from the table, so a cell may be left out only if the table gives the
            // same value. 100 against a table value of 100 is skipped, but 100 against 50 must be
            // written or it would load as 50.
            if (value == kFullReputation && table[index] == kFullReputation) {
                continue;
            }
            CResStruct cell;
            ok = ok && file->AddListElement(&cell, repList, element++) &&
                 file->WriteFieldDWORD(&cell, static_cast<uint32_t>(row), "FactionID1") &&
                 file->WriteFieldDWORD(&cell, static_cast<uint32_t>(column), "FactionID2") &&
                 file->WriteFieldDWORD(&cell, static_cast<uint32_t>(value), "FactionRep");
        }
    }
    return ok;
}

void CFactionManager::CreateDefaultFactions() {
    CQVSFaction* made[7];
    for (CQVSFaction*& faction : made) {
        faction = new CQVSFaction(this);
    }
    m_pPlayer = made[0];
    m_pHostile1 = made[1];
    m_pHostile2 = made[2];
    m_pFriendly1 = made[3];
    m_pFriendly2 = made[4];
    m_pNeutral = made[5];
    m_pInsane = made[6];
    // Read after the seven are made, since registering a faction can raise the count.
    const int n = m_nNPCFactionCount;
    delete m_pReputations;
    m_pReputations = new CQelArrayList<int32_t>();
    m_pReputations->SetSize(n * (n + 1));
    // Index 0 is faction 0 toward faction 1, the one pair that starts at 0; the others start at
    // 100.
    for (int i = 0; i < m_pReputations->m_nCount; ++i) {
        (*m_pReputations)[i] = i == 0 ? 0 : kFullReputation;
    }
}
