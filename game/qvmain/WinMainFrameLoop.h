#pragma once
// Frame-loop internals shared by WinMain and its tests.
#include "PVXWinTypes.h"

class FrameRateCap;

// Resets the frame count, the frame-rate cap and the FPS counter, and reads
// PVX_TEST_FRAMES: with N (1 to 10,000,000) the render window is asked to
// close after N frames; and reads PVX_GUI_DUMP, the file each drawn frame's
// GUI state goes to (GuiStateFile).
void FrameLoopStart();
// Runs passes until a quit message is taken or g_bExitProgram is set; the
// wParam of the last message taken, or 0 when a signal asked the game to
// end (ExitRequests), which every pass and message pump takes.
WPARAM RunFrameLoop();
// Frames completed since FrameLoopStart.
unsigned long FrameLoopFrameCount();
FrameRateCap& FrameLoopCap();
// Loop frames in a row that showed a still picture (skipped, drawn as the
// one before them, or redrawn only where a control throbs); after 30 of them each pass waits for a message (up
// to 50 ms) instead of the display's rate.
unsigned long FrameLoopStillFrames();
// Whether a probe of the still frame (a frame with no swap) waits for the
// display's rate when no rate is set (on by default; timing runs that leave
// out every wait turn it off).
void FrameLoopWaitUnshown(bool wait);
// The rate each pass is held to: displayFPS when set (movie capture);
// otherwise, while v-sync is asked for but swaps do not wait (the display
// refused the swap interval), the display's refresh rate as read at
// FrameLoopStart (kDefaultRefreshRate when unknown); else 0, uncapped.
constexpr float kDefaultRefreshRate = 60.0f;
float FrameLoopRate();
// Posts the console prompt and line while the console is open.
void PostConsoleLine();
// Runs an entered console line through the interpreter (the console closed
// when it was entered) and posts the result. Only the frame loop runs lines:
// the frame drawn during a load just shows them.
void RunEnteredConsoleLine();
