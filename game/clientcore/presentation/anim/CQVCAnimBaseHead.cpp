/*
 * Extends the tail-and-wings wrapper with a separately loaded head, so that one call on the
 * creature reaches both models. Calls that change a single part go to the head for kHead and
 * otherwise on to CQVCAnimBaseTW, while calls for the whole creature do the head's share first and
 * then the base rule. m_cHeadMemory keeps the remembered texture, colours and environment map for
 * the restore methods. Head and body may be loaded in either order, since whichever arrives second
 * makes the HEADHOOK attachment.
 */
#include "CQVCAnimBaseHead.h"

#include <string>

#include "COzmObject.h"
#include "CQVCAnimItems.h"

CQVCAnimBaseHead::CQVCAnimBaseHead() : m_pHead(nullptr), m_oidHeadItem(0x7F000000) {
    m_nKind = 1;
}

// The head is owned at this level, so it must go here; the base destructors run afterwards and
// know nothing of m_pHead.
CQVCAnimBaseHead::~CQVCAnimBaseHead() {
    UnloadHead();
}

COzmObject* CQVCAnimBaseHead::GetModel(unsigned char part) {
    if (part == kHead) {
        return m_pHead;
    }
    return part == kMainModel ? m_pModel : nullptr;
}

int CQVCAnimBaseHead::LoadModel(const CResRef& name, unsigned char part) {
    if (part == kWings || part == kTail) {
        return CQVCAnimBaseTW::LoadModel(name, part);
    }
    if (part == kHead) {
        // The new head is created before the old one is unloaded, so a failed load returns 0 and
        // leaves the current head and its memory in place.
        COzmObject* head = NewSubModel(name, "head");
        if (head == nullptr) {
            return 0;
        }
        UnloadHead();
        m_pHead = head;
        m_cHeadMemory.m_cTexture = name;
        // Clearing this keeps HeadRestoreTexture from replaying the previous head's colours on the
        // new one. The remembered environment map is not reset.
        m_cHeadMemory.m_bColoursUsed = 0;
        // Without a body the head stays unattached for now; loading the main model later hangs it
        // on the hook.
        if (m_pModel != nullptr) {
            head->AttachToObject(m_pModel, "HEADHOOK", 0);
        }
        return 1;
    }
    if (part != kMainModel || !CQVCAnimBaseTW::LoadModel(name, part)) {
        return 0;
    }
    // A head can already be present when a body is loaded, so it is hung on the body that the base
    // call has just put in m_pModel.
    if (m_pHead != nullptr) {
        m_pHead->AttachToObject(m_pModel, "HEADHOOK", 0);
    }
    return 1;
}

void CQVCAnimBaseHead::UnloadModel() {
    UnloadHead();
    CQVCAnimBaseTW::UnloadModel();
}

void CQVCAnimBaseHead::UnloadModel(unsigned char part) {
    if (part == kHead) {
        UnloadHead();
        return;
    }
    CQVCAnimBaseTW::UnloadModel(part);
}

// --- Textures ----------------------------------------------------------------------

void CQVCAnimBaseHead::HeadReplaceTexture(const CResRef& oldName, const CResRef& newName, int remember) {
    if (m_pHead != nullptr) {
        m_pHead->ReplaceTexture(LowerName(oldName).c_str(), LowerName(newName).c_str());
    }
    // The memory is written even when there is no head. A head loaded later overwrites the texture
    // name with its own.
    if (remember) {
        m_cHeadMemory.m_cTexture = newName;
        m_cHeadMemory.m_bColoursUsed = 0;
    }
}

void CQVCAnimBaseHead::HeadReplaceTexture(const CResRef& oldName, const CResRef& newName, unsigned count,
                                          unsigned short* colours, int remember, unsigned start) {
    ReplaceOn(m_pHead, m_cHeadMemory, oldName, newName, count, colours, remember, start);
}

int CQVCAnimBaseHead::ReplaceTexture(const CResRef& oldName, const CResRef& newName, int remember) {
    // The head's share returns nothing, so the result tells only how the base rule fared.
    HeadReplaceTexture(oldName, newName, remember);
    return CQVCAnimBaseTW::ReplaceTexture(oldName, newName, remember);
}

int CQVCAnimBaseHead::ReplaceTexture(const CResRef& oldName, const CResRef& newName, unsigned count,
                                     unsigned short* colours, int remember, unsigned start) {
    HeadReplaceTexture(oldName, newName, count, colours, remember, start);
    return CQVCAnimBaseTW::ReplaceTexture(oldName, newName, count, colours, remember, start);
}

int CQVCAnimBaseHead::ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName,
                                     int remember) {
    if (part != kHead) {
        return CQVCAnimBaseTW::ReplaceTexture(part, oldName, newName, remember);
    }
    // This has to be tested before the call below, which reports no failure and would still update
    // the memory without a head.
    if (m_pHead == nullptr) {
        return 0;
    }
    HeadReplaceTexture(oldName, newName, remember);
    return 1;
}

int CQVCAnimBaseHead::ReplaceTexture(unsigned char part, const CResRef& oldName, const CResRef& newName,
                                     unsigned count, unsigned short* colours, int remember, unsigned start) {
    if (part != kHead) {
        return CQVCAnimBaseTW::ReplaceTexture(part, oldName, newName, count, colours, remember, start);
    }
    if (m_pHead == nullptr) {
        return 0;
    }
    HeadReplaceTexture(oldName, newName, count, colours, remember, start);
    return 1;
}

