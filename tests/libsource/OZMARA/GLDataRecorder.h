/*
 * Lets tests see what the back end would have sent to GL without a GL context. Install clears the
 * recording and points the table entries at small functions that append to it, a test then runs
 * the code in question, and afterwards it reads the lists from Rec(). Uninstall takes the entries
 * away again but leaves the recording readable until the next Install.
 */
#pragma once
// A recording GL data table for the back end's unit tests: buffer calls,
// texture levels (with a copy of the bytes GL would read) and draw calls,
// with texture and buffer names counting up from 1. Installs itself into
// g_OzmGlData and the texture entries of g_OzmGl; Uninstall empties both.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "OzmGL.h"
#include "OzmGLData.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace gltest {

// Entries are filled by position, so the field order must match the lists in Install. Fields that
// a call has no argument for stay 0, such as the type of a compressed level; borders and sub-image
// offsets are not kept.
struct Level {
    std::string call;  // "TexImage2D", "TexSubImage2D", "Compressed", "Build2DMipmaps", "TexImage3D"
    unsigned target = 0;
    int level = 0;
    int components = 0;
    int width = 0, height = 0, depth = 0;
    unsigned format = 0, type = 0;
    std::vector<uint8_t> bytes;
};

struct BufferCall {
    std::string call;  // "Gen", "Bind", "Data", "SubData", "Delete"
    unsigned target = 0;
    unsigned name = 0;
    std::vector<uint8_t> bytes;  // Data with data, SubData
    // The size as requested. For a Data call with a null pointer it still tells how much was
    // reserved, while bytes is empty.
    long size = 0;
};

struct Recording {
    std::vector<Level> levels;
    std::vector<BufferCall> buffers;
    std::vector<std::pair<unsigned, int>> parameters;  // (name, value)
    std::vector<std::string> draws;
    // Buffers and textures draw from this one counter, so a name is never used for both within a
    // recording.
    unsigned nextName = 1;
    unsigned boundArray = 0, boundElement = 0;
};

inline Recording& Rec() {
    // A static inside an inline function is shared by all source files that include this header,
    // so they see the same recording.
    static Recording recording;
    return recording;
}

inline size_t TexelBytes(unsigned format, unsigned type) {
    // Tested before the format because a packed texel takes 2 bytes whatever the format says;
    // GL_RGBA would otherwise give 4. Other types count as one byte per channel.
    if (type == GL_UNSIGNED_SHORT_4_4_4_4)
        return 2;
    switch (format) {
    case GL_RGBA:
    case GL_BGRA:
        return 4;
    case GL_RGB:
        return 3;
    case GL_LUMINANCE_ALPHA:
        return 2;
    default:
        return 1;
    }
}

inline std::vector<uint8_t> Copy(const void* data, size_t bytes) {
    // A null pointer is legal for calls that only reserve storage, and it gives an empty copy
    // whatever size is passed.
    if (data == nullptr)
        return {};
    const auto* p = static_cast<const uint8_t*>(data);
    return std::vector<uint8_t>(p, p + bytes);
}

