#pragma once
// Extension detection and the capability queries. Each query answers from
// GLRender::existingextensions (filled by detection) and a few fixed
// settings; most keep their first answer until the next detection.

// Detects the current context's extensions (run at every device start).
void OzmInitExtensions();

// 1 when name equals one whole blank-separated token of list; 0 for a null
// or empty list.
int CheckExtension(const char* name, const unsigned char* list);

// Fixed settings the queries read: the highest shader level allowed (2) and
// whether the fragment-shader path may be used (1).
extern int renderlevel;
extern int useatifragmentshaders;

int OzmMultiTextureAvailable();
int OzmCubeMapAvailable();
int OzmAnisotropicFilterAvailable();
int OzmSGIMipmapAvailable();
int OzmTextureCompressionAvailable();
int OzmTwoSidedStencilAvailable();
// Separate stencil steps for front and back faces (GL 2.0).
int OzmSeparateStencilAvailable();
int OzmSwapControlAvailable();
int OzmaraUseARBShaders();
int OzmIsAAliasingAvailable();
int OzmVertexProgramsNVAvailable();
int OzmVertexProgramsAvailable();
int OzmVertexBufferObjectARBAvailable();
int OzmATIFragmentShaderAvailable();
int OzmATIValidate();
int OzmBumpMapCardValidate();
int OzmNonRadeon8500Validate();
int OzmBumpMapAvailable();
int OzmNV1xLevelShadersAvailable();
int OzmBumpyShinyAvailable();
int OzmNV2xLevelShadersAvailable();
int OzmOnePassEnvMapAvailable();
int OzmPixelShadersAvailable();
int OzmSoftShadowsAvailable();
int OzmFrameBufferModificationsAvailable();
int OzmATISoftShadowsAvailable();
int OzmATIFrameBufferModificationsAvailable();
int OzmCheckSoftShadowsAvailable();
int OzmCheckFrameBufferModificationsAvailable();
// The frame buffer's stencil bits, and the clear value that sets all but
// the top one (127 for 8 bits; 0 without stencil).
int OzmGetAvailableStencilBits();
int OzmGetStencilClearValue();
// 1 when the renderer can multisample with that many samples: 0 for a
// negative count, 1 for 0. Without a context to ask, 0 (and asked again
// next time).
int OzmQueryAntiAliasingMode(int samples);

// Forgets every cached answer; each detection starts with it.
void OzmResetCapabilityQueries();
