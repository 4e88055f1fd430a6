#include "CQVGuiStatusSummary.h"

#include "CResRef.h"

CQVGuiStatusSummary::CQVGuiStatusSummary(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("statussummary_p"), 1, 1);
    StopLoadFromLayout();
}

CQVGuiStatusSummary::~CQVGuiStatusSummary() = default;

void CQVGuiStatusSummary::AddCredits(int amount) {
    int32_t& credits = m_cStatus.m_nValues[CREDITS];
    const bool wasNegative = credits < 0;
    // Saturate rather than overflow: a counter, not money.
    const int64_t sum = int64_t{credits} + amount;
    credits = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
    if ((credits < 0) != wasNegative)
        m_cStatus.m_nFlags |= CStatusSummary::FLAG_CREDITS_NET;
    m_cStatus.m_nFlags |= CStatusSummary::FLAG_DISPLAY_PENDING;
}

void CQVGuiStatusSummary::AddAlignmentShift(int8_t amount) {
    if (amount > 0) {
        m_cStatus.m_nLightShift = static_cast<uint8_t>(m_cStatus.m_nLightShift + amount);
    } else if (amount < 0) {
        m_cStatus.m_nDarkShift = static_cast<uint8_t>(m_cStatus.m_nDarkShift - amount);
    }
}

void CQVGuiStatusSummary::DisplayStatus() {
    const int32_t suppressed = m_cStatus.m_nValues[SUPPRESSED];
    m_cStatus = CStatusSummary();
    m_cStatus.m_nValues[SUPPRESSED] = suppressed;
}
