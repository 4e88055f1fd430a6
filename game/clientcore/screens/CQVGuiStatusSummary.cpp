/*
 * Gathers party changes into one record and later turns that record into sounds, HUD flashes and,
 * when the box is opened, laid-out rows. The Add methods update m_cStatus and raise its display
 * flag; OnPanelAdded or DisplayStatus then plays the pending sounds, reads the record and ends by
 * clearing its events. For the box, CategoryHasContent decides whether a category has a row,
 * BuildRow fills its text, and OnPanelAdded stacks the rows and sizes the panel around them. The
 * received item names are not in the record: they sit in the in-game GUI and are emptied when the
 * box closes. Closing by key or button goes through HandleInputEvent, which also starts the two
 * scripts and may lift the pause.
 */
#include "CQVGuiStatusSummary.h"

#include <cstdio>
#include <cstring>

#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CGameEffect.h"
#include "CGuiInGame.h"
#include "CQVCCreature.h"
#include "CQVGlobalVariableTable.h"
#include "CQVGuiManager.h"
#include "CQVParty.h"
#include "CQVSCreature.h"
#include "CQVSCreatureStats.h"
#include "CQVSEffectListHandler.h"
#include "CQVTlkTable.h"
#include "CResRef.h"
#include "CServerQelApp.h"
#include "CTlkTable.h"
#include "CVirtualMachine.h"
#include "COzmGUIDraw.h"
#include "PVXRuntime.h"
#include "QVScreenServices.h"

namespace {

using SummaryFlag = CStatusSummary::Flag;

constexpr uint16_t kSummaryEventFlags = 0x7FF;  // flag bits 0 to 10
constexpr uint32_t kSummaryNoObject = 0x7F000000;
constexpr int kSummarySoundLevelUp = 12;
constexpr int kSummarySoundNewQuest = 13;
constexpr int kSummarySoundComplete = 14;
constexpr int kSummarySoundDarkShift = 17;
constexpr int kSummarySoundLightShift = 18;
constexpr int kSummaryVisualDarkShift = 9014;
constexpr int kSummaryVisualLightShift = 9015;
constexpr uint32_t kSummaryTextCreditsLost = 42627;
constexpr uint32_t kSummaryTextCreditsGained = 42437;
constexpr uint32_t kSummaryTextCreditsNet = 47933;
constexpr uint32_t kSummaryTextXp = 42438;
constexpr uint32_t kSummaryTextStealthXp = 42439;
constexpr uint32_t kSummaryTextNetLight = 47935;
constexpr uint32_t kSummaryTextNetDark = 47934;
constexpr uint32_t kSummaryTextReceived = 42442;
constexpr uint32_t kSummaryTextInfluenceGained = 48607;
constexpr uint32_t kSummaryTextInfluenceLost = 48608;
// The index is the member's bit in the influence masks, so the order must not change: a mask of
// 0x5 reads entries 0 and 2, strings 48391 and 49456.
constexpr uint32_t kSummaryMemberNames[CQVGuiStatusSummary::kInfluenceMembers] = {
    48391, 102045, 49456, 48392, 102046, 27766, 102048, 102049, 22095, 48384, 102047, 48393};
// Rows whose wrapped text keeps widening the box stop at this width.
constexpr int kSummaryMaxWrapWidth = 439;

// Indexed by Category. The constructor binds icon i to tag i, so a new category needs its tag at
// the same position here and in kSummaryTextTags.
const char* const kSummaryIconTags[CQVGuiStatusSummary::kCategories] = {
    "LBL_JOURNAL",        "LBL_CREDITS",        "LBL_XP",     "LBL_STEALTH",        "LBL_DARKPATH",
    "LBL_LIGHTPATH",      "LBL_NETSHIFT",       "LBL_RECEIVED", "LBL_LOST",         "LBL_INFLUENCE_RECV",
    "LBL_INFLUENCE_LOST", "LBL_MAX_FP_GAINED",  "LBL_MAX_FP_LOST"};
const char* const kSummaryTextTags[CQVGuiStatusSummary::kCategories] = {
    "LBL_JOURNAL_DESC",        "LBL_CREDITS_DESC",       "LBL_XP_DESC",       "LBL_STEALTH_DESC",
    "LBL_DARKPATH_DESC",       "LBL_LIGHTPATH_DESC",     "LBL_NETSHIFT_DESC", "LBL_RECEIVED_DESC",
    "LBL_LOST_DESC",           "LBL_INFLUENCE_RECV_DESC", "LBL_INFLUENCE_LOST_DESC", "LBL_MAX_FP_GAINED_DESC",
    "LBL_MAX_FP_LOST_DESC"};

// Takes 64 bits so that a caller can negate INT32_MIN before printing it. The longest result, 20
// characters with the sign, fits the buffer with its terminator.
CQelString SummaryNumberText(int64_t value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(value));
    return CQelString(buffer);
}

