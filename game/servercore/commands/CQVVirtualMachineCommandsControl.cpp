// Script control commands: deferred actions (assigned, delayed and queued
// script code), nested script runs and their parameters, the listen-pattern
// matches of the caller, the game clock, positions and locations, and
// talents.
#include <cmath>
#include <cstdint>

#include "CGameObject.h"
#include "CQVFeat.h"
#include "CQVRules.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSDoor.h"
#include "CQVSEncounter.h"
#include "CQVSModule.h"
#include "CQVSObject.h"
#include "CQVSObjectActionHandlers.h"
#include "CQVSPlaceable.h"
#include "CQVSTrigger.h"
#include "CQVSpell.h"
#include "CQVSpellArray.h"
#include "CQVVirtualMachineCommands.h"
#include "CQelDebug.h"
#include "CScriptLocation.h"
#include "CScriptTalent.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CServerQelAppServices.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineScript.h"
#include "CWorldTimer.h"
#include "CommandPush.h"
#include "DeferredDelay.h"
#include "QelNames.h"

namespace {

using commandpush::PushInteger;
using commandpush::PushObject;
using commandpush::PushResult;

// Start value of every popped object id, and the target passed to RunScript when a script is to
// run without one.
const uint32_t kControlInvalid = CVirtualMachineCmdImplementer::kInvalidObjectId;
// 180 divided by pi in float precision, applied by FacingOf to the result of atan2.
const float kRadiansToDegrees = 57.2957763671875f;
// pi divided by 180 to about eight digits, held as a double so that ExecuteCommandLocation works
// out sine and cosine in double precision before narrowing.
const double kDegreesToRadians = 0.01745329238474369;
const int kCommandGetTimeMinute = 17;
const int kCommandGetTimeSecond = 18;
const int kCommandGetTimeMillisecond = 19;
const int kCommandLocationGetFacing = 225;
const int kCommandTalentFromFeat = 302;
const int kCommandTalentFromSkill = 303;
const int kCommandTalentGetId = 363;
const int kCommandTalentGetCategory = 735;
const int kFirstTimeOfDayCommand = 405;  // 405 day, 406 night, 407 dawn, 408 dusk
// Values of CScriptTalent's m_nType. Skills use 2, written out in ExecuteCommandTalent, and -1
// marks a talent that is not valid.
const int kTalentFeat = 1;
const int kTalentSpell = 0;

int PushFloat(float value) { return PushResult(g_pVirtualMachine->StackPushFloat(value)); }

int PushLocation(CScriptLocation& location) {
    return PushResult(
        g_pVirtualMachine->StackPushEngineStructure(CQVVirtualMachineCommands::STRUCTURE_LOCATION, &location));
}

// A placed object: anything but the module or an area.
bool IsPlaced(const CGameObject* object) {
    // Rests on the order of the object type values: the module and area types must not sort above
    // OBJECT_TYPE_AREA, and every placed type must. A new type has to be numbered with this in
    // mind.
    return object != nullptr && object->m_nObjectType > CGameObject::OBJECT_TYPE_AREA;
}

// The facing in degrees of an orientation's x and y, -180 to 180.
float FacingOf(const Vector& orientation) {
    // x 1, y 0 gives 0 degrees; x 0, y 1 gives 90; x 0, y -1 gives -90. A zero vector gives 0, so
    // it looks the same as facing along x.
    return static_cast<float>(std::atan2(orientation.y, orientation.x)) * kRadiansToDegrees;
}

// Takes the stored script code off the stack. From here on the command that called this must
// either hand the situation on to an event or action, or give it to DropSituation; doing neither
// leaks it.
CVirtualMachineScript* TakeSituation() {
    CVirtualMachineScript* situation = nullptr;
    g_pVirtualMachine->StackPopCommand(&situation);
    return situation;
}

// For the paths where nobody takes the situation over. It must not be called once the situation
// has been queued, since the event or action then still needs it.
void DropSituation(CVirtualMachineScript* situation) {
    g_pVirtualMachine->DeleteScriptSituation(situation);
}

}  // namespace

