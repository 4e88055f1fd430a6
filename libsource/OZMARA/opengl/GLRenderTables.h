#pragma once
// The back end's translation tables: the renderer's own small enumerations
// as GL enumerations. The enable and blend tables are in OzmGlobals.h.

constexpr int kOzmPrimTypeCount = 10;
constexpr int kOzmTexParamCount = 4;
constexpr int kOzmTextureFormatCount = 9;
constexpr int kOzmClientStateCount = 13;
constexpr int kOzmTexParamTargetCount = 8;
constexpr int kOzmFogModeCount = 3;
constexpr int kOzmQueryCount = 5;
constexpr int kOzmTransformCount = 4;
constexpr int kOzmCmpCount = 8;
constexpr int kOzmCullCount = 2;
constexpr int kOzmStencilOpCount = 6;
constexpr int kOzmFillCount = 3;
constexpr int kOzmFacingCount = 3;
constexpr int kOzmMaterialCount = 5;
constexpr int kOzmColorTrackingCount = 5;
constexpr int kOzmLightCount = 5;

extern const unsigned primTypeTranslationTable[kOzmPrimTypeCount];
extern const unsigned texParamTranslationTable[kOzmTexParamCount];
extern const unsigned textureFormatTranslationTable[kOzmTextureFormatCount];
// Entries 4 to 11 are the generic attribute arrays 1, 3, 4, 5, 12, 13, 14
// and 15 by their NV names; GLRender::EnableClientState enables those
// through the generic attribute calls.
extern const unsigned clientStateTranslationTable[kOzmClientStateCount];
extern const unsigned texParamTargetTranslationTable[kOzmTexParamTargetCount];
extern const unsigned fogModeTranslationTable[kOzmFogModeCount];
extern const unsigned queryTranslationTable[kOzmQueryCount];
extern const unsigned transformTranslationTable[kOzmTransformCount];
extern const unsigned cmpTranslationTable[kOzmCmpCount];
extern const unsigned cullTranslationTable[kOzmCullCount];
extern const unsigned stencilOpTranslationTable[kOzmStencilOpCount];
extern const unsigned fillTranslationTable[kOzmFillCount];
extern const unsigned facingTranslationTable[kOzmFacingCount];
extern const unsigned materialTranslationTable[kOzmMaterialCount];
extern const unsigned colorTrackingTranslationTable[kOzmColorTrackingCount];
extern const unsigned lightTranslationTable[kOzmLightCount];