// The GUI string with custom token 0 set to the text first.
CQelString GuiStringWithToken(uint32_t stringRef, const CQelString& token) {
    // Without a talk table the string is still returned, with token 0 left as it was.
    if (g_pTlkTable != nullptr)
        g_pTlkTable->SetCustomToken(0, token);
    return QVScreenGuiString(stringRef);
}

// Layout sizes come from outside data: sums and scalings stay in the int
// range.
int SummaryClamp(double value) {
    // The comparison is negated so that a NaN, which fails every comparison, also ends here
    // instead of reaching the cast, where it would be undefined.
    if (!(value > -2147483648.0))
        return INT32_MIN;
    // The cast cuts the fraction toward zero, so 36.9 becomes 36.
    return value < 2147483647.0 ? static_cast<int>(value) : INT32_MAX;
}

// The sum is made in int, so 250 plus 10 is seen as 260 and held at 255 instead of wrapping to 4.
// Only the upper end is limited: the amount must not be negative.
uint8_t SummarySaturatedShift(uint8_t shift, int amount) {
    const int sum = shift + amount;
    return static_cast<uint8_t>(sum > 255 ? 255 : sum);
}

CServerQelApp* SummaryServer() {
    return CClientQelAppInternal::Server();
}

// The server creature of the party's first character, when it is the
// player-created one.
CQVSCreature* PlayerCreatedLeader() {
    // Any missing link, from the client down to the server creature, gives null, and so does a
    // leader who is not player-created. ShowAlignmentEffect then shows nothing.
    CClientQelAppInternal* client = QVScreenClient();
    if (client == nullptr || client->m_pParty == nullptr)
        return nullptr;
    CGameObject* object = client->GetTypedObject(client->m_pParty->GetCharacter(0), 5);
    CQVCCreature* leader = object != nullptr ? object->AsQVCCreature() : nullptr;
    CQVSCreature* server = leader != nullptr ? leader->GetServerCreature() : nullptr;
    return server != nullptr && server->m_bPlayerCreated ? server : nullptr;
}

}  // namespace

CQVGuiStatusSummary::CQVGuiStatusSummary(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("statussummary_p"), 1, 1);
    for (int i = 0; i < kCategories; ++i) {
        // InitControl calls for the layout's controls have to stay between StartLoadFromLayout and
        // StopLoadFromLayout.
        InitControl(m_aIcons[i], CQelString(kSummaryIconTags[i]), 1, 1);
        InitControl(m_aTexts[i], CQelString(kSummaryTextTags[i]), 1, 1);
    }
    InitControl(m_cOkButton, CQelString("BTN_OK"), 1, 1);
    const float s = GetResolutionTextScalar();
    CQVGuiExtent ok = m_cOkButton.GetExtent();
    // The button grows by a tenth of what the text scale adds: at scale 2 the factor is 1.1, so a
    // height of 40 becomes 44, and at scale 1 it is unchanged.
    ok.m_nHeight = SummaryClamp(ok.m_nHeight * ((s - 1.0f) * 0.1f + 1.0f));
    m_cOkButton.SetExtent(ok);
    m_cOkButton.SetFlag(CQVGuiControl::kTakesFocus, 0);
    // The mouse press is turned into event 39 by OnOkPressed, so button and keys share one closing
    // path in HandleInputEvent.
    m_cOkButton.AddEvent(CQVGuiControl::kEventAccept, this,
                         static_cast<CQVGuiEventFn>(&CQVGuiStatusSummary::OnOkPressed));
    m_cStatus = CStatusSummary();
    SetFlag(kPositioned, 1);
    StopLoadFromLayout();
}

CQVGuiStatusSummary::~CQVGuiStatusSummary() = default;

