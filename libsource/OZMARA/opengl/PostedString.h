#pragma once
// Debug text posts: short texts posted at a text column and line for some
// seconds, faded from a start to an end colour and dropped when they
// expire; the trace entries (console expressions posted every frame); and
// the small 8 by 13 bitmap font kept as GL display lists. Nothing here draws
// glyphs. Game thread only.
#include "List.h"

struct PostedString {
    static constexpr int kTextBytes = 1024;

    char text[kTextBytes];
    int length;
    float timeLeft;
    float totalTime;
    float startColour[4];
    float endColour[4];
    int column;
    int line;
};

// The posts, oldest first (owned); the trace entries (owned copies of the
// expressions' names).
extern List<PostedString*> posts;
extern List<char*> TraceStrings;
// The start and end colour of every new post, and a saved colour that
// posting leaves alone.
extern float g_cDefCol[4];
extern float g_cDefCol2[4];
extern float g_cSavedCol[4];
// The first of the font's 128 display lists, and whether they exist.
extern unsigned fontOffset;
extern bool initialized;
// The switch of OzmPrintf; nothing sets it.
extern int g_bEnableVodPrintf;
// The font's glyphs for the codes 32 to 126, 13 rows of 8 pixels each,
// bottom row first.
extern const unsigned char rasters[95][13];

// Posts a text (at most 1023 characters are kept) for seconds; every post
// on the same line whose column span [column, column + length] meets the
// new one's goes. A post of 0 seconds never expires.
void OzmPostString(char* text, int column, int line, float seconds);
// The per-frame step: posts the trace entries, loads the identity
// model-view matrix, fades every post's colour and ages it by the frame's
// time step, dropping the expired, and starts the render statistics afresh.
void OzmRenderStrings();
// Sets the per-frame render statistics (the texture bind count) to 0.
void countreset();
// Deletes every post, last first.
void OzmStringsFree();
void OzmPrintString(char* text, int x, int y);
void OzmPrintf(const char* format, ...);
// Builds the font's display lists (needs a context); OzmFreeFont deletes
// them when they exist.
void OzmInitFont();
void OzmFreeFont();
// Deletes the trace entries whose names begin with prefix (all of them for
// a null or empty prefix); the answer, "deleted %d trace commands", lives
// in a static buffer.
char* untrace(char* prefix);
// Posts "name: value" for every trace entry i at column 0, line -1 - i, for
// 0 seconds, with the console's history off while the value is read.
void PostTraceStrings();
