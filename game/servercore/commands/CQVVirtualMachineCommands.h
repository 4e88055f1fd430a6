/*
 * Turns the command numbers in scripts into calls of member functions, and manages the structures
 * that scripts can hold but not look into. InitializeCommands has to run first: it allocates the
 * table and stores a member pointer for each built command, after which ExecuteCommand looks up an
 * id and calls the handler on this object. Arguments and results travel over the script stack and
 * not through the C++ signature, which is why the handlers look alike and return a status. When a
 * run fails, ReportError turns the error into a line of the warnings log.
 */
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <utility>

#include "CVirtualMachineCmdImplementer.h"

// These classes appear in this header behind pointers and references, so their names are enough
// and including it stays cheap. A source file that deletes one or looks inside it needs the full
// header.
class CQVNearestObjectSearch;
class CQVSAmbientSound;
class CResRef;
class CScriptLocation;
class CQVSCreature;
class CQVSObject;
class CServerQelAppInternal;

// The world server's executor of engine commands: a table from each command
// id 0 to 876 to the handler that carries it out, and the four engine
// structures scripts hold in stack cells (0 effect, 1 event, 2 location,
// 3 talent). The command ids, names and handlers come from commands.tsv.
//
// Every handler pops its arguments in the order of the script's argument
// list (the first pop is the first argument), returns -2001 at once when a
// pop fails, pushes at most one result (-2000 when the push fails) and
// returns 0. Game thread only.
class CQVVirtualMachineCommands : public CVirtualMachineCmdImplementer {
public:
    // One more than the highest id, and the size of the table. The rows of CommandTable.inc are
    // stored without a bounds check, so a row with id 877 would write past the end unless this
    // number grows first.
    static constexpr int kCommandCount = 877;
    // This code and the two below lie far from the interpreter's own codes, which run from -93 to
    // -109 in ErrorMeaning, so a log line shows whether a command or the script machine failed.
    static constexpr int kPushFailed = -2000;
    // ErrorMeaning words this as too few arguments. A handler that goes on after a failed pop
    // would work with a value it never received, so each pop needs its own test.
    static constexpr int kPopFailed = -2001;
    // Covers two cases a caller cannot tell apart: an id outside the table, and an id whose row in
    // the command table is still marked pending.
    static constexpr int kNoSuchCommand = -2002;

    // The values are the numbers the structure functions receive and the struct ids written into
    // saves, so they must not be renumbered. They also have to stay without gaps, because loading
    // and comparing test the range from the first to the last; a fifth kind needs those ranges and
    // each switch extended.
    enum Structure { STRUCTURE_EFFECT = 0, STRUCTURE_EVENT = 1, STRUCTURE_LOCATION = 2, STRUCTURE_TALENT = 3 };

    // A pointer to a member function, so it has to be called on an object, as ExecuteCommand does
    // with this. The id is passed along because a handler can serve several: the one for nearest
    // objects sits under 38 and 226 to 229 and learns from command which was meant.
    typedef int (CQVVirtualMachineCommands::*Handler)(int command, int argumentCount);

    // server: the world server whose AI master and clock the commands use;
    // null for a machine without a world.
    explicit CQVVirtualMachineCommands(CServerQelAppInternal* server = nullptr);
    ~CQVVirtualMachineCommands() override;

    // Builds the table afresh: the main commands, then the mini-game ones.
    void InitializeCommands() override;
    // InitializeCommands already calls this, so a separate call is needed only to store the
    // mini-game entries again. It allocates nothing and relies on the table being there.
    void InitializeQVMGCommands();
    // -2002 for an id outside 0 to 876 or without a handler; else the
    // handler's result.
    int ExecuteCommand(int command, int argumentCount) override;
    // Adds a non-empty name to the AI master's list of scripts run.
    void RunScriptCallback(const CQelString& name) override;
    // A failing script stops without a word to the player; the warnings log
    // names its compiled file, the instruction's offset and the error in
    // words (CQelDebug::DataWarning: once a minute for each script).
    void ReportError(const CQelString& name, int error) override;
    // What an error a run stops with means, in a modder's words.
    static const char* ErrorMeaning(int error);

    // Gives a default structure of the kind, or null for a number that is not in the Structure
    // enum. Ownership passes to the caller.
    void* CreateGameDefinedStructure(int number) override;
    // The number must be the one the structure was made with, since nothing in the pointer tells
    // the kind. A number outside the enum deletes nothing.
    void DestroyGameDefinedStructure(int number, void* structure) override;
    // 1 when equal, 0 when not or when the number is unknown. What equal means depends on the
    // kind: an effect is judged by its id, so two effects with the same contents but different ids
    // are not equal.
    int GetEqualGameDefinedStructure(int number, void* a, void* b) override;
    // The source stays with its owner and the copy is a new object to be destroyed on its own. A
    // null source is no error and yields a default structure.
    void* CopyGameDefinedStructure(int number, void* source) override;
    // Writes into a new struct inside s. For events, locations and talents the result is that of
    // their own save function; for an effect it is 1 once the struct could be added.
    int SaveGameDefinedStructure(int number, void* structure, CResGFF* gff, CResStruct* s) override;
    // Replaces the pointer in out without deleting what it held, so an old structure there has to
    // be destroyed beforehand. A result of 0 does not mean that out is null.
    int LoadGameDefinedStructure(int number, void** out, CResGFF* gff, CResStruct* s) override;

    // The handler stored for an id; null when none or out of range.
    Handler GetHandler(int command) const;

    // Owned, kCommandCount entries; null before InitializeCommands.
    Handler* m_pCommandTable;
    // Borrowed: the destructor leaves it alone. It is null on a machine without a world, so code
    // that goes through it has to test it, as RunScriptCallback does for the server and again for
    // its AI master.
    CServerQelAppInternal* m_pServerApp;
    // One search serves successive commands so that its match buffer need not be allocated again
    // for each. It holds one query at a time.
    CQVNearestObjectSearch* m_pNearestObjectSearch;  // owned; null until first used
    // Scripts and errors already written to the warnings log.
    std::set<std::pair<std::string, int>> m_lReportedErrors;

    // Language commands: arithmetic, random numbers and dice, strings,
    // conversions, printing, vectors and units.
    int ExecuteCommandRandom(int command, int argumentCount);
    // Adding a command takes three steps: a row in CommandTable.inc, a declaration here and a
    // definition. The name after ExecuteCommand must equal the row's handler column, because the
    // macros paste the two together. While a row is marked pending the handler is not stored and
    // its id answers -2002, even if the function exists.
    int ExecuteCommandPrintString(int command, int argumentCount);
    // Arguments that are not needed still have to be popped. PopIgnoredInteger does this for an
    // optional last integer; left on the stack it would be taken for something else by whatever
    // pops next.
    int ExecuteCommandPrintFloat(int command, int argumentCount);
    int ExecuteCommandFloatToString(int command, int argumentCount);
    int ExecuteCommandPrintInteger(int command, int argumentCount);
    int ExecuteCommandPrintObject(int command, int argumentCount);
    // As with the other handlers, the int returned here is the status of the call. A value meant
    // for the script has to be pushed, and returning it by mistake would be taken for an error
    // code.
    int ExecuteCommandGetStringLength(int command, int argumentCount);
    int ExecuteCommandGetStringUpperCase(int command, int argumentCount);
    int ExecuteCommandGetStringLowerCase(int command, int argumentCount);
    int ExecuteCommandGetStringRight(int command, int argumentCount);
    int ExecuteCommandGetStringLeft(int command, int argumentCount);
    int ExecuteCommandInsertString(int command, int argumentCount);
    int ExecuteCommandGetSubString(int command, int argumentCount);
    int ExecuteCommandFindSubString(int command, int argumentCount);
    int ExecuteCommandMath(int command, int argumentCount);
    int ExecuteCommandIntToString(int command, int argumentCount);
    int ExecuteCommandRollDice(int command, int argumentCount);
    int ExecuteCommandVectorMagnitude(int command, int argumentCount);
    int ExecuteCommandTimeConversions(int command, int argumentCount);
    int ExecuteCommandVectorNormalize(int command, int argumentCount);
    int ExecuteCommandPrintVector(int command, int argumentCount);
    int ExecuteCommandVector(int command, int argumentCount);
    int ExecuteCommandVectorConversions(int command, int argumentCount);
    int ExecuteCommandTestString(int command, int argumentCount);
    int ExecuteCommandDistanceConversions(int command, int argumentCount);
    int ExecuteCommandIntToFloat(int command, int argumentCount);
    int ExecuteCommandFloatToInt(int command, int argumentCount);
    int ExecuteCommandStringConversions(int command, int argumentCount);
    int ExecuteCommandGetStrByStrRef(int command, int argumentCount);
    int ExecuteCommandRandomName(int command, int argumentCount);
    int ExecuteCommandObjectToString(int command, int argumentCount);
    int ExecuteCommandIntToHexString(int command, int argumentCount);
    int ExecuteCommandPrintLogEntry(int command, int argumentCount);
    int ExecuteCommandGetStrRefSoundDuration(int command, int argumentCount);

