/*
 * Checks a draw just before GL runs it, looking for arrays, indices or names that are no longer
 * valid. The hooks in ozmcheck follow texture and program names and bindings, while OzmGlArrays
 * supplies the array records. The draw hooks work out the range of vertices and hand it to
 * BeforeDraw, which tests the arrays, the bound names and GL's error flag. What it finds is joined
 * into one text for Failed, which counts it, reports it and, in abort mode, ends the process. All
 * of this state is shared by the whole process and unlocked.
 */
#include "OzmGlCheck.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "OzmFramePass.h"
#include "OzmGL.h"
#include "OzmGLData.h"
#include "OzmGLMesh.h"
#include "OzmGLEffects.h"
#include "OzmGlArrays.h"
#include "OzmGlWrap.h"
#include "OzmGlWrapHooks.h"

#include <GL/gl.h>
#include <GL/glext.h>

// The sanitizer runtime's, where one is linked in (null otherwise).
extern "C" void* __asan_region_is_poisoned(void* begin, size_t size) __attribute__((weak));
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

int OzmGlCheck::s_nMode = OzmGlCheck::kOff;
unsigned long OzmGlCheck::s_nFailures = 0;
// When set, this receives the text instead of stderr. The text lies in s_aLast, which the next
// failure overwrites, so copy it to keep it.
void (*OzmGlCheck::s_pfnFailed)(const char* text) = nullptr;

namespace {

// Below this an array's client pointer is an offset on a null base (what GL
// makes of a buffer offset once the buffer is gone).
const uintptr_t kNullBase = 1u << 20;
const int kTextureUnits = 32;
// The position here is also the second index of boundTexture and the index of the name table
// below; keep all three in the same order.
const unsigned kTextureTargets[5] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP_ARB,
                                     GL_TEXTURE_RECTANGLE_ARB};
const char* const kTextureTargetNames[5] = {"1D", "2D", "3D", "cube map", "rectangle"};
const unsigned kProgramTargets[2] = {GL_VERTEX_PROGRAM_ARB, GL_FRAGMENT_PROGRAM_ARB};
const char* const kProgramTargetNames[2] = {"vertex", "fragment"};

struct Names {
    std::unordered_set<unsigned> textures;
    std::unordered_set<unsigned> programs;
    // Counted from 0, not GL's enum.
    unsigned activeUnit = 0;
    // 0 stands for GL's default object and is never reported.
    unsigned boundTexture[kTextureUnits][5] = {};
    unsigned boundProgram[2] = {};
    unsigned long draws = 0;
};

Names& CheckedNames() {
    static auto* names = new Names;
    return *names;
}

char s_aLast[2048] = "";

// One draw's findings, joined into one text.
class Findings {
public:
    // The format attribute counts the hidden this as argument 1, so the format is 2 and its values
    // start at 3.
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        const size_t used = std::strlen(m_aText);
        // Once 1532 characters are used, further findings are dropped. The count is then already
        // above zero, so Any still holds.
        if (used + 4 >= sizeof(m_aText))
            return;
        std::snprintf(m_aText + used, sizeof(m_aText) - used, "%s", m_nCount == 0 ? "" : "; ");
        const size_t at = std::strlen(m_aText);
        va_list args;
        va_start(args, format);
        // A long finding is cut at the end of the buffer and still terminated.
        std::vsnprintf(m_aText + at, sizeof(m_aText) - at, format, args);
        va_end(args);
        ++m_nCount;
    }
    bool Any() const { return m_nCount > 0; }
    const char* Text() const { return m_aText; }

private:
    char m_aText[1536] = "";
    int m_nCount = 0;
};

// Findings of the element indices, waiting for the draw's other checks.
Findings* s_pPending = nullptr;

size_t IndexBytes(unsigned type) {
    return type == GL_UNSIGNED_BYTE ? 1 : type == GL_UNSIGNED_SHORT ? 2 : 4;
}

// Gives the inclusive range of the indices: 4, 2, 9 gives 2 and 9. With no indices both stay -1,
// which CheckArray takes as not known.
void IndexRange(const unsigned char* bytes, size_t count, unsigned type, long& lowest, long& highest) {
    lowest = -1;
    highest = -1;
    for (size_t i = 0; i < count; ++i) {
        unsigned index = 0;
        // The wider indices are copied out byte by byte, since the data may have any alignment.
        if (type == GL_UNSIGNED_BYTE)
            index = bytes[i];
        else if (type == GL_UNSIGNED_SHORT)
            std::memcpy(&index, bytes + 2 * i, 2), index &= 0xFFFF;
        else
            std::memcpy(&index, bytes + 4 * i, 4);
        if (lowest < 0 || static_cast<long>(index) < lowest)
            lowest = static_cast<long>(index);
        if (static_cast<long>(index) > highest)
            highest = static_cast<long>(index);
    }
}

