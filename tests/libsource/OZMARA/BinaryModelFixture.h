#pragma once
// Serves test-written models to the renderer's resource streams and checks
// that nothing is left behind: pools, blocks, open streams, registry.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "GLRender.h"
#include "MaxTree.h"
#include "ModelRegistry.h"
#include "ModelWriter.h"
#include "OzmResource.h"
#include "PointerMap.h"
#include "TempDir.h"
#include "WorkingFolder.h"

namespace modeltest {

inline std::map<std::string, std::string>& Served() {
    static std::map<std::string, std::string> served;
    return served;
}
inline std::map<std::string, int>& Requests() {
    static std::map<std::string, int> requests;
    return requests;
}

inline void* Serve(char* name, char* extension, int* size) {
    const std::string key = std::string(name) + extension;
    ++Requests()[key];
    auto it = Served().find(key);
    if (it == Served().end())
        return nullptr;
    *size = static_cast<int>(it->second.size());
    return it->second.data();
}
inline void Release(void*, int) {}

inline int LivePools() {
    return GLRender::GetPoolManager()->GetLivePoolCount();
}

class BinaryModelTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.Enter(dir.Path()));
        setenv("XDG_STATE_HOME", dir.Join("state").c_str(), 1);
        Served().clear();
        Requests().clear();
        OzmGetResource = Serve;
        OzmReleaseResource = Release;
        pools = LivePools();
        blocks = PointerMap::s_pointerMap.GetBlockCount();
        models = Models().count;
    }
    void TearDown() override {
        OzmGetResource = nullptr;
        OzmReleaseResource = nullptr;
        EXPECT_EQ(Resources().count, 0);
    }
    void Put(const std::string& name, const qeltest::ModelWriter& writer) {
        Served()[name + ".mdl"] = writer.ModelFile();
        Served()[name + ".mdx"] = writer.VertexFile();
    }
    // Frees a model read here; then nothing of it may remain.
    void Free(Model* model) {
        while (model != nullptr && model->m_nKind != 0 && model->m_nRefCount > 0)
            Model::DelRef(model);
        if (model != nullptr && model->m_nKind != 0)
            MaxTree::foobar(model);
    }
    void ExpectNothingLeft() {
        EXPECT_EQ(LivePools(), pools);
        EXPECT_EQ(PointerMap::s_pointerMap.GetBlockCount(), blocks);
        EXPECT_EQ(Models().count, models);
    }

    // The user's folders (the warnings log among them) below a folder of
    // the test's own.
    qeltest::IsolatedEnvironment env;
    qeltest::TempDir dir;
    qeltest::WorkingFolder folder;
    int pools = 0;
    int blocks = 0;
    int models = 0;
};

}  // namespace modeltest
