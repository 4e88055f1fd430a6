/*
 * Checks how CResTGA turns the bytes of a TGA file into pixels. ImageWriter builds the files, and
 * Service hands them to the resource without a manager, so that good and bad headers, packets and
 * both kinds of ownership can be tried directly. The later tests go through the resource manager
 * to cover freeing and loading again, and the lines written to the warnings log. Pixels reads the
 * result for comparison in the direct and the reload tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "CResTGA.h"
#include "ImageWriter.h"
#include "RimWriter.h"
#include "WarningsLog.h"
#include "test_CQelResManFixture.h"

namespace {

using qeltest::TgaImage;

// Takes int values so that bytes above 127, such as the packet head 0x82, can be listed without a
// narrowing error where char is signed.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) {
        out += static_cast<char>(v);
    }
    return out;
}

TgaImage Image(uint8_t type, uint16_t width, uint16_t height, uint8_t depth, const std::string& pixels) {
    TgaImage image;
    image.type = type;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.pixels = pixels;
    return image;
}

// Hands bytes to a resource as the manager would after reading them into
// its own buffer (owned = 1) or pointing into a resource image (owned = 0).
int Service(CRes& res, std::string& bytes, int owned = 1) {
    // The resource gets a pointer to the caller's string and may change it in place, so the string
    // has to outlive the resource's use and must not be resized meanwhile.
    res.m_pResource = bytes.data();
    res.m_nSize = static_cast<uint32_t>(bytes.size());
    res.m_bOwnsData = owned;
    return res.OnResourceServiced();
}

// The size is passed along because pixel data may contain zero bytes.
std::string Pixels(const CResTGA& res) {
    return std::string(static_cast<const char*>(res.GetTGADataPtr()), res.GetTGASize());
}

TEST(CResTGA, DeliversPixelsInRedGreenBlueOrder) {
    // The pixel sits behind the 18-byte header, the 5-byte id and 256 map entries of 3 bytes, so
    // at byte 18 + 5 + 768 = 791. The map has to be skipped even though a true-colour image does
    // not use it.
    TgaImage withIdAndMap = Image(2, 1, 1, 24, Bytes({7, 8, 9}));
    withIdAndMap.id = "abcde";
    withIdAndMap.mapLength = 256;
    withIdAndMap.mapBits = 24;
    withIdAndMap.map = std::string(768, '\xEE');
    struct Case {
        const char* what;
        TgaImage image;
        std::string pixels;
    };
    // Files store blue, green, red, so the first and third byte of a 24-bit or 32-bit pixel change
    // places. In a packet head the top bit marks a run and the low seven bits hold the pixel count
    // less one: 0x82 repeats a pixel 3 times, 0x01 brings 2 separate pixels. 0x85 would give 6
    // pixels, but the image is 2 wide and takes only those.
    const Case cases[] = {
        {"true colour", Image(2, 2, 1, 24, Bytes({1, 2, 3, 4, 5, 6})), Bytes({3, 2, 1, 6, 5, 4})},
        {"alpha stays last", Image(2, 1, 1, 32, Bytes({1, 2, 3, 4})), Bytes({3, 2, 1, 4})},
        {"bytes past the image kept", Image(2, 1, 1, 24, Bytes({1, 2, 3, 9})), Bytes({3, 2, 1, 9})},
        {"grey unchanged", Image(3, 3, 1, 8, Bytes({1, 2, 3})), Bytes({1, 2, 3})},
        {"16-bit unchanged", Image(2, 2, 1, 16, Bytes({1, 2, 3, 4})), Bytes({1, 2, 3, 4})},
        {"colour indices unchanged", Image(1, 3, 1, 8, Bytes({1, 2, 3})), Bytes({1, 2, 3})},
        {"after id and colour map", withIdAndMap, Bytes({9, 8, 7})},
        {"run packet", Image(10, 3, 1, 24, Bytes({0x82, 10, 20, 30})),
         Bytes({30, 20, 10, 30, 20, 10, 30, 20, 10})},
        {"raw packet", Image(10, 2, 1, 24, Bytes({0x01, 1, 2, 3, 4, 5, 6})), Bytes({3, 2, 1, 6, 5, 4})},
        {"run then raw, 32-bit", Image(10, 2, 1, 32, Bytes({0x80, 1, 2, 3, 4, 0x00, 5, 6, 7, 8})),
         Bytes({3, 2, 1, 4, 7, 6, 5, 8})},
        {"run cut at the image end", Image(10, 2, 1, 24, Bytes({0x85, 1, 2, 3})), Bytes({3, 2, 1, 3, 2, 1})},
        {"raw packet cut at the image end", Image(10, 1, 1, 24, Bytes({0x01, 1, 2, 3})), Bytes({3, 2, 1})},
        {"colour-mapped runs, one byte each", Image(9, 5, 1, 8, Bytes({0x83, 7, 0x00, 9})),
         Bytes({7, 7, 7, 7, 9})},
    };
    for (const Case& c : cases) {
        std::string bytes = qeltest::WriteTga(c.image);
        for (int owned : {1, 0}) {
            // A fresh copy is needed for each ownership, because with owned = 1 the swap happens
            // inside the buffer.
            std::string data = bytes;
            CResTGA res;
            ASSERT_EQ(Service(res, data, owned), 1) << c.what;
            EXPECT_EQ(Pixels(res), c.pixels) << c.what << " owned " << owned;
            EXPECT_EQ(res.m_bRunLength, c.image.type >= 9) << c.what;
            EXPECT_EQ(res.m_bColourMapped, c.image.type == 1 || c.image.type == 9) << c.what;
            if (owned == 0) {
                // Resource-image memory is shared: it is never changed.
                EXPECT_EQ(data, bytes) << c.what;
            } else if (c.image.type <= 3) {
                // Owned, unpacked pixels are delivered from within the buffer and not from a copy.
                // They are the last bytes of the file, so their offset is the file size less the
                // pixel size.
                EXPECT_EQ(static_cast<const char*>(res.GetTGADataPtr()) - data.data(),
                          static_cast<long>(bytes.size() - c.image.pixels.size()))
                    << c.what;
            }
            int width = 0, height = 0, depth = 0;
            EXPECT_EQ(res.GetTGAAttrib(width, height, depth), 1);
            EXPECT_EQ(width, c.image.width);
            EXPECT_EQ(height, c.image.height);
            EXPECT_EQ(depth, c.image.depth);
            // A second call must not swap again, or 3, 2, 1 would turn back into 1, 2, 3.
            EXPECT_EQ(res.OnResourceServiced(), 1) << "serviced twice";
            EXPECT_EQ(Pixels(res), c.pixels) << "serviced twice";
        }
    }
}

TEST(CResTGA, RefusesUnknownTypesAndDataShorterThanTheHeaderSays) {
    TgaImage mapPastEnd = Image(1, 1, 1, 8, "");
    mapPastEnd.mapLength = 300;
    mapPastEnd.mapBits = 24;
    // The header promises 300 entries of 3 bytes, 900 in all, and the cut leaves at most 500
    // behind the 18-byte header.
    std::string mapCut = qeltest::WriteTga(mapPastEnd).substr(0, 18 + 500);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The sizes just miss: 2 x 2 pixels of 3 bytes need 12 bytes and get 11, and 0x81 supplies 2
    // of 4 pixels. 65535 x 65535 x 4 is 17179344900, which does not fit in 32 bits, so the needed
    // size has to be worked out in a wider type.
    const Case cases[] = {
        {"type 0", qeltest::WriteTga(Image(0, 1, 1, 24, "abc"))},
        {"type 4", qeltest::WriteTga(Image(4, 1, 1, 24, "abc"))},
        {"type 5", qeltest::WriteTga(Image(5, 1, 1, 24, "abc"))},
        {"type 6", qeltest::WriteTga(Image(6, 1, 1, 24, "abc"))},
        {"type 7", qeltest::WriteTga(Image(7, 1, 1, 24, "abc"))},
        {"type 8", qeltest::WriteTga(Image(8, 1, 1, 24, "abc"))},
        {"type 11", qeltest::WriteTga(Image(11, 1, 1, 24, "abc"))},
        {"header cut", qeltest::WriteTga(Image(2, 1, 1, 24, "")).substr(0, 17)},
        {"colour map past the end", mapCut},
        {"true colour shorter than width x height", qeltest::WriteTga(Image(2, 2, 2, 24, "abcdefghijk"))},
        {"huge true colour", qeltest::WriteTga(Image(2, 65535, 65535, 32, "abcd"))},
        {"run-length depth 16", qeltest::WriteTga(Image(10, 1, 1, 16, Bytes({0x80, 1, 2})))},
        {"run-length depth 8", qeltest::WriteTga(Image(10, 1, 1, 8, Bytes({0x80, 1})))},
        {"packets run out", qeltest::WriteTga(Image(10, 4, 1, 24, Bytes({0x81, 1, 2, 3})))},
        {"run pixel cut", qeltest::WriteTga(Image(10, 1, 1, 24, Bytes({0x80, 1, 2})))},
        {"raw packet cut", qeltest::WriteTga(Image(10, 2, 1, 24, Bytes({0x01, 1, 2, 3, 4})))},
        {"no packets", qeltest::WriteTga(Image(9, 1, 1, 8, ""))},
        {"huge run-length image", qeltest::WriteTga(Image(10, 65535, 65535, 32, Bytes({0xFF, 1, 2, 3, 4})))},
    };
    for (const Case& c : cases) {
        std::string data = c.bytes;
        CResTGA res;
        EXPECT_EQ(Service(res, data), 0) << c.what;
        int width = -1, height = -1, depth = -1;
        EXPECT_EQ(res.GetTGAAttrib(width, height, depth), 0) << c.what;
        EXPECT_EQ(res.GetTGADataPtr(), nullptr) << c.what;
        EXPECT_EQ(res.GetTGASize(), 0u) << c.what;
        // A refused image leaves its buffer as it was, even though the resource owns it; no pixels
        // are swapped before the checks have passed.
        EXPECT_EQ(data, c.bytes) << c.what;
    }
    // A resource with no data attached is refused as well.
    CResTGA none;
    EXPECT_EQ(none.OnResourceServiced(), 0);
}

using CResTGAResManTest = qeltest::ResManTest;

// Loaded, freed and loaded again, from a folder and from a resource image:
// the colours come out the same each time.
TEST_F(CResTGAResManTest, ReloadedImagesKeepTheirColours) {
    const std::string tga = qeltest::WriteTga(Image(2, 2, 1, 24, Bytes({1, 2, 3, 4, 5, 6})));
    Write("override/fromdir.tga", tga);
    // The 3 is the resource type and has to agree with the one given to SetResObject below, or the
    // entry would not be found.
    Write("rims/images.rim", qeltest::WriteRimFile({{"fromrim", 3, tga}}));
    Alias("IMGTEST", Root().Join("rims").c_str());
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    ASSERT_EQ(m_man->AddResourceImageFile(CQelString("IMGTEST:images")), 1);
    for (const char* name : {"fromdir", "fromrim"}) {
        CResTGA* res = new CResTGA();
        m_man->SetResObject(CResRef(name), 3, res);
        // The second round shows that freeing also resets the state of the swap. If the resource
        // still counted the new bytes as converted, they would come out as 1, 2, 3. For the
        // resource image it also shows that the shared bytes kept their file order.
        for (int round = 0; round < 2; ++round) {
            ASSERT_NE(res->Demand(), nullptr) << name;
            EXPECT_EQ(Pixels(*res), Bytes({3, 2, 1, 6, 5, 4})) << name << " round " << round;
            EXPECT_EQ(res->Release(), 0u);
            // The release only drops the demand to 0; FreeChunk is what discards the data and
            // makes the next Demand load it again.
            EXPECT_EQ(m_man->FreeChunk(), 1) << name;
            EXPECT_EQ(res->GetTGADataPtr(), nullptr) << name;
        }
        // The object belongs to the test, so the manager has to let go of it before it is deleted.
        m_man->ReleaseResObject(res);
        delete res;
    }
}

// A texture whose header does not fit its file is named in the warnings
// log with the size it gives and what the file holds.
TEST_F(CResTGAResManTest, ATextureThatDoesNotFitItsHeaderIsNamed) {
    const struct {
        const char* name;
        std::string bytes;
        const char* logged;
    } cases[] = {
        {"huge", qeltest::WriteTga(Image(2, 65535, 65535, 32, "abcd")),
         "In the game data file \"huge.tga\" at byte 12: its header says 65535 by 65535 pixels of 32 bits, "
         "17179344900 bytes, but the file holds 4 bytes of pixels (the size is wrong, or the file is cut short), so "
         "the texture is not drawn"},
        {"cut", qeltest::WriteTga(Image(2, 1, 1, 24, "")).substr(0, 17),
         "In the game data file \"cut.tga\" at byte 17: the file ends inside its 18-byte header"},
        {"kind", qeltest::WriteTga(Image(7, 1, 1, 24, "abc")),
         "In the game data file \"kind.tga\" at byte 2: image type 7 is not one the game reads"},
    };
    for (const auto& c : cases)
        Write(std::string("override/") + c.name + ".tga", c.bytes);
    ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    for (const auto& c : cases) {
        // The log grows from case to case, so its earlier text is measured first and only what
        // Demand adds is compared.
        const std::string before = qeltest::ReadWarningsLog();
        CResTGA* res = new CResTGA();
        m_man->SetResObject(CResRef(c.name), 3, res);
        EXPECT_EQ(res->Demand(), nullptr) << c.name;
        const std::string added = qeltest::ReadWarningsLog().substr(before.size());
        // rfind with position 0 can match only at the start, so this tests that the new text
        // begins with the expected line. The source file and line number come later in it.
        EXPECT_EQ(added.rfind(std::string("Warning: ") + c.logged, 0), 0u) << added;
        EXPECT_NE(added.find("(libsource/qelresman/CResTGA.cpp, line "), std::string::npos) << added;
        m_man->ReleaseResObject(res);
        delete res;
    }
}

}  // namespace