// The sanitizer returns the first poisoned address, or null when the range has none. Without its
// runtime the answer is false.
bool Poisoned(uintptr_t at, size_t bytes) {
    return __asan_region_is_poisoned != nullptr && bytes > 0 &&
           __asan_region_is_poisoned(reinterpret_cast<void*>(at), bytes) != nullptr;
}

// One enabled array against the vertices first to last (-1: not known).
void CheckArray(int kind, long first, long last, Findings& findings) {
    const OzmGlArray& array = OzmGlArrays::Array(kind);
    if (!array.enabled)
        return;
    char name[32];
    OzmGlArrays::Describe(kind, name, sizeof(name));
    if (array.buffer != 0) {
        const long long size = OzmGlArrays::BufferSize(array.buffer);
        // This test needs no vertex range, so it also works when the indices could not be read.
        if (size < 0) {
            findings.Add("%s reads buffer %u, deleted or given no storage", name, array.buffer);
            return;
        }
        if (last < 0)
            return;
        // The last vertex reaches furthest, so it alone sets the end. Offset 16, stride 32,
        // 12-byte elements and last vertex 9 give 16 + 288 + 12 = 316: a buffer of 316 bytes
        // passes, one of 315 is reported.
        const unsigned long long end = array.pointer + static_cast<unsigned long long>(last) * array.stride + array.bytes;
        if (end > static_cast<unsigned long long>(size))
            findings.Add("%s reads buffer %u up to byte %llu (vertex %ld at offset %llu, stride %zu), past its %lld",
                         name, array.buffer, end, last, static_cast<unsigned long long>(array.pointer), array.stride,
                         size);
        return;
    }
    // The limit is 0x100000, so a null pointer or a left-over offset such as 0x40 is reported
    // whatever the range.
    if (array.pointer < kNullBase) {
        findings.Add("%s is a client pointer 0x%llx on a null base", name,
                     static_cast<unsigned long long>(array.pointer));
        return;
    }
    if (first < 0 || last < 0)
        return;
    // Only the first and last elements are probed, so the cost does not grow with the size of the
    // draw.
    const uintptr_t low = array.pointer + static_cast<uintptr_t>(first) * array.stride;
    const uintptr_t high = array.pointer + static_cast<uintptr_t>(last) * array.stride;
    if (Poisoned(low, array.bytes) || Poisoned(high, array.bytes))
        findings.Add("%s reads freed or unowned client memory (vertices %ld to %ld at 0x%llx)", name, first, last,
                     static_cast<unsigned long long>(array.pointer));
}

// Goes through every tracked unit and target, not just those the draw samples, so a stale name on
// an idle unit is reported too.
void CheckNames(Findings& findings) {
    const Names& known = CheckedNames();
    for (int unit = 0; unit < kTextureUnits; ++unit)
        for (int t = 0; t < 5; ++t) {
            const unsigned name = known.boundTexture[unit][t];
            if (name != 0 && known.textures.count(name) == 0)
                findings.Add("texture unit %d (%s) holds %u, a name deleted or never made", unit,
                             kTextureTargetNames[t], name);
        }
    for (int p = 0; p < 2; ++p) {
        const unsigned name = known.boundProgram[p];
        if (name != 0 && known.programs.count(name) == 0)
            findings.Add("the %s program bound is %u, a name deleted or never made", kProgramTargetNames[p], name);
    }
}

}  // namespace

// ---- the mode

void OzmGlCheck::SetMode(int mode) {
    // Reporting and aborting use the same hooks; the two modes part only in Failed.
    s_nMode = mode;
    OzmGlWrap::Use(kOzmWrapCheck, mode != kOff);
}

int OzmGlCheck::ModeFromEnvironment() {
    const char* value = std::getenv("QEL_GL_CHECK");
    if (value == nullptr || *value == '\0') {
#if defined(__SANITIZE_ADDRESS__)
        // GCC defines __SANITIZE_ADDRESS__, while Clang answers through __has_feature. That one
        // needs its own nested #if, as a compiler without it could not parse the call.
        return kAbort;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        return kAbort;
#else
        return kOff;
#endif
#else
        return kOff;
#endif
    }
    if (std::strcmp(value, "0") == 0 || std::strcmp(value, "off") == 0)
        return kOff;
    if (std::strcmp(value, "report") == 0)
        return kReport;
    // Any other value aborts, such as "1" or "on". The comparison is case-sensitive, so "Report"
    // aborts as well.
    return kAbort;
}

