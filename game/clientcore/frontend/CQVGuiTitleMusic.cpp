/*
 * Runs a music player over a list of unlocked songs. The constructor reads the planet bits, fills
 * m_lSongs and the list rows and creates the stream m_pSource. Entering a row calls OnSongPicked,
 * which moves m_nCurrentRow; play and next then go through PlayCurrent, which starts the song of
 * that row. Draw watches for the end of a song and steps on while m_bAutoAdvance is set and
 * looping is off. StopMusic clears that flag, so code that starts a song has to set it after
 * PlayCurrent. The back events stop the stream and mark the panel for deletion.
 */
#include "CQVGuiTitleMusic.h"

#include "C2DA.h"
#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "COzmGUIDraw.h"
#include "CGuiInGame.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelSound.h"
#include "CQelStreamingSoundSource.h"
#include "CQelTimers.h"
#include "CTwoDimArrays.h"
#include "OrvekFloatingButtonIcon.h"
#include "PVXThreadAPI.h"
#include "QVScreenServices.h"
#include "QelNumbers.h"

namespace {

constexpr unsigned short kMusicTypeMp3 = 8;
constexpr int kMusicEventCancel = 46;
const char kMusicSongsSection[] = "Game Options";
const char kMusicSongsKey[] = "UnlockedPlanetSongs";

uint32_t MusicNowMs() {
    return g_pQelBase != nullptr && g_pQelBase->m_pcTimers != nullptr
               ? static_cast<uint32_t>(g_pQelBase->m_pcTimers->GetHighResolutionTimer() / 1000u)
               : 0;
}

// A null control counts as a press: HandleInputEvent and Draw call the handlers with nullptr to
// act without a button. A control whose last event value is 0 is a release and is ignored by the
// handlers that test this.
bool MusicPressed(const CQVGuiControl* control) {
    return control == nullptr || control->GetLastEventValue() != 0;
}

}  // namespace

