#pragma once
// The GL entry points of mesh drawing and the vertex programs that the
// other tables lack: part scale, texture-coordinate generation and the
// program objects' lifetime. Fetched with the renderer's table (OzmGlLoad);
// null without a context, and the callers then skip the call. Tests may
// fill the table with recorders. Game thread only.

struct OzmGlMeshApi {
    void (*Scalef)(float x, float y, float z);
    void (*TexGeni)(unsigned coordinate, unsigned name, int value);
    unsigned char (*IsProgramARB)(unsigned program);
    void (*DeleteProgramsARB)(int count, const unsigned* programs);
    // The blade's normals and the blur draw's winding.
    void (*Normal3f)(float x, float y, float z);
    void (*FrontFace)(unsigned mode);
};

extern OzmGlMeshApi g_OzmGlMesh;

// Fills the table through getProc; a null getProc empties it.
void OzmGlMeshLoad(void* (*getProc)(const char* name));
