// The player-information record ('I') and the character-sheet record
// ('G' 'S') of the object-update stream: the controlled creature's rules
// state as the server last saw it, one block per set flag.
#include <vector>

#include "CCombatInformation.h"
#include "CClientQelApp.h"
#include "CGuiInGame.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCMessage.h"
#include "CQVRules.h"

namespace {

// Unpacks two flagged records into the creature, its stats and the in-game GUI. Each flag
// announces a block, and the blocks follow one another in the order of the tests in the code,
// which is also the order of these constants and not that of their bit values. A block must be
// consumed to its exact length even when its values are dropped, or later blocks would be read
// from the wrong place. Some blocks are applied only once read whole, others entry by entry, so a
// record that is cut may leave earlier changes in force. The creature and its stats may each be
// null, and most readers then only advance the stream.
constexpr uint32_t kInfoReset = 0x1000;
constexpr uint32_t kInfoGeneral = 0x0001;
constexpr uint32_t kInfoUsableSkills = 0x0002;
constexpr uint32_t kInfoPlayerState = 0x0008;
constexpr uint32_t kInfoClassValues = 0x0080;
constexpr uint32_t kInfoKnownPowers = 0x0010;
constexpr uint32_t kInfoPowerSlots = 0x0020;
constexpr uint32_t kInfoClassUses = 0x0040;
constexpr uint32_t kInfoFeats = 0x0004;
constexpr uint32_t kInfoActions = 0x0100;
constexpr uint32_t kInfoVisibility = 0x2000;
constexpr uint32_t kInfoAbilities = 0x0800;
constexpr uint32_t kInfoSkills = 0x8000;
constexpr uint32_t kInfoPortrait = 0x10000;
constexpr uint32_t kInfoHitPoints = 0x0200;
constexpr uint32_t kInfoPsiPoints = 0x20000;
constexpr uint32_t kInfoAbilityList = 0x4000;

// The sheet's flags are a separate set from the ones above, so the same bit means different blocks
// in the two records: 0x080 is skills here and class values there. These too are listed in reading
// order, with 0x400 ahead of 0x080.
constexpr uint32_t kSheetAbilities = 0x001;
constexpr uint32_t kSheetFortitude = 0x002;
constexpr uint32_t kSheetWill = 0x004;
constexpr uint32_t kSheetReflex = 0x008;
constexpr uint32_t kSheetExperience = 0x010;
constexpr uint32_t kSheetAttackBonus = 0x020;
constexpr uint32_t kSheetCombat = 0x040;
constexpr uint32_t kSheetArmourClass = 0x400;
constexpr uint32_t kSheetSkills = 0x080;
constexpr uint32_t kSheetFeats = 0x200;

// Portrait ids from this value up are followed by a resource name.
constexpr uint16_t kPlayerInfoCustomPortrait = 0xFFFE;

// Gives the number of skills in the loaded rules, or 0 without rules. Blocks that carry no skill
// count use it as their length, so the client's rules must agree with the server's or the stream
// goes out of step.
int SkillCount() {
    return g_pRules != nullptr ? g_pRules->m_nNumSkills : 0;
}

}  // namespace