CQVGuiTitleMusic::CQVGuiTitleMusic(CQVGuiManager* manager) : CQVGuiPanel(manager) {
    StartLoadFromLayout(CResRef("titlemusic_p"), 1, 1);
    InitControl(m_cTitle, CQelString("LBL_MUSIC_TITLE"), 1, 1);
    const char* const bars[3] = {"LBL_BAR1", "LBL_BAR2", "LBL_BAR3"};
    for (int i = 0; i < 3; ++i)
        InitControl(m_aBars[i], CQelString(bars[i]), 1, 1);
    InitControl(m_cBack, CQelString("BTN_BACK"), 1, 1);
    InitControl(m_cPlay, CQelString("BTN_PLAY"), 1, 1);
    InitControl(m_cLoop, CQelString("BTN_LOOP"), 1, 1);
    InitControl(m_cStop, CQelString("BTN_STOP"), 1, 1);
    InitControl(m_cNext, CQelString("BTN_NEXT"), 1, 1);
    InitControl(m_cSongs, CQelString("LB_MUSIC"), 1, 1);
    InitControl(m_cTrackName, CQelString("LBL_TRACKNAME"), 1, 1);
    InitControl(m_cUnlocked, CQelString("LBL_UNLOCKED"), 1, 1);
    InitControl(m_cTrackNum, CQelString("LBL_TRACKNUM"), 1, 1);
    InitControl(m_cVolume, CQelString("SLI_VOLUME"), 1, 1);
    StopLoadFromLayout();
    const struct {
        CQVGuiButton* button;
        CQVGuiEventFn handler;
        char glyph;
    } buttons[] = {
        {&m_cBack, static_cast<CQVGuiEventFn>(&CQVGuiTitleMusic::OnBackPicked), 'b'},
        {&m_cPlay, static_cast<CQVGuiEventFn>(&CQVGuiTitleMusic::OnPlayPicked), 'a'},
        {&m_cLoop, static_cast<CQVGuiEventFn>(&CQVGuiTitleMusic::OnLoopPicked), 'x'},
        {&m_cStop, static_cast<CQVGuiEventFn>(&CQVGuiTitleMusic::OnStopPicked), 'y'},
        {&m_cNext, static_cast<CQVGuiEventFn>(&CQVGuiTitleMusic::OnNextPicked), 0},
    };
    for (const auto& b : buttons) {
        b.button->AddEvent(CQVGuiControl::kEventAccept, this, b.handler);
        b.button->SetFlag(CQVGuiControl::kTakesFocus, 0);
        if (b.glyph != 0)
            OrvekAddButtonIcon(b.button, b.glyph);
    }
    m_cVolume.AddEvent(CQVGuiControl::kEventEnter, this,
                       static_cast<CQVGuiEventFn>(&CQVGuiTitleMusic::OnEnterSlider));
    m_cVolume.AddEvent(CQVGuiControl::kEventLeave, this,
                       static_cast<CQVGuiEventFn>(&CQVGuiTitleMusic::OnExitSlider));
    for (int event : {CQVGuiControl::kEventLeft, CQVGuiControl::kEventRight, CQVGuiControl::kEventStickLeft,
                      CQVGuiControl::kEventStickRight, CQVGuiControl::kEventAccept}) {
        m_cVolume.AddEvent(event, this, static_cast<CQVGuiEventFn>(&CQVGuiTitleMusic::OnMoveVolumeSlider));
    }
    CClientQelAppInternal* client = QVScreenClient();
    m_cVolume.SetCurValue(client != nullptr ? client->m_cOptions.m_nMusicVolume : m_cVolume.GetMaxValue());
    OnMoveVolumeSlider(&m_cVolume);
    const int planets = ReadUnlockedPlanets();
    // Spreads the bit mask into one flag per planet: a value of 5 (binary 101) sets planets 0 and
    // 2. PopulateSongList packs the flags back into a mask.
    for (int p = 0; p < kPlanets; ++p)
        m_aUnlocked[p] = (planets >> p) & 1;
    m_aUnlocked[0] = 1;
    PopulateSongList();
    m_nSongs = static_cast<int32_t>(m_lSongs.size());
    SetActiveControl(&m_cSongs);
    m_cUnlocked.SetText(QVScreenTalkText(kStrUnlocked));
    m_cTrackName.SetText(CQelString(""));
    m_pSource = new CQelStreamingSoundSource(0);
}

CQVGuiTitleMusic::~CQVGuiTitleMusic() {
    if (m_pSource != nullptr) {
        m_pSource->Stop(0);
        delete m_pSource;
    }
    m_cSongs.ClearItems();
}

int CQVGuiTitleMusic::ReadUnlockedPlanets() {
    int planets = 0;
    CQelString text;
    if (g_pQelBase != nullptr && g_pQelBase->m_pcIni != nullptr &&
        g_pQelBase->m_pcIni->ReadIniEntry(text, CQelString(CClientOptions::kSettingsFile),
                                          CQelString(kMusicSongsSection), CQelString(kMusicSongsKey)))
        planets = QelParseInt(text.CStr());
    // Bit 0 is forced on, so a missing key gives 1 and a stored 6 gives 7, planets 0, 1 and 2.
    return planets | 1;
}

std::vector<CMusicItemInfo> CQVGuiTitleMusic::ListSongs(const C2DA* table, int planets) {
    std::vector<CMusicItemInfo> songs;
    if (table == nullptr)
        return songs;
    for (int row = 0; row < table->GetNumRows(); ++row) {
        CMusicItemInfo song;
        int title = 0, planet = -1;
        table->GetCQelStringEntry(row, CQelString("FileName"), &song.m_sFileName);
        table->GetINTEntry(row, CQelString("StrrefName"), &title);
        if (!table->GetINTEntry(row, CQelString("UnlockPlanet"), &planet))
            continue;
        // The range test has to come before the shift, since shifting by a negative count is
        // undefined. With planets = 5, planet 2 gives (5 >> 2) & 1 = 1 and is listed, planet 1
        // gives 0 and is not.
        if (planet < 0 || planet >= kPlanets || ((planets >> planet) & 1) == 0)
            continue;
        song.m_nTitle = static_cast<uint32_t>(title);
        songs.push_back(song);
    }
    return songs;
}

