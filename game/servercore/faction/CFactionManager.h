#pragma once
#include <cstdint>

#include "CQelArrayList.h"

class CQelString;
class CQVSFaction;
class CResGFF;
struct CResList;
class C2DA;

// The one owner of every faction of the world server and of the reputation
// matrix between them. Faction ids index the faction list: 0 holds the
// party's reputations toward the NPC factions, 1..n are the NPC factions,
// ids above n are the own factions of single player-controlled creatures
// (no cells, never saved). A reputation is 0 (hostile) to 100 (friendly).
// Game thread only.
class CFactionManager {
public:
    static constexpr int REPUTATION_NEUTRAL = 50;
    // At or below: hostile; at or above: friendly.
    static constexpr int REPUTATION_HOSTILE = 10;
    static constexpr int REPUTATION_FRIENDLY = 90;
    // The most factions a table or a saved faction file may make: the matrix
    // grows with the square of the count, so a hostile file cannot ask for
    // gigabytes.
    static constexpr int kMaxFactions = 1024;

    CFactionManager();
    virtual ~CFactionManager();
    CFactionManager(const CFactionManager&) = delete;
    CFactionManager& operator=(const CFactionManager&) = delete;

    // How the object with sourceId regards the object with targetId, 0 to
    // 100, by the object rules (factions, party membership, object kinds);
    // 50 when either is unknown.
    virtual int GetReputation(uint64_t sourceId, uint64_t targetId);
    static int IsHostileReputation(int reputation) { return reputation <= REPUTATION_HOSTILE; }
    static int IsFriendlyReputation(int reputation) { return reputation >= REPUTATION_FRIENDLY; }

    // Null for a negative id, an id past the list or a deleted slot.
    CQVSFaction* GetFaction(int id);
    int GetIsNPCFaction(int id) const { return id >= 1 && id <= m_nNPCFactionCount ? 1 : 0; }
    int GetNumNPCFactions() const { return m_nNPCFactionCount; }
    int GetNumFactions() const { return m_pFactionList->m_nCount; }
    // The reputation of faction ofFaction toward faction towardFaction; when
    // towardFaction is no NPC faction the two exchange roles; 50 when no
    // cell applies.
    int GetNPCFactionReputation(int towardFaction, int ofFaction);
    // Mind the order: the holder first. Clamped to 0..100; ignored unless
    // 1 <= towardFaction <= n and 0 <= ofFaction <= n.
    void SetNPCFactionReputation(int ofFaction, int towardFaction, int value);

    // Factions from the rows of "Repute" (from row 0, or from the list's
    // count with append); 1, or 0 when the rules hold no "Repute" at all.
    int LoadFactions(int append);
    // Records the faction as a standard faction when its name is one.
    void ResolveFactionName(const CQelString& name, CQVSFaction* faction);
    // A fresh matrix from "Repute": 100 everywhere, then the table's cells;
    // the first empty cell is written as 0 and ends the read.
    void LoadReputations();
    // Factions from a saved "FactionList", then the table's further rows; 1.
    int LoadFactionsFromSaveGame(CResGFF* file, CResList* factionList);
    // The table's matrix, then the saved "RepList" cells.
    void LoadReputationsFromSaveGame(CResGFF* file, CResList* repList);
    int SaveFactions(CResGFF* file, CResList* factionList);
    // One element per cell that differs from 100 or from the table's value
    // (a script-set 100 over another table value survives a save).
    int SaveReputations(CResGFF* file, CResList* repList);
    // Seven unnamed factions and a matrix of 100 but faction 0 toward hostile 1 (0).
    void CreateDefaultFactions();
    // Destroys the faction and leaves its slot null; only for emptied own
    // factions above n. The caller guarantees a valid index.
    void DeleteFaction(int id);

    // Called by the faction constructors: appends the faction and gives
    // its id; an NPC faction (plain constructor, id above 0) counts into n.
    int RegisterFaction(CQVSFaction* faction, int countAsNPC);

    // The world server's manager; null while no server runs.
    static CFactionManager* Current();

    // Standard factions, not owned; null until a faction of that name loads.
    CQVSFaction* m_pNeutral;
    CQVSFaction* m_pInsane;
    CQVSFaction* m_pFriendly2;
    CQVSFaction* m_pFriendly1;
    CQVSFaction* m_pHostile1;
    CQVSFaction* m_pHostile2;
    CQVSFaction* m_pPlayer;

private:
    static C2DA* ReputeTable();
    // Fills cells (n x (n + 1)) the way a load from "Repute" leaves the matrix.
    void ReadTableInto(CQelArrayList<int32_t>* cells) const;
    static void WriteCell(CQelArrayList<int32_t>* cells, int n, int ofFaction, int towardFaction, int value);
    // Replaces the matrix with the table's.
    void BuildMatrix();
    int CellIndex(int row, int column) const { return column + row * m_nNPCFactionCount - 1; }

    int32_t m_nNPCFactionCount;
    CQelArrayList<int32_t>* m_pReputations;      // owned; null until built
    CQelArrayList<CQVSFaction*>* m_pFactionList;  // owned, with its factions
};
