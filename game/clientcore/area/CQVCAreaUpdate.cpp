// The client area once loaded: the per-frame update with weather and
// lightning, the day and night lighting with dawn and dusk, fog, the sun's
// lights, wind, highlighting and the queries forwarded to the server.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "COzmScene.h"
#include "CQVCAmbientSound.h"
#include "CQVCArea.h"
#include "CQVCAreaServices.h"
#include "CQVCAreaTwins.h"
#include "CQVCCreature.h"
#include "CQVCModule.h"
#include "CQVCObjectServices.h"
#include "CQVCRoom.h"
#include "CQVCSoundObject.h"
#include "CQVCVisualEffect.h"
#include "CQVMiniGame.h"
#include "CQVSArea.h"
#include "CQVSCreature.h"
#include "CQVSModule.h"
#include "CQelSound.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"
#include "CWorldTimer.h"
#include "OzmSceneControl.h"
#include "WinRuntimeExtras.h"

namespace {

using qvcarea::FindTwin;
using qvcarea::Table;

// The corners of a hexagon of radius 4.5 around the camera (side, forward,
// height).
const float kWeatherPattern[CQVCArea::kWeatherEmitters][3] = {
    {0.0f, 4.5f, 0.0f},         {-3.8971145f, 2.2499998f, 5.0f}, {-3.8971145f, -2.2499998f, 5.0f},
    {0.0f, -4.5f, 0.0f},        {3.8971145f, -2.2499998f, 5.0f}, {3.8971145f, 2.2499998f, 5.0f},
};
// Counted from the player's height, not the camera's. With the pattern's own 0 or 5 on top, an
// emitter stands 8 or 13 above the player.
constexpr float kWeatherHeight = 8.0f;
// The value of projectionalpha in full day; at night it is 0, and dawn and dusk move between the
// two.
constexpr float kProjectionDay = 0.05f;
// A factor on the current shadow strength during a flash: 0.5 drops to 0.2.
constexpr float kFlashShadow = 0.4f;

CQVCCreature* PlayerCreature() {
    return g_cQVCAreaServices.GetPlayerCreature != nullptr ? g_cQVCAreaServices.GetPlayerCreature() : nullptr;
}

CQVCModule* AreaUpdateModule() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetModule != nullptr ? s.GetModule() : nullptr;
}

// The format must hold exactly three float conversions, for x, y and z in that order.
void ControlColour(const char* format, const Vector& colour) {
    char command[160];
    std::snprintf(command, sizeof(command), format, colour.x, colour.y, colour.z);
    OzmControlPart(command);
}

void ClearColour(const Vector& colour) {
    if (g_cQVCAreaServices.SetClearColor != nullptr) {
        char text[96];
        std::snprintf(text, sizeof(text), "%f %f %f", colour.x, colour.y, colour.z);
        g_cQVCAreaServices.SetClearColor(text);
    }
}

Vector Mix(const Vector& from, const Vector& to, float f) {
    return from + (to - from) * f;
}

float Mix(float from, float to, float f) {
    return from + (to - from) * f;
}

// A signed offset: the size (random 0 to 99) / 10, added when the random
// number drawn first is odd.
float StrikeOffset() {
    // The two draws are separate statements because their order decides the result: 7 then 142
    // gives 4.2, while 8 then 142 gives -4.2. The size stays within 9.9.
    const int sign = rand_wincompatible();
    const float size = static_cast<float>(rand_wincompatible() % 100) / 10.0f;
    return sign % 2 != 0 ? size : -size;
}

}  // namespace

COzmObject* CQVCArea::Camera() {
    return g_cQVCAreaServices.GetCamera != nullptr ? g_cQVCAreaServices.GetCamera() : nullptr;
}

