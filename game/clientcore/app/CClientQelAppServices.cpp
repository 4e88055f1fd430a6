// The client's service start and stop, its initialisation and the routing of
// received frames.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "C2DA.h"
#include "CClientAIMaster.h"
#include "CClientMsgSysAdmin.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "ClientWorldHooks.h"
#include "CClientShellServices.h"
#include "CGameObjectArray.h"
#include "CGuiInGame.h"
#include "CNetLayer.h"
#include "COzmaraInterface.h"
#include "COzmGUIString.h"
#include "COzmara.h"
#include "CQVCJournal.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQVCVisualEffect.h"
#include "CQVGuiLoadScreen.h"
#include "CQVGuiManager.h"
#include "CQVRules.h"
#include "CQVTlkTable.h"
#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelDebug.h"
#include "CQelFile.h"
#include "CQelFileThread.h"
#include "CQelIni.h"
#include "CQelInput.h"
#include "CQelMoviePlayer.h"
#include "CQelResMan.h"
#include "CQelSound.h"
#include "CServerInfo.h"
#include "CSoundSetList.h"
#include "CTwoDimArrays.h"
#include "CWorldTimer.h"
#include "ClientKeyFile.h"
#include "OzmGlobals.h"
#include "PVXClock.h"
#include "PVXFind.h"
#include "PVXThreadAPI.h"
#include "QelNumbers.h"

// Table of optional callbacks. GetOverridePath may stay null, and OverridePath then answers null
// at once, so the loops over the extra override folders end before their first round.
CClientShellServices g_cClientShellServices;
// Progress hook, called with phase 0 while services start and phase 1 while they stop, along with
// the step number. Null turns the reports off.
void (*g_pfnClientServiceStep)(int phase, int step) = nullptr;

namespace {

const unsigned short kResourceImageType = 3002;
const unsigned short kTalkTableType = 2018;
// The movie player is given this long to let its movie go at shut-down.
const int kMovieCancelWaitMs = 2000;
const int kMovieCancelSleepMs = 5;
const int kPolishLanguage = 5;

// Called at the head of a step, before its work, so the last number the hook saw names the step
// under way if start or stop halts.
void Step(int phase, int step) {
    if (g_pfnClientServiceStep != nullptr)
        g_pfnClientServiceStep(phase, step);
}

void StartStep(int step) {
    Step(0, step);
}

void StopStep(int step) {
    Step(1, step);
}

// Folder n of the list, counted from the front, or from the back when fromEnd is true. Callers
// count n up from 0 and take null as the end of the list, so a gap would hide the folders behind
// it.
const char* OverridePath(int n, bool fromEnd) {
    return g_cClientShellServices.GetOverridePath != nullptr ? g_cClientShellServices.GetOverridePath(n, fromEnd)
                                                             : nullptr;
}

// Opens the talk table from the override folder nearest the end of the
// list that has one, else from the game's own.
void OpenTalkTable(CTlkTable* table) {
    // Counting from the end means n = 0 is the last folder, and the first table that opens ends
    // the search. With no folders, or none whose table opens, control falls through to HD0:DIALOG,
    // whose result is not checked.
    for (int n = 0;; ++n) {
        const char* folder = OverridePath(n, true);
        if (folder == nullptr)
            break;
        CQelString name;
        name.Format("%s\\dialog", folder);
        // With a resource manager the path is swapped for the name CacheResource hands back, and
        // that name is what gets opened.
        if (g_pQelResMan != nullptr)
            name = g_pQelResMan->CacheResource(name, kTalkTableType);
        if (table->OpenFile(name) == 1)
            return;
    }
    table->OpenFile(CQelString("HD0:DIALOG"));
}

// The C library's character types for the talk table's language. Polish
// texts are in code page 1250; without that locale the "C" one is kept.
void SetLanguageLocale(int language) {
    // Every other language leaves LC_CTYPE as it is.
    if (language != kPolishLanguage)
        return;
    if (std::setlocale(LC_CTYPE, "pl_PL.CP1250") == nullptr)
        std::setlocale(LC_CTYPE, "C");
}

// Asks through the global g_pQelResMan, so it answers 0 once that pointer is null. Both start and
// stop use it, which keeps adding and removing the image under the same test.
int GlobalImageExists() {
    return g_pQelResMan != nullptr &&
           g_pQelResMan->Exists(CResRef("GLOBAL"), kResourceImageType, static_cast<unsigned*>(nullptr));
}

// Takes the pointer by reference so the caller's own member becomes null, which lets StartServices
// make a new timer later. A null timer is harmless to delete.
void DeleteTimer(CWorldTimer*& timer) {
    delete timer;
    timer = nullptr;
}

}  // namespace

