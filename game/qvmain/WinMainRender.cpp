/*
 * Puts a finished frame into the window, and rebuilds the renderer when the display mode changes.
 * A swap reads the frame target to the window, corrects gamma, swaps, and then draws three
 * invisible points; a frame that is not shown draws only the points. Re-initialisation replaces
 * the device, the render window and the input object in that order, then switches the window's
 * focus state off and on so that the new objects receive it.
 */
#include <cstdio>
#include <cstdlib>

#include "CAppManager.h"
#include "CClientQelApp.h"
#include "COzmara.h"
#include "CQelBase.h"
#include "CQelIni.h"
#include "CQelInput.h"
#include "GLRender.h"
#include "OzmBackEnd.h"
#include "OzmFramePass.h"
#include "OzmFrameTarget.h"
#include "OzmGL.h"
#include "OzmGlobals.h"
#include "OzmStillFrame.h"
#include "WinDeviceContext.h"
#include "WinEventTranslation.h"
#include "WinMain.h"

namespace {

// HideMouse and ShowMouse get the same value, so the show at the end of a re-initialisation
// matches the hide at its start.
const int kHideForReInit = 64;

const char kPassThroughVertexProgram[] =
    "!!ARBvp1.0\n"
    "PARAM mvp[4] = { state.matrix.mvp };\n"
    "DP4 result.position.x, mvp[0], vertex.position;\n"
    "DP4 result.position.y, mvp[1], vertex.position;\n"
    "DP4 result.position.z, mvp[2], vertex.position;\n"
    "DP4 result.position.w, mvp[3], vertex.position;\n"
    "MOV result.color, vertex.color;\n"
    "END\n";
const char kPrimaryColourFragmentProgram[] =
    "!!ARBfp1.0\n"
    "MOV result.color, fragment.color.primary;\n"
    "END\n";

// A new input system for the new render window, in the old one's mouse
// mode.
void RecreateInput() {
    // The mode has to be read before the delete. With no old object the new one keeps its own
    // starting mode.
    const bool hadInput = g_pQelInput != nullptr;
    const uint8_t mouseMode = hadInput ? g_pQelInput->GetMouseMode() : 0;
    delete g_pQelInput;
    g_pQelInput = new CQelInput();
    if (hadInput)
        g_pQelInput->SetMouseMode(mouseMode);
}

unsigned sSwapPrograms[2] = {0, 0};
bool sSwapProgramsBuilt = false;

void BuildProgram(unsigned target, unsigned& name, const char* text, int length) {
    g_OzmGl.GenProgramsARB(1, &name);
    g_OzmGl.BindProgramARB(target, name);
    g_OzmGl.ProgramStringARB(target, kOzmGlProgramFormatAsciiARB, length, text);
}

bool HaveProgramCalls() {
    return g_OzmGl.GenProgramsARB && g_OzmGl.BindProgramARB && g_OzmGl.ProgramStringARB && g_OzmGl.Begin &&
           g_OzmGl.End && g_OzmGl.Color4f && g_OzmGl.Vertex3f;
}

// Three transparent points at the origin through the two pass-through
// programs, drawn after every swap.
void DrawSwapPoints() {
    if (!HaveProgramCalls())
        return;
    // Built at the first call and again whenever gMac_ShadersNeedInit is set. Clearing the flag
    // lets later swaps reuse the names.
    if (!sSwapProgramsBuilt || gMac_ShadersNeedInit) {
        // sizeof counts the terminating null, which is not part of the program text, so one is
        // taken off.
        BuildProgram(kOzmGlVertexProgramARB, sSwapPrograms[0], kPassThroughVertexProgram,
                     static_cast<int>(sizeof(kPassThroughVertexProgram) - 1));
        BuildProgram(kOzmGlFragmentProgramARB, sSwapPrograms[1], kPrimaryColourFragmentProgram,
                     static_cast<int>(sizeof(kPrimaryColourFragmentProgram) - 1));
        sSwapProgramsBuilt = true;
        gMac_ShadersNeedInit = 0;
    }
    OzmGlViewport(0, 0, static_cast<int>(g_nScreenWidth), static_cast<int>(g_nScreenHeight));
    OzmGlEnable(kOzmGlVertexProgramARB);
    OzmGlEnable(kOzmGlFragmentProgramARB);
    g_OzmGl.BindProgramARB(kOzmGlVertexProgramARB, sSwapPrograms[0]);
    g_OzmGl.BindProgramARB(kOzmGlFragmentProgramARB, sSwapPrograms[1]);
    g_OzmGl.Begin(kOzmGlPoints);
    g_OzmGl.Color4f(0.0f, 0.0f, 0.0f, 0.0f);
    for (int i = 0; i < 3; ++i)
        g_OzmGl.Vertex3f(0.0f, 0.0f, 0.0f);
    g_OzmGl.End();
    OzmGlDisable(kOzmGlVertexProgramARB);
    OzmGlDisable(kOzmGlFragmentProgramARB);
}

void ReadVertexBufferSetting() {
    CQelString value;
    if (!g_pQelBase->m_pcIni->ReadIniEntry(value, kSettingsIniName, "Graphics Options",
                                           "Disable Write-Only VBO"))
        return;
    // Only a value that atoi reads as 1 turns write-only buffers off: "0", "2", empty or
    // non-numeric text all turn them on.
    if (value.CStr()[0] != '\0' && std::atoi(value.CStr()) == 1)
        OzmDisableVertexBufferObjectsWriteOnly();
    else
        OzmEnableVertexBufferObjectsWriteOnly();
}

}  // namespace

