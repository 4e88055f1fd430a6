/*
 * Turns the text lines of an emitter node into the settings block m_sData, and has an emitter part
 * recalculate its radius on each control step. A line is offered first to the controller table,
 * then to the keyword tables, then to a few keywords with rules of their own, and last to MdlNode;
 * the first match ends the search. Keyword values land in m_sData, some of them as bits set
 * through the Enable methods. Post-processing then adjusts the owning model, not the block.
 */
#include "MdlNodeEmitter.h"

#include <cstddef>
#include <cstring>

#include "MaxTree.h"
#include "MdlKeywords.h"
#include "NewController.h"

#include "Part.h"

MdlNodeEmitter::MdlNodeEmitter() : MdlNode(MDLNODE_EMITTER_ID) {
    // The block holds nothing but plain numbers and character arrays, so zeroing its bytes gives
    // empty strings, cleared flags and zero counts for keywords a model leaves out.
    std::memset(&m_sData, 0, sizeof(m_sData));
}

MdlNodeEmitter::~MdlNodeEmitter() {
    ReleaseOnce();
}

void MdlNodeEmitter::InternalControl(Part* part, float fromTime, float time, float weight) {
    // The base call comes first, so the radius is worked out after whatever it changes in the
    // part. A null part, or one that is no emitter, skips the radius.
    MdlNode::InternalControl(part, fromTime, time, weight);
    if (PartEmitter* emitter = part != nullptr ? part->AsPartEmitter() : nullptr)
        emitter->CalculateRadius();
}

namespace {

using MdlNodeEmitterEnable = void (MdlNodeEmitter::*)();

// Flags that a true value switches on; false switches nothing off.
const struct {
    const char* keyword;
    // Called on the node being parsed, so the table needs no knowledge of which flag byte the bit
    // lives in.
    MdlNodeEmitterEnable enable;
} kEmitterFlags[] = {{"p2p", &MdlNodeEmitter::EnablePointToPoint},
                     {"affectedByWind", &MdlNodeEmitter::EnableAffectedByWind},
                     {"m_isTinted", &MdlNodeEmitter::EnableTinted},
                     {"bounce", &MdlNodeEmitter::EnableBounce},
                     {"inherit", &MdlNodeEmitter::EnableInherit},
                     {"inheritvel", &MdlNodeEmitter::EnableInheritVelocity},
                     {"inherit_local", &MdlNodeEmitter::EnableInheritLocal},
                     {"splat", &MdlNodeEmitter::EnableSplat},
                     {"inherit_part", &MdlNodeEmitter::EnableInheritPart},
                     {"depth_texture", &MdlNodeEmitter::EnableDepthTexture}};

const struct {
    const char* keyword;
    int MdlNodeEmitterData::*field;
} kEmitterInts[] = {{"spawntype", &MdlNodeEmitterData::m_nSpawnType},
                    {"xgrid", &MdlNodeEmitterData::m_nXGrid},
                    {"ygrid", &MdlNodeEmitterData::m_nYGrid},
                    {"loop", &MdlNodeEmitterData::m_bLoop},
                    {"twosidedtex", &MdlNodeEmitterData::m_bTwoSidedTexture},
                    {"numBranches", &MdlNodeEmitterData::m_nBranches},
                    {"controlptsmoothing", &MdlNodeEmitterData::m_nControlPointSmoothing}};

const struct {
    const char* keyword;
    float MdlNodeEmitterData::*field;
} kEmitterFloats[] = {{"deadspace", &MdlNodeEmitterData::m_fDeadSpace},
                      {"blastRadius", &MdlNodeEmitterData::m_fBlastRadius},
                      {"blastLength", &MdlNodeEmitterData::m_fBlastLength}};

// Word fields: offset of the field in the block and its size.
const struct {
    const char* keyword;
    size_t offset;
    // Must equal the length of the array at offset, since ParseWord is given nothing else to bound
    // its write; m_szChunkName is the one with 16 bytes instead of 32.
    int size;
} kEmitterWords[] = {{"update", offsetof(MdlNodeEmitterData, m_szUpdate), 32},
                     {"render", offsetof(MdlNodeEmitterData, m_szRender), 32},
                     {"blend", offsetof(MdlNodeEmitterData, m_szBlend), 32},
                     {"texture", offsetof(MdlNodeEmitterData, m_szTexture), 32},
                     {"chunkName", offsetof(MdlNodeEmitterData, m_szChunkName), 16},
                     {"m_sDepthTextureName", offsetof(MdlNodeEmitterData, m_szDepthTexture), 32}};

}  // namespace