// One value shared by all scripts, not one per run. ExecuteCommandExecuteScript sets it when given
// a third argument, and it then keeps that value, so a later run started with two arguments still
// reads the old one.
int32_t g_nRunScriptVar = 0;

// Does not run the code here: it queues it as an event with no delay on the target, which runs it
// as its own. A target that cannot be found drops the code, and the calling script goes on without
// an error.
int CQVVirtualMachineCommands::ExecuteCommandAssignCommand(int, int) {
    uint32_t targetId = kControlInvalid;
    if (!g_pVirtualMachine->StackPopObject(&targetId)) {
        return kPopFailed;
    }
    // Popped before the checks so that the stack is left the same on every path, even when the
    // code is then dropped.
    CVirtualMachineScript* situation = TakeSituation();
    CServerAIMaster* master = m_pServerApp != nullptr ? m_pServerApp->m_pServerAIMaster : nullptr;
    if (master == nullptr || m_pServerApp->GetGameObject(targetId) == nullptr) {
        DropSituation(situation);
        return 0;
    }
    // The event names the current caller as its source and the target as the object to act; after
    // this call the situation belongs to the event.
    master->AddEventDeltaTime(0, 0, GetCurrentCaller(), targetId, CServerAIMaster::EVENT_TIMED_EVENT, situation);
    return 0;
}

// Queues the code back on the object that asked for the delay, so the caller is both source and
// target of the event. That is why the caller itself must exist, while ExecuteCommandAssignCommand
// checks only its target.
int CQVVirtualMachineCommands::ExecuteCommandDelayCommand(int, int) {
    float seconds = 0.0f;
    if (!g_pVirtualMachine->StackPopFloat(&seconds)) {
        return kPopFailed;
    }
    CVirtualMachineScript* situation = TakeSituation();
    const uint32_t caller = GetCurrentCaller();
    CServerAIMaster* master = m_pServerApp != nullptr ? m_pServerApp->m_pServerAIMaster : nullptr;
    CWorldTimer* timer = m_pServerApp != nullptr ? m_pServerApp->m_pWorldTimer : nullptr;
    if (master == nullptr || timer == nullptr || caller == kControlInvalid ||
        m_pServerApp->GetGameObject(caller) == nullptr) {
        DropSituation(situation);
        return 0;
    }
    unsigned today = 0;
    unsigned now = 0;
    timer->GetWorldTime(&today, &now);
    // The queue counts in days and milliseconds, so the seconds are split using the world's own
    // day length, which can differ from a real day. Only the day of the world time read above goes
    // into the split.
    const DeferredDelay delay = SplitDelay(seconds, timer->m_nDayLengthMs, today);
    master->AddEventDeltaTime(delay.m_nDays, delay.m_nMilliseconds, caller, caller, CServerAIMaster::EVENT_TIMED_EVENT,
                              situation);
    return 0;
}

// Puts the code among the caller's own actions instead of in the event queue of the AI master.
// There is no target argument, so the situation is all this command pops.
int CQVVirtualMachineCommands::ExecuteCommandActionDoCommand(int, int) {
    CVirtualMachineScript* situation = TakeSituation();
    CQVSObject* caller = CallerObject();
    if (caller == nullptr) {
        DropSituation(situation);
        return 0;
    }
    CQVSObjectActionHandlers::AddDoCommandAction(caller, situation);
    return 0;
}