// The button's press closes the box as the accept event does; its release
// does nothing, so the box does not close twice.
void CQVGuiStatusSummary::OnOkPressed(CQVGuiControl* control) {
    // A null control counts as a press. The value 1 matters, because HandleInputEvent closes the
    // box only for a non-zero value.
    if (control == nullptr || control->GetLastEventValue() != 0)
        HandleInputEvent(39, 1);
}

// ---- The record ----

void CQVGuiStatusSummary::AddCredits(int amount) {
    // Returning before the display flag is raised keeps a zero change from asking for a summary
    // with nothing in it.
    if (amount == 0)
        return;
    int32_t& credits = m_cStatus.m_nValues[CREDITS];
    // Tested before the sum, while the old sign is still known. Gaining 100 and then losing 30
    // sets the flag and leaves 70. Losing the full 100 leaves 0, and the flag is then what keeps
    // the credits row visible.
    if ((credits > 0 && amount < 0) || (credits < 0 && amount > 0))
        m_cStatus.m_nFlags |= SummaryFlag::FLAG_CREDITS_NET;
    // Saturate rather than overflow: a counter, not money.
    const int64_t sum = int64_t{credits} + amount;
    credits = sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<int32_t>(sum);
    m_cStatus.m_nFlags |= SummaryFlag::FLAG_DISPLAY_PENDING;
}

// The sound flags are worked out again from the two totals after each change, so the pending sound
// can switch sides: +5 and then -8 gives light 5 and dark 8, and the dark sound replaces the light
// one.
void CQVGuiStatusSummary::AddAlignmentShift(int8_t amount) {
    if (amount == 0)
        return;
    CStatusSummary& r = m_cStatus;
    // The dark amount is negated as an int, so -128 becomes 128, which int8_t could not hold.
    if (amount > 0)
        r.m_nLightShift = SummarySaturatedShift(r.m_nLightShift, amount);
    else
        r.m_nDarkShift = SummarySaturatedShift(r.m_nDarkShift, -int{amount});
    constexpr uint16_t alignSounds = SummaryFlag::FLAG_DARK_ALIGN_SOUND | SummaryFlag::FLAG_LIGHT_ALIGN_SOUND;
    constexpr uint16_t otherSounds =
        SummaryFlag::FLAG_LEVEL_UP_SOUND | SummaryFlag::FLAG_NEW_QUEST_SOUND | SummaryFlag::FLAG_COMPLETE_SOUND;
    uint16_t flags = r.m_nFlags;
    if (r.m_nLightShift == r.m_nDarkShift) {
        // On a tie neither side has a sound. The general pending bit is dropped only when no
        // level-up, quest or completion sound is still waiting on it.
        flags = static_cast<uint16_t>(flags & ~alignSounds);
        if ((flags & otherSounds) == 0)
            flags = static_cast<uint16_t>(flags & ~SummaryFlag::FLAG_SOUND_PENDING);
    } else if (r.m_nLightShift > r.m_nDarkShift) {
        // Clearing one side while setting the other keeps at most one alignment sound pending, so
        // PlayPendingSounds does not play both.
        flags = static_cast<uint16_t>((flags & ~SummaryFlag::FLAG_DARK_ALIGN_SOUND) | SummaryFlag::FLAG_LIGHT_ALIGN_SOUND |
                                      SummaryFlag::FLAG_SOUND_PENDING);
    } else {
        flags = static_cast<uint16_t>((flags & ~SummaryFlag::FLAG_LIGHT_ALIGN_SOUND) | SummaryFlag::FLAG_DARK_ALIGN_SOUND |
                                      SummaryFlag::FLAG_SOUND_PENDING);
    }
    // Raised on a tie as well: with +5 and -5 there is no alignment sound, but both path rows
    // still have content for the box.
    r.m_nFlags = static_cast<uint16_t>(flags | SummaryFlag::FLAG_DISPLAY_PENDING);
}

// INFGAIN is a bit mask, not a count: member 3 sets 0x8, and adding the same member twice changes
// nothing. The member is masked to 0 to 31 and the shift is unsigned, so it stays defined for each
// int8_t value.
void CQVGuiStatusSummary::AddInfluenceGained(int8_t member) {
    m_cStatus.m_nValues[INFGAIN] =
        static_cast<int32_t>(static_cast<uint32_t>(m_cStatus.m_nValues[INFGAIN]) | (1u << (member & 31)));
    m_cStatus.m_nFlags |= SummaryFlag::FLAG_DISPLAY_PENDING;
}