    // Items, inventories, credits and chemicals, stores and the workbench
    // screens (CQVVirtualMachineCommandsItems.cpp).
    int ExecuteCommandChangeItemCost(int command, int argumentCount);
    // The table takes the address of a handler from its declaration, so the definition can stand
    // in any source file. A row marked built whose handler is defined nowhere compiles but fails
    // to link.
    int ExecuteCommandCreateItemOnFloor(int command, int argumentCount);
    int ExecuteCommandCreateItemOnObject(int command, int argumentCount);
    int ExecuteCommandEventActivateItem(int command, int argumentCount);
    int ExecuteCommandGetBaseItemType(int command, int argumentCount);
    int ExecuteCommandGetGold(int command, int argumentCount);
    int ExecuteCommandGetGoldPieceValue(int command, int argumentCount);
    int ExecuteCommandGetHasInventory(int command, int argumentCount);
    int ExecuteCommandGetIdentified(int command, int argumentCount);
    int ExecuteCommandGetInventoryDisturb(int command, int argumentCount);
    int ExecuteCommandGetIsWeaponEffective(int command, int argumentCount);
    int ExecuteCommandGetItemACValue(int command, int argumentCount);
    int ExecuteCommandGetItemHasItemProperty(int command, int argumentCount);
    int ExecuteCommandGetItemInInventory(int command, int argumentCount);
    int ExecuteCommandGetItemInSlot(int command, int argumentCount);
    int ExecuteCommandGetItemPossessedBy(int command, int argumentCount);
    int ExecuteCommandGetItemPossessor(int command, int argumentCount);
    int ExecuteCommandGetItemStackSize(int command, int argumentCount);
    int ExecuteCommandGetModuleItemRecord(int command, int argumentCount);
    int ExecuteCommandGetSpellCasterItem(int command, int argumentCount);
    int ExecuteCommandGetWeaponRanged(int command, int argumentCount);
    int ExecuteCommandGiveGoldToCreature(int command, int argumentCount);
    int ExecuteCommandGiveItem(int command, int argumentCount);
    int ExecuteCommandItemActivatedLocation(int command, int argumentCount);
    int ExecuteCommandOpenStore(int command, int argumentCount);
    int ExecuteCommandSetGlowbladePowered(int command, int argumentCount);
    int ExecuteCommandSetItemFlag(int command, int argumentCount);
    int ExecuteCommandSetItemStackSize(int command, int argumentCount);
    int ExecuteCommandShowChemicalUpgradeScreen(int command, int argumentCount);
    int ExecuteCommandShowSkimmerUpgradeScreen(int command, int argumentCount);
    int ExecuteCommandShowUpgradeScreen(int command, int argumentCount);
    int ExecuteCommandTakeGoldFromCreature(int command, int argumentCount);

    // Speech: SpeakString and SpeakStringImmediate share one handler.
    int ExecuteCommandSpeakString(int command, int argumentCount);
    // A handler of its own, unlike the two commands for plain strings above, so a change to how
    // those speak does not reach this one.
    int ExecuteCommandSpeakStrRef(int command, int argumentCount);
    int ExecuteCommandSetCustomToken(int command, int argumentCount);

    // Door, object, animation and queue-control actions of the caller, and
    // its conversation actions. PlayAnimation serves 40 and 300,
    // ActionLockActions 483 and 484, DoDoorAction 338 and 547,
    // GetIsDoorActionPossible 337 and 546.
    int ExecuteCommandClearAllActions(int command, int argumentCount);
    // Stored under both 40 and 300, so a change here touches two script commands. The command
    // argument tells them apart.
    int ExecuteCommandPlayAnimation(int command, int argumentCount);
    // CallerObject gives null when the script's caller is not a server object, so an action meant
    // for the caller must test it before queueing anything.
    int ExecuteCommandOpenDoor(int command, int argumentCount);
    int ExecuteCommandCloseDoor(int command, int argumentCount);
    int ExecuteCommandSetCommandable(int command, int argumentCount);
    int ExecuteCommandGetCommandable(int command, int argumentCount);
    int ExecuteCommandWait(int command, int argumentCount);
    int ExecuteCommandActionStartConversation(int command, int argumentCount);
    int ExecuteCommandActionPauseConversation(int command, int argumentCount);
    int ExecuteCommandActionResumeConversation(int command, int argumentCount);
    int ExecuteCommandActionInteractObject(int command, int argumentCount);
    // Asks in advance what DoDoorAction carries out. The ids lie side by side, 337 before 338 and
    // 546 before 547, and the two handlers have to agree on which actions a door or an object
    // allows.
    int ExecuteCommandGetIsDoorActionPossible(int command, int argumentCount);
    // Stored under 338 and 547. The id decides which command was called, so it must be looked at
    // before the arguments are given a meaning.
    int ExecuteCommandDoDoorAction(int command, int argumentCount);
    // Locking commands 483 and 484 share this code and differ in the id they arrive with.
    int ExecuteCommandActionLockActions(int command, int argumentCount);
    int ExecuteCommandGetCurrentAction(int command, int argumentCount);
    int ExecuteCommandActionBarkString(int command, int argumentCount);
    int ExecuteCommandNoClicksFor(int command, int argumentCount);
    int ExecuteCommandPlayOverlayAnimation(int command, int argumentCount);

    // Conversations, barks and listening, and the in-game GUI's
    // conversation settings.
    int ExecuteCommandIsListening(int command, int argumentCount);
    int ExecuteCommandSetListening(int command, int argumentCount);
    int ExecuteCommandSetListenString(int command, int argumentCount);
    int ExecuteCommandGetPCSpeaker(int command, int argumentCount);
    int ExecuteCommandGetLastSpeaker(int command, int argumentCount);
    int ExecuteCommandBeginConversation(int command, int argumentCount);
    int ExecuteCommandEventConversation(int command, int argumentCount);
    int ExecuteCommandSetAssociateListenPatterns(int command, int argumentCount);
    int ExecuteCommandSpeakOneLinerConversation(int command, int argumentCount);
    int ExecuteCommandGetIsInConversation(int command, int argumentCount);
    int ExecuteCommandSetDialogPlaceableCamera(int command, int argumentCount);
    int ExecuteCommandSetLockOrientationInDialog(int command, int argumentCount);
    int ExecuteCommandSetLockHeadFollowInDialog(int command, int argumentCount);
    int ExecuteCommandBarkString(int command, int argumentCount);
    int ExecuteCommandGetIsConversationActive(int command, int argumentCount);
    int ExecuteCommandGetLastConversation(int command, int argumentCount);
    int ExecuteCommandResetDialogState(int command, int argumentCount);
    int ExecuteCommandCancelPostDialogCharacterSwitch(int command, int argumentCount);
    int ExecuteCommandHoldWorldFadeInForDialog(int command, int argumentCount);
    int ExecuteCommandSetKeepStealthInDialog(int command, int argumentCount);