// Reads a key of the settings file: 1 with its text when the key exists.
int ReadClientSettingText(const char* section, const char* key, CQelString* text) {
    // Before the base object or its settings reader exists, each key reads as missing, so callers
    // fall back on their defaults.
    if (g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr)
        return 0;
    return g_pQelBase->m_pcIni->ReadIniEntry(*text, CQelString(CClientOptions::kSettingsFile), CQelString(section),
                                             CQelString(key))
               ? 1
               : 0;
}

// The key's value as a number (atoi-like, 0 for an empty text).
int ReadClientSetting(const char* section, const char* key, int* value) {
    // When the key is missing, *value is left untouched. Callers either preset it or use it only
    // when 1 comes back.
    CQelString text;
    if (!ReadClientSettingText(section, key, &text)) {
        return 0;
    }
    *value = QelParseInt(text.CStr());
    return 1;
}

// Returns 0 when there is no settings reader, otherwise whatever WriteIniEntry reports.
int WriteClientSetting(const char* section, const char* key, const char* value) {
    if (g_pQelBase == nullptr || g_pQelBase->m_pcIni == nullptr)
        return 0;
    return g_pQelBase->m_pcIni->WriteIniEntry(CQelString(value), CQelString(CClientOptions::kSettingsFile),
                                              CQelString(section), CQelString(key));
}

