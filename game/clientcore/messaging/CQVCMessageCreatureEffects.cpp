// Visual-effect lists and messages, the control of another creature, the
// creature delete record, and the skill marks of the player-information
// readers.
#include "CClientQelApp.h"
#include "CGameObjectArray.h"
#include "CLoopingVisualEffect.h"
#include "CQVCArea.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCMessage.h"
#include "CQVSCreature.h"
#include "CQVSObject.h"
#include "CQVCModule.h"
#include "CQVCPlayer.h"
#include "CQVRules.h"
#include "C2DA.h"
#include "CTwoDimArrays.h"
#include "CClientAIMaster.h"

// Takes visual effects, a change of the controlled creature and a creature's removal off the
// message and applies them to objects looked up by id. Fields are read in wire order and tested
// for overflow before they are acted on. An effect sent without an owner, or a beam whose owner
// cannot be found, goes on a short-lived dummy: MakeDummyCreature builds it, the effect call
// follows, and ReleaseUnplacedDummy comes last because it may delete it. The flag declared here
// decides whether a control change leaves the camera attachment pending on the creature or asks
// the module for it at once.
int32_t g_bEnableModelRequest = 1;

namespace {

// The in-process server's twin of the creature; null without one.
CQVSCreature* CreatureEffectsServerCreatureOf(CQVCCreature* creature) {
    CQVSObject* server = creature->GetServerObject();
    return server != nullptr ? server->AsQVSCreature() : nullptr;
}

constexpr uint64_t kCreatureEffectsNone = CQVCMessage::kNoObject;
constexpr uint32_t kDeleteDelay = 45000;       // ms
constexpr uint32_t kOneShotDummyLife = 10000;  // ms
constexpr uint32_t kBeamDummyLife = 6000;      // ms
constexpr int kControlEffect = 5003;
constexpr uint8_t kAreaFlagControlEffect = 0x08;

// A creature, placeable or door the client holds: what may carry a beam.
CQVCObject* BeamCarrier(CClientQelApp* app, uint64_t id) {
    CGameObjectArray* table = app != nullptr ? app->GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    if (table == nullptr || table->GetGameObject(id, found) != CGameObjectArray::SUCCESS || found == nullptr) {
        return nullptr;
    }
    // An object of another kind gives null just like an unknown id, so the beam code puts a dummy
    // in its place.
    if (found->AsQVCCreature() == nullptr && found->AsQVCPlaceable() == nullptr && found->AsQVCDoor() == nullptr) {
        return nullptr;
    }
    return found->AsQVCObject();
}

// An invisible creature at the position that carries an effect for the
// lifetime and then goes; null when it cannot be entered in the object
// table (it is destroyed then).
CQVCCreature* MakeDummyCreature(CClientQelApp* app, const Vector& position, uint32_t lifetime) {
    // The app is used without a test, so callers must have ruled out a null one first.
    CQVCModule* module = app->GetModule();
    CQVCArea* area = module != nullptr ? module->m_pArea : nullptr;
    CGameObjectArray* table = app->GetGameObjectArray();
    CQVCCreature* dummy = new CQVCCreature();
    dummy->m_nAppearanceType = 201;
    dummy->m_cAppearanceInfo.m_nAppearanceType = 201;
    dummy->m_nAppearanceUpdateCountdown = 0;
    dummy->m_vDesiredPosition = position;
    const int loaded = dummy->LoadModel(CResRef("c_dummy"), 255, 0);
    if (loaded && area != nullptr) {
        uint64_t id = 0;
        if (table == nullptr || table->AddInternalObject(id, dummy, 0) != CGameObjectArray::SUCCESS) {
            // The object table did not take the dummy, so this function still owns it and frees
            // it; the null result makes the callers give up with 0.
            delete dummy;
            return nullptr;
        }
        dummy->SetArea(area);
        dummy->SetPosition(position);
        if (CClientAIMaster* master = app->GetClientAIMaster()) {
            master->AddObject(dummy);
        }
        dummy->AttachToScene(area->m_pScene);
    } else {
        // Not entered anywhere: without a model or an area the dummy would
        // never be removed, so it goes at once after the calls below.
        dummy->SetPosition(position);
    }
    dummy->SetDesiredFadeState(1, 1, lifetime, 0);
    // The delete record sets this same mark beside a desired fade state, so a dummy leaves the way
    // a creature removed by the server does.
    dummy->m_bServerDeleted = 1;
    return dummy;
}

// A dummy that was not entered cannot be reached again: it is destroyed
// once its effect call was made.
void ReleaseUnplacedDummy(CClientQelApp* app, CQVCCreature* dummy) {
    CGameObjectArray* table = app->GetGameObjectArray();
    CGameObject* found = nullptr;
    // Pointers are compared as well as ids, because the table could hold a different object under
    // the dummy's id. A null dummy is accepted: the beam code passes one when an existing object
    // carried the effect.
    if (dummy != nullptr &&
        (table == nullptr || table->GetGameObject(dummy->m_idSelf, found) != CGameObjectArray::SUCCESS ||
         found != dummy)) {
        delete dummy;
    }
}

}  // namespace