    // Factions, reputations and good-evil alignment.
    int ExecuteCommandGetAlignment(int command, int argumentCount);
    int ExecuteCommandGetFactionEqual(int command, int argumentCount);
    int ExecuteCommandChangeFaction(int command, int argumentCount);
    int ExecuteCommandGetFactionWeakestMember(int command, int argumentCount);
    int ExecuteCommandGetFactionStrongestMember(int command, int argumentCount);
    int ExecuteCommandGetFactionMostDamagedMember(int command, int argumentCount);
    int ExecuteCommandGetFactionLeastDamagedMember(int command, int argumentCount);
    int ExecuteCommandGetFactionWorstAC(int command, int argumentCount);
    int ExecuteCommandGetFactionBestAC(int command, int argumentCount);
    int ExecuteCommandGetFactionGold(int command, int argumentCount);
    int ExecuteCommandGetFactionAverageReputation(int command, int argumentCount);
    int ExecuteCommandGetFactionAverageGoodEvilAlignment(int command, int argumentCount);
    int ExecuteCommandGetFactionAverageLevel(int command, int argumentCount);
    int ExecuteCommandGetFactionAverageXP(int command, int argumentCount);
    int ExecuteCommandGetFactionMostFrequentClass(int command, int argumentCount);
    int ExecuteCommandGetFactionLeader(int command, int argumentCount);
    int ExecuteCommandAdjustAlignment(int command, int argumentCount);
    int ExecuteCommandGetReputation(int command, int argumentCount);
    int ExecuteCommandAdjustReputation(int command, int argumentCount);
    int ExecuteCommandGetFactionMember(int command, int argumentCount);
    int ExecuteCommandGetStandardFaction(int command, int argumentCount);
    int ExecuteCommandChangeByFaction(int command, int argumentCount);
    int ExecuteCommandSetGoodEvilValue(int command, int argumentCount);

    // Quest and world journal, global variables and indexed local values.
    int ExecuteCommandAddJournalQuestEntry(int command, int argumentCount);
    int ExecuteCommandRemoveJournalQuestEntry(int command, int argumentCount);
    int ExecuteCommandGetJournalEntry(int command, int argumentCount);
    int ExecuteCommandGetJournalQuestExperience(int command, int argumentCount);
    int ExecuteCommandSetJournalQuestEntryPicture(int command, int argumentCount);
    int ExecuteCommandAddJournalWorldEntry(int command, int argumentCount);
    int ExecuteCommandAddJournalWorldEntryStrref(int command, int argumentCount);
    int ExecuteCommandDeleteJournalWorldEntry(int command, int argumentCount);
    int ExecuteCommandDeleteJournalWorldEntryStrref(int command, int argumentCount);
    int ExecuteCommandDeleteJournalWorldAllEntries(int command, int argumentCount);
    int ExecuteCommandGetGlobalNumber(int command, int argumentCount);
    int ExecuteCommandSetGlobalNumber(int command, int argumentCount);
    int ExecuteCommandModifyGlobal(int command, int argumentCount);
    int ExecuteCommandGetGlobalLocation(int command, int argumentCount);
    int ExecuteCommandSetGlobalLocation(int command, int argumentCount);
    int ExecuteCommandGetGlobalString(int command, int argumentCount);
    int ExecuteCommandSetGlobalString(int command, int argumentCount);
    int ExecuteCommandGetLocalValue(int command, int argumentCount);
    int ExecuteCommandSetLocalValue(int command, int argumentCount);

    // Creature statistics: abilities, saves, classes, race, feats, skills.
    int ExecuteCommandGetRacialType(int command, int argumentCount);
    int ExecuteCommandSavingThrow(int command, int argumentCount);
    int ExecuteCommandGetAC(int command, int argumentCount);
    int ExecuteCommandGetAbilityScore(int command, int argumentCount);
    int ExecuteCommandGetAbilityModifier(int command, int argumentCount);
    int ExecuteCommandGetHitDice(int command, int argumentCount);
    int ExecuteCommandIsPC(int command, int argumentCount);
    int ExecuteCommandGetHasFeat(int command, int argumentCount);
    int ExecuteCommandGetHasSkill(int command, int argumentCount);
    int ExecuteCommandGetReflexAdjustedDamage(int command, int argumentCount);
    int ExecuteCommandGetIsRacialTypePlayable(int command, int argumentCount);
    int ExecuteCommandGetSkillRank(int command, int argumentCount);
    int ExecuteCommandGetClassInformation(int command, int argumentCount);
    int ExecuteCommandGetStat(int command, int argumentCount);
    int ExecuteCommandGetIsEncounterCreature(int command, int argumentCount);
    int ExecuteCommandGetCreatureSize(int command, int argumentCount);
    int ExecuteCommandGetFortitudeSavingThrow(int command, int argumentCount);
    int ExecuteCommandGetReflexSavingThrow(int command, int argumentCount);
    int ExecuteCommandGetWillSavingThrow(int command, int argumentCount);
    int ExecuteCommandGetChallengeRating(int command, int argumentCount);
    int ExecuteCommandGetMovementRate(int command, int argumentCount);
    int ExecuteCommandGetCreatureMovmentType(int command, int argumentCount);
    int ExecuteCommandGetSubRace(int command, int argumentCount);
    int ExecuteCommandGetAppearanceType(int command, int argumentCount);
    int ExecuteCommandGetRacialSubType(int command, int argumentCount);
    int ExecuteCommandIsStealthed(int command, int argumentCount);
    int ExecuteCommandGetObjectPersonalSpace(int command, int argumentCount);
    int ExecuteCommandIsMeditating(int command, int argumentCount);
    int ExecuteCommandIsInTotalDefense(int command, int argumentCount);
    int ExecuteCommandIsRunning(int command, int argumentCount);

    // Hit points, experience, Psi points and the stealth pool.
    int ExecuteCommandGetHitpoints(int command, int argumentCount);
    int ExecuteCommandGetCurrentPsiPoints(int command, int argumentCount);
    int ExecuteCommandGetMaxPsiPoints(int command, int argumentCount);
    int ExecuteCommandSetIsDestroyable(int command, int argumentCount);
    int ExecuteCommandGiveXPToCreature(int command, int argumentCount);
    int ExecuteCommandSetXP(int command, int argumentCount);
    int ExecuteCommandGetXP(int command, int argumentCount);
    int ExecuteCommandGetPlotFlag(int command, int argumentCount);
    int ExecuteCommandSetPlotFlag(int command, int argumentCount);
    int ExecuteCommandGetMaxStealthXP(int command, int argumentCount);
    int ExecuteCommandGetCurrentStealthXP(int command, int argumentCount);
    int ExecuteCommandGetStealthXPEnabled(int command, int argumentCount);
    int ExecuteCommandGetStealthXPDecrement(int command, int argumentCount);
    int ExecuteCommandSetMaxStealthXP(int command, int argumentCount);
    int ExecuteCommandSetCurrentStealthXP(int command, int argumentCount);
    int ExecuteCommandSetStealthXPEnabled(int command, int argumentCount);
    int ExecuteCommandSetStealthXPDecrement(int command, int argumentCount);
    int ExecuteCommandAwardStealthXP(int command, int argumentCount);
    int ExecuteCommandDuplicateHeadAppearance(int command, int argumentCount);
    int ExecuteCommandGivePlotXP(int command, int argumentCount);
    int ExecuteCommandGetMinOneHP(int command, int argumentCount);
    int ExecuteCommandSetMinOneHP(int command, int argumentCount);
    int ExecuteCommandSetMaxHitPoints(int command, int argumentCount);
    int ExecuteCommandSetBonusPsiPoints(int command, int argumentCount);
    int ExecuteCommandAddBonusPsiPoints(int command, int argumentCount);
    int ExecuteCommandGetBonusPsiPoints(int command, int argumentCount);
    int ExecuteCommandModifyBaseSavingThrow(int command, int argumentCount);
    int ExecuteCommandAdjustCreatureAttributes(int command, int argumentCount);
    int ExecuteCommandChangeObjectAppearance(int command, int argumentCount);
    int ExecuteCommandDisableHealthRegen(int command, int argumentCount);
    int ExecuteCommandAdjustCreatureSkills(int command, int argumentCount);
    int ExecuteCommandAddMultiClass(int command, int argumentCount);

