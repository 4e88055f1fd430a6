// The equipment screen's per-frame refresh: the slot pictures and ids, the
// weapon figures of both weapon sets, the armour class, and "--" while a
// previewed item has not reached its slot.
#include <cstdio>
#include <cstring>

#include "CClientQelAppInternal.h"
#include "CQVBaseItem.h"
#include "CQVCCreature.h"
#include "CQVCCreatureStats.h"
#include "CQVGuiInGameEquip.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSItem.h"
#include "CServerQelAppInternal.h"
#include "QVScreenServices.h"

namespace {

// Slot bits for which a pending item blanks the weapon figures to "--"; a pending item in another
// slot leaves them standing.
constexpr uint32_t kFiguresBlankedSlots = 0x1 | 0x8 | 0x80 | 0x100 | 0x200 | 0x400;

// Accepts either form of id: clearing bit 31 turns 0x80000012 into 0x12 before the lookup. The
// empty markers, 0 and kNoItem, give null.
CQVSItem* FiguresServerItem(uint64_t id) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server == nullptr || id == CQVGuiInGameEquip::kNoItem || id == 0)
        return nullptr;
    return server->GetItemByGameObjectID(id & ~uint64_t{0x80000000u});
}

// The mirror of FiguresServerItem: sets bit 31 before asking the client. UpdateInventory treats a
// slot as filled only when both sides have the item.
int FiguresHasClientItem(uint64_t id) {
    CClientQelAppInternal* client = QVScreenClient();
    CGameObject* object = client != nullptr && id != CQVGuiInGameEquip::kNoItem
                              ? client->GetTypedObject(id | 0x80000000u, CGameObject::OBJECT_TYPE_ITEM)
                              : nullptr;
    return object != nullptr && object->AsQVCItem() != nullptr;
}

void FiguresSetText(CQVGuiLabel& label, const char* text) {
    if (std::strcmp(label.GetText().CStr(), text) != 0)
        label.SetText(CQelString(text));
}

void FiguresSetPicture(CQVGuiLabel& label, const CResRef& picture, float alpha) {
    if (!(label.m_cBorder.m_cParams.m_cFill == picture))
        label.m_cBorder.m_cParams.SetFillImage(picture, 0);
    // Written even when the picture is unchanged, since the same icon may be shown at 1.0 or at
    // 0.25.
    label.m_cBorder.m_cParams.m_fAlpha = alpha;
}

// The pair and off-hand flag of a weapon slot's ordinary pass; -1 for the
// other slots.
int FiguresPairOf(int slot, int* offHand) {
    // The default case leaves *offHand untouched, so callers set it to 0 first.
    switch (slot) {
        case 0:
            *offHand = 1;
            return CQVGuiInGameEquip::kPairL;
        case 1:
            *offHand = 0;
            return CQVGuiInGameEquip::kPairR;
        case 9:
            *offHand = 1;
            return CQVGuiInGameEquip::kPairL2;
        case 10:
            *offHand = 0;
            return CQVGuiInGameEquip::kPairR2;
        default:
            return -1;
    }
}

}  // namespace

// Without stats both texts are empty, which clears the pair. A null item gives the figures for an
// empty hand, using the melee bonus.
void CQVGuiInGameEquip::WriteFigures(int pair, CQVSCreature* creature, CQVSItem* item, int offHand,
                                     int twoHanded) {
    char damage[32] = "";
    char bonus[16] = "";
    CQVSCreatureStats* stats = creature != nullptr ? creature->m_pStats : nullptr;
    if (stats != nullptr) {
        int minimum = 0;
        int maximum = 0;
        stats->GetTotalDamageRange(creature, item, minimum, maximum, offHand, 1);
        // A minimum of 0 leaves the damage text empty while the bonus is still written.
        if (minimum != 0)
            std::snprintf(damage, sizeof(damage), "%d-%d", minimum, maximum);
        CQVBaseItem* base = item != nullptr ? item->GetBaseItem() : nullptr;
        const int value = base != nullptr && base->m_nRangedWeapon != 0
                              ? stats->GetRangedAttackBonus(offHand, 1, 0)
                              : stats->GetMeleeAttackBonus(offHand, 1, 0, twoHanded);
        // Only positive values need a sign added: 3 gives "+3", 0 gives "0" and -2 gives "-2".
        std::snprintf(bonus, sizeof(bonus), value >= 1 ? "+%d" : "%d", value);
    }
    SetAttackPair(pair, damage, bonus);
}

