// GUI text over fuzzed font metrics: the input is a box width and height
// (two bytes each), an alignment byte, the string's text up to the first
// zero byte and, after it, the font's texture parameter text. The string
// is wrapped, measured and drawn (without GL) in a layer with a nested
// viewport, then its text is shortened under its old lines and drawn again.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "COzmGUIDraw.h"
#include "COzmGUIString.h"
#include "COzmTexture.h"
#include "OzmGlobals.h"
#include "OzmImageRead.h"
#include "OzmResource.h"

namespace {

std::string gFont;

void* Serve(char*, char* extension, int* size) {
    if (std::string(extension) != ".txi")
        return nullptr;
    *size = static_cast<int>(gFont.size());
    return gFont.data();
}

void Release(void*, int) {}

unsigned char* NoImage(char*, int*, int*, int*) {
    return nullptr;
}

bool Yes() {
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5 || size > 1 << 16)
        return 0;
    const int width = static_cast<int16_t>(data[0] | data[1] << 8);
    const int height = static_cast<int16_t>(data[2] | data[3] << 8);
    const unsigned char alignment = data[4];
    const char* rest = reinterpret_cast<const char*>(data + 5);
    const size_t restSize = size - 5;
    const void* zero = std::memchr(rest, 0, restSize);
    const size_t textSize = zero != nullptr ? static_cast<size_t>(static_cast<const char*>(zero) - rest) : restSize;
    std::string text(rest, textSize);
    gFont = textSize < restSize ? std::string(rest + textSize + 1, restSize - textSize - 1) : std::string();
    OzmGetResource = Serve;
    OzmReleaseResource = Release;
    OzmGetRaster = NoImage;
    OzmSetControllerQueries(Yes, (alignment & 0x40) != 0 ? Yes : nullptr);
    char font[] = "dialogfont16x16b";
    COzmGUIString* s = NewCOzmGUIString(text.data(), font, Vector(1.0f, 0.5f, 0.0f), 1.0f);
    s->SetAlignment(alignment);
    s->SetPositionBoundingRect(3, 4);
    s->SetSizeBoundingRect(width, height);
    s->WrapStrings(-1);
    // Each measure may reach the int range's end: they are summed wider.
    volatile long long sink = static_cast<long long>(s->GetNumLines()) + s->GetIdealPixelHeight(-1) +
                              s->GetIdealPixelHeight(width / 2) + s->GetFontPixelHeight();
    (void)sink;
    OzmGUIStartLayer();
    Vector none(-1.0f, -1.0f, -1.0f);
    const bool nested = OzmGUISetupViewport(1, 1, 300, 200, none, false, 0.5f);
    s->Draw(0.75f);
    s->SetStringSize(static_cast<short>(text.size() / 2));
    s->Draw();
    s->DrawBoundingRect(none, 1.0f);
    if (nested)
        OzmGUICloseViewport();
    OzmGUIStopLayer();
    delete s;
    RefreshTextures.Reset();
    OzmSetControllerQueries(nullptr, nullptr);
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
    OzmResetRasterCallbacks();
    return 0;
}