int CQVCMessage::HandleServerToPlayerUpdateVisualEffects(CQVCObject* object) {
    const uint16_t count = ReadWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t letter = ReadBYTE();
        const uint16_t effect = ReadWORD();
        if (MessageReadOverflow()) {
            return 0;
        }
        uint64_t target = kCreatureEffectsNone;
        uint8_t part = 0;
        // The effect number, not the letter, decides whether a target and part follow, so a 'D'
        // entry for a beam carries them too and they must be read to reach the next entry.
        if (CLoopingVisualEffect::GetIsBeam(effect)) {
            target = ReadOBJECTIDClient();
            part = ReadBYTE();
            if (MessageReadOverflow()) {
                return 0;
            }
        }
        // Without an object the loop still runs to the end, which leaves the read position at the
        // group that follows the list.
        if (object == nullptr) {
            continue;
        }
        if (letter == 'A') {
            object->AddVisualEffect(effect, 0, target, kCreatureEffectsNone, part, 0, Vector());
        } else if (letter == 'D') {
            object->DeleteVisualEffect(effect);
        }
    }
    return 1;
}

int CQVCMessage::HandleServerToPlayerCreatureUpdate_VisEffect() {
    const uint64_t owner = ReadOBJECTIDClient();
    const uint16_t effect = ReadWORD();
    if (MessageReadOverflow()) {
        return 0;
    }
    // This vector is not covered by the test above; the plain path and the beam path each make
    // their own test further down, before the position is used.
    const Vector position = ReadVector();
    if (App() == nullptr) {
        return SkipBody(0);
    }
    if (!CLoopingVisualEffect::GetIsBeam(effect)) {
        if (!ReadExactly()) {
            return 0;
        }
        if (owner == kCreatureEffectsNone) {
            CQVCCreature* dummy = MakeDummyCreature(App(), position, kOneShotDummyLife);
            if (dummy == nullptr) {
                return 0;
            }
            dummy->SetDesiredFadeState(1, 1, kOneShotDummyLife, 0);
            dummy->AddVisualEffect(effect, 1, kCreatureEffectsNone, kCreatureEffectsNone, 0, 0, position);
            ReleaseUnplacedDummy(App(), dummy);
            return 1;
        }
        CGameObjectArray* table = App()->GetGameObjectArray();
        CGameObject* found = nullptr;
        CQVCObject* carrier = nullptr;
        if (table != nullptr && table->GetGameObject(owner, found) == CGameObjectArray::SUCCESS &&
            found != nullptr) {
            carrier = found->AsQVCObject();
        }
        // Unlike a beam, a plain effect with a named but unknown owner gets no dummy and fails the
        // message.
        if (carrier == nullptr) {
            return 0;
        }
        carrier->AddVisualEffect(effect, 1, kCreatureEffectsNone, kCreatureEffectsNone, 0, 0, position);
        return 1;
    }

    const uint64_t source = ReadOBJECTIDClient();
    const uint64_t target = ReadOBJECTIDClient();
    const uint8_t sourcePart = ReadBYTE();
    const uint8_t targetPart = ReadBYTE();
    const Vector second = ReadVector();
    // The duration is on the wire only when there is no owner. With an owner it stays 0, which
    // selects the 6000 ms default lifetime and passes 1 as the second argument of AddVisualEffect.
    const float duration = owner == kCreatureEffectsNone ? ReadFLOAT() : 0.0f;
    if (MessageReadOverflow()) {
        return 0;
    }
    // Whole milliseconds; a hostile duration is held to what 32 bits carry.
    uint32_t lifetime = kBeamDummyLife;
    if (duration != 0.0f) {
        const float ms = duration * 1000.0f;
        // A duration of 2.5 gives 2500. The negated comparison also catches NaN, so NaN and
        // negative values give 0. 4294967040 is the largest float below 2^32, which keeps the cast
        // within range.
        lifetime = !(ms > 0.0f) ? 0u : (ms >= 4294967040.0f ? 4294967040u : static_cast<uint32_t>(ms));
    }
    if (BeamCarrier(App(), source) == nullptr) {
        CQVCCreature* sourceDummy = MakeDummyCreature(App(), second, lifetime);
        if (sourceDummy == nullptr) {
            return 0;
        }
        ReleaseUnplacedDummy(App(), sourceDummy);
    }
    CQVCObject* carrier = BeamCarrier(App(), owner);
    CQVCCreature* dummy = nullptr;
    if (carrier == nullptr) {
        dummy = MakeDummyCreature(App(), position, lifetime);
        if (dummy == nullptr) {
            return 0;
        }
        carrier = dummy;
    }
    carrier->AddVisualEffect(effect, duration == 0.0f ? 1 : 0, source, target, sourcePart, targetPart,
                             owner == kCreatureEffectsNone ? position : Vector());
    ReleaseUnplacedDummy(App(), dummy);
    return 1;
}

