// The counts a creature keeps instead of items: credits, chemicals and
// components (a party member's are the party's), and the card counts of
// the party.
#include <algorithm>

#include "CItemRepository.h"
#include "CQVCCMessageData.h"
#include "CQVPartyTable.h"
#include "CQVSCreature.h"
#include "CQVSCreatureConstants.h"
#include "CQVSItem.h"
#include "CServerQelAppServices.h"

namespace {

// It fits an int32_t, so the narrowing cast in Capped loses nothing.
const int64_t kMaxCount = 999999999;
const int kFeedbackCreditsGained = 148;
const int kFeedbackCreditsLost = 149;
const int kFeedbackComponentsGained = 233;
const int kFeedbackChemicalsGained = 234;
const int kAchievementCredits = 33;
const int32_t kAchievementCreditsAmount = 10000;
const int32_t kBaseItemCardDeck = 43;

// The argument is 64 bits wide so that callers can add or subtract two 32-bit numbers first and
// clamp afterwards. A count of 999999990 plus 50 becomes 999999999, and 30 minus 100 becomes 0.
int32_t Capped(int64_t value) {
    return static_cast<int32_t>(value > kMaxCount ? kMaxCount : value < 0 ? 0 : value);
}

}  // namespace

// Gives each variation from 1 to 23 its own index: 1 to 6 go to 12 to 17, 7 to 18 go to 0 to 11,
// and 19 to 23 go through the table to 18 to 22. Anything else returns 0, which is also the index
// of variation 7, so a caller that must tell them apart has to check the range first.
int CQVSCreature::CardKindIndex(int variation) {
    static const int kHighKinds[5] = {22, 19, 18, 20, 21};
    if (variation >= 1 && variation <= 18) {
        return (variation + 11) % 18;
    }
    if (variation >= 19 && variation <= 23) {
        return kHighKinds[variation - 19];
    }
    return 0;
}

// Null means the creature's own fields hold the count, either because it is no party member or
// because there is no party table. The getters and setters below all choose their storage through
// this, so a read and a write agree.
CQVPartyTable* CQVSCreature::CounterParty() {
    return m_bPartyMember ? PartyTable() : nullptr;
}

int32_t CQVSCreature::GetGold() {
    CQVPartyTable* party = CounterParty();
    return party != nullptr ? party->m_nGold : m_nGold;
}

int32_t CQVSCreature::GetComponent() {
    CQVPartyTable* party = CounterParty();
    return party != nullptr ? party->m_nComponents : m_nComponents;
}

int32_t CQVSCreature::GetChemical() {
    CQVPartyTable* party = CounterParty();
    return party != nullptr ? party->m_nChemicals : m_nChemicals;
}

void CQVSCreature::SetGold(int32_t value) {
    const int32_t capped = Capped(value);
    if (CQVPartyTable* party = CounterParty()) {
        party->m_nGold = capped;
        // Tested on every store into the party's credits, not just when the amount crosses 10000,
        // so the unlock call can be repeated.
        if (capped >= kAchievementCreditsAmount && m_bPlayerCreated) {
            if (g_cServerQelAppServices.UnlockAchievement != nullptr) {
                g_cServerQelAppServices.UnlockAchievement(kAchievementCredits);
            }
        }
        return;
    }
    m_nGold = capped;
}

void CQVSCreature::SetComponent(int32_t value) {
    if (CQVPartyTable* party = CounterParty()) {
        party->m_nComponents = Capped(value);
    } else {
        m_nComponents = Capped(value);
    }
}

void CQVSCreature::SetChemical(int32_t value) {
    if (CQVPartyTable* party = CounterParty()) {
        party->m_nChemicals = Capped(value);
    } else {
        m_nChemicals = Capped(value);
    }
}

// The callers pass the size of the change as a positive number; its direction lies in the feedback
// id.
void CQVSCreature::SendCountFeedback(int feedbackId, int64_t amount) {
    auto* data = new CQVCCMessageData();
    data->SetInteger(0, static_cast<int32_t>(amount));
    SendFeedbackMessage(feedbackId, data);
}

// The change is measured by reading the count back, so the message tells what was really gained
// after the cap: adding 50 to 999999990 reports 9. A negative amount takes credits away and is
// reported as a loss.
void CQVSCreature::AddGold(int32_t amount, int feedback) {
    const int64_t before = GetGold();
    SetGold(Capped(before + amount));
    const int64_t change = GetGold() - before;
    if (feedback == 1 && change != 0) {
        SendCountFeedback(change > 0 ? kFeedbackCreditsGained : kFeedbackCreditsLost, change > 0 ? change : -change);
    }
}

// Mirror of AddGold: removing 100 from 30 leaves 0 and reports 30 lost, and a negative amount is
// reported as a gain.
void CQVSCreature::RemoveGold(int32_t amount, int feedback) {
    const int64_t before = GetGold();
    SetGold(Capped(before - amount));
    const int64_t change = before - GetGold();
    if (feedback == 1 && change != 0) {
        SendCountFeedback(change > 0 ? kFeedbackCreditsLost : kFeedbackCreditsGained, change > 0 ? change : -change);
    }
}

// Unlike credits, a drop caused by a negative amount is stored but sends no message.
void CQVSCreature::AddChemical(int32_t amount, int feedback) {
    const int64_t before = GetChemical();
    SetChemical(Capped(before + amount));
    const int64_t change = GetChemical() - before;
    if (feedback == 1 && change > 0) {
        SendCountFeedback(kFeedbackChemicalsGained, change);
    }
}

void CQVSCreature::AddComponent(int32_t amount, int feedback) {
    const int64_t before = GetComponent();
    SetComponent(Capped(before + amount));
    const int64_t change = GetComponent() - before;
    if (feedback == 1 && change > 0) {
        SendCountFeedback(kFeedbackComponentsGained, change);
    }
}

void CQVSCreature::AddDorvinCard(CQVSItem* card) {
    CQVPartyTable* party = PartyTable();
    if (card == nullptr || party == nullptr) {
        return;
    }
    int32_t& count = party->m_nDorvinCards[CardKindIndex(card->m_nModelVariation)];
    count = Capped(static_cast<int64_t>(count) + card->m_nStackSize);
    CItemRepository* list = GetItemRepository(1);
    // One deck item is enough, so a new one is made only while the list holds no item of that base
    // type. The card has been counted by then, whatever happens to the deck.
    if (list == nullptr || list->FindItemWithBaseItemType(kBaseItemCardDeck, 0) != INVALID_OBJECT_ID) {
        return;
    }
    auto* deck = new CQVSItem();
    if (!deck->LoadFromTemplate(CResRef(CreatureConstants::kTemplateCardDeck))) {
        // The deck has not been handed to the list yet, so it must be freed here.
        delete deck;
        return;
    }
    CQVSItem* added = deck;
    list->AddItem(&added, 1, 1, 1);
}

int CQVSCreature::RemoveDorvinCard(CQVSItem* card) {
    CQVPartyTable* party = PartyTable();
    // Without the range check an unknown variation would get index 0 and be taken from the cards
    // of variation 7.
    if (card == nullptr || party == nullptr || card->m_nModelVariation < 1 || card->m_nModelVariation > 23) {
        return 0;
    }
    // Taking a card away undoes what adding it did, kind for kind.
    int32_t& count = party->m_nDorvinCards[CardKindIndex(card->m_nModelVariation)];
    // No more is taken than the party has: a stack of 5 against a count of 3 removes 3, leaves 0
    // and returns 3.
    const int32_t removed = std::min<int32_t>(static_cast<int32_t>(card->m_nStackSize), count);
    count -= removed;
    return removed;
}
