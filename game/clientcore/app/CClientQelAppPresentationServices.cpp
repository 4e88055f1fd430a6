// What the server, the script commands and the client areas ask of the
// client's load screens, movies, death sequence, conversation gate and card
// game: installed for the client that starts its object services, cleared
// when that client stops them.
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CClientShellServices.h"
#include "CGuiInGame.h"
#include "CQVCAreaServices.h"
#include "CQVCModule.h"
#include "CQVSAreaUpdateServices.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSDialogServices.h"
#include "CQVSModuleServices.h"
#include "CQelMoviePlayerServices.h"
#include "CQelInput.h"
#include "CQelSound.h"
#include "CSaveGameServices.h"
#include "CQVGuiManager.h"
#include "CServerQelAppServices.h"
#include "ClientCalls.h"

namespace {

// The installed lambdas capture nothing and find their client through this pointer. It does not
// own the client; it is null before the first install and after the owner's removal.
CClientQelAppInternal* s_pPresentationClient = nullptr;

// The hooks that use this result, apart from GetCreditSequenceInProgress, do so without a null
// test. That holds only as long as RemovePresentationServices clears the hooks together with the
// pointer.
CClientQelAppInternal* App() {
    return s_pPresentationClient;
}

void InstallLoadScreenCalls() {
    CSaveGameServices& save = g_cSaveGameServices;
    // The screen is picked by module name before it is shown; the other way round, the screen
    // would come up before this module's choice was made.
    save.ShowLoadScreen = [](const CQelString& module) {
        App()->SetLoadScreenByModuleName(module);
        App()->ShowLoadScreen(0, 1, 1);
    };
    save.HideLoadScreen = [] { App()->HideLoadScreen(0, 1, 0); };
    save.GetGameplayHint = [] { return App()->m_nGameplayHint; };
    // Follows the same rule as CClientQelApp::GetStoryHint: an index out of range answers 0.
    save.GetStoryHint = [](int index) {
        return index >= 0 && index < CClientQelAppInternal::kPlanetCount ? App()->m_aStoryHints[index] : uint8_t(0);
    };
    // The save pushes and pops its own mode.
    save.SetSoundMode = [](int mode) {
        if (g_pQelSound != nullptr)
            g_pQelSound->SetSoundMode(mode, 0);
    };
    // An index out of range yields a default-constructed string instead of reading past the names.
    save.GetLiveContentName = [](int index) {
        return index >= 0 && index < CClientQelAppInternal::kLiveContentCount ? App()->m_sLiveContentNames[index]
                                                                               : CQelString();
    };
    // The GUI over the frame a save draws while it writes.
    save.DrawGui = [] {
        if (App()->m_pGuiManager != nullptr)
            App()->m_pGuiManager->Draw(0.0f);
    };
    // Indices 0 to 4 are stored and others are dropped, so a weight for index 5 changes nothing.
    // The weight is kept as an unsigned char.
    save.SetLoadStep = [](int index, int weight) {
        if (index >= 0 && index < 5)
            App()->m_aLoadStepShares[index] = static_cast<unsigned char>(weight);
    };
    CQVSModuleServices& module = g_cQVSModuleServices;
    module.SetLoadBarProgress = [](int value, int updateHint) { App()->SetLoadBarProgress(value, updateHint); };
    // The shell hook is tested at each call, not at install time, so the shell may set or clear it
    // later without a new install here.
    module.UpdateScreen = [](float frameTime) {
        if (g_cClientShellServices.UpdateScreen != nullptr)
            g_cClientShellServices.UpdateScreen(frameTime);
    };
    // The movies come last: by then the hint has been chosen for the new module, the open dialog
    // closed and the one-shot sounds stopped, so none of these runs on beneath them.
    module.PrepareClientForModule = [](const CQelString& name) {
        CClientQelAppInternal* app = App();
        app->SetLoadScreenHint(app->GetNextLoadScreenHintSTRREF(name, 0));
        app->SetLoadScreenHintUpdateTimer(0);
        // Sending dialog is switched off before the open dialog is closed.
        app->SetCanSendDialog(0);
        if (app->m_pInGameGui != nullptr)
            app->m_pInGameGui->CloseDialog();
        if (g_pQelSound != nullptr)
            g_pQelSound->StopAllOneShots();
        app->PlayLoadModuleMovies();
    };
    g_cQVCAreaServices.AquireLoadMusic = [](const CResRef& name) { return App()->AquireLoadMusic(name); };
    g_cQVCAreaServices.StopMenuMusic = [] { App()->StopMenuMusic(); };
    g_cQVCAreaServices.StopLoadMusic = [] { App()->StopLoadMusic(); };
    // The hook has no result to give, so the one from AddMoveToModuleMovie is dropped.
    g_cQVSAreaUpdateServices.AddMoveToModuleMovie = [](const CQelString& movie) {
        App()->AddMoveToModuleMovie(movie);
    };
}

void InstallMovieCalls() {
    CQelMoviePlayerServices& movies = g_cQelMoviePlayerServices;
    movies.GetEndingSequence = [] { return App()->m_bEvilEndingHackInProgress; };
    movies.GetMovieVolume = [] { return static_cast<int>(App()->m_cOptions.m_nMovieVolume); };
    movies.ExitProgram = [] {
        if (g_cClientShellServices.ExitProgram != nullptr)
            g_cClientShellServices.ExitProgram();
    };
    // A bare function pointer instead of a member of a service struct. It tests for a client
    // itself and answers 0, no credits running, without one.
    g_pfnQelGetCreditSequenceInProgress = [] { return App() != nullptr ? App()->m_bCreditsRunning : 0; };
}

void InstallDeathCalls() {
    CQVSCreatureClientCalls& creature = g_cCreatureClientCalls;
    creature.SetLastPartyMemberTempKilled = [](uint64_t serverId) { App()->SetLastPartyMemberTempKilled(serverId); };
    // The change of character comes before the pop-ups are removed, so those that the change
    // itself brings up are removed as well.
    creature.ChangeCharacterToNextLivingPartyMember = [] {
        App()->ChangeCharacterToNextLivingPartyMember(1, 1, 1);
        if (App()->m_pInGameGui != nullptr)
            App()->m_pInGameGui->RemoveGUIPopUps();
    };
    // The server speaks in its own ids, while the client's floaty text wants the client form;
    // hence the conversion before the call.
    creature.AddFloatyText = [](uint64_t serverId, int kind, int32_t value) {
        App()->AddFloatyText(ServerToClientObjectId(serverId), static_cast<uint8_t>(kind), value);
    };
    creature.GetClientMeleeAnimation = [](uint64_t attacker, uint64_t target, int animation, int attackType,
                                          int cutscene, int forced) {
        return App()->GetClientMeleeAnimation(attacker, target, static_cast<uint16_t>(animation), attackType,
                                              cutscene, forced);
    };
    // The two trailing arguments are fixed at 0 because this hook's signature carries only the
    // attacker and the attack type.
    creature.GetClientRangedAnimation = [](uint64_t attacker, int attackType) {
        return App()->GetClientRangedAnimation(attacker, attackType, 0, 0);
    };
    CServerQelAppServices& server = g_cServerQelAppServices;
    server.GetGameOver = [] { return static_cast<int>(App()->m_bGameOver); };
    server.RunDeathSequence = [] { App()->RunDeathSequence(); };
    // Without a GUI manager there can be no modal panel to count, so the answer is 0.
    server.GetModalPanelCount = [] {
        const CQVGuiManager* gui = App()->m_pGuiManager;
        return gui != nullptr ? gui->GetModalCount() : 0;
    };
}

void InstallConversationCalls() {
    CQVSDialogServices& dialog = g_cQVSDialogServices;
    dialog.GetCanSendDialog = [](uint64_t owner, uint64_t other, CQVSDialog* conversation) {
        return App()->GetCanSendDialog(owner, other, conversation);
    };
    dialog.SetDialogSent = [](int on) { App()->m_bDialogSent = on; };
    dialog.SetDialogModelsSent = [](int on) { App()->m_bDialogModelsSent = on; };
    dialog.IsSoundPlayingInDialog = [] { return App()->IsSoundPlayingInDialog(); };
    dialog.StopSoundPlayingInDialog = [] { App()->StopSoundPlayingInDialog(); };
    // A conversation that starts takes the free-look camera back behind the
    // player and closes the container screen. The enemy sighted is kept: a
    // foe in sight when the talk ends does not pause the game a second time.
    dialog.PrepareFreeLookCamera = [] {
        // Does nothing in the other camera modes. In free look the indicator comes back first,
        // then the camera, then the input class; a missing module skips only the camera step.
        CClientQelAppInternal* app = App();
        if (app->m_cOptions.m_nCameraMode != QV_CAMERA_MODE_FREELOOK)
            return;
        g_bShowIndicator = 1;
        if (app->m_pModule != nullptr)
            app->m_pModule->RestoreCamera();
        app->SetInputClass(0, 1);
    };
    dialog.HideContainerGui = [] {
        if (App()->m_pInGameGui != nullptr)
            App()->m_pInGameGui->HideContainerGui();
    };
}

// Rumble around saves and module loads, input switched by area
// transitions, and the video effects of scripts and the party.
void InstallSwitchCalls() {
    // Saving and module loading each hold one half of a pair: StopRumble pauses the input layer's
    // rumble, and UnpauseRumble in the module services lets it go on.
    CSaveGameServices& save = g_cSaveGameServices;
    save.StopRumble = [] {
        // A frame time of 0 takes the silent branch of UpdateRumble: both motors go to zero and
        // the running patterns keep their times. It comes before the pause so that the zeros are
        // handed over first.
        App()->UpdateRumble(0.0f);
        if (g_pQelInput != nullptr)
            g_pQelInput->PauseRumble();
    };
    g_cQVSModuleServices.UnpauseRumble = [] {
        if (g_pQelInput != nullptr)
            g_pQelInput->UnpauseRumble();
    };
    g_cQVSAreaUpdateServices.SetInputActive = [](int active, int clearEvents) {
        App()->SetInputActive(active, clearEvents);
    };
    CServerQelAppServices& server = g_cServerQelAppServices;
    // A script's video effect holds through the conversation's shots.
    server.EnableVideoEffect = [](int row) {
        // The flag on the in-game GUI marks the effect as a script's. DisableVideoEffect takes it
        // back, so the two hooks have to change it in step.
        App()->EnableVideoEffect(row);
        if (App()->m_pInGameGui != nullptr)
            App()->m_pInGameGui->m_bScriptVideoEffect = 1;
    };
    server.DisableVideoEffect = [] {
        App()->DisableVideoEffect();
        if (App()->m_pInGameGui != nullptr)
            App()->m_pInGameGui->m_bScriptVideoEffect = 0;
    };
}

}  // namespace

