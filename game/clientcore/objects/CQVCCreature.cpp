#include "CQVCCreature.h"

CQVCCreature::CQVCCreature(uint64_t id) : CQVCObject(kObjectType, id), m_pStats(nullptr) {}

CQVCCreature::~CQVCCreature() = default;