int CQVCMessage::HandleServerToPlayerCreatureUpdate_ControlObject(uint64_t id) {
    CClientQelApp* app = App();
    if (app == nullptr) {
        return 0;
    }
    app->SetCharacterChangeInProgress(0);
    // Fetched before the next call replaces the player's creature; the player record and the
    // control effect both have to be moved away from this one.
    CQVCCreature* previous = app->GetPlayerCreature();
    app->SetPlayerCreature(id);
    if (previous != nullptr) {
        if (CQVCPlayer* player = app->GetPlayerByGameObjectID(previous->m_idSelf)) {
            player->m_oidCharacterCreature = id;
        }
    }
    CQVCCreature* creature = app->GetCreatureByGameObjectID(id);
    CQVCModule* module = app->GetModule();
    // The player's creature id has already changed at this point, so a 0 from here does not mean
    // that nothing happened.
    if (creature == nullptr || module == nullptr || module->m_pCamera == nullptr) {
        return 0;
    }
    // A repeat for the creature already controlled renews just the camera attachment; the area
    // attachment, the control effect and the reply are left out.
    if (creature == previous) {
        if (g_bEnableModelRequest) {
            creature->m_bCameraReAttachPending = 1;
            creature->m_nCameraReAttachArgument = 1;
        } else {
            module->SetCameraFollow(id, 1);
        }
        return 1;
    }
    app->AttachPlayerGameObjectToArea();
    if (g_bEnableModelRequest) {
        creature->m_bCameraReAttachPending = 1;
        creature->m_nCameraReAttachArgument = 1;
    } else {
        module->SetCameraFollow(id, 1);
    }
    if (module->m_pArea != nullptr && (module->m_pArea->m_nFlags & kAreaFlagControlEffect)) {
        creature->AddVisualEffect(kControlEffect, 0, kCreatureEffectsNone, kCreatureEffectsNone, 0, 0,
                                  Vector());
        if (previous != nullptr) {
            previous->DeleteVisualEffect(kControlEffect);
        }
    }
    // The reply goes out with no fields written to it, and only after a real switch has been
    // carried through.
    CreateWriteMessage(0, 0xFFFFFFFFu, 1);
    SendPlayerToServerFrame(14, 2);
    return 1;
}