// Runs another script from within this one. Whatever RunScript answers is not looked at, so the
// calling script carries on even if the other one did not run.
int CQVVirtualMachineCommands::ExecuteCommandExecuteScript(int, int argumentCount) {
    CQelString script;
    uint32_t targetId = kControlInvalid;
    if (!g_pVirtualMachine->StackPopString(&script) || !g_pVirtualMachine->StackPopObject(&targetId)) {
        return kPopFailed;
    }
    // The optional integer is popped before the script name is judged, which keeps the stack right
    // when the name is refused. It also means the shared value changes even if no script runs.
    if (argumentCount >= 3) {
        int32_t value = 0;
        if (!g_pVirtualMachine->StackPopInteger(&value)) {
            return kPopFailed;
        }
        g_nRunScriptVar = value;
    }
    // An empty name is a quiet no-op; tested ahead of the name check so that it writes no warning
    // to the log.
    if (script.CStr()[0] == '\0') {
        return 0;
    }
    // Only a well-formed resource name may go on to RunScript; any other is logged and skipped
    // without stopping the calling script.
    if (!QelIsResourceName(script)) {
        CQelDebug::Warning(__LINE__, __FILE__, "ExecuteScript: refused a script name that is no resource name");
        return 0;
    }
    // The target is used only while m_bValidObjectRunScript is 1. Otherwise the script runs with
    // the invalid id and a 0 flag, and the popped target has no effect.
    if (m_bValidObjectRunScript == 1) {
        g_pVirtualMachine->RunScript(script, targetId, 1);
    } else {
        g_pVirtualMachine->RunScript(script, kControlInvalid, 0);
    }
    return 0;
}

int CQVVirtualMachineCommands::ExecuteCommandGetRunScriptVar(int, int) {
    return PushInteger(g_nRunScriptVar);
}

int CQVVirtualMachineCommands::ExecuteCommandGetScriptParameter(int, int) {
    int32_t index = 0;
    if (!g_pVirtualMachine->StackPopInteger(&index)) {
        return kPopFailed;
    }
    return PushInteger(g_pVirtualMachine->GetScriptParameter(index));
}

int CQVVirtualMachineCommands::ExecuteCommandGetScriptStringParameter(int, int) {
    // Unlike the integer parameters there is a single string parameter, so no index is popped.
    return PushResult(g_pVirtualMachine->StackPushString(g_pVirtualMachine->GetScriptStringParameter()));
}

int CQVVirtualMachineCommands::ExecuteCommandSetFadeUntilScript(int, int) {
    // The hook is optional: when none is installed the command does nothing and still succeeds.
    if (g_cServerQelAppServices.SetFadeUntilScript != nullptr) {
        g_cServerQelAppServices.SetFadeUntilScript();
    }
    return 0;
}

// Each class keeps the number under its own field, so the casts are tried in turn. The fallbacks
// differ: -1 means the caller was not found, while 0 means it is of a kind that keeps no such
// number.
int CQVVirtualMachineCommands::ExecuteCommandGetUserDefinedEventNumber(int, int) {
    const uint32_t id = GetCurrentCaller();
    CGameObject* object =
        m_pServerApp != nullptr && id != kControlInvalid ? m_pServerApp->GetGameObject(id) : nullptr;
    if (object == nullptr) {
        return PushInteger(-1);
    }
    if (CQVSModule* module = object->AsQVSModule()) {
        return PushInteger(module->m_nLastUserDefinedEventNumber);
    }
    if (CQVSArea* area = object->AsQVSArea()) {
        return PushInteger(static_cast<int>(area->m_nLastUserDefinedEvent));
    }
    if (CQVSCreature* creature = object->AsQVSCreature()) {
        return PushInteger(creature->m_nUserDefinedEventNumber);
    }
    if (CQVSDoor* door = object->AsQVSDoor()) {
        return PushInteger(door->m_nUserDefinedEventNumber);
    }
    if (CQVSPlaceable* placeable = object->AsQVSPlaceable()) {
        return PushInteger(placeable->m_nUserDefinedEvent);
    }
    if (CQVSTrigger* trigger = object->AsQVSTrigger()) {
        return PushInteger(trigger->m_nUserDefinedEvent);
    }
    if (CQVSEncounter* encounter = object->AsQVSEncounter()) {
        // Encounters hold the event number in m_nCustomScriptId.
        return PushInteger(encounter->m_nCustomScriptId);
    }
    return PushInteger(0);
}

