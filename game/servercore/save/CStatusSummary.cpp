/*
 * Moves a status summary to and from a struct of a saved resource, one labelled field per value.
 * Saving writes each flag as its own byte of 0 or 1; loading folds those bytes back into the
 * single flag word. The two directions meet only through the labels, so a label changed on one
 * side must change on the other.
 */
#include "CStatusSummary.h"

#include "CResGFF.h"

namespace {

// Entry i names m_nValues[3 + i], so "SUPPRESSED" is slot 3 and "MAXFPLOST" slot 7.
const char* const kCounterLabels[] = {"SUPPRESSED", "INFGAIN", "INFLOST", "MAXFPGAIN", "MAXFPLOST"};

struct FlagField {
    uint16_t flag;
    const char* label;
};

// Serves loading only; SaveToGFF spells out the same labels, so a new flag needs an entry here and
// a write there.
const FlagField kFlagFields[] = {{CStatusSummary::FLAG_DISPLAY_PENDING, "DISPLAYSPENDING"},
                                 {CStatusSummary::FLAG_ITEM_RECEIVED, "ITEMRECEIVED"},
                                 {CStatusSummary::FLAG_ITEM_LOST, "ITEMLOST"},
                                 {CStatusSummary::FLAG_JOURNAL, "JOURNAL"},
                                 {CStatusSummary::FLAG_CREDITS_NET, "CREDITSNET"},
                                 {CStatusSummary::FLAG_SOUND_PENDING, "SOUNDPENDING"},
                                 {CStatusSummary::FLAG_LEVEL_UP_SOUND, "LEVELUPSOUND"},
                                 {CStatusSummary::FLAG_NEW_QUEST_SOUND, "NEWQUESTSOUND"},
                                 {CStatusSummary::FLAG_COMPLETE_SOUND, "COMPLETESOUND"},
                                 {CStatusSummary::FLAG_DARK_ALIGN_SOUND, "DARKALIGNSOUND"},
                                 {CStatusSummary::FLAG_LIGHT_ALIGN_SOUND, "LIGHTALIGNSOUND"}};

}  // namespace

void CStatusSummary::LoadFromGFF(CResGFF* gff, CResStruct* s) {
    int found = 0;
    for (const FlagField& field : kFlagFields) {
        // The flag's present state is the default, so an absent field leaves it as it was.
        const uint8_t held = (m_nFlags & field.flag) != 0 ? 1 : 0;
        const uint8_t value = gff->ReadFieldBYTE(s, field.label, found, held);
        // Only bit 0 counts: a byte of 3 sets the flag, 2 clears it. With m_nFlags 5 and a 0 for
        // "ITEMRECEIVED", the result is 5 & ~4 = 1.
        m_nFlags = static_cast<uint16_t>((value & 1) != 0 ? m_nFlags | field.flag : m_nFlags & ~field.flag);
    }
    m_nLightShift = gff->ReadFieldBYTE(s, "LIGHTSHIFT", found, m_nLightShift);
    m_nDarkShift = gff->ReadFieldBYTE(s, "DARKSHIFT", found, m_nDarkShift);
    m_nValues[0] = gff->ReadFieldINT(s, "CREDITS", found, m_nValues[0]);
    m_nValues[1] = gff->ReadFieldINT(s, "XP", found, m_nValues[1]);
    m_nValues[2] = gff->ReadFieldINT(s, "STEALTHXP", found, m_nValues[2]);
    // "SUPPRESSED" keeps what the record held; the influence and Psi-point
    // counters of an older save read 0.
    m_nValues[3] = gff->ReadFieldINT(s, kCounterLabels[0], found, m_nValues[3]);
    for (int i = 1; i < 5; ++i) {
        m_nValues[3 + i] = gff->ReadFieldINT(s, kCounterLabels[i], found, 0);
    }
}

int CStatusSummary::SaveToGFF(CResGFF* gff, CResStruct* s) const {
    // Compares before narrowing: FLAG_CREDITS_NET is 1024, whose low eight bits are 0, so casting
    // the masked word directly would lose it.
    auto bit = [this](uint16_t flag) { return static_cast<uint8_t>((m_nFlags & flag) != 0); };
    // Gathered with &=, so a failed write leaves 0 but the later fields are still written.
    int ok = 1;
    ok &= gff->WriteFieldBYTE(s, bit(FLAG_DISPLAY_PENDING), "DISPLAYSPENDING");
    ok &= gff->WriteFieldBYTE(s, bit(FLAG_ITEM_RECEIVED), "ITEMRECEIVED");
    ok &= gff->WriteFieldBYTE(s, bit(FLAG_ITEM_LOST), "ITEMLOST");
    ok &= gff->WriteFieldBYTE(s, bit(FLAG_JOURNAL), "JOURNAL");
    ok &= gff->WriteFieldBYTE(s, m_nLightShift, "LIGHTSHIFT");
    ok &= gff->WriteFieldBYTE(s, m_nDarkShift, "DARKSHIFT");
    ok &= gff->WriteFieldINT(s, m_nValues[0], "CREDITS");
    ok &= gff->WriteFieldBYTE(s, bit(FLAG_CREDITS_NET), "CREDITSNET");
    ok &= gff->WriteFieldINT(s, m_nValues[1], "XP");
    ok &= gff->WriteFieldINT(s, m_nValues[2], "STEALTHXP");
    ok &= gff->WriteFieldBYTE(s, bit(FLAG_SOUND_PENDING), "SOUNDPENDING");
    ok &= gff->WriteFieldBYTE(s, bit(FLAG_LEVEL_UP_SOUND), "LEVELUPSOUND");
    ok &= gff->WriteFieldBYTE(s, bit(FLAG_NEW_QUEST_SOUND), "NEWQUESTSOUND");
    ok &= gff->WriteFieldBYTE(s, bit(FLAG_COMPLETE_SOUND), "COMPLETESOUND");
    ok &= gff->WriteFieldBYTE(s, bit(FLAG_DARK_ALIGN_SOUND), "DARKALIGNSOUND");
    ok &= gff->WriteFieldBYTE(s, bit(FLAG_LIGHT_ALIGN_SOUND), "LIGHTALIGNSOUND");
    for (int i = 0; i < 5; ++i) {
        ok &= gff->WriteFieldINT(s, m_nValues[3 + i], kCounterLabels[i]);
    }
    return ok;
}
