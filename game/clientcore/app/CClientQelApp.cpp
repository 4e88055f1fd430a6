/*
 * Puts a thin outer object in front of the client's implementation object, m_pcInternal, which
 * holds the state these methods read and write. Most methods pass straight through to it or hand
 * back one of its fields, so they can be called only between constructor and destructor, and none
 * of them tests m_pcInternal for null. The few with logic of their own check a load step's range,
 * load the options and set the gamma, or bring up the in-game GUI. Some others give fixed answers.
 * Two free functions at the end ask the global input object about controllers.
 */
#include "CClientQelApp.h"
#include "CServerQelAppServices.h"

#include "CClientAIMaster.h"
#include "CClientOptions.h"
#include "CClientQelAppInternal.h"
#include "CGuiInGame.h"
#include "CQVCDeveloperMenus.h"
#include "CQVCJournal.h"
#include "CQelInput.h"
#include "CNetLayer.h"
#include "COzmara.h"
#include "CQVGuiManager.h"
#include "CWorldTimer.h"
#include "NewController.h"
#include "OzmGlobals.h"
#include "PVXRuntime.h"
#include "WinMsgPump.h"

// Lives outside the application object, so its value outlasts one CClientQelApp and is still there
// for the next.
bool g_bMouseCameraRotateToggle = false;

// CClientQelAppInternal is built without arguments and so cannot know this object yet. Code that
// runs in its constructor must not count on the options having this owner.
CClientQelApp::CClientQelApp() : m_pcInternal(new CClientQelAppInternal()) {
    // Set once the implementation exists: the options reach the GUI manager
    // and the texture packs through it.
    m_pcInternal->m_cOptions.m_pOwner = this;
}

// Deleting the implementation also destroys the options, which it holds by value, so pointers from
// GetClientOptions end here. Neither StopServices nor Uninitialize is called from this destructor.
CClientQelApp::~CClientQelApp() {
    delete m_pcInternal;
    m_pcInternal = nullptr;
}

// All five arguments are ignored. The implementation gets this object instead, as it does in
// MainLoop and ShutDownToMainMenu.
int CClientQelApp::StartServices(int, const CQelString&, const CQelString&, const CQelString&, int) {
    return m_pcInternal->StartServices(this);
}

void CClientQelApp::Initialize() {
    m_pcInternal->Initialize();
}

void CClientQelApp::Uninitialize() {
    m_pcInternal->Uninitialize();
}

void CClientQelApp::StopServices() {
    m_pcInternal->StopServices();
}

int CClientQelApp::MainLoop() {
    return m_pcInternal->MainLoop(this);
}

void CClientQelApp::SetLoadStep(int step, unsigned char share) {
    // Valid steps are 0 to 4. Step 5 or -1 is dropped silently, which keeps the write inside the
    // share table, and GetLoadStep answers 0 for the same steps.
    if (step >= 0 && step < 5)
        m_pcInternal->m_aLoadStepShares[step] = share;
}

void CClientQelApp::HideMouse(int reasons) {
    m_pcInternal->HideMouse(reasons);
}

void CClientQelApp::ShowMouse(int reasons) {
    m_pcInternal->ShowMouse(reasons);
}

int CClientQelApp::HandleInputEvent(int eventId, int value) {
    return m_pcInternal->HandleInputEvent(eventId, value);
}

void CClientQelApp::SetInputClass(int inputClass, int flag) {
    m_pcInternal->SetInputClass(inputClass, flag);
}

int CClientQelApp::GetInputClass() {
    return m_pcInternal->GetInputClass();
}

void CClientQelApp::DisableInput() {
    m_pcInternal->DisableInput();
}

void CClientQelApp::EnableInput() {
    m_pcInternal->EnableInput();
}

int CClientQelApp::DismissInGameGUI() {
    return m_pcInternal->DismissInGameGUI();
}

uint64_t CClientQelApp::GetLastTarget() {
    return m_pcInternal->GetLastTarget();
}

void CClientQelApp::SetLastTarget(uint64_t id, int explicitChoice) {
    m_pcInternal->SetLastTarget(id, explicitChoice);
}

void CClientQelApp::SetLastClickedOnTarget(uint64_t id) {
    m_pcInternal->SetLastClickedOnTarget(id);
}

int CClientQelApp::GetTargetChanging() {
    return m_pcInternal->GetTargetChanging();
}

int CClientQelApp::GetCombatMode() {
    return m_pcInternal->GetCombatMode();
}

