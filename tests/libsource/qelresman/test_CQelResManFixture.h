#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "CQelAliasList.h"
#include "CQelBase.h"
#include "CQelResMan.h"
#include "CRes.h"
#include "PVXPathCase.h"
#include "TempDir.h"
#include "WorkingFolder.h"

namespace qeltest {

// A base object and a resource manager in an isolated environment whose
// working folder is the game data. Files are written below it.
class ResManTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_cwd.Enter(Root().Path()));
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
        EXPECT_TRUE(m_cwd.Leave());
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
    WorkingFolder m_cwd;
    CQelBase m_base;
    CQelResMan* m_man = nullptr;
};

// One row of a table of damaged files: what is broken, whether the source
// still builds and what the names "a" and "b" serve then.
struct DamagedFile {
    const char* what;
    size_t at;  // little-endian 32-bit field to patch; SIZE_MAX: cut the file to value bytes
    uint32_t value;
    int built;
    const char* a;
    const char* b;
};

// good with the row's damage done.
inline std::string Damaged(std::string good, const DamagedFile& row) {
    if (row.at == SIZE_MAX) {
        good.resize(row.value);
        return good;
    }
    for (int i = 0; i < 4; ++i) {
        good[row.at + i] = static_cast<char>((row.value >> (8 * i)) & 0xFF);
    }
    return good;
}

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
