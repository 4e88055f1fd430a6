// The renderer's arrays record and checking mode against GL tables of
// stand-ins: a buffer deleted (or given storage of another size) turns off
// the arrays that read it; each draw is checked for arrays on dead, short
// or null-based memory, dead texture and program names and a pending GL
// error; the tables are wrapped only while something watches them.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "BuildKind.h"
#include "OzmGL.h"
#include "OzmGLAssets.h"
#include "OzmGLBackEnd.h"
#include "OzmGLData.h"
#include "OzmGLDebug.h"
#include "OzmGLEffects.h"
#include "OzmGLGui.h"
#include "OzmGLMesh.h"
#include "OzmGLScene.h"
#include "OzmGlArrays.h"
#include "OzmGlCheck.h"
#include "OzmGlWrap.h"
#include "RequestPoolManagerSys.h"

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// What the stand-ins saw: the arrays turned off, buffer bytes by name, the
// names made, the error GL would report.
struct StandIn {
    // Draws, deletions and arrays turned off, in the order they arrive; enabling an array and
    // setting a pointer leave no entry.
    std::vector<std::string> calls;
    std::map<unsigned, std::vector<unsigned char>> bytes;
    unsigned bound[2] = {0, 0};  // array, element
    // Names start at 100, well above the buffer names and the program name 77 that the tests
    // choose by hand.
    unsigned nextName = 100;
    unsigned error = 0;
    std::vector<std::string> failures;
};

// The table entries are plain function pointers made from lambdas without captures, so they can
// reach their shared state only through a function like this one.
StandIn& Gl() {
    static StandIn standIn;
    return standIn;
}

// Any target other than the element array uses the array slot. The reference serves both to bind a
// name and to look it up.
unsigned& Bound(unsigned target) {
    return Gl().bound[target == GL_ELEMENT_ARRAY_BUFFER_ARB ? 1 : 0];
}

