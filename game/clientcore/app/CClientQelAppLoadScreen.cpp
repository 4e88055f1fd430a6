// Load screens: the panel shown while a module, a saved game or a save
// loads, its image and music chosen by module, its progress bar, its
// rotating hints and the load music that the area music takes over.
#include <strings.h>

#include "C2DA.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVGuiLoadScreen.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelInput.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CQelStreamingSoundSource.h"
#include "CQelTimers.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppModuleLoad.h"
#include "CTwoDimArrays.h"
#include "OzmSwitches.h"
#include "QelNames.h"
#include "QelNumbers.h"

namespace {

// Drives one load-screen panel from choice to removal. SetLoadScreenByModuleName picks the image;
// ShowLoadScreen then creates or reuses the panel, quiets other sound and may start the load
// music, SetLoadBarProgress moves the bar and turns the hints over, and HideLoadScreen takes the
// panel down. ShowLoadScreen and StartLoadMusic both count their sound-mode pushes in
// m_nLoadScreenSoundPushes, so that hiding pops as many as were made. The music stream is separate
// from the panel: StopLoadMusic ends it, or AquireLoadMusic gives it away.
constexpr unsigned long kCaptionLoading = 42493;
constexpr unsigned long kCaptionSaving = 42528;
constexpr uint32_t kHintPeriodMs = 10000;
// From 95 on the bar still moves but the hint stays, so it does not change just before the screen
// goes.
constexpr int kLastHintUpdateValue = 94;
// HideMouse and ShowMouse must be given the same value for the hiding to be undone.
constexpr int kMouseHideLoadScreen = 2;
constexpr uint8_t kLoadMusicGroup = 2;
constexpr unsigned short kTypeTga = 3;
constexpr unsigned short kTypeTpc = 3007;
constexpr unsigned short kTypeMp3 = 8;
constexpr float kLoadFrame = 1.0f / 30.0f;
// Its leading 9 can read as a planet number, so GetNextLoadScreenHintSTRREF has to except this
// module by name.
const char kNoSongModule[] = "950QYN";
const char kSongsSection[] = "Game Options";
const char kSongsKey[] = "UnlockedPlanetSongs";

uint32_t LoadScreenNowMs() {
    return g_pQelBase != nullptr && g_pQelBase->m_pcTimers != nullptr ? g_pQelBase->m_pcTimers->GetLowResolutionTimer()
                                                                       : 0;
}

C2DA* LoadScreensTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pAreaTransitionTable
                                                                   : nullptr;
}

// The module's cell of the column, else "load_<module>" when such a
// resource of one of the types exists, else the "DEFAULT" row's cell.
CQelString ChooseByModule(const CQelString& module, const char* column, const unsigned short* types, int typeCount) {
    C2DA* table = LoadScreensTable();
    CQelString name;
    // An empty cell counts as a missing one, so the search moves on to the resource and then to
    // the DEFAULT row.
    if (table != nullptr && table->GetCQelStringEntry(module, CQelString(column), &name) && name.CStr()[0] != '\0')
        return name;
    CQelString fallback;
    fallback.Format("load_%s", module.CStr());
    // The composed name is checked before a CResRef is built from it; a module name that makes no
    // valid resource name goes straight to the DEFAULT row.
    if (g_pQelResMan != nullptr && QelIsResourceName(fallback)) {
        for (int i = 0; i < typeCount; ++i) {
            if (g_pQelResMan->Exists(CResRef(fallback), types[i], static_cast<unsigned*>(nullptr)))
                return fallback;
        }
    }
    // Cleared so that a missing table or a failed DEFAULT lookup yields an empty name, which
    // callers treat as no image or no music.
    name = CQelString();
    if (table != nullptr)
        table->GetCQelStringEntry(CQelString("DEFAULT"), CQelString(column), &name);
    return name;
}

// Sets the module's planet-song bit in the settings file; the file is
// written only when the bit was not set yet.
void UnlockPlanetSong(int planet) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr)
        return;
    CQelIni* ini = g_pQelBase->m_pcIni;
    const CQelString file(CClientOptions::kSettingsFile);
    CQelString text;
    const int mask = ini->ReadIniEntry(text, file, CQelString(kSongsSection), CQelString(kSongsKey))
                         ? QelParseInt(text.CStr())
                         : 0;
    // Planet n owns bit n: a stored 5 with planet 3 becomes 5 | 8 = 13, while planet 2 leaves 5 as
    // it is and nothing is written. A missing entry starts from 0.
    const int updated = mask | (1 << planet);
    if (updated == mask)
        return;
    CQelString value;
    value.Format("%d", updated);
    ini->WriteIniEntry(value, file, CQelString(kSongsSection), CQelString(kSongsKey));
}

}  // namespace