    // Script events, AI levels and game-wide state.
    int ExecuteCommandGetSubScreenID(int command, int argumentCount);
    int ExecuteCommandSignalEvent(int command, int argumentCount);
    int ExecuteCommandEventUserDefined(int command, int argumentCount);
    int ExecuteCommandIsAIState(int command, int argumentCount);
    int ExecuteCommandGetLoadFromSaveGame(int command, int argumentCount);
    int ExecuteCommandGetButtonMashCheck(int command, int argumentCount);
    int ExecuteCommandSetButtonMashCheck(int command, int argumentCount);
    int ExecuteCommandGetGameDifficulty(int command, int argumentCount);
    int ExecuteCommandGetDifficultyMultiplier(int command, int argumentCount);
    int ExecuteCommandGetPC(int command, int argumentCount);
    int ExecuteCommandGetIsLiveContentAvailable(int command, int argumentCount);
    int ExecuteCommandGetCheatCode(int command, int argumentCount);
    int ExecuteCommandForceHeartbeat(int command, int argumentCount);
    int ExecuteCommandGetLastForfeitViolation(int command, int argumentCount);
    int ExecuteCommandSetCreatureAILevel(int command, int argumentCount);
    int ExecuteCommandResetCreatureAILevel(int command, int argumentCount);
    int ExecuteCommandGetIsXBox(int command, int argumentCount);
    int ExecuteCommandForceAlwaysUpdate(int command, int argumentCount);
    int ExecuteCommandRemoveHeartbeat(int command, int argumentCount);

    // Combat, perception and last-event records.
    int ExecuteCommandGetEnteringObject(int command, int argumentCount);
    int ExecuteCommandGetLeavingObject(int command, int argumentCount);
    int ExecuteCommandGetLastAttacker(int command, int argumentCount);
    int ExecuteCommandGetAttackTarget(int command, int argumentCount);
    int ExecuteCommandGetLastWeaponUsed(int command, int argumentCount);
    int ExecuteCommandGetLastHostileTarget(int command, int argumentCount);
    int ExecuteCommandGetHealTarget(int command, int argumentCount);
    int ExecuteCommandSetHealTarget(int command, int argumentCount);
    int ExecuteCommandGetEmotions(int command, int argumentCount);
    int ExecuteCommandGetLastPerceived(int command, int argumentCount);
    int ExecuteCommandGetLastPerception(int command, int argumentCount);
    int ExecuteCommandGetIsInCombat(int command, int argumentCount);
    int ExecuteCommandGetLastAssociateCommand(int command, int argumentCount);
    int ExecuteCommandGetLastUsedBy(int command, int argumentCount);
    int ExecuteCommandGetLastOpenedBy(int command, int argumentCount);
    int ExecuteCommandGetLastClosedBy(int command, int argumentCount);
    int ExecuteCommandGetLastLocked(int command, int argumentCount);
    int ExecuteCommandGetLastUnlocked(int command, int argumentCount);
    int ExecuteCommandGetLastDisarmed(int command, int argumentCount);
    int ExecuteCommandGetLastDisturbed(int command, int argumentCount);
    int ExecuteCommandGetLastDamager(int command, int argumentCount);
    int ExecuteCommandGetLastKiller(int command, int argumentCount);
    int ExecuteCommandGetAttemptedAttackTarget(int command, int argumentCount);
    int ExecuteCommandGetAttemptedMovementTarget(int command, int argumentCount);
    int ExecuteCommandGetDamageDealtByType(int command, int argumentCount);
    int ExecuteCommandGetTotalDamageDealt(int command, int argumentCount);
    int ExecuteCommandGetLastHostileActor(int command, int argumentCount);
    int ExecuteCommandGetLastAttackType(int command, int argumentCount);
    int ExecuteCommandGetLastAttackMode(int command, int argumentCount);
    int ExecuteCommandGetBlockingCreature(int command, int argumentCount);
    int ExecuteCommandGetFoundEnemyCreature(int command, int argumentCount);
    int ExecuteCommandGetLastAttackAction(int command, int argumentCount);
    int ExecuteCommandGetLastCombatFeatUsed(int command, int argumentCount);
    int ExecuteCommandGetAttacker(int command, int argumentCount);
    int ExecuteCommandGetGoingToBeAttackedBy(int command, int argumentCount);
    int ExecuteCommandGetBlockingDoor(int command, int argumentCount);
    int ExecuteCommandGetLastMineDetected(int command, int argumentCount);
    int ExecuteCommandGetLastAttackResult(int command, int argumentCount);

    // Powers: cast-at events and records, known powers, grants and forms.
    int ExecuteCommandGetMetaMagicFeat(int command, int argumentCount);
    int ExecuteCommandEventSpellCastAt(int command, int argumentCount);
    int ExecuteCommandGetSpellCast(int command, int argumentCount);
    int ExecuteCommandGetSpellId(int command, int argumentCount);
    int ExecuteCommandGetAttemptedSpellTarget(int command, int argumentCount);
    int ExecuteCommandGetHasSpell(int command, int argumentCount);
    int ExecuteCommandGetLastPsiPowerUsed(int command, int argumentCount);
    int ExecuteCommandGetWasPsiPowerSuccessful(int command, int argumentCount);
    int ExecuteCommandSetPsiPowerUnsuccessful(int command, int argumentCount);
    int ExecuteCommandGetSpellTarget(int command, int argumentCount);
    int ExecuteCommandGrantAbility(int command, int argumentCount);
    int ExecuteCommandIsFormActive(int command, int argumentCount);
    int ExecuteCommandGetSpellFormMask(int command, int argumentCount);
    int ExecuteCommandGetSpellBasePsiPointCost(int command, int argumentCount);
    int ExecuteCommandSetCurrentForm(int command, int argumentCount);
    // Talents the AI may use: 306 has-talent, 307 and 308 pick one.
    int ExecuteCommandGetCreatureHasTalent(int command, int argumentCount);
    // Stored under 307 and 308. Both pick one talent, so the rule for picking has to branch on the
    // command id. Number 306 asks only whether a talent is there and has its own handler above.
    int ExecuteCommandGetCreatureTalent(int command, int argumentCount);
    int ExecuteCommandGetSpellSaveDC(int command, int argumentCount);
    // The impact data of a power starts with 0x7F000000 as its target and gets 0 when it is loaded
    // from a save without that field. Neither value names a target, so an id from that record
    // should be looked up before use.
    int ExecuteCommandGetSpellTargetObject(int command, int argumentCount);
    int ExecuteCommandGetSpellPsiPointCost(int command, int argumentCount);
    int ExecuteCommandGetSpellTargetLoc(int command, int argumentCount);
    int ExecuteCommandGetCasterLevel(int command, int argumentCount);
    int ExecuteCommandResistSpell(int command, int argumentCount);

