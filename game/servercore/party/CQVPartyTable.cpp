/*
 * Keeps the state of the party: which NPC and puppet slots are available, which objects fill them,
 * who is an active member, plus influence, planets, shared items, journal and play time. NPC data
 * is held in arrays indexed by slot, and m_aMembers lists slots rather than objects, so going from
 * a member to its creature takes two steps: slot to object id, then id to creature through the
 * server. The item repository and journal are made on first request and owned by the table. Play
 * time is measured with a replaceable clock that counts in 100-nanosecond ticks.
 */
#include "CQVPartyTable.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "CItemRepository.h"
#include "CQVSCreature.h"
#include "CQVSJournal.h"
#include "CQVSPlayer.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"

namespace {

bool InNPCRange(int slot) {
    // The cast lets one comparison cover both ends: slot -1 becomes 4294967295 and fails like a
    // slot that is too high.
    return static_cast<unsigned>(slot) < static_cast<unsigned>(CQVPartyTable::kNumNPCSlots);
}

bool InPUPRange(int slot) {
    return static_cast<unsigned>(slot) < static_cast<unsigned>(CQVPartyTable::kNumPUPSlots);
}

// Seconds between the Windows file-time epoch (1601) and the Unix epoch.
const uint64_t kEpochDifferenceSeconds = 11644473600ULL;
const uint64_t kTicksPerSecond = 10000000ULL;

}  // namespace

uint64_t CQVPartyTable::s_nSessionStart = 0;
// Any clock put here must count in 100-nanosecond ticks. The game clock starts at 0 and
// SystemFileTimeNow at the year 1601, so after a switch ResetCurrentSessionStartTime has to run
// before play time means anything.
uint64_t (*CQVPartyTable::s_pfnNowFileTime)() = CQVPartyTable::GameClockNow;

namespace {

uint64_t sGameClockTicks = 0;
int sGameClockHeld = 0;

}  // namespace

uint64_t CQVPartyTable::GameClockNow() {
    return sGameClockTicks;
}

void CQVPartyTable::AdvanceGameClock(uint64_t microseconds) {
    // Time reported while the clock is held is dropped, not added later. One microsecond is 10
    // ticks, so 1000000 microseconds add 10000000 ticks, one second.
    if (!sGameClockHeld)
        sGameClockTicks += microseconds * (kTicksPerSecond / 1000000);
}

void CQVPartyTable::HoldGameClock(int hold) {
    sGameClockHeld = hold != 0;
}

uint64_t CQVPartyTable::SystemFileTimeNow() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Whole seconds are moved to the 1601 epoch before scaling, and nanoseconds are cut to ticks:
    // 250 ns adds 2. The Unix epoch itself comes out as 116444736000000000.
    return (static_cast<uint64_t>(now.tv_sec) + kEpochDifferenceSeconds) * kTicksPerSecond +
           static_cast<uint64_t>(now.tv_nsec) / 100;
}

// m_aMembers and m_nSkimmerValues are set here because ClearTable doesn't reset them. ClearTable
// deletes m_pPartyItems and m_pJournal, so both must already be null when it is called.
CQVPartyTable::CQVPartyTable() : m_aMembers{-1, -1}, m_nSkimmerValues{0, 0, 0} {
    ClearTable();
}

CQVPartyTable::~CQVPartyTable() {
    delete m_pPartyItems;
    delete m_pJournal;
}