void CClientQelApp::SetCombatMode(int on) {
    m_pcInternal->SetCombatMode(on);
}

void CClientQelApp::ClearEnemySighted() {
    m_pcInternal->ClearEnemySighted();
}

void CClientQelApp::UpdateRoom(const Vector& position) {
    m_pcInternal->UpdateRoom(position);
}

int CClientQelApp::IsClientInitialized() {
    return m_pcInternal->m_bInitialized;
}

void CClientQelApp::SetEventDescriptions() {
    m_pcInternal->SetEventDescriptions();
}

int CClientQelApp::GetCaptureEventPlayBack() {
    return m_pcInternal->m_bCaptureEventPlayBack;
}

int CClientQelApp::GetCaptureEvents() {
    return m_pcInternal->m_bCaptureEvents;
}

CQelFile* CClientQelApp::GetCaptureEventFile() {
    return m_pcInternal->m_pCaptureFile;
}

int CClientQelApp::StartEventCapture() {
    return m_pcInternal->StartEventCapture();
}

void CClientQelApp::StopEventCapture() {
    m_pcInternal->StopEventCapture();
}

int CClientQelApp::StartEventPlayBack() {
    return m_pcInternal->StartEventPlayBack();
}

CWorldTimer* CClientQelApp::GetWorldTimer() {
    return m_pcInternal->m_pWorldTimer;
}

CWorldTimer* CClientQelApp::GetPauseTimer() {
    return m_pcInternal->m_pPauseTimer;
}

CGameObjectArray* CClientQelApp::GetGameObjectArray() {
    return m_pcInternal->m_pGameObjectArray;
}

CClientAIMaster* CClientQelApp::GetClientAIMaster() {
    return m_pcInternal->m_pClientAIMaster;
}

// Gives the pointer as it stands, which can be null: InitializeInGameGUI tests the same field
// before using it.
CGuiInGame* CClientQelApp::GetInGameGui() {
    return m_pcInternal->m_pInGameGui;
}

void CClientQelApp::AddObjectToHitcheckIgnoreList(uint64_t id) {
    m_pcInternal->AddObjectToHitcheckIgnoreList(id);
}

void CClientQelApp::RemoveObjectFromHitcheckIgnoreList(uint64_t id) {
    m_pcInternal->RemoveObjectFromHitcheckIgnoreList(id);
}

int CClientQelApp::GetClientLanguage() {
    // The talk table's language once the services started; the platform's
    // before.
    return m_pcInternal->m_bServicesStarted ? m_pcInternal->m_nClientLanguage : PVX::GetLanguage();
}


// Points into the implementation object. Callers share this one set of options and must not delete
// it.
CClientOptions* CClientQelApp::GetClientOptions() {
    return &m_pcInternal->m_cOptions;
}

// Returns 1 whether or not the settings could be loaded, so the result does not tell a caller that
// the defaults were used.
int CClientQelApp::LoadOptions(int fromMainMenu) {
    CClientOptions& options = m_pcInternal->m_cOptions;
    if (!options.LoadOptions(fromMainMenu))
        options.SetDefaultOptions();
    // Comes after the load and the fallback so that the ramp is built from the brightness finally
    // in force. Without a renderer object the step is skipped, and the options are still loaded.
    if (g_pOzmara != nullptr)
        g_pOzmara->ResetGammaRamp(options.GetGammaSetting(), 0);
    return 1;
}

// Unlike LoadOptions, this passes on the result of the save, so a caller can test it.
int CClientQelApp::SaveOptions() {
    return m_pcInternal->m_cOptions.SaveOptions();
}

int CClientQelApp::SetTexturePack(uint8_t pack) {
    return m_pcInternal->SetTexturePack(pack, 0);
}

CResRef CClientQelApp::GetItemDropSound(uint8_t category) {
    return m_pcInternal->GetItemDropSound(category);
}

CQVGuiManager* CClientQelApp::GetQVGuiManager() {
    return m_pcInternal->m_pGuiManager;
}

CNetLayer* CClientQelApp::GetNetLayer() {
    return m_pcInternal->m_pNetLayer;
}

// Changes to the player list have no effect here.
void CClientQelApp::PlayerListChange(uint32_t, int, int) {}

int CClientQelApp::HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag) {
    return m_pcInternal->HandleMessage(playerId, frame, size, flag);
}

