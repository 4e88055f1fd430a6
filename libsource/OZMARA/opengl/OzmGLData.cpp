/*
 * Fills g_OzmGlData, the shared table through which vertex and texel calls reach GL. OzmGlDataLoad
 * empties the table first, stops there when it has no lookup function, and otherwise asks for each
 * GL entry by name. The mipmap builder is the exception: it is bound to a local wrapper over the
 * GLU library.
 */
#include "OzmGLData.h"

#include "OzmGL.h"

#include <GL/glu.h>

OzmGlDataApi g_OzmGlData = {};

namespace {

// Gives the GLU function the plain C++ parameter types of the table's slot. GLU's result is passed
// on unchanged: 0 for success, otherwise a GLU error code.
int Build2DMipmaps(unsigned target, int components, int width, int height, unsigned format, unsigned type,
                   const void* data) {
    return gluBuild2DMipmaps(target, components, width, height, format, type, data);
}

}  // namespace

void OzmGlDataLoad(void* (*getProc)(const char* name)) {
    // Cleared before the null check, so a null getProc also drops pointers from an earlier load.
    g_OzmGlData = OzmGlDataApi{};
    if (getProc == nullptr)
        return;
    OzmGlDataApi& gl = g_OzmGlData;
    OzmGlFetch(gl.GenBuffersARB, getProc, "glGenBuffersARB");
    OzmGlFetch(gl.DeleteBuffersARB, getProc, "glDeleteBuffersARB");
    OzmGlFetch(gl.BindBufferARB, getProc, "glBindBufferARB");
    OzmGlFetch(gl.BufferDataARB, getProc, "glBufferDataARB");
    OzmGlFetch(gl.BufferSubDataARB, getProc, "glBufferSubDataARB");
    OzmGlFetch(gl.GetBufferParameterivARB, getProc, "glGetBufferParameterivARB");
    OzmGlFetch(gl.GetBufferSubDataARB, getProc, "glGetBufferSubDataARB");
    OzmGlFetch(gl.MapBufferARB, getProc, "glMapBufferARB");
    OzmGlFetch(gl.UnmapBufferARB, getProc, "glUnmapBufferARB");
    OzmGlFetch(gl.VertexPointer, getProc, "glVertexPointer");
    OzmGlFetch(gl.NormalPointer, getProc, "glNormalPointer");
    OzmGlFetch(gl.ColorPointer, getProc, "glColorPointer");
    OzmGlFetch(gl.TexCoordPointer, getProc, "glTexCoordPointer");
    OzmGlFetch(gl.VertexAttribPointerARB, getProc, "glVertexAttribPointerARB");
    OzmGlFetch(gl.DrawArrays, getProc, "glDrawArrays");
    OzmGlFetch(gl.DrawElements, getProc, "glDrawElements");
    OzmGlFetch(gl.Color4ubv, getProc, "glColor4ubv");
    OzmGlFetch(gl.Color3f, getProc, "glColor3f");
    OzmGlFetch(gl.TexCoord2f, getProc, "glTexCoord2f");
    OzmGlFetch(gl.Vertex3fv, getProc, "glVertex3fv");
    OzmGlFetch(gl.PushMatrix, getProc, "glPushMatrix");
    OzmGlFetch(gl.PopMatrix, getProc, "glPopMatrix");
    OzmGlFetch(gl.PixelStorei, getProc, "glPixelStorei");
    OzmGlFetch(gl.TexParameterf, getProc, "glTexParameterf");
    OzmGlFetch(gl.TexImage2D, getProc, "glTexImage2D");
    OzmGlFetch(gl.TexSubImage2D, getProc, "glTexSubImage2D");
    OzmGlFetch(gl.TexImage3D, getProc, "glTexImage3D");
    OzmGlFetch(gl.TexSubImage3D, getProc, "glTexSubImage3D");
    OzmGlFetch(gl.CompressedTexImage2DARB, getProc, "glCompressedTexImage2DARB");
    // Set without a lookup, so it is present after any load with a non-null getProc, even if other
    // entries stayed null. It comes after the early return, which keeps the slot null without a
    // context.
    gl.Build2DMipmaps = Build2DMipmaps;
}