    // Script control: deferred actions, nested runs and their parameters,
    // listen matches, the clock, positions, locations and talents.
    int ExecuteCommandAssignCommand(int command, int argumentCount);
    int ExecuteCommandDelayCommand(int command, int argumentCount);
    int ExecuteCommandActionDoCommand(int command, int argumentCount);
    // The optional third argument is stored in g_nRunScriptVar for the script that is started.
    // Whether it was given shows in argumentCount, and it must be stored before the run begins, or
    // the new script would read the value of an earlier one.
    int ExecuteCommandExecuteScript(int command, int argumentCount);
    // Reads the shared g_nRunScriptVar, which nothing resets. If one script was started with 5 and
    // a later one without a third argument, the later one still reads 5.
    int ExecuteCommandGetRunScriptVar(int command, int argumentCount);
    int ExecuteCommandGetScriptParameter(int command, int argumentCount);
    int ExecuteCommandGetScriptStringParameter(int command, int argumentCount);
    int ExecuteCommandSetFadeUntilScript(int command, int argumentCount);
    int ExecuteCommandGetUserDefinedEventNumber(int command, int argumentCount);
    int ExecuteCommandGetMatchedStringsNum(int command, int argumentCount);
    int ExecuteCommandGetMatchedStringsCount(int command, int argumentCount);
    int ExecuteCommandGetMatchedString(int command, int argumentCount);
    int ExecuteCommandGetObjectValid(int command, int argumentCount);
    int ExecuteCommandGetPosition(int command, int argumentCount);
    int ExecuteCommandGetFacing(int command, int argumentCount);
    int ExecuteCommandGetLocation(int command, int argumentCount);
    // A location in a stack cell is structure number 2. Scripts that compare two of them compare
    // six floats exactly, so a location built from a slightly different facing is not equal to the
    // first.
    int ExecuteCommandLocation(int command, int argumentCount);
    int ExecuteCommandLocationAccess(int command, int argumentCount);
    // A talent in a stack cell is structure number 3, and comparing two goes through
    // CScriptTalent::Equals, not through the address of the objects.
    int ExecuteCommandTalent(int command, int argumentCount);
    int ExecuteCommandTalentAccess(int command, int argumentCount);
    int ExecuteCommandGetIsTalentValid(int command, int argumentCount);
    int ExecuteCommandGetIsTimeOfDay(int command, int argumentCount);
    // The clock belongs to the world server, which is null on a machine without a world, so the
    // pointer has to be tested before the time is read. Setting the time needs the same test.
    int ExecuteCommandGetTime(int command, int argumentCount);
    int ExecuteCommandSetTime(int command, int argumentCount);

    // Movement, following, jumping and facing of the caller.
    int ExecuteCommandMoveToPoint(int command, int argumentCount);
    int ExecuteCommandMoveToObject(int command, int argumentCount);
    int ExecuteCommandActionMoveAwayFromLocation(int command, int argumentCount);
    int ExecuteCommandMoveAwayFromObject(int command, int argumentCount);
    int ExecuteCommandActionFollowObject(int command, int argumentCount);
    int ExecuteCommandActionFollowLeader(int command, int argumentCount);
    int ExecuteCommandActionFollowOwner(int command, int argumentCount);
    int ExecuteCommandActionRandomWalk(int command, int argumentCount);
    int ExecuteCommandActionJumpToPoint(int command, int argumentCount);
    int ExecuteCommandActionJumpToObject(int command, int argumentCount);
    int ExecuteCommandSetFacing(int command, int argumentCount);
    int ExecuteCommandFaceObjectAwayFromObject(int command, int argumentCount);

    // Combat, power, talent, touch-attack and item actions.
    int ExecuteCommandAttack(int command, int argumentCount);
    // ValidCallerCreature is stricter than CallerObject: it gives null for a caller that is not a
    // creature and also when the caller-valid flag is not 1. Code that casts the caller to a
    // creature itself would lose that second test.
    int ExecuteCommandCutsceneAttack(int command, int argumentCount);
    int ExecuteCommandCutsceneMove(int command, int argumentCount);
    int ExecuteCommandCancelCombat(int command, int argumentCount);
    int ExecuteCommandSetFakeCombatState(int command, int argumentCount);
    int ExecuteCommandSurrenderToEnemies(int command, int argumentCount);
    int ExecuteCommandCastSpell(int command, int argumentCount);
    int ExecuteCommandActionUseFeat(int command, int argumentCount);
    int ExecuteCommandActionUseSkill(int command, int argumentCount);
    int ExecuteCommandActionUseTalent(int command, int argumentCount);
    int ExecuteCommandDoTouchAttack(int command, int argumentCount);
    int ExecuteCommandEquipItem(int command, int argumentCount);
    int ExecuteCommandUnequipItem(int command, int argumentCount);
    int ExecuteCommandActionEquipMostDamagingMelee(int command, int argumentCount);
    int ExecuteCommandActionEquipMostDamagingRanged(int command, int argumentCount);
    int ExecuteCommandActionEquipMostEffectiveArmor(int command, int argumentCount);
    int ExecuteCommandActionSwitchWeapons(int command, int argumentCount);
    int ExecuteCommandPickUpItem(int command, int argumentCount);
    int ExecuteCommandPutDownItem(int command, int argumentCount);
    int ExecuteCommandActionExchangeItem(int command, int argumentCount);
    int ExecuteCommandCreatureFlourishWeapon(int command, int argumentCount);
    int ExecuteCommandGetCombatActionPending(int command, int argumentCount);
    int ExecuteCommandGetUserActionsPending(int command, int argumentCount);
    // Effect constructors: each builds one new effect and pushes it.
    // EffectSimple serves the constructors that take at most one integer
    // into integer 0; each pair of increase and decrease commands shares one
    // handler.
    int ExecuteCommandEffectSimple(int command, int argumentCount);
    // An effect in a stack cell is structure number 0, copied through CopyEffect and compared by
    // m_nID. Where an increase and a decrease command share a handler, the arguments can look the
    // same, and the command id is what tells a bonus from a penalty.
    int ExecuteCommandEffectComplex(int command, int argumentCount);
    int ExecuteCommandEffectDamage(int command, int argumentCount);
    int ExecuteCommandEffectAbility(int command, int argumentCount);
    int ExecuteCommandEffectDamageResistance(int command, int argumentCount);
    int ExecuteCommandEffectArmorClass(int command, int argumentCount);
    int ExecuteCommandEffectSavingThrow(int command, int argumentCount);
    int ExecuteCommandEffectAttack(int command, int argumentCount);
    int ExecuteCommandEffectDamageReduction(int command, int argumentCount);
    int ExecuteCommandEffectDamageModifier(int command, int argumentCount);
    int ExecuteCommandEffectSpellImmunity(int command, int argumentCount);
    int ExecuteCommandEffectPsiJump(int command, int argumentCount);
    int ExecuteCommandEffectAreaEffect(int command, int argumentCount);
    int ExecuteCommandEffectVisualEffect(int command, int argumentCount);
    // This command works on effects that already exist. The arguments arrive in the order of the
    // script's list, so the first pop gives the first effect; swapping the pops would swap the
    // two.
    int ExecuteCommandEffectLinkEffects(int command, int argumentCount);
    int ExecuteCommandEffectBeam(int command, int argumentCount);
    int ExecuteCommandEffectPsiPushTargeted(int command, int argumentCount);
    int ExecuteCommandEffectImmunity(int command, int argumentCount);
    int ExecuteCommandEffectDamageImmunity(int command, int argumentCount);
    int ExecuteCommandEffectSkill(int command, int argumentCount);
    int ExecuteCommandEffectHitPointChangeWhenDying(int command, int argumentCount);
    int ExecuteCommandEffectInvisibility(int command, int argumentCount);
    int ExecuteCommandEffectConcealment(int command, int argumentCount);
    int ExecuteCommandEffectSpellLevelAbsorption(int command, int argumentCount);
    int ExecuteCommandEffectModifyAttacks(int command, int argumentCount);
    int ExecuteCommandEffectDamageShield(int command, int argumentCount);
    int ExecuteCommandEffectGlowbladeThrow(int command, int argumentCount);

