/*
 * Declares the emitter node together with its settings block, whose member order and sizes fix the
 * layout. Two bytes of the block hold on/off switches, reached through the k constants and the
 * Enable methods. Parsing fills the block, and instances are made from the node afterwards.
 */
#pragma once
// A particle emitter node: one 224-byte block of settings, the same in
// memory and in the binary form.
#include "MdlNode.h"

struct MdlNodeEmitterData {
    float m_fDeadSpace;
    float m_fBlastRadius;
    float m_fBlastLength;
    int m_nBranches;
    int m_nControlPointSmoothing;
    int m_nXGrid;
    int m_nYGrid;
    int m_nSpawnType;
    char m_szUpdate[32];
    char m_szRender[32];
    char m_szBlend[32];
    char m_szTexture[32];
    char m_szChunkName[16];
    int m_bTwoSidedTexture;
    int m_bLoop;
    uint16_t m_nRenderOrder;
    unsigned char m_bFrameBlending;
    // Begins at the odd offset 187, right after the single byte before it; a char array needs no
    // alignment, so no hidden padding creeps in.
    char m_szDepthTexture[32];
    unsigned char m_pad0;
    unsigned char m_nFlags;
    unsigned char m_nFlags2;
    unsigned char m_pad1[2];
};
// The sum is 32 bytes of numbers, 144 of names, 8 for the two ints, 3 for order and blending, 32
// for the depth texture and 5 closing bytes. Adding or resizing a member must keep this total.
static_assert(sizeof(MdlNodeEmitterData) == 224, "the emitter block is 224 bytes");

class MdlNodeEmitter : public MdlNode {
public:
    // First flag byte.
    static constexpr unsigned char kP2P = 0x01;
    static constexpr unsigned char kP2PSel = 0x02;
    static constexpr unsigned char kAffectedByWind = 0x04;
    static constexpr unsigned char kTinted = 0x08;
    static constexpr unsigned char kBounce = 0x10;
    static constexpr unsigned char kRandom = 0x20;
    static constexpr unsigned char kInherit = 0x40;
    static constexpr unsigned char kInheritVel = 0x80;
    // Second flag byte.
    static constexpr unsigned char kInheritLocal = 0x01;
    static constexpr unsigned char kSplat = 0x02;
    static constexpr unsigned char kInheritPart = 0x04;
    static constexpr unsigned char kDepthTexture = 0x08;
    static constexpr unsigned char kRandomOrder = 0x10;

    MdlNodeEmitter();
    ~MdlNodeEmitter() override;

    void InternalControl(Part* part, float fromTime, float time, float weight);
    int InternalParseField(char* line);
    void InternalPostProcess();
    // The emitter part for the node's update mode.
    Part* InternalCreateInstance(Gob* gob);

    // These setters just OR a bit in, so calls can come in any order and repeat without harm; none
    // of them can clear a flag.
    void EnablePointToPoint() { m_sData.m_nFlags |= kP2P; }
    void EnablePointToPointSelect() { m_sData.m_nFlags |= kP2PSel; }
    void EnableAffectedByWind() { m_sData.m_nFlags |= kAffectedByWind; }
    void EnableTinted() { m_sData.m_nFlags |= kTinted; }
    void EnableBounce() { m_sData.m_nFlags |= kBounce; }
    void EnableRandom() { m_sData.m_nFlags |= kRandom; }
    void EnableInherit() { m_sData.m_nFlags |= kInherit; }
    void EnableInheritVelocity() { m_sData.m_nFlags |= kInheritVel; }
    // Bit values start again in m_nFlags2: kInheritLocal and kP2P are both 0x01, so a constant
    // must be used with its own byte.
    void EnableInheritLocal() { m_sData.m_nFlags2 |= kInheritLocal; }
    void EnableSplat() { m_sData.m_nFlags2 |= kSplat; }
    void EnableInheritPart() { m_sData.m_nFlags2 |= kInheritPart; }
    void EnableDepthTexture() { m_sData.m_nFlags2 |= kDepthTexture; }
    void EnableRandomOrder() { m_sData.m_nFlags2 |= kRandomOrder; }

    MdlNodeEmitterData m_sData;
};