// Walks the flagged blocks in wire order and returns 0 at the first one that fails, leaving the
// rest of the record unread. The test of App() here also covers the uses of App() further down and
// in ReadInfoGeneral.
int CQVCMessage::HandleServerToPlayerUpdate_PlayerInfo() {
    const uint64_t id = ReadOBJECTIDClient();
    const uint32_t flags = ReadDWORD();
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    CQVCCreature* creature = App()->GetCreatureByGameObjectID(id);
    CQVCCreatureStats* stats = creature != nullptr ? creature->m_pStats : nullptr;
    // Clearing has to come before any block is read, because the feat, power, ability and
    // visibility blocks below then fill the emptied lists again as changes to nothing.
    if ((flags & kInfoReset) && creature != nullptr) {
        if (stats != nullptr) {
            stats->ClearFeats();
            stats->ClearKnownSpells();
        }
        creature->DeleteSpellLikeAbilityList();
        creature->ClearVisibilityList();
    }
    if ((flags & kInfoGeneral) && !ReadInfoGeneral(creature)) {
        return 0;
    }
    if (flags & kInfoUsableSkills) {
        const uint16_t usable = ReadWORD();
        if (MessageReadOverflow()) {
            return 0;
        }
        // The word holds one bit for each of three skills: 0x02 for skill 1, 0x20 for skill 6 and
        // 0x10 for skill 2. A word of 0x22 therefore has the bits of skills 1 and 6 set and that
        // of skill 2 clear.
        SetGuiSkillRank(creature, usable, 0x02, 1);
        SetGuiSkillRank(creature, usable, 0x20, 6);
        SetGuiSkillRank(creature, usable, 0x10, 2);
    }
    if ((flags & kInfoPlayerState) && !ReadInfoPlayerState(creature)) {
        return 0;
    }
    // These values are not kept on the client; the loop only moves past a byte and a word per
    // entry.
    if (flags & kInfoClassValues) {
        const uint8_t count = ReadBYTE();
        for (int i = 0; i < count; ++i) {
            ReadBYTE();
            ReadWORD();
            if (MessageReadOverflow()) {
                return 0;
            }
        }
    }
    if ((flags & kInfoKnownPowers) && !ReadInfoKnownPowers(creature)) {
        return 0;
    }
    // Also read without being stored. There are two slots, each with a counted list of byte pairs
    // and then a counted list of longer entries, and the reads must keep to these widths to reach
    // the next block.
    if (flags & kInfoPowerSlots) {
        for (int slot = 0; slot < 2; ++slot) {
            const uint16_t pairs = ReadWORD();
            for (int i = 0; i < pairs; ++i) {
                ReadBYTE();
                ReadBYTE();
                if (MessageReadOverflow()) {
                    return 0;
                }
            }
            const uint16_t entries = ReadWORD();
            for (int i = 0; i < entries; ++i) {
                ReadDWORD();
                ReadBYTE();
                ReadBYTE();
                ReadBOOL();
                ReadBOOL();
                ReadBYTE();
                if (MessageReadOverflow()) {
                    return 0;
                }
            }
        }
    }
    if (flags & kInfoClassUses) {
        const uint8_t count = ReadBYTE();
        if (MessageReadOverflow()) {
            return 0;
        }
        for (int i = 0; i < count; ++i) {
            ReadBYTE();
            const uint16_t bits = ReadWORD();
            // Entries vary in length: the extra byte is there only if the lowest bit of the word
            // is set.
            if (bits & 1) {
                ReadBYTE();
            }
            if (MessageReadOverflow()) {
                return 0;
            }
        }
    }
    if ((flags & kInfoFeats) && !ReadInfoFeats(stats)) {
        return 0;
    }
    if ((flags & kInfoActions) && !ReadInfoActions()) {
        return 0;
    }
    if ((flags & kInfoVisibility) && !ReadInfoVisibility(creature)) {
        return 0;
    }
    if (flags & kInfoAbilities) {
        // The flag announces the block, yet the block may still be empty: a false value here means
        // that no scores or saves follow.
        const int present = ReadBOOL();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (present) {
            uint8_t base[CQVCCreatureStats::kNumAbilities];
            uint8_t current[CQVCCreatureStats::kNumAbilities];
            for (uint8_t& value : base) {
                value = ReadBYTE();
            }
            for (uint8_t& value : current) {
                value = ReadBYTE();
            }
            // The saves come as will, reflex, fortitude here, whereas the character sheet sends
            // fortitude, will, reflex. The two readers cannot share one order.
            const int8_t will = ReadCHAR();
            const int8_t reflex = ReadCHAR();
            const int8_t fortitude = ReadCHAR();
            if (MessageReadOverflow()) {
                return 0;
            }
            if (stats != nullptr) {
                for (int i = 0; i < CQVCCreatureStats::kNumAbilities; ++i) {
                    stats->m_nAbilityScore[i] = base[i];
                    stats->m_nCurrentAbilityScore[i] = current[i];
                }
                stats->m_nWillSave = will;
                stats->m_nReflexSave = reflex;
                stats->m_nFortitudeSave = fortitude;
            }
        }
    }
    // The blocks below carry no count of their own to test; a cut block
    // changes nothing.
    if (flags & kInfoSkills) {
        const int count = SkillCount();
        // Each skill sends two bytes, its own rank and then its total. With 8 rules skills that is
        // 16 bytes, and skill 3 is found at positions 6 and 7.
        std::vector<int8_t> ranks(static_cast<size_t>(count) * 2);
        for (int8_t& rank : ranks) {
            rank = ReadCHAR();
        }
        if (MessageReadOverflow()) {
            return 0;
        }
        // The whole block has been read by now, so the limit to kMaxSkills only protects the fixed
        // arrays in the stats and does not affect the stream.
        for (int i = 0; stats != nullptr && i < count && i < CQVCCreatureStats::kMaxSkills; ++i) {
            stats->m_nSkillRank[i] = ranks[static_cast<size_t>(2 * i)];
            stats->m_nTotalSkillRank[i] = ranks[static_cast<size_t>(2 * i + 1)];
        }
    }
    if (flags & kInfoPortrait) {
        const uint16_t portrait = ReadWORD();
        CResRef name;
        if (portrait >= kPlayerInfoCustomPortrait) {
            name = ReadCResRef();
        }
        if (MessageReadOverflow()) {
            return 0;
        }
        if (portrait >= kPlayerInfoCustomPortrait && creature != nullptr) {
            creature->SetPortrait(name);
        }
    }
    // Hit points and psi points have the same layout of four shorts, so one loop reads both. Hit
    // points must stay first in the list because they come first on the wire.
    for (const uint32_t block : {kInfoHitPoints, kInfoPsiPoints}) {
        if (!(flags & block)) {
            continue;
        }
        int16_t values[4];
        for (int16_t& value : values) {
            value = ReadSHORT();
        }
        if (MessageReadOverflow()) {
            return 0;
        }
        // The four values are already consumed, so skipping the store here keeps the next block in
        // place.
        if (stats == nullptr) {
            continue;
        }
        if (block == kInfoHitPoints) {
            // The wire order is base maximum, current, temporary and maximum, so the two maxima
            // are not neighbours.
            stats->m_nBaseMaxHitPoints = values[0];
            stats->m_nCurrentHitPoints = values[1];
            stats->m_nTemporaryHitPoints = values[2];
            stats->m_nMaxHitPoints = values[3];
        } else {
            stats->m_nBasePsiPoints = values[0];
            stats->m_nCurrentPsiPoints = values[1];
            stats->m_nTemporaryPsiPoints = values[2];
            stats->m_nMaxPsiPoints = values[3];
        }
    }
    if ((flags & kInfoAbilityList) && !ReadInfoAbilityList(creature)) {
        return 0;
    }
    CQVCArea* area = CurrentArea();
    // Runs last, after each announced block was read without failure. A record about a creature
    // other than the controlled one makes it the controlled one, unless the area has a mini-game.
    // With no current area the switch still happens. Its result is ignored.
    if (id != App()->GetPlayerCreatureId() && (area == nullptr || area->m_pMiniGame == nullptr)) {
        HandleServerToPlayerCreatureUpdate_ControlObject(id);
    }
    return 1;
}