int CClientQelAppInternal::SameNoCase(const CQelString& a, const CQelString& b) {
    return strcasecmp(a.CStr(), b.CStr()) == 0 ? 1 : 0;
}

// The planet is the module name's first character read as a digit, so a name starting with "3"
// gives 3 if that is below kPlanetCount. An empty name, a letter or a digit out of range gives -1,
// which callers must test before indexing by planet.
int CClientQelAppInternal::PlanetNumber(const CQelString& module) {
    const int planet = static_cast<unsigned char>(module.CStr()[0]) - '0';
    return module.CStr()[0] != '\0' && planet >= 0 && planet < kPlanetCount ? planet : -1;
}

int CClientQelAppInternal::PushSoundMode(int mode, int movie) {
    if (g_pQelSound == nullptr)
        return 0;
    const int depth = g_pQelSound->GetSoundModeDepth();
    g_pQelSound->SetSoundMode(mode, movie);
    // Reports a push only when the depth grew, so a mode change that added no level is not popped
    // later.
    return g_pQelSound->GetSoundModeDepth() > depth ? 1 : 0;
}

void CClientQelAppInternal::PopSoundMode(int pushed) {
    if (pushed && g_pQelSound != nullptr)
        g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_GENERIC, 0);
}

void CClientQelAppInternal::ShowLoadScreen(int fade, int startMusic, int saving) {
    if (g_pQelSound != nullptr) {
        // These pushes come before the image test, so sound is paused even when no panel is shown;
        // HideLoadScreen pops them before its own early return for the same reason. A load without
        // music pushes nothing here and leaves the pause to StartLoadMusic.
        if (saving)
            m_nLoadScreenSoundPushes += PushSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL, 0);
        else if (m_sLoadMusic.CStr()[0] != '\0')
            m_nLoadScreenSoundPushes += PushSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL_BUT_MUSIC, 0);
    }
    // With no image chosen the call ends here: input stays active and the load music is not
    // started.
    if (!m_bLoadScreenChosen || m_sLoadScreenImage.CStr()[0] == '\0')
        return;
    if (m_pLoadScreen == nullptr)
        m_pLoadScreen = new CQVGuiLoadScreen(m_pGuiManager);
    m_pLoadScreen->SetImage(m_sLoadScreenImage);
    m_pLoadScreen->SetCaption(saving ? kCaptionSaving : kCaptionLoading);
    // A panel already on screen takes the new image and caption but keeps its hint clock and is
    // not added twice.
    if (m_pGuiManager != nullptr && !m_pGuiManager->PanelExists(m_pLoadScreen)) {
        m_nLastHintTime = LoadScreenNowMs();
        if (fade && m_pInGameGui != nullptr)
            m_pInGameGui->StartGlobalFade(0, 0.0f, 0.0f, Vector(0.0f, 0.0f, 0.0f));
        m_pGuiManager->AddPanel(m_pLoadScreen, 1, 1);
    }
    m_bInputActive = 0;
    HideMouse(kMouseHideLoadScreen);
    if (startMusic)
        StartLoadMusic();
}

