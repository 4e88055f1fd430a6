// Texture files read by every image reader: the file readers (TGA, the
// compressed container, the 16-bit format, layered images), the resource
// classes' services (TPC, container, 16-bit, layered with run-length
// pixels) and the texture cache building the image through its readers,
// as one texture, a frame range and a tiled texture. Input: one byte naming
// the file's kind (0 TGA, 1 container, 2 16-bit, 3 layered, 4 TPC), then
// the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "../common/FuzzScratch.h"
#include "../common/FuzzResource.h"
#include "COzmTexture.h"
#include "COzmTextureBasic.h"
#include "CRes4PC.h"
#include "CResDDS.h"
#include "CResPLT.h"
#include "CResTPC.h"
#include "OzmImageRead.h"

namespace {

// Serves the same bytes to each class in turn, whatever kind the input named, and frees each
// resource before the next is made. The last three share w, h and alpha, but each block uses them
// only after its own attribute call has succeeded.
void Resources(std::string bytes) {
    CResTPC* tpc = qelfuzz::ServeResource<CResTPC>(bytes);
    qelfuzz::ReadEvery(tpc->GetTPCDataPtr(), tpc->GetTPCSize());
    qelfuzz::ReadEvery(tpc->GetTPCTXIPtr(), tpc->GetTPCTXISize());
    qelfuzz::FreeResource(tpc);
    CResDDS* dds = qelfuzz::ServeResource<CResDDS>(bytes);
    unsigned w = 0, h = 0, first = 0;
    unsigned char bpp = 0;
    float alpha = 0.0f;
    // ChainBytes works from the sizes this call fills in, so the pixels are read only when it
    // succeeds.
    if (dds->GetDDSAttrib(&w, &h, &bpp, &first, &alpha))
        qelfuzz::ReadEvery(dds->GetDDSDataPtr(), CResDDS::ChainBytes(w, h, bpp, first));
    qelfuzz::FreeResource(dds);
    CRes4PC* four = qelfuzz::ServeResource<CRes4PC>(bytes);
    int format = 0;
    if (four->Get4PCAttrib(&w, &h, &alpha, &format))
        qelfuzz::ReadEvery(four->Get4PCDataPtr(), static_cast<size_t>(w) * h * 2);
    qelfuzz::FreeResource(four);
    CResPLT* plt = qelfuzz::ServeResource<CResPLT>(bytes);
    unsigned third = 0;
    if (plt->GetPLTAttrib(&w, &h, &third))
        qelfuzz::ReadEvery(plt->GetPLTDataPtr(), static_cast<size_t>(w) * h * 2);
    qelfuzz::FreeResource(plt);
}

// At most one f file exists per run, so a null image is an ordinary result: it is read with length
// zero, and delete[] on null does nothing.
void FileReaders() {
    char name[] = "f";
    int w = 0, h = 0, bpp = 0, first = 0, format = 0;
    float alpha = 0.0f;
    unsigned char* image = ImageRead(name, &w, &h, &bpp);
    qelfuzz::ReadEvery(image, image ? static_cast<size_t>(w) * h * bpp : 0);
    delete[] image;
    image = ImageReadS3TC(name, &w, &h, &bpp, &first, &alpha);
    // The length is the count the reader stores in first, not width times height times bpp as for
    // the plain image above.
    qelfuzz::ReadEvery(image, image ? static_cast<size_t>(first) : 0);
    delete[] image;
    image = ImageRead16bit(name, &w, &h, &alpha, &format);
    qelfuzz::ReadEvery(image, image ? static_cast<size_t>(w) * h * 2 : 0);
    delete[] image;
    image = ImageReadPLT(name, &w, &h, &bpp);
    qelfuzz::ReadEvery(image, image ? static_cast<size_t>(w) * h * 2 : 0);
    delete[] image;
}

// Takes all three references before making anything current, and gives each back once at the end.
void Cache() {
    COzmTexture* one = OzmTextureGetReference("f", nullptr);
    COzmTexture* range = OzmTextureGetReference("g", nullptr);
    COzmTexture* tiles = OzmTextureGetReference("t", "f");
    COzmTextureBasic* ranged = range->GetReferencedTexture()->AsCOzmTextureBasic();
    // A range of two matches g0.tga and g1.tga, which are written for kind 0. It is set before the
    // textures are made current.
    if (ranged != nullptr)
        ranged->m_nFileRange = 2;
    OzmTextureMakeCurrent();
    one->Bind();
    OzmTextureRelease(one);
    OzmTextureRelease(range);
    OzmTextureRelease(tiles);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Both statics are set on the first call only, so the process changes folder once. If that
    // fails, every input returns here, before the relative names below could remove or write files
    // elsewhere.
    static const std::string folder = qelfuzz::ScratchFolder("fuzz_texture_formats");
    static const bool entered = chdir(folder.c_str()) == 0;
    if (!entered || size < 1)
        return 0;
    static const char* const kNames[] = {"f.tga", "f.dds", "f.4pc", "f.plt", "f.tpc"};
    // Files of the previous input go first, or the readers would still find a kind this input did
    // not write.
    for (const char* name : kNames)
        unlink(name);
    unlink("g0.tga");
    unlink("g1.tga");
    // The kind wraps around: a first byte of 7 gives 7 % 5 = 2, which is f.4pc. That byte is not
    // written, so a one-byte input makes an empty file.
    const char* file = kNames[data[0] % 5];
    qelfuzz::WriteBytes(file, data + 1, size - 1);
    if (data[0] % 5 == 0) {
        qelfuzz::WriteBytes("g0.tga", data + 1, size - 1);
        // The second frame gets only the first half of the file: of 100 bytes, g0.tga holds 100
        // and g1.tga 50.
        qelfuzz::WriteBytes("g1.tga", data + 1, (size - 1) / 2);
    }
    Resources(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    FileReaders();
    Cache();
    return 0;
}
