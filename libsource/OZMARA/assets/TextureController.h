#pragma once
// A procedural texture controller: animates the image of the texture it
// belongs to. The kinds (water, waves, noise, cycling and the others) come
// with the procedural-texture issue; until then no texture makes one.
class COzmTextureBasic;

class TextureController {
public:
    virtual ~TextureController() {}
    // After the texture's image was built and uploaded.
    virtual void Init() {}
    // When the texture is bound; updates the image at most once a frame.
    virtual void Control() {}
    // One line of the texture's parameter text.
    virtual void ParseField(char*) {}
};