// Reads the fixed part, stores it, then reads a level-up part that is present only if the flag
// says so. The fixed part stays applied even if the level-up part turns out to be cut. The caller
// must have checked App().
int CQVCMessage::ReadInfoGeneral(CQVCCreature* creature) {
    CQVCCreatureStats* stats = creature != nullptr ? creature->m_pStats : nullptr;
    const int16_t armourClass = ReadSHORT();
    const uint32_t gold = ReadDWORD();
    const uint32_t components = ReadDWORD();
    const uint32_t chemicals = ReadDWORD();
    const int32_t spare = ReadINT();
    const int canLevelUp = ReadBOOL();
    const uint32_t experience = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    if (stats != nullptr) {
        stats->m_nArmourClass = armourClass;
        stats->m_nExperience = experience;
    }
    if (creature != nullptr) {
        creature->m_nGold = gold;
        creature->m_nItemComponents = components;
        creature->m_nChemicals = chemicals;
        creature->m_nInfoSpare = spare;
    }
    // This part is on the wire only when the flag equals 1; reading it otherwise would eat into
    // the next block.
    if (canLevelUp == 1) {
        const uint16_t points = ReadWORD();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats != nullptr) {
            stats->m_nSkillPoints = static_cast<int16_t>(points);
        }
        const int count = SkillCount();
        // One byte per rules skill is read whatever the stats can hold; ranks from kMaxSkills on
        // are consumed and dropped.
        for (int i = 0; i < count; ++i) {
            const int8_t rank = ReadCHAR();
            if (MessageReadOverflow()) {
                return 0;
            }
            if (stats != nullptr && i < CQVCCreatureStats::kMaxSkills) {
                stats->m_nSkillRank[i] = rank;
            }
        }
        const uint8_t package = ReadBYTE();
        ReadBYTE();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats != nullptr) {
            stats->m_nStartingPackage = package;
        }
    }
    // Called for either value of the flag, so a record without a level-up also reaches the GUI and
    // can end the mode.
    if (CGuiInGame* gui = App()->GetInGameGui()) {
        gui->SetLevelUpMode(canLevelUp);
    }
    return 1;
}

