#include "MdlNodeLight.h"

#include "COzmTexture.h"
#include "Gob.h"
#include "Part.h"

MdlNodeLight::MdlNodeLight() : MdlNode(MDLNODE_LIGHT_ID) {}

MdlNodeLight::~MdlNodeLight() {
    ReleaseOnce();
    for (int i = 0; i < m_pFlareTextureNames.count; ++i)
        delete[] m_pFlareTextureNames[i];
}

void MdlNodeLight::InternalControl(Part* part, float fromTime, float time, float weight) {
    MdlNode::InternalControl(part, fromTime, time, weight);
}

int MdlNodeLight::InternalParseField(char* line) {
    return MdlNode::InternalParseField(line);
}

void MdlNodeLight::InternalPostProcess() {
    MdlNode::InternalPostProcess();
}

Part* MdlNodeLight::InternalCreateInstance(Gob* gob) {
    PartLight* part = new PartLight(this);
    part->m_bCastShadows = m_bShadow;
    part->m_bAffectDynamic = m_bAffectDynamic;
    part->m_nDynamicType = m_nDynamicType;
    part->m_bAmbientOnly = m_bAmbientOnly;
    if (gob != nullptr) {
        if (m_nDynamicType != 0 || m_bAffectDynamic != 0)
            gob->m_bHasDynamicLights = 1;
        if (m_nDynamicType == 0)
            gob->m_pLights.Add(part);
    }
    return part;
}

void MdlNodeLight::BinaryInternalDestructor() {
    for (int i = m_pFlareTextures.count - 1; i >= 0; --i) {
        OzmTextureRelease(m_pFlareTextures[i]);
        m_pFlareTextures[i] = nullptr;
    }
    m_pFlareTextures.Reset();
}

void MdlNodeLight::InternalDestructor() {
    BinaryInternalDestructor();
    MdlNode::InternalDestructor();
}
