// The counts a creature keeps instead of items: credits, chemicals and
// components, and its silent-move counter.
#include "CQVSCreature.h"

namespace {

const int64_t kMaxCount = 999999999;

int32_t Added(int32_t count, int32_t amount) {
    const int64_t sum = static_cast<int64_t>(count) + amount;
    return static_cast<int32_t>(sum > kMaxCount ? kMaxCount : sum < 0 ? 0 : sum);
}

}  // namespace

void CQVSCreature::AddGold(int32_t amount, int) {
    m_nGold = Added(m_nGold, amount);
}

void CQVSCreature::AddChemical(int32_t amount, int) {
    m_nChemicals = Added(m_nChemicals, amount);
}

void CQVSCreature::AddComponent(int32_t amount, int) {
    m_nComponents = Added(m_nComponents, amount);
}

void CQVSCreature::AddDorvinCard(CQVSItem*) {}