    // Effects on objects: applying, removing, walking an object's effects,
    // reading and changing effects, immunity queries, video effects.
    int ExecuteCommandApplyEffectOnObject(int command, int argumentCount);
    int ExecuteCommandApplyEffectAtPoint(int command, int argumentCount);
    int ExecuteCommandClearAllEffects(int command, int argumentCount);
    int ExecuteCommandRemoveEffect(int command, int argumentCount);
    int ExecuteCommandGetEffect(int command, int argumentCount);
    int ExecuteCommandIsEffectValid(int command, int argumentCount);
    int ExecuteCommandGetEffectDurationType(int command, int argumentCount);
    int ExecuteCommandGetEffectSubType(int command, int argumentCount);
    int ExecuteCommandGetEffectCreator(int command, int argumentCount);
    int ExecuteCommandGetEffectType(int command, int argumentCount);
    int ExecuteCommandGetEffectSpellId(int command, int argumentCount);
    int ExecuteCommandGetHasSpellEffect(int command, int argumentCount);
    int ExecuteCommandGetHasFeatEffect(int command, int argumentCount);
    int ExecuteCommandGetIsImmune(int command, int argumentCount);
    int ExecuteCommandGetIsLinkImmune(int command, int argumentCount);
    int ExecuteCommandGetIsDebilitated(int command, int argumentCount);
    int ExecuteCommandGetIsPoisoned(int command, int argumentCount);
    int ExecuteCommandSetEffectIcon(int command, int argumentCount);
    int ExecuteCommandSetSubType(int command, int argumentCount);
    int ExecuteCommandVersusEffect(int command, int argumentCount);
    int ExecuteCommandEnableVideoEffect(int command, int argumentCount);
    int ExecuteCommandDisableVideoEffect(int command, int argumentCount);

    // Sound, music, movies and the camera: an area's music and ambience,
    // sound objects, one-shot sounds, the music volume, movies, rumble,
    // camera mode and facing, fades, speed blur and room animations.
    int ExecuteCommandMusicBackground(int command, int argumentCount);
    int ExecuteCommandMusicBattle(int command, int argumentCount);
    // AreaAmbientSound turns an area id into its music and ambience and gives null for any other
    // object, so a script that passes a creature or a door has to end without touching the result.
    int ExecuteCommandAmbientSound(int command, int argumentCount);
    int ExecuteCommandGetAreaTrack(int command, int argumentCount);
    // The client's SetMusicVolume takes 0.0 to 1.0, and its save argument of 1 makes the value the
    // lasting volume of the group. The call is null without a client and needs a test first.
    int ExecuteCommandSetMusicVolume(int command, int argumentCount);
    int ExecuteCommandUnlockAllMusic(int command, int argumentCount);
    int ExecuteCommandPlaySound(int command, int argumentCount);
    int ExecuteCommandSoundObjectCommand(int command, int argumentCount);
    int ExecuteCommandSoundObjectGet(int command, int argumentCount);
    // The client's PlayMovie returns when the movie has ended, so a handler that calls it holds up
    // the game thread, and with it the script, for that long.
    int ExecuteCommandPlayMovie(int command, int argumentCount);
    // The client has separate calls for adding to the queue and for playing it, so movies have to
    // be queued before the queue is started.
    int ExecuteCommandQueueMovie(int command, int argumentCount);
    int ExecuteCommandPlayMovieQueue(int command, int argumentCount);
    // Without a client the answer is 0. That keeps a script that waits for the end of a movie from
    // waiting for one that cannot start.
    int ExecuteCommandIsMoviePlaying(int command, int argumentCount);
    // The client has one call to start a pattern and another to stop it. Both take the pattern
    // number and count as 0 when no client is there.
    int ExecuteCommandRumblePattern(int command, int argumentCount);
    int ExecuteCommandSetCameraMode(int command, int argumentCount);
    int ExecuteCommandSetCameraLocation(int command, int argumentCount);
    // The client's StartGlobalFade takes 1 to fade in and 0 to fade out. With a delay of 1 second
    // and a duration of 2 the screen stays as it is for the first second, is halfway at second 2
    // and finished at second 3.
    int ExecuteCommandSetFade(int command, int argumentCount);
    // The client wants the ratio, when one is given, before the effect is switched on, so that the
    // blur does not start with the ratio of an earlier use.
    int ExecuteCommandSetSpeedBlurEffect(int command, int argumentCount);
    // The client's call takes the animation as 16 bits, while a script integer has 32. Values must
    // stay within 0 to 65535, as 65537 would arrive as 1.
    int ExecuteCommandPlayRoomAnimation(int command, int argumentCount);

    // GUI, messages and feedback: message and datapad boxes, feedback and
    // floating text, panel requests, tutorial windows, level-up and demo
    // screens, map pins, the status summary and the credits.
    int ExecuteCommandDisplayMessageBox(int command, int argumentCount);
    // The client's datapad box pauses the game until it is closed, but the call itself gives
    // nothing back, so a script cannot learn from it when the player has finished reading.
    int ExecuteCommandDisplayDatapad(int command, int argumentCount);
    // The client's SetFeedbackInfo expects a server object id and finds the client twin itself. An
    // id already translated to the client would miss its object, and an object without a twin
    // shows nothing.
    int ExecuteCommandDisplayFeedBackText(int command, int argumentCount);
    int ExecuteCommandFloatingText(int command, int argumentCount);
    int ExecuteCommandSendMessageToPC(int command, int argumentCount);
    int ExecuteCommandPopUpGUIPanel(int command, int argumentCount);
    // The setting is one bit of the word that holds the client's option switches, so changing it
    // must leave the other bits as they are.
    int ExecuteCommandSetTutorialWindowsEnabled(int command, int argumentCount);
    // The client takes the window number as 8 bits, so 256 would arrive as window 0.
    int ExecuteCommandShowTutorialWindow(int command, int argumentCount);
    // The client's call gives back a number, and 0 stands for it when no client is installed.
    int ExecuteCommandShowLevelUpGUI(int command, int argumentCount);
    int ExecuteCommandShowDemoScreen(int command, int argumentCount);
    int ExecuteCommandSetMapPinEnabled(int command, int argumentCount);
    int ExecuteCommandSuppressStatusSummaryEntry(int command, int argumentCount);
    int ExecuteCommandStartCreditSequence(int command, int argumentCount);
    // Answers 0 when no client is there, so a script that polls for the end of the credits goes on
    // at once.
    int ExecuteCommandIsCreditSequenceInProgress(int command, int argumentCount);

    // Mini-games (stored by InitializeQVMGCommands) and the card game.
    int ExecuteCommandOzmPostString(int command, int argumentCount);
    // The mini-game handlers are stored by the second pass over the command table, from rows whose
    // set is MINIGAME. A row put in the main set by mistake would still work after
    // InitializeCommands, but InitializeQVMGCommands would no longer store it.
    int ExecuteCommandQVMG_GetLastEvent(int command, int argumentCount);
    // The client supplies the running mini-game and its object array through GetMiniGame and
    // GetMGOArray. Either can be missing, because no client is installed or no mini-game runs, so
    // both the call and what it gives back need a test before use.
    int ExecuteCommandQVMG_GetObjectByName(int command, int argumentCount);
    int ExecuteCommandQVMG_PlayAnimation(int command, int argumentCount);
    int ExecuteCommandQVMG_GetObjectName(int command, int argumentCount);
    int ExecuteCommandQVMG_IsKind(int command, int argumentCount);
    int ExecuteCommandQVMG_GetPlayer(int command, int argumentCount);
    int ExecuteCommandQVMG_GetCount(int command, int argumentCount);
    int ExecuteCommandQVMG_GetListObject(int command, int argumentCount);
    int ExecuteCommandQVMG_DestroyMiniGameObject(int command, int argumentCount);
    int ExecuteCommandQVMG_GetLastBullet(int command, int argumentCount);
    int ExecuteCommandQVMG_GetLastHitObject(int command, int argumentCount);
    int ExecuteCommandQVMG_GetLastBulletHitPart(int command, int argumentCount);
    int ExecuteCommandQVMG_GetLastHPChange(int command, int argumentCount);
    int ExecuteCommandQVMG_DefaultReaction(int command, int argumentCount);
    int ExecuteCommandQVMG_GetFollowerInteger(int command, int argumentCount);
    int ExecuteCommandQVMG_SetFollowerInteger(int command, int argumentCount);
    int ExecuteCommandQVMG_GetFollowerFloat(int command, int argumentCount);
    int ExecuteCommandQVMG_SetFollowerFloat(int command, int argumentCount);
    int ExecuteCommandQVMG_StartInvulnerability(int command, int argumentCount);
    int ExecuteCommandQVMG_GetFollowerPosition(int command, int argumentCount);
    int ExecuteCommandQVMG_GetTrackPosition(int command, int argumentCount);
    int ExecuteCommandQVMG_GetSound(int command, int argumentCount);
    int ExecuteCommandQVMG_SetSound(int command, int argumentCount);
    int ExecuteCommandQVMG_GunBankGet(int command, int argumentCount);
    int ExecuteCommandQVMG_GunBankSet(int command, int argumentCount);
    int ExecuteCommandQVMG_GetPlayerVector(int command, int argumentCount);
    int ExecuteCommandQVMG_SetPlayerVector(int command, int argumentCount);
    int ExecuteCommandQVMG_GetPlayerFloat(int command, int argumentCount);
    int ExecuteCommandQVMG_SetPlayerFloat(int command, int argumentCount);
    int ExecuteCommandQVMG_GetCameraClip(int command, int argumentCount);
    int ExecuteCommandQVMG_SetCameraClipping(int command, int argumentCount);
    int ExecuteCommandQVMG_GetLateralAccelPerSec(int command, int argumentCount);
    int ExecuteCommandQVMG_SetLateralAccelPerSec(int command, int argumentCount);
    int ExecuteCommandQVMG_GetSkimmerUpgrade(int command, int argumentCount);
    int ExecuteCommandQVMG_SetFollowerPosition(int command, int argumentCount);
    int ExecuteCommandQVMG_SetJumpSpeed(int command, int argumentCount);
    int ExecuteCommandQVMG_PlayerApplyForce(int command, int argumentCount);
    // The client's StartDorvinGame takes the name of an end script and returns nothing. The
    // outcome is therefore not known when this command ends; the end script has to ask for it.
    int ExecuteCommandPlayDorvin(int command, int argumentCount);
    // The other half of PlayDorvin: it reads the client's last result, with 0 standing in when
    // there is no client.
    int ExecuteCommandGetLastDorvinResult(int command, int argumentCount);