// Turns one word of state bits into creature flags and raises a feedback message for each mode
// that changed.
int CQVCMessage::ReadInfoPlayerState(CQVCCreature* creature) {
    const uint16_t state = ReadWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    // The table below takes addresses of the creature's fields, so it cannot be built without a
    // creature. The word is already read, which makes this a success.
    if (creature == nullptr) {
        return 1;
    }
    // Ties a state bit to the creature flag it sets and to the feedback numbers for switching on
    // and off.
    struct Row {
        uint16_t m_nBit;
        int32_t* m_pFlag;
        uint16_t m_nOn;
        uint16_t m_nOff;
    };
    const Row rows[] = {
        {0x0001, &creature->m_bDetectMode, 83, 84},    {0x0004, &creature->m_bCombatMode[1], 87, 88},
        {0x0008, &creature->m_bCombatMode[2], 89, 90}, {0x0010, &creature->m_bCombatMode[3], 91, 92},
        {0x0040, &creature->m_bCombatMode[6], 166, 167}, {0x0020, &creature->m_bCombatMode[5], 168, 169},
    };
    // Feedback depends on the old flag, so the comparison has to come before the store. With both
    // flags at 0, a state of 0x0005 raises 83 and 87; the same word again raises nothing; a
    // following 0x0001 raises only 88.
    for (const Row& row : rows) {
        const int on = (state & row.m_nBit) != 0;
        if (on && *row.m_pFlag == 0) {
            RaiseCreatureFeedback(creature, row.m_nOn);
        } else if (!on && *row.m_pFlag == 1) {
            RaiseCreatureFeedback(creature, row.m_nOff);
        }
        *row.m_pFlag = on;
    }
    // These bits are simply copied, without feedback on a change.
    creature->m_bSpeedLimited = (state & 0x0080) != 0;
    creature->SetSpecialWalkAnimation((state & 0x0100) != 0 ? 1 : 0);
    creature->m_bDisguised = (state & 0x0400) != 0;
    creature->m_bTakesOrders = (state & 0x0800) != 0;
    creature->m_bExcited = (state & 0x1000) != 0;
    return 1;
}

// Collects the changes to both power lists first and applies them afterwards. On the wire each
// slot sends its removals and then its additions, slot 0 before slot 1.
int CQVCMessage::ReadInfoKnownPowers(CQVCCreature* creature) {
    CQVCCreatureStats* stats = creature != nullptr ? creature->m_pStats : nullptr;
    std::vector<uint32_t> removed[2];
    std::vector<uint32_t> added[2];
    for (int slot = 0; slot < 2; ++slot) {
        for (std::vector<uint32_t>* list : {&removed[slot], &added[slot]}) {
            const uint16_t count = ReadWORD();
            // The overflow test in the condition stops a large count from a cut block from filling
            // the list with values that were never sent.
            for (int i = 0; i < count && !MessageReadOverflow(); ++i) {
                list->push_back(ReadDWORD());
            }
        }
    }
    // Nothing of a cut block is applied.
    if (MessageReadOverflow()) {
        return 0;
    }
    if (stats == nullptr) {
        return 1;
    }
    // Removals go first, so a power named in both lists of a slot ends up known.
    for (uint8_t slot = 0; slot < 2; ++slot) {
        for (uint32_t power : removed[slot]) {
            stats->RemoveKnownSpell(slot, power);
        }
        for (uint32_t power : added[slot]) {
            stats->AddKnownSpell(slot, power);
        }
    }
    // Runs once, after both slots are up to date, and also when the lists were empty.
    stats->PayoutPowerAchievements();
    return 1;
}