const C2DA* CQVGuiTitleMusic::MusicTable() {
    if (g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr &&
        g_pRules->m_p2DArrays->m_pMusicTable != nullptr && g_pRules->m_p2DArrays->m_pMusicTable->IsLoaded())
        return g_pRules->m_p2DArrays->m_pMusicTable;
    if (m_pOwnTable == nullptr) {
        m_pOwnTable = std::make_unique<C2DA>(CResRef("MusicTable"), 0);
        m_pOwnTable->Load2DArray();
    }
    return m_pOwnTable->IsLoaded() ? m_pOwnTable.get() : nullptr;
}

void CQVGuiTitleMusic::PopulateSongList() {
    m_cSongs.ClearItems();
    int planets = 0;
    for (int p = 0; p < kPlanets; ++p)
        planets |= m_aUnlocked[p] ? 1 << p : 0;
    m_lSongs = ListSongs(MusicTable(), planets);
    CQVGuiButton* model = m_cSongs.m_pProtoItem != nullptr ? m_cSongs.m_pProtoItem->AsButton() : nullptr;
    const int height = static_cast<int>(kRowHeight * GetResolutionTextScalar());
    std::vector<CQVGuiControl*> rows;
    for (size_t i = 0; i < m_lSongs.size(); ++i) {
        auto* row = new CQVGuiButton();
        if (model != nullptr) {
            CQVGuiExtent extent = model->GetExtent();
            extent.m_nHeight = height;
            row->Initialize(extent, model);
        }
        row->SetText(QVScreenTalkText(m_lSongs[i].m_nTitle));
        // The user value is the row's index in m_lSongs, which OnSongPicked reads back. Accept on
        // a row plays m_nCurrentRow, not the row that sent the event, so the enter event has to
        // have made the row current first.
        row->SetUserValue(static_cast<intptr_t>(i));
        row->SetFlag(CQVGuiControl::kTakesFocus, 0);
        row->AddEvent(CQVGuiControl::kEventAccept, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiTitleMusic::OnPlayPicked));
        row->AddEvent(CQVGuiControl::kEventEnter, this,
                      static_cast<CQVGuiEventFn>(&CQVGuiTitleMusic::OnSongPicked));
        rows.push_back(row);
    }
    if (!rows.empty())
        m_cSongs.AddControls(rows.data(), static_cast<int>(rows.size()), 1, 0, 0);
}

void CQVGuiTitleMusic::SetRowColour(int row, const Vector& colour) {
    CQVGuiControl* control = m_cSongs.GetControl(row);
    CQVGuiButton* button = control != nullptr ? control->AsButton() : nullptr;
    if (button == nullptr)
        return;
    button->m_cBorder.m_cParams.m_vColor = colour;
    button->m_cText.m_cParams.SetColor(colour);
    button->m_cText.m_cParams.SetDefaultColor(colour);
}

void CQVGuiTitleMusic::OnSongPicked(CQVGuiControl* control) {
    if (control == nullptr)
        return;
    const int row = static_cast<int>(control->GetUserValue());
    if (row < 0 || row >= m_nSongs)
        return;
    // The old row gets its normal colours back first, so at most one row carries the bonus colour.
    // Picking the current row again skips this and only repaints it.
    if (m_nCurrentRow >= 0 && m_nCurrentRow != row) {
        CQVGuiControl* previous = m_cSongs.GetControl(m_nCurrentRow);
        if (CQVGuiButton* button = previous != nullptr ? previous->AsButton() : nullptr) {
            button->m_cBorder.m_cParams.m_vColor = CGuiInGame::COLOR_NEW_GREEN;
            button->m_cText.m_cParams.SetColor(CGuiInGame::COLOR_NEW_TEXT);
            button->m_cText.m_cParams.SetDefaultColor(CGuiInGame::COLOR_NEW_TEXT);
        }
    }
    m_nCurrentRow = row;
    SetRowColour(row, CGuiInGame::COLOR_NEW_BONUS);
    CQelString number;
    number.Format("%d/%d", row + 1, m_nSongs);
    m_cTrackNum.SetText(number);
}