// The five GL tables and the checking mode are globals, so they are saved before each test and put
// back after it. In between, the tables hold only the entries filled in here.
class GlCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_gl = g_OzmGl;
        m_data = g_OzmGlData;
        m_backEnd = g_OzmGlBackEnd;
        m_mesh = g_OzmGlMesh;
        m_effects = g_OzmGlEffects;
        m_mode = OzmGlCheck::GetMode();
        Gl() = StandIn{};
        g_OzmGl = OzmGlApi{};
        g_OzmGlData = OzmGlDataApi{};
        g_OzmGlBackEnd = OzmGlBackEndApi{};
        g_OzmGlMesh = OzmGlMeshApi{};
        g_OzmGlEffects = OzmGlEffectsApi{};
        OzmGlDataApi& d = g_OzmGlData;
        d.BindBufferARB = [](unsigned target, unsigned name) { Bound(target) = name; };
        // The bytes are kept under the bound name. Without data the storage is zeroed, so it has
        // its full size to measure even though nothing was copied in.
        d.BufferDataARB = [](unsigned target, std::ptrdiff_t size, const void* data, unsigned) {
            auto& bytes = Gl().bytes[Bound(target)];
            bytes.assign(static_cast<size_t>(size), 0);
            if (data != nullptr)
                std::memcpy(bytes.data(), data, static_cast<size_t>(size));
        };
        // Gives back what BufferDataARB stored, so the contents of an index buffer can be read
        // after the caller's array is gone.
        d.GetBufferSubDataARB = [](unsigned target, std::ptrdiff_t offset, std::ptrdiff_t size, void* out) {
            std::memcpy(out, Gl().bytes[Bound(target)].data() + offset, static_cast<size_t>(size));
        };
        d.DeleteBuffersARB = [](int, const unsigned* names) { Gl().calls.push_back("delete " + std::to_string(*names)); };
        // The pointer calls do nothing, so what the tests read about arrays comes from the record
        // OzmGlArrays keeps and not from GL.
        d.VertexPointer = [](int, unsigned, int, const void*) {};
        d.NormalPointer = [](unsigned, int, const void*) {};
        d.TexCoordPointer = [](int, unsigned, int, const void*) {};
        d.VertexAttribPointerARB = [](unsigned, int, unsigned, unsigned char, int, const void*) {};
        // DrawArrays, DrawElements and Begin all leave the same word, so a test can ask whether a
        // draw arrived without caring which kind it was.
        d.DrawArrays = [](unsigned, int, int) { Gl().calls.push_back("draw"); };
        d.DrawElements = [](unsigned, int, unsigned, const void*) { Gl().calls.push_back("draw"); };
        OzmGlBackEndApi& b = g_OzmGlBackEnd;
        b.EnableClientState = [](unsigned) {};
        // Only turning off is noted, which lets a test read an empty list as "no array was
        // touched".
        b.DisableClientState = [](unsigned array) { Gl().calls.push_back("off " + std::to_string(array)); };
        b.EnableVertexAttribArrayARB = [](unsigned) {};
        b.DisableVertexAttribArrayARB = [](unsigned index) {
            Gl().calls.push_back("attribute off " + std::to_string(index));
        };
        b.ClientActiveTextureARB = [](unsigned) {};
        g_OzmGl.GenTextures = [](int count, unsigned* names) {
            for (int i = 0; i < count; ++i)
                names[i] = Gl().nextName++;
        };
        // Programs draw from the same counter as textures, so no name is given out for both. The
        // copy has to follow the assignment of GenTextures.
        g_OzmGl.GenProgramsARB = g_OzmGl.GenTextures;
        g_OzmGl.DeleteTextures = [](int, const unsigned*) {};
        g_OzmGl.BindTexture = [](unsigned, unsigned) {};
        g_OzmGl.BindProgramARB = [](unsigned, unsigned) {};
        g_OzmGl.ActiveTextureARB = [](unsigned) {};
        g_OzmGl.Begin = [](unsigned) { Gl().calls.push_back("draw"); };
        // Like glGetError, it hands an error out once and then reports none.
        g_OzmGlEffects.GetError = []() -> unsigned {
            const unsigned error = Gl().error;
            Gl().error = 0;
            return error;
        };
        // The records of arrays and names outlive a test, so they are emptied before anything is
        // checked against the new tables.
        OzmGlArrays::Reset();
        OzmGlCheck::Forget();
        OzmGlCheck::s_pfnFailed = [](const char* text) { Gl().failures.push_back(text); };
        // The mode comes last because turning it on wraps the entries then in the tables; entries
        // assigned afterwards would overwrite the wrappers.
        OzmGlCheck::SetMode(OzmGlCheck::kReport);
    }
    void TearDown() override {
        // The mode goes back while the test's tables are still in place, so any wrapping or
        // unwrapping acts on them before the saved tables are copied over.
        OzmGlCheck::SetMode(m_mode);
        OzmGlCheck::s_pfnFailed = nullptr;
        OzmGlArrays::Reset();
        g_OzmGl = m_gl;
        g_OzmGlData = m_data;
        g_OzmGlBackEnd = m_backEnd;
        g_OzmGlMesh = m_mesh;
        g_OzmGlEffects = m_effects;
    }

    // A vertex buffer of count vertices of 12 bytes read by the vertex array.
    static void VerticesInBuffer(unsigned name, int count) {
        // The order matters: a pointer call ties the array to the buffer bound at that moment, and
        // null then means offset 0. Four vertices take 48 bytes. With three there are 36, and a
        // draw of four needs vertex 3, which ends at 3 * 12 + 12 = 48.
        OzmGlArrays::BindBuffer(GL_ARRAY_BUFFER_ARB, name);
        OzmGlArrays::BufferData(GL_ARRAY_BUFFER_ARB, 12 * count, nullptr, GL_STATIC_DRAW_ARB);
        OzmGlArrays::VertexPointer(3, GL_FLOAT, 12, nullptr);
        OzmGlArrays::EnableClientState(GL_VERTEX_ARRAY);
    }

    OzmGlApi m_gl{};
    OzmGlDataApi m_data{};
    OzmGlBackEndApi m_backEnd{};
    OzmGlMeshApi m_mesh{};
    OzmGlEffectsApi m_effects{};
    int m_mode = 0;
};

