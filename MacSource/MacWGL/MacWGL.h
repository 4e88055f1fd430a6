#pragma once
// The Windows OpenGL binding (WGL) over SDL GL contexts and the platform
// layer's emulated windows and device contexts: pixel formats chosen by
// attribute lists, rendering contexts, p-buffers and the swap interval.
//
// Pixel-format numbers: a positive number is a descriptor chosen on the
// device context with ChoosePixelFormat; -n is entry n of the device
// context's WGL list, whose entries 1 and 2 are always the colour and the
// depth p-buffer formats.
//
// Threads: the current device context and context are kept per thread; the
// WGL lists are shared and unlocked, used by the game thread only.
#include "PVXWinTypes.h"

#define WGL_DRAW_TO_WINDOW_ARB 0x2001
#define WGL_ACCELERATION_ARB 0x2003
#define WGL_SUPPORT_OPENGL_ARB 0x2010
#define WGL_DOUBLE_BUFFER_ARB 0x2011
#define WGL_PIXEL_TYPE_ARB 0x2013
#define WGL_COLOR_BITS_ARB 0x2014
#define WGL_RED_BITS_ARB 0x2015
#define WGL_GREEN_BITS_ARB 0x2017
#define WGL_BLUE_BITS_ARB 0x2019
#define WGL_ALPHA_BITS_ARB 0x201B
#define WGL_DEPTH_BITS_ARB 0x2022
#define WGL_STENCIL_BITS_ARB 0x2023
#define WGL_FULL_ACCELERATION_ARB 0x2027
#define WGL_DRAW_TO_PBUFFER_ARB 0x202D
#define WGL_SAMPLE_BUFFERS_ARB 0x2041
#define WGL_SAMPLES_ARB 0x2042
#define WGL_BIND_TO_TEXTURE_RGBA_ARB 0x2071
#define WGL_BIND_TO_TEXTURE_DEPTH_NV 0x20A3

typedef struct HPBUFFERARB__* HPBUFFERARB;

// Puts the two p-buffer formats at the head of the device context's list
// when it is empty. A p-buffer request (WGL_DRAW_TO_PBUFFER_ARB set) names
// format 1 (RGBA binding), 2 (depth binding) or 0 and adds nothing; any
// other request is appended as it is and names the new last entry.
// formats[0] gets minus that number (when formats and maxFormats are both
// given) and numFormats 1. 0 for a null device context or attribute list,
// else 1. The float attributes are not read.
BOOL wglChoosePixelFormatARB(HDC dc, const int* intAttributes, const FLOAT* floatAttributes,
                             UINT maxFormats, int* formats, UINT* numFormats);
// A context for the device context's pixel format on its window. A
// p-buffer format shares the objects of the context current at the time
// (null when none is current). The thread's binding is the same afterwards.
HGLRC wglCreateContext(HDC dc);
// Makes context current on the device context's window; a null context
// makes none current. 0 when the device context has no window or SDL
// refuses the pair. A different current context is flushed first.
BOOL wglMakeCurrent(HDC dc, HGLRC context);
// 0 for null. Callers make another context (or none) current first.
BOOL wglDeleteContext(HGLRC context);
HDC wglGetCurrentDC();
HGLRC wglGetCurrentContext();
// True when second was made for a p-buffer format while first was current.
BOOL wglShareLists(HGLRC first, HGLRC second);
// SDL's swap interval: 1 for any non-zero interval. 1 when SDL accepts it.
BOOL wglSwapIntervalEXT(int interval);
// The swap interval in force for the current context: 0 when swaps do not
// wait (none asked, the display refused it, or no context is current).
int wglGetSwapIntervalEXT();
// The GL entry point of that name (valid for every context here).
void* wglGetProcAddress(const char* name);

// A p-buffer of that size with its own device context on the window of dc,
// which takes dc's WGL list and format. A null attribute list reads as
// empty. Drawing to it draws on the window: there is no off-screen surface.
HPBUFFERARB wglCreatePBufferARB(HDC dc, int format, int width, int height, const int* attributes);
HDC wglGetPBufferDCARB(HPBUFFERARB pbuffer);
// Releases the p-buffer's device context (the dc argument is not read);
// 0 for null or a context already released.
int wglReleasePBufferDCARB(HPBUFFERARB pbuffer, HDC dc);
// 0 for null. The device context is released before, by the call above.
BOOL wglDestroyPBufferARB(HPBUFFERARB pbuffer);
// Binds no texture; with a p-buffer it flushes the current context. 1.
BOOL wglBindTexImageARB(HPBUFFERARB pbuffer, int buffer);
// wglMakeCurrent(drawDC, context); the read device context is ignored. 1.
BOOL wglMakeContextCurrentARB(HDC drawDC, HDC readDC, HGLRC context);

// The value of attribute in the WGL list's entry -format of the device
// context (format -1, -2, ...); 0 when the entry or the attribute is not
// there.
int MacWGLFormatAttribute(HDC dc, int format, int attribute);
// The number of entries in the device context's WGL list.
int MacWGLFormatCount(HDC dc);
