/*
 * Keeps a tail and a wings model attached to a creature's body and passes texture, environment-map
 * and animation changes on to them before handing the call to CQVCAnimBase for the body. Each
 * sub-model has its own SubModelMemory, which the replace and set calls fill when asked to
 * remember and the restore calls read back. The body and its sub-models may be loaded in either
 * order, since each load attaches what is already there. Calls that cover the whole creature
 * return the body's result alone.
 */
#include "CQVCAnimBaseTW.h"

#include <algorithm>
#include <string>

#include "COzmObject.h"

namespace {

const char* PartName(unsigned char part) {
    return part == CQVCAnimBaseTW::kWings ? "wings" : "tail";
}

}  // namespace

CQVCAnimBaseTW::CQVCAnimBaseTW() : m_pTail(nullptr), m_pWings(nullptr) {
    m_nKind = 11;
}

CQVCAnimBaseTW::~CQVCAnimBaseTW() {
    // The base destructor knows nothing of the two sub-models, so they have to go here.
    UnloadTailAndWings();
}

COzmObject* CQVCAnimBaseTW::NewSubModel(const CResRef& name, const char* objectName) {
    // The creation hook may be unset, in which case no sub-model can be made and LoadModel reports
    // 0.
    return g_pfnNewAnimModel != nullptr ? g_pfnNewAnimModel(LowerName(name).c_str(), objectName)
                                        : nullptr;
}

// Takes the pointer by reference so that the owner's slot is null afterwards and a second call
// does nothing. The model leaves its parent and its scene before it is deleted.
void CQVCAnimBaseTW::DeleteSubModel(COzmObject*& model) {
    if (model == nullptr) {
        return;
    }
    model->AttachToObject(nullptr, nullptr, 0);
    model->AttachToScene(nullptr);
    delete model;
    model = nullptr;
}

// Needs a model, as it does not test for null; the callers here check first. Clearing
// m_bColoursUsed makes the restore calls treat this as a replacement without colours.
void CQVCAnimBaseTW::ReplaceOn(COzmObject* model, SubModelMemory& memory, const CResRef& oldName,
                               const CResRef& newName, int remember) {
    model->ReplaceTexture(LowerName(oldName).c_str(), LowerName(newName).c_str());
    if (remember) {
        memory.m_cTexture = newName;
        memory.m_bColoursUsed = 0;
    }
}

void CQVCAnimBaseTW::ReplaceOn(COzmObject* model, SubModelMemory& memory, const CResRef& oldName,
                               const CResRef& newName, unsigned count, unsigned short* colours, int remember,
                               unsigned start) {
    if (model != nullptr) {
        model->ReplaceTexture(LowerName(oldName).c_str(), LowerName(newName).c_str(), count,
                              colours, start);
    }
    if (remember) {
        // As the body's copy: the caller's indices, only what fits.
        const unsigned first = std::min<unsigned>(start, kRememberedColours);
        // Clips the range to the array. If kRememberedColours were 10, start 8 and count 5 would
        // keep two colours, at 8 and 9; a start of 10 or more, or null colours, keeps none. The
        // model itself still received the full range above.
        const unsigned kept = colours != nullptr ? std::min<unsigned>(count, kRememberedColours - first) : 0;
        std::fill(std::begin(memory.m_nColours), std::end(memory.m_nColours), 0);
        if (kept > 0) {
            std::copy(colours + first, colours + first + kept, memory.m_nColours + first);
        }
        memory.m_nCount = static_cast<uint8_t>(kept);
        memory.m_nStart = static_cast<uint8_t>(first);
        memory.m_cTexture = newName;
        memory.m_bColoursUsed = 1;
    }
}

void CQVCAnimBaseTW::SetEnvMapOn(COzmObject* model, int on, const CResRef& texture) {
    if (model != nullptr) {
        model->SetEnvironmentMap(on ? LowerName(texture).c_str() : "");
    }
}

int CQVCAnimBaseTW::PlayOrDefault(COzmObject* model, const CQelString& name, float speed, int flags, float start) {
    float time = 0.0f;
    float length = -1.0f;
    model->GetAnimation(name.CStr(), time, length);
    // The length starts at -1, so one still negative after the query means the model lacks this
    // animation. A length of 0 counts as present.
    if (length < 0.0f) {
        model->PlayAnimation("default", speed, flags, start);
        return 0;
    }
    model->PlayAnimation(name.CStr(), speed, flags, start);
    return 1;
}

