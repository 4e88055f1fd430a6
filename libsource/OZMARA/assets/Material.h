#pragma once
// What a mesh part, emitter or GUI image draws with: up to four textures,
// an optional bump map and environment map, a blending mode and a few
// shading settings. The settings come from the parameter text of the first
// texture. Game thread only.
#include "COzmTexture.h"
#include "List.h"
#include "SafePointer.h"
#include "Vector.h"

class Part;

namespace Ozmara {
// Blend factors, translated to GL by blendTranslationTable.
enum OzmaraBlendModes {
    OZM_BLEND_SRC_ALPHA = 0,
    OZM_BLEND_ONE_MINUS_SRC_ALPHA = 1,
    OZM_BLEND_ONE = 2,
    OZM_BLEND_ZERO = 3,
    OZM_BLEND_SRC_COLOR = 4,
    OZM_BLEND_DST_COLOR = 5,
    OZM_BLEND_ONE_MINUS_DST_ALPHA = 6,
    OZM_BLEND_DST_ALPHA = 7
};
}  // namespace Ozmara

class Material {
public:
    static const int kNameBytes = 32;

    // Registers in materials.
    Material();
    // Releases every texture and leaves materials.
    virtual ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Slot 0 from name0 (reading the material keywords from its text), the
    // other slots from the other names, then the bump map and environment
    // map the keywords named.
    void InitializeTextures(char* name0, char* name1, char* name2, char* name3);
    // The texture names of a tri-mesh or emitter part; others load nothing.
    void LoadTextures(Part* part);
    // Applies the material keywords of the parameter text of name.
    void Init(char* name);
    // One line of parameter text.
    void ParseField(char* line);
    void ClearTextures();

    unsigned BindTexture0();
    unsigned BindTexture1();
    unsigned BindEnvMap();
    unsigned GetTextureTID();
    void SetBlendingMode(int mode);
    void SetGUIBlendingMode();
    void SetMaterialColor(Vector color, float alpha);

    // An invalid bump map is reported once and dropped.
    bool HasBumpMap();
    bool HasNormalMap() { return false; }
    bool HasBumpyShinyMap();
    bool HasEnvMap();
    bool BumpMapIsSpecular();
    // Sends "downsamplemax n" to the first texture.
    void SetDownSampling(int n);
    void ReplaceTexture(char* name, char* fileName);
    void ReplaceTexture(char* oldName, char* fileName, char* name, int* scheme, int count);
    // Makes sure the null texture exists and releases the slot's texture when
    // it is invalid and nothing else holds it.
    void PurgeBadTexture(SafePointer<COzmTexture>& slot);

    SafePointer<COzmTexture> m_pTextures[4];
    SafePointer<COzmTexture> m_pBumpMapTexture;
    SafePointer<COzmTexture> m_pEnvMapTexture;
    char* m_pBumpMapTextureName = nullptr;
    char* m_pBumpyShinyTextureName = nullptr;
    char* m_pEnvMapTextureName = nullptr;
    List<Ozmara::OzmaraBlendModes> m_lSourceBlend;
    List<Ozmara::OzmaraBlendModes> m_lDestinationBlend;
    bool m_bDecal = false;
    int m_nRenderBmlmType = 1;
    float m_fWaterAlpha = 1.0f;

private:
    // Sets slot to texture, releasing the handle it held.
    static void Assign(SafePointer<COzmTexture>& slot, COzmTexture* texture);
    unsigned BindSlot(SafePointer<COzmTexture>& slot);
};

// Every material alive.
extern List<Material*> materials;
// The alpha test passes more than materialalpha for punch-through blending
// when usenewalpha is set; g_fGlobalAlpha scales the material colour of
// textures that use the global alpha.
extern bool usenewalpha;
extern float materialalpha;
extern float g_fGlobalAlpha;

// The null texture for a null or empty name or "NULL", else a new handle on
// the texture of that name.
COzmTexture* LoadTexture(char* name);
