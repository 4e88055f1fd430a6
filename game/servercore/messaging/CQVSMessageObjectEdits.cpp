// The reader of the developer's object edits (major 5 minor 1): items and
// summons placed, objects deleted and creature looks changed. Every edit
// acts only while the server's debug mode is on.
#include "C2DA.h"
#include "CGameEffect.h"
#include "CGameObjectArray.h"
#include "CPathfindInformation.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSItem.h"
#include "CQVSMessage.h"
#include "CQVSModule.h"
#include "CQVSPlayer.h"
#include "CQelResMan.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CTwoDimArrays.h"
#include "QelNames.h"

namespace {

using H = CQVSEffectListHandler;

// Reads one letter from the message and hands the rest to the edit it names. The edits share the
// message's read position, so each must take its fields in the order they were sent, even those it
// does not use. No change is applied until the body check after the last read has passed. A result
// of 1 means the edit was accepted and 0 that it was refused or unknown; an accepted edit may
// still have changed nothing, for instance for a colour kind without a byte.
const uint8_t kMinorEdit = 1;
const uint16_t kObjectEditsResTypeItem = 2025;
const int32_t kEditMovementRate = 7;

CServerQelAppInternal* ObjectEditsServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Gives null both for an id that finds nothing and for a game object that is not a server object,
// so callers need a single test.
CQVSObject* ObjectEditsServerObject(uint64_t id) {
    CGameObject* object = ObjectEditsServer()->GetGameObject(id);
    return object != nullptr ? object->AsQVSObject() : nullptr;
}

CQVSCreature* ServerCreature(uint64_t id) {
    CQVSObject* object = ObjectEditsServerObject(id);
    return object != nullptr ? object->AsQVSCreature() : nullptr;
}

// Tells whether the message was read without either error flag. It is asked after the last field
// so that it covers all the reads of an edit.
int ObjectEditsBodySound(CQVSMessage& m) {
    return !m.MessageReadOverflow() && !m.MessageReadUnderflow();
}

// The three reads are separate statements because C++ does not fix the order in which function
// arguments are evaluated; as arguments of one call, x, y and z could be swapped.
Vector ObjectEditsReadPoint(CQVSMessage& m) {
    Vector v;
    v.x = m.ReadFLOAT();
    v.y = m.ReadFLOAT();
    v.z = m.ReadFLOAT();
    return v;
}

// The appearance byte sent under change bit bit of the appearance update;
// null for a bit that names none.
uint8_t* AppearanceByte(CQVSCreatureStats* stats, uint32_t bit) {
    // The bits are those of the 'P' record, but only seven of its bytes can be edited. The pointer
    // leads straight into the stats, so writing through it changes the creature.
    switch (bit) {
        case 0x2:
            return &stats->m_nPhenotype;
        case 0x4:
            return &stats->m_nGender;
        case 0x8:
            return &stats->m_nColourSkin;
        case 0x10:
            return &stats->m_nColourHair;
        case 0x20:
            return &stats->m_nColourTattoo1;
        case 0x40:
            return &stats->m_nColourTattoo2;
        case 0x80:
            return &stats->m_nAppearanceHead;
        default:
            return nullptr;
    }
}

// Does nothing, and reports nothing, when the creature is null, has no stats or the bit names no
// byte.
void SetAppearanceByte(CQVSCreature* creature, uint32_t bit, uint8_t value) {
    uint8_t* byte = creature != nullptr && creature->m_pStats != nullptr ? AppearanceByte(creature->m_pStats, bit)
                                                                          : nullptr;
    if (byte != nullptr) {
        *byte = value;
    }
}

// Places a new item from a template at the given point in the module's area. Nothing is created
// unless the name is well formed and the template exists.
int EditCreateItem(CQVSMessage& m) {
    // The id, like the two bytes after the variation, is read only to bring the read position to
    // the next field.
    m.ReadOBJECTIDServer();
    const Vector point = ObjectEditsReadPoint(m);
    const uint8_t variation = m.ReadBYTE();
    m.ReadBYTE();
    m.ReadBYTE();
    const CResRef name = m.ReadCResRef();
    // The module may be used without a test because HandlePlayerToServerGameObjectUpdate has
    // already refused the message if there is none.
    CQVSArea* area = ObjectEditsServer()->GetModule()->GetArea();
    if (!ObjectEditsBodySound(m) || area == nullptr || !QelIsResourceName(name.GetResRefStr()) ||
        g_pQelResMan == nullptr || !g_pQelResMan->Exists(name, kObjectEditsResTypeItem, nullptr)) {
        return 0;
    }
    CQVSItem* item = new CQVSItem();
    // Until it is added to the area the item belongs to this function, so a failed load has to
    // delete it.
    if (!item->LoadFromTemplate(name)) {
        delete item;
        return 0;
    }
    // Zero keeps the variation that came with the template.
    if (variation != 0) {
        item->m_nModelVariation = variation;
    }
    item->SetPosition(point, 1, 0, 0);
    item->AddToArea(area, point.x, point.y, point.z, 1);
    return 1;
}

// Serves both summoning letters, which differ only in the effect type. The summoning itself is
// left to the effect, which is applied to the player's own object; without such an object the edit
// is refused.
int EditSummon(CQVSMessage& m, CQVSPlayer* player, uint16_t type) {
    const uint64_t id = m.ReadOBJECTIDServer();
    const Vector point = ObjectEditsReadPoint(m);
    const CQelString name = m.ReadCQelString();
    CQVSObject* summoner = player->GetGameObject();
    // The template goes to the resource manager: only a resource name does.
    if (!ObjectEditsBodySound(m) || summoner == nullptr || !QelIsResourceName(name)) {
        return 0;
    }
    CGameEffect* summon = new CGameEffect(1);
    summon->m_nType = type;
    summon->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    // The effect carries its arguments by slot: the id as object 0, the point as floats 0 to 2 and
    // the template name as string 0.
    summon->SetObjectID(0, id);
    summon->SetFloat(0, point.x);
    summon->SetFloat(1, point.y);
    summon->SetFloat(2, point.z);
    summon->SetString(0, name);
    summoner->ApplyEffect(summon, 0, 0);
    return 1;
}

// The module, its areas and the player's own creature stay: deleting them
// would pull the world out from under the game. An item is destroyed at
// once; any other object goes the way a script's destruction takes it.
int EditDelete(CQVSMessage& m, CQVSPlayer* player) {
    const uint64_t id = m.ReadOBJECTIDServer();
    // The id is looked up only if the message was read whole, so a damaged one ends in the null
    // case below.
    CQVSObject* object = ObjectEditsBodySound(m) ? ObjectEditsServerObject(id) : nullptr;
    if (object == nullptr || object->m_nObjectType == CGameObject::OBJECT_TYPE_MODULE ||
        object->m_nObjectType == CGameObject::OBJECT_TYPE_AREA || object == player->GetGameObject()) {
        return 0;
    }
    if (CQVSItem* item = object->AsQVSItem()) {
        delete item;
        return 1;
    }
    CServerAIMaster* master = ObjectEditsServer()->m_pServerAIMaster;
    if (master == nullptr) {
        return 0;
    }
    // The player's object counts as the one who acts. If the player has none, the target stands as
    // its own actor.
    const uint64_t actor = player->GetGameObject() != nullptr ? player->GetGameObject()->m_idSelf : id;
    master->AddEventDeltaTime(0, 0, actor, id, CServerAIMaster::EVENT_DESTROY_OBJECT, nullptr);
    return 1;
}

// Shared by the letters for gender, head and phenotype, which pass the bit of their byte.
int EditAppearanceByte(CQVSMessage& m, uint32_t bit) {
    const uint64_t id = m.ReadOBJECTIDServer();
    const uint8_t value = m.ReadBYTE();
    CQVSCreature* creature = ObjectEditsBodySound(m) ? ServerCreature(id) : nullptr;
    if (creature == nullptr) {
        return 0;
    }
    SetAppearanceByte(creature, bit, value);
    return 1;
}

int EditAppearanceByteByKind(CQVSMessage& m) {
    const uint64_t id = m.ReadOBJECTIDServer();
    const uint8_t kind = m.ReadBYTE();
    const uint8_t value = m.ReadBYTE();
    CQVSCreature* creature = ObjectEditsBodySound(m) ? ServerCreature(id) : nullptr;
    if (creature == nullptr) {
        return 0;
    }
    // Kinds 0, 1, 6 and 7 lead to skin, hair and the two tattoo colours. Kind 6 with value 12
    // finds bit 0x20 and sets m_nColourTattoo1 to 12. Kinds 2 to 5, and those from 8 up, change
    // nothing but still return 1.
    static const uint32_t kBitOfKind[8] = {0x8, 0x10, 0, 0, 0, 0, 0x20, 0x40};
    if (kind < 8 && kBitOfKind[kind] != 0) {
        SetAppearanceByte(creature, kBitOfKind[kind], value);
    }
    return 1;
}

int EditAppearance(CQVSMessage& m) {
    CQVSCreature* creature = ServerCreature(m.ReadOBJECTIDServer());
    if (creature == nullptr) {
        // The creature is looked up before the remaining fields are read, so they are dropped here
        // when it is not found.
        m.ClearReadMessage();
        return 0;
    }
    const uint16_t type = m.ReadWORD();
    uint8_t bytes[4];
    // All four bytes are collected before the check, so a short message cannot leave the creature
    // half changed.
    for (uint8_t& byte : bytes) {
        byte = m.ReadBYTE();
    }
    if (!ObjectEditsBodySound(m)) {
        return 0;
    }
    creature->m_nAppearance = type;
    // The bytes arrive as phenotype, gender, skin and hair.
    static const uint32_t kBits[4] = {0x2, 0x4, 0x8, 0x10};
    for (int i = 0; i < 4; ++i) {
        SetAppearanceByte(creature, kBits[i], bytes[i]);
    }
    creature->UpdatePersonalSpace();
    return 1;
}

int EditAppearanceType(CQVSMessage& m) {
    const uint64_t id = m.ReadOBJECTIDServer();
    const uint16_t type = m.ReadWORD();
    CQVSCreature* creature = ObjectEditsBodySound(m) ? ServerCreature(id) : nullptr;
    if (creature == nullptr) {
        return 0;
    }
    creature->m_nAppearance = type;
    if (creature->m_pStats != nullptr) {
        creature->m_pStats->m_nAppearanceType = type;
        // The same rate is set whatever the new type is.
        creature->m_pStats->SetMovementRate(kEditMovementRate);
    }
    C2DA* table = g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAppearanceTable
                                                                          : nullptr;
    float space = 0.0f;
    CPathfindInformation* path = creature->m_pcPathfindInformation;
    // The table and path are tested before the row is read. If the read fails, the creature keeps
    // its former space.
    if (table != nullptr && path != nullptr && table->GetFLOATEntry(type, CQelString("PERSPACE"), &space)) {
        path->m_fPersonalSpace = space;
        // Follows the assignment so that the tolerance is worked out with the new space in place.
        path->ComputeStepTolerance();
    }
    return 1;
}

}  // namespace

