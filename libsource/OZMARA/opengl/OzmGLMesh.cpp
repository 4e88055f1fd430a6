/*
 * Fills the mesh table by name after clearing it, so entries missing from the current lookup read
 * as null. Its DeleteProgramsARB is a separate copy from the one in g_OzmGlEffects.
 */
#include "OzmGLMesh.h"

#include "OzmGL.h"

OzmGlMeshApi g_OzmGlMesh = {};

void OzmGlMeshLoad(void* (*getProc)(const char* name)) {
    g_OzmGlMesh = OzmGlMeshApi{};
    if (getProc == nullptr)
        return;
    OzmGlFetch(g_OzmGlMesh.Scalef, getProc, "glScalef");
    OzmGlFetch(g_OzmGlMesh.TexGeni, getProc, "glTexGeni");
    OzmGlFetch(g_OzmGlMesh.IsProgramARB, getProc, "glIsProgramARB");
    OzmGlFetch(g_OzmGlMesh.DeleteProgramsARB, getProc, "glDeleteProgramsARB");
    OzmGlFetch(g_OzmGlMesh.Normal3f, getProc, "glNormal3f");
    OzmGlFetch(g_OzmGlMesh.FrontFace, getProc, "glFrontFace");
}
