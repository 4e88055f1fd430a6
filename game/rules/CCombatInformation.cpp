#include "CCombatInformation.h"

#include "CResGFF.h"

namespace {

const uint32_t kAttackNodeStruct = 0;
const uint32_t kDamageNodeStruct = 0;

void SaveList(CResGFF* gff, CResStruct* s, const char* label, const std::vector<CCombatInformationNode>& nodes,
              uint32_t structId, bool withType) {
    CResList list;
    gff->AddList(&list, s, label);
    for (const CCombatInformationNode& node : nodes) {
        CResStruct element;
        gff->AddListElement(&element, &list, structId);
        gff->WriteFieldCHAR(&element, node.m_nModifier, "Modifier");
        if (withType) {
            gff->WriteFieldBYTE(&element, node.m_nModifierType, "ModifierType");
        }
        gff->WriteFieldBYTE(&element, node.m_nWeaponWield, "WeaponWield");
        gff->WriteFieldBYTE(&element, node.m_nVersusGoodEvil, "VersusGoodEvil");
        gff->WriteFieldBYTE(&element, node.m_nVersusRace, "VersusRace");
    }
}

void LoadList(CResGFF* gff, CResStruct* s, const char* label, std::vector<CCombatInformationNode>& nodes,
              bool withType) {
    nodes.clear();
    CResList list;
    if (!gff->GetList(&list, s, label)) {
        return;
    }
    uint32_t count = gff->GetListCount(&list);
    if (count > CCombatInformation::kMaxListEntries) {
        count = CCombatInformation::kMaxListEntries;
    }
    int found = 0;
    for (uint32_t i = 0; i < count; ++i) {
        CResStruct element;
        if (!gff->GetListElement(&element, &list, i)) {
            break;
        }
        CCombatInformationNode node;
        node.m_nModifier = static_cast<int8_t>(gff->ReadFieldCHAR(&element, "Modifier", found));
        if (withType) {
            node.m_nModifierType = gff->ReadFieldBYTE(&element, "ModifierType", found);
        }
        node.m_nWeaponWield = gff->ReadFieldBYTE(&element, "WeaponWield", found);
        node.m_nVersusGoodEvil = gff->ReadFieldBYTE(&element, "VersusGoodEvil", found);
        node.m_nVersusRace = gff->ReadFieldBYTE(&element, "VersusRace", found);
        nodes.push_back(node);
    }
}

}  // namespace

// Storage for the class constants that are taken by reference.
const uint32_t CCombatInformation::kStructId;
const uint32_t CCombatInformation::kMaxListEntries;

CCombatInformation::CCombatInformation()
    : m_nNumAttacks(0),
      m_nOnHandAttackModifier(0),
      m_nOnHandDamageModifier(0),
      m_nOffHandAttackModifier(0),
      m_nOffHandDamageModifier(0),
      m_nPsiResistance(0),
      m_nArcaneSpellFailure(0),
      m_nArmourCheckPenalty(0),
      m_nUnarmedDamageDice(0),
      m_nUnarmedDamageDie(0),
      m_nOnHandCriticalRange(0),
      m_nOnHandCriticalMultiplier(0),
      m_bOffHandWeaponEquipped(0),
      m_nOffHandCriticalRange(0),
      m_nOffHandCriticalMultiplier(0),
      m_nLeftEquip(0),
      m_nRightEquip(0),
      m_nDamageDice(0),
      m_nDamageDie(0) {}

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
    gff->WriteFieldCQelString(&s, m_sLeftString, "LeftString");
    gff->WriteFieldCQelString(&s, m_sRightString, "RightString");
    gff->WriteFieldBYTE(&s, m_nDamageDice, "DamageDice");
    gff->WriteFieldBYTE(&s, m_nDamageDie, "DamageDie");
    SaveList(gff, &s, "AttackList", m_lAttackList, kAttackNodeStruct, false);
    SaveList(gff, &s, "DamageList", m_lDamageList, kDamageNodeStruct, true);
    return 1;
}