    // Party and companion commands.
    int ExecuteCommandAddAvailableNPCByObject(int command, int argumentCount);
    int ExecuteCommandAddAvailableNPCByTemplate(int command, int argumentCount);
    int ExecuteCommandAddAvailablePUPByObject(int command, int argumentCount);
    int ExecuteCommandAddAvailablePUPByTemplate(int command, int argumentCount);
    int ExecuteCommandRemoveAvailableNPC(int command, int argumentCount);
    int ExecuteCommandIsAvailableNPC(int command, int argumentCount);
    int ExecuteCommandGetNPCSelectability(int command, int argumentCount);
    int ExecuteCommandSetNPCSelectability(int command, int argumentCount);
    int ExecuteCommandSetAvailableNPCID(int command, int argumentCount);
    int ExecuteCommandAssignPUP(int command, int argumentCount);
    int ExecuteCommandAddPartyMember(int command, int argumentCount);
    int ExecuteCommandAddPartyPuppet(int command, int argumentCount);
    // LeaveParty takes a companion slot, not an object id, and answers 1 only if the companion was
    // in the active party. It updates both sides, so clearing one of them by hand would leave
    // server and client with different parties.
    int ExecuteCommandRemovePartyMember(int command, int argumentCount);
    int ExecuteCommandRemoveNPCFromPartyToBase(int command, int argumentCount);
    int ExecuteCommandAddToParty(int command, int argumentCount);
    int ExecuteCommandRemoveFromParty(int command, int argumentCount);
    int ExecuteCommandIsObjectPartyMember(int command, int argumentCount);
    int ExecuteCommandGetPartyMemberCount(int command, int argumentCount);
    int ExecuteCommandGetPartyMemberByIndex(int command, int argumentCount);
    int ExecuteCommandGetPartyLeader(int command, int argumentCount);
    int ExecuteCommandGetIsPartyLeader(int command, int argumentCount);
    // The client knows its leader by slot. GetClientPartyIndex gives -1 for an object outside the
    // client party, and that must not be passed on to SetClientPartyLeader as if it were a slot.
    int ExecuteCommandSetPartyLeader(int command, int argumentCount);
    int ExecuteCommandGetIsPuppet(int command, int argumentCount);
    int ExecuteCommandGetPUPOwner(int command, int argumentCount);
    // SpawnAtLocation pops the slot and the location itself. A handler that uses it must not pop
    // them first, or the helper would find the stack two values short and fail.
    int ExecuteCommandSpawnAvailableNPC(int command, int argumentCount);
    // The same helper covers puppets when it is called with true, so a change to how companions
    // are placed applies to puppets as well.
    int ExecuteCommandSpawnAvailablePUP(int command, int argumentCount);
    int ExecuteCommandSaveNPCState(int command, int argumentCount);
    int ExecuteCommandSaveNPCByObject(int command, int argumentCount);
    int ExecuteCommandSavePUPByObject(int command, int argumentCount);
    int ExecuteCommandRebuildPartyTable(int command, int argumentCount);
    int ExecuteCommandSwitchPlayerCreature(int command, int argumentCount);
    int ExecuteCommandGetIsPlayerMadeCharacter(int command, int argumentCount);
    int ExecuteCommandGetPartyAIStyle(int command, int argumentCount);
    int ExecuteCommandSetPartyAIStyle(int command, int argumentCount);
    int ExecuteCommandGetNPCAIStyle(int command, int argumentCount);
    int ExecuteCommandSetNPCAIStyle(int command, int argumentCount);
    int ExecuteCommandSetFormation(int command, int argumentCount);
    int ExecuteCommandGetSoloMode(int command, int argumentCount);
    int ExecuteCommandSetSoloMode(int command, int argumentCount);
    int ExecuteCommandInfluence(int command, int argumentCount);
    int ExecuteCommandGetGalaxyMapPlanetAvailable(int command, int argumentCount);
    int ExecuteCommandSetGalaxyMapPlanetAvailable(int command, int argumentCount);
    int ExecuteCommandGetGalaxyMapPlanetSelectable(int command, int argumentCount);
    int ExecuteCommandSetGalaxyMapPlanetSelectable(int command, int argumentCount);
    int ExecuteCommandGetGalaxyMapSelectedPlanet(int command, int argumentCount);
    int ExecuteCommandShowGalaxyMapGui(int command, int argumentCount);
    // The selection screen can start a script too, and the value for it goes into the same
    // g_nRunScriptVar that ExecuteScript uses. Whichever stored last is what GetRunScriptVar
    // reads.
    int ExecuteCommandShowPartySelection(int command, int argumentCount);
    int ExecuteCommandGetPCLevellingUp(int command, int argumentCount);
    int ExecuteCommandExportAllCharacters(int command, int argumentCount);
    int ExecuteCommandSetInputClass(int command, int argumentCount);

    // Object searches. GetNearestObject serves 38 and 226 to 229; the First
    // and Next commands of shapes, persistent objects and areas share a
    // handler each, as do the 2D and 3D distances and seen and heard.
    int ExecuteCommandGetNearestObject(int command, int argumentCount);
    // First and Next arrive at the same code and differ by id. Each call returns to the script in
    // between, so the place the walk has reached has to be kept somewhere that outlives the
    // handler.
    int ExecuteCommandGetObjectInShape(int command, int argumentCount);
    // Handles its First and Next commands in one function too. A Next without a First before it
    // has no walk to continue and needs an answer of its own.
    int ExecuteCommandGetInPersistentObject(int command, int argumentCount);
    int ExecuteCommandGetObjectInArea(int command, int argumentCount);
    int ExecuteCommandGetObjectByTag(int command, int argumentCount);
    int ExecuteCommandGetWaypointByTag(int command, int argumentCount);
    int ExecuteCommandGetWaypointByTrigger(int command, int argumentCount);
    // Anything that searches through NearestObjectSearch counts matches from 1 and gets 0x7F000000
    // when there are fewer than it asked for, so the result has to be compared with that id and
    // not with 0.
    int ExecuteCommandGetNearestMine(int command, int argumentCount);
    int ExecuteCommandGetRandomDestination(int command, int argumentCount);
    int ExecuteCommandHasLineOfSight(int command, int argumentCount);
    // Serves the 2D and the 3D command, which differ in whether height counts. For objects 3, 4
    // and 12 apart along x, y and z the answer is 5 in 2D and 13 in 3D.
    int ExecuteCommandGetDistanceBetween(int command, int argumentCount);
    // Works from two location structures instead of two objects, with the same split into 2D and
    // 3D by command id.
    int ExecuteCommandGetDistanceBetweenLocations(int command, int argumentCount);
    int ExecuteCommandGetDistanceToObject(int command, int argumentCount);
    // Seen and heard share this code. They are separate questions, so the command id has to select
    // which of the two is looked up.
    int ExecuteCommandGetObjectVisibility(int command, int argumentCount);
    int ExecuteCommandGetObjectType(int command, int argumentCount);