void OzmGlCheck::Start() {
    // Names from an earlier context mean nothing in a new one. The failure count and the last text
    // are kept.
    Forget();
    SetMode(ModeFromEnvironment());
    // Said once, so that a run's log shows the checks ran.
    static bool s_bSaid = false;
    if (s_nMode != kOff && !s_bSaid) {
        s_bSaid = true;
        std::fprintf(stderr, "GL checking mode: %s\n", s_nMode == kAbort ? "on, aborting at a fault" : "reporting");
    }
}

void OzmGlCheck::Forget() {
    // Also puts the draw counter back to 0, so draw numbers in reports count from here.
    CheckedNames() = Names{};
}

const char* OzmGlCheck::LastFailure() {
    return s_aLast;
}

void OzmGlCheck::Failed(const char* call, const char* text) {
    ++s_nFailures;
    std::snprintf(s_aLast, sizeof(s_aLast), "GL check: %s, draw %lu (pass %s): %s", call, CheckedNames().draws,
                  OzmFramePass::Name(OzmFramePass::Current()), text);
    // Without a handler the first 20 failures are printed, then only counts that are powers of two
    // (32, 64, 128), for which n & (n - 1) is 0. This keeps a fault repeated every frame from
    // flooding the log. Abort mode always prints.
    if (s_pfnFailed != nullptr) {
        s_pfnFailed(s_aLast);
    } else if (s_nFailures <= 20 || (s_nFailures & (s_nFailures - 1)) == 0 || s_nMode == kAbort) {
        std::fprintf(stderr, "%s\n", s_aLast);
        if (__sanitizer_print_stack_trace != nullptr)
            __sanitizer_print_stack_trace();
        std::fflush(stderr);
    }
    // This also applies after a handler has run, so a handler that must survive needs report mode.
    if (s_nMode == kAbort)
        std::abort();
}

// first and last are inclusive, and -1 means not known. Faults are gathered before Failed is
// called, so one draw makes one report.
void OzmGlCheck::BeforeDraw(const char* call, long first, long last) {
    ++CheckedNames().draws;
    Findings findings;
    if (s_pPending != nullptr) {
        // The findings are copied and the pointer cleared at once, so they count for this draw
        // only.
        findings = *s_pPending;
        s_pPending = nullptr;
    }
    // Immediate vertices read no array.
    if (std::strcmp(call, "glBegin") != 0)
        for (int kind = 0; kind < kOzmArrayCount; ++kind)
            CheckArray(kind, first, last, findings);
    CheckNames(findings);
    if (g_OzmGlEffects.GetError != nullptr) {
        // Reading the error also clears it in GL: it is reported once, and later code asking GL
        // will not see it. Any GL call since the last query may have raised it.
        const unsigned error = g_OzmGlEffects.GetError();
        if (error != 0)
            findings.Add("GL error 0x%x pending", error);
    }
    if (findings.Any())
        Failed(call, findings.Text());
}

// ---- the hooks

