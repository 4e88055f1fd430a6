/*
 * Keeps the list of timed text posts and sets a faded colour for each one every frame.
 * OzmRenderStrings drives a frame: it reposts the trace entries, resets the model-view matrix,
 * then walks the posts from newest to oldest, colouring, ageing and dropping them. Posting and
 * removal share one list, which stays in posting order with no gaps, so loops that remove entries
 * run downwards. The font half is separate and hangs on the initialized flag.
 */
#include "PostedString.h"

#include <cstdio>
#include <cstring>

#include "COzmTexture.h"
#include "OzmConsole.h"
#include "OzmFramePass.h"
#include "OzmGL.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLDebug.h"
#include "OzmGlobals.h"

List<PostedString*> posts;
List<char*> TraceStrings;
float g_cDefCol[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float g_cDefCol2[4] = {1.0f, 1.0f, 1.0f, 1.0f};
float g_cSavedCol[4] = {1.0f, 1.0f, 1.0f, 1.0f};
unsigned fontOffset = 0;
bool initialized = false;
int g_bEnableVodPrintf = 0;

namespace {

constexpr unsigned kGlModelView = 0x1700;
constexpr unsigned kGlUnpackAlignment = 0x0CF5;
constexpr unsigned kGlCompile = 0x1300;
constexpr int kFontLists = 128;
constexpr int kFirstGlyph = 32;
constexpr int kLastGlyph = 126;

// Frees what the module owns at exit.
struct PostedStringsAtExit {
    // Being defined after posts and TraceStrings, this object is destroyed before them, so both
    // lists still exist when their entries are deleted here.
    ~PostedStringsAtExit() {
        OzmStringsFree();
        untrace(nullptr);
        posts.Free();
        TraceStrings.Free();
    }
} g_cPostedStringsAtExit;

// Both ends count, so spans that merely touch meet: column 0 length 5 meets column 5, but not
// column 6. The sums are 64-bit so that a column near the int limit cannot overflow.
bool PostSpansMeet(const PostedString* a, const PostedString* b) {
    const long long aEnd = static_cast<long long>(a->column) + a->length;
    const long long bEnd = static_cast<long long>(b->column) + b->length;
    return a->column <= bEnd && b->column <= aEnd;
}

// Closes the gap by shifting later posts down one, which keeps their order. Only indexes above the
// removed one move, so a caller counting down misses nothing.
void RemovePostAt(int index) {
    delete posts[index];
    for (int k = index; k + 1 < posts.count; ++k)
        posts[k] = posts[k + 1];
    --posts.count;
    posts[posts.count] = nullptr;
}

}  // namespace

void OzmPostString(char* text, int column, int line, float seconds) {
    auto* post = new PostedString{};
    if (text != nullptr) {
        // strncpy writes no terminator when the text fills the limit, hence the explicit one. A
        // null text leaves the zeroed buffer, an empty post of length 0.
        std::strncpy(post->text, text, PostedString::kTextBytes - 1);
        post->text[PostedString::kTextBytes - 1] = '\0';
    }
    post->length = static_cast<int>(std::strlen(post->text));
    post->timeLeft = seconds;
    post->totalTime = seconds;
    post->column = column;
    post->line = line;
    // This runs before the new post is added, otherwise the post would meet its own span and be
    // deleted.
    for (int i = posts.count - 1; i >= 0; --i)
        if (posts[i]->line == line && PostSpansMeet(posts[i], post))
            RemovePostAt(i);
    posts.Add(post);
    std::memcpy(post->startColour, g_cDefCol, sizeof(post->startColour));
    std::memcpy(post->endColour, g_cDefCol2, sizeof(post->endColour));
}

void OzmRenderStrings() {
    const OzmFramePass pass(kOzmPassGui);
    PostTraceStrings();
    if (g_OzmGlBackEnd.MatrixMode != nullptr)
        g_OzmGlBackEnd.MatrixMode(kGlModelView);
    if (g_OzmGlBackEnd.LoadIdentity != nullptr)
        g_OzmGlBackEnd.LoadIdentity();
    for (int i = posts.count - 1; i >= 0; --i) {
        PostedString* post = posts[i];
        // The elapsed share of the post's life: with 4 seconds in total and 3 left, t is 0.25 and
        // the colour is three quarters start, one quarter end. A total of 0 keeps the start colour
        // and avoids the division.
        const float t = post->totalTime > 0.0f ? (post->totalTime - post->timeLeft) / post->totalTime : 0.0f;
        float colour[4];
        for (int c = 0; c < 4; ++c)
            colour[c] = post->startColour[c] * (1.0f - t) + post->endColour[c] * t;
        if (g_OzmGl.Color4f != nullptr)
            g_OzmGl.Color4f(colour[0], colour[1], colour[2], colour[3]);
        // Ageing comes after the colour is set, so a new post shows its pure start colour for its
        // first frame.
        post->timeLeft -= DeltaT;
        if (post->totalTime > 0.0f && post->timeLeft < 0.0f)
            RemovePostAt(i);
    }
    countreset();
}

void countreset() {
    countbinds = 0;
}

void OzmStringsFree() {
    for (int i = posts.count - 1; i >= 0; --i)
        RemovePostAt(i);
}

void OzmPrintString(char*, int, int) {}

void OzmPrintf(const char*, ...) {
    if (g_bEnableVodPrintf == 0)
        return;
}

void OzmInitFont() {
    if (g_OzmGlDebug.GenLists == nullptr || g_OzmGlDebug.NewList == nullptr || g_OzmGlDebug.EndList == nullptr ||
        g_OzmGlDebug.Bitmap == nullptr)
        return;
    // Glyph rows are one byte wide and packed; GL's default alignment of 4 would skip three bytes
    // after each row.
    if (g_OzmGlData.PixelStorei != nullptr)
        g_OzmGlData.PixelStorei(kGlUnpackAlignment, 1);
    // One list is reserved per code from 0 to 127, so a list's name is fontOffset plus the
    // character code. 'A' (65) gets list fontOffset + 65 from rasters[33].
    fontOffset = g_OzmGlDebug.GenLists(kFontLists);
    for (int c = kFirstGlyph; c <= kLastGlyph; ++c) {
        g_OzmGlDebug.NewList(fontOffset + static_cast<unsigned>(c), kGlCompile);
        // The origin sits two rows above the glyph's bottom, and the raster position moves on 10
        // pixels, leaving a gap of 2 after the 8 drawn.
        g_OzmGlDebug.Bitmap(8, 13, 0.0f, 2.0f, 10.0f, 0.0f, rasters[c - kFirstGlyph]);
        g_OzmGlDebug.EndList();
    }
    initialized = true;
}

void OzmFreeFont() {
    if (!initialized)
        return;
    initialized = false;
    if (g_OzmGlDebug.DeleteLists != nullptr)
        g_OzmGlDebug.DeleteLists(fontOffset, kFontLists);
}

char* untrace(char* prefix) {
    static char answer[64];
    const size_t prefixLength = prefix != nullptr ? std::strlen(prefix) : 0;
    int deleted = 0;
    for (int i = TraceStrings.count - 1; i >= 0; --i) {
        char* name = TraceStrings[i];
        // A null entry matches no real prefix, so it goes only when everything is deleted.
        if (prefixLength != 0 && (name == nullptr || std::strncmp(name, prefix, prefixLength) != 0))
            continue;
        delete[] name;
        for (int k = i; k + 1 < TraceStrings.count; ++k)
            TraceStrings[k] = TraceStrings[k + 1];
        --TraceStrings.count;
        TraceStrings[TraceStrings.count] = nullptr;
        ++deleted;
    }
    std::snprintf(answer, sizeof(answer), "deleted %d trace commands", deleted);
    return answer;
}

void PostTraceStrings() {
    char line[PostedString::kTextBytes];
    for (int i = 0; i < TraceStrings.count; ++i) {
        const char* name = TraceStrings[i] != nullptr ? TraceStrings[i] : "";
        char expression[kConsoleLineBytes];
        // The interpreter gets a local copy, so the stored name is never handed to it for writing.
        std::snprintf(expression, sizeof(expression), "%s", name);
        const bool keep = g_bKeepHistory;
        g_bKeepHistory = false;
        const char* value = FuncInterp(expression);
        g_bKeepHistory = keep;
        std::snprintf(line, sizeof(line), "%s: %s", name, value != nullptr ? value : "");
        // Entry 0 lands on line -1 and entry 1 on line -2. The previous frame's post there also
        // starts at column 0, so the spans meet and the new value replaces it.
        OzmPostString(line, 0, -1 - i, 0.0f);
    }
}