    // Objects, the module and areas: creating and destroying objects,
    // names, module records and moves, game switches and area properties.
    // ModuleAccessObject serves 52, 291, 410 and 419; the encounter getters
    // and setters share one handler each.
    int ExecuteCommandCreateObject(int command, int argumentCount);
    // Other code goes on holding the id of an object after it is gone. Lookups by id can give
    // null, and CQVNearestObjectSearch skips such entries, so an id should be looked up again each
    // time instead of keeping a pointer.
    int ExecuteCommandDestroyObject(int command, int argumentCount);
    int ExecuteCommandGetArea(int command, int argumentCount);
    int ExecuteCommandGetModule(int command, int argumentCount);
    int ExecuteCommandGetModuleNameFile(int command, int argumentCount);
    int ExecuteCommandGetModuleNameServer(int command, int argumentCount);
    // Four commands, 52, 291, 410 and 419, end up here, each asking for a different object, so a
    // new id needs its own branch as well as its row in the table.
    int ExecuteCommandModuleAccessObject(int command, int argumentCount);
    int ExecuteCommandModuleAccessEntryLocation(int command, int argumentCount);
    int ExecuteCommandGetName(int command, int argumentCount);
    int ExecuteCommandGetTag(int command, int argumentCount);
    int ExecuteCommandGetAOEObjectCreator(int command, int argumentCount);
    int ExecuteCommandStartNewModule(int command, int argumentCount);
    // The client's SetEndGamePending chooses the ending by the delay: with one it shows the death
    // message, with none it returns to the main menu. A delay of 0 is therefore a choice and not
    // just a shorter wait.
    int ExecuteCommandEndGame(int command, int argumentCount);
    int ExecuteCommandDoSinglePlayerAutoSave(int command, int argumentCount);
    int ExecuteCommandPauseGame(int command, int argumentCount);
    // Asking has a side effect: it sets g_bShipBuild, which is never reset, so the flag shows for
    // the rest of the run that some script has asked.
    int ExecuteCommandShipBuild(int command, int argumentCount);
    int ExecuteCommandRevealMap(int command, int argumentCount);
    int ExecuteCommandExploreAreaForPlayer(int command, int argumentCount);
    int ExecuteCommandDisableMap(int command, int argumentCount);
    int ExecuteCommandSetForfeitConditions(int command, int argumentCount);
    int ExecuteCommandSetReturnStrref(int command, int argumentCount);
    // The client call takes the server's area and colours it through its client twin, with each
    // component from 0.0 to 1.0. A colour given as 0 to 255 has to be divided by 255 first, so 51
    // becomes 0.2.
    int ExecuteCommandSetAreaFogColor(int command, int argumentCount);
    // The client's weather strength runs from 0.0 to 100.0, unlike the fog colour's 0.0 to 1.0.
    // Half strength is 50.0, and 0.5 would hardly show. Type 1 stands for rain.
    int ExecuteCommandEnableRain(int command, int argumentCount);
    int ExecuteCommandSetAreaTransitionBMP(int command, int argumentCount);
    int ExecuteCommandGetAreaUnescapable(int command, int argumentCount);
    int ExecuteCommandSetAreaUnescapable(int command, int argumentCount);
    int ExecuteCommandGetRestrictMode(int command, int argumentCount);
    int ExecuteCommandSetRestrictMode(int command, int argumentCount);
    int ExecuteCommandSetDisableTransit(int command, int argumentCount);
    int ExecuteCommandPlayVisualAreaEffect(int command, int argumentCount);
    int ExecuteCommandEnableRendering(int command, int argumentCount);
    int ExecuteCommandSetOrientOnClick(int command, int argumentCount);
    // One handler reads the different encounter values and chooses by command id. A value added
    // here normally needs its counterpart in SetEncounterData.
    int ExecuteCommandGetEncounterData(int command, int argumentCount);
    int ExecuteCommandSetEncounterData(int command, int argumentCount);

    // Locks, traps and mines of doors, placeables and triggers, and a
    // placeable's light. GetLockInfo serves 537 to 541, GetMineInfo 527 to
    // 536, 550 and 555.
    int ExecuteCommandGetLocked(int command, int argumentCount);
    int ExecuteCommandSetLocked(int command, int argumentCount);
    // Five ids in a row, 537 to 541, each read a different property of a lock, so their order in
    // the command table and the branches in this handler have to match.
    int ExecuteCommandGetLockInfo(int command, int argumentCount);
    int ExecuteCommandGetIsOpen(int command, int argumentCount);
    int ExecuteCommandTessaryHackCloseDoor(int command, int argumentCount);
    // DisarmTrap only queues the disarming on the caller. A mine is therefore still set when the
    // command that asked for it returns, and a script that checks at once still finds it.
    int ExecuteCommandGetIsMined(int command, int argumentCount);
    // Serves twelve ids, but not in one run: 527 to 536, then 550 and 555. A test for a range from
    // the first to the last would also take in the lock commands 537 to 541 and the door commands
    // 546 and 547.
    int ExecuteCommandGetMineInfo(int command, int argumentCount);
    int ExecuteCommandSpawnMine(int command, int argumentCount);
    int ExecuteCommandDetonateMine(int command, int argumentCount);
    int ExecuteCommandGetOwnerDemolitionsSkill(int command, int argumentCount);
    int ExecuteCommandGetPlaceableIllumination(int command, int argumentCount);
    int ExecuteCommandSetPlaceableIllumination(int command, int argumentCount);

    // The nearest-object search with its buffers, made on first use.
    CQVNearestObjectSearch* NearestObjectSearch();

private:
    // The script's caller as a server object; null.
    CQVSObject* CallerObject();
    // Pops an optional trailing int that the script passed and drops it.
    int PopIgnoredInteger();
    // The music and ambience of the area with the id; null for any other object.
    CQVSAmbientSound* AreaAmbientSound(uint32_t id);
    // A placed server object (not the module or an area); null.
    CQVSObject* PlacedObject(uint32_t id);
    // The caller as a creature when the caller-valid flag is 1; null.
    CQVSCreature* ValidCallerCreature();
    // The companion of the slot leaves the active party and is marked out
    // of it on both sides; 1 when it was in it.
    int LeaveParty(int slot);
    // Pops a slot and a location and spawns the slot's companion or puppet there.
    int SpawnAtLocation(bool puppet);
    // Queues the disarm of a mine, or of a trapped door or placeable, from the caller.
    void DisarmTrap(CQVSObject* object);
    // A new object of a CreateObject type from the template, placed in the
    // module's current area at the location; the invalid id for another type
    // or a template that does not load.
    uint64_t CreateObjectOfType(int32_t type, const CResRef& name, const CScriptLocation& location, int32_t appear);
};

// The value ExecuteScript with a third argument and the party selection
// screen store for the script they start; read by GetRunScriptVar and never
// reset.
extern int32_t g_nRunScriptVar;

// Set once a script asks whether this is a shipped build; never reset.
extern int32_t g_bShipBuild;