// --- Models --------------------------------------------------------------------

COzmObject* CQVCAnimBaseTW::GetModel(unsigned char part) {
    if (part == kWings) {
        return m_pWings;
    }
    if (part == kTail) {
        return m_pTail;
    }
    return CQVCAnimBase::GetModel(part);
}

int CQVCAnimBaseTW::LoadModel(const CResRef& name, unsigned char part) {
    if (part == kWings || part == kTail) {
        COzmObject*& slot = SubModel(part);
        // The new model is made before the old one is deleted, so a failed load leaves the old
        // sub-model in place.
        COzmObject* model = NewSubModel(name, PartName(part));
        if (model == nullptr) {
            return 0;
        }
        // A second load replaces the model before.
        DeleteSubModel(slot);
        slot = model;
        SubModelMemory& memory = Memory(part);
        // The new model starts with its own name as the remembered texture and no colours. The
        // environment-map memory is left as it was, so RestoreEnvMap can apply it to the new
        // model.
        memory.m_cTexture = name;
        memory.m_bColoursUsed = 0;
        // Without a body the sub-model stays unattached until the main model is loaded, when the
        // code below attaches it.
        if (m_pModel != nullptr) {
            model->AttachToObject(m_pModel, PartName(part), 0);
        }
        return 1;
    }
    if (part != kMainModel || !CQVCAnimBase::LoadModel(name, part)) {
        return 0;
    }
    // m_pModel has just been loaded, so sub-models that already exist must be attached to it.
    if (m_pTail != nullptr) {
        m_pTail->AttachToObject(m_pModel, "tail", 0);
    }
    if (m_pWings != nullptr) {
        m_pWings->AttachToObject(m_pModel, "wings", 0);
    }
    return 1;
}

void CQVCAnimBaseTW::UnloadTailAndWings() {
    DeleteSubModel(m_pTail);
    DeleteSubModel(m_pWings);
}

void CQVCAnimBaseTW::UnloadModel() {
    // The sub-models go first because they hang on the body that the base call unloads.
    UnloadTailAndWings();
    CQVCAnimBase::UnloadModel();
}

void CQVCAnimBaseTW::UnloadModel(unsigned char part) {
    if (part == kWings || part == kTail) {
        DeleteSubModel(SubModel(part));
        return;
    }
    CQVCAnimBase::UnloadModel(part);
}

// --- Textures --------------------------------------------------------------------

int CQVCAnimBaseTW::ReplaceTexture(const CResRef& oldName, const CResRef& newName, int remember) {
    for (unsigned char part : {kTail, kWings}) {
        if (COzmObject* model = SubModel(part)) {
            ReplaceOn(model, Memory(part), oldName, newName, remember);
        }
    }
    // Only the body's result is returned; whether a sub-model was changed is not reported.
    return CQVCAnimBase::ReplaceTexture(oldName, newName, remember);
}

int CQVCAnimBaseTW::ReplaceTexture(const CResRef& oldName, const CResRef& newName, unsigned count,
                                   unsigned short* colours, int remember, unsigned start) {
    for (unsigned char part : {kTail, kWings}) {
        if (COzmObject* model = SubModel(part)) {
            ReplaceOn(model, Memory(part), oldName, newName, count, colours, remember, start);
        }
    }
    return CQVCAnimBase::ReplaceTexture(oldName, newName, count, colours, remember, start);
}

int CQVCAnimBaseTW::ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName,
                                   int remember) {
    if (part == kWings || part == kTail) {
        COzmObject* model = SubModel(part);
        if (model == nullptr) {
            return 0;
        }
        ReplaceOn(model, Memory(part), oldName, newName, remember);
        return 1;
    }
    // Every part other than tail and wings is treated as the main model, whatever number was
    // passed.
    return CQVCAnimBase::ReplaceTexture(kMainModel, oldName, newName, remember);
}

int CQVCAnimBaseTW::ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName,
                                   unsigned count, unsigned short* colours, int remember, unsigned start) {
    if (part == kWings || part == kTail) {
        COzmObject* model = SubModel(part);
        if (model == nullptr) {
            return 0;
        }
        ReplaceOn(model, Memory(part), oldName, newName, count, colours, remember, start);
        return 1;
    }
    return CQVCAnimBase::ReplaceTexture(kMainModel, oldName, newName, count, colours, remember, start);
}

