/*
 * Checks which function pointers in the server's call tables are set once a demo server has
 * started. AllRows walks the tables and makes a Row for each field, using ROW for the name and the
 * null test and Table for the prefix and the field count. Waiting holds the full names of the
 * fields expected to be null, each with a reason. The test starts the server first, since the
 * tables are read as they stand at that moment, then compares rows and list in both directions: an
 * unlisted null field, a listed field that is set and a listed name without a row all fail.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "CQVSArea.h"
#include "CQVSAreaOfEffectObject.h"
#include "CQVSAreaServices.h"
#include "CQVSAreaUpdateServices.h"
#include "CQVSClientTwinServices.h"
#include "CQVSDialogServices.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSModuleServices.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSObjectCastServices.h"
#include "CQVSJournal.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CQVSTrigger.h"
#include "CSaveGameServices.h"
#include "CServerAIMaster.h"
#include "DemoServerTest.h"

namespace {

// The state of one table field, detached from the table itself: the name is the key looked up in
// Waiting, and the flag is what the test compares with the list.
struct Row {
    std::string name;  // "table::field"
    // Taken once, when ROW reads the pointer, so a table changed afterwards does not alter the
    // row. The function behind the pointer is not called; a set field only shows that something
    // was installed.
    bool installed;
};

// Uses the field's spelling twice, as text for the name and as a member access for the null test,
// so the two cannot drift apart and a field that was renamed or removed stops the build. ROW(t,
// RunScript) gives the name "RunScript" with no table in front; Table adds that part later.
#define ROW(table, field) Row{#field, (table).field != nullptr}

// Appends the table's rows and checks that they name every field: a field
// added to a table without a row here fails the size test.
void Table(std::vector<Row>& rows, const char* table, size_t size, std::vector<Row> fields) {
    // Works only for a table made up of plain function pointers: its size is then the number of
    // fields times the size of one pointer. With pointers of 8 bytes, a table of 8 fields has 64
    // bytes and needs 8 rows; a ninth field makes it 72 and the check fails until a row is added.
    // A flag or other data member in a table would upset this sum. The check is not fatal, so the
    // rows given are still appended and tested.
    EXPECT_EQ(fields.size() * sizeof(void (*)()), size) << table << ": a field has no row";
    // The vector was passed by value, so the rows can be renamed in place here without touching
    // anything of the caller's.
    for (Row& row : fields) {
        // The prefix keeps equal field names apart. RunScript, for one, is in several tables and
        // becomes "CQVSDoor::Calls::RunScript" in one and "CQVSTrigger::Calls::RunScript" in
        // another. The result must match the keys in Waiting letter for letter.
        row.name = std::string(table) + "::" + row.name;
        rows.push_back(row);
    }
}

// Adds the collecting of rows to the demo server fixture, which supplies App() and
// StartDemoServer().
class HookTableTest : public qeltest::DemoServerTest {
protected:
    // Builds the full set of rows, table after table. Call it after StartDemoServer: the first
    // block goes through App() to the AI master, and the other blocks read tables shared by the
    // whole program, whose fields mean something for this test only once the start has filled
    // them. A new table needs a block of its own here, because nothing else notices a table that
    // is left out.
    std::vector<Row> AllRows() {
        std::vector<Row> rows;
        {
            // Each block has its own scope so that the short name t can be used again for the next
            // table. As t is a reference, sizeof(t) in the call below is the size of the table and
            // not that of a pointer to it.
            const auto& t = App()->m_pServerAIMaster->GetServerCalls();
            // The string is typed by hand and is the first half of each key in Waiting, so
            // changing it means changing the entries there too. No field of this table is on the
            // list; all 8 must be set after the start.
            Table(rows, "CServerAIMaster::ServerCalls", sizeof(t), {
                ROW(t, GetGameObject),
                ROW(t, GetWorldTimer),
                ROW(t, AreaEventHandler),
                ROW(t, ModuleEventHandler),
                ROW(t, ModuleDoUpdate),
                ROW(t, ClientServerSyncHandler_Animation),
                ROW(t, ClientServerSyncHandler_Position),
                ROW(t, ClientServerSyncHandler_Orientation),
            });
        }
        {
            // Reached through the class and not through an object, so no placed object is needed
            // and the module does not have to be loaded. The same holds for the other blocks that
            // call a static GetCalls or read a static member.
            const auto& t = CQVSObject::GetServerCalls();
            // Of these 15 fields, Waiting names two, OnLeaderRunsActions and
            // ClientHasPlayerCreature. The other 13 must be set.
            Table(rows, "CQVSObject::ServerCalls", sizeof(t), {
                ROW(t, GetObjectArray),
                ROW(t, GetActiveTimer),
                ROW(t, GetServerAIMaster),
                ROW(t, GetDebugMode),
                ROW(t, OnEffectApplied),
                ROW(t, OnEffectRemoved),
                ROW(t, GetPlayerCreatures),
                ROW(t, SetPlayerUpdateRecordField),
                ROW(t, AreaUpdatePosition),
                ROW(t, AttachClientObject),
                ROW(t, DetachClientObject),
                ROW(t, OnLeaderRunsActions),
                ROW(t, ClientHasPlayerCreature),
                ROW(t, GetGlobalDialogState),
                ROW(t, SetGlobalDialogState),
            });
        }
        {
            // A second table of the same class, told apart from the one above by the
            // "CreatureCalls" part of its prefix. Five of its 15 fields are on the waiting list;
            // the remaining ten, such as HasFeat and GetPsiPoints, must be set.
            const auto& t = CQVSObject::GetCreatureCalls();
            Table(rows, "CQVSObject::CreatureCalls", sizeof(t), {
                ROW(t, ResetTargets),
                ROW(t, ClearCastTargets),
                ROW(t, ClearActionState),
                ROW(t, IsPartyMember),
                ROW(t, IsPuppet),
                ROW(t, GetFactionId),
                ROW(t, GetAreaOfEffectCreator),
                ROW(t, HasFeat),
                ROW(t, GetPsiPoints),
                ROW(t, ApplyPoisonDamage),
                ROW(t, ApplyDiseasePayload),
                ROW(t, SendFeedbackMessage),
                ROW(t, GetCurrentAttackType),
                ROW(t, AddAttackFeedback),
                ROW(t, RecordFeatCut),
            });
        }
        {
            // Six of the 9 fields are listed as waiting, the two for placeable cameras and the
            // four for locals. That leaves IsPlayerCharacter, SaveItem and SaveStore as the ones
            // the start has to install.
            const auto& t = CQVSArea::s_cSaveCalls;
            Table(rows, "CQVSArea::SaveCalls", sizeof(t), {
                ROW(t, IsPlayerCharacter),
                ROW(t, SaveItem),
                ROW(t, SaveStore),
                ROW(t, GetPlaceableCameraCount),
                ROW(t, GetPlaceableCamera),
                ROW(t, GetLocalInt),
                ROW(t, GetLocalString),
                ROW(t, GetLocalObject),
                ROW(t, GetLocalFloat),
            });
        }
        {
            // Both fields are on the list as "own default", so this table passes only while it is
            // entirely null. Setting either one during the server start makes the test fail until
            // its entry is removed.
            const auto& t = CQVSArea::s_cPlannerCalls;
            Table(rows, "CQVSArea::PlannerCalls", sizeof(t), {
                ROW(t, LineTest),
                ROW(t, NowUs),
            });
        }
        {
            // A mixed table: four of its 11 fields are null as "own default", CollidesWithOthers
            // waits for creatures, and the other six must be set. The reason makes no difference
            // to the check, only to the message printed on failure.
            const auto& t = CQVSArea::s_cSightCalls;
            Table(rows, "CQVSArea::SightCalls", sizeof(t), {
                ROW(t, GetCreatureSpace),
                ROW(t, GetPersonalSpace),
                ROW(t, GetCameraSpace),
                ROW(t, CollidesWithOthers),
                ROW(t, IsDying),
                ROW(t, MayBump),
                ROW(t, DoorBlocksSight),
                ROW(t, StaticObjectTest),
                ROW(t, CurrentArea),
                ROW(t, NowMs),
                ROW(t, GetSearchState),
            });
        }
        {
            // A global table this time, so its prefix is the type's name alone: the keys read
            // "CQVSAreaServices::CreatureLoad", with no "Calls" part in between. Four of the 14
            // fields may be null, namely the two for the area map and the two for placeable
            // cameras.
            const auto& t = g_cQVSAreaServices;
            Table(rows, "CQVSAreaServices", sizeof(t), {
                ROW(t, CreatureLoadFromTemplate),
                ROW(t, CreatureLoad),
                ROW(t, EncounterLoadFromTemplate),
                ROW(t, EncounterLoadInstance),
                ROW(t, EncounterLoad),
                ROW(t, InitializeAreaMap),
                ROW(t, LoadSavedAreaMapData),
                ROW(t, InitializePlaceableCameras),
                ROW(t, SetPlaceableCamera),
                ROW(t, FindClientArea),
                ROW(t, DetachClientArea),
                ROW(t, GetPartyFollowState),
                ROW(t, SetPartyFollowState),
                ROW(t, SetEventInteger),
            });
        }
        {
            // Shares the field name SetEventInteger with the table before it. They are separate
            // pointers and each gets its own row, so installing one does not hide that the other
            // is still null. Seven of the 17 fields are on the waiting list.
            const auto& t = g_cQVSAreaUpdateServices;
            Table(rows, "CQVSAreaUpdateServices", sizeof(t), {
                ROW(t, RunScript),
                ROW(t, RunScriptSituation),
                ROW(t, GetEventInteger),
                ROW(t, SetEventInteger),
                ROW(t, GetEventString),
                ROW(t, SetEventString),
                ROW(t, SetInputActive),
                ROW(t, StartGlobalFade),
                ROW(t, AddMoveToModuleMovie),
                ROW(t, DistributeExperience),
                ROW(t, UnstealthParty),
                ROW(t, UpdateStatus),
                ROW(t, GetVisualEffectRadius),
                ROW(t, TestSafeLocationPoint),
                ROW(t, GetCreatureNormalHead),
                ROW(t, SetNoHeadCloning),
                ROW(t, AddAreaOfEffectToCreator),
            });
        }
        {
            // The first 11 of these 44 rows, from GetLoadStep to UnpauseRumble, are on the waiting
            // list for the client. Further down only SetSpawnedIn and GetFreeDiskSpace are listed
            // too, which leaves 31 fields that must be set. The order of the rows is free, since
            // they are looked up by name.
            const auto& t = g_cQVSModuleServices;
            Table(rows, "CQVSModuleServices", sizeof(t), {
                ROW(t, GetLoadStep),
                ROW(t, SetLoadBarProgress),
                ROW(t, UpdateScreen),
                ROW(t, SetModuleResourceLoaded),
                ROW(t, ResetModuleResourcesLoaded),
                ROW(t, PrepareClientForModule),
                ROW(t, PrepareClientForLoad),
                ROW(t, RestoreSoundModeAfterCombat),
                ROW(t, ClearClientParty),
                ROW(t, GetAutoSaveOption),
                ROW(t, UnpauseRumble),
                ROW(t, SendLoadBarStartStallEvent),
                ROW(t, SendLoadBarUpdateStallEvent),
                ROW(t, SendSaveLoadStatus),
                ROW(t, SendModuleUpdateTime),
                ROW(t, SendJournalAddWorld),
                ROW(t, SendJournalAddWorldStrref),
                ROW(t, SendJournalDeleteWorld),
                ROW(t, SendJournalDeleteWorldStrref),
                ROW(t, SendJournalDeleteWorldAll),
                ROW(t, SendStartStartNewModule),
                ROW(t, SendEndStartNewModule),
                ROW(t, SendModuleDumpPlayer),
                ROW(t, RunScript),
                ROW(t, RunScriptSituation),
                ROW(t, GetEventInteger),
                ROW(t, GetEventObjectID),
                ROW(t, GetEventFloat),
                ROW(t, LoadFactionsFromSaveGame),
                ROW(t, LoadReputationsFromSaveGame),
                ROW(t, LoadFactions),
                ROW(t, LoadReputations),
                ROW(t, CreateDefaultFactions),
                ROW(t, AddGameInProgress),
                ROW(t, RemoveGameInProgress),
                ROW(t, LoadPrimaryPlayerAndCreateParty),
                ROW(t, MovePlayerToArea),
                ROW(t, ClearPlayerOnDestroyGame),
                ROW(t, LoadCreature),
                ROW(t, SetSpawnedIn),
                ROW(t, StorePlayerCharacters),
                ROW(t, StoreCurrentModule),
                ROW(t, DoPCAutosave),
                ROW(t, GetFreeDiskSpace),
            });
        }
        {
            // The list covers the last 13 of the 33 rows, from GetGameplayHint to SetLoadStep, and
            // gives the client as the reason for each. The 20 rows before them must be set.
            const auto& t = g_cSaveGameServices;
            Table(rows, "CSaveGameServices", sizeof(t), {
                ROW(t, SaveGIT),
                ROW(t, SaveCreature),
                ROW(t, ClearAllActions),
                ROW(t, DumpToLog),
                ROW(t, GetCreatureNames),
                ROW(t, SaveFactions),
                ROW(t, SaveReputations),
                ROW(t, SavePartyTable),
                ROW(t, SavePartyTableInfo),
                ROW(t, LoadPartyTableInfo),
                ROW(t, SaveGlobalVariables),
                ROW(t, LoadGlobalVariables),
                ROW(t, UpdatePartyMembersAndInventory),
                ROW(t, SetKeepPartyPlacement),
                ROW(t, GetTimePlayed),
                ROW(t, GetCheatUsed),
                ROW(t, GetSaveNumber),
                ROW(t, SendSaveGameStatus),
                ROW(t, SaveServerCharacter),
                ROW(t, GetPlayerAreaName),
                ROW(t, GetGameplayHint),
                ROW(t, GetStoryHint),
                ROW(t, GetLiveContentName),
                ROW(t, GetPortrait),
                ROW(t, FillAutosaveParams),
                ROW(t, WriteScreenshot),
                ROW(t, SetSoundMode),
                ROW(t, ResetDriveAcceleration),
                ROW(t, ShowLoadScreen),
                ROW(t, HideLoadScreen),
                ROW(t, StopRumble),
                ROW(t, DrawGui),
                ROW(t, SetLoadStep),
            });
        }
        {
            // Eight of the 28 fields are listed: the four whose names start with SoundTwin,
            // GetSpell and GetTable as "own default", and two that wait for creatures.
            // GetAppearanceType is also a field of the player's table, where it is not listed and
            // therefore must be set.
            const auto& t = g_cQVSObjectCastServices;
            Table(rows, "CQVSObjectCastServices", sizeof(t), {
                ROW(t, GetModule),
                ROW(t, SoundTwinFadeAndStop),
                ROW(t, SoundTwinChangeVolume),
                ROW(t, SoundTwinChangePitchVariation),
                ROW(t, SoundTwinChangeFixedVariance),
                ROW(t, SendSoundObjectPlay),
                ROW(t, SendSoundObjectStop),
                ROW(t, SendSoundObjectChangePosition),
                ROW(t, SendCCMessage),
                ROW(t, SendSafeProjectileProjectile),
                ROW(t, SendSafeProjectileSpell),
                ROW(t, SendStripEquippedItems),
                ROW(t, GetSpell),
                ROW(t, GetTable),
                ROW(t, GetFirstPCObject),
                ROW(t, GetItemBaseItem),
                ROW(t, GetCastCostInputs),
                ROW(t, GetPsiPointsTotal),
                ROW(t, GetMainHandBaseItem),
                ROW(t, GetAppearanceType),
                ROW(t, GetRoomPsiRating),
                ROW(t, GetBodyBagAppearance),
                ROW(t, GetBodyBagRow),
                ROW(t, GetItemCount),
                ROW(t, GetGold),
                ROW(t, LoadBodyBag),
                ROW(t, AcquireItemsFromObject),
                ROW(t, SetBodyBagFields),
            });
        }
        {
            // Seven of the 33 fields are on the list, with three different reasons: GetDifficulty
            // waits for the application shell, OnHostileCast and the two party questions for
            // creatures, and the message buffer and the two fades for the client.
            const auto& t = CQVSDoor::GetCalls();
            Table(rows, "CQVSDoor::Calls", sizeof(t), {
                ROW(t, GetDifficulty),
                ROW(t, GetObjectByTag),
                ROW(t, RunScript),
                ROW(t, GetEventInteger),
                ROW(t, GetEventString),
                ROW(t, SetEventString),
                ROW(t, SetServerConversation),
                ROW(t, OnHostileCast),
                ROW(t, IsImmuneToMines),
                ROW(t, AppendToMsgBuffer),
                ROW(t, GetEventObject),
                ROW(t, MakeScriptEvent),
                ROW(t, GetNextTransitionPendingID),
                ROW(t, GetTransitionPending),
                ROW(t, SetTransitionPending),
                ROW(t, IsPartyHealthy),
                ROW(t, IsPartyLeader),
                ROW(t, IsPlayerCharacter),
                ROW(t, StartGlobalFade),
                ROW(t, StopGlobalFade),
                ROW(t, SetPauseState),
                ROW(t, MoveToModule),
                ROW(t, GetGlobalNumber),
                ROW(t, SetAreaTransitionBMP),
                ROW(t, AddObjectToLookupTable),
                ROW(t, RemoveObjectFromLookupTable),
                ROW(t, AddObjectToArea),
                ROW(t, RemoveObjectFromArea),
                ROW(t, AreaAddStaticBoundingBox),
                ROW(t, AreaRemoveStaticBoundingBox),
                ROW(t, AreaRemoveTrapObject),
                ROW(t, BudgeCreatures),
                ROW(t, PositionWalkable),
            });
        }
        {
            // Has many field names in common with the door's table, but the two are filled and
            // checked apart. GetDifficulty, for example, is on the waiting list once for each of
            // them, and an entry for the door does not excuse the trigger. Here six of the 31
            // fields are listed.
            const auto& t = CQVSTrigger::GetCalls();
            Table(rows, "CQVSTrigger::Calls", sizeof(t), {
                ROW(t, GetDifficulty),
                ROW(t, RunScript),
                ROW(t, RunScriptSituation),
                ROW(t, GetEventInteger),
                ROW(t, GetEventObject),
                ROW(t, MakeScriptEvent),
                ROW(t, GetNextTransitionPendingID),
                ROW(t, GetTransitionPending),
                ROW(t, SetTransitionPending),
                ROW(t, IsPartyHealthy),
                ROW(t, IsPartyLeader),
                ROW(t, GetPartyLeader),
                ROW(t, IsPlayerCharacter),
                ROW(t, IsPlayerCreature),
                ROW(t, GetReputation),
                ROW(t, GetEffectImmunity),
                ROW(t, TakeKey),
                ROW(t, StartGlobalFade),
                ROW(t, StopGlobalFade),
                ROW(t, SetPauseState),
                ROW(t, MoveToModule),
                ROW(t, SetAreaTransitionBMP),
                ROW(t, AddObjectToLookupTable),
                ROW(t, RemoveObjectFromLookupTable),
                ROW(t, GetWaypointArea),
                ROW(t, AreaAddObject),
                ROW(t, AreaRemoveObject),
                ROW(t, AreaAddSubArea),
                ROW(t, AreaRemoveSubArea),
                ROW(t, AreaComputeHeight),
                ROW(t, IntersectLineSegments),
            });
        }
        {
            // Eight of the 38 fields are on the list. Three of them wait for items,
            // GetItemLocalBoolean, SetItemLocalBoolean and GetItemDescription, while other item
            // fields such as LoadItem, SaveItem and DestroyItem must already be set.
            const auto& t = CQVSPlaceable::GetCalls();
            Table(rows, "CQVSPlaceable::Calls", sizeof(t), {
                ROW(t, GetDifficulty),
                ROW(t, RunScript),
                ROW(t, RunScriptSituation),
                ROW(t, GetEventInteger),
                ROW(t, GetEventObject),
                ROW(t, MakeScriptEvent),
                ROW(t, GetGlobalNumber),
                ROW(t, AddObjectToLookupTable),
                ROW(t, RemoveObjectFromLookupTable),
                ROW(t, IsPlayerCreature),
                ROW(t, SendContainerOpen),
                ROW(t, GetContainerViewers),
                ROW(t, LoadItem),
                ROW(t, SaveItem),
                ROW(t, DestroyItem),
                ROW(t, SetItemPossessor),
                ROW(t, GetItemPossessor),
                ROW(t, GiveItemToCreature),
                ROW(t, GetItemType),
                ROW(t, GetItemLocalBoolean),
                ROW(t, SetItemLocalBoolean),
                ROW(t, GetItemDescription),
                ROW(t, ShowMessageBox),
                ROW(t, AutoPause),
                ROW(t, GetDemolitionsRank),
                ROW(t, CollectCreatureItems),
                ROW(t, GetItemDroppable),
                ROW(t, SpawnBodyBag),
                ROW(t, PowerExists),
                ROW(t, SpellCastAndImpact),
                ROW(t, BroadcastSafeProjectile),
                ROW(t, GetReputation),
                ROW(t, GetEffectImmunity),
                ROW(t, AreaAddObject),
                ROW(t, AreaRemoveObject),
                ROW(t, AreaAddStaticBoundingBox),
                ROW(t, AreaRemoveStaticBoundingBox),
                ROW(t, AreaRemoveTrapObject),
            });
        }
        {
            // Only SetCreatureEncounter and CreatureAddToArea are listed as waiting, so the other
            // nine of the 11 fields must be set.
            const auto& t = CQVSEncounter::GetCalls();
            Table(rows, "CQVSEncounter::Calls", sizeof(t), {
                ROW(t, RunScript),
                ROW(t, GetEventInteger),
                ROW(t, GetEventObject),
                ROW(t, MakeScriptEvent),
                ROW(t, AddObjectToLookupTable),
                ROW(t, RemoveObjectFromLookupTable),
                ROW(t, GetAIStateReputation),
                ROW(t, IsPlayerCharacter),
                ROW(t, SetCreatureEncounter),
                ROW(t, ComputeNonVisibleLocation),
                ROW(t, CreatureAddToArea),
            });
        }
        {
            // GetStandsInList, GetAttachedList and GetSpellLevel are listed as waiting for
            // creatures. The other seven of the ten fields must be set, CalculateSpellSaveDC among
            // them.
            const auto& t = CQVSAreaOfEffectObject::GetCalls();
            Table(rows, "CQVSAreaOfEffectObject::Calls", sizeof(t), {
                ROW(t, RunScript),
                ROW(t, RunScriptSituation),
                ROW(t, GetEventObject),
                ROW(t, MakeScriptEvent),
                ROW(t, AddObjectToLookupTable),
                ROW(t, RemoveObjectFromLookupTable),
                ROW(t, GetStandsInList),
                ROW(t, GetAttachedList),
                ROW(t, CalculateSpellSaveDC),
                ROW(t, GetSpellLevel),
            });
        }
        {
            // The largest table here, with 69 rows, of which 21 are on the waiting list and 48
            // must be set. When the size check in Table fails for a table this long, its message
            // gives the table but not the field, so the rows have to be held against the table's
            // declaration to find the one that is missing.
            const auto& t = CQVSObjectActionHandlers::GetCalls();
            Table(rows, "CQVSObjectActionHandlers::Calls", sizeof(t), {
                ROW(t, GetAnimationLength),
                ROW(t, PlayOneShotSound),
                ROW(t, IsPlayerCreature),
                ROW(t, GetIsInUseRange),
                ROW(t, GetUseRange),
                ROW(t, AddMoveToPointActionToFront),
                ROW(t, AddMoveToPointAction),
                ROW(t, ActivityManager),
                ROW(t, SetActivity),
                ROW(t, EvaluateLock),
                ROW(t, GetCanUseSkill),
                ROW(t, GetSkillRank),
                ROW(t, GetInCombat),
                ROW(t, SetCombatState),
                ROW(t, BroadcastVoiceChat),
                ROW(t, BroadcastSkillData),
                ROW(t, StartGuiTimingBar),
                ROW(t, StopGuiTimingBar),
                ROW(t, DistributeExperience),
                ROW(t, GetPlayerLevel),
                ROW(t, IsPartyLeader),
                ROW(t, GetStackSize),
                ROW(t, SetStackSize),
                ROW(t, GetBaseItemType),
                ROW(t, GetPossessor),
                ROW(t, GetToolBonus),
                ROW(t, SplitItem),
                ROW(t, AcquireItem),
                ROW(t, RemoveGold),
                ROW(t, DestroyItem),
                ROW(t, RunScriptSituation),
                ROW(t, DeleteScriptSituation),
                ROW(t, SendChatMessage),
                ROW(t, SendChatStrRefMessage),
                ROW(t, SendPlaySound),
                ROW(t, GetFactionOfObject),
                ROW(t, HasFactionManager),
                ROW(t, IsNPCFaction),
                ROW(t, GetNPCFactionReputation),
                ROW(t, GetCreatureReputation),
                ROW(t, IsContainerItem),
                ROW(t, ToggleContainerItem),
                ROW(t, GetOpenedSound),
                ROW(t, Play3DOneShotSound),
                ROW(t, AllPartyHelpless),
                ROW(t, DialogMustWait),
                ROW(t, RememberDialogPosition),
                ROW(t, BarkString),
                ROW(t, IsClientPartyMember),
                ROW(t, GetControlledCharacter),
                ROW(t, PrepareHandover),
                ROW(t, IsGlobalFading),
                ROW(t, SwapWithLeader),
                ROW(t, ChangeCharacter),
                ROW(t, GetItemInSlot),
                ROW(t, UnequipItem),
                ROW(t, EquipItem),
                ROW(t, PlayerGivesMovementInput),
                ROW(t, ClearCombatRoundActions),
                ROW(t, GetCombatStateKind),
                ROW(t, GetCombatRoundTarget),
                ROW(t, GetCombatRoundActionPending),
                ROW(t, RecordWeaponSwitch),
                ROW(t, AddAttackActions),
                ROW(t, IsPoweredItem),
                ROW(t, PowerItem),
                ROW(t, RemoveCard),
                ROW(t, ReportItemReceived),
                ROW(t, ReportItemTaken),
            });
        }
        {
            // Several rows share a line here, so count the ROW uses and not the lines when the
            // size check fails: 17 lines hold 54 rows. None of these fields is on the waiting
            // list, so a single null one fails the test.
            const auto& t = g_cQVSDialogServices;
            Table(rows, "CQVSDialogServices", sizeof(t), {
                ROW(t, SetConversationType), ROW(t, GetKeepStealth), ROW(t, GetAnimatedCut),
                ROW(t, SetAnimatedCut), ROW(t, SetOldHitCheck), ROW(t, SetGlobalUnpauseableState),
                ROW(t, TakeHeldFadeIn), ROW(t, FadeIn), ROW(t, GetClientLanguage), ROW(t, HandleDialogEntry),
                ROW(t, HandleDialogReplies), ROW(t, HandleDialogReplyChosen), ROW(t, HandleDialogSound),
                ROW(t, HandleDialogModels), ROW(t, SetDialogSent), ROW(t, SetDialogModelsSent),
                ROW(t, SetDialogOwner), ROW(t, CloseDialog), ROW(t, HideContainerGui), ROW(t, ClearEnemySighted),
                ROW(t, PrepareFreeLookCamera), ROW(t, SetDialogError), ROW(t, IsOnDialogNonDependantList),
                ROW(t, GetPartyCharacter), ROW(t, ShowEquipment), ROW(t, BarkString), ROW(t, ClearClientActions), ROW(t, ClientObjectExists),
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
            // All 24 fields must be set, as the list has no entry for this table. That sets it
            // apart from the many single fields in other tables that still wait for the client.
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
                ROW(t, GetMovementMode),
                ROW(t, GetDriveRunning),
                ROW(t, PlaySoundSetSound),
                ROW(t, GetPsiShield),
                ROW(t, SetInParty),
                ROW(t, SetPuppet),
                ROW(t, FadeOutAndDetach),
                ROW(t, SetLockOrientationToObject),
                ROW(t, PowerItem),
            });
        }
        {
            // Read straight from a static member, like the area's tables above. None of the five
            // fields is on the list, so all of them must be set.
            const auto& t = CQVSJournal::s_cCalls;
            Table(rows, "CQVSJournal::Calls", sizeof(t), {
                ROW(t, GetPlayer),
                ROW(t, GetJournalState),
                ROW(t, SendAddQuest),
                ROW(t, SendRemoveQuest),
                ROW(t, SendUpdated),
            });
        }
        {
            // Just one of the 11 fields is on the list, RemovePlayerFromObjectTables, which waits
            // for the application shell. The other ten must be set.
            const auto& t = CQVSPlayer::s_cCalls;
            Table(rows, "CQVSPlayer::Calls", sizeof(t), {
                ROW(t, CreateParty),
                ROW(t, RemovePlayerFromObjectTables),
                ROW(t, EnforceNoPCHeadCloning),
                ROW(t, SaveCreature),
                ROW(t, AddToParty),
                ROW(t, GetAppearanceType),
                ROW(t, ReadStats),
                ROW(t, ReadItems),
                ROW(t, ReadRest),
                ROW(t, PostProcess),
                ROW(t, UpdateCombatInformation),
            });
        }
        // The rows hold copies of names and flags and no pointers into the tables, so they remain
        // usable whatever happens to the server afterwards.
        return rows;
    }
};

// The fields a server started the game's way leaves null, each with who will
// fill it. "own default" marks a seam whose null is the production path (the
// code then does its own work); every other entry waits for a later
// subsystem. When a subsystem installs its calls, its entries leave this list.
const std::map<std::string, const char*>& Waiting() {
    // These texts only explain an entry: they are printed when a listed field turns out to be set
    // and have no part in deciding whether the test passes. Sharing one constant for each reason
    // keeps the wording the same across the entries.
    static const char* const kCreatures = "creatures";
    static const char* const kCombat = "statistics, combat, effects and factions";
    static const char* const kItems = "items";
    static const char* const kClient = "client";
    // Used for the three GetDifficulty fields and for the player's RemovePlayerFromObjectTables. A
    // start through the demo fixture is expected to leave these null.
    static const char* const kShell = "application shell (CAppManager installs it)";
    // Entries with this reason are meant to stay. The test still insists that the fields are null,
    // so installing a function in one of them takes a deliberate change to the list.
    static const char* const kOwn = "own default";
    // Built on the first call and kept for the rest of the run. The keys are full names as Table
    // composes them, "table::field" with the table part exactly as AllRows passes it. The entries
    // follow the tables roughly in groups, but the map sorts them itself, so their order here has
    // no effect.
    static const std::map<std::string, const char*> waiting = {
        {"CQVSObject::ServerCalls::OnLeaderRunsActions", kClient},
        {"CQVSObject::ServerCalls::ClientHasPlayerCreature", kClient},

        {"CQVSObject::CreatureCalls::ResetTargets", kCreatures},
        {"CQVSObject::CreatureCalls::ClearCastTargets", kCreatures},
        {"CQVSObject::CreatureCalls::ClearActionState", kCreatures},
        {"CQVSObject::CreatureCalls::GetAreaOfEffectCreator", kCreatures},
        {"CQVSObject::CreatureCalls::RecordFeatCut", kCombat},

        {"CQVSArea::SaveCalls::GetPlaceableCameraCount", kClient},
        {"CQVSArea::SaveCalls::GetPlaceableCamera", kClient},
        {"CQVSArea::SaveCalls::GetLocalInt", kCreatures},
        {"CQVSArea::SaveCalls::GetLocalString", kCreatures},
        {"CQVSArea::SaveCalls::GetLocalObject", kCreatures},
        {"CQVSArea::SaveCalls::GetLocalFloat", kCreatures},

        {"CQVSArea::PlannerCalls::LineTest", kOwn},
        {"CQVSArea::PlannerCalls::NowUs", kOwn},

        {"CQVSArea::SightCalls::CollidesWithOthers", kCreatures},
        {"CQVSArea::SightCalls::DoorBlocksSight", kOwn},
        {"CQVSArea::SightCalls::StaticObjectTest", kOwn},
        {"CQVSArea::SightCalls::CurrentArea", kOwn},
        {"CQVSArea::SightCalls::NowMs", kOwn},

        {"CQVSAreaServices::InitializeAreaMap", kOwn},
        {"CQVSAreaServices::LoadSavedAreaMapData", kOwn},
        {"CQVSAreaServices::InitializePlaceableCameras", kClient},
        {"CQVSAreaServices::SetPlaceableCamera", kClient},

        {"CQVSAreaUpdateServices::SetInputActive", kClient},
        {"CQVSAreaUpdateServices::StartGlobalFade", kClient},
        {"CQVSAreaUpdateServices::AddMoveToModuleMovie", kClient},
        {"CQVSAreaUpdateServices::TestSafeLocationPoint", kCreatures},
        {"CQVSAreaUpdateServices::GetCreatureNormalHead", kCreatures},
        {"CQVSAreaUpdateServices::SetNoHeadCloning", kCreatures},
        {"CQVSAreaUpdateServices::AddAreaOfEffectToCreator", kCreatures},

        {"CQVSModuleServices::GetLoadStep", kClient},
        {"CQVSModuleServices::SetLoadBarProgress", kClient},
        {"CQVSModuleServices::UpdateScreen", kClient},
        {"CQVSModuleServices::SetModuleResourceLoaded", kClient},
        {"CQVSModuleServices::ResetModuleResourcesLoaded", kClient},
        {"CQVSModuleServices::PrepareClientForModule", kClient},
        {"CQVSModuleServices::PrepareClientForLoad", kClient},
        {"CQVSModuleServices::RestoreSoundModeAfterCombat", kClient},
        {"CQVSModuleServices::ClearClientParty", kClient},
        {"CQVSModuleServices::GetAutoSaveOption", kClient},
        {"CQVSModuleServices::UnpauseRumble", kClient},
        {"CQVSModuleServices::SetSpawnedIn", kCreatures},
        {"CQVSModuleServices::GetFreeDiskSpace", kOwn},

        {"CSaveGameServices::GetGameplayHint", kClient},
        {"CSaveGameServices::GetStoryHint", kClient},
        {"CSaveGameServices::GetLiveContentName", kClient},
        {"CSaveGameServices::GetPortrait", kClient},
        {"CSaveGameServices::FillAutosaveParams", kClient},
        {"CSaveGameServices::WriteScreenshot", kClient},
        {"CSaveGameServices::SetSoundMode", kClient},
        {"CSaveGameServices::ResetDriveAcceleration", kClient},
        {"CSaveGameServices::ShowLoadScreen", kClient},
        {"CSaveGameServices::HideLoadScreen", kClient},
        {"CSaveGameServices::StopRumble", kClient},
        {"CSaveGameServices::DrawGui", kClient},
        {"CSaveGameServices::SetLoadStep", kClient},

        {"CQVSObjectCastServices::SoundTwinFadeAndStop", kClient},
        {"CQVSObjectCastServices::SoundTwinChangeVolume", kClient},
        {"CQVSObjectCastServices::SoundTwinChangePitchVariation", kClient},
        {"CQVSObjectCastServices::SoundTwinChangeFixedVariance", kClient},
        {"CQVSObjectCastServices::GetSpell", kOwn},
        {"CQVSObjectCastServices::GetTable", kOwn},
        {"CQVSObjectCastServices::GetMainHandBaseItem", kCreatures},
        {"CQVSObjectCastServices::GetAppearanceType", kCreatures},

        {"CQVSDoor::Calls::GetDifficulty", kShell},
        {"CQVSDoor::Calls::OnHostileCast", kCreatures},
        {"CQVSDoor::Calls::AppendToMsgBuffer", kClient},
        {"CQVSDoor::Calls::IsPartyHealthy", kCreatures},
        {"CQVSDoor::Calls::IsPartyLeader", kCreatures},
        {"CQVSDoor::Calls::StartGlobalFade", kClient},
        {"CQVSDoor::Calls::StopGlobalFade", kClient},

        {"CQVSTrigger::Calls::GetDifficulty", kShell},
        {"CQVSTrigger::Calls::IsPartyHealthy", kCreatures},
        {"CQVSTrigger::Calls::IsPartyLeader", kCreatures},
        {"CQVSTrigger::Calls::GetPartyLeader", kCreatures},
        {"CQVSTrigger::Calls::StartGlobalFade", kClient},
        {"CQVSTrigger::Calls::StopGlobalFade", kClient},

        {"CQVSPlaceable::Calls::GetDifficulty", kShell},
        {"CQVSPlaceable::Calls::GetItemLocalBoolean", kItems},
        {"CQVSPlaceable::Calls::SetItemLocalBoolean", kItems},
        {"CQVSPlaceable::Calls::GetItemDescription", kItems},
        {"CQVSPlaceable::Calls::ShowMessageBox", kClient},
        {"CQVSPlaceable::Calls::AutoPause", kClient},
        {"CQVSPlaceable::Calls::GetDemolitionsRank", kCreatures},
        {"CQVSPlaceable::Calls::CollectCreatureItems", kCreatures},

        {"CQVSEncounter::Calls::SetCreatureEncounter", kCreatures},
        {"CQVSEncounter::Calls::CreatureAddToArea", kCreatures},

        {"CQVSAreaOfEffectObject::Calls::GetStandsInList", kCreatures},
        {"CQVSAreaOfEffectObject::Calls::GetAttachedList", kCreatures},
        {"CQVSAreaOfEffectObject::Calls::GetSpellLevel", kCreatures},

        {"CQVSPlayer::Calls::RemovePlayerFromObjectTables", kShell},

        {"CQVSObjectActionHandlers::Calls::GetAnimationLength", kClient},
        {"CQVSObjectActionHandlers::Calls::PlayOneShotSound", kClient},
        {"CQVSObjectActionHandlers::Calls::IsPlayerCreature", kCreatures},
        {"CQVSObjectActionHandlers::Calls::ActivityManager", kCreatures},
        {"CQVSObjectActionHandlers::Calls::SetActivity", kCreatures},
        {"CQVSObjectActionHandlers::Calls::IsPartyLeader", kCreatures},
        {"CQVSObjectActionHandlers::Calls::GetToolBonus", kItems},
        {"CQVSObjectActionHandlers::Calls::GetOpenedSound", kClient},
        {"CQVSObjectActionHandlers::Calls::Play3DOneShotSound", kClient},
        {"CQVSObjectActionHandlers::Calls::AllPartyHelpless", kCreatures},
        {"CQVSObjectActionHandlers::Calls::DialogMustWait", kClient},
        {"CQVSObjectActionHandlers::Calls::RememberDialogPosition", kCreatures},
        {"CQVSObjectActionHandlers::Calls::IsClientPartyMember", kClient},
        {"CQVSObjectActionHandlers::Calls::GetControlledCharacter", kClient},
        {"CQVSObjectActionHandlers::Calls::PrepareHandover", kClient},
        {"CQVSObjectActionHandlers::Calls::IsGlobalFading", kClient},
        {"CQVSObjectActionHandlers::Calls::SwapWithLeader", kClient},
        {"CQVSObjectActionHandlers::Calls::ChangeCharacter", kClient},
        {"CQVSObjectActionHandlers::Calls::PlayerGivesMovementInput", kClient},
        {"CQVSObjectActionHandlers::Calls::ReportItemReceived", kClient},
        {"CQVSObjectActionHandlers::Calls::ReportItemTaken", kClient},
    };
    // Returned by reference, which the test relies on: it compares an iterator from one call of
    // Waiting() with the end() of another, and that is only valid when both belong to the same
    // map.
    return waiting;
}

// After the game's start, every field whose provider exists in the world
// server is installed, and the fields left null are exactly those the list
// names.
TEST_F(HookTableTest, ServerStartInstallsEveryHookItsProvidersOffer) {
    // Stops the test when the start fails. A fatal failure inside the helper ends only the helper,
    // and without this wrapper AllRows would go on to read the tables of a server that is not up.
    ASSERT_NO_FATAL_FAILURE(StartDemoServer());
    const std::vector<Row> rows = AllRows();
    // Counts the rows that have an entry in the list, for the comparison with the size of the list
    // at the end.
    size_t matched = 0;
    for (const Row& row : rows) {
        // An exact match on the whole name. A listed name with a typing error is not found here,
        // so its real field is treated as unlisted and, if null, reported as such, while the wrong
        // entry shows up in the final count.
        auto found = Waiting().find(row.name);
        if (found == Waiting().end()) {
            // Not fatal, like the check in the other branch, so one run reports each field that is
            // out of step and not just the first.
            EXPECT_TRUE(row.installed) << row.name << " is left null";
        } else {
            // Counted whether or not the field is null. The final check is about names alone; a
            // listed field that is set is reported by the next statement and does not upset the
            // count as well.
            ++matched;
            // Keeps the list from going stale: as soon as a start installs the field, its entry
            // has to go, and from then on the same field is required to be set. The message adds
            // the reason from the entry, for example "client".
            EXPECT_FALSE(row.installed) << row.name << " is installed: take it off the list (" << found->second
                                        << ")";
        }
    }
    // The loop runs over rows and so cannot see an entry that matches none of them. With 10
    // entries and one misspelt, matched would stop at 9 and this check would fail. It gives only
    // the two numbers; to find the entry, hold the list against the names AllRows makes.
    EXPECT_EQ(matched, Waiting().size()) << "the list names a field no table has";
}

}  // namespace