// The lost mask is separate from the gained one, so a member who gained and lost influence is
// named in both rows.
void CQVGuiStatusSummary::AddInfluenceLost(int8_t member) {
    m_cStatus.m_nValues[INFLOST] =
        static_cast<int32_t>(static_cast<uint32_t>(m_cStatus.m_nValues[INFLOST]) | (1u << (member & 31)));
    m_cStatus.m_nFlags |= SummaryFlag::FLAG_DISPLAY_PENDING;
}

// A non-zero total makes the row appear, but the amount itself is not printed: BuildRow gives this
// category no text.
void CQVGuiStatusSummary::AddMaxFPGained(int amount) {
    m_cStatus.m_nValues[MAXFPGAIN] += amount;
    m_cStatus.m_nFlags |= SummaryFlag::FLAG_DISPLAY_PENDING;
}

// Gains and losses are not netted: 5 gained and 3 lost shows both rows, not a gain of 2.
void CQVGuiStatusSummary::AddMaxFPLost(int amount) {
    m_cStatus.m_nValues[MAXFPLOST] += amount;
    m_cStatus.m_nFlags |= SummaryFlag::FLAG_DISPLAY_PENDING;
}

// Must run after the rows or flashes have been worked out, since they are read from this record.
// The received item names are not touched here.
void CQVGuiStatusSummary::ClearEvents() {
    // SUPPRESSED is carried over the loop, which zeroes the whole value array.
    const int32_t suppressed = m_cStatus.m_nValues[SUPPRESSED];
    // Bits 11 to 15 of the flags lie outside the mask and keep their state.
    m_cStatus.m_nFlags = static_cast<uint16_t>(m_cStatus.m_nFlags & ~kSummaryEventFlags);
    m_cStatus.m_nLightShift = 0;
    m_cStatus.m_nDarkShift = 0;
    for (int32_t& value : m_cStatus.m_nValues)
        value = 0;
    m_cStatus.m_nValues[SUPPRESSED] = suppressed;
}

// ---- Sounds, scripts and the alignment effect ----

void CQVGuiStatusSummary::ShowAlignmentEffect(int visualEffect) {
    // Looked up before the effect is allocated, so leaving early has nothing to free.
    CQVSCreature* leader = PlayerCreatedLeader();
    if (leader == nullptr)
        return;
    CGameEffect* effect = new CGameEffect(1);
    effect->m_nType = CQVSEffectListHandler::EFFECT_VISUALEFFECT;
    effect->SetDurationType(CGameEffect::DURATION_TYPE_INSTANTANEOUS);
    effect->SetCreator(leader->m_idSelf);
    effect->SetInteger(0, visualEffect);
    // The effect is handed over here and is neither used nor deleted by this method afterwards.
    leader->ApplyEffect(effect, 0, 0);
}

void CQVGuiStatusSummary::PlayPendingSounds() {
    // A reference, so the bits cleared below are cleared in the record itself.
    uint16_t& flags = m_cStatus.m_nFlags;
    const struct {
        uint16_t flag;
        int sound;
    } kept[] = {{SummaryFlag::FLAG_LEVEL_UP_SOUND, kSummarySoundLevelUp},
                {SummaryFlag::FLAG_NEW_QUEST_SOUND, kSummarySoundNewQuest},
                {SummaryFlag::FLAG_COMPLETE_SOUND, kSummarySoundComplete}};
    // These bits are only read. DisplayStatus and OnPanelAdded drop them later through
    // ClearEvents; until then another call would play the sounds again.
    for (const auto& k : kept) {
        if ((flags & k.flag) != 0 && m_pManager != nullptr)
            m_pManager->PlayGuiSound(k.sound);
    }
    if ((flags & SummaryFlag::FLAG_DARK_ALIGN_SOUND) != 0) {
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(kSummarySoundDarkShift);
        // The bit is cleared even when there is no manager to play the sound, so a further call
        // neither repeats the sound nor applies the visual effect twice.
        flags = static_cast<uint16_t>(flags & ~SummaryFlag::FLAG_DARK_ALIGN_SOUND);
        ShowAlignmentEffect(kSummaryVisualDarkShift);
    }
    if ((flags & SummaryFlag::FLAG_LIGHT_ALIGN_SOUND) != 0) {
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(kSummarySoundLightShift);
        flags = static_cast<uint16_t>(flags & ~SummaryFlag::FLAG_LIGHT_ALIGN_SOUND);
        ShowAlignmentEffect(kSummaryVisualLightShift);
    }
}