// Reads a list of feat changes and then a list of remaining uses. Both are applied entry by entry,
// so entries ahead of a cut stay in effect. Without stats the entries are still consumed.
int CQVCMessage::ReadInfoFeats(CQVCCreatureStats* stats) {
    const uint16_t count = ReadWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const char operation = static_cast<char>(ReadCHAR());
        const uint16_t feat = ReadWORD();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats == nullptr) {
            continue;
        }
        switch (operation) {
            case 'A':
                // The test keeps a feat that is sent again from being added twice; bonus feats are
                // guarded the same way below.
                if (!stats->FeatAcquired(feat, 0)) {
                    stats->AddFeat(feat);
                }
                break;
            case 'B':
                if (!stats->HasBonusFeat(feat)) {
                    stats->AddBonusFeat(feat);
                }
                break;
            case 'X':
                stats->RemoveBonusFeat(feat);
                break;
            // Any letter other than A, B and X removes the ordinary feat, so a new operation needs
            // its own case ahead of this one.
            default:
                stats->RemoveFeat(feat);
                break;
        }
    }
    const uint16_t uses = ReadWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    // Uses come after the feat changes, so a feat added by this record can get its count in the
    // same record.
    for (int i = 0; i < uses; ++i) {
        const uint16_t feat = ReadWORD();
        const uint8_t left = ReadBYTE();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats != nullptr) {
            stats->SetFeatRemainingUses(feat, left);
        }
    }
    return 1;
}

// Steps over the action list without keeping any of it. Its whole task is to consume the right
// length per entry, which depends on the operation and, for 'A', on the action type.
int CQVCMessage::ReadInfoActions() {
    const uint8_t count = ReadBYTE();
    if (MessageReadOverflow()) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const char operation = static_cast<char>(ReadCHAR());
        switch (operation) {
            case 'A': {
                const uint16_t type = ReadWORD();
                ReadWORD();
                // Types 0 and 2 carry a position but no object id. Types 4 and 19 carry an id, a
                // position and a further dword, type 12 an id and a position, and the remaining
                // types just an id.
                if (type != 0 && type != 2) {
                    ReadOBJECTIDClient();
                }
                if (type == 0 || type == 2 || type == 4 || type == 12 || type == 19) {
                    ReadVector();
                }
                if (type == 4 || type == 19) {
                    ReadDWORD();
                }
                break;
            }
            case 'S':
            case 'U':
                ReadWORD();
                ReadWORD();
                ReadOBJECTIDClient();
                break;
            case 'D':
                ReadWORD();
                ReadWORD();
                break;
            // An operation without a case has no body here; only its letter is consumed.
            default:
                break;
        }
        if (MessageReadOverflow()) {
            return 0;
        }
    }
    return 1;
}