// The pointer is set first because the hooks reach the client through it. A second client that
// installs takes over the hooks from the first.
void CClientQelAppInternal::InstallPresentationServices() {
    s_pPresentationClient = this;
    InstallLoadScreenCalls();
    InstallMovieCalls();
    InstallDeathCalls();
    InstallConversationCalls();
    InstallSwitchCalls();
}

// Only the client that installed last may clear. If A installs, then B, and A stops, A returns
// here and B's hooks stay in place. Each hook set by the install functions also needs a place in
// these lists; one left out would stay callable while App() is null.
void CClientQelAppInternal::RemovePresentationServices() {
    if (s_pPresentationClient != this)
        return;
    s_pPresentationClient = nullptr;
    CSaveGameServices& save = g_cSaveGameServices;
    ClearCalls(save.ShowLoadScreen, save.HideLoadScreen, save.GetGameplayHint, save.GetStoryHint,
               save.SetSoundMode, save.SetLoadStep, save.GetLiveContentName, save.DrawGui, save.StopRumble);
    CQVSModuleServices& module = g_cQVSModuleServices;
    ClearCalls(module.SetLoadBarProgress, module.UpdateScreen, module.PrepareClientForModule,
               module.UnpauseRumble);
    ClearCalls(g_cQVCAreaServices.AquireLoadMusic, g_cQVCAreaServices.StopMenuMusic,
               g_cQVCAreaServices.StopLoadMusic, g_cQVSAreaUpdateServices.AddMoveToModuleMovie,
               g_cQVSAreaUpdateServices.SetInputActive, g_pfnQelGetCreditSequenceInProgress);
    CQelMoviePlayerServices& movies = g_cQelMoviePlayerServices;
    ClearCalls(movies.GetEndingSequence, movies.GetMovieVolume, movies.ExitProgram);
    CQVSCreatureClientCalls& creature = g_cCreatureClientCalls;
    ClearCalls(creature.SetLastPartyMemberTempKilled, creature.ChangeCharacterToNextLivingPartyMember,
               creature.AddFloatyText, creature.GetClientMeleeAnimation, creature.GetClientRangedAnimation);
    CServerQelAppServices& server = g_cServerQelAppServices;
    ClearCalls(server.GetGameOver, server.RunDeathSequence, server.GetModalPanelCount,
               server.EnableVideoEffect, server.DisableVideoEffect);
    CQVSDialogServices& dialog = g_cQVSDialogServices;
    ClearCalls(dialog.GetCanSendDialog, dialog.SetDialogSent, dialog.SetDialogModelsSent,
               dialog.IsSoundPlayingInDialog, dialog.StopSoundPlayingInDialog, dialog.PrepareFreeLookCamera,
               dialog.HideContainerGui);
}
