#pragma once
// The GL entry points of the back end's start-up, state caches and view
// transform, fetched with the renderer's table (OzmGlLoad). Null without a
// context; the back end then reads nothing and sets nothing. Tests may fill
// the table with recorders. Game thread only.

struct OzmGlBackEndApi {
    const unsigned char* (*GetString)(unsigned name);
    void (*GetIntegerv)(unsigned name, int* values);
    void (*GetFloatv)(unsigned name, float* values);
    void (*MatrixMode)(unsigned mode);
    void (*LoadIdentity)();
    void (*MultMatrixf)(const float* matrix);
    void (*Rotatef)(float degrees, float x, float y, float z);
    void (*Translatef)(float x, float y, float z);
    void (*ActiveTextureARB)(unsigned unit);
    void (*ClientActiveTextureARB)(unsigned unit);
    void (*EnableClientState)(unsigned array);
    void (*DisableClientState)(unsigned array);
    void (*EnableVertexAttribArrayARB)(unsigned index);
    void (*DisableVertexAttribArrayARB)(unsigned index);
    // The cameras' matrix stack and fill mode.
    void (*PushMatrix)();
    void (*PopMatrix)();
    void (*PolygonMode)(unsigned face, unsigned mode);
};

extern OzmGlBackEndApi g_OzmGlBackEnd;

// Fills the table through getProc; entries it cannot find stay null. A null
// getProc empties it.
void OzmGlBackEndLoad(void* (*getProc)(const char* name));
