/*
 * Plays the credits as a panel that runs itself. The constructor builds the controls, reads one
 * string reference per table row and sets up the first text; OnPanelAdded hides the mouse, takes
 * over the input class and starts the music. Draw then feeds the frame time to UpdateFading or,
 * once SetNextText has reached the last row and cleared m_bFadingMode, to UpdateScrolling, which
 * marks the panel for deletion at the end. The destructor undoes what was changed outside the
 * panel, so the two sides have to stay matched.
 */
#include "CQVGuiInGameCredits.h"

#include <cmath>

#include "C2DA.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "CQelStreamingSoundSource.h"
#include "CResRef.h"
#include "CServerQelApp.h"
#include "OzmGlobals.h"
#include "QVScreenServices.h"

int g_nOldWidth = 0;
int g_nOldHeight = 0;
unsigned g_nOldScreenWidth = 0;
unsigned g_nOldScreenHeight = 0;

namespace {

constexpr int kCreditsMouseReason = 128;
constexpr int kCreditsInputClass = 2;
constexpr uint16_t kCreditsMusicType = 8;
// The credits' music plays in the group of the conversations' ambient tracks.
constexpr uint8_t kCreditsMusicGroup = 4;
constexpr int kCreditsEventClose[] = {39, 40, 45, 46};
constexpr int kCreditsEventDown = 50;
constexpr int kCreditsAlignCentred = 18;
constexpr int kCreditsAlignTop = 10;
constexpr float kCreditsScrollSpan = 305.0f;
constexpr float kCreditsAuthorHeight = 480.0f;
constexpr unsigned char kCombatPauseBit = 2;

}  // namespace

CQVGuiInGameCredits::CQVGuiInGameCredits(CQVGuiManager* manager, const CQelString& musicName, ClosedCallback closed,
                                         void* owner)
    : CQVGuiPanel(manager), m_sMusicName(musicName), m_pfnClosed(closed), m_pOwner(owner) {
    SetFlag(kPositioned, 1);
    CClientQelAppInternal* client = QVScreenClient();
    // Kept in a member because the destructor clears the client's flag, yet still has to know
    // whether the sizes were changed.
    m_bSpecialEnding = client != nullptr && client->m_bEvilEndingHackInProgress != 0;
    if (m_bSpecialEnding && manager != nullptr) {
        g_nOldWidth = manager->GetWidth();
        g_nOldHeight = manager->GetHeight();
        g_nOldScreenWidth = g_nScreenWidth;
        g_nOldScreenHeight = g_nScreenHeight;
        // Resized before the layout loads and before the width and height are read below, so the
        // extents are worked out for the smaller screen.
        manager->SetSize(640, 480);
        g_nScreenWidth = 640;
        g_nScreenHeight = 480;
    }
    StartLoadFromLayout(CResRef("credits_p"), 1, 1);
    InitControl(m_cCredits, CQelString("LB_CREDITS"), 1, 1);
    StopLoadFromLayout();
    const int width = manager != nullptr ? manager->GetWidth() : kAuthorWidth;
    const int height = manager != nullptr ? manager->GetHeight() : kAuthorHeight;
    SetExtent(CQVGuiExtent(0, 0, width, height));
    // At 640 x 480 the list is 560 x 400 at (40, 40) and the text inside it 552 x 392 at (44, 44).
    const CQVGuiExtent list(40, 40, width - 80, height - 80);
    m_cCredits.SetExtent(list);
    CQVGuiLabel* model = m_cCredits.m_pProtoItem != nullptr ? m_cCredits.m_pProtoItem->AsLabel() : nullptr;
    const CQVGuiExtent text(list.m_nLeft + 4, list.m_nTop + 4, list.m_nWidth - 8, list.m_nHeight - 8);
    m_cText.Initialize(text, model, 1.0f);
    m_cText.SetParentPanel(this);
    m_cText.m_cText.m_cParams.SetBaseFont(CResRef("fnt_credits"));
    m_cClickCatcher.Initialize(CQVGuiExtent(0, 0, width, height), model, 1.0f);
    m_cClickCatcher.SetText(CQelString());
    AddControl(&m_cClickCatcher);
    m_cClickCatcher.AddEvent(CQVGuiControl::kEventAccept, this, &CQVGuiInGameCredits::OnClick);

    C2DA table{CResRef("credits")};
    if (table.Load2DArray()) {
        // The count is kept in a uint8_t: without the limit, 300 rows would wrap to 44.
        const int rows = table.GetNumRows() < kMaxRows ? table.GetNumRows() : kMaxRows;
        m_nNameCount = static_cast<uint8_t>(rows > 0 ? rows : 0);
        if (m_nNameCount != 0)
            m_pNames = new uint32_t[m_nNameCount];
        for (int row = 0; row < m_nNameCount; ++row) {
            int value = 0;
            m_pNames[row] = table.GetINTEntry(row, CQelString("Name"), &value) ? static_cast<uint32_t>(value) : 0;
        }
        table.Unload2DArray();
    }
    m_fScrollTimer = m_fFadeTimer = 0.0f;
    m_nSavedInputClass = kCreditsInputClass;
    m_nNextIndex = 0;
    m_bFadingMode = 1;
    m_bFadingIn = 1;
    m_fScrollStep = 0.0f;
    if (m_nNameCount == 0) {
        // Nothing to show: the panel goes as soon as the music allows.
        m_bFadingMode = 0;
        return;
    }
    SetNextText();
    // The first of several texts fades in centred; a single text is the
    // last one, which scrolls at once as SetNextText laid it out.
    if (m_bFadingMode) {
        m_cText.m_cText.m_cParams.SetAlignment(kCreditsAlignCentred);
        m_cText.m_cText.m_cParams.m_fAlpha = 0.0f;
    }
}

