#include "CStatusSummary.h"

#include "CResGFF.h"

int CStatusSummary::SaveToGFF(CResGFF* gff, CResStruct* s) const {
    auto bit = [this](uint16_t flag) { return static_cast<uint8_t>((m_nFlags & flag) != 0); };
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
    static const char* const kLabels[] = {"SUPPRESSED", "INFGAIN", "INFLOST", "MAXFPGAIN", "MAXFPLOST"};
    for (int i = 0; i < 5; ++i) {
        ok &= gff->WriteFieldINT(s, m_nValues[3 + i], kLabels[i]);
    }
    return ok;
}