void CQVGuiTitleMusic::PlayCurrent() {
    if (m_pSource == nullptr || m_nCurrentRow < 0 || m_nCurrentRow >= m_nSongs)
        return;
    m_pSource->SetLooping(m_bLooping);
    // StopMusic blocks for the fade, clears m_bAutoAdvance and empties the track name, so it has
    // to run before Play and before the name is set below. The callers set m_bAutoAdvance again
    // afterwards.
    if (m_pSource->IsPlaying())
        StopMusic();
    m_pSource->Play(CResRef(m_lSongs[static_cast<size_t>(m_nCurrentRow)].m_sFileName), kMusicTypeMp3, 0, 1,
                    0);
    CQVGuiControl* row = m_cSongs.GetControl(m_nCurrentRow);
    if (CQVGuiButton* button = row != nullptr ? row->AsButton() : nullptr)
        m_cTrackName.SetText(button->GetText());
}

void CQVGuiTitleMusic::OnPlayPicked(CQVGuiControl* control) {
    if (m_nSongs == 0 || m_nCurrentRow < 0)
        return;
    if (MusicPressed(control))
        PlayCurrent();
    // Set after PlayCurrent, because stopping a song that was still playing clears the flag.
    m_bAutoAdvance = 1;
}

void CQVGuiTitleMusic::OnNextPicked(CQVGuiControl* control) {
    // Without songs there is no next one.
    if (m_nSongs == 0 || !MusicPressed(control))
        return;
    // Wraps to the start and begins at 0 when no row is current: with 12 songs, row 11 gives 12 %
    // 12 = 0. The test for no songs above also keeps the modulus from being zero.
    const int next = m_nCurrentRow >= 0 ? (m_nCurrentRow + 1) % m_nSongs : 0;
    m_cSongs.SetSelectedControl(next, 0);
    // Called directly so that m_nCurrentRow and the row colours are settled before PlayCurrent
    // reads the row, whether or not selecting the row sends an enter event.
    OnSongPicked(m_cSongs.GetControl(next));
    PlayCurrent();
    m_bAutoAdvance = 1;
}

void CQVGuiTitleMusic::OnLoopPicked(CQVGuiControl* control) {
    if (!MusicPressed(control))
        return;
    m_bLooping = !m_bLooping;
    // Applied to the stream at once, so the song now playing follows the change; PlayCurrent hands
    // the flag over again for the next one.
    if (m_pSource != nullptr)
        m_pSource->SetLooping(m_bLooping);
    m_cLoop.m_cBorder.m_cParams.SetPulsingAlpha(m_bLooping, 1, 0);
    m_cLoop.m_cHilight.m_cParams.SetPulsingAlpha(m_bLooping, 1, 0);
}

void CQVGuiTitleMusic::OnStopPicked(CQVGuiControl* control) {
    if (!MusicPressed(control) || m_nSongs == 0 || m_pSource == nullptr || !m_pSource->IsPlaying())
        return;
    StopMusic();
}

// Starts the fade and then holds the calling thread for kStopFadeMs, 500 ms, calling Render about
// once a millisecond so the sound system keeps running meanwhile. When it returns, the fade time
// has passed and PlayCurrent can start the next song.
void CQVGuiTitleMusic::StopMusic() {
    m_bAutoAdvance = 0;
    if (m_pSource != nullptr)
        m_pSource->FadeAndStop(kStopFadeMs);
    const uint32_t start = MusicNowMs();
    // The unsigned difference stays right when the clock wraps: a start of 0xFFFFFF00 and a
    // reading of 0x100 give 0x200, 512 ms, and end the loop.
    while (static_cast<uint32_t>(MusicNowMs() - start) < kStopFadeMs) {
        if (g_pQelSound != nullptr)
            g_pQelSound->Render();
        Sleep(1);
    }
    m_cTrackName.SetText(CQelString(""));
}