int CQVCMessage::ReadInfoVisibility(CQVCCreature* creature) {
    if (creature == nullptr) {
        return 0;
    }
    // A reference to the creature's own list, so the removals and additions below change it
    // directly and as they are read.
    std::vector<CQVVisibilityNode>& list = creature->m_aVisibleCreatures;
    const uint32_t removals = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    for (uint32_t i = 0; i < removals; ++i) {
        const uint64_t id = ReadOBJECTIDClient();
        if (MessageReadOverflow()) {
            return 0;
        }
        // Searches from the back and stops at the first match, so the erase cannot disturb the
        // rest of the loop. An id that is not in the list is ignored.
        for (size_t k = list.size(); k-- > 0;) {
            if (list[k].m_nObjectId == id) {
                list.erase(list.begin() + static_cast<long>(k));
                break;
            }
        }
    }
    const uint32_t additions = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    for (uint32_t i = 0; i < additions; ++i) {
        const uint64_t id = ReadOBJECTIDClient();
        const int first = ReadBOOL();
        const int second = ReadBOOL();
        const int third = ReadBOOL();
        if (MessageReadOverflow()) {
            return 0;
        }
        // The first value implies the second: it sets 0x03, which includes the 0x01 that the
        // second sets alone. The third adds 0x10 independently. First and third together give
        // 0x13.
        const uint8_t bits = static_cast<uint8_t>((first ? 0x03 : (second ? 0x01 : 0)) | (third ? 0x10 : 0));
        CQVVisibilityNode* node = nullptr;
        for (CQVVisibilityNode& seen : list) {
            if (seen.m_nObjectId == id) {
                node = &seen;
                break;
            }
        }
        if (node != nullptr) {
            // 0xEC clears just the three bits that this record controls (0x13) and keeps the
            // others. Old flags of 0x17 with new bits 0x01 become 0x04 | 0x01 = 0x05.
            node->m_nFlags = static_cast<uint8_t>((node->m_nFlags & 0xEC) | bits);
        } else {
            // A new node is added only when the id was not found, which keeps one node per
            // creature. Adding may move the vector's storage, so the pointer is taken afterwards
            // and must not be kept past this pass.
            list.emplace_back(id, bits);
            node = &list.back();
        }
        creature->UpdateRelativePerception(*node);
    }
    return 1;
}

// Applies a list of operations to the creature's spell-like abilities: 'S' sets the size of the
// list and 'U' fills one entry. An entry must therefore be preceded by a size that covers it.
int CQVCMessage::ReadInfoAbilityList(CQVCCreature* creature) {
    const uint16_t count = ReadWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const uint8_t operation = ReadBYTE();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (operation == 'S') {
            const uint16_t size = ReadWORD();
            if (MessageReadOverflow()) {
                return 0;
            }
            if (creature != nullptr) {
                // The list is created on the first size operation that finds none. It has to exist
                // before the resize.
                if (creature->m_pSpellLikeAbilities == nullptr) {
                    creature->CreateNewSpellLikeAbilityList();
                }
                creature->m_pSpellLikeAbilities->resize(size);
            }
        } else if (operation == 'U') {
            const uint16_t index = ReadWORD();
            const int flags = ReadBOOL();
            const uint8_t level = ReadBYTE();
            const uint16_t power = ReadWORD();
            if (MessageReadOverflow()) {
                return 0;
            }
            auto* list = creature != nullptr ? creature->m_pSpellLikeAbilities : nullptr;
            // The entry is already read, so one without a list or with an index past the end is
            // dropped and the stream stays in step. With a size of 3, index 2 is the last one
            // accepted.
            if (list != nullptr && index < list->size()) {
                CQVCCreature::SpellLikeAbility& entry = (*list)[index];
                entry.m_nPowerId = power;
                entry.m_nFlags = static_cast<uint32_t>(flags);
                entry.m_nCasterLevel = level;
            }
        }
    }
    return 1;
}

// ---- Character sheet ----