// Called on each close of the box; nothing here checks whether the alignment moved.
void CQVGuiStatusSummary::HandleAlignmentMovie() {
    if (g_pVirtualMachine != nullptr)
        g_pVirtualMachine->RunScript(CQelString("k_align_movie"), kSummaryNoObject, 0);
}

// Starts the level-up dialogue script at most once per game, as long as the global it sets is
// kept. It needs a player-created creature that can level up at the moment the box closes.
void CQVGuiStatusSummary::HandleLevelUpDLG() {
    CClientQelAppInternal* client = QVScreenClient();
    CServerQelApp* server = SummaryServer();
    CQVCCreature* player = client != nullptr ? client->GetPlayerCreature() : nullptr;
    CQVSCreature* twin = player != nullptr ? player->GetServerCreature() : nullptr;
    if (server == nullptr || twin == nullptr || !twin->m_bPlayerCreated || twin->m_pStats == nullptr ||
        !twin->m_pStats->CanLevelUp())
        return;
    CQVGlobalVariableTable* globals = server->GetGlobalVariableTable();
    char fired = 0;
    const CQelString name("000_Level_Dlg_Fired");
    // A global that cannot be read counts as a reason not to run, the same as one already set.
    if (globals == nullptr || !globals->GetValueNumber(name, fired) || fired != 0)
        return;
    // Set before the script starts, so that closing another box cannot start the script a second
    // time.
    globals->SetValueNumber(name, 1);
    if (g_pVirtualMachine != nullptr)
        g_pVirtualMachine->RunScript(CQelString("k_level_dlg"), kSummaryNoObject, 0);
}

// ---- Rows ----

int CQVGuiStatusSummary::CategoryHasContent(int category) const {
    const CStatusSummary& r = m_cStatus;
    const int32_t* v = r.m_nValues;
    switch (category) {
        case kJournal:
            return (r.m_nFlags & SummaryFlag::FLAG_JOURNAL) != 0;
        case kCredits:
            // The net flag keeps the row when gains and losses cancel out to exactly 0.
            return v[CREDITS] != 0 || (r.m_nFlags & SummaryFlag::FLAG_CREDITS_NET) != 0;
        case kXp:
            return v[XP] != 0;
        case kStealthXp:
            return v[STEALTHXP] != 0;
        case kDarkPath:
            return r.m_nDarkShift != 0;
        case kLightPath:
            return r.m_nLightShift != 0;
        case kNetShift:
            // A net row needs movement on both sides and a winner: light 5 and dark 3 give dark,
            // light and net rows, while 5 and 5 give only the two path rows.
            return r.m_nLightShift != 0 && r.m_nDarkShift != 0 && r.m_nLightShift != r.m_nDarkShift;
        case kReceived: {
            // Goes by the names themselves, not by FLAG_ITEM_RECEIVED, because the row consists of
            // those names.
            const CGuiInGame* gui = QVScreenInGameGui();
            return gui != nullptr && !gui->m_lReceivedItemNames.empty();
        }
        case kLost:
            return (r.m_nFlags & SummaryFlag::FLAG_ITEM_LOST) != 0;
        case kInfluenceGained:
            // The mask is 0xFFF, the bits InfluenceNames can name. A higher bit alone would
            // otherwise show a row with no names in it.
            return (v[INFGAIN] & ((1 << kInfluenceMembers) - 1)) != 0;
        case kInfluenceLost:
            return (v[INFLOST] & ((1 << kInfluenceMembers) - 1)) != 0;
        case kMaxPsiGained:
            return v[MAXFPGAIN] != 0;
        case kMaxPsiLost:
            return v[MAXFPLOST] != 0;
        default:
            return 0;
    }
}

