/*
 * Parses a light node's switches and flare lists, loads the flare textures, and creates the light
 * part for a scene object. Parsing collects texture names; post-processing turns them into texture
 * references at matching indices. The references are given back through BinaryInternalDestructor,
 * while the name strings belong to the node and last until its destructor.
 */
#include "MdlNodeLight.h"

#include "COzmTexture.h"
#include "Gob.h"
#include "MdlKeywords.h"
#include "Part.h"

MdlNodeLight::MdlNodeLight() : MdlNode(MDLNODE_LIGHT_ID) {}

MdlNodeLight::~MdlNodeLight() {
    ReleaseOnce();
    // The list holds bare pointers, so its strings must be freed one by one before the list itself
    // goes.
    for (int i = 0; i < m_pFlareTextureNames.count; ++i)
        delete[] m_pFlareTextureNames[i];
}

void MdlNodeLight::InternalControl(Part* part, float fromTime, float time, float weight) {
    MdlNode::InternalControl(part, fromTime, time, weight);
}

namespace {

const struct {
    const char* keyword;
    uint32_t code;
} kLightControllers[] = {
    {"color", 76}, {"radius", 88}, {"shadowradius", 96}, {"verticaldisplacement", 100}, {"multiplier", 140}};

const struct {
    const char* keyword;
    // The keywords isdynamic and nDynamicType share one field, so if a node has both, the later
    // line wins.
    int MdlNodeLight::*field;
} kLightInts[] = {
    {"ambientonly", &MdlNodeLight::m_bAmbientOnly},     {"shadow", &MdlNodeLight::m_bShadow},
    {"isdynamic", &MdlNodeLight::m_nDynamicType},       {"nDynamicType", &MdlNodeLight::m_nDynamicType},
    {"affectdynamic", &MdlNodeLight::m_bAffectDynamic}, {"lightpriority", &MdlNodeLight::m_nLightPriority},
    {"generateflare", &MdlNodeLight::m_bGenerateFlare}, {"fadingLight", &MdlNodeLight::m_bFadingLight}};

constexpr int kFlareNameBytes = 128;

}  // namespace

int MdlNodeLight::InternalParseField(char* line) {
    for (const auto& entry : kLightControllers)
        if (char* arg = MdlKeyword(line, entry.keyword)) {
            // The code comes straight from the local table, so these controllers bypass the
            // ControllerCode lookup.
            ParseControllerValue(this, entry.code, arg);
            return 1;
        }
    for (const auto& entry : kLightInts)
        if (char* arg = MdlKeyword(line, entry.keyword)) {
            ParseInt(arg, this->*entry.field);
            return 1;
        }
    if (char* arg = MdlKeyword(line, "texturenames")) {
        ParseWordList(arg, m_pFlareTextureNames, kFlareNameBytes);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "flaresizes")) {
        ParseFloatList(arg, m_pFlareSizes);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "flarepositions")) {
        ParseFloatList(arg, m_pFlarePositions);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "flarecolorshifts")) {
        ParseVectorList(arg, m_pFlareColorShifts);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "flareradius")) {
        ParseFloat(arg, m_fFlareRadius);
        return 1;
    }
    return MdlNode::InternalParseField(line);
}

void MdlNodeLight::InternalPostProcess() {
    // Gives back references from an earlier run, so that post-processing twice does not pile them
    // up.
    BinaryInternalDestructor();
    m_pFlareTextures.allocate(m_pFlareTextureNames.count);
    // The slots must exist before loading, because the next loop assigns by index from the end.
    // With three names it adds three nulls, then fills 2, 1 and 0.
    for (int i = 0; i < m_pFlareTextureNames.count; ++i)
        m_pFlareTextures.Add(nullptr);
    for (int i = m_pFlareTextureNames.count - 1; i >= 0; --i)
        m_pFlareTextures[i] = OzmTextureGetReference(m_pFlareTextureNames[i], nullptr);
}

Part* MdlNodeLight::InternalCreateInstance(Gob* gob) {
    PartLight* part = new PartLight(this);
    part->m_bCastShadows = m_bShadow;
    part->m_bAffectDynamic = m_bAffectDynamic;
    part->m_nDynamicType = m_nDynamicType;
    part->m_bAmbientOnly = m_bAmbientOnly;
    if (gob != nullptr) {
        // The two tests are independent. Type 0 with m_bAffectDynamic set both marks the object
        // and joins its light list; a nonzero type just marks it, which is what the default values
        // give.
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
        // Clearing the slot leaves no released pointer behind while the rest of the list is being
        // worked through.
        m_pFlareTextures[i] = nullptr;
    }
    m_pFlareTextures.Reset();
}

void MdlNodeLight::InternalDestructor() {
    // Textures go first, while the node's base resources are still in place.
    BinaryInternalDestructor();
    MdlNode::InternalDestructor();
}