void CQVGuiInGameEquip::UpdateInventory() {
    // Slots 0 and 9 start afresh on each pass, because a weapon in slot 1 or 10 may have left its
    // faded picture there. The L2 texts are cleared here too, since the loop can skip an empty
    // slot 9 once a mark is set.
    FiguresSetPicture(m_aSlotPictures[0], GetIcon(0), 1.0f);
    FiguresSetPicture(m_aSlotPictures[9], GetIcon(9), 1.0f);
    SetAttackPair(kPairL2, "", "");
    CQVSCreature* creature = ServerCreature();
    int twoHandMark = 0;
    int unarmedMark = 0;
    for (int d = 0; d < kSlots; ++d) {
        const uint32_t bit = SLOT_INFO[d].m_nBit;
        const uint64_t id = m_pCharacter != nullptr ? m_pCharacter->GetEquippedItemID(bit) : kNoItem;
        CQVSItem* item = FiguresHasClientItem(id) ? FiguresServerItem(id) : nullptr;
        int list = 1;
        if (item != nullptr) {
            m_aSlotItems[d] = id | 0x80000000u;
            CQVBaseItem* base = item->GetBaseItem();
            const int wield = base != nullptr ? base->m_nWeaponWield : 0;
            const int size = base != nullptr ? base->m_nWeaponSize : 0;
            const int twoHanded = wield == 3;
            int offHand = 0;
            int pair = FiguresPairOf(d, &offHand);
            int again = 0;
            if (pair >= 0) {
                // The first two-handed weapon met in a pass is handled twice. In slot 1 it first
                // fills kPairL as an off-hand attack, then d steps back and the same slot fills
                // kPairR. The mark stops a third round, and the continue keeps the list refresh to
                // one.
                if (twoHanded && !twoHandMark) {
                    twoHandMark = 1;
                    pair = d <= 1 ? kPairL : kPairL2;
                    offHand = 1;
                    again = 1;
                }
                WriteFigures(pair, creature, item, offHand, twoHanded);
                // Fades the weapon's picture into the other hand. Slots 0 and 9 come before 1 and
                // 10 in the loop, so nothing later in the pass overwrites it.
                if ((d == 1 || d == 10) && (size == 4 || twoHanded))
                    FiguresSetPicture(m_aSlotPictures[d == 1 ? 0 : 9], item->GetIcon(), 0.25f);
            }
            if (!(twoHanded && d != 1 && d != 10))
                FiguresSetPicture(m_aSlotPictures[d], item->GetIcon(), 1.0f);
            if (again) {
                --d;
                continue;
            }
        } else {
            if ((d == 1 || d == 10) && creature != nullptr) {
                WriteFigures(d == 1 ? kPairR : kPairR2, creature, nullptr, 0, 0);
                unarmedMark = 1;
            }
            // A slot already recorded as empty keeps the empty-hand figures just written; the
            // branch below would blank them again.
            if (m_aSlotItems[d] == kNoItem && (twoHandMark || unarmedMark)) {
                list = d == 1 || d == 10;
            } else {
                m_aSlotItems[d] = kNoItem;
                int offHand = 0;
                const int pair = FiguresPairOf(d, &offHand);
                if (pair >= 0)
                    SetAttackPair(pair, "", "");
                FiguresSetPicture(m_aSlotPictures[d], GetIcon(d), 1.0f);
            }
        }
        // Comes after the slot's id is updated, so m_aSlotItems[d] is current when the list is
        // refreshed.
        if (list && GetActiveControl() == &m_aSlotButtons[d])
            OnEnterSlot(&m_aSlotButtons[d]);
    }
    char armour[16] = "";
    if (m_pCharacter != nullptr && m_pCharacter->m_pStats != nullptr)
        std::snprintf(armour, sizeof(armour), "%d", m_pCharacter->m_pStats->GetArmorClass(1));
    FiguresSetText(m_cDefence, armour);

    // From here on, checks whether the previewed item has arrived. This follows the loop because
    // the "--" must replace the figures the loop has just written.
    if (m_nPendingSlotBit == 0 || m_pCharacter == nullptr)
        return;
    const uint64_t now = m_pCharacter->GetEquippedItemID(m_nPendingSlotBit);
    // Bit 31 is set on both sides so that a client id and a server id of the same item match.
    if ((now | 0x80000000u) == (m_oidPendingItem | 0x80000000u)) {
        m_nPendingSlotBit = 0;
        return;
    }
    CQVSItem* pending = FiguresServerItem(m_oidPendingItem);
    // The awaited item no longer exists on the server, so waiting ends and the real figures stay.
    if (pending == nullptr) {
        m_nPendingSlotBit = 0;
        return;
    }
    CQVSItem* current = FiguresServerItem(now);
    // An equal item under another id also counts as arrived.
    if (current != nullptr && pending->CompareItem(current)) {
        m_nPendingSlotBit = 0;
        return;
    }
    if ((m_nPendingSlotBit & kFiguresBlankedSlots) != 0) {
        SetAttackPair(kPairR, "--", "--");
        // The left pair is blanked only if it shows damage, so an unused pair stays empty.
        if (m_aAttack[kPairL][0].GetText().CStr()[0] != '\0')
            SetAttackPair(kPairL, "--", "--");
    }
}