TEST_F(GlCheckTest, EachDrawIsCheckedForDeadShortOrNullBasedArraysDeadNamesAndErrors) {
    // Static, because the case's functions are lambdas without captures and could not use an
    // ordinary local.
    static std::vector<float>* freed = nullptr;
    // A case first sets up the state and then draws. The two are apart so that a failure can be
    // tied to the draw.
    struct Case {
        const char* name;
        void (*set)();
        void (*draw)();
        const char* failure;  // a part of the failure's text; "" none
    };
    // The table entry is looked up when the draw runs, so the call passes through the wrapper that
    // the checking mode put there.
    auto drawFour = [] { g_OzmGlData.DrawArrays(GL_QUADS, 0, 4); };
    const Case cases[] = {
        {"a live buffer of enough bytes", [] { VerticesInBuffer(7, 4); }, drawFour, ""},
        {"a buffer deleted under the array, which is turned on again",
         [] {
             // The deletion turns the array off and leaves it with no buffer, so enabling it again
             // makes the old offset 0 a null client pointer.
             VerticesInBuffer(7, 4);
             OzmGlArrays::DeleteBuffer(7);
             OzmGlArrays::EnableClientState(GL_VERTEX_ARRAY);
         },
         drawFour, "vertex is a client pointer 0x0 on a null base"},
        {"a buffer given no storage",
         [] {
             // Binding a name and pointing an array at it does not create storage; BufferData is
             // left out on purpose here.
             OzmGlArrays::BindBuffer(GL_ARRAY_BUFFER_ARB, 8);
             OzmGlArrays::VertexPointer(3, GL_FLOAT, 12, nullptr);
             OzmGlArrays::EnableClientState(GL_VERTEX_ARRAY);
         },
         drawFour, "vertex reads buffer 8, deleted or given no storage"},
        {"a buffer too small for the draw", [] { VerticesInBuffer(7, 3); }, drawFour,
         "vertex reads buffer 7 up to byte 48 (vertex 3 at offset 0, stride 12), past its 36"},
        {"indices reaching past the vertices",
         [] {
             // Three indices look harmless by their count, but index 6 needs bytes up to 6 * 12 +
             // 12 = 84 of the 48. The check has to read the indices to find it.
             VerticesInBuffer(7, 4);
             const unsigned short indices[3] = {0, 1, 6};
             OzmGlArrays::BindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 9);
             OzmGlArrays::BufferData(GL_ELEMENT_ARRAY_BUFFER_ARB, sizeof(indices), indices, GL_STATIC_DRAW_ARB);
         },
         [] { g_OzmGlData.DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT, nullptr); }, "past its 48"},
        {"a client pointer on a null base",
         [] {
             // With buffer 0 bound, the pointer is an address in client memory. 0x30 is the small
             // offset that remains when a buffer was meant and none is bound.
             OzmGlArrays::BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
             OzmGlArrays::AttributePointer(4, 4, GL_FLOAT, false, 64, reinterpret_cast<const void*>(0x30));
             OzmGlArrays::EnableAttribute(4);
         },
         drawFour, "attribute 4 is a client pointer 0x30 on a null base"},
        {"client memory freed",
         [] {
             // Twelve floats are four vertices, just enough for the draw, so its size gives no
             // reason to complain. The array keeps the address after the delete.
             freed = new std::vector<float>(12);
             OzmGlArrays::BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
             OzmGlArrays::VertexPointer(3, GL_FLOAT, 12, freed->data());
             OzmGlArrays::EnableClientState(GL_VERTEX_ARRAY);
             delete freed;
         },
         drawFour, qeltest::kSanitized ? "vertex reads freed or unowned client memory" : ""},
        {"a deleted texture name bound again",
         [] {
             // This is the first case to make a texture name, so it gets 100, the number in the
             // expected text. A case that makes names placed before it would shift that number.
             unsigned name = 0;
             g_OzmGl.GenTextures(1, &name);
             g_OzmGl.DeleteTextures(1, &name);
             g_OzmGl.BindTexture(GL_TEXTURE_2D, name);
         },
         [] { g_OzmGl.Begin(GL_QUADS); }, "texture unit 0 (2D) holds 100, a name deleted or never made"},
        {"a texture name made and bound",
         [] {
             // The same steps without the deletion, to show that a live name is accepted; it gets
             // 101, because the counter runs on between cases.
             unsigned name = 0;
             g_OzmGl.GenTextures(1, &name);
             g_OzmGl.BindTexture(GL_TEXTURE_2D, name);
         },
         [] { g_OzmGl.Begin(GL_QUADS); }, ""},
        {"a program never made", [] { g_OzmGl.BindProgramARB(GL_VERTEX_PROGRAM_ARB, 77); },
         [] { g_OzmGl.Begin(GL_QUADS); }, "the vertex program bound is 77"},
        {"a GL error pending", [] { Gl().error = GL_INVALID_ENUM; }, [] { g_OzmGl.Begin(GL_QUADS); },
         "GL error 0x500 pending"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Records, failures and calls start afresh for each case, while the name counter and the
        // stored buffer bytes carry over.
        OzmGlArrays::Reset();
        OzmGlCheck::Forget();
        Gl().failures.clear();
        Gl().calls.clear();
        c.set();
        c.draw();
        if (*c.failure == '\0') {
            // The streamed text is evaluated only when the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(Gl().failures.empty()) << Gl().failures.front();
        } else {
            // Exactly one failure per draw is required. The assertion also stops the test before
            // failures[0] is read from an empty list.
            ASSERT_EQ(Gl().failures.size(), 1u);
            EXPECT_NE(Gl().failures[0].find(c.failure), std::string::npos) << Gl().failures[0];
            EXPECT_NE(Gl().failures[0].find(" (pass other): "), std::string::npos) << Gl().failures[0];
        }
        // Reporting must not swallow the draw, and the draw must be the last call, after any work
        // the check does.
        EXPECT_EQ(Gl().calls.back(), "draw") << "the draw reaches GL in the report mode";
    }
}

