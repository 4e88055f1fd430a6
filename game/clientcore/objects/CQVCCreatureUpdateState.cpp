// The state of a client creature that the server's creature updates set
// besides what the creature's own code keeps: the alignment.
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVCItem.h"

void CQVCCreature::SetAlignmentGoodEvil(int16_t value) {
    const int16_t clamped = value < 0 ? 0 : (value > 100 ? 100 : value);
    if (m_pStats != nullptr) {
        m_pStats->m_nGoodEvil = static_cast<uint16_t>(clamped);
    }
    // The textures follow the value as given (above 100 no head texture
    // applies).
    if (m_pAppearance != nullptr) {
        m_pAppearance->SetAppearanceAlignment(value);
    }
}