// The second argument is ignored. The panel object is kept for the next ShowLoadScreen; it is just
// taken out of the GUI manager.
void CClientQelAppInternal::HideLoadScreen(int fade, int, int redraw) {
    ShowMouse(kMouseHideLoadScreen);
    // What the load screen pushed goes with it, whoever hides it.
    for (; m_nLoadScreenSoundPushes > 0; --m_nLoadScreenSoundPushes)
        PopSoundMode(1);
    if (m_pLoadScreen == nullptr || m_pGuiManager == nullptr)
        return;
    if (fade && m_pInGameGui != nullptr)
        m_pInGameGui->StartGlobalFade(0, 0.0f, 0.0f, Vector(0.0f, 0.0f, 0.0f));
    // The hint goes to the message buffer when the panel was really removed, so hiding twice does
    // not record it again.
    if (m_pGuiManager->RemovePanel(m_pLoadScreen))
        m_pLoadScreen->AddHintToMessageBuffer();
    // Bar and image are reset because the same panel is reused, and would otherwise come back with
    // the last load's state.
    m_pLoadScreen->m_cProgressBar.SetCurValue(0);
    m_pLoadScreen->SetImage(CQelString(""));
    m_bInputActive = 1;
    // Draws a single frame on black to replace the load screen, then puts the caller's clear color
    // back. With a fade this is skipped.
    if (!fade && redraw) {
        float saved[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        OzmGetClearColor(saved);
        OzmSetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        if (g_cClientShellServices.UpdateScreen != nullptr)
            g_cClientShellServices.UpdateScreen(kLoadFrame);
        OzmSetClearColor(saved[0], saved[1], saved[2], saved[3]);
    }
}

int CClientQelAppInternal::GetLoadScreenVisible() const {
    // Asks the manager, because the panel object still exists after it has been hidden.
    return m_pLoadScreen != nullptr && m_pGuiManager != nullptr && m_pGuiManager->PanelExists(m_pLoadScreen) ? 1 : 0;
}

void CClientQelAppInternal::SetLoadScreenByModuleName(const CQelString& module) {
    // An empty module name counts as a choice of no image, which makes ShowLoadScreen return
    // before it shows a panel.
    if (module.CStr()[0] == '\0') {
        m_sLoadScreenImage = CQelString("");
        m_bLoadScreenChosen = 1;
        return;
    }
    static const unsigned short kTypes[] = {kTypeTga, kTypeTpc};
    const CQelString name = ChooseByModule(module, "BMPResRef", kTypes, 2);
    // A name equal to the current one except for case changes nothing, and m_bLoadScreenChosen
    // keeps its value.
    if (!SameNoCase(name, m_sLoadScreenImage)) {
        m_sLoadScreenImage = name;
        m_bLoadScreenChosen = 1;
    }
}

CQelString CClientQelAppInternal::GetLoadMusicByModuleName(const CQelString& module) {
    if (module.CStr()[0] == '\0')
        return CQelString("");
    static const unsigned short kTypes[] = {kTypeMp3};
    return ChooseByModule(module, "MusicResRef", kTypes, 1);
}

void CClientQelAppInternal::SetLoadScreenHint(unsigned long stringRef) {
    if (m_pLoadScreen != nullptr)
        m_pLoadScreen->SetHint(stringRef);
}

void CClientQelAppInternal::SetLoadBarProgress(int value, int updateHint) {
    // Runs before the panel test, so joysticks are polled during a load even when no panel exists.
    if (g_pQelInput != nullptr)
        g_pQelInput->UpdateJoysticks();
    if (m_pLoadScreen == nullptr)
        return;
    if (updateHint && value <= kLastHintUpdateValue)
        UpdateLoadingScreenHint();
    m_pLoadScreen->m_cProgressBar.SetCurValue(value);
}

void CClientQelAppInternal::UpdateLoadingScreenHint() {
    // A hint of 0 means none is set, and rotation does not begin by itself: the first one has to
    // come through SetLoadScreenHint.
    if (m_pLoadScreen == nullptr || m_pLoadScreen->GetHint() == 0)
        return;
    const uint32_t now = LoadScreenNowMs();
    // Adds the time since the last call: 4000 to 9000 adds 5000, and another 5000 reaches the
    // period and changes the hint. A last time of 0 means no start is known and adds nothing. Time
    // beyond the period is dropped by the reset below.
    m_nHintUpdateTimer += now - (m_nLastHintTime != 0 ? m_nLastHintTime : now);
    m_nLastHintTime = now;
    if (m_nHintUpdateTimer < kHintPeriodMs)
        return;
    m_nHintUpdateTimer = 0;
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    const CQelString module = server != nullptr ? server->GetModuleName() : CQelString("");
    const unsigned long hint = module.CStr()[0] != '\0' ? GetNextLoadScreenHintSTRREF(module, kHintStory)
                                                        : GetNextLoadScreenHintSTRREF(CQelString(""), kHintGameplay);
    m_pLoadScreen->SetHint(hint);
}

unsigned long CClientQelAppInternal::GetNextLoadScreenHintSTRREF(const CQelString& module, uint8_t kind) {
    const int planet = PlanetNumber(module);
    // Asking for a hint also unlocks the planet's song, whichever kind of hint is returned.
    if (planet >= 0 && planet <= 9 && !SameNoCase(module, CQelString(kNoSongModule)))
        UnlockPlanetSong(planet);
    // A kind that is neither constant asks for a choice here: story hints for a module visited
    // before, gameplay hints for a new one or when no server exists.
    if (kind != kHintGameplay && kind != kHintStory) {
        kind = CServerQelAppInternal::s_pInternal != nullptr && CServerQelAppModuleLoad::GetModulePreviouslyVisited(module)
                   ? kHintStory
                   : kHintGameplay;
    }
    return kind == kHintStory ? NextStoryHint(planet) : NextGameplayHint();
}

unsigned long CClientQelAppInternal::NextStoryHint(int planet) {
    C2DA table{CResRef("loadstoryhints")};
    if (!table.Load2DArray() || planet < 0)
        return 0;
    const int rows = table.GetNumRows();
    int row = m_aStoryHints[planet];
    // The scan starts after the last hint given and wraps once, and the wrap costs a step of its
    // own. With 5 rows and a start at 3 it visits 3, 4, the wrap, 0, 1 and 2, six steps within the
    // limit of 7; then a planet without hints gives 0.
    for (int examined = 0; examined < rows + 2; ++examined) {
        if (row >= rows) {
            row = 0;
            m_aStoryHints[planet] = 0;
            continue;
        }
        int area = -1;
        if (table.GetINTEntry(row, CQelString("AreaNumber"), &area) && area == planet) {
            int hint = 0;
            table.GetINTEntry(row, CQelString("StoryHint"), &hint);
            m_aStoryHints[planet] = static_cast<uint8_t>(row + 1);
            // Going through uint32_t keeps a negative cell from being sign-extended where unsigned
            // long has 64 bits.
            return static_cast<uint32_t>(hint);
        }
        ++row;
        m_aStoryHints[planet] = static_cast<uint8_t>(row);
    }
    return 0;
}

unsigned long CClientQelAppInternal::NextGameplayHint() {
    C2DA table{CResRef("loadscreenhints")};
    if (!table.Load2DArray())
        return 0;
    int hint = 0;
    // The first failed read marks the end of the list: with 3 rows the calls give 0, 1, 2, then
    // row 3 fails and row 0 is given again, leaving 1 as the next.
    if (table.GetINTEntry(m_nGameplayHint, CQelString("GamePlayHint"), &hint)) {
        ++m_nGameplayHint;
        return static_cast<uint32_t>(hint);
    }
    m_nGameplayHint = 0;
    if (table.GetINTEntry(0, CQelString("GamePlayHint"), &hint)) {
        m_nGameplayHint = 1;
        return static_cast<uint32_t>(hint);
    }
    return 0;
}

void CClientQelAppInternal::StartLoadMusic() {
    if (m_pMenuMusic != nullptr)
        StopMenuMusic();
    // While module-change movies are queued no load music starts, though the menu music has been
    // stopped by then.
    if (g_pQelSound == nullptr || m_lModuleChangeMovies.m_nCount > 0)
        return;
    // A stream that already exists is resumed if needed and not restarted, so calling this again
    // during a load is harmless to the song.
    if (m_pLoadMusic != nullptr) {
        if (!m_pLoadMusic->IsPlaying())
            m_pLoadMusic->Resume();
        return;
    }
    if (m_sLoadMusic.CStr()[0] != '\0') {
        m_pLoadMusic = new CQelStreamingSoundSource(1);
        m_pLoadMusic->SetLooping(1);
        m_pLoadMusic->SetPriorityGroup(kLoadMusicGroup);
        m_pLoadMusic->Play(CResRef(m_sLoadMusic), kTypeMp3, 0, 1, 0);
        return;
    }
    // Without a song other sound is silenced here; the push joins the same count, so
    // HideLoadScreen releases it.
    m_nLoadScreenSoundPushes += PushSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL, 0);
    // The menu music's fade-out goes on through the load's pause.
    if (m_pFadingMenuMusic != nullptr)
        m_pFadingMenuMusic->Resume();
}

void CClientQelAppInternal::StopLoadMusic() {
    if (m_pLoadMusic == nullptr)
        return;
    m_pLoadMusic->Stop(0);
    delete m_pLoadMusic;
    m_pLoadMusic = nullptr;
}

// Hands the playing stream over when the wanted name matches m_sLoadMusic, ignoring case.
// Ownership passes to the caller: clearing m_pLoadMusic keeps StopLoadMusic from deleting it. On a
// mismatch the result is null and the stream stays here.
CQelStreamingSoundSource* CClientQelAppInternal::AquireLoadMusic(const CResRef& name) {
    if (m_pLoadMusic == nullptr || !SameNoCase(CQelString(name.GetResRefStr()), m_sLoadMusic))
        return nullptr;
    CQelStreamingSoundSource* stream = m_pLoadMusic;
    m_pLoadMusic = nullptr;
    return stream;
}

void CClientQelAppInternal::ShutDownLoadGameLoadBar() {
    m_bLoadGameLoadBar = 0;
}