namespace ozmcheck {

// Has to run after GL's call, since the names are GL's output.
void AfterGenTextures(int count, unsigned* names) {
    for (int i = 0; names != nullptr && i < count; ++i)
        CheckedNames().textures.insert(names[i]);
}

void AfterGenPrograms(int count, unsigned* names) {
    for (int i = 0; names != nullptr && i < count; ++i)
        CheckedNames().programs.insert(names[i]);
}

// GL unbinds a deleted texture from every unit.
void OnDeleteTextures(int count, const unsigned* names) {
    Names& known = CheckedNames();
    for (int i = 0; names != nullptr && i < count; ++i) {
        // GL ignores name 0 in a delete.
        if (names[i] == 0)
            continue;
        // The bindings are cleared along with the name, so CheckNames reports only a dead name
        // bound again later.
        known.textures.erase(names[i]);
        for (auto& unit : known.boundTexture)
            for (unsigned& bound : unit)
                if (bound == names[i])
                    bound = 0;
    }
}

void OnDeletePrograms(int count, const unsigned* names) {
    Names& known = CheckedNames();
    for (int i = 0; names != nullptr && i < count; ++i) {
        if (names[i] == 0)
            continue;
        known.programs.erase(names[i]);
        for (unsigned& bound : known.boundProgram)
            if (bound == names[i])
                bound = 0;
    }
}

void OnActiveTexture(unsigned unit) {
    // 0x84C2 becomes 2. A value below GL_TEXTURE0_ARB wraps to a huge number, which the range test
    // in OnBindTexture turns away.
    CheckedNames().activeUnit = unit - GL_TEXTURE0_ARB;
}

// A name made outside the tables (by the movie player, a test) is a
// texture GL knows; a deleted one is not, until this bind makes it again.
void OnBindTexture(unsigned target, unsigned name) {
    Names& known = CheckedNames();
    // GL is asked only about names not yet known, so the usual bind costs no query. This must come
    // before GL's own bind, after which a deleted name would count as a texture again.
    if (name != 0 && known.textures.count(name) == 0 && g_OzmGl.IsTexture != nullptr && g_OzmGl.IsTexture(name))
        known.textures.insert(name);
    if (known.activeUnit >= static_cast<unsigned>(kTextureUnits))
        return;
    for (int t = 0; t < 5; ++t)
        if (kTextureTargets[t] == target)
            known.boundTexture[known.activeUnit][t] = name;
}

void OnBindProgram(unsigned target, unsigned name) {
    Names& known = CheckedNames();
    // Works as in OnBindTexture: a program GL already knows is added at its first bind here.
    if (name != 0 && known.programs.count(name) == 0 && g_OzmGlMesh.IsProgramARB != nullptr &&
        g_OzmGlMesh.IsProgramARB(name))
        known.programs.insert(name);
    for (int p = 0; p < 2; ++p)
        if (kProgramTargets[p] == target)
            CheckedNames().boundProgram[p] = name;
}

void OnBegin(unsigned) {
    // The vertices follow later, so there is no range to give. BeforeDraw knows this call by its
    // text and skips the arrays.
    OzmGlCheck::BeforeDraw("glBegin", -1, -1);
}

void OnDrawArrays(unsigned, int first, int count) {
    // Such a call draws nothing, so it is neither checked nor counted.
    if (count <= 0)
        return;
    // The last vertex is inclusive: first 10 and count 3 give 10 to 12.
    OzmGlCheck::BeforeDraw("glDrawArrays", first, static_cast<long>(first) + count - 1);
}

// The indices are read (from the element buffer, or client memory) for the
// range of vertices the draw reads.
void OnDrawElements(unsigned, int count, unsigned type, const void* indices) {
    if (count <= 0)
        return;
    Findings findings;
    long lowest = -1, highest = -1;
    const size_t bytes = static_cast<size_t>(count) * IndexBytes(type);
    // With an element buffer bound, indices is a byte offset into it; otherwise it is an address.
    const uintptr_t at = reinterpret_cast<uintptr_t>(indices);
    const unsigned buffer = OzmGlArrays::ElementBuffer();
    if (buffer != 0) {
        const long long size = OzmGlArrays::BufferSize(buffer);
        if (size < 0) {
            // After a fault here the range stays -1, so the arrays are tested only for what needs
            // no range.
            findings.Add("the indices' buffer %u is deleted or was given no storage", buffer);
        } else if (at + bytes > static_cast<unsigned long long>(size)) {
            findings.Add("the indices end at byte %llu of buffer %u, past its %lld",
                         static_cast<unsigned long long>(at + bytes), buffer, size);
        } else if (g_OzmGlData.GetBufferSubDataARB != nullptr) {
            // The copy is made only once the range is known to fit the buffer, as GL refuses a
            // read past its end.
            std::vector<unsigned char> copy(bytes);
            g_OzmGlData.GetBufferSubDataARB(GL_ELEMENT_ARRAY_BUFFER_ARB, static_cast<std::ptrdiff_t>(at),
                                            static_cast<std::ptrdiff_t>(bytes), copy.data());
            IndexRange(copy.data(), static_cast<size_t>(count), type, lowest, highest);
        }
    } else if (at < kNullBase) {
        findings.Add("the indices are a client pointer 0x%llx on a null base", static_cast<unsigned long long>(at));
    } else if (Poisoned(at, bytes)) {
        findings.Add("the indices are in freed or unowned client memory");
    } else {
        // Read in place, and only after the null-base and poison tests, or the check itself would
        // touch the bad memory.
        IndexRange(static_cast<const unsigned char*>(indices), static_cast<size_t>(count), type, lowest, highest);
    }
    // Points at a local object, so it is cleared again before this function returns.
    s_pPending = &findings;
    OzmGlCheck::BeforeDraw("glDrawElements", lowest, highest);
    s_pPending = nullptr;
}

}  // namespace ozmcheck
