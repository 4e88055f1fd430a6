// The area's frame update (weather roll and heartbeat), weather messages and
// its handler for timed events: script situations, body bags, visual effects,
// script signals and the two stages of an area transition.
#include "CGameEffect.h"
#include "CQVSArea.h"
#include "CQVSAreaUpdateServices.h"
#include "CQVSMessage.h"
#include "CQVSObject.h"
#include "CQVSPlaceable.h"
#include "CQVSPlayer.h"
#include "CScriptEvent.h"
#include "CServerAIBodyBagInfo.h"
#include "CServerAIMaster.h"
#include "CServerQelAppInternal.h"
#include "CVirtualMachine.h"
#include "CVirtualMachineScript.h"
#include "CWorldTimer.h"
#include "WinRuntimeExtras.h"

namespace {

constexpr uint16_t kEffectVisual = 30;
constexpr int kTransitionStrings = 8;  // module, start waypoint, six movies
constexpr uint8_t kRain = 1;
constexpr uint8_t kSnow = 2;

// Each use fetches the server pointer again and checks it for null, so code here can run with no
// server present.
CServerQelAppInternal* AreaUpdateServer() {
    return CServerQelAppInternal::s_pInternal;
}

// Milliseconds from (day, time) to now; 0 when the stamp lies after now.
uint32_t ElapsedSince(CWorldTimer* timer, uint32_t nowDay, uint32_t nowTime, uint32_t day, uint32_t time) {
    unsigned days = 0;
    unsigned ms = 0;
    if (timer->SubtractWorldTimes(nowDay, nowTime, day, time, &days, &ms) != 0) {
        return 0;
    }
    return ms;
}

}  // namespace

// Reads the world clock once and uses that one reading for both the weather and the heartbeat. The
// result is 1 only when a heartbeat fell due in this call, and 0 otherwise, even if the weather
// was rolled.
int CQVSArea::AIUpdate() {
    CServerQelAppInternal* server = AreaUpdateServer();
    CWorldTimer* timer = server != nullptr ? server->m_pWorldTimer : nullptr;
    if (timer == nullptr) {
        return 0;
    }
    unsigned day = 0;
    unsigned time = 0;
    timer->GetWorldTime(&day, &time);
    // Must be worked out before the two stamps below are overwritten, or the elapsed time would
    // come out as 0 and the weather timer would never run down.
    uint32_t elapsed = ElapsedSince(timer, day, time, m_nLastUpdateDay, m_nLastUpdateTime);
    m_nLastUpdateDay = day;
    m_nLastUpdateTime = time;
    // An override or bit 0 of the flags stops the random roll. The weather timer then stands
    // still, because only RollWeather counts it down.
    if (m_nWeatherOverride == kWeatherNone && (m_nFlags & 1) == 0) {
        RollWeather(elapsed);
    }
    if (ElapsedSince(timer, day, time, m_nLastHeartbeatDay, m_nLastHeartbeatTime) < kHeartbeatInterval) {
        return 0;
    }
    // A new area's first due heartbeat only sets the stamp.
    if (m_nLastHeartbeatTime != 0) {
        RunAreaScript(kScriptHeartbeat);
    }
    // The stamp moves to the present time, not to the old stamp plus the interval, so a late frame
    // delays later heartbeats instead of causing several in a row.
    m_nLastHeartbeatDay = day;
    m_nLastHeartbeatTime = time;
    return 1;
}

