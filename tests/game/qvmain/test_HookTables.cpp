/*
 * Checks that a started game has filled the function pointers in its hook and service tables.
 * AllRows reads the tables in turn, ROW notes each field's name and whether it is null, and Table
 * compares the number of rows with the table's size before putting the table's label in front of
 * each name. The test then looks up each full name in Waiting: a field listed there must be null,
 * any other must be set. The tables must be read after the fixture's start, because a row keeps
 * what it saw when built.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CQVTlkTable.h"
#include "ProductionStart.h"
#include "CClientShellServices.h"
#include "CQVCAnimBase.h"
#include "CQVCAnimItems.h"
#include "CQVCAreaServices.h"
#include "CQVCCreatureActionServices.h"
#include "CQVCCreatureServices.h"
#include "CQVCCreatureStatsServices.h"
#include "CQVCObjectServices.h"
#include "CQVCWorldObjectServices.h"
#include "CQVCameraServices.h"
#include "CQVGuiHostCalls.h"
#include "CQVGuiMainInterfaceServices.h"
#include "CQVCommandClientServices.h"
#include "CQVMGModels.h"
#include "CQVMiniGameServices.h"
#include "CQVPartyTableServices.h"
#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSAreaServices.h"
#include "CQVSAreaUpdateServices.h"
#include "CQVSClientTwinServices.h"
#include "CQVSCreatureClientCalls.h"
#include "CQVSDialogServices.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSItemServices.h"
#include "CQVSJournal.h"
#include "CQVSModuleServices.h"
#include "CQVSObject.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectCastServices.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CQelMoviePlayerServices.h"
#include "CSaveGameServices.h"
#include "CServerAIMaster.h"
#include "CServerQelAppServices.h"
#include "ConsoleServices.h"

namespace {

struct Row {
    // Holds just the field's name until Table adds the label. The full form is the key the test
    // looks up in Waiting, so a change to a label or to this spelling must be made in that list as
    // well.
    std::string name;  // "table::field"
    // Records only that the pointer was not null when the row was built, not which function it
    // points to.
    bool installed;
};

// The field is stringized with #, so the reported name and the member tested come from the same
// token, and a row for a renamed or removed member no longer compiles. ROW(t, GetTag) on a filled
// table gives the name GetTag and installed true.
#define ROW(table, field) Row{#field, (table).field != nullptr}

// Appends the table's rows and checks that they name every field: a field
// added to a table without a row here fails the size test.
void Table(std::vector<Row>& rows, const char* table, size_t size, std::vector<Row> fields) {
    // Counts fields by size, which works only while a table consists purely of function pointers.
    // With eight-byte pointers, 8 rows stand for a 64-byte table, and a ninth field would make it
    // 72 and fail. The check compares totals, so each field needs exactly one row. A failed EXPECT
    // does not leave the function, so the rows are added anyway and null fields are still reported
    // in the same run.
    EXPECT_EQ(fields.size() * sizeof(void (*)()), size) << table << ": a field has no row";
    for (Row& row : fields) {
        // With the label CServerAIMaster::ServerCalls, GetGameObject becomes
        // CServerAIMaster::ServerCalls::GetGameObject. Labels must differ between tables, because
        // several share field names such as RunScript and only the full name tells their rows
        // apart.
        row.name = std::string(table) + "::" + row.name;
        rows.push_back(row);
    }
}

// The tables belong to the process or to the running game, not to this fixture. It adds just the
// code that reads them once the base has started the game.
class HookTables : public qeltest::ProductionStart {
protected:
    // Each table has its own block, so the short name t can be used again. Binding a reference
    // avoids copying the table, and sizeof applied to a reference gives the size of the table
    // itself, not of a pointer, which Table relies on. Since the function returns a value, gtest's
    // fatal ASSERT macros can't be used here. To cover a new table, add a block with a label no
    // other block uses.
    std::vector<Row> AllRows() {
        std::vector<Row> rows;
        {
            // The only table fetched through the live server. Server() and m_pServerAIMaster are
            // dereferenced directly, so the fixture's start must have created both. The tables
            // below come from static functions, static members or globals, and the last one from
            // the talk table object.
            const auto& t = Server()->m_pServerAIMaster->GetServerCalls();
            // The three ClientServerSyncHandler rows have namesakes in CServerQelAppServices
            // further down. The two tables hold separate pointers, so both sets have to be
            // installed, and a null in one is reported under its own label.
            Table(rows, "CServerAIMaster::ServerCalls", sizeof(t), {
                ROW(t, GetGameObject), ROW(t, GetWorldTimer), ROW(t, AreaEventHandler), ROW(t, ModuleEventHandler),
                ROW(t, ModuleDoUpdate), ROW(t, ClientServerSyncHandler_Animation),
                ROW(t, ClientServerSyncHandler_Position), ROW(t, ClientServerSyncHandler_Orientation),
            });
        }
        {
            // GetServerCalls is called on the class, so no game object is needed to read the
            // table. This table and the creature table below both have 15 rows, or 120 bytes with
            // eight-byte pointers, so the size check can't tell them apart. The field names do,
            // because a row whose t lacks the field does not compile.
            const auto& t = CQVSObject::GetServerCalls();
            Table(rows, "CQVSObject::ServerCalls", sizeof(t), {
                ROW(t, GetObjectArray), ROW(t, GetActiveTimer), ROW(t, GetServerAIMaster), ROW(t, GetDebugMode),
                ROW(t, OnEffectApplied), ROW(t, OnEffectRemoved), ROW(t, GetPlayerCreatures),
                ROW(t, SetPlayerUpdateRecordField), ROW(t, AreaUpdatePosition), ROW(t, AttachClientObject),
                ROW(t, DetachClientObject), ROW(t, OnLeaderRunsActions), ROW(t, ClientHasPlayerCreature),
                ROW(t, GetGlobalDialogState), ROW(t, SetGlobalDialogState),
            });
        }
        {
            const auto& t = CQVSObject::GetCreatureCalls();
            // The label names the nested table, not just the class, as CQVSObject has two. A
            // waiting field would be listed as, say, CQVSObject::CreatureCalls::HasFeat, which
            // keeps it apart from the HasFeat in CQVCCreatureServices.
            Table(rows, "CQVSObject::CreatureCalls", sizeof(t), {
                ROW(t, ResetTargets), ROW(t, ClearCastTargets), ROW(t, ClearActionState), ROW(t, IsPartyMember),
                ROW(t, IsPuppet), ROW(t, GetFactionId), ROW(t, GetAreaOfEffectCreator), ROW(t, HasFeat),
                ROW(t, GetPsiPoints), ROW(t, ApplyPoisonDamage), ROW(t, ApplyDiseasePayload),
                ROW(t, SendFeedbackMessage), ROW(t, GetCurrentAttackType), ROW(t, AddAttackFeedback),
                ROW(t, RecordFeatCut),
            });
        }
        {
            // CQVSArea keeps three tables as static members, read in this block and the next two.
            // Each is checked separately, so a size mismatch names the table that changed.
            const auto& t = CQVSArea::s_cSaveCalls;
            Table(rows, "CQVSArea::SaveCalls", sizeof(t), {
                ROW(t, IsPlayerCharacter), ROW(t, SaveItem), ROW(t, SaveStore), ROW(t, GetPlaceableCameraCount),
                ROW(t, GetPlaceableCamera),
            });
        }
        {
            const auto& t = CQVSArea::s_cPlannerCalls;
            // With two rows, this and CQVCAnimScreen are the shortest tables, 16 bytes each with
            // eight-byte pointers. A third hook added to this struct would give 24 bytes and fail
            // until it has a row here.
            Table(rows, "CQVSArea::PlannerCalls", sizeof(t), {
                ROW(t, LineTest), ROW(t, NowUs),
            });
        }
        {
            const auto& t = CQVSArea::s_cSightCalls;
            // The rows may stand in any order: the size check counts them and the test finds them
            // by name. Only their number, nine here, has to agree with the struct.
            Table(rows, "CQVSArea::SightCalls", sizeof(t), {
                ROW(t, GetCreatureSpace), ROW(t, GetPersonalSpace), ROW(t, GetCameraSpace),
                ROW(t, CollidesWithOthers), ROW(t, IsDying), ROW(t, MayBump), ROW(t, StaticObjectTest),
                ROW(t, NowMs), ROW(t, GetSearchState),
            });
        }
        {
            // A global table whose label drops the g_ of the variable. The key for its
            // SetEventInteger is CQVSAreaServices::SetEventInteger, which differs from the key of
            // the field with the same name in CQVSAreaUpdateServices just below.
            const auto& t = g_cQVSAreaServices;
            Table(rows, "CQVSAreaServices", sizeof(t), {
                ROW(t, CreatureLoadFromTemplate), ROW(t, CreatureLoad), ROW(t, EncounterLoadFromTemplate),
                ROW(t, EncounterLoadInstance), ROW(t, EncounterLoad), ROW(t, InitializeAreaMap),
                ROW(t, LoadSavedAreaMapData), ROW(t, InitializePlaceableCameras), ROW(t, SetPlaceableCamera),
                ROW(t, FindClientArea), ROW(t, DetachClientArea), ROW(t, GetPartyFollowState),
                ROW(t, SetPartyFollowState), ROW(t, SetEventInteger),
            });
        }
        {
            // RunScript and the event getters recur in several tables that follow. Each table has
            // its own pointer to fill, so installing RunScript here does nothing for the door,
            // trigger or encounter tables.
            const auto& t = g_cQVSAreaUpdateServices;
            Table(rows, "CQVSAreaUpdateServices", sizeof(t), {
                ROW(t, RunScript), ROW(t, RunScriptSituation), ROW(t, GetEventInteger), ROW(t, SetEventInteger),
                ROW(t, GetEventString), ROW(t, SetEventString), ROW(t, SetInputActive), ROW(t, StartGlobalFade),
                ROW(t, AddMoveToModuleMovie), ROW(t, DistributeExperience), ROW(t, UnstealthParty),
                ROW(t, UpdateStatus), ROW(t, GetVisualEffectRadius),
            });
        }
        {
            // There are 45 rows here, 360 bytes with eight-byte pointers. In a table this long a
            // missed row is hard to find by eye. The failure prints both byte counts, and their
            // difference divided by the pointer size is the number of rows to look for.
            const auto& t = g_cQVSModuleServices;
            // Some names are the beginning of others, such as LoadFactions and
            // LoadFactionsFromSaveGame. The lookup compares whole names, so listing the shorter
            // one in Waiting would not excuse the longer one.
            Table(rows, "CQVSModuleServices", sizeof(t), {
                ROW(t, GetLoadStep), ROW(t, SetLoadBarProgress), ROW(t, UpdateScreen),
                ROW(t, SetModuleResourceLoaded), ROW(t, ResetModuleResourcesLoaded), ROW(t, PrepareClientForModule),
                ROW(t, PrepareClientForLoad), ROW(t, RestoreSoundModeAfterCombat), ROW(t, ClearClientParty),
                ROW(t, UnloadClientModule),
                ROW(t, GetAutoSaveOption), ROW(t, UnpauseRumble), ROW(t, SendLoadBarStartStallEvent),
                ROW(t, SendLoadBarUpdateStallEvent), ROW(t, SendSaveLoadStatus), ROW(t, SendModuleUpdateTime),
                ROW(t, SendJournalAddWorld), ROW(t, SendJournalAddWorldStrref), ROW(t, SendJournalDeleteWorld),
                ROW(t, SendJournalDeleteWorldStrref), ROW(t, SendJournalDeleteWorldAll),
                ROW(t, SendStartStartNewModule), ROW(t, SendEndStartNewModule), ROW(t, SendModuleDumpPlayer),
                ROW(t, RunScript), ROW(t, RunScriptSituation), ROW(t, GetEventInteger), ROW(t, GetEventObjectID),
                ROW(t, GetEventFloat), ROW(t, LoadFactionsFromSaveGame), ROW(t, LoadReputationsFromSaveGame),
                ROW(t, LoadFactions), ROW(t, LoadReputations), ROW(t, CreateDefaultFactions),
                ROW(t, AddGameInProgress), ROW(t, RemoveGameInProgress), ROW(t, LoadPrimaryPlayerAndCreateParty),
                ROW(t, MovePlayerToArea), ROW(t, ClearPlayerOnDestroyGame), ROW(t, LoadCreature),
                ROW(t, SetSpawnedIn), ROW(t, StorePlayerCharacters), ROW(t, StoreCurrentModule), ROW(t, DoPCAutosave),
                ROW(t, GetFreeDiskSpace),
            });
        }
        {
            // GetInputClass occurs again in CQVCameraServices and EnableMouseCameraRotateToggle in
            // CQVGuiMainInterfaceServices. A field moved from one table to another needs its row
            // moved too: the old block stops compiling, and the new one fails the size check until
            // the row is there.
            const auto& t = g_cQVGuiHostCalls;
            Table(rows, "CQVGuiHostCalls", sizeof(t), {
                ROW(t, GetBoundKeyCode), ROW(t, GetBindableKeyName), ROW(t, GetFontSizeOption),
                ROW(t, EnableMouseCameraRotateToggle), ROW(t, GetHudPanel), ROW(t, GetTitleMenuExists),
                ROW(t, GetInputClass), ROW(t, IsFreeLook), ROW(t, GetToolTipsEnabled), ROW(t, GetToolTipDelay),
                ROW(t, GetMiniGamePlayingType), ROW(t, IsLoadScreenVisible), ROW(t, GetPauseTimeUs),
                ROW(t, IsFadeOverrideVisible), ROW(t, RestoreMousePositionTo), ROW(t, UpdateInterfaceFont),
                ROW(t, GetInGameScreen),
            });
        }
        {
            // The rows compare pointers with null and call none of them, so checking SaveGIT or
            // WriteScreenshot writes no save and takes no picture.
            const auto& t = g_cSaveGameServices;
            Table(rows, "CSaveGameServices", sizeof(t), {
                ROW(t, SaveGIT), ROW(t, SaveCreature), ROW(t, ClearAllActions), ROW(t, DumpToLog),
                ROW(t, GetCreatureNames), ROW(t, SaveFactions), ROW(t, SaveReputations), ROW(t, SavePartyTable),
                ROW(t, SavePartyTableInfo), ROW(t, LoadPartyTableInfo), ROW(t, SaveGlobalVariables),
                ROW(t, LoadGlobalVariables), ROW(t, UpdatePartyMembersAndInventory), ROW(t, SetKeepPartyPlacement),
                ROW(t, GetTimePlayed), ROW(t, GetCheatUsed), ROW(t, GetSaveNumber), ROW(t, SendSaveGameStatus),
                ROW(t, SaveServerCharacter), ROW(t, GetPlayerAreaName), ROW(t, GetGameplayHint), ROW(t, GetStoryHint),
                ROW(t, GetLiveContentName), ROW(t, GetPortrait), ROW(t, FillAutosaveParams), ROW(t, WriteScreenshot),
                ROW(t, SetSoundMode), ROW(t, ResetDriveAcceleration), ROW(t, ShowLoadScreen), ROW(t, HideLoadScreen),
                ROW(t, StopRumble), ROW(t, DrawGui), ROW(t, SetLoadStep),
            });
        }
        {
            // The two kinds of change to a struct show up at different times. Taking a field out
            // breaks the build at its row, while adding one still compiles and is caught only when
            // the test runs, here as 28 rows against 29 pointers.
            const auto& t = g_cQVSObjectCastServices;
            Table(rows, "CQVSObjectCastServices", sizeof(t), {
                ROW(t, GetModule), ROW(t, SoundTwinFadeAndStop), ROW(t, SoundTwinChangeVolume),
                ROW(t, SoundTwinChangePitchVariation), ROW(t, SoundTwinChangeFixedVariance),
                ROW(t, SendSoundObjectPlay), ROW(t, SendSoundObjectStop), ROW(t, SendSoundObjectChangePosition),
                ROW(t, SendCCMessage), ROW(t, SendSafeProjectileProjectile), ROW(t, SendSafeProjectileSpell),
                ROW(t, SendStripEquippedItems), ROW(t, GetSpell), ROW(t, GetTable), ROW(t, GetFirstPCObject),
                ROW(t, GetItemBaseItem), ROW(t, GetCastCostInputs), ROW(t, GetPsiPointsTotal),
                ROW(t, GetMainHandBaseItem), ROW(t, GetAppearanceType), ROW(t, GetRoomPsiRating),
                ROW(t, GetBodyBagAppearance), ROW(t, GetBodyBagRow), ROW(t, GetItemCount), ROW(t, GetGold),
                ROW(t, LoadBodyBag), ROW(t, AcquireItemsFromObject), ROW(t, SetBodyBagFields),
            });
        }
        {
            // Doors, triggers, placeables, encounters and area-of-effect objects each hand out
            // their table through GetCalls, and each table has its own AddObjectToLookupTable and
            // RemoveObjectFromLookupTable. A provider meant for all five must be installed five
            // times.
            const auto& t = CQVSDoor::GetCalls();
            // The door's fields are AddObjectToArea and RemoveObjectFromArea, whereas the trigger
            // and placeable tables have AreaAddObject and AreaRemoveObject. Keep each table's own
            // spelling, in the rows and in Waiting keys alike.
            Table(rows, "CQVSDoor::Calls", sizeof(t), {
                ROW(t, GetDifficulty), ROW(t, GetObjectByTag), ROW(t, RunScript), ROW(t, GetEventInteger),
                ROW(t, GetEventString), ROW(t, SetEventString), ROW(t, SetServerConversation), ROW(t, OnHostileCast),
                ROW(t, IsImmuneToMines), ROW(t, AppendToMsgBuffer), ROW(t, GetEventObject), ROW(t, MakeScriptEvent),
                ROW(t, GetNextTransitionPendingID), ROW(t, GetTransitionPending), ROW(t, SetTransitionPending),
                ROW(t, IsPartyHealthy), ROW(t, IsPartyLeader), ROW(t, IsPlayerCharacter), ROW(t, StartGlobalFade),
                ROW(t, StopGlobalFade), ROW(t, SetPauseState), ROW(t, MoveToModule), ROW(t, GetGlobalNumber),
                ROW(t, SetAreaTransitionBMP), ROW(t, AddObjectToLookupTable), ROW(t, RemoveObjectFromLookupTable),
                ROW(t, AddObjectToArea), ROW(t, RemoveObjectFromArea), ROW(t, AreaAddStaticBoundingBox),
                ROW(t, AreaRemoveStaticBoundingBox), ROW(t, AreaRemoveTrapObject), ROW(t, BudgeCreatures),
                ROW(t, PositionWalkable),
            });
        }
        {
            // Many rows, from GetNextTransitionPendingID to MoveToModule, have the same names as
            // in the door's block, yet the tables differ in length, 31 rows here and 33 there. A
            // hook added to one struct needs a row only in that struct's block.
            const auto& t = CQVSTrigger::GetCalls();
            Table(rows, "CQVSTrigger::Calls", sizeof(t), {
                ROW(t, GetDifficulty), ROW(t, RunScript), ROW(t, RunScriptSituation), ROW(t, GetEventInteger),
                ROW(t, GetEventObject), ROW(t, MakeScriptEvent), ROW(t, GetNextTransitionPendingID),
                ROW(t, GetTransitionPending), ROW(t, SetTransitionPending), ROW(t, IsPartyHealthy),
                ROW(t, IsPartyLeader), ROW(t, GetPartyLeader), ROW(t, IsPlayerCharacter), ROW(t, IsPlayerCreature),
                ROW(t, GetReputation), ROW(t, GetEffectImmunity), ROW(t, TakeKey), ROW(t, StartGlobalFade),
                ROW(t, StopGlobalFade), ROW(t, SetPauseState), ROW(t, MoveToModule), ROW(t, SetAreaTransitionBMP),
                ROW(t, AddObjectToLookupTable), ROW(t, RemoveObjectFromLookupTable), ROW(t, GetWaypointArea),
                ROW(t, AreaAddObject), ROW(t, AreaRemoveObject), ROW(t, AreaAddSubArea), ROW(t, AreaRemoveSubArea),
                ROW(t, AreaComputeHeight), ROW(t, IntersectLineSegments),
            });
        }
        {
            // SaveItem here is a separate pointer from the one in CQVSArea::SaveCalls. If only one
            // of them is filled, the full name in the failure, such as
            // CQVSPlaceable::Calls::SaveItem, shows which side was left out.
            const auto& t = CQVSPlaceable::GetCalls();
            Table(rows, "CQVSPlaceable::Calls", sizeof(t), {
                ROW(t, GetDifficulty), ROW(t, RunScript), ROW(t, RunScriptSituation), ROW(t, GetEventInteger),
                ROW(t, GetEventObject), ROW(t, GetEventString), ROW(t, SetServerConversation), ROW(t, MakeScriptEvent), ROW(t, GetGlobalNumber),
                ROW(t, AddObjectToLookupTable), ROW(t, RemoveObjectFromLookupTable), ROW(t, IsPlayerCreature),
                ROW(t, SendContainerOpen), ROW(t, GetContainerViewers), ROW(t, LoadItem), ROW(t, SaveItem),
                ROW(t, DestroyItem), ROW(t, SetItemPossessor), ROW(t, GetItemPossessor), ROW(t, GiveItemToCreature), ROW(t, ReleaseItem),
                ROW(t, GetItemType), ROW(t, GetItemLocalBoolean), ROW(t, SetItemLocalBoolean),
                ROW(t, GetItemDescription), ROW(t, ShowMessageBox), ROW(t, AutoPause), ROW(t, GetDemolitionsRank),
                ROW(t, OnHostileCast), ROW(t, CollectCreatureItems), ROW(t, GetItemDroppable), ROW(t, SpawnBodyBag), ROW(t, PowerExists),
                ROW(t, SpellCastAndImpact), ROW(t, BroadcastSafeProjectile), ROW(t, GetReputation),
                ROW(t, GetEffectImmunity), ROW(t, AreaAddObject), ROW(t, AreaRemoveObject),
                ROW(t, AreaAddStaticBoundingBox), ROW(t, AreaRemoveStaticBoundingBox), ROW(t, AreaRemoveTrapObject),
            });
        }
        {
            // Has RunScript but no RunScriptSituation, as in the door's table, while the trigger
            // and placeable tables have both. Go by the struct when adding rows, not by a
            // neighbouring block.
            const auto& t = CQVSEncounter::GetCalls();
            Table(rows, "CQVSEncounter::Calls", sizeof(t), {
                ROW(t, RunScript), ROW(t, GetEventInteger), ROW(t, GetEventObject), ROW(t, MakeScriptEvent),
                ROW(t, AddObjectToLookupTable), ROW(t, RemoveObjectFromLookupTable), ROW(t, GetAIStateReputation),
                ROW(t, IsPlayerCharacter), ROW(t, ComputeNonVisibleLocation),
            });
        }
        {
            // Seven pointers, 56 bytes when each takes eight. The inner braces build the vector of
            // rows as an argument, so all seven null tests are done before Table makes its size
            // check.
            const auto& t = CQVSAreaOfEffectObject::GetCalls();
            Table(rows, "CQVSAreaOfEffectObject::Calls", sizeof(t), {
                ROW(t, RunScript), ROW(t, RunScriptSituation), ROW(t, GetEventObject), ROW(t, MakeScriptEvent),
                ROW(t, AddObjectToLookupTable), ROW(t, RemoveObjectFromLookupTable), ROW(t, CalculateSpellSaveDC),
            });
        }
        {
            // The longest table, with 69 rows or 552 bytes at eight bytes a pointer. Each pointer
            // is tested once, at this point in AllRows, so its hook must already be in place by
            // then; one installed later, on first use, would be reported as null.
            const auto& t = CQVSObjectActionHandlers::GetCalls();
            Table(rows, "CQVSObjectActionHandlers::Calls", sizeof(t), {
                ROW(t, GetAnimationLength), ROW(t, PlayOneShotSound), ROW(t, IsPlayerCreature),
                ROW(t, GetIsInUseRange), ROW(t, GetUseRange), ROW(t, AddMoveToPointActionToFront),
                ROW(t, AddMoveToPointAction), ROW(t, ActivityManager), ROW(t, SetActivity), ROW(t, EvaluateLock),
                ROW(t, GetCanUseSkill), ROW(t, GetSkillRank), ROW(t, GetInCombat), ROW(t, SetCombatState),
                ROW(t, BroadcastVoiceChat), ROW(t, BroadcastSkillData), ROW(t, StartGuiTimingBar),
                ROW(t, StopGuiTimingBar), ROW(t, DistributeExperience), ROW(t, GetPlayerLevel), ROW(t, IsPartyLeader),
                ROW(t, GetStackSize), ROW(t, SetStackSize), ROW(t, GetBaseItemType), ROW(t, GetPossessor),
                ROW(t, GetToolBonus), ROW(t, SplitItem), ROW(t, AcquireItem), ROW(t, RemoveGold), ROW(t, DestroyItem),
                ROW(t, RunScriptSituation), ROW(t, DeleteScriptSituation), ROW(t, SendChatMessage),
                ROW(t, SendChatStrRefMessage), ROW(t, SendPlaySound), ROW(t, GetFactionOfObject),
                ROW(t, HasFactionManager), ROW(t, IsNPCFaction), ROW(t, GetNPCFactionReputation),
                ROW(t, GetCreatureReputation), ROW(t, IsContainerItem), ROW(t, ToggleContainerItem),
                ROW(t, GetOpenedSound), ROW(t, Play3DOneShotSound), ROW(t, AllPartyHelpless), ROW(t, DialogMustWait),
                ROW(t, RememberDialogPosition), ROW(t, BarkString), ROW(t, IsClientPartyMember),
                ROW(t, GetControlledCharacter), ROW(t, PrepareHandover), ROW(t, IsGlobalFading),
                ROW(t, SwapWithLeader), ROW(t, ChangeCharacter), ROW(t, GetItemInSlot), ROW(t, UnequipItem),
                ROW(t, EquipItem), ROW(t, PlayerGivesMovementInput), ROW(t, ClearCombatRoundActions),
                ROW(t, GetCombatStateKind), ROW(t, GetCombatRoundTarget), ROW(t, GetCombatRoundActionPending),
                ROW(t, RecordWeaponSwitch), ROW(t, AddAttackActions), ROW(t, IsPoweredItem), ROW(t, PowerItem),
                ROW(t, RemoveCard), ROW(t, ReportItemReceived), ROW(t, ReportItemTaken),
            });
        }
        {
            // Getter and setter pairs need not stand together: GetKeepStealth is the second of the
            // 54 rows and SetKeepStealth the last. Both halves have to be filled, since a set
            // getter says nothing about its setter.
            const auto& t = g_cQVSDialogServices;
            Table(rows, "CQVSDialogServices", sizeof(t), {
                ROW(t, SetConversationType), ROW(t, GetKeepStealth), ROW(t, GetAnimatedCut), ROW(t, SetAnimatedCut),
                ROW(t, SetOldHitCheck), ROW(t, SetGlobalUnpauseableState), ROW(t, TakeHeldFadeIn), ROW(t, FadeIn),
                ROW(t, GetClientLanguage), ROW(t, HandleDialogEntry), ROW(t, HandleDialogReplies),
                ROW(t, HandleDialogReplyChosen), ROW(t, HandleDialogSound), ROW(t, HandleDialogModels),
                ROW(t, SetDialogSent), ROW(t, SetDialogModelsSent), ROW(t, SetDialogOwner), ROW(t, CloseDialog),
                ROW(t, HideContainerGui), ROW(t, ClearEnemySighted), ROW(t, PrepareFreeLookCamera),
                ROW(t, SetDialogError), ROW(t, IsOnDialogNonDependantList), ROW(t, GetPartyCharacter),
                ROW(t, ShowEquipment), ROW(t, BarkString), ROW(t, ClearClientActions), ROW(t, ClientObjectExists),
                ROW(t, DuckMusicAndAmbientSounds), ROW(t, IsSoundDisabled), ROW(t, SetSoundModeForDialog),
                ROW(t, IsSoundPlayingInDialog), ROW(t, StopSoundPlayingInDialog), ROW(t, GetModuleResourceLoaded),
                ROW(t, GetOverridePath), ROW(t, GetSubtitles), ROW(t, IsCameraDialog), ROW(t, ForceDialogText),
                ROW(t, GetCanSendDialog), ROW(t, IsAnimationPlayingInDialog), ROW(t, IsCameraAnimated),
                ROW(t, IsFadingInDialog), ROW(t, UpdateDialogLipSync), ROW(t, IsDialogParticipantShown),
                ROW(t, AddToDialogNonDependantList), ROW(t, SetReplySpeaker), ROW(t, SetBarkBubblePosition),
                ROW(t, MarkNoClickEvent), ROW(t, SetShotFromScript), ROW(t, SetLockOrientationInDialog),
                ROW(t, SetLockHeadFollowInDialog), ROW(t, CancelPostDialogCharacterSwitch), ROW(t, HoldWorldFadeIn),
                ROW(t, SetKeepStealth),
            });
        }
        {
            const auto& t = g_cQVSClientTwinServices;
            Table(rows, "CQVSClientTwinServices", sizeof(t), {
                ROW(t, AsGameObject),
                ROW(t, SetOrientation),
                ROW(t, SetAnimation),
                ROW(t, EnableModelRendering),
                ROW(t, GetOrientation),
                ROW(t, AnimationFireAndForget),
                ROW(t, InsertFireForgetAnimation),
                ROW(t, GetWeaponWieldClass),
                ROW(t, SetOverlayAnimation),
                ROW(t, ComputeWeaponOverlays),
                ROW(t, GetFlourishTimer),
                ROW(t, SetFlourishTimer),
                ROW(t, SetCorpse),
                ROW(t, GetPauseReadyAnimation),
                ROW(t, SetCombatState),
                ROW(t, SetCombatMode),
                ROW(t, GetMovementMode),
                ROW(t, GetDriveRunning),
                ROW(t, PlaySoundSetSound),
                ROW(t, GetPsiShield),
                ROW(t, SetInParty),
                ROW(t, SetPuppet),
                ROW(t, FadeOutAndDetach),
                ROW(t, SetLockOrientationToObject),
                ROW(t, LookAt),
                ROW(t, GetHeadTurnHorizontal),
                ROW(t, PowerItem),
            });
        }
        {
            // s_cCalls is a static member read directly, as with CQVSPlayer below, so the table
            // can be checked without a journal or player object at hand. Its five rows match 40
            // bytes with eight-byte pointers.
            const auto& t = CQVSJournal::s_cCalls;
            Table(rows, "CQVSJournal::Calls", sizeof(t), {
                ROW(t, GetPlayer), ROW(t, GetJournalState), ROW(t, SendAddQuest), ROW(t, SendRemoveQuest),
                ROW(t, SendUpdated),
            });
        }
        {
            const auto& t = CQVSPlayer::s_cCalls;
            Table(rows, "CQVSPlayer::Calls", sizeof(t), {
                ROW(t, CreateParty), ROW(t, RemovePlayerFromObjectTables), ROW(t, EnforceNoPCHeadCloning),
                ROW(t, SaveCreature), ROW(t, AddToParty), ROW(t, GetAppearanceType), ROW(t, ReadStats),
                ROW(t, ReadItems), ROW(t, ReadRest), ROW(t, PostProcess), ROW(t, UpdateCombatInformation),
            });
        }
        {
            // The label and the variable don't match letter for letter: the global is
            // g_cCreatureClientCalls, the label CQVSCreatureClientCalls. Waiting keys go by the
            // label.
            const auto& t = g_cCreatureClientCalls;
            Table(rows, "CQVSCreatureClientCalls", sizeof(t), {
                ROW(t, GetCameraMode), ROW(t, PlayRumblePattern), ROW(t, GetPausedByCombat), ROW(t, SetAutoPaused),
                ROW(t, GetAutoPauseFlags), ROW(t, GetPlayerCharacterFlags), ROW(t, SetLastTarget),
                ROW(t, SetPartyCombatMessage), ROW(t, GetClientMeleeAnimation), ROW(t, GetClientRangedAnimation),
                ROW(t, AddFloatyText), ROW(t, IsLastTarget), ROW(t, SetLastPartyMemberTempKilled),
                ROW(t, ChangeCharacterToNextLivingPartyMember),
            });
        }
        {
            // DestroyServer and GetReentrantServerStats are also fields of CClientShellServices,
            // and both tables need theirs set. The row only looks at the DestroyServer pointer and
            // does not run it, so the blocks that follow still read the tables of a running game.
            const auto& t = g_cServerQelAppServices;
            Table(rows, "CServerQelAppServices", sizeof(t), {
                ROW(t, GetReentrantServerStats), ROW(t, DestroyServer), ROW(t, GetApplicationId),
                ROW(t, ClearServerObjectTables), ROW(t, ResetAchievementsOnLoad), ROW(t, IsGameModded),
                ROW(t, UnlockAchievement), ROW(t, GetGameOver), ROW(t, GetDifficultyLevel),
                ROW(t, GetAreaNotReadyToDisplay), ROW(t, GetModalPanelCount), ROW(t, RunDeathSequence),
                ROW(t, GetPartySlotCount), ROW(t, GetPartySlot), ROW(t, GetFollowSlot), ROW(t, GetFollowTrail),
                ROW(t, RecalculateFollowPoint), ROW(t, GetFormationAnchor), ROW(t, GetFollowRange),
                ROW(t, GetClientLanguage), ROW(t, GetSecondDialogFlag), ROW(t, GetTopMenuOverrideCharacter),
                ROW(t, GetControllerPauseState), ROW(t, SetFadeUntilScript), ROW(t, ClearFadeUntilScript),
                ROW(t, UpdateStatus), ROW(t, GetSubScreenID), ROW(t, GetAutoLevelUpNPCs), ROW(t, GetCheatsTurnedOn),
                ROW(t, PartyFollowStateChanged), ROW(t, SetClientPauseState), ROW(t, EndModuleEntryPresentation),
                ROW(t, ClientServerSyncHandler_Animation), ROW(t, ClientServerSyncHandler_Position),
                ROW(t, ClientServerSyncHandler_Orientation), ROW(t, GetFrameBufferEffectsAvailable),
                ROW(t, EnableVideoEffect), ROW(t, DisableVideoEffect), ROW(t, GetIsInParty),
                ROW(t, GetCurrentHitPoints), ROW(t, IsPartyVisible), ROW(t, GetCreatureFaction), ROW(t, GetAreaId),
                ROW(t, GetPendingAreaId), ROW(t, SetPosition), ROW(t, Resurrect),
            });
        }
        {
            const auto& t = g_cQVPartyTableServices;
            Table(rows, "CQVPartyTableServices", sizeof(t), {
                ROW(t, ClearClientParty), ROW(t, ResetAllFollowData), ROW(t, GetFutureLeader),
                ROW(t, SetFutureLeader), ROW(t, GetTutorialWindowFlags), ROW(t, SetTutorialWindowFlags),
                ROW(t, GetLastGuiPanel), ROW(t, SetLastGuiPanel), ROW(t, GetLogCount), ROW(t, GetLogLine),
                ROW(t, AppendToLog), ROW(t, ClearLogs), ROW(t, GetStatusSummary), ROW(t, SetStatusSummary), ROW(t, GetJournalSortOrder),
                ROW(t, SetJournalSortOrder), ROW(t, ShowGalaxyMapGui), ROW(t, ShowPartySelection),
                ROW(t, SetInputClass),
            });
        }
        {
            // SetSoundMode, ResetDriveAcceleration and HideLoadScreen share their names with
            // fields of CSaveGameServices. Nothing here compares the pointers of the two tables,
            // so they may lead to different functions without failing.
            const auto& t = g_cQVCommandClientServices;
            Table(rows, "CQVCommandClientServices", sizeof(t), {
                ROW(t, SetMusicVolume), ROW(t, SetSoundMode), ROW(t, ClearInputEvents),
                ROW(t, ResetDriveAcceleration), ROW(t, HideLoadScreen), ROW(t, PlayMovie),
                ROW(t, AddMovieToMovieQueue), ROW(t, PlayMovieQueue), ROW(t, IsMoviePlaying),
                ROW(t, PlayRumblePattern), ROW(t, StopRumblePattern), ROW(t, StartGlobalFade),
                ROW(t, SetSpeedBlurRatio), ROW(t, EnableSpeedBlur), ROW(t, PlayRoomAnimation),
                ROW(t, DisplayMessageBox), ROW(t, DisplayDatapad), ROW(t, SetFeedbackInfo),
                ROW(t, SetTutorialWindowsEnabled), ROW(t, ShowTutorialWindow), ROW(t, ShowLevelUpGUI),
                ROW(t, ShowDemoScreen), ROW(t, SuppressStatusSummary), ROW(t, StartCreditSequence),
                ROW(t, IsCreditSequenceInProgress), ROW(t, HandOffPlayerCharacter),
                ROW(t, IsConversationOrModuleMoveRunning), ROW(t, SetEndGamePending), ROW(t, SetPausedByCombat),
                ROW(t, SetClientAreaFogColor), ROW(t, SetClientAreaWeather), ROW(t, GetMiniGame), ROW(t, GetMGOArray),
                ROW(t, StartDorvinGame), ROW(t, GetDorvinResult), ROW(t, GetClientPartyIndex), ROW(t, SetClientPartyLeader),
            });
        }
        {
            // GetGUIString recurs in CQVCWorldObjectServices, CQVCCreatureStatsServices,
            // CQVGuiMainInterfaceServices and CQVTlkTableServices. If it is null, the report has
            // one line for each table concerned, not one for the name.
            const auto& t = g_cQVSItemServices;
            Table(rows, "CQVSItemServices", sizeof(t), {
                ROW(t, GetGUIString), ROW(t, GetInfiniteUses), ROW(t, AddReceivedItem), ROW(t, ShowStoreGui),
                ROW(t, ShowUpgradeScreen), ROW(t, ShowChemicalUpgradeScreen), ROW(t, ShowSkimmerUpgradeScreen),
                ROW(t, SetGlowbladePowered),
            });
        }
        {
            const auto& t = g_cQVCWorldObjectServices;
            Table(rows, "CQVCWorldObjectServices", sizeof(t), {
                ROW(t, GetGUIString), ROW(t, DelayNextEnemyAutoPause), ROW(t, ShowTutorialWindow),
                ROW(t, GetItemDropSound), ROW(t, ShowMessageBox), ROW(t, GetAreaNotReadyToDisplay),
                ROW(t, IsGlobalFading), ROW(t, SendChangeDoorState), ROW(t, SendDoorBlade), ROW(t, SendUseObject),
                ROW(t, GetDoorKeyRequired), ROW(t, MoveDoorToNextOpenState), ROW(t, GetPlaceableState),
                ROW(t, GetTrapType), ROW(t, GetCreatureAreaRestrictMode), ROW(t, GetAreaRestrictMode),
                ROW(t, GetPlayerCanSetMines), ROW(t, GetCarriedItems), ROW(t, GetRightHandItem),
                ROW(t, GetSpikeDetails), ROW(t, GetPsiState), ROW(t, NoNonWalkPolys), ROW(t, GetPlayerCharacterId),
                ROW(t, IsServerPartyMember), ROW(t, GetCurrentHitPoints),
            });
        }
        {
            // GetLoadStep, SetLoadBarProgress and UpdateScreen repeat names from
            // CQVSModuleServices. AquireLoadMusic is spelled as in the struct, and a Waiting key
            // would need the same spelling to match.
            const auto& t = g_cQVCAreaServices;
            Table(rows, "CQVCAreaServices", sizeof(t), {
                ROW(t, NewScene), ROW(t, NewObject), ROW(t, GetLoadStep), ROW(t, SetLoadBarProgress),
                ROW(t, UpdateScreen), ROW(t, SetClearColor), ROW(t, GetSceneFadeMode), ROW(t, GetPlayerCreature),
                ROW(t, GetCamera), ROW(t, GetTruncatedSoundMode), ROW(t, AquireLoadMusic),
                ROW(t, StopMenuMusic), ROW(t, StopLoadMusic),
            });
        }
        {
            // UpDatePlayerPosition has a capital D inside, and the lookup in Waiting is
            // case-sensitive. A key written UpdatePlayerPosition would match no row, so the field
            // would still be reported if null and the count at the end of the test would be one
            // short.
            const auto& t = g_cQVCCreatureServices;
            Table(rows, "CQVCCreatureServices", sizeof(t), {
                ROW(t, GetActiveTimer), ROW(t, GetPausedByCombat), ROW(t, GetCaptureEvents), ROW(t, WriteCaptureLine),
                ROW(t, GetCreatureWindMode), ROW(t, IsInDialogWith), ROW(t, IsShotCameraActive),
                ROW(t, GetLowResolutionTimer), ROW(t, ClearCachedCreatures), ROW(t, PartyAddCharacter),
                ROW(t, PartyRemoveCharacter), ROW(t, PartySetLeader), ROW(t, PartyProcessPoint), ROW(t, SendUseSkill),
                ROW(t, SendUseItem), ROW(t, SendGiveItem), ROW(t, SendAttack), ROW(t, SendCastSpell),
                ROW(t, GetSoundSetResRef), ROW(t, GetCameraMode), ROW(t, GetFrameBufferOption),
                ROW(t, GetPlayerMovementInput), ROW(t, SetInputClass), ROW(t, GetPartyIndex),
                ROW(t, GetPartyPlayerCharacter), ROW(t, GetFollowRecord), ROW(t, AsServerCreature),
                ROW(t, IsDebilitated), ROW(t, IsDebilitatedOrMeditating), ROW(t, GetEffect),
                ROW(t, IsInjured), ROW(t, GetAIState),
                ROW(t, IsFollowingLeader), ROW(t, GetCombatFacing), ROW(t, SetServerOrientation),
                ROW(t, BeginPlayerStep), ROW(t, BumpFriends), ROW(t, TestSafeLocationPoint),
                ROW(t, ComputeSafeLocation), ROW(t, ComputeHeight), ROW(t, GetNormalOfPoint),
                ROW(t, UpdateSubareasOnMoveTo), ROW(t, UpDatePlayerPosition), ROW(t, GetMovementRateFactor),
                ROW(t, GetTag), ROW(t, GetAppearanceRow), ROW(t, Disguise), ROW(t, PowerWieldedItems),
                ROW(t, CheckRooms), ROW(t, IsGlowblade), ROW(t, HasFeat), ROW(t, GetModelState),
                ROW(t, IsActionsPending), ROW(t, GetWalkState), ROW(t, GetPuppetCreature),
            });
        }
        {
            // GetGlobalNumber and GetGlobalNumberByHandle are two fields, each with its row. The
            // first is also found in the door, placeable and creature action tables, and each of
            // those needs its own pointer filled.
            const auto& t = g_cQVCCreatureStatsServices;
            Table(rows, "CQVCCreatureStatsServices", sizeof(t), {
                ROW(t, GetTwinLevelBalance), ROW(t, GetTwinBodyUnarmoured), ROW(t, GetTwinTag), ROW(t, GetGlobalNumber),
                ROW(t, GetGlobalNumberByHandle),
                ROW(t, GetPortraitName), ROW(t, GetPlayerRestrictMode), ROW(t, GetGUIString),
                ROW(t, UnlockAchievement),
            });
        }
        {
            // GetAIState and GetTag are fields of CQVCCreatureServices too, while SetAIState is in
            // this table only. The test does not stop at the first null pointer, so one run lists
            // all the hooks left out of these 32 rows, together with those of the other tables.
            const auto& t = g_cQVCCreatureActionServices;
            Table(rows, "CQVCCreatureActionServices", sizeof(t), {
                ROW(t, ShowHudMessage), ROW(t, GetTargetChanging), ROW(t, GetAttackMashTimer),
                ROW(t, SetAttackMashTimer), ROW(t, SetClientCombatMode), ROW(t, GetInitiatedByController),
                ROW(t, ExpandTokens), ROW(t, SendSwitchWeapons), ROW(t, SendDialog), ROW(t, IsMiniGameRunning),
                ROW(t, GetParty), ROW(t, PartyHasRace), ROW(t, GetPsiItemMask), ROW(t, IsPlotItem),
                ROW(t, CanUseItem), ROW(t, GetCanUseSkill), ROW(t, HasSpell), ROW(t, GetAIState), ROW(t, SetAIState),
                ROW(t, SetCurrentForm), ROW(t, GetGlobalNumber), ROW(t, SetGlobalNumber), ROW(t, RunScript),
                ROW(t, GetSoloMode), ROW(t, GetOrientOnClick), ROW(t, FaceObject), ROW(t, GetGlowBladeThrowRate),
                ROW(t, GetDead), ROW(t, GetReputation), ROW(t, GetDoorOpenState), ROW(t, ItemsMatch), ROW(t, GetTag),
            });
        }
        {
            // The second longest table, 59 rows or 472 bytes with eight-byte pointers. If two
            // fields were added to the struct at once, the check would compare 472 with 488, a gap
            // of 16, which means two rows to write.
            const auto& t = g_cQVGuiMainInterfaceServices;
            Table(rows, "CQVGuiMainInterfaceServices", sizeof(t), {
                ROW(t, GetPartyCount), ROW(t, GetMember), ROW(t, AutoLevelUp), ROW(t, ClearLevelUpSound),
                ROW(t, GetAutoLevelCompanions), ROW(t, GetHideScreenBar), ROW(t, ChangeCharacter),
                ROW(t, GetPartyTableCount), ROW(t, GetSoloMode), ROW(t, HasPartyItems), ROW(t, HasNewJournalEntries),
                ROW(t, GetPlayerCharacterId), ROW(t, GetPlayer), ROW(t, RunStealthAction), ROW(t, SwapWeapons),
                ROW(t, ClearPlayerActions), ROW(t, RemoveLastCombatAction), ROW(t, IsLeaderIncapacitated),
                ROW(t, CanMemberUseItem), ROW(t, UseItemOnChosenMember), ROW(t, GetAutoPaused),
                ROW(t, GetPausedByCombat), ROW(t, GetCombatMode), ROW(t, TogglePause), ROW(t, ShowTutorialWindow),
                ROW(t, SetInputClass), ROW(t, ResetPartyCombatMessage), ROW(t, GetGUIString),
                ROW(t, EnableMouseCameraRotateToggle), ROW(t, GetAnchor), ROW(t, GetObjectView),
                ROW(t, GetTargetChanging), ROW(t, GetCameraRotating), ROW(t, GetActionsDisabled),
                ROW(t, GetPersonalActions), ROW(t, GetTargetKind), ROW(t, GetTargetActions), ROW(t, GetTargetInfo),
                ROW(t, ExpandTokens), ROW(t, HasActionTarget), ROW(t, RunAction), ROW(t, GetPlayerCombatMode),
                ROW(t, SetPlayerCombatMode), ROW(t, ClearQueuedCombatActions), ROW(t, ServerClearAllActions),
                ROW(t, GetShiftActionState), ROW(t, GetPauseOnActionMenu), ROW(t, AutoPause), ROW(t, GetRemembered),
                ROW(t, HandleClientInput), ROW(t, GetRoundActionCount), ROW(t, RemoveLastRoundAction),
                ROW(t, CancelAllActions), ROW(t, GetActionQueue), ROW(t, GetPowerIcon), ROW(t, GetItemIcon),
                ROW(t, GetFeatIcon), ROW(t, TextureExists), ROW(t, GetMap),
            });
        }
        {
            // GetWorldTimer has a namesake in CServerAIMaster::ServerCalls and GetPlayerCreature
            // one in CQVCAreaServices. Using the wrong table for t would still not go unnoticed,
            // because the fields the two don't share would no longer compile.
            const auto& t = g_cQVCObjectServices;
            Table(rows, "CQVCObjectServices", sizeof(t), {
                ROW(t, GetGameObjectArray), ROW(t, GetWorldTimer), ROW(t, GetPauseTimer), ROW(t, GetAnimationTimer),
                ROW(t, GetInGameGui), ROW(t, GuiGetCanClick), ROW(t, GuiShowSoloModeQuery), ROW(t, GuiShowBarkBubble),
                ROW(t, GuiIsDialogAnimation),
                ROW(t, GetClientAIMaster), ROW(t, GetModule), ROW(t, RemoveObjectFromHitcheckIgnoreList),
                ROW(t, ForgetTalkTableObject), ROW(t, ServerExists), ROW(t, AttachServerObject),
                ROW(t, DetachServerObject), ROW(t, IsCreatureDown), ROW(t, IsInvisibleBodyBag),
                ROW(t, ClearAllActions), ROW(t, ClearAllQueuedCombatActions), ROW(t, GetPlayerCreature),
                ROW(t, GetCreatureShadowMode), ROW(t, GetIsDark), ROW(t, GetActivePauseState), ROW(t, GetGoreLevel),
                ROW(t, GetGuiManager), ROW(t, SendUnlockObject), ROW(t, GetHighQualityEffects),
                ROW(t, PerformRumbleWithCutOff), ROW(t, GetGlowBladeThrowRate), ROW(t, ShakeCamera),
                ROW(t, BumpCamera), ROW(t, UpdateShadowingLights), ROW(t, GetSilentMove),
                ROW(t, GetHitCheckMaterialMask),
            });
        }
        {
            // Covers the mini-game's function table only. Whether its models are installed is
            // asked separately, through QVMGModelsInstalled at the end of the test, since no row
            // here speaks for them.
            const auto& t = g_cQVMiniGameServices;
            Table(rows, "CQVMiniGameServices", sizeof(t),
                  {
                      ROW(t, GetObjectArray),
                      ROW(t, GetAreaScene),
                      ROW(t, GetAreaResRef),
                      ROW(t, GetSceneRoomAt),
                      ROW(t, DemandArea),
                      ROW(t, ReleaseArea),
                      ROW(t, GetSkimmerUpgradeRow),
                      ROW(t, SetGlobalBoolean),
                      ROW(t, PlaySound),
                      ROW(t, PlaySound3D),
                      ROW(t, GetModuleName),
                      ROW(t, SceneHitCheck),
                      ROW(t, HitCheckAreaObjects),
                  });
        }
        {
            const auto& t = g_cQVCameraServices;
            Table(rows, "CQVCameraServices", sizeof(t), {
                ROW(t, GetOptions), ROW(t, GetCombatMode), ROW(t, HideMouse), ROW(t, ShowMouse),
                ROW(t, StoreMousePosition), ROW(t, RestoreMousePosition), ROW(t, ShrinkLineByCreatures),
                ROW(t, GetPartyLeader), ROW(t, GetPlayerCharacter), ROW(t, GetLastTarget), ROW(t, EnableVideoEffect),
                ROW(t, DisableVideoEffect), ROW(t, GetHSMode), ROW(t, GetInputClass), ROW(t, GetScreenShown),
            });
        }
        {
            const auto& t = g_cClientShellServices;
            Table(rows, "CClientShellServices", sizeof(t), {
                ROW(t, GetOverridePath), ROW(t, ReInitOzmara), ROW(t, CreateServer), ROW(t, DestroyServer),
                ROW(t, GetServer), ROW(t, GetReentrantServerStats), ROW(t, RemovePlayerFromClientObjectTables),
                ROW(t, UpdateScreen), ROW(t, PumpMessages), ROW(t, WarmUpRenderer), ROW(t, GetExitProgram),
                ROW(t, ExitProgram), ROW(t, GetRenderWindowActive), ROW(t, EvaluateAchievementMovie),
                ROW(t, OnDialogOptionChosen), ROW(t, OnEndDialog), ROW(t, HandleWMKeyDownMessage),
                ROW(t, HandleWMCharMessage), ROW(t, GetCheatsEnabled), ROW(t, GetLocalizationFolderName),
            });
        }
        {
            // The items and the screen are two globals with four and two fields, so they take two
            // blocks. Putting all six rows under one label would compare them with the size of a
            // single table and fail.
            const auto& t = g_cQVCAnimItems;
            Table(rows, "CQVCAnimItems", sizeof(t), {
                ROW(t, GetItemModel), ROW(t, ItemExists), ROW(t, IsItemEquipped), ROW(t, GetItemType),
            });
        }
        {
            const auto& t = g_cQVCAnimScreen;
            Table(rows, "CQVCAnimScreen", sizeof(t), {
                ROW(t, GetCamera), ROW(t, GetScreenSize),
            });
        }
        {
            const auto& t = g_cQelMoviePlayerServices;
            Table(rows, "CQelMoviePlayerServices", sizeof(t), {
                ROW(t, PlayMovie),
                ROW(t, GetEndingSequence), ROW(t, GetMovieVolume), ROW(t, StopAreaSounds), ROW(t, ExitProgram),
            });
        }
        {
            const auto& t = g_ConsoleServices;
            Table(rows, "ConsoleServices", sizeof(t), {
                ROW(t, Interp), ROW(t, PreInterp), ROW(t, Completion), ROW(t, HistoryCount), ROW(t, HistoryEntry),
                ROW(t, PostString), ROW(t, GetKeyboardMode), ROW(t, KeyboardModeOn), ROW(t, KeyboardModeOff),
                ROW(t, ClearInputEvents),
            });
        }
        // An EXPECT records the failure and carries on, so the rows gathered so far are still
        // returned and checked by the test.
        EXPECT_NE(g_pQVTlkTable, nullptr);
        // Without this guard a null talk table would crash the run before a single null hook was
        // reported. When the block is skipped its seven rows are simply absent, and the check
        // above has already failed the test.
        if (g_pQVTlkTable != nullptr) {
            // This table is read through whichever talk table object g_pQVTlkTable points to at
            // this moment, so that object must have had its services filled before the test body
            // runs.
            const auto& t = g_pQVTlkTable->m_cServices;
            Table(rows, "CQVTlkTableServices", sizeof(t), {
                ROW(t, GetModule), ROW(t, GetPartyTable), ROW(t, GetGlobalVariableTable), ROW(t, GetReverseMouseButtons),
                ROW(t, GetGUIString), ROW(t, GetEventKeys), ROW(t, GetDisplayCharacterForKey),
            });
        }
        return rows;
    }
};

// The fields the started game leaves null, each with the screen of the
// in-game GUI still to be built that will provide it.
const std::map<std::string, const char*>& Waiting() {
    // Empty, so no null pointer is excused. An entry pairs a full name such as
    // CQVCameraServices::HideMouse with the text to print for it, and has to be taken out once its
    // hook is filled. The static map is built on the first call and lives until the program ends,
    // which keeps the returned reference valid.
    static const std::map<std::string, const char*> waiting = {
    };
    return waiting;
}

// After the start every hook and service table is filled, except the fields
// whose provider is a screen still to be built.
TEST_F(HookTables, EveryProviderIsInstalled) {
    const std::vector<Row> rows = AllRows();
    size_t matched = 0;
    for (const Row& row : rows) {
        auto found = Waiting().find(row.name);
        // The name is not in the list, so the pointer must be set. While the list is empty, each
        // row takes this branch.
        if (found == Waiting().end()) {
            EXPECT_TRUE(row.installed) << row.name << " is left null";
        } else {
            // Counted whether or not the pointer is null. A listed field that has since been
            // filled thus fails only with the message below, and not a second time as a name no
            // table has.
            ++matched;
            EXPECT_FALSE(row.installed) << row.name << " is installed: take it off the list (" << found->second
                                        << ")";
        }
    }
    // Finds misspelt or outdated keys: with one key that fits no row, matched is 0 and the size 1.
    // This works because each full name occurs once in rows, so no key is counted twice.
    EXPECT_EQ(matched, Waiting().size()) << "the list names a field no table has";
    // The models are not part of the tables AllRows reads, so they need a check of their own. The
    // result must be exactly 1, not merely nonzero.
    EXPECT_EQ(QVMGModelsInstalled(), 1) << "the mini-game shows no models";
}

}  // namespace