int CQVCAnimBaseHead::HeadRestoreTexture() {
    if (m_pHead == nullptr) {
        return 0;
    }
    // A coloured texture is replayed from the memory, with remember passed as 0 because the values
    // already come from there. A plain one is left to the model's own RestoreTexture, and
    // m_cTexture is not consulted.
    if (m_cHeadMemory.m_bColoursUsed) {
        HeadReplaceTexture(CResRef(), m_cHeadMemory.m_cTexture, m_cHeadMemory.m_nCount, m_cHeadMemory.m_nColours, 0,
                           m_cHeadMemory.m_nStart);
    } else {
        m_pHead->RestoreTexture();
    }
    return 1;
}

int CQVCAnimBaseHead::RestoreTexture() {
    HeadRestoreTexture();
    return CQVCAnimBaseTW::RestoreTexture();
}

int CQVCAnimBaseHead::RestoreTexture(unsigned char part) {
    return part == kHead ? HeadRestoreTexture() : CQVCAnimBaseTW::RestoreTexture(part);
}

// Unlike the texture memory, the environment map is recorded only when a head exists, as the null
// test returns before the memory is reached.
int CQVCAnimBaseHead::HeadSetEnvMap(int on, int remember, const CResRef& texture) {
    if (m_pHead == nullptr) {
        return 0;
    }
    SetEnvMapOn(m_pHead, on, texture);
    if (remember) {
        m_cHeadMemory.m_cEnvMap = texture;
        m_cHeadMemory.m_bEnvMapOn = on;
    }
    return 1;
}

int CQVCAnimBaseHead::HeadRestoreEnvMap() {
    if (m_pHead == nullptr) {
        return 0;
    }
    SetEnvMapOn(m_pHead, m_cHeadMemory.m_bEnvMapOn, m_cHeadMemory.m_cEnvMap);
    return 1;
}

int CQVCAnimBaseHead::SetEnvMap(int on, int remember, const CResRef& texture) {
    // The head decides whether the body is touched: with no head this returns 0 and the base rule
    // does not run. RestoreEnvMap follows the same order.
    if (!HeadSetEnvMap(on, remember, texture)) {
        return 0;
    }
    return CQVCAnimBaseTW::SetEnvMap(on, remember, texture);
}

int CQVCAnimBaseHead::SetEnvMap(unsigned char part, int on, int remember, const CResRef& texture) {
    return part == kHead ? HeadSetEnvMap(on, remember, texture)
                         : CQVCAnimBaseTW::SetEnvMap(part, on, remember, texture);
}

int CQVCAnimBaseHead::RestoreEnvMap() {
    if (!HeadRestoreEnvMap()) {
        return 0;
    }
    return CQVCAnimBaseTW::RestoreEnvMap();
}

// --- Shell, blur, shadows, distortion -------------------------------------------------

int CQVCAnimBaseHead::EnableBumpedOutShell(const CResRef& texture, float thickness) {
    // The shell and motion blur calls need a head; without one they return 0 before reaching the
    // body.
    if (m_pHead == nullptr) {
        return 0;
    }
    m_pHead->EnableRenderBumpedOut(LowerName(texture).c_str(), thickness);
    return CQVCAnimBase::EnableBumpedOutShell(texture, thickness);
}

int CQVCAnimBaseHead::DisableBumpedOutShell() {
    if (m_pHead == nullptr) {
        return 0;
    }
    m_pHead->DisableRenderBumpedOut();
    return CQVCAnimBase::DisableBumpedOutShell();
}

int CQVCAnimBaseHead::SetMotionBlur(int on) {
    if (m_pHead == nullptr) {
        return 0;
    }
    m_pHead->SetMotionBlurred(on != 0);
    return CQVCAnimBase::SetMotionBlur(on);
}

// Does nothing without a head, so the shadow calls below still go on to the body, in contrast to
// the shell and blur calls.
void CQVCAnimBaseHead::HeadShadows(int on) {
    if (m_pHead != nullptr) {
        if (on) {
            m_pHead->TurnOnShadows();
        } else {
            m_pHead->TurnOffShadows();
        }
    }
}

void CQVCAnimBaseHead::TurnOnShadows() {
    HeadShadows(1);
    CQVCAnimBase::TurnOnShadows();
}

void CQVCAnimBaseHead::TurnOffShadows() {
    HeadShadows(0);
    CQVCAnimBase::TurnOffShadows();
}

void CQVCAnimBaseHead::HeadDistortion(int on) {
    // The worn item is looked up by id on each call, so no pointer to a model owned elsewhere is
    // kept. Head and item are handled independently, and either may be missing.
    COzmObject* item = g_cQVCAnimItems.Model(m_oidHeadItem, kMainModel);
    for (COzmObject* model : {m_pHead, item}) {
        if (model == nullptr) {
            continue;
        }
        if (on) {
            model->EnableDistortion();
        } else {
            model->DisableDistortion();
        }
    }
}

void CQVCAnimBaseHead::EnableDistortion() {
    HeadDistortion(1);
    CQVCAnimBase::EnableDistortion();
}

void CQVCAnimBaseHead::DisableDistortion() {
    HeadDistortion(0);
    CQVCAnimBase::DisableDistortion();
}