// Counts the timer down by the elapsed time and rolls once it reaches 0. With 500 left and 200
// elapsed, 300 remain and nothing is rolled; with 600 elapsed it stops at 0 and the roll follows
// in the same call.
void CQVSArea::RollWeather(uint32_t elapsed) {
    if (m_nWeatherTimer != 0) {
        // The comparison comes first because the values are unsigned: subtracting a larger elapsed
        // time would wrap to a huge wait.
        m_nWeatherTimer = elapsed < m_nWeatherTimer ? m_nWeatherTimer - elapsed : 0;
        if (m_nWeatherTimer != 0) {
            return;
        }
    }
    const int roll = rand_wincompatible() % 100;
    uint8_t chance = 0;
    uint8_t kind = 0;
    // Only the first chance that is not 0 counts, in the order rain, snow, lightning. Lightning on
    // its own is announced as rain.
    if (m_nChanceRain != 0) {
        chance = m_nChanceRain;
        kind = kRain;
    } else if (m_nChanceSnow != 0) {
        chance = m_nChanceSnow;
        kind = kSnow;
    } else if (m_nChanceLightning != 0) {
        chance = m_nChanceLightning;
        kind = kRain;
    }
    if (kind != 0) {
        // Acts only on a change of state, so players get no repeated message. With a chance of 30,
        // a roll of 29 starts the weather if it is off, and a roll of 30 stops it if it is on.
        if (roll < chance && !m_bWeatherStarted) {
            m_nWeatherKind = kind;
            m_bWeatherStarted = 1;
            SetCurrentWeather(kind, 1);
        } else if (roll >= chance && m_bWeatherStarted) {
            m_nWeatherKind = kind;
            m_bWeatherStarted = 0;
            SetCurrentWeather(kind, 0);
        }
    }
    // Rearmed even when no chance is set or nothing changed; a timer left at 0 would roll again on
    // the next update.
    m_nWeatherTimer = kWeatherRollInterval;
}

// An ordinary kind is sent as given. kWeatherNone asks instead for the players to be brought from
// the weather last sent to the area's present kind, and does nothing when the two already agree.
void CQVSArea::SetCurrentWeather(uint8_t kind, int started) {
    uint8_t sendKind = kind;
    int sendStarted = started;
    if (kind == kWeatherNone) {
        if (m_nLastWeatherSent == m_nWeatherKind) {
            return;
        }
        const uint8_t last = m_nLastWeatherSent;
        // With bit 0 of the flags set, the area forgets its kind and whatever rain or snow was
        // last sent is stopped.
        if (m_nFlags & 1) {
            m_nWeatherKind = kWeatherNone;
            if (last == kRain || last == kSnow) {
                sendKind = last;
                sendStarted = 0;
            }
        } else if (last == kSnow) {
            // After snow, a present kind of rain sends a start of rain; any other kind sends a
            // stop of snow. The rain branch below mirrors this.
            sendKind = m_nWeatherKind == kRain ? kRain : kSnow;
            sendStarted = m_nWeatherKind == kRain;
        } else if (last == kRain) {
            sendKind = m_nWeatherKind == kSnow ? kSnow : kRain;
            sendStarted = m_nWeatherKind == kSnow;
        }
    }
    SendWeatherToPlayers(sendKind, sendStarted);
    // Records what was actually sent, which may differ from the arguments. A stop is stored as 0,
    // so later calls compare against no weather.
    m_nLastWeatherSent = sendStarted ? sendKind : 0;
}

// The player list covers the whole server, so each player's game object is looked up and only
// those whose object is in this area get the message. The rain chance goes along with every kind,
// snow included.
void CQVSArea::SendWeatherToPlayers(uint8_t kind, int started) {
    CServerQelAppInternal* server = AreaUpdateServer();
    if (server == nullptr || server->m_pQVSMessage == nullptr) {
        return;
    }
    for (CQelLinkedListNode* pos = server->m_lPlayerList.GetHeadPos(); pos != nullptr; pos = pos->m_pNext) {
        CQVSPlayer* player = server->m_lPlayerList.GetAtPos(pos);
        CQVSObject* object = player != nullptr ? player->GetGameObject() : nullptr;
        if (object != nullptr && object->m_oidArea == m_idSelf) {
            server->m_pQVSMessage->SendServerToPlayerArea_Weather(player, kind, started, m_nChanceRain);
        }
    }
}

// The slot indexes m_sScripts without a range check, so callers must pass one of the kScript
// constants. The area's own id is given as the caller.
void CQVSArea::RunAreaScript(int slot) {
    if (g_cQVSAreaUpdateServices.RunScript != nullptr) {
        g_cQVSAreaUpdateServices.RunScript(m_sScripts[slot], m_idSelf);
    }
}