CQVGuiInGameCredits::~CQVGuiInGameCredits() {
    // The list never owns the text label.
    m_cCredits.ClearItems();
    if (m_pMusic != nullptr)
        m_pMusic->Stop(1);
    delete m_pMusic;
    m_pMusic = nullptr;
    delete[] m_pNames;
    m_pNames = nullptr;
    if (CGuiInGame* gui = QVScreenInGameGui())
        gui->FadeAndStopDialogAmbientTrack();
    // The owner is told before the input class, the pause state and the screen sizes are put back,
    // so the callback must not rely on them.
    if (m_pfnClosed != nullptr)
        m_pfnClosed(m_pOwner);
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr)
        client->SetInputClass(m_nSavedInputClass, 0);
    if (m_bRaisedUnpauseable) {
        if (CGuiInGame* gui = QVScreenInGameGui())
            gui->SetGlobalUnpauseableState(0);
    }
    if (m_bSpecialEnding) {
        g_nScreenWidth = g_nOldScreenWidth;
        g_nScreenHeight = g_nOldScreenHeight;
        if (m_pManager != nullptr)
            m_pManager->SetSize(g_nOldWidth, g_nOldHeight);
        if (client != nullptr)
            client->m_bEvilEndingHackInProgress = 0;
    }
    if (client != nullptr)
        client->ShowMouse(kCreditsMouseReason);
}

void CQVGuiInGameCredits::OnClick(void* target, CQVGuiControl* control) {
    if (control == nullptr || control->GetLastEventValue() != 0)
        static_cast<CQVGuiInGameCredits*>(target)->HandleInputEvent(CQVGuiControl::kEventAccept, 1);
}

void CQVGuiInGameCredits::Draw(float dt) {
    CServerQelApp* server = CClientQelAppInternal::Server();
    // Without a server the credits run as if unpaused. While paused the panel is still drawn; just
    // the timers stand still.
    if (server == nullptr || !server->GetPauseState(kCombatPauseBit)) {
        if (m_bFadingMode)
            UpdateFading(dt);
        else
            UpdateScrolling(dt);
    }
    CQVGuiPanel::Draw(dt);
}

// One timer serves both halves of a text's cycle. Fading in, it runs to 3 s: alpha rises during
// the first second, then stays at 1. Fading out, it runs to 2 s: alpha falls during the first
// second, then stays at 0 until the next text is set.
void CQVGuiInGameCredits::UpdateFading(float dt) {
    m_fFadeTimer += dt;
    float& t = m_fFadeTimer;
    float& alpha = m_cText.m_cText.m_cParams.m_fAlpha;
    if (t < kFadeSeconds) {
        // The seconds serve directly as alpha because kFadeSeconds is 1; another length would need
        // a division here.
        alpha = m_bFadingIn ? t : kFadeSeconds - t;
        return;
    }
    if (m_bFadingIn) {
        alpha = 1.0f;
        if (t >= kShownSeconds) {
            // The remainder carries over, so frame times do not add up to a drift: 3.02 s becomes
            // 0.02 s of the fade out.
            t = std::fmod(t, kShownSeconds);
            m_bFadingIn = 0;
        }
        return;
    }
    // Set before SetNextText, which raises alpha to 1 for the last text; the other way round the
    // scrolling text would stay invisible.
    alpha = 0.0f;
    if (t >= kGoneSeconds) {
        t = std::fmod(t, kGoneSeconds);
        m_bFadingIn = 1;
        SetNextText();
    }
}

int CQVGuiInGameCredits::ScrolledToEnd() {
    // A text that fits the list has nothing to scroll.
    if (m_nNameCount == 0 || m_fScrollStep <= 0.0f || !m_cCredits.IsOversized())
        return 1;
    const CQVGuiScrollBar& bar = m_cCredits.m_cScrollBar;
    return bar.GetCurValue() >= bar.GetMaxValue() || m_cCredits.m_nLinePosition >= m_cCredits.GetLineCount();
}

