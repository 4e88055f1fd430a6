/*
 * Fills the GUI's drawing table with the renderer's functions and lets another table take its
 * place. Callers go through the global table, so a new binding takes effect from the next call.
 */
#include "CQVGuiLayer.h"

#include "COzmGUIDraw.h"
#include "COzmGUIImage.h"
#include "COzmGUIQuadGroup.h"
#include "COzmGUIString.h"

namespace {

COzmGUIImage* NewImage(char* texture) {
    return NewCOzmGUIImage(texture);
}

COzmGUIString* NewString(char* text, char* font, Vector const& colour, float alpha) {
    return NewCOzmGUIString(text, font, colour, alpha);
}

// The entries are matched by position and must follow the field order of CQVGuiLayer. Several have
// the same type, so two swapped ones, such as start and stop, would still compile.
const CQVGuiLayer kRenderer = {OzmGUIStartLayer,
                               OzmGUIStopLayer,
                               OzmGUISetupViewport,
                               OzmGUICloseViewport,
                               NewImage,
                               NewString,
                               COzmGUIImage::FlushBuffer,
                               GetResolutionTextScalar,
                               COzmGUIQuadGroup::Begin,
                               COzmGUIQuadGroup::End,
                               COzmGUIQuadGroup::Repeat,
                               OzmGUIBeginRegion,
                               OzmGUIEndRegion};

}  // namespace

CQVGuiLayer g_cQVGuiLayer = kRenderer;

const CQVGuiLayer& QVGuiRendererLayer() {
    return kRenderer;
}

void QVGuiBindLayer(const CQVGuiLayer* layer) {
    // The table is copied, so the caller's need not outlive the call and later changes to it have
    // no effect.
    g_cQVGuiLayer = layer != nullptr ? *layer : kRenderer;
}