// Setting m_nNumMembers to 0 is what empties the member list; old entries in m_aMembers stay but
// the loops stop before them.
void CQVPartyTable::ClearTable() {
    m_nNumMembers = 0;
    m_nNumPuppets = 0;
    for (int i = 0; i < kNumPUPSlots; ++i) {
        m_aPuppets[i] = -1;
        m_oidPUPObjects[i] = kNoObject;
        m_bPUPAvailable[i] = 0;
        m_nPUPSelectability[i] = 1;
    }
    for (int i = 0; i < kNumNPCSlots; ++i) {
        m_oidNPCObjects[i] = kNoObject;
        m_bNPCAvailable[i] = 0;
        m_nNPCSelectability[i] = 1;
        m_nInfluence[i] = -1;
    }
    for (int i = 0; i < kNumPlanets; ++i) {
        m_bPlanetAvailable[i] = 0;
        m_bPlanetSelectable[i] = 0;
    }
    m_nSelectedPlanet = -1;
    m_nPartyAIState = 0;
    m_nFollowState = 0;
    m_nLeader = -1;
    m_nControlledNPC = -1;
    m_nGameInProgressUsers = 0;
    m_nExperiencePool = 0;
    m_nGold = 0;
    m_nComponents = 0;
    m_nChemicals = 0;
    m_bReturnStrref = 1;
    m_nReturnStrref1 = 32179;
    m_nReturnStrref2 = 42120;
    m_bKeepPartyPlacement = 0;
    m_bPartyCreated = 0;
    m_nPlayedSeconds = 0;
    for (int i = 0; i < kNumCardKinds; ++i) {
        // Kinds 0 to 9 start with one card each, the rest with none.
        m_nDorvinCards[i] = i < 10 ? 1 : 0;
    }
    for (int32_t& card : m_nSideDeck) {
        card = -1;
    }
    m_bSoloMode = 0;
    m_bCheatUsed = 0;
    m_nSaveNumber = 0;
    m_nForfeitViolation = 0;
    m_nForfeitConditions = 0;
    m_nNextPC = 0;
    m_bDisableMap = 0;
    m_bDisableRegen = 0;
    // Pointers handed out earlier by GetPartyItems or GetPartyJournal dangle from here on. Nulling
    // the members makes the next request build fresh ones.
    delete m_pPartyItems;
    m_pPartyItems = nullptr;
    delete m_pJournal;
    m_pJournal = nullptr;
}

// Forgets the object ids alone: no creature is deleted, and availability, influence and the member
// list stay as they are.
void CQVPartyTable::ClearMembers() {
    for (uint64_t& id : m_oidNPCObjects) {
        id = kNoObject;
    }
}

void CQVPartyTable::ClearPuppets() {
    for (uint64_t& id : m_oidPUPObjects) {
        id = kNoObject;
    }
}

void CQVPartyTable::ClearMember(int slot) {
    if (InNPCRange(slot)) {
        m_oidNPCObjects[slot] = kNoObject;
    }
}

void CQVPartyTable::ClearPuppet(int slot) {
    if (InPUPRange(slot)) {
        m_oidPUPObjects[slot] = kNoObject;
    }
}

int CQVPartyTable::GetIsNPCAvailable(int slot) const {
    return InNPCRange(slot) ? m_bNPCAvailable[slot] : 0;
}

int CQVPartyTable::GetIsPUPAvailable(int slot) const {
    return InPUPRange(slot) ? m_bPUPAvailable[slot] : 0;
}

int CQVPartyTable::GetNumNPCAvailable() const {
    int count = 0;
    for (int available : m_bNPCAvailable) {
        count += available != 0 ? 1 : 0;
    }
    return count;
}

// Empty slots hold kNoObject, so without the first test that id would match the first empty slot
// and pass for a real NPC. GetPUPID does the same for puppets.
int CQVPartyTable::GetNPCID(uint64_t objectId) const {
    if (objectId == kNoObject) {
        return -1;
    }
    for (int i = 0; i < kNumNPCSlots; ++i) {
        if (m_oidNPCObjects[i] == objectId) {
            return i;
        }
    }
    return -1;
}

int CQVPartyTable::GetPUPID(uint64_t objectId) const {
    if (objectId == kNoObject) {
        return -1;
    }
    for (int i = 0; i < kNumPUPSlots; ++i) {
        if (m_oidPUPObjects[i] == objectId) {
            return i;
        }
    }
    return -1;
}

// Takes an NPC slot; the overload below takes an object id. The argument's type picks between
// them, so passing an id as an int would search for it as a slot.
int CQVPartyTable::GetIsMember(int slot) const {
    for (int i = 0; i < m_nNumMembers && i < kMaxMembers; ++i) {
        if (m_aMembers[i] == slot) {
            return 1;
        }
    }
    return 0;
}