int CCombatInformation::LoadData(CResGFF* gff, CResStruct* parent) {
    CResStruct s;
    if (!gff->GetStructFromStruct(&s, parent, "CombatInfo")) {
        return 0;
    }
    int found = 0;
    m_nNumAttacks = gff->ReadFieldBYTE(&s, "NumAttacks", found);
    m_nOnHandAttackModifier = static_cast<int8_t>(gff->ReadFieldCHAR(&s, "OnHandAttackMod", found));
    m_nOnHandDamageModifier = static_cast<int8_t>(gff->ReadFieldCHAR(&s, "OnHandDamageMod", found));
    m_nOffHandAttackModifier = static_cast<int8_t>(gff->ReadFieldCHAR(&s, "OffHandAttackMod", found));
    m_nOffHandDamageModifier = static_cast<int8_t>(gff->ReadFieldCHAR(&s, "OffHandDamageMod", found));
    m_nPsiResistance = gff->ReadFieldBYTE(&s, "PsiResistance", found);
    m_nArcaneSpellFailure = gff->ReadFieldBYTE(&s, "ArcaneSpellFail", found);
    m_nArmourCheckPenalty = gff->ReadFieldBYTE(&s, "ArmorCheckPen", found);
    m_nUnarmedDamageDice = gff->ReadFieldBYTE(&s, "UnarmedDamDice", found);
    m_nUnarmedDamageDie = gff->ReadFieldBYTE(&s, "UnarmedDamDie", found);
    m_nOnHandCriticalRange = gff->ReadFieldBYTE(&s, "OnHandCritRng", found);
    m_nOnHandCriticalMultiplier = gff->ReadFieldBYTE(&s, "OnHandCritMult", found);
    m_bOffHandWeaponEquipped = gff->ReadFieldBYTE(&s, "OffHandWeaponEq", found);
    m_nOffHandCriticalRange = gff->ReadFieldBYTE(&s, "OffHandCritRng", found);
    m_nOffHandCriticalMultiplier = gff->ReadFieldBYTE(&s, "OffHandCritMult", found);
    m_nLeftEquip = gff->ReadFieldDWORD(&s, "LeftEquip", found);
    m_nRightEquip = gff->ReadFieldDWORD(&s, "RightEquip", found);
    m_sLeftString = gff->ReadFieldCQelString(&s, "LeftString", found, CQelString());
    m_sRightString = gff->ReadFieldCQelString(&s, "RightString", found, CQelString());
    m_nDamageDice = gff->ReadFieldBYTE(&s, "DamageDice", found);
    m_nDamageDie = gff->ReadFieldBYTE(&s, "DamageDie", found);
    LoadList(gff, &s, "AttackList", m_lAttackList, false);
    LoadList(gff, &s, "DamageList", m_lDamageList, true);
    return 1;
}

namespace {

bool CombatNodesEqual(const std::vector<CCombatInformationNode>& a, const std::vector<CCombatInformationNode>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].m_nModifier != b[i].m_nModifier || a[i].m_nModifierType != b[i].m_nModifierType ||
            a[i].m_nWeaponWield != b[i].m_nWeaponWield || a[i].m_nVersusGoodEvil != b[i].m_nVersusGoodEvil ||
            a[i].m_nVersusRace != b[i].m_nVersusRace) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool CCombatInformation::operator==(const CCombatInformation& o) const {
    return m_nNumAttacks == o.m_nNumAttacks && m_nOnHandAttackModifier == o.m_nOnHandAttackModifier &&
           m_nOnHandDamageModifier == o.m_nOnHandDamageModifier &&
           m_nOffHandAttackModifier == o.m_nOffHandAttackModifier &&
           m_nOffHandDamageModifier == o.m_nOffHandDamageModifier && m_nPsiResistance == o.m_nPsiResistance &&
           m_nArcaneSpellFailure == o.m_nArcaneSpellFailure && m_nArmourCheckPenalty == o.m_nArmourCheckPenalty &&
           m_nUnarmedDamageDice == o.m_nUnarmedDamageDice && m_nUnarmedDamageDie == o.m_nUnarmedDamageDie &&
           m_nOnHandCriticalRange == o.m_nOnHandCriticalRange &&
           m_nOnHandCriticalMultiplier == o.m_nOnHandCriticalMultiplier &&
           m_bOffHandWeaponEquipped == o.m_bOffHandWeaponEquipped &&
           m_nOffHandCriticalRange == o.m_nOffHandCriticalRange &&
           m_nOffHandCriticalMultiplier == o.m_nOffHandCriticalMultiplier && CombatNodesEqual(m_lAttackList, o.m_lAttackList) &&
           CombatNodesEqual(m_lDamageList, o.m_lDamageList);
}