// The module and the areas hold no listen data: CallerObject gives null for
// them, so they read as a caller without matches.
int CQVVirtualMachineCommands::ExecuteCommandGetMatchedStringsNum(int, int) {
    CQVSObject* caller = CallerObject();
    if (caller == nullptr) {
        return PushInteger(0);
    }
    // Creatures keep the number of the matched pattern in another field than doors and placeables
    // do; any other caller, such as a trigger, answers 0. This is the pattern's number, not how
    // many strings matched, which ExecuteCommandGetMatchedStringsCount gives.
    if (CQVSCreature* creature = caller->AsQVSCreature()) {
        return PushInteger(creature->m_nLastConversationValue);
    }
    if (CQVSDoor* door = caller->AsQVSDoor()) {
        return PushInteger(door->m_nListenPatternNumber);
    }
    if (CQVSPlaceable* placeable = caller->AsQVSPlaceable()) {
        return PushInteger(placeable->m_nListenPatternNumber);
    }
    return PushInteger(0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetMatchedStringsCount(int, int) {
    CQVSObject* caller = CallerObject();
    // Gives the upper bound for ExecuteCommandGetMatchedString: with a count of 3 the usable
    // indexes are 0 to 2.
    return PushInteger(caller != nullptr ? caller->m_lstMatchedStrings.m_nCount : 0);
}

int CQVVirtualMachineCommands::ExecuteCommandGetMatchedString(int, int) {
    int32_t index = 0;
    if (!g_pVirtualMachine->StackPopInteger(&index)) {
        return kPopFailed;
    }
    CQVSObject* caller = CallerObject();
    const CQelString* text = nullptr;
    // Both ends of the range are checked because the index comes straight from the script and the
    // list is read right after.
    if (caller != nullptr && index >= 0 && index < caller->m_lstMatchedStrings.m_nCount) {
        text = caller->m_lstMatchedStrings[index];
    }
    // An index out of range, a null entry and a caller without matches all push an empty string,
    // so the script always finds one on the stack.
    return PushResult(g_pVirtualMachine->StackPushString(text != nullptr ? *text : CQelString("")));
}

int CQVVirtualMachineCommands::ExecuteCommandGetObjectValid(int, int) {
    uint32_t id = kControlInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    // Asks only whether the server knows the id. The module and the areas count as valid here,
    // though PlacedObject turns them away in the position commands.
    return PushInteger(m_pServerApp != nullptr && m_pServerApp->GetGameObject(id) != nullptr ? 1 : 0);
}

// A placed object of the server as a server object; null for anything else.
CQVSObject* CQVVirtualMachineCommands::PlacedObject(uint32_t id) {
    CGameObject* object =
        m_pServerApp != nullptr && id != kControlInvalid ? m_pServerApp->GetGameObject(id) : nullptr;
    // The type is tested before the cast, so the module and areas give null whatever AsQVSObject
    // would say of them.
    return IsPlaced(object) ? object->AsQVSObject() : nullptr;
}

int CQVVirtualMachineCommands::ExecuteCommandGetPosition(int, int) {
    uint32_t id = kControlInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = PlacedObject(id);
    // An object that is not placed reads as the origin, which a script cannot tell from an object
    // standing there.
    return PushResult(g_pVirtualMachine->StackPushVector(object != nullptr ? object->m_vPosition : Vector(0, 0, 0)));
}

int CQVVirtualMachineCommands::ExecuteCommandGetFacing(int, int) {
    uint32_t id = kControlInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = PlacedObject(id);
    if (object == nullptr) {
        // Lies outside the 0 to 360 range of a real facing, so a script can recognise a missing
        // object by it.
        return PushFloat(-1.0f);
    }
    float degrees = FacingOf(object->m_vOrientation);
    // Shifts the lower half of the circle up: -90 becomes 270, while 90 stays as it is.
    if (degrees < 0.0f) {
        degrees += 360.0f;
    }
    return PushFloat(degrees);
}

int CQVVirtualMachineCommands::ExecuteCommandGetLocation(int, int) {
    uint32_t id = kControlInvalid;
    if (!g_pVirtualMachine->StackPopObject(&id)) {
        return kPopFailed;
    }
    CQVSObject* object = PlacedObject(id);
    CScriptLocation location;
    if (object != nullptr) {
        location = object->GetScriptLocation();
    } else {
        // Without a placed object, position and orientation are zeroed and the area stays as the
        // constructor leaves it; a location is pushed all the same.
        location.m_vPosition = Vector(0, 0, 0);
        location.m_vOrientation = Vector(0, 0, 0);
    }
    return PushLocation(location);
}

int CQVVirtualMachineCommands::ExecuteCommandLocation(int, int) {
    Vector position;
    float facing = 0.0f;
    // The position is popped first and the facing, in degrees, second.
    if (!g_pVirtualMachine->StackPopVector(&position) || !g_pVirtualMachine->StackPopFloat(&facing)) {
        return kPopFailed;
    }
    const double radians = static_cast<double>(facing) * kDegreesToRadians;
    // Turns the angle into a direction in the ground plane: 0 degrees gives x 1, y 0 and 90 gives
    // x 0, y 1, apart from rounding.
    Vector orientation(static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians)), 0.0f);
    // Narrowing to float can leave the length slightly off 1, so it is brought back to 1. The test
    // keeps a zero length from being divided by.
    const float length = std::sqrt(orientation.x * orientation.x + orientation.y * orientation.y);
    if (length > 0.0f) {
        orientation.x /= length;
        orientation.y /= length;
    }
    CScriptLocation location;
    location.m_vPosition = position;
    location.m_vOrientation = orientation;
    return PushLocation(location);
}