int CQVPartyTable::GetIsMember(uint64_t objectId) const {
    const int slot = GetNPCID(objectId);
    return slot >= 0 && GetIsMember(slot) ? 1 : 0;
}

int CQVPartyTable::GetIsAvailable(uint64_t objectId) const {
    for (uint64_t id : m_oidNPCObjects) {
        if (id == objectId) {
            return 1;
        }
    }
    return 0;
}

int CQVPartyTable::GetIsLeader(uint64_t objectId) const {
    // m_nLeader is an NPC slot, not an index into m_aMembers. It is -1 after ClearTable, which the
    // range test rejects before the array is read.
    return objectId != kNoObject && InNPCRange(m_nLeader) && m_oidNPCObjects[m_nLeader] == objectId ? 1 : 0;
}

uint64_t CQVPartyTable::GetNPCObject(int slot) const {
    return InNPCRange(slot) ? m_oidNPCObjects[slot] : kNoObject;
}

uint64_t CQVPartyTable::GetPUPObject(int slot) const {
    return InPUPRange(slot) ? m_oidPUPObjects[slot] : kNoObject;
}

// A slot that is out of range or not available reports kUnselectable whatever value is stored for
// it.
int CQVPartyTable::GetNPCSelectability(int slot) const {
    return InNPCRange(slot) && m_bNPCAvailable[slot] ? m_nNPCSelectability[slot] : kUnselectable;
}

void CQVPartyTable::SetNPCSelectability(int slot, uint8_t value) {
    if (InNPCRange(slot) && m_bNPCAvailable[slot]) {
        m_nNPCSelectability[slot] = value;
    }
}

int32_t CQVPartyTable::GetInfluence(int slot) const {
    return InNPCRange(slot) ? m_nInfluence[slot] : 0;
}

void CQVPartyTable::SetInfluence(int slot, int32_t value) {
    if (!InNPCRange(slot)) {
        return;
    }
    m_nInfluence[slot] = value;
    // Reaching exactly 0 triggers the achievement, and setting 0 again calls the service again.
    // The -1 that ClearTable stores doesn't pass through here.
    if (value == 0 && g_cServerQelAppServices.UnlockAchievement != nullptr) {
        g_cServerQelAppServices.UnlockAchievement(kAchievementInfluenceZero);
    }
}

int CQVPartyTable::GetPlanetAvailable(unsigned planet) const {
    return planet < static_cast<unsigned>(kNumPlanets) ? m_bPlanetAvailable[planet] : 0;
}

int CQVPartyTable::GetPlanetSelectable(unsigned planet) const {
    return planet < static_cast<unsigned>(kNumPlanets) ? m_bPlanetSelectable[planet] : 0;
}

void CQVPartyTable::SetPlanetAvailable(unsigned planet, int value) {
    if (planet < static_cast<unsigned>(kNumPlanets)) {
        m_bPlanetAvailable[planet] = value;
    }
}

void CQVPartyTable::SetPlanetSelectable(unsigned planet, int value) {
    if (planet < static_cast<unsigned>(kNumPlanets)) {
        m_bPlanetSelectable[planet] = value;
    }
}

void CQVPartyTable::SetSelectedPlanet(int planet) {
    // Availability is required but selectability isn't checked. A refused planet leaves the old
    // choice, so -1 can't be used to clear it.
    if (planet >= 0 && planet < kNumPlanets && m_bPlanetAvailable[planet]) {
        m_nSelectedPlanet = planet;
    }
}

CQVSCreature* CQVPartyTable::Creature(uint64_t id) const {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    return server != nullptr && id != kNoObject ? server->GetCreatureByGameObjectID(id) : nullptr;
}