// Takes over eventData. A case that hands the data on must return at once; a case that only reads
// it must break, so that the shared call at the end frees it.
void CQVSArea::EventHandler(uint32_t kind, uint64_t callerId, void* eventData, uint32_t day, uint32_t time) {
    if (eventData == nullptr) {
        return;
    }
    switch (kind) {
        case CServerAIMaster::EVENT_TIMED_EVENT:
            // Without the service nobody takes the situation over, so it falls through to be freed
            // below.
            if (g_cQVSAreaUpdateServices.RunScriptSituation != nullptr) {
                g_cQVSAreaUpdateServices.RunScriptSituation(eventData, m_idSelf);
                return;
            }
            break;
        case CServerAIMaster::EVENT_SPAWN_BODY_BAG:
            SpawnBodyBag(static_cast<CServerAIBodyBagInfo*>(eventData));
            break;
        case CServerAIMaster::EVENT_APPLY_EFFECT: {
            CGameEffect* effect = static_cast<CGameEffect*>(eventData);
            if (effect->m_nType == kEffectVisual) {
                // The effect's floats 0 to 2 hold the point. ApplyEffect deletes the effect or
                // passes it on, so reaching DeleteEventData afterwards would free it twice.
                ApplyEffect(effect, Vector(effect->GetFloat(0), effect->GetFloat(1), effect->GetFloat(2)),
                            Vector(0.0f, 0.0f, 0.0f));
                return;
            }
            break;
        }
        case CServerAIMaster::EVENT_SIGNAL_EVENT:
            HandleSignalEvent(static_cast<CScriptEvent*>(eventData), callerId, day, time);
            break;
        case CServerAIMaster::EVENT_AREA_TRANSITION:
            HandleAreaTransition(static_cast<CScriptEvent*>(eventData));
            break;
        default:
            break;
    }
    // Whatever the event carried is freed here, also when it was ignored.
    CServerAIMaster::DeleteEventData(kind, eventData);
}

// Only reads the info, which EventHandler still owns and frees. An id that no longer leads to a
// placeable is ignored.
void CQVSArea::SpawnBodyBag(CServerAIBodyBagInfo* info) {
    CServerQelAppInternal* server = AreaUpdateServer();
    CGameObject* object = server != nullptr ? server->GetGameObject(info->m_oidBodyBag) : nullptr;
    CQVSPlaceable* bag = object != nullptr ? object->AsQVSPlaceable() : nullptr;
    if (bag == nullptr) {
        return;
    }
    const Vector position(info->m_fPositionX, info->m_fPositionY, info->m_fPositionZ);
    bag->AddToArea(this, position, 0);
    Vector boxMin;
    Vector boxMax;
    // Only a corpse whose walk mesh yields a bounding box pushes creatures aside. The action point
    // argument is 0, so they are pushed straight away from the bag and the invalid object id is
    // never looked up.
    if (bag->m_bIsCorpse && bag->m_cWalkMesh.GetMeshBoundingBox(boxMin, boxMax)) {
        BudgeCreatures(position, boxMin, boxMax, INVALID_OBJECT_ID, 0);
    }
}

// The event's type picks the area script. State the script may ask for is stored before the script
// runs, so that order must be kept.
void CQVSArea::HandleSignalEvent(CScriptEvent* event, uint64_t callerId, uint32_t day, uint32_t time) {
    const CQVSAreaUpdateServices& calls = g_cQVSAreaUpdateServices;
    switch (event->m_nType) {
        case 0:
            // Moving the stamp makes the next regular heartbeat in AIUpdate wait a full interval
            // from this event.
            m_nLastHeartbeatDay = day;
            m_nLastHeartbeatTime = time;
            RunAreaScript(kScriptHeartbeat);
            break;
        case 11:
            m_nLastUserDefinedEvent = calls.GetEventInteger ? calls.GetEventInteger(event, 0) : 0;
            RunAreaScript(kScriptUserDefined);
            break;
        case 12: {
            m_oidLastEntered = callerId;
            CServerQelAppInternal* server = AreaUpdateServer();
            // The server's load flag is replaced by the event's integer 0 for the length of the
            // enter script, then put back so that other code sees its former value.
            int32_t saved = server != nullptr ? server->m_bLoadFromSaveGame : 0;
            if (server != nullptr) {
                server->m_bLoadFromSaveGame = calls.GetEventInteger ? calls.GetEventInteger(event, 0) : 0;
            }
            RunAreaScript(kScriptEnter);
            if (server != nullptr) {
                server->m_bLoadFromSaveGame = saved;
            }
            break;
        }
        case 13:
            m_oidLastExited = callerId;
            RunAreaScript(kScriptExit);
            break;
        default:
            break;
    }
}