// Reads one part of a location: the facing for command 225, the position for any other number.
int CQVVirtualMachineCommands::ExecuteCommandLocationAccess(int command, int) {
    void* structure = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_LOCATION, &structure)) {
        return kPopFailed;
    }
    auto* location = static_cast<CScriptLocation*>(structure);
    int result = 0;
    if (command == kCommandLocationGetFacing) {
        // The facing is given as FacingOf returns it, from -180 to 180; a direction of x 0, y -1
        // is -90 here but 270 from ExecuteCommandGetFacing.
        result = PushFloat(location != nullptr ? FacingOf(location->m_vOrientation) : 0.0f);
    } else {
        result = PushResult(
            g_pVirtualMachine->StackPushVector(location != nullptr ? location->m_vPosition : Vector(0, 0, 0)));
    }
    // The popped structure belongs to this command and is freed only after its value has been
    // pushed, since the pushes above read from it.
    DestroyGameDefinedStructure(STRUCTURE_LOCATION, structure);
    return result;
}

int CQVVirtualMachineCommands::ExecuteCommandTalent(int command, int) {
    int32_t id = 0;
    if (!g_pVirtualMachine->StackPopInteger(&id)) {
        return kPopFailed;
    }
    CScriptTalent talent;
    // Command 302 makes a feat (1), 303 a skill (2), any other a spell (0). The id is stored
    // unchecked; TalentCategory deals with ids that name nothing.
    talent.m_nType = command == kCommandTalentFromFeat ? kTalentFeat : command == kCommandTalentFromSkill ? 2 : 0;
    talent.m_nId = id;
    return PushResult(g_pVirtualMachine->StackPushEngineStructure(STRUCTURE_TALENT, &talent));
}

namespace {

// Looks the category up in the rules: feats and spells have one, while a skill, an unknown id or
// missing rules give 0.
int TalentCategory(const CScriptTalent& talent) {
    if (g_pRules == nullptr) {
        return 0;
    }
    if (talent.m_nType == kTalentFeat) {
        // The feat id is cast to 16 bits below, so a larger one is refused first; 65537 would
        // otherwise be looked up as feat 1.
        if (talent.m_nId < 0 || talent.m_nId > 0xFFFF) {
            return 0;
        }
        const CQVFeat* feat = g_pRules->GetFeat(static_cast<uint16_t>(talent.m_nId));
        return feat != nullptr ? feat->m_nCategory : 0;
    }
    if (talent.m_nType == kTalentSpell && g_pRules->m_pSpellArray != nullptr) {
        const CQVSpell* spell = g_pRules->m_pSpellArray->GetSpell(talent.m_nId);
        return spell != nullptr ? spell->m_nCategory : 0;
    }
    return 0;
}

}  // namespace