inline void Install() {
    Rec() = Recording{};
    OzmGlDataApi& d = g_OzmGlData;
    // Entries that are not set below go back to their initial value, so nothing from an earlier
    // setup stays in the table.
    d = OzmGlDataApi{};
    d.GenBuffersARB = [](int n, unsigned* names) {
        for (int i = 0; i < n; ++i) {
            names[i] = Rec().nextName++;
            Rec().buffers.push_back({"Gen", 0, names[i], {}, 0});
        }
    };
    d.DeleteBuffersARB = [](int n, const unsigned* names) {
        for (int i = 0; i < n; ++i)
            Rec().buffers.push_back({"Delete", 0, names[i], {}, 0});
    };
    d.BindBufferARB = [](unsigned target, unsigned name) {
        (target == GL_ARRAY_BUFFER_ARB ? Rec().boundArray : Rec().boundElement) = name;
        Rec().buffers.push_back({"Bind", target, name, {}, 0});
    };
    d.BufferDataARB = [](unsigned target, std::ptrdiff_t size, const void* data, unsigned) {
        // The data call names only a target, so the buffer is looked up from the last Bind.
        // Targets other than the array one share the element slot.
        const unsigned name = target == GL_ARRAY_BUFFER_ARB ? Rec().boundArray : Rec().boundElement;
        Rec().buffers.push_back({"Data", target, name, Copy(data, static_cast<size_t>(size)), static_cast<long>(size)});
    };
    d.BufferSubDataARB = [](unsigned target, std::ptrdiff_t, std::ptrdiff_t size, const void* data) {
        // The name is left at 0 and the offset is dropped; the buffer meant is the one in the
        // preceding Bind entry for that target.
        Rec().buffers.push_back({"SubData", target, 0, Copy(data, static_cast<size_t>(size)), static_cast<long>(size)});
    };
    d.TexImage2D = [](unsigned target, int level, int components, int w, int h, int, unsigned format, unsigned type,
                      const void* pixels) {
        // The width is widened first so that the product is computed as size_t. Rows are taken as
        // tightly packed: 8 x 4 texels of RGBA bytes copy 128 bytes.
        Rec().levels.push_back({"TexImage2D", target, level, components, w, h, 0, format, type,
                                Copy(pixels, static_cast<size_t>(w) * h * TexelBytes(format, type))});
    };
    d.TexSubImage2D = [](unsigned target, int level, int, int, int w, int h, unsigned format, unsigned type,
                         const void* pixels) {
        Rec().levels.push_back({"TexSubImage2D", target, level, 0, w, h, 0, format, type,
                                Copy(pixels, static_cast<size_t>(w) * h * TexelBytes(format, type))});
    };
    d.TexImage3D = [](unsigned target, int level, int components, int w, int h, int depth, int, unsigned format,
                      unsigned type, const void* pixels) {
        Rec().levels.push_back({"TexImage3D", target, level, components, w, h, depth, format, type,
                                Copy(pixels, static_cast<size_t>(w) * h * depth * TexelBytes(format, type))});
    };
    d.CompressedTexImage2DARB = [](unsigned target, int level, unsigned format, int w, int h, int, int size,
                                   const void* data) {
        // Block-compressed data has no fixed size per texel, so the size passed by the caller is
        // used.
        Rec().levels.push_back({"Compressed", target, level, 0, w, h, 0, format, 0, Copy(data, static_cast<size_t>(size))});
    };
    d.Build2DMipmaps = [](unsigned target, int components, int w, int h, unsigned format, unsigned type,
                          const void* data) {
        // One entry for the base image, at level 0; the smaller levels that GLU would derive are
        // not produced. A return of 0 means success.
        Rec().levels.push_back({"Build2DMipmaps", target, 0, components, w, h, 0, format, type,
                                Copy(data, static_cast<size_t>(w) * h * TexelBytes(format, type))});
        return 0;
    };
    d.DrawArrays = [](unsigned mode, int first, int count) {
        Rec().draws.push_back("DrawArrays " + std::to_string(mode) + " " + std::to_string(first) + " " +
                              std::to_string(count));
    };
    d.DrawElements = [](unsigned mode, int count, unsigned, const void* at) {
        // The pointer is written as a number because, with an element buffer bound, GL reads it as
        // a byte offset into that buffer.
        Rec().draws.push_back("DrawElements " + std::to_string(mode) + " " + std::to_string(count) + " " +
                              std::to_string(reinterpret_cast<uintptr_t>(at)));
    };
    g_OzmGl.GenTextures = [](int n, unsigned* names) {
        for (int i = 0; i < n; ++i)
            names[i] = Rec().nextName++;
    };
    // Binding leaves no trace, so the recorded levels do not tell which texture they were meant
    // for; tests have to go by order.
    g_OzmGl.BindTexture = [](unsigned, unsigned) {};
    g_OzmGl.TexParameteri = [](unsigned, unsigned name, int value) { Rec().parameters.push_back({name, value}); };
}

inline void Uninstall() {
    g_OzmGlData = OzmGlDataApi{};
    g_OzmGl = OzmGlApi{};
}

// The recorded buffer calls named call.
inline int CountBufferCalls(const char* call) {
    int n = 0;
    // Counts from the last Install on, and a name that was never recorded gives 0.
    for (const BufferCall& c : Rec().buffers)
        n += c.call == call;
    return n;
}

}  // namespace gltest
