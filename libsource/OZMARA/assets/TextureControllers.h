#pragma once
// The procedural texture controllers a texture's parameter text can name
// ("proceduretype"). Each animates the image of its texture; until their
// own animation steps are written they keep the image as it is.
#include "TextureController.h"

class TextureControllerOf : public TextureController {
public:
    explicit TextureControllerOf(COzmTextureBasic* texture) : m_pTexture(texture) {}
    COzmTextureBasic* GetTexture() const { return m_pTexture; }

private:
    COzmTextureBasic* m_pTexture;
};

class DirtyTextureController : public TextureControllerOf {
public:
    DirtyTextureController(COzmTextureBasic* texture, int dirtKind)
        : TextureControllerOf(texture), m_nDirtKind(dirtKind) {}
    int GetDirtKind() const { return m_nDirtKind; }

private:
    int m_nDirtKind;
};

#define OZM_TEXTURE_CONTROLLER(Name)                                                   \
    class Name : public TextureControllerOf {                                          \
    public:                                                                            \
        explicit Name(COzmTextureBasic* texture) : TextureControllerOf(texture) {}     \
    };
OZM_TEXTURE_CONTROLLER(WaterTextureController)
OZM_TEXTURE_CONTROLLER(LifeTextureController)
OZM_TEXTURE_CONTROLLER(PerlinTextureController)
OZM_TEXTURE_CONTROLLER(PellocTextureController)
OZM_TEXTURE_CONTROLLER(WaveTextureController)
OZM_TEXTURE_CONTROLLER(CycleTIDTextureController)
OZM_TEXTURE_CONTROLLER(RandomTextureController)
OZM_TEXTURE_CONTROLLER(RingDistortTextureController)
#undef OZM_TEXTURE_CONTROLLER

// A new controller of the kind the word names (compared exactly) for the
// texture; null for any other word. Sets *threeD for the dirt kinds.
TextureController* NewTextureController(const char* word, COzmTextureBasic* texture, bool* threeD);