// Runs twice for one transition. The first pass queues a delayed copy of the event, starts the
// fade and blocks input; the second, when the copy arrives with the matching id, asks the server
// for the module change.
void CQVSArea::HandleAreaTransition(CScriptEvent* event) {
    const CQVSAreaUpdateServices& calls = g_cQVSAreaUpdateServices;
    CServerQelAppInternal* server = AreaUpdateServer();
    if (!m_bTransPending) {
        CServerAIMaster* master = server != nullptr ? server->m_pServerAIMaster : nullptr;
        if (master == nullptr) {
            return;
        }
        // A new event is needed because EventHandler frees the one passed in as soon as this
        // method returns.
        CScriptEvent* next = new CScriptEvent();
        next->m_nType = event->m_nType;
        // The id is written into the copy and also stored by SetTransitionPending below, which is
        // how the second pass recognises its own event.
        const uint8_t id = GetNextTransitionPendingID();
        if (calls.SetEventInteger != nullptr) {
            calls.SetEventInteger(next, 0, id);
        }
        for (int i = 0; i < kTransitionStrings && calls.SetEventString && calls.GetEventString; ++i) {
            calls.SetEventString(next, i, calls.GetEventString(event, i));
        }
        master->AddEventDeltaTime(0, kTransitionDelay, m_idSelf, m_idSelf,
                                  CServerAIMaster::EVENT_AREA_TRANSITION, next);
        if (calls.StartGlobalFade != nullptr) {
            calls.StartGlobalFade(0, 0.0f, 0.5f, Vector(0.0f, 0.0f, 0.0f));
        }
        SetTransitionPending(1, id);
        return;
    }
    const int32_t id = calls.GetEventInteger ? calls.GetEventInteger(event, 0) : 0;
    // With id 5 pending, an event carrying 4 is dropped and the transition stays pending. Without
    // the integer service the id reads as 0, which no pending transition uses.
    if (id != m_nTransPendCurrID) {
        return;  // a stale event never moves the party
    }
    if (server != nullptr) {
        server->m_bMoveToModulePending = 1;
        if (calls.GetEventString != nullptr) {
            server->m_sMoveToModuleName = calls.GetEventString(event, 0);
            server->m_sMoveToModuleStartWaypoint = calls.GetEventString(event, 1);
        }
    }
    // Strings 2 to 7 are handed over in order, without a test for empty ones.
    for (int i = 2; i < kTransitionStrings && calls.GetEventString && calls.AddMoveToModuleMovie; ++i) {
        calls.AddMoveToModuleMovie(calls.GetEventString(event, i));
    }
    SetTransitionPending(0, 0);
}

// Keeps the pending flag, its id and the client's input in step: input is off while a transition
// is pending and on again afterwards.
void CQVSArea::SetTransitionPending(int pending, uint8_t id) {
    m_bTransPending = pending;
    m_nTransPendCurrID = id;
    if (g_cQVSAreaUpdateServices.SetInputActive != nullptr) {
        if (pending) {
            g_cQVSAreaUpdateServices.SetInputActive(0, 1);
        } else {
            g_cQVSAreaUpdateServices.SetInputActive(1, 0);
        }
    }
}

// Ids run from 1 to 255 and then start at 1 again, so 254 is followed by 255 and then 1. 0 is left
// out because it stands for no pending transition.
uint8_t CQVSArea::GetNextTransitionPendingID() {
    m_nTransPendNextID = m_nTransPendNextID == 255 ? 1 : static_cast<uint8_t>(m_nTransPendNextID + 1);
    return m_nTransPendNextID;
}