CQelString CQVGuiStatusSummary::ReceivedItemNames() const {
    const CGuiInGame* gui = QVScreenInGameGui();
    CClientQelAppInternal* client = QVScreenClient();
    if (gui == nullptr)
        return CQelString();
    const int language = client != nullptr ? client->m_nClientLanguage : 0;
    CQelString joined;
    for (const CQelLocString& name : gui->m_lReceivedItemNames) {
        CQelString text;
        name.GetStringLoc(language, &text, 0);
        // Each name ends with a line break, the last one too, so two items give two lines and a
        // trailing break that counts in the measured text.
        joined = joined + text + CQelString("\n");
    }
    // The joined text is parsed once, and only if it holds a character that can open a tag or
    // token.
    if (std::strchr(joined.CStr(), '<') != nullptr || std::strchr(joined.CStr(), '{') != nullptr)
        QVScreenParse(joined, client != nullptr ? client->GetPlayerCreature() : nullptr);
    return joined;
}

CQelString CQVGuiStatusSummary::InfluenceNames(int32_t mask) const {
    if (g_pQVTlkTable != nullptr)
        g_pQVTlkTable->m_pCurrentObject = nullptr;
    CQelString names;
    for (int member = 0; member < kInfluenceMembers; ++member) {
        if ((mask & (1 << member)) == 0)
            continue;
        // The separator goes in front of each name but the first, so mask 0x9 gives the names of
        // members 0 and 3 with one comma between them.
        if (names.CStr()[0] != '\0')
            names = names + CQelString(", ");
        names = names + QVScreenGuiString(kSummaryMemberNames[member]);
    }
    return names;
}

void CQVGuiStatusSummary::BuildRow(int category) {
    Row& row = m_aRows[category];
    // Starts from an empty row so that text and flags from an earlier showing cannot remain when
    // the category has nothing this time.
    row = Row();
    row.shown = CategoryHasContent(category);
    if (!row.shown)
        return;
    const CStatusSummary& r = m_cStatus;
    const int32_t* v = r.m_nValues;
    // The net row has no HUD icon of its own, and of the two paths only the larger one flashes.
    // With light 5 and dark 3 three rows are shown but only the light one flashes.
    row.flashes = category != kNetShift;
    if (category == kDarkPath)
        row.flashes = r.m_nDarkShift > r.m_nLightShift;
    if (category == kLightPath)
        row.flashes = r.m_nLightShift > r.m_nDarkShift;
    switch (category) {
        case kCredits:
            // The loss is printed as a positive number. It is negated in 64 bits because
            // -INT32_MIN does not fit in 32. A total of 0, possible with the net flag, takes the
            // gained text.
            if (v[CREDITS] < 0)
                row.text = GuiStringWithToken(kSummaryTextCreditsLost, SummaryNumberText(-int64_t{v[CREDITS]}));
            else
                row.text = GuiStringWithToken(kSummaryTextCreditsGained, SummaryNumberText(v[CREDITS]));
            if ((r.m_nFlags & SummaryFlag::FLAG_CREDITS_NET) != 0) {
                row.text = QVScreenGuiString(kSummaryTextCreditsNet) + row.text;
            }
            break;
        case kXp:
            row.text = GuiStringWithToken(kSummaryTextXp, SummaryNumberText(v[XP]));
            break;
        case kStealthXp:
            row.text = GuiStringWithToken(kSummaryTextStealthXp, SummaryNumberText(v[STEALTHXP]));
            break;
        case kNetShift: {
            // Equal shifts do not reach this case, so "not light" means that dark is larger.
            const bool light = r.m_nLightShift > r.m_nDarkShift;
            row.text = QVScreenGuiString(light ? kSummaryTextNetLight : kSummaryTextNetDark);
            const CQVGuiLabel& from = m_aIcons[light ? kLightPath : kDarkPath];
            // The row borrows the winning side's icon. It is set anew each time the row is shown,
            // so the image from an earlier summary does not matter.
            m_aIcons[kNetShift].m_cBorder.m_cParams.SetFillImage(from.m_cBorder.m_cParams.m_cFill, 1);
            break;
        }
        case kReceived:
            row.text = GuiStringWithToken(kSummaryTextReceived, ReceivedItemNames());
            break;
        case kInfluenceGained:
            row.text = GuiStringWithToken(kSummaryTextInfluenceGained, InfluenceNames(v[INFGAIN]));
            break;
        case kInfluenceLost:
            row.text = GuiStringWithToken(kSummaryTextInfluenceLost, InfluenceNames(v[INFLOST]));
            break;
        // These categories leave the text empty, which tells OnPanelAdded to keep the text the
        // label already has.
        default:
            break;
    }
}