// A buffer deleted turns off the arrays that read it (and only those); new
// storage of the same size keeps them, of another size turns them off.
TEST_F(GlCheckTest, ABufferDeletedOrResizedTurnsOffTheArraysThatReadIt) {
    VerticesInBuffer(7, 4);
    // Buffer 7 is still bound from the helper, so this attribute and the texture coordinates of
    // unit 2 read it too, three arrays in all.
    OzmGlArrays::AttributePointer(1, 4, GL_FLOAT, false, 12, nullptr);
    OzmGlArrays::EnableAttribute(1);
    OzmGlArrays::SelectClientUnit(2);
    OzmGlArrays::TexCoordPointer(2, GL_FLOAT, 12, nullptr);
    OzmGlArrays::EnableClientState(GL_TEXTURE_COORD_ARRAY);
    // The normals read another buffer and serve as the control: nothing done to buffer 7 may turn
    // them off.
    OzmGlArrays::BindBuffer(GL_ARRAY_BUFFER_ARB, 8);
    OzmGlArrays::BufferData(GL_ARRAY_BUFFER_ARB, 48, nullptr, GL_STATIC_DRAW_ARB);
    OzmGlArrays::NormalPointer(GL_FLOAT, 12, nullptr);
    OzmGlArrays::EnableClientState(GL_NORMAL_ARRAY);

    // Same size as before, 4 * 12 = 48 bytes, so the arrays still fit and nothing may be turned
    // off.
    OzmGlArrays::BindBuffer(GL_ARRAY_BUFFER_ARB, 7);
    OzmGlArrays::BufferData(GL_ARRAY_BUFFER_ARB, 48, nullptr, GL_STATIC_DRAW_ARB);
    EXPECT_TRUE(Gl().calls.empty()) << Gl().calls.front();
    OzmGlArrays::DeleteBuffer(7);
    // The arrays go off before the deletion reaches GL, so at no point does an enabled array name
    // a dead buffer.
    const std::vector<std::string> off = {"off " + std::to_string(GL_VERTEX_ARRAY),
                                          "off " + std::to_string(GL_TEXTURE_COORD_ARRAY), "attribute off 1",
                                          "delete 7"};
    EXPECT_EQ(Gl().calls, off);
    // Texture coordinate arrays belong to a client unit, so turning one off involves the unit
    // selection; the caller's choice of 2 must survive that.
    EXPECT_EQ(OzmGlArrays::ClientUnit(), 2u) << "the client unit is given back";
    EXPECT_TRUE(OzmGlArrays::Array(kOzmArrayNormal).enabled);
    EXPECT_EQ(OzmGlArrays::ArrayBuffer(), 0u) << "the deleted buffer was bound";
    // -1 stands for a buffer without known storage, which keeps it apart from one of size 0.
    EXPECT_EQ(OzmGlArrays::BufferSize(7), -1);

    OzmGlArrays::BindBuffer(GL_ARRAY_BUFFER_ARB, 8);
    Gl().calls.clear();
    // The size goes from 48 to 96. Growing counts as well as shrinking: a different size is enough
    // to turn the normals off.
    OzmGlArrays::BufferData(GL_ARRAY_BUFFER_ARB, 96, nullptr, GL_STATIC_DRAW_ARB);
    EXPECT_EQ(Gl().calls, std::vector<std::string>{"off " + std::to_string(GL_NORMAL_ARRAY)});
    EXPECT_EQ(OzmGlArrays::BufferSize(8), 96);
}

