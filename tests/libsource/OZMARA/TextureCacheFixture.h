/*
 * Lets texture code run on images made in memory and checks that it gives back what it took. A
 * test puts a FakeImage into Record().images, and the raster callbacks find it by name and pass
 * out a copy through Hand, while the GL entries write their calls into the same record. TearDown
 * releases the handles kept by Reference while the fakes are still installed, compares the counts
 * and only then restores the real table and callbacks.
 */
#pragma once
// The texture cache over in-memory images and a recording GL table: images
// are served by name through the raster callbacks, GL texture names count
// up from 1, and every bind is recorded.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "OzmGL.h"
#include "OzmGLTexture.h"
#include "OzmImageRead.h"

namespace qeltest {

// The processed flag decides which callback serves the image; the other one returns nullptr for
// it. A compressedSize of 0 marks plain pixels, whose size is then taken from bytes.
struct FakeImage {
    int width = 0;
    int height = 0;
    int bpp = 4;
    std::string bytes;
    bool processed = false;  // served as a TPC
    int compressedSize = 0;
    int mipCount = 1;
};

struct TextureRecord {
    std::map<std::string, FakeImage> images;
    std::vector<std::pair<unsigned, unsigned>> binds;  // (target, name)
    std::vector<int> generated;                        // counts asked
    std::vector<unsigned> deleted;
    std::vector<int> releasedChains;  // compressed chain sizes given back
    unsigned nextName = 1;
    int live = 0;  // images handed out and not given back
};

inline TextureRecord& Record() {
    static TextureRecord record;
    return record;
}

// The pointer refers to the map entry itself, so it stays good when other images are added but not
// after the record is reset.
inline const FakeImage* Find(const char* name) {
    auto it = Record().images.find(name);
    return it == Record().images.end() ? nullptr : &it->second;
}

// The caller owns the copy and has to return it through OzmReleaseRaster, which uses delete[] and
// takes live down again. An image not returned fails the check in TearDown.
inline unsigned char* Hand(const FakeImage& image) {
    ++Record().live;
    unsigned char* bytes = new unsigned char[image.bytes.size() + 1];
    std::memcpy(bytes, image.bytes.data(), image.bytes.size());
    return bytes;
}

class TextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fresh record also sets nextName back to 1, so the texture names a test expects do not
        // depend on earlier tests.
        Record() = TextureRecord();
        m_gl = g_OzmGl;
        g_OzmGl.GenTextures = [](int count, unsigned* names) {
            Record().generated.push_back(count);
            for (int i = 0; i < count; ++i)
                names[i] = Record().nextName++;
        };
        g_OzmGl.DeleteTextures = [](int count, const unsigned* names) {
            for (int i = 0; i < count; ++i)
                Record().deleted.push_back(names[i]);
        };
        g_OzmGl.BindTexture = [](unsigned target, unsigned name) { Record().binds.emplace_back(target, name); };
        OzmGetRaster = [](char* name, int* w, int* h, int* bpp) -> unsigned char* {
            const FakeImage* image = Find(name);
            if (image == nullptr || image->processed)
                return nullptr;
            *w = image->width;
            *h = image->height;
            *bpp = image->bpp;
            return Hand(*image);
        };
        // Exactly one of the two sizes is set for an image with data: 32 plain bytes give
        // compressed 0 and uncompressed 32, while a compressedSize of 8 gives 8 and 0.
        OzmGetProcessedRaster = [](char* name, int* w, int* h, char* bpp, int* compressed, int* uncompressed,
                                   int*, float*, char* mips) -> unsigned char* {
            const FakeImage* image = Find(name);
            if (image == nullptr || !image->processed)
                return nullptr;
            *w = image->width;
            *h = image->height;
            *bpp = static_cast<char>(image->bpp);
            *compressed = image->compressedSize;
            *uncompressed = image->compressedSize == 0 ? static_cast<int>(image->bytes.size()) : 0;
            *mips = static_cast<char>(image->mipCount);
            return Hand(*image);
        };
        // These three formats report no image, so a lookup can only be met by the two callbacks
        // above.
        OzmGet16bitImage = [](char*, int*, int*, float*, int*) -> unsigned char* { return nullptr; };
        OzmGetS3TCImage = [](char*, int*, int*, int*, int*, float*) -> unsigned char* { return nullptr; };
        OzmGetLayeredRaster = [](char*, int*, int*, int*) -> unsigned char* { return nullptr; };
        OzmReleaseRaster = [](void* image, int, int, int, int chain, int, int, bool) {
            --Record().live;
            // Recorded for each release, so images without a compressed chain add their value too.
            Record().releasedChains.push_back(chain);
            delete[] static_cast<unsigned char*>(image);
        };
        // A baseline, so basic textures that were alive before the test do not fail the check at
        // its end.
        m_basicsBefore = countbasictextures;
    }

    void TearDown() override {
        // Has to come before the checks, as these handles may hold the last references to their
        // textures.
        for (COzmTexture* handle : m_handles)
            OzmTextureRelease(handle);
        m_handles.clear();
        RefreshTextures.Reset();
        EXPECT_EQ(countbasictextures, m_basicsBefore);
        EXPECT_EQ(Record().live, 0);
        OzmResetRasterCallbacks();
        g_OzmGl = m_gl;
    }

    // A handle kept until the test ends.
    COzmTexture* Reference(const char* name, const char* file = nullptr) {
        // Each call adds an entry to m_handles, so asking twice for one name leads to two
        // releases.
        COzmTexture* handle = OzmTextureGetReference(name, file);
        m_handles.push_back(handle);
        return handle;
    }
    void Forget(COzmTexture* handle) {
        for (size_t i = 0; i < m_handles.size(); ++i)
            if (m_handles[i] == handle)
                m_handles.erase(m_handles.begin() + static_cast<long>(i));
        OzmTextureRelease(handle);
    }
    static void AddImage(const std::string& name, int w, int h, int bpp, char fill = 'x') {
        FakeImage image;
        image.width = w;
        image.height = h;
        image.bpp = bpp;
        // bpp counts bytes here: 4 x 2 pixels at bpp 4 make 32 bytes. Widening to size_t first
        // keeps the product from overflowing int.
        image.bytes = std::string(static_cast<size_t>(w) * h * bpp, fill);
        // Replaces an image of the same name. The processed flag stays false, so a test that wants
        // a TPC fills in the entry itself.
        Record().images[name] = image;
    }
    // Needs a handle with a referenced texture, as neither pointer is checked.
    static COzmTextureBasic* Basic(COzmTexture* handle) {
        return handle->GetReferencedTexture()->AsCOzmTextureBasic();
    }

    OzmGlApi m_gl{};
    int m_basicsBefore = 0;
    std::vector<COzmTexture*> m_handles;
};

}  // namespace qeltest