// ---- Showing ----

void CQVGuiStatusSummary::DisplayStatus() {
    // Has to come before ClearEvents at the end, which removes the sound bits.
    PlayPendingSounds();
    CGuiInGame* gui = QVScreenInGameGui();
    for (int category = 0; category < kCategories; ++category) {
        if (category == kNetShift)
            continue;
        int content = 0;
        // Same rule as in BuildRow: only the larger shift flashes, and a tie flashes neither.
        if (category == kDarkPath)
            content = m_cStatus.m_nDarkShift > m_cStatus.m_nLightShift;
        else if (category == kLightPath)
            content = m_cStatus.m_nLightShift > m_cStatus.m_nDarkShift;
        else if (category == kReceived)
            content = (m_cStatus.m_nFlags & SummaryFlag::FLAG_ITEM_RECEIVED) != 0;
        else
            content = CategoryHasContent(category);
        if (content && gui != nullptr)
            gui->ShowFlashingStatus(category);
    }
    ClearEvents();
}

// Lays the box out from top to bottom: y is the top of the next row and widest the text width the
// panel needs so far. At scale 1 the width starts at 225 and most rows are 37 apart.
void CQVGuiStatusSummary::OnPanelAdded() {
    PlayPendingSounds();
    const float s = GetResolutionTextScalar();
    int y = static_cast<int>(1.8f * s * 10.0f);
    int widest = static_cast<int>(225.0f * s);
    const int listMinimum = static_cast<int>(450.0f * s);
    const int step = static_cast<int>(30.0f * s);
    const int iconSize = static_cast<int>(32.0f * s);
    CGuiInGame* gui = QVScreenInGameGui();
    for (int category = 0; category < kCategories; ++category) {
        BuildRow(category);
        const Row& row = m_aRows[category];
        CQVGuiLabel& icon = m_aIcons[category];
        CQVGuiLabel& label = m_aTexts[category];
        if (!row.shown) {
            icon.SetVisible(0);
            label.SetVisible(0);
            // A hidden row does not advance y, so the rows below it close the gap.
            continue;
        }
        icon.SetVisible(1);
        label.SetVisible(1);
        // An empty text means the label keeps what it already shows; it is still measured and
        // placed like the others.
        const bool hasText = row.text.CStr()[0] != '\0';
        if (hasText) {
            label.SetText(row.text);
            label.ReSetFont();
        }
        const CQVGuiExtent iconAt = icon.GetExtent();
        icon.SetExtent(CQVGuiExtent(iconAt.m_nLeft, y, iconSize, iconSize));
        int idealWidth = 0, idealHeight = 0;
        label.m_cText.GetIdealWidthAndHeight(&idealWidth, &idealHeight);
        const int textHeight = label.m_cText.GetIdealHeight();
        CQVGuiExtent at = label.GetExtent();
        at.m_nTop = SummaryClamp(static_cast<double>(y) - 1);
        // The list of received items is as tall as its text, while other rows have a fixed height:
        // 31 at scale 1 and 62 at scale 2.
        at.m_nHeight = SummaryClamp((category == kReceived ? textHeight : 31) * static_cast<double>(s));
        at.m_nWidth = idealWidth;
        label.SetExtent(at);
        if (idealWidth > widest)
            widest = idealWidth;
        if (category == kReceived && hasText) {
            // The item list gets at least 450 at scale 1. It is not widened further, since its
            // names stand on separate lines anyway.
            if (listMinimum > widest)
                widest = listMinimum;
        } else if (hasText) {
            // Widens the label until its text fits on one line or the limit is passed. At scale 1,
            // text that keeps wrapping goes from 225 in steps of 30 to 435, then once more to 465
            // and stops. A step of 0, possible at a tiny scale, would never end the loop and is
            // excluded. The width gained here carries over to later rows.
            while (step > 0 && widest <= kSummaryMaxWrapWidth &&
                   label.m_cText.GetIdealHeight() != label.m_cText.GetFontHeight()) {
                widest += step;
                at.m_nWidth = widest;
                label.SetExtent(at);
            }
        }
        if (row.flashes && gui != nullptr)
            gui->ShowFlashingStatus(category);
        if (category == kReceived) {
            const int ideal = label.m_cText.GetIdealHeight();
            // The list moves y by its measured height, but by no less than 37, so a short list
            // cannot pull the next row into its own icon at scale 1.
            y = SummaryClamp(static_cast<double>(y) + (ideal > 36 ? ideal : 37));
        } else {
            y = SummaryClamp(static_cast<float>(y) + 37.0f * s);
        }
    }
    CQVGuiExtent ok = m_cOkButton.GetExtent();
    CQVGuiExtent panel = m_cExtent;
    // Leaves 20 units beyond the last row and the button: with y at 92 and a button 30 high the
    // panel is 142 high.
    panel.m_nHeight = SummaryClamp(static_cast<double>(y) + 20 + ok.m_nHeight);
    panel.m_nWidth =
        SummaryClamp(static_cast<int>(s * 30.0f * s) + static_cast<double>(widest) + m_aTexts[kJournal].GetExtent().m_nLeft);
    if (m_pManager != nullptr) {
        // Centred again on each showing, because the size depends on the rows. Without a manager
        // the old position stays.
        panel.m_nLeft = m_pManager->GetWidth() / 2 - panel.m_nWidth / 2;
        panel.m_nTop = m_pManager->GetHeight() / 2 - panel.m_nHeight / 2;
    }
    SetExtent(panel);
    ok.m_nLeft = panel.m_nWidth / 2 - ok.m_nWidth / 2;
    ok.m_nTop = y;
    m_cOkButton.SetExtent(ok);
    const bool journalShown = m_aRows[kJournal].shown != 0;
    // The rows keep their own copies of text and flags, so GetRow still answers after the record
    // is cleared.
    ClearEvents();
    CQVGuiPanel::OnPanelAdded();
    CClientQelAppInternal* client = QVScreenClient();
    if (journalShown && client != nullptr)
        client->ShowTutorialWindow(14, CGameObject::INVALID_OBJECT_ID, CGameObject::INVALID_OBJECT_ID, 0);
    if (!IsJoystickConnected() && !gDontMoveCursor_Mac && m_pManager != nullptr) {
        // Stored before the cursor moves, because OnPanelRemoved puts it back to this position.
        m_pManager->StoreCurrentMousePosition();
        // The button's extent is relative to the panel, so the panel's corner is added: panel left
        // 200, button left 100 and width 80 put the cursor at 340.
        m_pManager->MoveMouseToPosition(SummaryClamp(static_cast<double>(panel.m_nLeft) + ok.m_nLeft + ok.m_nWidth / 2),
                                        SummaryClamp(static_cast<double>(panel.m_nTop) + ok.m_nTop + ok.m_nHeight / 2));
    }
}

