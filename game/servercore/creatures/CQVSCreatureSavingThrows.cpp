// The saving throw every save in the game goes through: the creature's
// save with its effect bonus, the room's Psi rating by alignment and the
// desperation feat, against a difficulty, with immunities that turn a
// failure into immune.
#include <algorithm>
#include <memory>

#include "CQVCCMessageData.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCombatAttackData.h"
#include "CQVSCombatRound.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"

namespace {

using H = CQVSEffectListHandler;

// Adds a d20 roll to the creature's own save and a capped bonus, compares the sum with the
// difficulty, and answers 0 for a failed save, 1 for a made one and 2 for immune. SavingThrowRoll
// does this in one pass: DesperationBonus feeds the bonus, and ImmunityOfVersus is asked only once
// the roll has failed. The result leaves as a feedback message, attached to the opponent's current
// attack or broadcast at once, and as terms in that attack's breakdown.
constexpr int kCreatureSavingThrowsSaveFortitude = 1;
constexpr int kCreatureSavingThrowsSaveReflex = 2;
constexpr int kSaveWill = 3;
constexpr int kBonusCap = 60;
constexpr int kAlignmentLight = 60;
constexpr int kAlignmentDark = 40;
constexpr uint16_t kFeatDesperation = 199;
constexpr uint8_t kFeedbackSavingThrow = 1;

// The immunity that turns a failed save of the versus kind into immune;
// -1 for none.
int ImmunityOfVersus(CQVSCreature* creature, int versus) {
    switch (versus) {
        case 4: {
            // An id of 0xFFFFFFFF, absent rules or an absent spell array all leave no spell, and
            // so no immunity.
            const uint32_t power = creature->GetEffectSpellId();
            const CQVSpell* spell = power != 0xFFFFFFFF && g_pRules != nullptr && g_pRules->m_pSpellArray != nullptr
                                        ? g_pRules->m_pSpellArray->GetSpell(static_cast<int>(power))
                                        : nullptr;
            return spell != nullptr && (spell->m_nUserType == 1 || spell->m_nUserType == 2)
                       ? H::IMMUNITY_TYPE_DEATH_MAGIC
                       : -1;
        }
        case 5: return H::IMMUNITY_TYPE_DISEASE;
        case 8: return H::IMMUNITY_TYPE_FEAR;
        case 10: return H::IMMUNITY_TYPE_MIND_AFFECTING;
        case 12: return H::IMMUNITY_TYPE_POISON;
        case 14: return H::IMMUNITY_TYPE_MINE;
        default: return -1;
    }
}

// The desperation bonus by the share of hit points left.
int DesperationBonus(CQVSCreature* creature) {
    const float maximum = static_cast<float>(creature->GetMaxHitPoints(1));
    if (maximum <= 0.0f) {
        return 0;
    }
    const float p = static_cast<float>(creature->GetCurrentHitPoints(0)) / maximum * 100.0f;
    if (p < 0.0f || p >= 50.0f) {
        return 0;
    }
    // The share is cut to whole tenths: 45 percent gives 5 - 4 = 1, 25 percent gives 3, and
    // anything under 10 percent gives the full 5.
    return 5 - static_cast<int>(p / 10.0f);
}

}  // namespace

int CQVSCreature::SavingThrowRoll(uint8_t saveKind, uint16_t dc, uint8_t versusKind, uint64_t versusId, int, int,
                                  int deferFeedback) {
    CQVSCreatureStats* s = m_pStats;
    // A creature without statistics or an unknown save kind returns 0, the same value as a failed
    // save, with no roll and no feedback.
    if (s == nullptr || (saveKind != kCreatureSavingThrowsSaveFortitude &&
                         saveKind != kCreatureSavingThrowsSaveReflex && saveKind != kSaveWill)) {
        return 0;
    }
    const int base = saveKind == kCreatureSavingThrowsSaveFortitude ? s->GetFortSavingThrow(1)
                     : saveKind == kCreatureSavingThrowsSaveReflex  ? s->GetReflexSavingThrow(1)
                                                                    : s->GetWillSavingThrow(1);
    CQVSObject* versusObject = versusId != INVALID_OBJECT_ID ? LookUpServerObject(versusId) : nullptr;
    CQVSCreature* versus = versusObject != nullptr ? versusObject->AsQVSCreature() : nullptr;
    int bonus = GetTotalEffectBonus(3, versusObject, nullptr, 0, 0, saveKind, versusKind, 255, 255, 0, nullptr);
    if (CQVSArea* area = GetArea()) {
        // A rating of 2 gives +2 at an alignment of 60 or more and -2 at 40 or less; 41 to 59
        // leave the bonus alone.
        const int rating = area->GetRoomPsiRating(m_vPosition);
        if (s->m_nGoodEvil >= kAlignmentLight) {
            bonus += rating;
        } else if (s->m_nGoodEvil <= kAlignmentDark) {
            bonus -= rating;
        }
    }
    if (s->HasFeat(kFeatDesperation)) {
        bonus += DesperationBonus(this);
    }
    // The cap works only upward, so penalties count in full, and base and roll stay outside it.
    bonus = std::min(bonus, kBonusCap);
    const int roll = g_pRules != nullptr ? g_pRules->RollDice(1, 20) : 1;
    const int total = base + bonus + roll;

    std::unique_ptr<CQVCCMessageData> data(new CQVCCMessageData());
    data->m_nType = kFeedbackSavingThrow;
    data->SetInteger(0, saveKind);
    data->SetInteger(1, versusKind);
    data->SetInteger(2, roll);
    data->SetInteger(3, bonus);
    data->SetInteger(4, base);
    data->SetInteger(5, dc);
    data->SetInteger(6, static_cast<int32_t>(m_idSelf));
    CQVSCombatAttackData* record =
        versus != nullptr && versus->m_pcCombatRound != nullptr ? versus->m_pcCombatRound->GetCurrentAttack() : nullptr;
    // release() passes the message to the attack record. On the other branch, also taken when
    // deferral is asked but there is no record, the pointer keeps it and frees it after the
    // broadcasts.
    if (deferFeedback && record != nullptr) {
        record->AddFeedback(data.release());
    } else {
        if (GetControllingPlayer() != nullptr) {
            BroadcastSavingThrowData(data.get());
        }
        // A save against the creature itself is not broadcast a second time.
        if (versus != nullptr && versus != this) {
            versus->BroadcastSavingThrowData(data.get());
        }
    }
    int32_t* effect = record != nullptr ? record->m_cBreakdown.m_nEffect : nullptr;
    if (effect != nullptr) {
        effect[0] = saveKind;
        effect[2] = versusKind;
        effect[3] = roll;
        effect[4] = bonus;
        effect[5] = base;
        // Only the low bytes are recorded, so a total of -1 is stored as 255; the comparison below
        // uses the full values.
        effect[6] = total & 0xFF;
        effect[7] = dc & 0xFF;
    }
    int result = 0;
    // Meeting the difficulty is enough, and a roll of 1 or 20 has no special effect.
    if (total >= dc) {
        result = 1;
    } else {
        const int immunity = ImmunityOfVersus(this, versusKind);
        // The sign test must come before the cast, which would turn -1 into immunity 255.
        if (immunity >= 0 && s->GetEffectImmunity(static_cast<uint8_t>(immunity), versus)) {
            result = 2;
        }
    }
    if (effect != nullptr) {
        effect[CQVSCombatBreakdown::kEffectResultIndex] = result;
    }
    return result;
}