void CQVGuiTitleMusic::OnMoveVolumeSlider(CQVGuiControl* control) {
    CQVGuiSlider* slider = control != nullptr ? control->AsSlider() : nullptr;
    if (slider == nullptr)
        return;
    const int maximum = slider->GetMaxValue();
    // The sound system is given a share from 0 to 1 while the option keeps the raw slider value. A
    // slider at 50 of 100 gives 0.5; a maximum of 0 gives silence instead of a division by zero.
    const float volume =
        maximum > 0 ? static_cast<float>(slider->GetCurValue()) / static_cast<float>(maximum) : 0.0f;
    if (g_pQelSound != nullptr)
        g_pQelSound->SetMusicVolume(volume, 1);
    m_nVolume = static_cast<uint8_t>(slider->GetCurValue());
    if (CClientQelAppInternal* client = QVScreenClient())
        client->m_cOptions.m_nMusicVolume = m_nVolume;
}

void CQVGuiTitleMusic::OnEnterSlider(CQVGuiControl*) {
    m_cVolume.SetActive(1);
}

void CQVGuiTitleMusic::OnExitSlider(CQVGuiControl*) {
    m_cVolume.SetActive(0);
}

void CQVGuiTitleMusic::OnBackPicked(CQVGuiControl* control) {
    if (MusicPressed(control))
        HandleInputEvent(CQVGuiControl::kEventBack, 1);
}

int CQVGuiTitleMusic::SongEnded() {
    return m_pSource != nullptr && m_pSource->IsDone();
}

void CQVGuiTitleMusic::Draw(float seconds) {
    // The flag keeps a stream that hasn't started or was stopped by the player from setting off
    // the next song. A looping song isn't skipped. OnNextPicked sets the flag again, so the chain
    // goes on from the last song to the first.
    if (m_bAutoAdvance && !m_bLooping && SongEnded())
        OnNextPicked(nullptr);
    m_cVolume.SetCurValue(m_cVolume.GetCurValue());
    CQVGuiPanel::Draw(seconds);
}

int CQVGuiTitleMusic::HandleInputEvent(int event, int value) {
    if (value != 0) {
        switch (event) {
            case CQVGuiControl::kEventBack:
            case kMusicEventCancel:
                // Stops without the fade of StopMusic, so leaving the screen isn't held up for
                // half a second.
                if (m_pSource != nullptr && m_pSource->IsPlaying())
                    m_pSource->Stop(0);
                m_bAutoAdvance = 0;
                if (CClientQelAppInternal* client = QVScreenClient()) {
                    client->m_bStartMenuMusicOnMovieEnd = 1;
                    client->StartMenuMusic(0, CQelSound::CMAX_VOLUME, 2);
                }
                if (m_pManager != nullptr) {
                    m_pManager->PlayGuiSound(0);
                    if (m_pManager->GetTopModalPanel() == this)
                        m_pManager->PopModalPanel();
                }
                // Removed and deleted: nothing else holds the gallery.
                MarkForDeletion(0);
                break;
            case 41:
                m_cLoop.SetActive(1);
                OnLoopPicked(nullptr);
                break;
            case 42:
                m_cStop.SetActive(1);
                OnStopPicked(nullptr);
                break;
            case CQVGuiControl::kEventLeft:
            case CQVGuiControl::kEventRight:
                // Passed to the slider by hand, so the volume can be changed while the song list
                // is the active control.
                m_cVolume.HandleInputEvent(event, 1);
                break;
            case kEventNext:
                OnNextPicked(nullptr);
                break;
            default:
                break;
        }
    }
    return CQVGuiPanel::HandleInputEvent(event, value);
}