// Two clocks are at work: weather and lightning count the world timer's milliseconds, while the
// mini game gets the seconds passed in. Weather is settled before the transition step, and the
// scene is animated after both, so it shows this frame's state.
void CQVCArea::Update(float seconds) {
    // Without a world timer these keep the last values and elapsed stays 0, so the weather and
    // lightning countdowns stand still.
    unsigned day = m_nLastUpdateDay, ms = m_nLastUpdateTime;
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CWorldTimer* timer = s.GetWorldTimer != nullptr ? s.GetWorldTimer() : nullptr;
    uint32_t elapsed = 0;
    if (timer != nullptr) {
        timer->GetWorldTime(&day, &ms);
        const uint64_t difference = timer->GetTotalMsDifference(day, ms, m_nLastUpdateDay, m_nLastUpdateTime);
        // The difference has 64 bits; the cap keeps a very long gap from wrapping round to a short
        // one.
        elapsed = static_cast<uint32_t>(std::min<uint64_t>(difference, UINT32_MAX));
    }
    // Stored before the scene test, so time spent without a scene is not counted in one lump when
    // a scene appears.
    m_nLastUpdateDay = day;
    m_nLastUpdateTime = ms;
    const float elapsedSeconds = static_cast<float>(elapsed) / 1000.0f;
    if (m_pScene == nullptr) {
        return;
    }
    COzmObject* camera = Camera();
    g_pWeatherCamera = camera;
    CQVCCreature* player = PlayerCreature();
    if (player != nullptr && camera != nullptr) {
        CQVSArea* server = GetServerArea();
        const int noWeather = server != nullptr && server->GetRoomDisableWeather(player->m_vPosition) != 0;
        // The first emitter can speak for all of them, because SetWeather makes the whole set or
        // none.
        const bool haveEmitters = m_pWeather[0] != nullptr;
        if (noWeather) {
            if (haveEmitters) {
                // Strength 0 removes emitters and lightning but leaves m_nTargetWeather and
                // m_fWeatherStrength alone, so the weather can be rebuilt from them on leaving the
                // room.
                SetWeather(0, 0.0f);
            }
        } else if (!haveEmitters) {
            // Runs each frame while there are no emitters, in clear weather too; there the type
            // already matches and SetWeather has nothing to build.
            SetWeather(m_nTargetWeather, m_fWeatherStrength);
        }
        // The emitters stand around the camera, turned with its view.
        const Quaternion turn = camera->GetOrientation();
        // The camera looks along its own negative z axis. The view is flattened to the ground so
        // that looking up or down does not tilt the pattern.
        Vector look = turn * Vector(0.0f, 0.0f, -1.0f);
        look.z = 0.0f;
        const float length = std::sqrt(look.x * look.x + look.y * look.y);
        // A camera looking straight up or down leaves no ground direction; the y axis then stands
        // in and the division by zero is avoided.
        look = length > 0.0f ? look * (1.0f / length) : Vector(0.0f, 1.0f, 0.0f);
        // A quarter turn to the right of the view: looking along (0, 1) gives the side (1, 0).
        const Vector side(look.y, -look.x, 0.0f);
        // The angle is 0 when looking along y and -90 degrees when looking along x. The quaternion
        // takes half of it, about the vertical axis.
        const float yaw = std::atan2(-look.x, look.y);
        const Quaternion facing(std::cos(yaw / 2.0f), 0.0f, 0.0f, std::sin(yaw / 2.0f));
        const Vector eye = camera->GetPosition();
        for (int i = 0; i < kWeatherEmitters; ++i) {
            if (m_pWeather[i] == nullptr) {
                continue;
            }
            const float* p = kWeatherPattern[i];
            m_pWeather[i]->SetOrientation(facing);
            // The camera gives the ground position and the player the height. With the camera at
            // (10, 20) looking along y and the player at height 2, the first emitter stands at
            // (10, 24.5, 10) and the second at about (6.1, 22.25, 15).
            m_pWeather[i]->SetPosition(Vector(eye.x, eye.y, player->m_vPosition.z + kWeatherHeight) + side * p[0] +
                                       look * p[1] + Vector(0.0f, 0.0f, p[2]));
        }
        if (m_pLightning != nullptr && !noWeather) {
            // A running flash is counted down before a new strike is considered, so its shadow
            // strength is restored first.
            if (m_fFlashLeft > 0.0f) {
                m_fFlashLeft -= elapsedSeconds;
                if (m_fFlashLeft <= 0.0f) {
                    m_fFlashLeft = 0.0f;
                    SetLightningDone();
                }
            }
            m_fNextLightning -= elapsedSeconds;
            // No strike may start while a flash is lit: the dimmed shadowalpha would be saved as
            // the old value and the full strength lost.
            if (m_fNextLightning <= 0.0f && m_fFlashLeft <= 0.0f) {
                // Gives 5 to 9.999 seconds. It is drawn before the chance is tested, so a failed
                // chance also waits its full turn.
                m_fNextLightning = 5.0f + static_cast<float>(rand_wincompatible() % 5000) / 1000.0f;
                // A percentage: with a chance of 30 the draws 0 to 29 strike, with 0 none does.
                if (rand_wincompatible() % 100 < m_nChanceLightning) {
                    // Half of the strikes are thunder without a flash; the other half light up the
                    // scene and pass 0 to Thunder instead of 1.
                    if (rand_wincompatible() % 2 == 0) {
                        m_pAmbientSound->Thunder(1);
                    } else {
                        const float x = StrikeOffset();
                        const float y = StrikeOffset();
                        m_pLightning->SetPosition(player->m_vPosition + Vector(x, y, 10.0f));
                        m_pLightning->AttachToScene(m_pScene);
                        char flash[16];
                        // The draw picks one of the animations flash01, flash02 and flash03.
                        std::snprintf(flash, sizeof(flash), "flash0%i", rand_wincompatible() % 3 + 1);
                        m_pLightning->PlayAnimation(flash, 1.0f, 0x43, 0.0f);
                        float time = 0.0f, length = 0.0f;
                        m_pLightning->GetAnimation(flash, time, length);
                        // The length of the chosen animation becomes the countdown after which
                        // SetLightningDone runs.
                        m_fFlashLeft = length > 0.0f ? length : 0.0f;
                        // Saved before the dimming on the next line, since SetLightningDone puts
                        // this value back.
                        g_fOldShadowAlpha = shadowalpha;
                        shadowalpha = kFlashShadow * shadowalpha;
                        m_pAmbientSound->Thunder(0);
                    }
                }
            }
        }
    }
    if (m_bDayNightCycle) {
        UpdateDayNightCycle(seconds);
    }
    if (m_nWeatherTransitionLeft > 0) {
        // Compared before subtracting, so the remaining time cannot run below zero; a frame at
        // least as long as the rest takes the ending branch.
        if (m_nWeatherTransitionLeft > elapsed) {
            const float left = static_cast<float>(m_nWeatherTransitionLeft);
            const float span = static_cast<float>(kWeatherTransitionMs);
            if (m_nTargetWeather == 1 || m_nTargetWeather == 2) {
                // Rises as the time left falls: with a quarter of the span left the strength is
                // 75. In the first step the whole span is left, so the strength is 0 and
                // SetWeather clears the previous weather.
                m_fWeatherStrength = (span - left) / span * 100.0f;
                SetWeather(m_nTargetWeather, m_fWeatherStrength);
            } else {
                m_fWeatherStrength = left / span * 100.0f;
                // Fading out passes the current type, because the target's type 0 would count as a
                // change and delete the emitters at once. With a quarter of the span left the
                // strength is 25.
                SetWeather(m_nCurrentWeather, m_fWeatherStrength);
            }
            m_nWeatherTransitionLeft -= elapsed;
        } else {
            m_nWeatherTransitionLeft = 0;
            m_fWeatherStrength = 100.0f;
            // Also ends a fade-out: target 0 at full strength differs from the current type, which
            // removes the emitters and the lightning.
            SetWeather(m_nTargetWeather, 100.0f);
        }
    }
    m_pAmbientSound->Update();
    // The animation timer's own snapshot: the pause timer's difference is
    // the frame's time for the GUI and the module after the area.
    CWorldTimer* animation = s.GetAnimationTimer != nullptr ? s.GetAnimationTimer() : nullptr;
    if (animation != nullptr) {
        animation->SetSnapshotTime();
        // Divided by a million, a difference of 16667 becomes about 0.0167.
        m_pScene->Animate(static_cast<float>(animation->GetSnapshotTimeDifference()) / 1000000.0f);
    }
    if (m_pMiniGame != nullptr) {
        m_pMiniGame->Update(seconds);
    }
    // Models of ended effects are kept until their last particles are gone. Walking from the back
    // means that an erase shifts entries already visited, not those still to come.
    for (size_t i = m_aReleasedEffectModels.size(); i-- > 0;) {
        COzmObject* model = m_aReleasedEffectModels[i];
        if (model->GetEmitterParticleCount("OmenEmitter01") <= 0) {
            // Taken out of the scene before it is deleted, so the scene is not left holding it.
            model->AttachToScene(nullptr);
            delete model;
            m_aReleasedEffectModels.erase(m_aReleasedEffectModels.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void CQVCArea::DeleteWeatherEmitters() {
    // The pointers are nulled as well as deleted, since Update and SetWeather read null as no
    // emitter.
    for (COzmObject*& emitter : m_pWeather) {
        delete emitter;
        emitter = nullptr;
    }
}

void CQVCArea::DeleteLightning() {
    delete m_pLightning;
    m_pLightning = nullptr;
}

// Works in two parts: a change of type rebuilds the emitters and the lightning light, then the
// strength is applied to whatever emitters stand. The transition in Update can therefore call it
// each frame without making new objects.
int CQVCArea::SetWeather(uint8_t type, float strength) {
    // Strength 0 means no weather whatever the type, and it resets the current type so that the
    // next call with a real type builds again.
    if (strength == 0.0f) {
        DeleteWeatherEmitters();
        DeleteLightning();
        m_nCurrentWeather = 0;
        return 1;
    }
    if (type != m_nCurrentWeather) {
        DeleteWeatherEmitters();
        // Rain in an area whose m_nChanceRain is 0 gets no model: the loop makes no emitters, yet
        // the type is still recorded. Snow has no such condition.
        const char* model = type == 1 ? (m_nChanceRain != 0 ? "fx_rain" : nullptr) : type == 2 ? "fx_snow" : nullptr;
        if (type > 2) {
            return 0;
        }
        for (int i = 0; model != nullptr && i < kWeatherEmitters; ++i) {
            m_pWeather[i] = g_cQVCAreaServices.NewObject != nullptr ? g_cQVCAreaServices.NewObject(model, "weather")
                                                                    : nullptr;
            // One failure discards those already made, which keeps the set complete or empty as
            // Update expects. The current type is not changed, so a later call tries again.
            if (m_pWeather[i] == nullptr) {
                DeleteWeatherEmitters();
                return 0;
            }
            m_pWeather[i]->SetEmitterAsWeather(1);
            m_pWeather[i]->AttachToScene(m_pScene);
        }
        m_nCurrentWeather = type;
        // The light exists while rain or snow is set and the area has a chance of lightning. It is
        // made anew with each change of type, and Update skips its strikes when the pointer is
        // null.
        if (m_nChanceLightning != 0) {
            DeleteLightning();
            if (type == 0) {
                return 0;
            }
            m_pLightning = g_cQVCAreaServices.NewObject != nullptr
                               ? g_cQVCAreaServices.NewObject("fx_lightning01", "weatherlight")
                               : nullptr;
            if (m_pLightning != nullptr) {
                m_pLightning->AttachToScene(m_pScene);
            }
        } else {
            DeleteLightning();
        }
    }
    const char* name = type == 2 ? "snow" : "rain";
    for (COzmObject* emitter : m_pWeather) {
        if (emitter == nullptr) {
            continue;
        }
        // The strength reaches the emitter through its animation: strength 50 starts it with 0.5,
        // AnimateExternal is given the animation's whole length, and the last call sets 0 again.
        // The steps depend on this order.
        emitter->PlayAnimation(name, 0.0f, 0x80, 0.0f);
        emitter->PlayAnimation(name, strength / 100.0f, 0, 0.0f);
        float time = 0.0f, length = 0.0f;
        emitter->GetAnimation(name, time, length);
        emitter->AnimateExternal(length);
        emitter->PlayAnimation(name, 0.0f, 0, 0.0f);
    }
    return 1;
}

// Sets the goal and the time alone; Update does the fading and the current type stays until
// SetWeather changes it.
void CQVCArea::StartWeather(uint8_t type) {
    m_nTargetWeather = type;
    m_nWeatherTransitionLeft = kWeatherTransitionMs;
}

// The current type is left as it is, because Update needs it to fade out the emitters that are
// still standing.
void CQVCArea::StopWeather(uint8_t) {
    m_nTargetWeather = 0;
    m_nWeatherTransitionLeft = kWeatherTransitionMs;
}

// Undoes what a strike in Update set up, and draws a new wait of 5 to 9.999 seconds that counts
// from the end of the flash.
void CQVCArea::SetLightningDone() {
    shadowalpha = g_fOldShadowAlpha;
    m_fNextLightning = 5.0f + static_cast<float>(rand_wincompatible() % 5000) / 1000.0f;
    if (m_pLightning != nullptr) {
        // Detached but kept, so the next strike can attach the same light again.
        m_pLightning->AttachToScene(nullptr);
    }
}

void CQVCArea::SetAsDay() {
    shadowalpha = static_cast<float>(m_nShadowOpacity) / 100.0f;
    m_bFirstHalf = 1;
    // Without a cycle the night flag has the last word. SetAsNight has the opposite test, and
    // neither changes the flag before it, so the two cannot call each other endlessly.
    if (!m_bDayNightCycle && m_bIsNight) {
        SetAsNight();
        return;
    }
    projectionalpha = kProjectionDay;
    // Ends a transition under way; otherwise UpdateDayNightCycle would overwrite the colours set
    // below in the next frame.
    m_bDawn = m_bDusk = 0;
    SetIsNight(0);
    SetFog(m_fSunFogNear, m_fSunFogFar, m_vSunFogColor);
    SetGlobalLightAmbient(0, m_vSunAmbient);
    SetGlobalLightDiffuse(1, m_vSunDiffuse);
    UpdateShadowingLights();
}

// The counterpart of SetAsDay with the moon's fog and light, and with projectionalpha at 0. In an
// area without a cycle whose night flag is clear it gives day instead.
void CQVCArea::SetAsNight() {
    shadowalpha = static_cast<float>(m_nShadowOpacity) / 100.0f;
    m_bFirstHalf = 1;
    if (!m_bDayNightCycle && !m_bIsNight) {
        SetAsDay();
        return;
    }
    projectionalpha = 0.0f;
    m_bDawn = m_bDusk = 0;
    SetIsNight(1);
    SetFog(m_fMoonFogNear, m_fMoonFogFar, m_vMoonFogColor);
    SetGlobalLightAmbient(0, m_vMoonAmbient);
    SetGlobalLightDiffuse(1, m_vMoonDiffuse);
    UpdateShadowingLights();
}

// Starts a transition and leaves fog and colours to UpdateDayNightCycle, which blends them from
// moon to sun. An area without a cycle gets its fixed lighting instead.
void CQVCArea::SetAsDawn() {
    if (!m_bDayNightCycle) {
        m_bIsNight ? SetAsNight() : SetAsDay();
        return;
    }
    shadowalpha = static_cast<float>(m_nShadowOpacity) / 100.0f;
    m_bFirstHalf = 1;
    projectionalpha = 0.0f;
    m_bDawn = 1;
    m_bDusk = 0;
    // Dawn begins as night; the flag changes halfway through, in UpdateDayNightCycle.
    SetIsNight(1);
    UpdateShadowingLights();
}

void CQVCArea::SetAsDusk() {
    if (!m_bDayNightCycle) {
        m_bIsNight ? SetAsNight() : SetAsDay();
        return;
    }
    shadowalpha = static_cast<float>(m_nShadowOpacity) / 100.0f;
    // Rearms the step taken once at the middle of the transition.
    m_bFirstHalf = 1;
    projectionalpha = kProjectionDay;
    m_bDusk = 1;
    m_bDawn = 0;
    // Dusk begins as day and turns to night at its middle.
    SetIsNight(0);
    UpdateShadowingLights();
}

// Progress is read from the module's time of day rather than summed from frame times, so uneven
// frames add up no error. Outside dawn and dusk it returns at once.
void CQVCArea::UpdateDayNightCycle(float) {
    CQVCModule* module = AreaUpdateModule();
    if ((!m_bDawn && !m_bDusk) || module == nullptr) {
        return;
    }
    const float t = module->m_fTimeOfDayElapsed;
    const float hour = module->m_fSecondsPerHour;
    const float opacity = static_cast<float>(m_nShadowOpacity) / 100.0f;
    // Without a length of hour (minutes per hour 0) the transition ends at
    // once instead of dividing by zero.
    const bool running = hour > 0.0f && t < hour;
    // The share of the hour gone: 30 of 120 seconds gives 0.25. Dawn and dusk thus last one game
    // hour.
    const float f = running ? t / hour : 1.0f;
    Vector ambient, diffuse;
    if (m_bDawn) {
        if (running) {
            projectionalpha = kProjectionDay * f;
            ambient = Mix(m_vMoonAmbient, m_vSunAmbient, f);
            diffuse = Mix(m_vMoonDiffuse, m_vSunDiffuse, f);
            // The fog goes into the members first; the scene and the clear colour receive it
            // together further down.
            m_vFogColor = Mix(m_vMoonFogColor, m_vSunFogColor, f);
            m_fFogNear = Mix(m_fMoonFogNear, m_fSunFogNear, f);
            m_fFogFar = Mix(m_fMoonFogFar, m_fSunFogFar, f);
        } else {
            projectionalpha = kProjectionDay;
            shadowalpha = opacity;
            // The next call returns early, but this one still goes on to send the final colours
            // and fog below.
            m_bDawn = 0;
            ambient = m_vSunAmbient;
            diffuse = m_vSunDiffuse;
            m_vFogColor = m_vSunFogColor;
            m_fFogNear = m_fSunFogNear;
            m_fFogFar = m_fSunFogFar;
            UpdateShadowingLights();
            SetIsNight(0);
        }
    } else {
        if (running) {
            // Runs down where dawn runs up: at a quarter of the hour 0.0375 is left of 0.05.
            projectionalpha = kProjectionDay - kProjectionDay * f;
            ambient = Mix(m_vSunAmbient, m_vMoonAmbient, f);
            diffuse = Mix(m_vSunDiffuse, m_vMoonDiffuse, f);
            m_vFogColor = Mix(m_vSunFogColor, m_vMoonFogColor, f);
            m_fFogNear = Mix(m_fSunFogNear, m_fMoonFogNear, f);
            m_fFogFar = Mix(m_fSunFogFar, m_fMoonFogFar, f);
        } else {
            projectionalpha = 0.0f;
            shadowalpha = opacity;
            m_bDusk = 0;
            ambient = m_vMoonAmbient;
            diffuse = m_vMoonDiffuse;
            m_vFogColor = m_vMoonFogColor;
            UpdateShadowingLights();
            SetIsNight(1);
        }
    }
    if (running) {
        // Taken once per transition, in the first frame at or past the middle. Dusk becomes night
        // here and dawn becomes day, at the time when the shadows are faintest.
        if (t >= hour / 2.0f && m_bFirstHalf) {
            SetIsNight(m_bDusk ? 1 : 0);
            UpdateShadowingLights();
            m_bFirstHalf = 0;
        }
        // Runs from 0 to 2 over the hour, so the shadows fade out and come back. With opacity 0.6
        // and an hour of 120 seconds, 30 seconds gives 0.3, 60 gives 0 and 90 gives 0.3 again.
        const float half = t / (hour / 2.0f);
        shadowalpha = half < 1.0f ? opacity * (1.0f - half) : opacity * (half - 1.0f);
    }
    ControlColour("sun gidy_sun_amb color %f %f %f", ambient);
    ControlColour("sun gidy_sun_diff color %f %f %f", diffuse);
    if (m_pScene != nullptr) {
        m_pScene->SetFogRange(m_fFogNear, m_fFogFar);
        m_pScene->SetFogColor(m_vFogColor);
    }
    // The background takes the fog's colour, so that what the fog swallows blends into it.
    ClearColour(m_vFogColor);
    UpdateSoundObjectsTimeOfDay();
    m_pAmbientSound->UpdateTimeOfDay();
}

// Gives sun and moon the same black ambient and white diffuse light, so both times of day are lit
// alike. The last line applies them by setting the current time of day again.
void CQVCArea::ForceBrightSunAndMoon() {
    m_bSunFogOn = 0;
    m_vMoonAmbient = m_vSunAmbient = Vector(0.0f, 0.0f, 0.0f);
    m_vMoonDiffuse = m_vSunDiffuse = Vector(1.0f, 1.0f, 1.0f);
    m_bIsNight ? SetAsNight() : SetAsDay();
}

void CQVCArea::UpdateSoundObjectsTimeOfDay() {
    for (uint64_t id : m_aSoundObjects) {
        // The list holds ids rather than pointers, so an object whose twin is gone is simply
        // passed over.
        if (CQVCObject* twin = FindTwin(id)) {
            if (CQVCSoundObject* sound = twin->AsQVCSoundObject()) {
                sound->UpdateTimeOfDay();
            }
        }
    }
}

// Without a scene nothing is stored either, so the members keep describing the last fog that was
// applied.
int CQVCArea::SetFog(float fogNear, float fogFar, Vector colour) {
    if (m_pScene == nullptr) {
        return 0;
    }
    m_pScene->SetFogRange(fogNear, fogFar);
    m_fFogNear = fogNear;
    m_fFogFar = fogFar;
    SetFogColor(colour);
    return 1;
}

// Keeps three things in step: the scene's fog, the clear colour and m_vFogColor.
int CQVCArea::SetFogColor(const Vector& colour) {
    if (m_pScene == nullptr) {
        return 0;
    }
    m_pScene->SetFogColor(colour);
    ClearColour(colour);
    m_vFogColor = colour;
    return 1;
}

// The colour travels as a text command naming the light, yet a missing m_pSun still stops it with
// 0. With on at 0 the light leaves the scene and the colour is ignored.
int CQVCArea::SetGlobalLightDiffuse(int on, const Vector& colour) {
    if (m_pSun == nullptr) {
        return 0;
    }
    if (on) {
        ControlColour("sun gidy_sun_diff color %f %f %f", colour);
    } else {
        m_pSun->AttachToScene(nullptr);
    }
    return 1;
}

int CQVCArea::SetGlobalLightAmbient(int, const Vector& colour) {
    if (m_pScene == nullptr) {
        return 0;
    }
    ControlColour("sun gidy_sun_amb color %f %f %f", colour);
    return 1;
}

int CQVCArea::SetWind(uint8_t power) {
    static const float kVariation[3][2] = {{0.0f, 0.0f}, {100.0f, 3.0f}, {150.0f, 5.0f}};
    // Tested before the table is indexed; a refused power leaves the wind as it was.
    if (power > 2) {
        return 0;
    }
    // Scales the diagonal to length 1, so the wind's length equals the power: 2 gives about (1.41,
    // 1.41, 0).
    const float unit = 1.0f / std::sqrt(2.0f);
    OzmSetGlobalWind(Vector(unit, unit, 0.0f) * static_cast<float>(power));
    OzmSetGlobalWindVariation(kVariation[power][0], kVariation[power][1]);
    m_nWindPower = power;
    return 1;
}

// The player creature's shadow-casting light follows the lighting; the
// creature's lights come with its model code, so there is nothing to move
// yet.
void CQVCArea::UpdateShadowingLights() {}

int CQVCArea::GetIsDark() {
    return 0;
}

void CQVCArea::HiliteAreaObjects(int on) {
    CQVCCreature* player = PlayerCreature();
    for (uint64_t id : m_aAreaObjects) {
        CQVCObject* twin = FindTwin(id);
        // Twins in fade state 0 are passed over when switching off as well as on.
        if (twin == nullptr || twin->m_nFadeState == 0) {
            continue;
        }
        const uint8_t type = twin->m_nObjectType;
        if (type == OBJECT_TYPE_CREATURE) {
            if (on) {
                static const Vector kReputation[3] = {Vector(0.4f, 0.4f, 1.0f), Vector(0.3f, 1.0f, 0.3f),
                                                      Vector(1.0f, 0.1f, 0.1f)};
                // The table has three colours, so a reputation above 2 uses the last one.
                const uint8_t reputation = std::min<uint8_t>(twin->AsQVCCreature()->m_nReputation, 2);
                // The player's own creature is white whatever its reputation.
                twin->Hilite(twin == player ? Vector(1.0f, 1.0f, 1.0f) : kReputation[reputation], 2, 1);
            } else {
                twin->UnHilite(2);
            }
        } else if (type == OBJECT_TYPE_ITEM || type == OBJECT_TYPE_PLACEABLE || type == OBJECT_TYPE_DOOR) {
            if (on) {
                twin->Hilite(Vector(0.3f, 1.0f, 1.0f), 2, 1);
            } else {
                twin->UnHilite(2);
            }
        }
    }
}

// Asks the server by the area's resource name. Without a server the answer is -1, which GetRoom by
// index turns into null.
int CQVCArea::GetRoomIndex(const Vector& position, int flag) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    if (server == nullptr || server->m_pFacade == nullptr) {
        return -1;
    }
    return server->m_pFacade->GetRoomIndex(CQelString(m_cAreaResRef.GetResRefStr()), position, flag);
}

CQVCRoom* CQVCArea::GetRoom(const Vector& position) {
    return GetRoom(GetRoomIndex(position, 0));
}

CQVCRoom* CQVCArea::GetRoom(int index) {
    // The range test covers the -1 of GetRoomIndex. The pointer leads into the area's own array,
    // so the caller must not delete it.
    return index >= 0 && index < m_nRoomCount ? &m_pRooms[index] : nullptr;
}

CQVCRoom* CQVCArea::GetRoom(const CResRef& name) {
    // One character more than the name's length leaves room for the terminator.
    char text[CResRef::kLength + 1];
    name.CopyToString(text);
    for (int i = 0; i < m_nRoomCount; ++i) {
        if (m_pRooms[i].m_cModelName == text) {
            return &m_pRooms[i];
        }
    }
    return nullptr;
}

// Answers from the area the server's module is in at the moment; 0 when server, module or area is
// missing.
int CQVCArea::GetSurfaceMaterial(const Vector& position) {
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    CQVSModule* module = server != nullptr ? server->GetModule() : nullptr;
    CQVSArea* area = module != nullptr ? module->GetArea() : nullptr;
    return area != nullptr ? area->GetSurfaceMaterial(position) : 0;
}

// The line is tested for the walker: its path-search state (its radii and
// its own id, so that it does not block itself) is bound for this test
// only, as the server's line test binds it.
int CQVCArea::TestDirectLine(uint64_t id, const Vector& from, const Vector& to, float radius, float height, int,
                             CWalkHitInfo* hit) {
    CQVSArea* area = GetServerArea();
    if (area == nullptr)
        return 0;
    CServerQelAppInternal* server = CServerQelAppInternal::s_pInternal;
    // The id given is the client's, and the server looks up its creature under the converted one.
    CQVSCreature* walker =
        server != nullptr ? server->GetCreatureByGameObjectID(CServerQelAppInternal::ClientToServerObjectId(id))
                          : nullptr;
    // With no walker, or one without path information, the line is tested under whatever search
    // state the area already has.
    if (walker == nullptr || walker->m_pcPathfindInformation == nullptr)
        return area->TestDirectLine(from, to, radius, height, hit);
    // The state lives on this stack frame, so the area must not keep its address after the return.
    CQVSArea::SearchState state = CQVSArea::SearchStateFor(walker->m_pcPathfindInformation);
    CQVSArea::SearchState* previous = area->m_pCurrentSearchState;
    area->m_pCurrentSearchState = &state;
    const int result = area->TestDirectLine(from, to, radius, height, hit);
    // The previous state is put back rather than null, so a search that was already bound goes on
    // with its own.
    area->m_pCurrentSearchState = previous;
    return result;
}

int CQVCArea::GetObjectsAtPositionVisible(const Vector&) {
    return 1;
}

// The effect is not handed to the caller: once loaded, its own flags end it after the impact and
// have it deleted. If loading fails it is deleted here and the answer is 0.
int CQVCArea::ApplyFireAndForgetVisualEffect(int visual, const Vector& position) {
    CQVCVisualEffect* effect = new CQVCVisualEffect(1);
    if (!effect->LoadEffect(visual)) {
        delete effect;
        return 0;
    }
    effect->AttachToScene(m_pScene);
    effect->m_bEndAfterImpact = 1;
    effect->m_bDeleteWhenDone = 1;
    effect->SetPosition(position);
    effect->SetAnimation(static_cast<uint16_t>(1));
    effect->DoVFXRumble();
    return 1;
}

// The menu music stops before the area's sounds start and the load music after them. Calls that
// are not installed are skipped.
void CQVCArea::StartSounds() {
    if (g_pQelSound != nullptr) {
        g_pQelSound->SetSoundMode(0, 0);
    }
    const CQVCAreaServices& s = g_cQVCAreaServices;
    if (s.StopMenuMusic != nullptr) {
        s.StopMenuMusic();
    }
    m_pAmbientSound->StartSounds();
    if (s.StopLoadMusic != nullptr) {
        s.StopLoadMusic();
    }
}

// The new game is built from the old one, so the old one must live until that is done. If the
// build fails the old game stays in place and null is returned.
CQVMiniGame* CQVCArea::RestartMiniGame() {
    if (m_pMiniGame == nullptr) {
        return nullptr;
    }
    CQVMiniGame* game = m_pMiniGame->BuildRestart();
    if (game == nullptr) {
        return nullptr;
    }
    delete m_pMiniGame;
    // The member points to the new game before Go runs, so code reached from there finds the new
    // one and not the deleted one.
    m_pMiniGame = game;
    game->Go();
    return game;
}