// Brings the services up in numbered steps and returns 0 in every case. Most objects are made only
// when their pointer is still null, so one that already exists is kept. Order matters: the
// resource manager from step 4 is used unchecked from step 9 on, and the talk table must be open
// before step 21 reads from it.
int CClientQelAppInternal::StartServices(CClientQelApp* facade) {
    // Set before the first step, not after the last; StopServices clears it as its final act.
    m_bServicesStarted = 1;
    StartStep(1);
    if (m_pSysAdmin == nullptr)
        m_pSysAdmin = new CClientMsgSysAdmin();
    StartStep(2);
    // Loops over the addresses of the members, so each new timer lands in the member itself and
    // not in a copy.
    for (CWorldTimer** timer : {&m_pWorldTimer, &m_pLevelOneTimer, &m_pPauseTimer, &m_pAnimationTimer}) {
        if (*timer == nullptr)
            *timer = new CWorldTimer();
    }
    StartStep(3);
    if (m_pGameObjectArray == nullptr)
        m_pGameObjectArray = new CGameObjectArray(1);
    StartStep(4);
    if (g_pQelResMan == nullptr)
        g_pQelResMan = new CQelResMan();
    if (g_QelFileThread == nullptr)
        g_QelFileThread = new CQelFileThread();
    StartStep(5);
    // Reused for several settings below. A failed read leaves the previous setting's number in it,
    // so it may be used only after a read that returned 1.
    int value = 0;
    if (ReadClientSetting("Game Options", "Use Steam Cloud", &value))
        g_useSteamCloud = value != 0;
    StartStep(6);
    if (g_pOzmara == nullptr)
        g_pOzmara = NewCOzmara();
    OzmSetControllerQueries(IsJoystickConnected, IsPsButtonIcons);
    if (m_pWorldJournal == nullptr)
        m_pWorldJournal = new CQVCWorldJournal();
    StartStep(7);
    if (m_pNetLayer == nullptr)
        m_pNetLayer = new CNetLayer();
    if (m_pServerInfo == nullptr)
        m_pServerInfo = new CServerInfo();
    if (m_pQVCMessage == nullptr)
        m_pQVCMessage = new CQVCMessage();
    // The message objects borrow the net layer and server info; this class keeps ownership and
    // deletes them in StopServices.
    m_pQVCMessage->SetNetLayer(m_pNetLayer);
    m_pQVCMessage->SetClientApp(facade);
    m_pSysAdmin->SetNetLayer(m_pNetLayer);
    m_pSysAdmin->SetServerInfo(m_pServerInfo);
    if (m_pClientAIMaster == nullptr) {
        m_pClientAIMaster = new CClientAIMaster();
        m_pClientAIMaster->SetQelAppInternal(this);
    }
    StartStep(8);
    // The logging flag is settled before the log files are opened. A missing key keeps the flag's
    // present value.
    if (g_pQelBase != nullptr && g_pQelBase->m_pcDebug != nullptr) {
        if (ReadClientSetting("Game Options", "EnableReleaseLogging", &value))
            g_pQelBase->m_pcDebug->m_bEnableReleaseLogging = value != 0;
        g_pQelBase->m_pcDebug->OpenLogFiles(CQelString("qvc"));
    }
    StartStep(9);
    g_pQelResMan->AddResourceDirectory(CQelString("TEMPCLIENT:"));
    g_pQelResMan->AddResourceDirectory(CQelString("OVERRIDE:"));
    // Adds the folders in list order 0, 1, 2 and so on, the opposite direction to the search in
    // OpenTalkTable.
    for (int n = 0;; ++n) {
        const char* folder = OverridePath(n, false);
        if (folder == nullptr)
            break;
        CQelString name;
        name.Format("%s\\override", folder);
        g_pQelResMan->AddResourceDirectory(name);
    }
    StartStep(10);
    // The table is installed while still unopened; OpenTalkTable fills it in step 13, after the
    // resource directories and files are registered. Both globals point at this one object, so it
    // must be deleted through only one of them.
    CQVTlkTable* talk = new CQVTlkTable();
    talk->m_nReserved = 0;
    delete g_pTlkTable;
    g_pTlkTable = talk;
    g_pQVTlkTable = talk;
    InstallGUIStringService(talk);
    InstallClientTalkTableHooks(talk);
    StartStep(11);
    // A key file that fails to load is reported, and the start carries on.
    if (!g_pQelResMan->AddFixedKeyTableFile(CQelString(kFixedKeyFile)))
        ReportUnloadedFixedKeyFile();
    g_pQelResMan->AddResourceDirectory(CQelString("RIMS:"));
    if (m_pOzmaraInterface == nullptr) {
        m_pOzmaraInterface = new COzmaraInterface();
        g_pOzmaraInterface = m_pOzmaraInterface;
    }
    g_pQelResMan->AddEncapsulatedResourceFile(CQelString("HD0:patch"), 1);
    StartStep(12);
    InitializeSoundOptions();
    g_pQelResMan->AddResourceDirectory(CQelString("HD0:MOVIES"));
    if (GlobalImageExists())
        g_pQelResMan->AddResourceImageFile(CQelString("RIMS:GLOBAL"));
    StartStep(13);
    OpenTalkTable(talk);
    StartStep(14);
    AddDownloadedResources();
    m_pNetLayer->Initialize(facade);
    std::srand(static_cast<unsigned>(GetTickCount()));
    StartStep(15);
    if (m_pModule == nullptr)
        m_pModule = new CQVCModule();
    // A stored 3 selects pack 3, while 4, -1 or a missing key all select pack 2. Cast to uint8_t,
    // -1 would have become 255.
    StartStep(16);
    // Only rows 0 to 3 are packs; a negative value would wrap to row 255,
    // which unloads the pack.
    if (ReadClientSetting("Graphics Options", "Texture Quality", &value) && value >= 0 && value <= 3)
        SetTexturePack(static_cast<uint8_t>(value), 0);
    else
        SetTexturePack(2, 0);
    StartStep(17);
    WIN32_FIND_DATAA found;
    // The search serves only to test that the file exists. A successful search owns a handle, so
    // it is closed at once, before the file is added.
    HANDLE search = FindFirstFileA("d:\\guilocal.erf", &found);
    if (search != INVALID_HANDLE_VALUE) {
        FindClose(search);
        g_pQelResMan->AddEncapsulatedResourceFile(CQelString("HD0:guilocal"), 2);
    }
    StartStep(18);
    // A missing key is written back as "1", so the settings file holds the choice from then on.
    // The value goes to ReadAndSetVideoMode in step 20.
    int fullScreen = 1;
    if (!ReadClientSetting("Graphics Options", "FullScreen", &fullScreen)) {
        WriteClientSetting("Graphics Options", "FullScreen", "1");
        fullScreen = 1;
    }
    StartStep(19);
    m_bMoviesDisabled = 0;
    if (ReadClientSetting("Game Options", "Disable Movies", &value))
        m_bMoviesDisabled = value;
    StartStep(20);
    // Defaults go in before LoadOptions, since the reverse order would overwrite what was loaded.
    m_cOptions.SetDefaultOptions();
    facade->LoadOptions(0);
    ReadAndSetVideoMode(0, fullScreen);
    StartStep(21);
    // String 0 of the talk table supplies the client's name, and the table's language number picks
    // the C locale.
    m_sClientName = talk->GetSimpleString(0);
    m_nClientLanguage = static_cast<int>(talk->GetLanguageVersion());
    SetLanguageLocale(m_nClientLanguage);
    StartStep(22);
    if (m_pQuestJournal == nullptr)
        m_pQuestJournal = new CQVCJournal();
    if (m_pSoundSetList == nullptr)
        m_pSoundSetList = new CSoundSetList();
    LoadItemDropSoundList();
    InitializeClientOptions();
    StartStep(23);
    // The manager must exist before the in-game GUI of step 24, which takes it in its constructor.
    // It is sized from the screen globals, and the pointer starts at the centre: 1024 by 768 gives
    // 512, 384.
    if (m_pGuiManager == nullptr)
        m_pGuiManager = new CQVGuiManager();
    InstallGuiHostCalls();
    InstallMainInterfaceServices();
    m_pGuiManager->SetSize(static_cast<int>(g_nScreenWidth), static_cast<int>(g_nScreenHeight));
    if (g_pQelInput != nullptr) {
        g_pQelInput->SetMousePos(static_cast<int>(g_nScreenWidth) / 2, static_cast<int>(g_nScreenHeight) / 2,
                                 false);
        if (g_pQelInput->GetMouseMode() == 1)
            m_pGuiManager->ActivateSoftwareMouse();
        g_pQelInput->SetMouseCursor(1, 0, 0);
    }
    m_pGuiManager->LoadGuiSounds();
    StartStep(24);
    if (m_pInGameGui == nullptr)
        m_pInGameGui = new CGuiInGame(m_pGuiManager, this);
    InitializeMoviePlayer();
    // What the client objects ask of the client, over the services just made.
    StartObjectServices();
    return 0;
}