// The creature of the first player in the server's player list (the one
// player of a single-player game).
CQVSCreature* CQVPartyTable::PlayerCreature() const {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CQelLinkedListNode* first = server != nullptr ? server->m_lPlayerList.GetHeadPos() : nullptr;
    CQVSObject* object = first != nullptr ? server->m_lPlayerList.GetAtPos(first)->GetGameObject() : nullptr;
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

CItemRepository* CQVPartyTable::GetPartyItems() {
    if (m_pPartyItems == nullptr) {
        CQVSCreature* player = PlayerCreature();
        // The owner id is fixed when the repository is made. If the first request comes before
        // there is a player creature, it is made with kNoObject and later calls don't correct
        // that.
        m_pPartyItems = new CItemRepository(player != nullptr ? player->m_idSelf : kNoObject, 1);
    }
    return m_pPartyItems;
}

CQVSJournal* CQVPartyTable::GetPartyJournal() {
    if (m_pJournal == nullptr) {
        m_pJournal = new CQVSJournal();
    }
    return m_pJournal;
}

// Searches the active members first and the player's creature last, so a member wins if both have
// the same puppet assigned. Null when nobody has it.
CQVSCreature* CQVPartyTable::GetPUPOwner(int puppetSlot) {
    if (!InPUPRange(puppetSlot)) {
        return nullptr;
    }
    for (int i = 0; i < m_nNumMembers && i < kMaxMembers; ++i) {
        CQVSCreature* member = InNPCRange(m_aMembers[i]) ? Creature(m_oidNPCObjects[m_aMembers[i]]) : nullptr;
        if (member != nullptr && member->m_nAssignedPup == puppetSlot) {
            return member;
        }
    }
    CQVSCreature* player = PlayerCreature();
    return player != nullptr && player->m_nAssignedPup == puppetSlot ? player : nullptr;
}

// Cuts at the first space: "Aa Bb Cc" gives "Aa" here and "Bb Cc" from GetPCLastName. A name
// without a space is returned whole by both.
CQelString CQVPartyTable::GetPCFirstName() const {
    const char* name = m_sPCName.CStr();
    const char* space = std::strchr(name, ' ');
    return space != nullptr ? CQelString(name, static_cast<int>(space - name)) : m_sPCName;
}

CQelString CQVPartyTable::GetPCLastName() const {
    const char* name = m_sPCName.CStr();
    const char* space = std::strchr(name, ' ');
    // A space at the very end has nothing after it, so the whole name is returned instead of an
    // empty one.
    return space != nullptr && space[1] != 0 ? CQelString(space + 1) : m_sPCName;
}

// Hands out one member per call and moves m_nNextPC on; a new walk needs it set back to 0. At the
// end the index stays put and further calls give kNoObject. A member whose slot has no object also
// yields kNoObject, but the index still advances.
uint64_t CQVPartyTable::GetNextPC() {
    if (m_nNextPC < 0 || m_nNextPC >= m_nNumMembers || m_nNextPC >= kMaxMembers ||
        !InNPCRange(m_aMembers[m_nNextPC])) {
        return kNoObject;
    }
    return m_oidNPCObjects[m_aMembers[m_nNextPC++]];
}

uint32_t CQVPartyTable::GetTotalPlayedSeconds() const {
    const uint64_t now = s_pfnNowFileTime();
    // Adding half a second rounds to the nearest: 15000000 ticks, 1.5 seconds, count as 2. A clock
    // behind the session start counts as 0 instead of wrapping to a huge number.
    const uint64_t session = now > s_nSessionStart ? (now - s_nSessionStart + kTicksPerSecond / 2) / kTicksPerSecond : 0;
    return m_nPlayedSeconds + static_cast<uint32_t>(session);
}

void CQVPartyTable::ResetCurrentSessionStartTime() {
    // m_nPlayedSeconds isn't updated here, so a caller who wants to keep the running session must
    // store GetTotalPlayedSeconds first.
    s_nSessionStart = s_pfnNowFileTime();
}

CQelString CQVPartyTable::GetFilename(int slot) {
    char name[24];
    // Slot 3 gives AVAILNPC3. The slot isn't checked: -1 prints as 4294967295, and even those ten
    // digits fit the 24 characters.
    std::snprintf(name, sizeof name, "AVAILNPC%u", static_cast<unsigned>(slot));
    return CQelString(name);
}

CQelString CQVPartyTable::GetPupFilename(int slot) {
    char name[24];
    std::snprintf(name, sizeof name, "AVAILPUP%u", static_cast<unsigned>(slot));
    return CQelString(name);
}