int CQVCMessage::HandleServerToPlayerUpdate_CharacterSheet() {
    const uint64_t id = ReadOBJECTIDClient();
    if (MessageReadOverflow() || App() == nullptr) {
        return 0;
    }
    // A record for a creature the client does not hold is read and dropped
    // all the same, so that the stream stays in step.
    CQVCCreature* creature = App()->GetCreatureByGameObjectID(id);
    CQVCCreatureStats* stats = creature != nullptr ? creature->m_pStats : nullptr;
    const uint32_t flags = ReadDWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    // The order differs from the player-info record: current scores, modifiers and then base
    // scores, followed by the dexterity adjustment.
    if (flags & kSheetAbilities) {
        uint8_t current[CQVCCreatureStats::kNumAbilities];
        int8_t modifiers[CQVCCreatureStats::kNumAbilities];
        int8_t base[CQVCCreatureStats::kNumAbilities];
        for (uint8_t& value : current) {
            value = ReadBYTE();
        }
        for (int8_t& value : modifiers) {
            value = ReadCHAR();
        }
        for (int8_t& value : base) {
            value = ReadCHAR();
        }
        const int8_t adjustment = ReadCHAR();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats != nullptr) {
            for (int i = 0; i < CQVCCreatureStats::kNumAbilities; ++i) {
                stats->m_nCurrentAbilityScore[i] = current[i];
                stats->m_nAbilityModifier[i] = modifiers[i];
                // The base score was read as a signed byte, and the cast restores its unsigned
                // value: a sent 200 is read as -56 and stored as 200 again.
                stats->m_nAbilityScore[i] = static_cast<uint8_t>(base[i]);
            }
            stats->m_nDexModifierAdjustment = adjustment;
        }
    }
    // Each save has its own flag and a single byte, so a table of flag and member pointer replaces
    // three equal blocks. The table order is the wire order and must not be sorted.
    const struct {
        uint32_t m_nFlag;
        int8_t CQVCCreatureStats::*m_pSave;
    } saves[] = {{kSheetFortitude, &CQVCCreatureStats::m_nFortitudeSave},
                 {kSheetWill, &CQVCCreatureStats::m_nWillSave},
                 {kSheetReflex, &CQVCCreatureStats::m_nReflexSave}};
    for (const auto& save : saves) {
        if (!(flags & save.m_nFlag)) {
            continue;
        }
        const int8_t value = ReadCHAR();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats != nullptr) {
            stats->*save.m_pSave = value;
        }
    }
    if (flags & kSheetExperience) {
        const uint32_t experience = ReadDWORD();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats != nullptr) {
            stats->m_nExperience = experience;
        }
    }
    if (flags & kSheetAttackBonus) {
        const uint8_t bonus = ReadBYTE();
        const int monk = ReadBOOL();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats != nullptr) {
            stats->m_nBaseAttackBonus = bonus;
            stats->m_bUseMonkAttackTables = monk;
        }
    }
    if ((flags & kSheetCombat) && !ReadCombatInformation(stats)) {
        return 0;
    }
    if (flags & kSheetArmourClass) {
        const int16_t armourClass = ReadSHORT();
        if (MessageReadOverflow()) {
            return 0;
        }
        if (stats != nullptr) {
            stats->m_nArmourClass = armourClass;
        }
    }
    if (flags & kSheetSkills) {
        const uint32_t bits = ReadDWORD();
        if (MessageReadOverflow()) {
            return 0;
        }
        const int count = SkillCount();
        // Only skills whose bit is set have data: bits of 0x05 mean one entry for skill 0 and one
        // for skill 2. The limit of 32 is the width of the mask, since shifting a 32-bit value by
        // 32 or more is undefined.
        for (int i = 0; i < count && i < 32; ++i) {
            if (!(bits & (1u << i))) {
                continue;
            }
            const int8_t total = ReadCHAR();
            const int usable = ReadBOOL();
            if (MessageReadOverflow()) {
                return 0;
            }
            if (stats != nullptr && i < CQVCCreatureStats::kMaxSkills) {
                stats->m_nTotalSkillRank[i] = total;
            }
            // Unlike the word in the player-info record, the value here is 0 or 1 for a single
            // skill, so the mask is 1 and the loop index names the skill.
            SetGuiSkillRank(creature, usable ? 1 : 0, 1, static_cast<uint16_t>(i));
        }
    }
    if ((flags & kSheetFeats) && !ReadSheetFeats(stats)) {
        return 0;
    }
    // With no creature the record was still read to its end, but the result tells the caller that
    // nothing was updated.
    return creature != nullptr ? 1 : 0;
}

