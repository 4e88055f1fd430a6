#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CRes.h"
#include "PVXPathCase.h"
#include "TempDir.h"

namespace qeltest {

// A base object and a resource manager in an isolated environment whose
// working folder is the game data. Files are written below it.
class ResManTest : public testing::Test {
protected:
    void SetUp() override {
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof(cwd)), nullptr);
        m_oldCwd = cwd;
        ASSERT_EQ(chdir(Root().Path().c_str()), 0);
        PVXPathCase::Clear();
        g_pQelBase = &m_base;
        m_base.LoadAliases(CQelString("qvMirel2.ini"));
        m_man = new CQelResMan();
        g_pQelResMan = m_man;
    }
    void TearDown() override {
        delete m_man;
        g_pQelResMan = nullptr;
        g_pQelBase = nullptr;
        EXPECT_EQ(chdir(m_oldCwd.c_str()), 0);
        PVXPathCase::Clear();
    }
    const TempDir& Root() const { return m_env.Root(); }
    void Write(const std::string& relative, const std::string& bytes) {
        ASSERT_TRUE(Root().WriteFile(relative, bytes));
        PVXPathCase::Clear();
    }
    void Alias(const char* alias, const char* path) {
        m_base.m_pcAliasList->Add(CQelString(alias), CQelString(path));
    }

    IsolatedEnvironment m_env;
    std::string m_oldCwd;
    CQelBase m_base;
    CQelResMan* m_man = nullptr;
};

// A resource that records its hooks and can refuse its data.
class TestRes : public CRes {
public:
    int OnResourceServiced() override {
        ++m_nServiced;
        return m_bAccept;
    }
    int OnResourceFreed() override {
        ++m_nFreed;
        return 1;
    }
    std::string Bytes() const { return std::string(static_cast<const char*>(m_pResource), m_nSize); }

    int m_bAccept = 1;
    int m_nServiced = 0;
    int m_nFreed = 0;
};

// Attaches a new TestRes to (name, type); the caller deletes it.
inline TestRes* Attach(const char* name, unsigned short type) {
    TestRes* res = new TestRes();
    g_pQelResMan->SetResObject(CResRef(name), type, res);
    return res;
}

}  // namespace qeltest
