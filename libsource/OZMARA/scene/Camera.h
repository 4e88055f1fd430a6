#pragma once
// A camera scene object: draws the scene it looks at. The drawing itself
// comes with the scene graph's render pass; until then a camera draws
// nothing. Game thread only.
#include "Gob.h"

class Camera : public Gob {
public:
    explicit Camera(const char* name) : Gob(name) {}
    // Draws the camera's scene into the current frame buffer.
    virtual void RenderScene();
};

// Set while a save-game picture is drawn: the pause overlay is left out.
extern bool skippauseplaneforscreenshot;
