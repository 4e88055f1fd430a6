#pragma once
// What the special camera behaviours (free look, death, navigate, combat,
// conversation) share: the client area's scene, client objects by id, the
// camera-style table and row, the cursor calls and the text-tuning reader.
// Game thread only.
#include <cstdint>

#include "Vector.h"

class C2DA;
class CHitInfo;
class COzmScene;
class CQVCObject;
class CQVRK4SplitAcceleration;

namespace camerabehavior {

// The scene the camera rays test: the client area's; null without one.
COzmScene* Scene();
// The client object of the id; null when the table has none.
CQVCObject* FindObject(uint64_t id);
// The rules' "CameraStyle" table; null when it is not loaded.
C2DA* StyleTable();
// The client area's camera style; 0 without an area.
int AreaStyle();
// Keyboard turn speed, acceleration and deceleration of the options.
void ApplyKeyboardSpeeds(CQVRK4SplitAcceleration& integrator);
void HideMouse(int reasons);
void ShowMouse(int reasons);
// The cursor follows rotate mode: it is captured (its place kept, hidden)
// on entering the mode and released (put back, shown) on leaving it; while
// the GUI holds the input it is released and shown.
void UpdateRotateCursor(int32_t& captured);
// The camera's place on the way from the point it watches (from) to the
// place it wants, clear of the scene: short of what lies across the way
// (by the personal space), then pushed off what lies within the personal
// space beside it, above or below it. With a seen point (on the watched
// body, under from), the camera also closes in until nothing stands
// between it and that point. The query's output is cleared before each
// ray, and objects whose hit checks are switched off count too. The camera
// slides along a wall beside the way rather than closing on the point it
// watches.
Vector ClearPlace(COzmScene* scene, const Vector& from, const Vector& wanted, float space, CHitInfo& info,
                  const Vector* seen = nullptr);
// Degrees off the view's axis within which a game camera keeps what it
// follows: about a third of the way from the middle to the view's lower
// edge, above the HUD's bars.
constexpr float kKeptInViewBand = 8.0f;
// The most a game camera tilts past the pitch asked for to keep it so.
constexpr float kKeptInViewTurn = 12.0f;
// Degrees of turn a point would need, from which the camera's turn fades,
// and at which it is gone: a point that far off the axis is out of the
// view's reach (the camera stands nearly over it).
constexpr float kKeptInViewFadeFrom = 30.0f;
constexpr float kKeptInViewFadeTo = 45.0f;
// The pitch (90 looks level) that keeps the point within band degrees of
// the view's axis, up or down, seen from the camera, turning at most
// kKeptInViewTurn from the pitch given: the pitch itself when it does, and
// when the point needs kKeptInViewFadeTo degrees or more.
float PitchKeepingInView(const Vector& camera, const Vector& point, float pitch, float band);

// 1 and the float after the keyword when the first blank-delimited word of
// the text is the keyword (any case); 0 otherwise. A value that does not
// read as a finite number reads as 0.
int KeywordValue(const char* text, const char* keyword, float* value);

}  // namespace camerabehavior
