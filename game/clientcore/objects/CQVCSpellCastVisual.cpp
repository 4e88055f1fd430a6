/*
 * Creates, animates and frees the effect models a creature shows while conjuring and casting.
 * Loading a conjure set registers FadeAnimDoneEvent on its models, and loading a cast set starts
 * the fade on the conjure models still held. The event only raises a flag; the next UpdateTimer
 * deletes the model. UpdateTimer also runs the two countdowns, conjure before cast, while m_bStop
 * is set.
 */
#include "CQVCSpellCastVisual.h"

#include <string>

#include "COzmObject.h"
#include "CQVCAnimBase.h"
#include "CQVCCreature.h"
#include "CQelSound.h"

namespace {

// Takes the pointer by reference so that the member itself becomes null. That makes repeated
// unloading harmless, which UpdateTimer relies on because the fade flags stay set after a
// deletion.
void DeleteModel(COzmObject*& model) {
    if (model != nullptr) {
        model->AttachToObject(nullptr, nullptr, 0);
        delete model;
        model = nullptr;
    }
}

// A model of the name under the object name glued to the creature's part;
// null for an empty name or a model that cannot be had.
COzmObject* MakeOn(const CResRef& name, const char* objectName, CQVCCreature* creature, const char* part) {
    if (!name.IsValid() || g_pfnNewAnimModel == nullptr) {
        return nullptr;
    }
    COzmObject* model = g_pfnNewAnimModel(CQVCAnimBase::LowerName(name).c_str(), objectName);
    // Without a creature the model is still made and returned, just not attached to anything.
    if (model != nullptr && creature != nullptr) {
        model->AttachToObject(creature->GetModel(255, 1), part, 0);
    }
    return model;
}

}  // namespace

// The conjure models hold this object as their callback data, so they must not outlive it.
CQVCSpellCastVisual::~CQVCSpellCastVisual() {
    UnloadConjureVisual();
    UnloadCastVisual();
}

void CQVCSpellCastVisual::UnloadConjureVisual() {
    DeleteModel(m_pHeadConjure);
    DeleteModel(m_pHandConjure);
    DeleteModel(m_pGroundConjure);
}

void CQVCSpellCastVisual::UnloadCastVisual() {
    DeleteModel(m_pHeadCast);
    DeleteModel(m_pHandCast);
    DeleteModel(m_pGroundCast);
}

int CQVCSpellCastVisual::LoadConjureVisual(const CResRef& head, const CResRef& hand, const CResRef& ground,
                                           const CResRef& sound, const CResRef& soundEffect,
                                           CQVCCreature* creature) {
    // The old set goes first, since the slots below overwrite the member pointers without freeing
    // them.
    UnloadConjureVisual();
    // The references bind each slot to the members, so assigning slot.model or slot.fadeDone
    // writes straight into the visual.
    struct Slot {
        const CResRef& name;
        COzmObject*& model;
        int32_t& fadeDone;
        const char* objectName;
        const char* part;
    } slots[3] = {{head, m_pHeadConjure, m_bHeadFadeDone, "conjurevisual", "headconjure"},
                  {hand, m_pHandConjure, m_bHandFadeDone, "conjurevisual", "handconjure"},
                  {ground, m_pGroundConjure, m_bGroundFadeDone, "conjuregroundvisual", "root"}};
    for (Slot& slot : slots) {
        slot.model = MakeOn(slot.name, slot.objectName, creature, slot.part);
        if (slot.model == nullptr) {
            continue;
        }
        // A flag left at 1 by an earlier fade would make the next UpdateTimer delete the new
        // model.
        slot.fadeDone = 0;
        slot.model->RegisterCallBack(FadeAnimDoneEvent, "donefade", this, 9999.0f, 0);
        slot.model->PlayAnimation("conjure01", 1.0f, 0, 0.0f);
    }
    // Both sounds play at the hand part if the body has one, else at the creature's position, or
    // at the origin without a creature.
    Vector position = creature != nullptr ? creature->m_vPosition : Vector(0.0f, 0.0f, 0.0f);
    if (COzmObject* body = creature != nullptr ? creature->GetModel(255, 1) : nullptr) {
        Vector part;
        Quaternion orientation;
        if (body->GetPartPosition("handconjure", part, orientation)) {
            position = part;
        }
    }
    for (const CResRef* name : {&sound, &soundEffect}) {
        if (name->IsValid() && g_pQelSound != nullptr) {
            g_pQelSound->Play3DOneShotSound(*name, position, 1.5f, 13, 0, 0, 0.0f, 0.0f);
        }
    }
    return 1;
}

int CQVCSpellCastVisual::LoadCastVisual(const CResRef& head, const CResRef& hand, const CResRef& ground,
                                        CQVCCreature* creature) {
    UnloadCastVisual();
    m_pHeadCast = MakeOn(head, "castvisual", creature, "headconjure");
    m_pHandCast = MakeOn(hand, "castvisual", creature, "handconjure");
    m_pGroundCast = MakeOn(ground, "castgroundvisual", creature, "root");
    for (COzmObject* model : {m_pHeadCast, m_pHandCast, m_pGroundCast}) {
        if (model != nullptr) {
            model->PlayAnimation("cast01", 1.0f, 1, 0.0f);
        }
    }
    for (COzmObject* model : {m_pHandConjure, m_pHeadConjure, m_pGroundConjure}) {
        if (model != nullptr) {
            model->PlayAnimation("fade", 1.0f, 1, 0.0f);
        }
    }
    return 1;
}

// Matches the model by pointer, so one the visual no longer holds is ignored. Deletion waits for
// UpdateTimer, because the model is still in the middle of raising its event here.
void CQVCSpellCastVisual::FadeAnimDoneEvent(COzmObject* model, const char*, void* data) {
    CQVCSpellCastVisual* visual = static_cast<CQVCSpellCastVisual*>(data);
    if (visual == nullptr || model == nullptr) {
        return;
    }
    if (model == visual->m_pHeadConjure) {
        visual->m_bHeadFadeDone = 1;
    } else if (model == visual->m_pHandConjure) {
        visual->m_bHandFadeDone = 1;
    } else if (model == visual->m_pGroundConjure) {
        visual->m_bGroundFadeDone = 1;
    }
}

void CQVCSpellCastVisual::UpdateTimer(int32_t elapsed) {
    // Faded models are removed before the m_bStop test, so they go whether or not the countdowns
    // run.
    if (m_bHeadFadeDone) {
        DeleteModel(m_pHeadConjure);
    }
    if (m_bHandFadeDone) {
        DeleteModel(m_pHandConjure);
    }
    if (m_bGroundFadeDone) {
        DeleteModel(m_pGroundConjure);
    }
    if (!m_bStop) {
        return;
    }
    if (m_nConjureTimeLeft > 0) {
        // Surplus time is not carried over: with 100 ms of conjure and 50 ms of cast left, an
        // elapsed 130 removes the conjure models and leaves the cast time at 50 for the next call.
        if (elapsed >= m_nConjureTimeLeft) {
            UnloadConjureVisual();
            m_nConjureTimeLeft = 0;
        } else {
            m_nConjureTimeLeft -= elapsed;
        }
    } else if (m_nCastTimeLeft > 0) {
        if (elapsed >= m_nCastTimeLeft) {
            UnloadCastVisual();
            m_nCastTimeLeft = 0;
            m_bStop = 0;
        } else {
            m_nCastTimeLeft -= elapsed;
        }
    } else {
        // With no time left on either counter the flag is just cleared; cast models still present
        // are not unloaded here.
        m_bStop = 0;
    }
}
