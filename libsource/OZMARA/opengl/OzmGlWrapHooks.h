#pragma once
// What the users of the wrapped GL tables (OzmGlWrap) run with a call's
// arguments: the still frame's hooks fold what the call hands over into the
// frame's hash; the checking mode's follow the names made, bound and
// deleted, and check each draw. Called by the wrapping entries only.
#include <cstddef>

namespace ozmstill {
void OnBufferData(unsigned target, std::ptrdiff_t size, const void* data, unsigned usage);
void OnBufferSubData(unsigned target, std::ptrdiff_t offset, std::ptrdiff_t size, const void* data);
void OnVertexPointer(int size, unsigned type, int stride, const void* pointer);
void OnNormalPointer(unsigned type, int stride, const void* pointer);
void OnColorPointer(int size, unsigned type, int stride, const void* pointer);
void OnTexCoordPointer(int size, unsigned type, int stride, const void* pointer);
void OnAttributePointer(unsigned index, int size, unsigned type, unsigned char normalized, int stride,
                        const void* pointer);
void OnBindFramebuffer(unsigned target, unsigned name);
void OnDrawArrays(unsigned mode, int first, int count);
void OnDrawElements(unsigned mode, int count, unsigned type, const void* indices);
void OnProgramString(unsigned target, unsigned format, int length, const void* text);
void OnVertex3fv(const float* xyz);
void OnColor4ubv(const unsigned char* rgba);
void OnMultMatrix(const float* matrix);
void OnLightModel(unsigned name, const float* values);
void OnFog(unsigned name, const float* values);
void OnLight(unsigned light, unsigned name, const float* values);
void OnMaterial(unsigned face, unsigned name, const float* values);
// glEnable and glDisable, glScissor: a partial frame's own scissor.
void OnEnable(unsigned cap);
void OnScissor(int x, int y, int width, int height);
}  // namespace ozmstill

namespace ozmcheck {
// After the call (the names are the call's output).
void AfterGenTextures(int count, unsigned* names);
void AfterGenPrograms(int count, unsigned* names);
void OnDeleteTextures(int count, const unsigned* names);
void OnDeletePrograms(int count, const unsigned* names);
void OnActiveTexture(unsigned unit);
void OnBindTexture(unsigned target, unsigned name);
void OnBindProgram(unsigned target, unsigned name);
void OnBegin(unsigned mode);
void OnDrawArrays(unsigned mode, int first, int count);
void OnDrawElements(unsigned mode, int count, unsigned type, const void* indices);
}  // namespace ozmcheck