void CQVGuiInGameCredits::UpdateScrolling(float dt) {
    if (ScrolledToEnd()) {
        if (m_pMusic == nullptr || !m_pMusic->IsPlaying())
            MarkForDeletion(0);
        return;
    }
    m_fScrollTimer += dt;
    // A long frame makes up several steps: 0.1 s at a step of 0.03 s scrolls three times and keeps
    // 0.01 s. ScrolledToEnd has already turned away a step of 0, with which this loop would not
    // end.
    while (m_fScrollTimer >= m_fScrollStep) {
        m_cCredits.HandleInputEvent(kCreditsEventDown, 1);
        m_fScrollTimer -= m_fScrollStep;
        if (ScrolledToEnd())
            break;
    }
}

void CQVGuiInGameCredits::SetNextText() {
    if (m_nNameCount == 0)
        return;
    const int last = m_nNextIndex + 1 >= m_nNameCount;
    // The mode is switched before SetText is called, since SetText pads the text only when not
    // fading.
    if (last) {
        m_bFadingMode = 0;
        m_cText.m_cText.m_cParams.SetAlignment(kCreditsAlignTop);
        m_cText.m_cText.m_cParams.m_fAlpha = 1.0f;
    }
    const int index = m_nNextIndex < m_nNameCount ? m_nNextIndex : m_nNameCount - 1;
    SetText(m_pNames[index], last);
    if (!m_bFadingMode) {
        const int height = m_cText.GetExtent().m_nHeight;
        // Seconds per scroll event, from the height SetText has just given the label: 6100 high
        // gives 305 / 6100 = 0.05 s. A longer text is stepped faster.
        m_fScrollStep = height > 0 ? kCreditsScrollSpan / static_cast<float>(height) : 0.0f;
    }
    if (m_nNextIndex < m_nNameCount)
        ++m_nNextIndex;
}

void CQVGuiInGameCredits::SetText(uint32_t stringRef, int last) {
    if (m_bFadingMode) {
        m_cText.m_cText.m_cParams.SetStrRef(stringRef);
    } else {
        // Blank lines before and after: the text starts below the visible
        // area and ends above it.
        const float scale = static_cast<float>(GetExtent().m_nHeight) / kCreditsAuthorHeight;
        const float lineHeight = static_cast<float>(m_cText.m_cText.GetFontHeight()) * scale;
        // The label still has its visible height here; it grows to the whole text further down.
        // With a height of 392 and lines of 16 this gives 24 + 1 = 25 blank lines on each side.
        const int lines = lineHeight > 0.0f ? static_cast<int>(m_cText.GetExtent().m_nHeight / lineHeight) + 1 : 1;
        CQelString padding;
        for (int i = 0; i < lines; ++i)
            padding = padding + CQelString("\n");
        m_cText.SetText(padding + GuiTalkText(stringRef) + padding);
    }
    m_cCredits.ClearItems();
    if (last) {
        CQVGuiExtent extent = m_cText.GetExtent();
        extent.m_nHeight = m_cText.m_cText.GetIdealHeight();
        m_cText.SetExtent(extent);
    }
    CQVGuiControl* item = &m_cText;
    m_cCredits.AddControls(&item, 1, 0, 0, 0);
    m_cCredits.SetSelectedControl(0, 0);
}

void CQVGuiInGameCredits::OnPanelAdded() {
    CClientQelAppInternal* client = QVScreenClient();
    if (client != nullptr)
        client->HideMouse(kCreditsMouseReason);
    if (CGuiInGame* gui = QVScreenInGameGui()) {
        gui->SetGlobalUnpauseableState(1);
        m_bRaisedUnpauseable = 1;
    }
    // Read before this panel sets its own class, or the destructor would restore the credits'
    // class instead of the earlier one.
    if (client != nullptr)
        m_nSavedInputClass = client->GetInputClass();
    CQVGuiPanel::OnPanelAdded();
    if (client != nullptr)
        client->SetInputClass(kCreditsInputClass, 0);
    if (m_pMusic == nullptr) {
        m_pMusic = new CQelStreamingSoundSource(1);
        m_pMusic->SetPriorityGroup(kCreditsMusicGroup);
        m_pMusic->Play(CResRef(m_sMusicName.CStr()), kCreditsMusicType, 0, 1, 0);
    }
}

// A press of a closing event marks the panel for deletion. Each event is reported as handled and
// none is passed to the base panel, so nothing else reacts to it here.
int CQVGuiInGameCredits::HandleInputEvent(int event, int value) {
    if (value != 0) {
        for (int close : kCreditsEventClose) {
            if (event == close)
                MarkForDeletion(0);
        }
    }
    return 1;
}