int CQVGuiStatusSummary::HandleInputEvent(int event, int value) {
    // Any of the four events closes the box, but only with a non-zero value; a release goes
    // straight to the base class.
    if (value != 0 && (event == 39 || event == 40 || event == 45 || event == 46)) {
        // The panel is still used after this call, down to the base class call at the end, so the
        // object must outlive the mark.
        MarkForRemoval(0);
        CClientQelAppInternal* client = QVScreenClient();
        if (client != nullptr)
            client->SetInputClass(0, 0);
        if (m_pManager != nullptr)
            m_pManager->PlayGuiSound(0);
        HandleAlignmentMovie();
        HandleLevelUpDLG();
        // The names are dropped here because ClearEvents does not hold them; otherwise the next
        // box would list the same items again.
        if (CGuiInGame* gui = QVScreenInGameGui())
            gui->m_lReceivedItemNames.clear();
        // The pause is lifted only if the game was running when the box opened.
        if ((m_nWasPaused & 1) == 0 && client != nullptr)
            client->SetPausedByCombat(0, 0, 0);
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}

void CQVGuiStatusSummary::OnPanelRemoved() {
    // Uses the same conditions as the move in OnPanelAdded, so that a position is restored only
    // where one was stored.
    if (m_pManager != nullptr && !IsJoystickConnected() && !gDontMoveCursor_Mac)
        m_pManager->RestoreOldMousePosition();
}