// Needs StartServices to have run, as the load screen is built on its GUI manager. Creates the
// load screen and rules if absent, derives the material mask, and sets m_bInitialized last.
int CClientQelAppInternal::Initialize() {
    if (m_pLoadScreen == nullptr)
        m_pLoadScreen = new CQVGuiLoadScreen(m_pGuiManager);
    if (g_pRules == nullptr)
        g_pRules = new CQVRules();
    // Rows past 31 share the bits of the rows 32 before them.
    m_nHitCheckMaterialMask = 0;
    // The rules' own table is preferred. Otherwise a local copy is loaded, and it lives until the
    // function returns, so the pointer stays valid through the loop. If neither is there, the mask
    // stays 0.
    C2DA* surfaces = g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pSurfaceMaterialTable : nullptr;
    C2DA temporary{CResRef("surfacemat")};
    if (surfaces == nullptr && temporary.Load2DArray())
        surfaces = &temporary;
    if (surfaces != nullptr) {
        // A Walk of 1 in row 3 sets bit 3, adding 0x8; row 35 sets the same bit, since 35 % 32 is
        // 3. Rows with no Walk entry add nothing.
        for (int row = 0; row < surfaces->GetNumRows(); ++row) {
            int walk = 0;
            if (surfaces->GetINTEntry(row, CQelString("Walk"), &walk))
                m_nHitCheckMaterialMask |= static_cast<uint32_t>(walk) << (row % 32);
        }
    }
    // Rumble patterns come from the "rumble" table when the game data has one.
    LoadRumblePatterns();
    if (m_pInGameGui != nullptr)
        m_pInGameGui->InitializeGlobal();
    // A movie may already be running by now. The GUI is then put in its unpauseable state, input
    // events gathered so far are dropped, and sound goes into its pause-all mode.
    if (m_pMoviePlayer != nullptr && m_pMoviePlayer->IsMoviePlaying()) {
        if (m_pInGameGui != nullptr)
            m_pInGameGui->SetGlobalUnpauseableState(1);
        if (g_pQelInput != nullptr)
            g_pQelInput->ClearEvents();
        if (g_pQelSound != nullptr)
            g_pQelSound->SetSoundMode(CQelSound::CQELSOUND_MODE_PAUSE_ALL, 0);
    }
    // The rules object has loaded the key map: the input layer learns the
    // game's events.
    SetEventDescriptions();
    m_bInitialized = 1;
    return 1;
}