// A system-memory pool freed or moved, alone or with its manager (a full
// shutdown), first turns off the client arrays that point into it (and
// only those): a later draw would read freed memory.
TEST_F(GlCheckTest, APoolFreedOrMovedTurnsOffTheClientArraysInIt) {
    RequestPoolManagerSys pools;
    const unsigned handle = pools.RequestPoolGeneric(0, 64, 0);
    ASSERT_NE(pools.GetPool(handle), 0u);
    // Memory outside the pool; the normal array points here and must stay enabled through every
    // step below.
    float elsewhere[12] = {};
    // No buffer may be bound, or the addresses below would be taken as offsets into it.
    OzmGlArrays::BindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    // The pool's address is asked for on each call, so after a resize the pointer goes into the
    // new memory.
    const auto intoPool = [&](unsigned offset) {
        OzmGlArrays::VertexPointer(3, GL_FLOAT, 12, reinterpret_cast<const void*>(pools.GetPool(handle) + offset));
        OzmGlArrays::EnableClientState(GL_VERTEX_ARRAY);
    };
    // 12 bytes in and not at the start, so the pool has to look for pointers within its range and
    // not just for its own address.
    intoPool(12);
    OzmGlArrays::NormalPointer(GL_FLOAT, 12, elsewhere);
    OzmGlArrays::EnableClientState(GL_NORMAL_ARRAY);

    // Called while the vertex array still points at the old memory, which is the moment the array
    // must be turned off.
    ASSERT_EQ(pools.ResizePool(handle, 128), 1);
    EXPECT_FALSE(OzmGlArrays::Array(kOzmArrayVertex).enabled) << "the pool moved";
    EXPECT_TRUE(OzmGlArrays::Array(kOzmArrayNormal).enabled);
    intoPool(60);
    pools.DeletePool(handle);
    EXPECT_FALSE(OzmGlArrays::Array(kOzmArrayVertex).enabled) << "the pool freed";
    EXPECT_TRUE(OzmGlArrays::Array(kOzmArrayNormal).enabled);

    // On the heap, so that it can be destroyed while it still holds a pool nobody deleted by hand.
    auto* manager = new RequestPoolManagerSys;
    const unsigned held = manager->RequestPoolGeneric(0, 64, 0);
    ASSERT_NE(manager->GetPool(held), 0u);
    // Eight bytes in, again inside the pool. A stride of 0 means the colours are packed one after
    // another.
    OzmGlArrays::ColorPointer(4, GL_UNSIGNED_BYTE, 0, reinterpret_cast<const void*>(manager->GetPool(held) + 8));
    OzmGlArrays::EnableClientState(GL_COLOR_ARRAY);
    delete manager;
    EXPECT_FALSE(OzmGlArrays::Array(kOzmArrayColour).enabled) << "the pool went with its manager";
    EXPECT_TRUE(OzmGlArrays::Array(kOzmArrayNormal).enabled);
}

// The tables hold the wrapping entries only while a user watches them; the
// counter's listener hears each counted call's class.
TEST_F(GlCheckTest, TheTablesAreWrappedOnlyWhileSomethingWatches) {
    // The fixture turned the checking mode on, so it and the still-frame use are both switched off
    // first; with no watcher left, the entry saved next is the plain one.
    OzmGlCheck::SetMode(OzmGlCheck::kOff);
    const bool still = OzmGlWrap::Uses(kOzmWrapStillFrame);
    OzmGlWrap::Use(kOzmWrapStillFrame, false);
    auto draw = g_OzmGlData.DrawArrays;
    EXPECT_FALSE(OzmGlWrap::Installed());
    // Static for the capture-less listener, and therefore cleared by hand in case the test runs
    // more than once in one process.
    static std::vector<int> classes;
    classes.clear();
    OzmGlWrap::s_pfnCount = [](int callClass) { classes.push_back(callClass); };
    OzmGlWrap::Use(kOzmWrapCount, true);
    EXPECT_NE(g_OzmGlData.DrawArrays, draw);
    g_OzmGlData.DrawArrays(GL_QUADS, 0, 4);
    g_OzmGl.BindTexture(GL_TEXTURE_2D, 0);
    // One class for each call, in the order of the calls: the draw, then the texture bind.
    EXPECT_EQ(classes, (std::vector<int>{kOzmCallDraw, kOzmCallTextureBind}));
    // The second watcher joins before the first leaves, so the tables stay wrapped throughout and
    // only the last one to go takes the wrappers out.
    OzmGlCheck::SetMode(OzmGlCheck::kReport);
    OzmGlWrap::Use(kOzmWrapCount, false);
    EXPECT_NE(g_OzmGlData.DrawArrays, draw) << "the checking mode still watches";
    OzmGlCheck::SetMode(OzmGlCheck::kOff);
    // Equality with the saved pointer shows that the original entry is put back, not another layer
    // that forwards to it.
    EXPECT_EQ(g_OzmGlData.DrawArrays, draw);
    // The listener is a global that writes to this test's list, so it is removed before the
    // still-frame use is restored.
    OzmGlWrap::s_pfnCount = nullptr;
    OzmGlWrap::Use(kOzmWrapStillFrame, still);
}

}  // namespace
