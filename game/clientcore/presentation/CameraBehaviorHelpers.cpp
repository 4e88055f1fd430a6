#include "CameraBehaviorHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "C2DA.h"
#include "CHitInfo.h"
#include "COzmScene.h"
#include "CClientOptions.h"
#include "CGameObjectArray.h"
#include "COzmObject.h"
#include "CQVCArea.h"
#include "CQVCModule.h"
#include "CQVCObject.h"
#include "CQVCObjectServices.h"
#include "CQVCameraOnAStick.h"
#include "CQVCameraServices.h"
#include "CQVRK4Acceleration.h"
#include "CQVRules.h"
#include "CTwoDimArrays.h"

namespace camerabehavior {

namespace {

CQVCModule* Module() {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    return s.GetModule != nullptr ? s.GetModule() : nullptr;
}

}  // namespace

Vector ClearPlace(COzmScene* scene, const Vector& from, const Vector& wanted, float space, CHitInfo& info,
                  const Vector* seen) {
    const Vector line = wanted - from;
    const float length = magnitude(line);
    if (scene == nullptr || length < 1e-6f)
        return wanted;
    const Vector n = line / length;
    // Objects that the pointer and the walk lines pass through (the props
    // a placeable table marks so) still stand in the camera's way: what
    // stays out of its way is what the models' classes say (characters,
    // posts).
    const auto meets = [&](const Vector& a, const Vector& b, Vector& at) {
        info.m_bHonourIgnoreFlag = false;
        info.ClearOutput();
        return scene->HitCheck(a, b, &at, &info) != 0;
    };
    Vector place = wanted;
    Vector at;
    if (meets(from, wanted + n * space, at))
        place = from + n * std::max(0.0f, magnitude(at - from) - space);
    // What stands low between the camera and the body (a crate, a table)
    // hides the body though the way from the head passes over it: the
    // camera closes in along its way until it stands before it. (The body's
    // point stands under the head, so the horizontal distances along both
    // lines agree.)
    if (seen != nullptr && meets(*seen, place, at)) {
        const auto across = [](const Vector& a, const Vector& b) {
            return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
        };
        const float reach = across(*seen, place);
        if (reach > 1e-3f)
            place = from + (place - from) * (std::max(0.0f, across(*seen, at) - space) / reach);
    }
    Vector side = cross(Vector(0.0f, 0.0f, 1.0f), n);
    side.z = 0.0f;
    side = dot(side, side) < 1e-12f ? Vector(1.0f, 0.0f, 0.0f) : normalize(side);
    const Vector pushes[4] = {side, -side, Vector(0.0f, 0.0f, 1.0f), Vector(0.0f, 0.0f, -1.0f)};
    for (const Vector& push : pushes)
        if (meets(place, place + push * space, at))
            place = place - push * (space - magnitude(at - place));
    return place;
}

float PitchKeepingInView(const Vector& camera, const Vector& point, float pitch, float band) {
    constexpr float kDegrees = 57.29578f;
    const Vector d = point - camera;
    const float below = std::atan2(-d.z, std::sqrt(d.x * d.x + d.y * d.y)) * kDegrees;
    const float axis = 90.0f - pitch;
    const float kept = std::min(below + band, std::max(below - band, axis));
    // At most kKeptInViewTurn off the pitch asked for: the view keeps the
    // room in sight too.
    float turn = std::min(kKeptInViewTurn, std::max(-kKeptInViewTurn, kept - axis));
    // A point the view could not reach by that turn (a camera closed on
    // the body, nearly over it) is not looked for: the turn fades out, and
    // the view keeps the room ahead instead of the floor.
    const float wanted = std::fabs(kept - axis);
    if (wanted > kKeptInViewFadeFrom)
        turn *= std::max(0.0f, (kKeptInViewFadeTo - wanted) / (kKeptInViewFadeTo - kKeptInViewFadeFrom));
    return 90.0f - (axis + turn);
}

COzmScene* Scene() {
    CQVCModule* module = Module();
    return module != nullptr && module->m_pArea != nullptr ? module->m_pArea->m_pScene : nullptr;
}

CQVCObject* FindObject(uint64_t id) {
    const CQVCObjectServices& s = g_cQVCObjectServices;
    CGameObjectArray* table = s.GetGameObjectArray != nullptr ? s.GetGameObjectArray() : nullptr;
    CGameObject* found = nullptr;
    if (table == nullptr || id == CGameObjectArray::INVALIDOBJID ||
        table->GetGameObject(id, found) != CGameObjectArray::SUCCESS || found == nullptr) {
        return nullptr;
    }
    return found->AsQVCObject();
}

C2DA* StyleTable() {
    return g_pRules != nullptr && g_pRules->m_p2DArrays != nullptr ? g_pRules->m_p2DArrays->m_pCameraStyleTable
                                                                    : nullptr;
}

int AreaStyle() {
    CQVCModule* module = Module();
    return module != nullptr && module->m_pArea != nullptr ? module->m_pArea->m_nCameraStyle : 0;
}

void ApplyKeyboardSpeeds(CQVRK4SplitAcceleration& integrator) {
    CClientOptions* options =
        g_cQVCameraServices.GetOptions != nullptr ? g_cQVCameraServices.GetOptions() : nullptr;
    if (options == nullptr)
        return;
    integrator.m_fMaxSpeed = options->GetCameraKeyboardDPS();
    integrator.m_fAccelerationGain = options->GetCameraKeyboardAcceleration();
    integrator.m_fDecelerationGain = options->GetCameraKeyboardDeceleration();
}

void HideMouse(int reasons) {
    if (g_cQVCameraServices.HideMouse != nullptr)
        g_cQVCameraServices.HideMouse(reasons);
}

void ShowMouse(int reasons) {
    if (g_cQVCameraServices.ShowMouse != nullptr)
        g_cQVCameraServices.ShowMouse(reasons);
}

void UpdateRotateCursor(int32_t& captured) {
    const int rotate = CameraRotateMode();
    if (rotate && !captured) {
        if (g_cQVCameraServices.StoreMousePosition != nullptr)
            g_cQVCameraServices.StoreMousePosition();
        captured = 1;
        HideMouse(0x20);
    } else if (!rotate && captured) {
        if (g_cQVCameraServices.RestoreMousePosition != nullptr)
            g_cQVCameraServices.RestoreMousePosition();
        captured = 0;
        ShowMouse(0x20);
    }
    // The GUI holding the input (a screen, a question, over mouse look too)
    // takes the pointer back.
    const CQVCameraServices& services = g_cQVCameraServices;
    if (services.GetInputClass != nullptr && services.GetInputClass() == 2) {
        captured = 0;
        ShowMouse(0x20);
    }
}

int KeywordValue(const char* text, const char* keyword, float* value) {
    if (text == nullptr || keyword == nullptr)
        return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    size_t length = 0;
    while (text[length] != '\0' && text[length] != ' ' && text[length] != '\t')
        ++length;
    if (std::strlen(keyword) != length || strncasecmp(text, keyword, length) != 0)
        return 0;
    const float read = std::strtof(text + length, nullptr);
    *value = std::isfinite(read) ? read : 0.0f;
    return 1;
}

}  // namespace camerabehavior