void GLRender::SwapBuffers(HDC dc) {
    {
        // The braces end the gamma pass before the buffers are swapped.
        const OzmFramePass pass(kOzmPassGamma);
        OzmFrameTarget::ReadToWindow();
        GLRender::RenderGammaCorrection();
        OzmFrameTarget::End();
    }
    ::SwapBuffers(dc);
    OzmStillFrame::Swapped();
    DrawSwapPoints();
}

void GLRender::KeepWindowPicture() {
    DrawSwapPoints();
}

void SetupOpenGL() {
    OzmGlClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    OzmGlEnable(enableTranslationTable[OZM_CULL_FACE]);
    OzmGlEnable(enableTranslationTable[OZM_DEPTH_TEST]);
    OzmGlEnable(enableTranslationTable[OZM_LIGHTING]);
    OzmGlEnable(enableTranslationTable[OZM_TEXTURE_2D]);
    OzmGlEnable(enableTranslationTable[OZM_BLEND]);
    OzmGlBlendFunc(blendTranslationTable[OZM_SRC_ALPHA], blendTranslationTable[OZM_ONE_MINUS_SRC_ALPHA]);
    OzmGlEnable(enableTranslationTable[OZM_ALPHA_TEST]);
}

void SetClearColor(char* text) {
    if (text == nullptr)
        return;
    float red = 0.0f, green = 0.0f, blue = 0.0f, alpha = 0.0f;
    // Fields that do not parse keep their 0: "1 0.5" gives red 1, green 0.5, blue 0 and alpha 0.
    std::sscanf(text, "%f %f %f %f", &red, &green, &blue, &alpha);
    OzmGlClearColor(red, green, blue, alpha);
}

void ReInitOzmara(unsigned width, unsigned height, unsigned char bitsPerPixel, int fullScreen, int) {
    if (g_pOzmara == nullptr)
        return;
    CClientQelApp* client = g_pAppManager->m_pClient;
    client->HideMouse(kHideForReInit);
    // Staying in full screen keeps the display mode.
    const int restoreDesktop = (g_pOzmara->FullScreen() && fullScreen) ? 0 : 1;
    g_pOzmara->ShutDown(0, restoreDesktop);
    g_hRenderWnd = nullptr;
    InitOpenGLWindow(g_hInst, 0);
    unsigned refresh = g_nDesiredFullScreenRefreshRate;
    // GetValidMode takes pointers and may change the size, depth and refresh rate, so Initialize
    // must come after it. A windowed start uses the values as passed.
    if (fullScreen)
        g_pOzmara->GetValidMode(&width, &height, &bitsPerPixel, &refresh, true);
    g_pOzmara->Initialize(nullptr, g_hRenderWnd, width, height, bitsPerPixel, refresh, fullScreen,
                          bitsPerPixel, bitsPerPixel);
    ReadVertexBufferSetting();
    SetCapture(g_hRenderWnd);
    SetupOpenGL();
    // FrameLoopPass swaps only while this is 0, so clearing it here lets the frame of the same
    // pass be shown.
    g_nReInitializing = 0;
    OzmGlClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    RecreateInput();
    // ActivateRenderWindow returns at once if the window already counts as active. Deactivating
    // first makes it run in full, so that input, sound mode and the gamma ramp are set again for
    // the new objects.
    DeactivateRenderWindow(0);
    if (client->IsClientInitialized())
        client->SetEventDescriptions();
    ActivateRenderWindow();
    client->ShowMouse(kHideForReInit);
}