// Undoes Initialize but leaves the services running. The result is that of SetTexturePack with
// 255, the value that unloads the pack.
int CClientQelAppInternal::Uninitialize() {
    m_aHitcheckIgnoreList.SetSize(0);
    delete g_pRules;
    g_pRules = nullptr;
    ReleasePanel(m_pLoadScreen);
    ReleasePanel(m_pLegalScreen);
    m_bInitialized = 0;
    return SetTexturePack(255, 0);
}

// Deletes users before what they use, with the resource manager, file thread and timers near the
// end. Owned pointers go back to null because StartServices creates an object only where it finds
// null.
void CClientQelAppInternal::StopServices() {
    StopStep(1);
    if (g_pQelResMan != nullptr)
        g_pQelResMan->RemoveEncapsulatedResourceFile(CQelString("SUPERMODELS:smseta"));
    StopStep(2);
    // Cancelling is repeated every 5 ms, so at most 2000 / 5 = 400 tries are made. Only the
    // requested sleep is counted, so the real wait can run longer. The player is deleted
    // afterwards either way.
    if (m_pMoviePlayer != nullptr) {
        // A movie that will not let go is given up on after about 2 s.
        for (int waited = 0; m_pMoviePlayer->IsMoviePlaying() && waited < kMovieCancelWaitMs;
             waited += kMovieCancelSleepMs) {
            m_pMoviePlayer->CancelMovie(1, 1);
            Sleep(kMovieCancelSleepMs);
        }
        delete m_pMoviePlayer;
        m_pMoviePlayer = nullptr;
    }
    ReleaseMusicStreams();
    StopStep(3);
    ReleasePanel(m_pMainMenuPanel);
    ReleasePanel(m_pSecondFrontEndPanel);
    ReleasePanel(m_pLoadScreen);
    ReleasePanel(m_pLegalScreen);
    StopStep(4);
    delete m_pSoundSetList;
    m_pSoundSetList = nullptr;
    // The count is zeroed together with the array, so no loop over it can reach freed entries.
    delete[] m_pItemDropSounds;
    m_pItemDropSounds = nullptr;
    m_nNumItemDropSounds = 0;
    delete m_pModule;
    m_pModule = nullptr;
    CQVCVisualEffect::UnloadCachedVFX();
    DeletePlayers();
    // The objects leave the updater as they go, so it must outlive the table.
    delete m_pGameObjectArray;
    m_pGameObjectArray = nullptr;
    delete m_pWorldJournal;
    m_pWorldJournal = nullptr;
    StopStep(5);
    // The in-game GUI was built on the manager, so it is shut down and deleted first.
    if (m_pInGameGui != nullptr) {
        m_pInGameGui->ShutDown();
        delete m_pInGameGui;
        m_pInGameGui = nullptr;
    }
    delete m_pGuiManager;
    m_pGuiManager = nullptr;
    UninstallGuiHostCalls();
    delete m_pClientAIMaster;
    m_pClientAIMaster = nullptr;
    // Step 6 has no work of its own; its number is still reported, directly followed by 7.
    StopStep(6);
    StopStep(7);
    // The admin message object lives on until step 11, so its borrowed pointers are cleared before
    // their targets are deleted.
    if (m_pSysAdmin != nullptr) {
        m_pSysAdmin->SetServerInfo(nullptr);
        m_pSysAdmin->SetNetLayer(nullptr);
    }
    delete m_pServerInfo;
    m_pServerInfo = nullptr;
    if (m_pNetLayer != nullptr) {
        m_pNetLayer->ShutDown();
        delete m_pNetLayer;
        m_pNetLayer = nullptr;
    }
    StopStep(8);
    delete g_pQelInput;
    g_pQelInput = nullptr;
    delete g_pQelSound;
    g_pQelSound = nullptr;
    delete m_pQVCMessage;
    m_pQVCMessage = nullptr;
    // The string callback is taken out before the table is deleted.
    if (g_pQVTlkTable != nullptr)
        g_pQVTlkTable->m_cServices.GetGUIString = nullptr;
    // Both globals normally name the same table. The second is nulled first, so it is not left
    // pointing at freed memory after the single delete below.
    if (g_pTlkTable == g_pQVTlkTable)
        g_pQVTlkTable = nullptr;
    delete g_pTlkTable;
    g_pTlkTable = nullptr;
    StopStep(9);
    delete m_pOzmaraInterface;
    m_pOzmaraInterface = nullptr;
    COzmaraInterface::UnloadTexturePacks();
    if (g_pOzmara != nullptr) {
        DestroyCOzmara();
        g_pOzmara = nullptr;
    }
    OzmSetControllerQueries(nullptr, nullptr);
    StopStep(10);
    if (g_pQelResMan != nullptr) {
        // The global stays set until the very end because GlobalImageExists asks through it, not
        // through this local.
        CQelResMan* resman = g_pQelResMan;
        for (const char* folder : {"PORTRAITS:", "SERVERVAULT:"})
            resman->RemoveResourceDirectory(CQelString(folder));
        resman->RemoveFixedKeyTableFile(CQelString(kFixedKeyFile));
        for (const char* folder : {"OVERRIDE:", "HD0:MOVIES", "HD0:STREAMMUSIC", "HD0:STREAMVOICE", "TEMPCLIENT:"})
            resman->RemoveResourceDirectory(CQelString(folder));
        // The image lies under RIMS:, so it is removed while that directory is still registered,
        // mirroring the order in StartServices.
        if (GlobalImageExists())
            resman->RemoveResourceImageFile(CQelString("RIMS:GLOBAL"));
        resman->RemoveResourceDirectory(CQelString("RIMS:"));
        delete resman;
        g_pQelResMan = nullptr;
    }
    StopStep(11);
    delete g_QelFileThread;
    g_QelFileThread = nullptr;
    DeleteTimer(m_pWorldTimer);
    DeleteTimer(m_pLevelOneTimer);
    DeleteTimer(m_pPauseTimer);
    DeleteTimer(m_pAnimationTimer);
    delete m_pSysAdmin;
    m_pSysAdmin = nullptr;
    StopStep(12);
    delete m_pQuestJournal;
    m_pQuestJournal = nullptr;
    // Clears what the client objects were told of the client.
    StopObjectServices();
    // 255 stands for no texture pack, as in Uninitialize, so no pack or video mode of the stopped
    // session remains recorded.
    m_nTexturePack = 255;
    m_nVideoMode = 0xFFFFFFFFu;
    m_bServicesStarted = 0;
}

