/*
 * Moves a creature's combat summary to and from a GFF struct, and defines how two summaries are
 * copied and compared. SaveData and LoadData mirror each other field by field through the same
 * labels; the two modifier lists go through SaveCombatNodes and LoadCombatNodes, and plain numbers
 * load through the ReadCombat helpers, which keep the current value when a field is missing.
 * Assignment and comparison cover one shared set of fields that leaves out the texts and the
 * damage dice and die, so two records that compare equal can still save different data.
 */
#include "CCombatInformation.h"

#include "CQVRules.h"
#include "CResGFF.h"

namespace {

// Writes one list element per node in vector order, so positions survive a save and load. An empty
// vector still adds the list, with no elements.
void SaveCombatNodes(CResGFF* gff, CResStruct* s, const char* label, const std::vector<CCombatInformationNode>& nodes,
                     uint32_t structId, bool withType) {
    CResList list;
    gff->AddList(&list, s, label);
    for (const CCombatInformationNode& node : nodes) {
        CResStruct element;
        gff->AddListElement(&element, &list, structId);
        gff->WriteFieldCHAR(&element, node.m_nModifier, "Modifier");
        // The type is written for the damage list and left out for the attack list.
        // LoadCombatNodes has to get the same flag for the same label, or a stored type would be
        // ignored and stay 0.
        if (withType) {
            gff->WriteFieldBYTE(&element, node.m_nModifierType, "ModifierType");
        }
        gff->WriteFieldBYTE(&element, node.m_nWeaponWield, "WeaponWield");
        gff->WriteFieldBYTE(&element, node.m_nVersusGoodEvil, "VersusGoodEvil");
        gff->WriteFieldBYTE(&element, node.m_nVersusRace, "VersusRace");
    }
}

// Appends the stored nodes; the list never grows past the cap.
void LoadCombatNodes(CResGFF* gff, CResStruct* s, const char* label, std::vector<CCombatInformationNode>& nodes,
                     bool withType) {
    CResList list;
    if (!gff->GetList(&list, s, label)) {
        return;
    }
    const uint32_t count = gff->GetListCount(&list);
    int found = 0;
    // The size test counts nodes that were in the vector before the call. With 250 nodes held and
    // 10 stored, 6 are appended and the other 4 are dropped; a full vector reads nothing.
    for (uint32_t i = 0; i < count && nodes.size() < CCombatInformation::kMaxListEntries; ++i) {
        CResStruct element;
        // An element that can't be fetched ends the list, but the nodes appended before it stay.
        if (!gff->GetListElement(&element, &list, i)) {
            break;
        }
        CCombatInformationNode node;
        // Plain char is unsigned on some platforms, so the cast brings back the sign: a stored
        // byte 0xFF becomes -1, not 255.
        node.m_nModifier = static_cast<int8_t>(gff->ReadFieldCHAR(&element, "Modifier", found));
        if (withType) {
            node.m_nModifierType = gff->ReadFieldBYTE(&element, "ModifierType", found);
        }
        node.m_nWeaponWield = gff->ReadFieldBYTE(&element, "WeaponWield", found);
        node.m_nVersusGoodEvil = gff->ReadFieldBYTE(&element, "VersusGoodEvil", found);
        // A node stored without a race gets the any-race value instead of 0, which would be read
        // as a race number whenever the rules have races.
        node.m_nVersusRace = gff->ReadFieldBYTE(&element, "VersusRace", found, CCombatInformationNode::AnyRace());
        nodes.push_back(node);
    }
}

// Passes the current value as the default, so a missing field leaves it as it was. The found flag
// is needed for the call but not looked at.
void ReadCombatByte(CResGFF* gff, CResStruct* s, const char* label, uint8_t& value) {
    int found = 0;
    value = gff->ReadFieldBYTE(s, label, found, value);
}

// Signed form of ReadCombatByte. The value passes through char as the default and back to int8_t,
// so a kept -5 is still -5 where char is unsigned.
void ReadCombatChar(CResGFF* gff, CResStruct* s, const char* label, int8_t& value) {
    int found = 0;
    value = static_cast<int8_t>(gff->ReadFieldCHAR(s, label, found, static_cast<char>(value)));
}

// Used for the two equipped weapon ids. In a freshly built record a missing id therefore stays
// kNoObject instead of turning into 0.
void ReadCombatDword(CResGFF* gff, CResStruct* s, const char* label, uint32_t& value) {
    int found = 0;
    value = gff->ReadFieldDWORD(s, label, found, value);
}

// Compares by position, so the same two nodes in swapped order count as a difference. The length
// test comes first, which also keeps b[i] in range in the loop.
bool CombatNodeListsDiffer(const std::vector<CCombatInformationNode>& a, const std::vector<CCombatInformationNode>& b) {
    if (a.size() != b.size()) {
        return true;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i]) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Storage for the class constants that are taken by reference.
const uint32_t CCombatInformation::kStructId;
const uint32_t CCombatInformation::kAttackNodeStructId;
const uint32_t CCombatInformation::kDamageNodeStructId;
const uint32_t CCombatInformation::kMaxListEntries;
const uint32_t CCombatInformation::kNoObject;

// Runs for each new node, as the default of m_nVersusRace. The count is stored in the node at that
// moment: a node built before the rules exist holds 0 and isn't updated later.
uint8_t CCombatInformationNode::AnyRace() {
    return g_pRules != nullptr ? g_pRules->m_nNumRaces : 0;
}

// Compares the type for attack nodes too, although the attack list is saved without it. An attack
// node with a nonzero type would differ from itself after a save and load.
bool CCombatInformationNode::operator!=(const CCombatInformationNode& o) const {
    return m_nModifier != o.m_nModifier || m_nModifierType != o.m_nModifierType ||
           m_nWeaponWield != o.m_nWeaponWield || m_nVersusGoodEvil != o.m_nVersusGoodEvil ||
           m_nVersusRace != o.m_nVersusRace;
}

// Starts with an unarmed roll of 1 die of 4, critical multipliers of 2 and no weapons in hand.
// These values matter beyond construction, since LoadData into a new record keeps them for the
// scalars missing from the struct.
CCombatInformation::CCombatInformation()
    : m_nNumAttacks(0),
      m_nOnHandAttackModifier(0),
      m_nOnHandDamageModifier(0),
      m_nOffHandAttackModifier(0),
      m_nOffHandDamageModifier(0),
      m_nPsiResistance(0),
      m_nArcaneSpellFailure(0),
      m_nArmourCheckPenalty(0),
      m_nUnarmedDamageDice(1),
      m_nUnarmedDamageDie(4),
      m_nOnHandCriticalRange(0),
      m_nOnHandCriticalMultiplier(2),
      m_bOffHandWeaponEquipped(0),
      m_nOffHandCriticalRange(0),
      m_nOffHandCriticalMultiplier(2),
      m_nRightEquip(kNoObject),
      m_nLeftEquip(kNoObject),
      m_nDamageDice(0),
      m_nDamageDie(0) {}

// A copy is a default record with the compared fields assigned, so that a
// copy and an assignment agree.
CCombatInformation::CCombatInformation(const CCombatInformation& other) : CCombatInformation() {
    *this = other;
}

// The field set here has to match operator!=, or a record could differ from the one just assigned
// to it. A target whose damage dice is 2 keeps that 2 whatever the source holds, and a
// copy-constructed record has 0 there.
CCombatInformation& CCombatInformation::operator=(const CCombatInformation& o) {
    if (this == &o) {
        return *this;
    }
    m_nNumAttacks = o.m_nNumAttacks;
    m_nOnHandAttackModifier = o.m_nOnHandAttackModifier;
    m_nOnHandDamageModifier = o.m_nOnHandDamageModifier;
    m_nOffHandAttackModifier = o.m_nOffHandAttackModifier;
    m_nOffHandDamageModifier = o.m_nOffHandDamageModifier;
    m_nPsiResistance = o.m_nPsiResistance;
    m_nArcaneSpellFailure = o.m_nArcaneSpellFailure;
    m_nArmourCheckPenalty = o.m_nArmourCheckPenalty;
    m_nUnarmedDamageDice = o.m_nUnarmedDamageDice;
    m_nUnarmedDamageDie = o.m_nUnarmedDamageDie;
    m_nOnHandCriticalRange = o.m_nOnHandCriticalRange;
    m_nOnHandCriticalMultiplier = o.m_nOnHandCriticalMultiplier;
    m_bOffHandWeaponEquipped = o.m_bOffHandWeaponEquipped;
    m_nOffHandCriticalRange = o.m_nOffHandCriticalRange;
    m_nOffHandCriticalMultiplier = o.m_nOffHandCriticalMultiplier;
    m_nRightEquip = o.m_nRightEquip;
    m_nLeftEquip = o.m_nLeftEquip;
    // Replaces both lists as a whole, whereas LoadData adds to what is already there.
    m_lAttackList = o.m_lAttackList;
    m_lDamageList = o.m_lDamageList;
    return *this;
}

// The scalars are tested before the lists, so the node-by-node walk is reached only when all of
// them match. A change in just the texts or the damage dice and die goes unnoticed by a caller
// that uses this to detect changes.
bool CCombatInformation::operator!=(const CCombatInformation& o) const {
    return m_nNumAttacks != o.m_nNumAttacks || m_nOnHandAttackModifier != o.m_nOnHandAttackModifier ||
           m_nOnHandDamageModifier != o.m_nOnHandDamageModifier ||
           m_nOffHandAttackModifier != o.m_nOffHandAttackModifier ||
           m_nOffHandDamageModifier != o.m_nOffHandDamageModifier || m_nPsiResistance != o.m_nPsiResistance ||
           m_nArcaneSpellFailure != o.m_nArcaneSpellFailure || m_nArmourCheckPenalty != o.m_nArmourCheckPenalty ||
           m_nUnarmedDamageDice != o.m_nUnarmedDamageDice || m_nUnarmedDamageDie != o.m_nUnarmedDamageDie ||
           m_nOnHandCriticalRange != o.m_nOnHandCriticalRange ||
           m_nOnHandCriticalMultiplier != o.m_nOnHandCriticalMultiplier ||
           m_bOffHandWeaponEquipped != o.m_bOffHandWeaponEquipped ||
           m_nOffHandCriticalRange != o.m_nOffHandCriticalRange ||
           m_nOffHandCriticalMultiplier != o.m_nOffHandCriticalMultiplier || m_nRightEquip != o.m_nRightEquip ||
           m_nLeftEquip != o.m_nLeftEquip || CombatNodeListsDiffer(m_lAttackList, o.m_lAttackList) ||
           CombatNodeListsDiffer(m_lDamageList, o.m_lDamageList);
}

// Both gff and parent must be usable here. The labels are the stored format and some are shorter
// than or spelled unlike the members, such as "ArmorCheckPen"; LoadData looks fields up by the
// same strings, so change both together.
int CCombatInformation::SaveData(CResGFF* gff, CResStruct* parent) const {
    CResStruct s;
    gff->AddStructToStruct(&s, parent, "CombatInfo", kStructId);
    gff->WriteFieldBYTE(&s, m_nNumAttacks, "NumAttacks");
    gff->WriteFieldCHAR(&s, m_nOnHandAttackModifier, "OnHandAttackMod");
    gff->WriteFieldCHAR(&s, m_nOnHandDamageModifier, "OnHandDamageMod");
    gff->WriteFieldCHAR(&s, m_nOffHandAttackModifier, "OffHandAttackMod");
    gff->WriteFieldCHAR(&s, m_nOffHandDamageModifier, "OffHandDamageMod");
    gff->WriteFieldBYTE(&s, m_nPsiResistance, "PsiResistance");
    gff->WriteFieldBYTE(&s, m_nArcaneSpellFailure, "ArcaneSpellFail");
    gff->WriteFieldBYTE(&s, m_nArmourCheckPenalty, "ArmorCheckPen");
    gff->WriteFieldBYTE(&s, m_nUnarmedDamageDice, "UnarmedDamDice");
    gff->WriteFieldBYTE(&s, m_nUnarmedDamageDie, "UnarmedDamDie");
    gff->WriteFieldBYTE(&s, m_nOnHandCriticalRange, "OnHandCritRng");
    gff->WriteFieldBYTE(&s, m_nOnHandCriticalMultiplier, "OnHandCritMult");
    gff->WriteFieldBYTE(&s, m_bOffHandWeaponEquipped, "OffHandWeaponEq");
    gff->WriteFieldBYTE(&s, m_nOffHandCriticalRange, "OffHandCritRng");
    gff->WriteFieldBYTE(&s, m_nOffHandCriticalMultiplier, "OffHandCritMult");
    gff->WriteFieldDWORD(&s, m_nLeftEquip, "LeftEquip");
    gff->WriteFieldDWORD(&s, m_nRightEquip, "RightEquip");
    // From here to "DamageDie" the fields are ones that assignment skips. Saving a
    // copy-constructed record therefore writes its default texts and zero dice, not those of the
    // source.
    gff->WriteFieldCQelString(&s, m_sLeftString, "LeftString");
    gff->WriteFieldCQelString(&s, m_sRightString, "RightString");
    gff->WriteFieldBYTE(&s, m_nDamageDice, "DamageDice");
    gff->WriteFieldBYTE(&s, m_nDamageDie, "DamageDie");
    // The two lists carry different element struct ids, and only the damage list stores the
    // modifier type.
    SaveCombatNodes(gff, &s, "AttackList", m_lAttackList, kAttackNodeStructId, false);
    SaveCombatNodes(gff, &s, "DamageList", m_lDamageList, kDamageNodeStructId, true);
    return 1;
}

// The early return comes before any member is written. On a record that is used again, clear the
// lists first if they should hold just the stored nodes: loading a struct with 3 attack nodes
// twice leaves 6.
int CCombatInformation::LoadData(CResGFF* gff, CResStruct* parent) {
    CResStruct s;
    if (gff == nullptr || !gff->GetStructFromStruct(&s, parent, "CombatInfo")) {
        return 0;
    }
    ReadCombatByte(gff, &s, "NumAttacks", m_nNumAttacks);
    ReadCombatChar(gff, &s, "OnHandAttackMod", m_nOnHandAttackModifier);
    ReadCombatChar(gff, &s, "OnHandDamageMod", m_nOnHandDamageModifier);
    ReadCombatChar(gff, &s, "OffHandAttackMod", m_nOffHandAttackModifier);
    ReadCombatChar(gff, &s, "OffHandDamageMod", m_nOffHandDamageModifier);
    ReadCombatByte(gff, &s, "PsiResistance", m_nPsiResistance);
    ReadCombatByte(gff, &s, "ArcaneSpellFail", m_nArcaneSpellFailure);
    ReadCombatByte(gff, &s, "ArmorCheckPen", m_nArmourCheckPenalty);
    ReadCombatByte(gff, &s, "UnarmedDamDice", m_nUnarmedDamageDice);
    ReadCombatByte(gff, &s, "UnarmedDamDie", m_nUnarmedDamageDie);
    ReadCombatByte(gff, &s, "OnHandCritRng", m_nOnHandCriticalRange);
    ReadCombatByte(gff, &s, "OnHandCritMult", m_nOnHandCriticalMultiplier);
    ReadCombatByte(gff, &s, "OffHandWeaponEq", m_bOffHandWeaponEquipped);
    ReadCombatByte(gff, &s, "OffHandCritRng", m_nOffHandCriticalRange);
    ReadCombatByte(gff, &s, "OffHandCritMult", m_nOffHandCriticalMultiplier);
    ReadCombatDword(gff, &s, "LeftEquip", m_nLeftEquip);
    ReadCombatDword(gff, &s, "RightEquip", m_nRightEquip);
    int found = 0;
    // The default is an empty string rather than the current text, so a text left from an earlier
    // load doesn't survive a missing field.
    m_sLeftString = gff->ReadFieldCQelString(&s, "LeftString", found, CQelString());
    m_sRightString = gff->ReadFieldCQelString(&s, "RightString", found, CQelString());
    // No default is passed for these two, so unlike the scalars above they drop to 0 when missing.
    m_nDamageDice = gff->ReadFieldBYTE(&s, "DamageDice", found);
    m_nDamageDie = gff->ReadFieldBYTE(&s, "DamageDie", found);
    // A missing list leaves its vector untouched and isn't reported; the result is still 1.
    LoadCombatNodes(gff, &s, "AttackList", m_lAttackList, false);
    LoadCombatNodes(gff, &s, "DamageList", m_lDamageList, true);
    return 1;
}
