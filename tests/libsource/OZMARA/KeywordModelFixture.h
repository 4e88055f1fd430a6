#pragma once
// Models read from keyword text served by name, over the texture cache
// fixture (materials of meshes look their textures up). Checks that the
// streams, pools and models made are all gone again.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "GLRender.h"
#include "MaxTree.h"
#include "ModelRegistry.h"
#include "OzmResource.h"
#include "TempDir.h"
#include "TextureCacheFixture.h"
#include "WorkingFolder.h"

namespace keywordtest {

inline std::map<std::string, std::string>& Texts() {
    static std::map<std::string, std::string> texts;
    return texts;
}

inline void* Serve(char* name, char* extension, int* size) {
    auto it = Texts().find(std::string(name) + extension);
    if (it == Texts().end())
        return nullptr;
    *size = static_cast<int>(it->second.size());
    return it->second.data();
}

class KeywordModelTest : public qeltest::TextureCacheTest {
protected:
    void SetUp() override {
        TextureCacheTest::SetUp();
        ASSERT_TRUE(folder.Enter(dir.Path()));
        Texts().clear();
        OzmGetResource = Serve;
        OzmReleaseResource = [](void*, int) {};
        pools = GLRender::GetPoolManager()->GetLivePoolCount();
        models = Models().count;
    }
    void TearDown() override {
        for (MaxTree* tree : trees)
            MaxTree::foobar(tree);
        trees.clear();
        EXPECT_EQ(Resources().count, 0);
        EXPECT_EQ(GLRender::GetPoolManager()->GetLivePoolCount(), pools);
        EXPECT_EQ(Models().count, models);
        OzmGetResource = nullptr;
        OzmReleaseResource = nullptr;
        TextureCacheTest::TearDown();
    }

    // Hands every line of text to the tree's field parser, as a reader of a
    // model's lines does; the results of the parser, in order.
    static std::string Feed(MaxTree* tree, const std::string& text, const char* name = "feed") {
        Texts()[std::string(name) + ".txt"] = text;
        OpenResource* stream = OzmResGet(name, ".txt", nullptr, true);
        std::string results;
        if (stream == nullptr)
            return "no stream";
        for (char* line = OzmResGetNextLine(); line != nullptr; line = OzmResGetNextLine()) {
            const int result = tree->m_pParseField(tree, line);
            if (result != 0)
                results += result > 0 ? '+' : '-';
        }
        OzmResFree(stream, 0);
        return results;
    }
    // A model read from text (freed at the end of the test unless the test
    // gives it to a scene object).
    Model* Read(const std::string& text, const char* name = "kmodel") {
        Model* model = new Model(name);
        trees.push_back(model);
        Feed(model, text);
        return model;
    }
    void Keep(Model* model) {
        for (size_t i = 0; i < trees.size(); ++i)
            if (trees[i] == model)
                trees.erase(trees.begin() + static_cast<long>(i));
    }

    qeltest::TempDir dir;
    qeltest::WorkingFolder folder;
    std::vector<MaxTree*> trees;
    int pools = 0;
    int models = 0;
};

}  // namespace keywordtest
