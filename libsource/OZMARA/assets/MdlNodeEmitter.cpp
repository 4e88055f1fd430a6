#include "MdlNodeEmitter.h"

#include <cstring>

#include "Part.h"

MdlNodeEmitter::MdlNodeEmitter() : MdlNode(MDLNODE_EMITTER_ID) {
    std::memset(&m_sData, 0, sizeof(m_sData));
}

MdlNodeEmitter::~MdlNodeEmitter() {
    ReleaseOnce();
}

void MdlNodeEmitter::InternalControl(Part* part, float fromTime, float time, float weight) {
    MdlNode::InternalControl(part, fromTime, time, weight);
    if (PartEmitter* emitter = part != nullptr ? part->AsPartEmitter() : nullptr)
        emitter->CalculateRadius();
}

int MdlNodeEmitter::InternalParseField(char* line) {
    return MdlNode::InternalParseField(line);
}

void MdlNodeEmitter::InternalPostProcess() {
    MdlNode::InternalPostProcess();
}

// The emitter kinds by update mode come with the scene's emitters; every
// mode makes the common emitter part until then.
Part* MdlNodeEmitter::InternalCreateInstance(Gob*) {
    return new PartEmitter(this);
}