// Replaces the feats instead of changing them: the old ones are cleared, then an ordinary list and
// a bonus list are read. They are added as they are read, so the clearing must stay ahead of the
// loop.
int CQVCMessage::ReadSheetFeats(CQVCCreatureStats* stats) {
    if (stats != nullptr) {
        stats->ClearFeats();
    }
    for (int list = 0; list < 2; ++list) {
        const uint16_t count = ReadWORD();
        if (MessageReadOverflow()) {
            return 0;
        }
        for (int i = 0; i < count; ++i) {
            const uint16_t feat = ReadWORD();
            if (MessageReadOverflow()) {
                return 0;
            }
            if (stats == nullptr) {
                continue;
            }
            // The first list feeds the ordinary feats and the second the bonus feats. Each is
            // checked against its own kind, so a repeated feat is added once.
            if (list == 0 && !stats->FeatAcquired(feat, 0)) {
                stats->AddFeat(feat);
            } else if (list == 1 && !stats->HasBonusFeat(feat)) {
                stats->AddBonusFeat(feat);
            }
        }
    }
    return 1;
}

// One entry of the combat summary's attack (damage: with the modifier
// type) list.
int CQVCMessage::ReadCombatNode(CCombatInformationNode& node, int damage) {
    node.m_nModifier = ReadCHAR();
    // Attack entries have no type byte, so the flag must match the list being read or each later
    // field shifts by one byte.
    if (damage) {
        node.m_nModifierType = ReadBYTE();
    }
    node.m_nWeaponWield = ReadBYTE();
    // The race byte is sent only after a true value. Without it the race count is stored, which
    // lies outside the indices 0 to count - 1 and so cannot be confused with race 0.
    node.m_nVersusRace = ReadBOOL() ? ReadBYTE() : (g_pRules != nullptr ? g_pRules->m_nNumRaces : 0);
    node.m_nVersusGoodEvil = ReadBOOL() ? ReadBYTE() : 0;
    return MessageReadOverflow() ? 0 : 1;
}

// Builds a fresh summary and hands it to the stats only when it was read completely, so a failed
// read leaves the stats with the summary they had.
int CQVCMessage::ReadCombatInformation(CQVCCreatureStats* stats) {
    CCombatInformation* info = new CCombatInformation();
    info->m_nNumAttacks = ReadBYTE();
    info->m_nOnHandAttackModifier = ReadCHAR();
    info->m_nOnHandDamageModifier = ReadCHAR();
    info->m_nPsiResistance = static_cast<uint8_t>(ReadCHAR());
    // This byte is not stored, but it must be read to reach the penalty that follows it.
    ReadBYTE();
    info->m_nArmourCheckPenalty = ReadBYTE();
    info->m_nUnarmedDamageDice = ReadBYTE();
    info->m_nUnarmedDamageDie = ReadBYTE();
    info->m_nOnHandCriticalRange = ReadBYTE();
    info->m_nOnHandCriticalMultiplier = ReadBYTE();
    info->m_bOffHandWeaponEquipped = static_cast<uint8_t>(ReadBOOL());
    int ok = !MessageReadOverflow();
    // The off-hand fields are on the wire only when the flag just read is set. The overflow test
    // comes first, so that a flag from a cut message is not acted on.
    if (ok && info->m_bOffHandWeaponEquipped) {
        info->m_nOffHandAttackModifier = ReadCHAR();
        info->m_nOffHandDamageModifier = ReadCHAR();
        info->m_nOffHandCriticalRange = ReadBYTE();
        info->m_nOffHandCriticalMultiplier = ReadBYTE();
        ok = !MessageReadOverflow();
    }
    // The first pass reads the attack list and the second the damage list; the loop variable also
    // tells ReadCombatNode whether to expect a modifier type. Once ok is 0 both loops stop.
    for (int damage = 0; ok && damage < 2; ++damage) {
        std::vector<CCombatInformationNode>& list = damage ? info->m_lDamageList : info->m_lAttackList;
        const uint8_t count = ReadBYTE();
        for (int i = 0; ok && i < count; ++i) {
            CCombatInformationNode node;
            ok = ReadCombatNode(node, damage);
            if (ok) {
                list.push_back(node);
            }
        }
    }
    // Without a receiver the summary is freed here. Returning ok keeps the two cases apart: a good
    // read without stats yields 1, so the sheet goes on with its next block, while a failed one
    // yields 0 and ends it.
    if (!ok || stats == nullptr) {
        delete info;
        return ok;
    }
    // From here on the summary is left to the stats; this method must neither delete it nor use it
    // again.
    stats->SetCombatInformation(info);
    return 1;
}