// Checks minor number, read state and server state before it reads the letter. The edits rely on
// this: they use the module without testing it again.
int CQVSMessage::HandlePlayerToServerGameObjectUpdate(CQVSPlayer* player, uint8_t minor) {
    CServerQelAppInternal* server = ObjectEditsServer();
    if (minor != kMinorEdit || MessageReadOverflow()) {
        return 0;
    }
    // Object edits are developer tools: only in debug mode.
    if (server->GetModule() == nullptr || server->m_pGameObjectArray == nullptr || server->m_pNetLayer == nullptr ||
        server->m_nDebugMode == 0) {
        // Drops the unread edit when it is refused for the server's state.
        ClearReadMessage();
        return 0;
    }
    switch (ReadCHAR()) {
        case 'A':
            return EditCreateItem(*this);
        case 'C':
            return EditSummon(*this, player, H::EFFECT_SUMMON_CREATURE);
        case 'D':
            return EditDelete(*this, player);
        case 'G':
            return EditAppearanceByte(*this, 0x4);
        case 'H':
            return EditAppearanceByte(*this, 0x80);
        case 'L':
            return EditAppearanceByteByKind(*this);
        case 'M':
            return EditSummon(*this, player, H::EFFECT_SUMMON_PARTY);
        case 'P':
            return EditAppearance(*this);
        case 'R':
            return EditAppearanceType(*this);
        case 'T':
            return EditAppearanceByte(*this, 0x2);
        default:
            return 0;
    }
}