int CQVCMessage::HandleServerToPlayerCreatureUpdate_Delete() {
    const uint64_t id = ReadOBJECTIDClient();
    const int noDelay = ReadBOOL();
    const int immediate = ReadBOOL();
    const uint32_t fadeDuration = ReadDWORD();
    const int corpse = ReadBOOL();
    if (MessageReadOverflow()) {
        return 0;
    }
    const uint32_t delay = noDelay == 1 ? 0 : kDeleteDelay;
    CQVCCreature* creature = App() != nullptr ? App()->GetCreatureByGameObjectID(id) : nullptr;
    // An unknown creature counts as already gone, so the record succeeds once its fields are read.
    if (creature == nullptr) {
        return 1;
    }
    if (corpse == 1) {
        if (CQVCArea* area = creature->m_pArea) {
            CTwoDimArrays* tables = g_pRules != nullptr ? g_pRules->m_p2DArrays : nullptr;
            int bag = 0;
            int value = 0;
            // The chain goes from the creature's appearance row to a body bag number, and from
            // that bag's row to its Corpse value. Short-circuiting keeps the second lookup from
            // running on a bag number that was never filled in. A missing table or a failed lookup
            // leaves this 0, and the area then gets a corpse.
            const int keepsOwnCorpse =
                tables != nullptr && tables->m_pAppearanceTable != nullptr && tables->m_pBodyBagTable != nullptr &&
                tables->m_pAppearanceTable->GetINTEntry(creature->m_nAppearanceType, CQelString("Body_Bag"), &bag) &&
                tables->m_pBodyBagTable->GetINTEntry(bag, CQelString("Corpse"), &value) && value != 0;
            if (!keepsOwnCorpse) {
                area->AddCorpse(id);
            }
        }
    } else if (immediate == 1) {
        creature->SetFadeState(0);
        creature->SetDesiredFadeState(0, 1, delay, 0);
    } else {
        // The non-immediate case starts from state 1 and passes the fade duration from the record;
        // the immediate case starts at 0 with no duration. Both use the same delay, 0 or 45000 ms.
        creature->SetFadeState(1);
        creature->SetDesiredFadeState(0, 1, delay, fadeDuration);
    }
    creature->KillAllVisualEffects();
    creature->SetCombatState(0);
    creature->m_bRelativePerception = 0;
    // The mark is withheld only from a creature that is in an area and has no in-process server
    // twin; with a twin, or without an area, it is set.
    if (!(CreatureEffectsServerCreatureOf(creature) == nullptr && creature->m_pArea != nullptr)) {
        creature->m_bServerDeleted = 1;
    }
    return 1;
}

void CQVCMessage::SetGuiSkillRank(CQVCCreature* creature, uint16_t mask, uint16_t bit, uint16_t skill) {
    CQVCCreatureStats* stats = creature != nullptr ? creature->m_pStats : nullptr;
    const int count = g_pRules != nullptr ? g_pRules->m_nNumSkills : 0;
    // Without rules the count is 0 and every skill number is refused; the second limit guards the
    // fixed rank array.
    if (stats == nullptr || skill >= count || skill >= CQVCCreatureStats::kMaxSkills) {
        return;
    }
    int8_t& rank = stats->m_nSkillRank[skill];
    // The mask says only whether a skill is marked, so a known rank must survive. With mask 0x05
    // and bit 0x04, a rank of 0 becomes 1 and a rank of 3 stays 3. With bit 0x02, a rank of 3
    // drops to 0 and a negative rank is left alone.
    if ((mask & bit) != 0) {
        if (rank <= 0) {
            rank = 1;
        }
    } else if (rank > 0) {
        rank = 0;
    }
}
