/*
 * Checks the bridge that hands out resources, from lookup to last release, on a resource manager
 * filled with small files written for each test. BridgeTest::SetUp builds a key archive and an
 * override directory; a test then creates a COzmaraInterface and calls its static functions or the
 * Ozm callbacks. Data goes out as a raw pointer, and OzmaraHolderRecordOf maps that pointer back
 * to its holder, which shows whether a release took effect. The display test uses no resources and
 * feeds in its own list of modes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../qelresman/test_CQelResManFixture.h"
#include "CERFFile.h"
#include "COzmInternal.h"
#include "COzmaraInterface.h"
#include "COzmaraModels.h"
#include "COzmaraTextures.h"
#include "ImageWriter.h"
#include "KeyFileWriter.h"
#include "OzmImageRead.h"
#include "OzmResource.h"
#include "WinWindows.h"

namespace {

// The 16 data bytes are 2 * 2 pixels at four bytes each. Only the text differs between calls, so
// it tells a test which copy it was given.
std::string Tpc(const std::string& txi) {
    qeltest::TpcImage image;
    image.width = 2;
    image.height = 2;
    image.encoding = 4;
    image.mipCount = 1;
    image.data = std::string(16, 'p');
    image.txi = txi;
    return qeltest::WriteTpc(image);
}

// TGA stores blue, green, red, so three different bytes make a missed swap show: read as RGB they
// are 3, 2, 1.
std::string Tga() {
    qeltest::TgaImage tga;
    tga.width = 1;
    tga.height = 1;
    tga.depth = 24;
    tga.pixels = "\x01\x02\x03";
    return qeltest::WriteTga(tga);
}

// Fixture in which names stand for conflicts between sources: stone is a TPC in the archive and a
// TGA in the directory, both has text inside its TPC and in a txi file, and keyonly exists in the
// archive alone. Type 3007 is TPC and 3 is TGA.
class BridgeTest : public qeltest::ResManTest {
protected:
    void SetUp() override {
        ResManTest::SetUp();
        // A key archive holding "stone" as TPC; the directory has it as TGA.
        qeltest::KeyFileContents key;
        key.archives = {{"data\\tex.qif", 0, 1}};
        // KeyId(0, 1) is archive 0, entry 1, so this order must match the files in tex.qif:
        // keyonly gets the copy with clamp 2.
        key.keys = {{"stone", 3007, qeltest::KeyId(0, 0)}, {"keyonly", 3007, qeltest::KeyId(0, 1)}};
        Write("mainkey.key", qeltest::WriteKeyFile(key));
        Write("data/tex.qif", qeltest::WriteQiffFile({{Tpc("clamp 1\n"), 3007}, {Tpc("clamp 2\n"), 3007}}));
        Write("override/stone.tga", Tga());
        Write("override/both.tpc", Tpc("clamp 3\n"));
        Write("override/both.txi", "clamp 4\n");
        // The length 12 counts the leading zero byte; without it the string would end there and
        // the file would be empty.
        Write("override/chair.mdl", std::string("\0model bytes", 12));
        Write("override/room.mdl", "node trimesh room\nendnode\n");
        ASSERT_EQ(m_man->AddFixedKeyTableFile(CQelString("HD0:MAINKEY")), 1);
        ASSERT_EQ(m_man->AddResourceDirectory(CQelString("OVERRIDE:")), 1);
    }
    // The callbacks are globals, so they are cleared before the resource manager goes and cannot
    // carry over into a later test.
    void TearDown() override {
        OzmGetResource = nullptr;
        OzmReleaseResource = nullptr;
        OzmResetRasterCallbacks();
        ResManTest::TearDown();
    }
    // A negative size is a complemented length: 8 characters arrive as ~8 = -9, and ~-9 is 8
    // again.
    static std::string Text(void* data, int size) {
        return std::string(static_cast<const char*>(data), static_cast<size_t>(size < 0 ? ~size : size));
    }
};

TEST_F(BridgeTest, OneHolderCarriesEveryDemandUntilTheLastRelease) {
    COzmaraInterface bridge;
    char name[] = "CHAIR", ext1[] = "mdl", ext2[] = ".MDL";
    int size1 = 0, size2 = 0;
    void* first = COzmaraInterface::GetResource(name, ext1, &size1);
    void* second = COzmaraInterface::GetResource(name, ext2, &size2);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first, second);
    EXPECT_EQ(size1, 12);
    const COzmaraHolderRecord* record = OzmaraHolderRecordOf(first);
    ASSERT_NE(record, nullptr);
    // The cast is unchecked and holds only because the data was asked for as mdl.
    auto* holder = static_cast<COzmaraModel*>(record->m_pHolder);
    EXPECT_EQ(holder->m_pRes->GetDemands(), 2);
    COzmaraInterface::ReleaseResource(first, size1);
    ASSERT_EQ(OzmaraHolderRecordOf(first), record);
    EXPECT_EQ(holder->m_pRes->GetDemands(), 1);
    COzmaraInterface::ReleaseResource(second, size2);
    // The last release drops the record, so from here first is just a lookup key and holder must
    // not be used.
    EXPECT_EQ(OzmaraHolderRecordOf(first), nullptr);
    // A release of data nobody handed out changes nothing.
    char stray[16] = {};
    COzmaraInterface::ReleaseResource(stray, 16);
}

TEST_F(BridgeTest, ExtensionsAndTextSourcesPickTheirHolders) {
    COzmaraInterface bridge;
    int size = 0;
    char lyt[] = "room", e1[] = ".lyt", e2[] = "lmt", e3[] = "txi";
    EXPECT_EQ(COzmaraInterface::GetResource(lyt, e1, &size), nullptr);
    EXPECT_EQ(COzmaraInterface::GetResource(lyt, e2, &size), nullptr);
    EXPECT_EQ(COzmaraInterface::GetResource(lyt, nullptr, &size), nullptr);
    // A "txi" resource beats the text inside the TPC.
    char both[] = "both";
    void* text = COzmaraInterface::GetResource(both, e3, &size);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(Text(text, size), "clamp 4\n");
    COzmaraInterface::ReleaseResource(text, size);
    // Without one, the TPC's text comes with its length complemented.
    char keyonly[] = "keyonly";
    text = COzmaraInterface::GetResource(keyonly, e3, &size);
    ASSERT_NE(text, nullptr);
    EXPECT_LT(size, 0);
    EXPECT_EQ(Text(text, size), "clamp 2\n");
    COzmaraInterface::ReleaseResource(text, size);
    // Streams see the same through the installed callback.
    OpenResource* stream = OzmResGet("keyonly", ".txi", &size, true);
    ASSERT_NE(stream, nullptr);
    EXPECT_STREQ(OzmResGetNextLine(stream), "clamp 2\n");
    OzmResFree(stream, size);
}

TEST_F(BridgeTest, TexturesRankBySourceKindBeforeFormat) {
    COzmaraInterface bridge;
    // The TGA in the directory beats the TPC in the key archive. With the last flag off the TGA
    // drops out and the archived TPC is next.
    EXPECT_EQ(COzmaraInterface::GetHighestPriorityTextureFormat("stone", true, true, true, true), 3);
    EXPECT_EQ(COzmaraInterface::GetHighestPriorityTextureFormat("stone", true, true, true, false), 3007);
    EXPECT_EQ(COzmaraInterface::GetHighestPriorityTextureFormat("both", true, true, true, true), 3007);
    EXPECT_EQ(COzmaraInterface::GetHighestPriorityTextureFormat("none", true, true, true, true), 0xFFFF);
    // The cache's readers: the processed raster stands back for the TGA.
    char stone[] = "stone";
    int w = 0, h = 0, compressed = 0, uncompressed = 0, txi = 0, bpp = 0;
    char cbpp = 0, mips = 0;
    float alpha = 0.0f;
    EXPECT_EQ(OzmGetProcessedRaster(stone, &w, &h, &cbpp, &compressed, &uncompressed, &txi, &alpha, &mips), nullptr);
    unsigned char* pixels = OzmGetRaster(stone, &w, &h, &bpp);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(bpp, 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pixels), 3), "\x03\x02\x01");
    OzmReleaseRaster(pixels, w, h, bpp, 0, 3, 0, false);
    EXPECT_EQ(OzmaraHolderRecordOf(pixels), nullptr);
    // A raster given back as the wrong kind releases nothing.
    char both[] = "both";
    unsigned char* tpc = OzmGetProcessedRaster(both, &w, &h, &cbpp, &compressed, &uncompressed, &txi, &alpha, &mips);
    ASSERT_NE(tpc, nullptr);
    // Neither this call nor the next fits how the data was handed out; the second claims 2 bytes a
    // pixel and has the last flag off. The release with the reported values then drops the record.
    OzmReleaseLayeredRaster(tpc, w, h);
    OzmReleaseRaster(tpc, w, h, 2, 0, 0, 0, false);
    ASSERT_NE(OzmaraHolderRecordOf(tpc), nullptr);
    OzmReleaseRaster(tpc, w, h, cbpp, 0, uncompressed, txi, true);
    EXPECT_EQ(OzmaraHolderRecordOf(tpc), nullptr);
    char longName[] = "abcdefghijklmnopq";
    EXPECT_EQ(OzmGetRasterHeader(longName, &w, &h, &bpp), 0);
}

// Follows one slot through load, failed switches and unload. A switch unloads the old pack before
// it loads the new one, so failing at either step leaves a different name behind.
TEST_F(BridgeTest, TexturePacksSwitchThroughTheResourceManager) {
    Write("texturepacks/packed.txi", "clamp 1\n");
    for (const char* pack : {"TEXTUREPACKS:packa", "TEXTUREPACKS:packb"}) {
        CERFFile erf;
        ASSERT_TRUE(erf.Create(CQelString(pack)));
        erf.SetVersion("MOD V1.0");
        ASSERT_TRUE(erf.WriteHeader() && erf.WriteStringTable() && erf.SetNumEntries(1));
        ASSERT_TRUE(erf.WriteResource(CQelString("TEXTUREPACKS:packed.txi"), nullptr) && erf.Finish());
    }
    // Shows that packa can be opened, and leaves it unregistered for the calls below.
    ASSERT_EQ(m_man->AddEncapsulatedResourceFile(CQelString("TEXTUREPACKS:packa"), 2), 1);
    ASSERT_EQ(m_man->RemoveEncapsulatedResourceFile(CQelString("TEXTUREPACKS:packa")), 1);
    COzmaraInterface bridge;
    EXPECT_EQ(COzmaraInterface::SetTexturePack(4, CQelString("TEXTUREPACKS:packa")), 0);
    EXPECT_EQ(COzmaraInterface::SetTexturePack(2, CQelString("TEXTUREPACKS:packa")), 1);
    // The same name again: untouched (the file is not removed and re-added).
    EXPECT_EQ(COzmaraInterface::SetTexturePack(2, CQelString("TEXTUREPACKS:packa")), 1);
    // Removing packa directly leaves the bridge still naming it, so the next switch fails at the
    // unload and the name stays.
    EXPECT_EQ(m_man->RemoveEncapsulatedResourceFile(CQelString("TEXTUREPACKS:packa")), 1);
    EXPECT_EQ(COzmaraInterface::SetTexturePack(2, CQelString("TEXTUREPACKS:packb")), 0);  // unload fails
    EXPECT_STREQ(COzmaraInterface::GetCurrentTexturePack(2).CStr(), "TEXTUREPACKS:packa");
    ASSERT_EQ(m_man->AddEncapsulatedResourceFile(CQelString("TEXTUREPACKS:packa"), 2), 1);
    // Now the unload works and only the load fails, so the slot ends up empty, not back at packa.
    EXPECT_EQ(COzmaraInterface::SetTexturePack(2, CQelString("TEXTUREPACKS:missing")), 0);
    EXPECT_STREQ(COzmaraInterface::GetCurrentTexturePack(2).CStr(), "");
    EXPECT_EQ(COzmaraInterface::SetTexturePack(2, CQelString("TEXTUREPACKS:packb")), 1);
    EXPECT_STREQ(COzmaraInterface::GetCurrentTexturePack(9).CStr(), "");
    COzmaraInterface::UnloadTexturePacks();
    EXPECT_STREQ(COzmaraInterface::GetCurrentTexturePack(2).CStr(), "");
}

TEST_F(BridgeTest, RequestedModelsAreKeptOncePerNameUntilFetched) {
    int size = 0;
    {
        COzmaraInterface bridge;
        // Case is ignored, so three calls leave two entries, and chair stands first although room
        // was asked for before it.
        COzmaraInterface::RequestModel("room");
        COzmaraInterface::RequestModel("chair");
        COzmaraInterface::RequestModel("ROOM");
        ASSERT_EQ(COzmaraInterface::GetRequestedModelCount(), 2);
        EXPECT_STREQ(COzmaraInterface::m_lstRequestedModel[0]->m_cResRef.GetResRefStr(), "chair");
        char room[] = "room", ext[] = "mdl";
        void* data = COzmaraInterface::GetResource(room, ext, &size);
        ASSERT_NE(data, nullptr);
        // Fetching room took its request off the list. Chair still waits when the bridge is
        // destroyed, which must empty the list.
        EXPECT_EQ(COzmaraInterface::GetRequestedModelCount(), 1);
        COzmaraInterface::ReleaseResource(data, size);
    }
    EXPECT_EQ(COzmaraInterface::GetRequestedModelCount(), 0);
    std::string text;
    EXPECT_EQ(COzmaraInterface::ReadModelText(CResRef("room"), text), 1);
    EXPECT_EQ(text, "node trimesh room\nendnode\n");
    EXPECT_EQ(COzmaraInterface::ReadModelText(CResRef("nothing"), text), 0);
    EXPECT_FALSE(COzmaraInterface::IsResident("NULL"));
    EXPECT_FALSE(COzmaraInterface::IsResident(nullptr));
}

// Display modes as the mode list reports them.
const DEVMODEA kModes[] = {
    [] {
        DEVMODEA m{};
        m.dmPelsWidth = 1024;
        m.dmPelsHeight = 768;
        m.dmBitsPerPel = 16;
        m.dmDisplayFrequency = 60;
        return m;
    }(),
    [] {
        DEVMODEA m{};
        m.dmPelsWidth = 1600;
        m.dmPelsHeight = 1200;
        m.dmBitsPerPel = 32;
        m.dmDisplayFrequency = 60;
        return m;
    }(),
};

TEST(BridgeDisplay, DepthComesBeforeSizeAndSmallModesAreUnsupported) {
    static const OzmDisplayModeSource modes = {
        [](LPCSTR, DWORD index, DEVMODEA* mode) -> BOOL {
            // ENUM_CURRENT_SETTINGS is the largest DWORD, so it must be tested before the range
            // check, which would refuse it.
            if (index == ENUM_CURRENT_SETTINGS) {
                *mode = kModes[1];
                return 1;
            }
            if (index >= 2)
                return 0;
            *mode = kModes[index];
            return 1;
        },
        [](DEVMODEA*, DWORD) -> LONG { return 0; }};
    COzmInternal::SetDisplayModeSource(&modes);
    // Drops a desktop size remembered from another source; repeated at the end so that 1600 x 1200
    // does not linger.
    COzmaraInterface::ForgetDesktopResolution();
    // Mode 0 has the wanted size but 16 bits; mode 1 has 32 bits at the wrong size, and the
    // matching depth wins.
    EXPECT_EQ(COzmaraInterface::GetNearestVideoMode(1024, 768, 32, 60), 1);
    EXPECT_EQ(COzmaraInterface::GetNearestVideoMode(1024, 768, 16, 60), 0);
    EXPECT_EQ(COzmaraInterface::GetExactVideoMode(1024, 768, 16, 60), 0);
    // No match is -1 because 0 is a valid index.
    EXPECT_EQ(COzmaraInterface::GetExactVideoMode(1024, 768, 32, 60), -1);
    EXPECT_FALSE(COzmaraInterface::IsSupportedResolution(1024, 719));
    EXPECT_TRUE(COzmaraInterface::IsSupportedResolution(1024, 720));
    COzmInternal::SetDisplayModeSource(nullptr);
    COzmaraInterface::ForgetDesktopResolution();
}

}  // namespace