int MdlNodeEmitter::InternalParseField(char* line) {
    char word[64];
    firstword(line, word, sizeof word);
    const uint32_t code = ControllerCode(kControllerTableEmitter, word);
    if (code != 0) {
        // Skipping strlen(word) characters reaches the value only if the word stands at the very
        // start of line, so callers must pass lines without leading blanks.
        ParseControllerValue(this, code, line + std::strlen(word));
        return 1;
    }
    // Some keywords begin with a shorter one that is tried earlier, as inheritvel does with
    // inherit, so these tables count on MdlKeyword matching whole words.
    for (const auto& entry : kEmitterFlags)
        if (char* arg = MdlKeyword(line, entry.keyword)) {
            // Starts at 0 so that an argument ParseFlag cannot read leaves the flag as it was.
            unsigned char on = 0;
            ParseFlag(arg, on);
            if (on)
                (this->*entry.enable)();
            return 1;
        }
    for (const auto& entry : kEmitterInts)
        if (char* arg = MdlKeyword(line, entry.keyword)) {
            ParseInt(arg, m_sData.*entry.field);
            return 1;
        }
    for (const auto& entry : kEmitterFloats)
        if (char* arg = MdlKeyword(line, entry.keyword)) {
            ParseFloat(arg, m_sData.*entry.field);
            return 1;
        }
    for (const auto& entry : kEmitterWords)
        if (char* arg = MdlKeyword(line, entry.keyword)) {
            ParseWord(arg, reinterpret_cast<char*>(&m_sData) + entry.offset, entry.size);
            return 1;
        }
    if (char* arg = MdlKeyword(line, "p2p_sel")) {
        int value = 0;
        ParseInt(arg, value);
        // Exactly 1 sets the flag; 0, 2 or other values are accepted as parsed but change nothing.
        if (value == 1)
            EnablePointToPointSelect();
        return 1;
    }
    if (char* arg = MdlKeyword(line, "random")) {
        int value = 0;
        ParseInt(arg, value);
        // The value is a pair of bits: 1 sets kRandom, 2 sets kRandomOrder and 3 sets both.
        if (value & 1)
            EnableRandom();
        if (value & 2)
            EnableRandomOrder();
        return 1;
    }
    if (char* arg = MdlKeyword(line, "renderorder")) {
        // The field has 16 bits while ParseInt writes an int, hence the detour. Seeding with the
        // current value keeps it if nothing is written; the cast keeps the low 16 bits, so 65537
        // becomes 1.
        int value = m_sData.m_nRenderOrder;
        ParseInt(arg, value);
        m_sData.m_nRenderOrder = static_cast<uint16_t>(value);
        return 1;
    }
    if (char* arg = MdlKeyword(line, "m_bFrameBlending")) {
        ParseFlag(arg, m_sData.m_bFrameBlending);
        return 1;
    }
    return MdlNode::InternalParseField(line);
}

void MdlNodeEmitter::InternalPostProcess() {
    Model* model = m_pOwner != nullptr ? m_pOwner->AsModel() : nullptr;
    // Raises a small radius to 40 and leaves larger ones alone: 12 becomes 40, 55 stays.
    if (model != nullptr && model->m_fRadius < 40.0f)
        model->m_fRadius = 40.0f;
}

// InternalCreateInstance is with the emitter kinds (scene/PartEmitter.cpp).