// Optionally records the frame, then routes it by its first byte. Returns 1 whatever happened, so
// the result does not tell whether a handler took the frame.
int CClientQelAppInternal::HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag) {
    // Recording comes before the checks below, so flagged and empty frames are captured too.
    // Snapshot time 5000000, player 1, flag 0 and size 12 give the head "5000 M 1 0 12 ", then 12
    // raw bytes and a newline. The raw bytes may themselves contain newlines, so a reader has to
    // go by the size.
    if (m_bCaptureEvents && m_pCaptureFile != nullptr && m_pWorldTimer != nullptr) {
        CQelString head;
        head.Format("%d %c %d %d %d ", static_cast<int>(m_pWorldTimer->GetSnapshotTime() / 1000), 'M',
                    static_cast<int>(playerId), flag, static_cast<int>(size));
        m_pCaptureFile->Write(head);
        if (frame != nullptr && size > 0)
            m_pCaptureFile->Write(frame, 1, size);
        m_pCaptureFile->Write(CQelString("\n"));
    }
    // Frames with a nonzero flag go no further. The size test also makes reading frame[0] below
    // valid.
    if (flag != 0 || frame == nullptr || size == 0)
        return 1;
    // 'P' goes to the player message handler and 'S' to the admin one, each receiving the whole
    // frame including that letter. Any other first byte, or a handler that does not exist, drops
    // the frame silently.
    if (frame[0] == 'P' && m_pQVCMessage != nullptr)
        m_pQVCMessage->HandleServerToPlayerMessage(playerId, frame, size);
    else if (frame[0] == 'S' && m_pSysAdmin != nullptr)
        m_pSysAdmin->HandleServerToSysAdminMessage(playerId, frame, size);
    return 1;
}
