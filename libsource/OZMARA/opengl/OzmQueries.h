#pragma once
// Capability answers of the back end. They come from extension detection,
// which comes with the back end's start-up issue; until then nothing is
// offered: no multitexturing, no cube maps, no texture compression.
int OzmMultiTextureAvailable();
int OzmCubeMapAvailable();
int OzmTextureCompressionAvailable();