// A constant, not a measured frame rate; do not derive timing from it.
float CClientQelApp::GetFPS() {
    return 1.0f;
}

// The answer is the same on every call, so this method never tells a caller to stop processing
// messages.
int CClientQelApp::ContinueMessageProcessing() {
    return 1;
}

void CClientQelApp::ShutDownToMainMenu() {
    m_pcInternal->ShutDownToMainMenu(this);
}

// There is never a connection library to hand out; callers must accept null, as with
// GetModuleDescription and GetPlayModulePanel.
void* CClientQelApp::GetConnectionLib() {
    return nullptr;
}

CQelLocString* CClientQelApp::GetModuleDescription() {
    return nullptr;
}

// The application manager's id, which it hands to the server's services.
uint32_t CClientQelApp::GetApplicationId() {
    // The service is a function pointer that may not be filled in yet, so it is tested before the
    // call. Until then the id reads as 0.
    return g_cServerQelAppServices.GetApplicationId != nullptr ? g_cServerQelAppServices.GetApplicationId() : 0;
}

void CClientQelApp::SetApplicationIdsMatch(int match) {
    m_pcInternal->m_bApplicationIdsMatch = match;
}

unsigned char CClientQelApp::GetLoadStep(int step) {
    return step >= 0 && step < 5 ? m_pcInternal->m_aLoadStepShares[step] : 0;
}

CServerInfo* CClientQelApp::GetServerInfo() {
    return m_pcInternal->m_pServerInfo;
}

CQVCMessage* CClientQelApp::GetQVCMessage() {
    return m_pcInternal->m_pQVCMessage;
}

CQVMiniGameObjectArray* CClientQelApp::GetMGOArray() {
    return m_pcInternal->m_pMGOArray;
}

CSoundSetList* CClientQelApp::GetSoundSetList() {
    return m_pcInternal->m_pSoundSetList;
}

CQVCJournal* CClientQelApp::GetQuestJournal() {
    return m_pcInternal->m_pQuestJournal;
}

CQVCWorldJournal* CClientQelApp::GetWorldJournal() {
    return m_pcInternal->m_pWorldJournal;
}

CQVParty* CClientQelApp::GetQVParty() {
    return m_pcInternal->m_pParty;
}

CQelString CClientQelApp::GetClientName() {
    return m_pcInternal->m_sClientName;
}

uint32_t CClientQelApp::GetHitCheckMaterialMask() {
    return m_pcInternal->m_nHitCheckMaterialMask;
}

CQVGuiPanel* CClientQelApp::GetPlayModulePanel() {
    return nullptr;
}

int CClientQelApp::InitializeInGameGUI() {
    CGuiInGame* gui = m_pcInternal->m_pInGameGui;
    // Without a GUI object nothing is created, and the 0 reads the same as a failed Initialize.
    if (gui == nullptr)
        return 0;
    // The menus are created only when the GUI has none, so a repeated call does not replace those
    // it already holds. They are in place before Initialize runs.
    if (gui->GetDeveloperMenus() == nullptr)
        gui->SetDeveloperMenus(new CQVCDeveloperMenus(m_pcInternal));
    const int initialized = gui->Initialize();
    // The HUD comes up with the module's in-game GUI.
    if (initialized)
        m_pcInternal->CreateMainInterface();
    // Reports the GUI's own result only; the outcome of creating the main interface is not part of
    // it.
    return initialized;
}

// An update that arrives while there is no quest journal is dropped, not kept for later.
void CClientQelApp::JournalUpdated(int a, int b, const CQelString& text) {
    if (m_pcInternal->m_pQuestJournal != nullptr)
        m_pcInternal->m_pQuestJournal->JournalUpdated(a, b, text);
}

void CClientQelApp::SetDebugMode(int mode) {
    m_pcInternal->m_nDebugMode = mode;
}

void CClientQelApp::ExitProgram() {
    // Only posts the quit message, with exit code 0, and returns at once. Code after a call to
    // ExitProgram still runs, and the program ends when its message loop acts on the message.
    PostQuitMessage(0);
}

// Before the input object exists this answers false, the same as when no joystick is found, so an
// early answer should not be stored.
bool IsJoystickConnected() {
    return g_pQelInput != nullptr && g_pQelInput->GetNumberJoysticks() != 0;
}

// Also false while there is no input object, so the answer can change once input is up.
bool IsPsButtonIcons() {
    return g_pQelInput != nullptr && g_pQelInput->IsPsShowButtonsController();
}
