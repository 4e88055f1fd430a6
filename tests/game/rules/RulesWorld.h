#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TwoDAWriter.h"

class CQelBase;
class CQelResMan;

namespace qeltest {

// The names of the cached game tables in the order the cache loads them.
const std::vector<std::string>& CachedTableNames();

// A game-data folder of 2DA tables served by a resource manager, with the
// base object and the resource manager globals set while it lives. Tables
// are collected first and written when Mount runs.
class RulesWorld {
public:
    RulesWorld();
    ~RulesWorld();
    RulesWorld(const RulesWorld&) = delete;
    RulesWorld& operator=(const RulesWorld&) = delete;

    // Adds or replaces a table (names are case-insensitive).
    void Add(const std::string& name, const TwoDATable& table);
    void Remove(const std::string& name);
    // A one-cell table for every cached game table not added yet.
    void AddCachedTables();
    void Mount();
    // A fresh resource manager over the tables already written, so that the
    // next loads read the files again.
    void Remount();

private:
    IsolatedEnvironment m_env;
    TempDir m_data;
    std::map<std::string, TwoDATable> m_tables;
    std::unique_ptr<CQelBase> m_base;
    std::unique_ptr<CQelResMan> m_resman;
};

}  // namespace qeltest