int CQVVirtualMachineCommands::ExecuteCommandTalentAccess(int command, int) {
    void* structure = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_TALENT, &structure)) {
        return kPopFailed;
    }
    CScriptTalent none;
    // A reference into the popped structure, not a copy, so the value has to be worked out before
    // the structure is destroyed. The default talent stands in when the structure is null.
    const CScriptTalent& talent = structure != nullptr ? *static_cast<CScriptTalent*>(structure) : none;
    const int value = command == kCommandTalentGetCategory ? TalentCategory(talent)
                      : command == kCommandTalentGetId     ? talent.m_nId
                                                           : talent.m_nType;
    DestroyGameDefinedStructure(STRUCTURE_TALENT, structure);
    return PushInteger(value);
}

int CQVVirtualMachineCommands::ExecuteCommandGetIsTalentValid(int, int) {
    void* structure = nullptr;
    if (!g_pVirtualMachine->StackPopEngineStructure(STRUCTURE_TALENT, &structure)) {
        return kPopFailed;
    }
    // Only the type is tested: a talent with an id that names no feat or spell still counts as
    // valid. The answer is worked out before the structure is freed.
    const int valid = structure != nullptr && static_cast<CScriptTalent*>(structure)->m_nType != -1 ? 1 : 0;
    DestroyGameDefinedStructure(STRUCTURE_TALENT, structure);
    return PushInteger(valid);
}

// 405 day (1), 406 night (2), 407 dawn (3), 408 dusk (4).
int CQVVirtualMachineCommands::ExecuteCommandGetIsTimeOfDay(int command, int) {
    CQVSModule* module = m_pServerApp != nullptr ? m_pServerApp->GetModule() : nullptr;
    // Turns the command number into the module's day state: 408 - 405 + 1 is 4. This works only
    // while the four commands are numbered in the same order as the states.
    const int wanted = command - kFirstTimeOfDayCommand + 1;
    return PushInteger(module != nullptr && module->m_nDayState == wanted ? 1 : 0);
}

// 16 hour, 17 minute, 18 second, 19 millisecond of the world clock.
int CQVVirtualMachineCommands::ExecuteCommandGetTime(int command, int) {
    CWorldTimer* timer = m_pServerApp != nullptr ? m_pServerApp->m_pWorldTimer : nullptr;
    if (timer == nullptr) {
        return PushInteger(0);
    }
    // Any number other than 17, 18 and 19 reads the hour. Each call reads the clock anew, so a
    // script that asks for the parts one by one makes separate readings.
    unsigned value = command == kCommandGetTimeMillisecond ? timer->GetWorldTimeMillisecond()
                     : command == kCommandGetTimeSecond    ? timer->GetWorldTimeSecond()
                     : command == kCommandGetTimeMinute    ? timer->GetWorldTimeMinute()
                                                           : timer->GetWorldTimeHour();
    return PushInteger(static_cast<int>(value));
}

int CQVVirtualMachineCommands::ExecuteCommandSetTime(int, int) {
    int32_t hour = 0;
    int32_t minute = 0;
    int32_t second = 0;
    int32_t millisecond = 0;
    // Popped as hour, minute, second, millisecond; all four are taken before the clock is looked
    // for, so the stack is right even without one.
    if (!g_pVirtualMachine->StackPopInteger(&hour) || !g_pVirtualMachine->StackPopInteger(&minute) ||
        !g_pVirtualMachine->StackPopInteger(&second) || !g_pVirtualMachine->StackPopInteger(&millisecond)) {
        return kPopFailed;
    }
    CWorldTimer* timer = m_pServerApp != nullptr ? m_pServerApp->m_pWorldTimer : nullptr;
    if (timer == nullptr) {
        return 0;
    }
    timer->AdvanceToTime(hour, minute, second, millisecond);
    if (CQVSModule* module = m_pServerApp->GetModule()) {
        unsigned day = 0;
        unsigned time = 0;
        // The time is read back after the advance, so the module is given the day and time the
        // clock now holds and not the script's arguments. The order matters: updating the module
        // first would pass it the old time.
        timer->GetWorldTime(&day, &time);
        module->UpdateTime(day, time, 0);
    }
    return 0;
}