int CQVCAnimBaseTW::RestoreTexture() {
    for (unsigned char part : {kTail, kWings}) {
        SubModelMemory& memory = Memory(part);
        if (SubModel(part) != nullptr && memory.m_bColoursUsed) {
            // Remember must be 0 because the colours come from the memory itself: with 1,
            // ReplaceOn would zero m_nColours before copying from it. Sub-models whose last
            // remembered replacement had no colours are left alone here.
            ReplaceTexture(part, CResRef(), memory.m_cTexture, memory.m_nCount, memory.m_nColours, 0,
                           memory.m_nStart);
        }
    }
    return CQVCAnimBase::RestoreTexture();
}

int CQVCAnimBaseTW::RestoreTexture(unsigned char part) {
    if (part != kWings && part != kTail) {
        return CQVCAnimBase::RestoreTexture(part);
    }
    COzmObject* model = SubModel(part);
    if (model == nullptr) {
        return 0;
    }
    SubModelMemory& memory = Memory(part);
    if (memory.m_bColoursUsed) {
        ReplaceTexture(part, CResRef(), memory.m_cTexture, memory.m_nCount, memory.m_nColours, 0, memory.m_nStart);
    } else {
        // With no remembered colours the model restores its own texture, a step the whole-creature
        // RestoreTexture does not take for sub-models.
        model->RestoreTexture();
    }
    return 1;
}

int CQVCAnimBaseTW::SetEnvMap(int on, int remember, const CResRef& texture) {
    for (unsigned char part : {kTail, kWings}) {
        SetEnvMapOn(SubModel(part), on, texture);
        // The setting is remembered even when the sub-model is not loaded, so RestoreEnvMap can
        // apply it to one loaded later.
        if (remember) {
            Memory(part).m_cEnvMap = texture;
            Memory(part).m_bEnvMapOn = on;
        }
    }
    return CQVCAnimBase::SetEnvMap(on, remember, texture);
}

int CQVCAnimBaseTW::SetEnvMap(unsigned char part, int on, int remember, const CResRef& texture) {
    if (part != kWings && part != kTail) {
        return CQVCAnimBase::SetEnvMap(part, on, remember, texture);
    }
    SetEnvMapOn(SubModel(part), on, texture);
    if (remember) {
        Memory(part).m_cEnvMap = texture;
        Memory(part).m_bEnvMapOn = on;
    }
    return 1;
}

int CQVCAnimBaseTW::RestoreEnvMap() {
    for (unsigned char part : {kTail, kWings}) {
        // If nothing was ever remembered, m_bEnvMapOn is 0 and the map is switched off.
        SetEnvMapOn(SubModel(part), Memory(part).m_bEnvMapOn, Memory(part).m_cEnvMap);
    }
    return CQVCAnimBase::RestoreEnvMap();
}

// --- Animation --------------------------------------------------------------------

int CQVCAnimBaseTW::SetAnimationInternal(COzmObject* model, uint16_t animation, float speed, int flags,
                                         float start) {
    if (speed == 0.0f) {
        speed = 1.0f;
    }
    // The name is looked up once for both sub-models, and only if one exists. A sub-model without
    // that animation plays "default" while the body goes its own way.
    if (m_pTail != nullptr || m_pWings != nullptr) {
        const CQelString name = GetAnimationName(animation);
        for (COzmObject* sub : {m_pTail, m_pWings}) {
            if (sub != nullptr) {
                PlayOrDefault(sub, name, speed, flags, start);
            }
        }
    }
    return CQVCAnimBase::SetAnimationInternal(model, animation, speed, flags, start);
}

int CQVCAnimBaseTW::SetAnimationOnSubObjectInternal(COzmObject* model, unsigned char part, uint16_t animation,
                                                    float speed, int flags, float start) {
    if (part == kWings || part == kTail) {
        COzmObject* sub = SubModel(part);
        // Returns 1 only if the sub-model has the named animation, 0 when it fell back to
        // "default" or is not loaded. The speed goes through unchanged, without the change from 0
        // to 1 made above.
        return sub != nullptr ? PlayOrDefault(sub, GetAnimationName(animation), speed, flags, start) : 0;
    }
    if (part == kMainModel) {
        // The qualified call animates the body alone; the virtual SetAnimationInternal would start
        // the tail and wings too.
        return CQVCAnimBase::SetAnimationInternal(model, animation, speed, flags, start);
    }
    return 0;
}
