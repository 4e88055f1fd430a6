/*
 * Runs named commands through holders that differ only in how they turn the argument text into the
 * callback's parameter. Each constructor wraps its callback in a heap holder and enters the
 * command in one shared table, kept in name order; FindConCallBack then yields the holder for a
 * caller to Engage. The table stores the addresses of the command objects, so a command must stay
 * in place until its destructor takes it out.
 */
#include "ConsoleFunc.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

char returnvalue[1024] = {0};

void funcholderbase::PreEngage(char*) {
    returnvalue[0] = '\0';
}

void funcholder<void (*)()>::Engage(char*) {
    if (m_pCallback != nullptr)
        m_pCallback();
    returnvalue[0] = '\0';
}

void funcholder<void (*)(char*)>::Engage(char* text) {
    if (m_pCallback != nullptr)
        m_pCallback(text);
    returnvalue[0] = '\0';
}

void funcholder<void (*)(int)>::Engage(char* text) {
    long value = 0;
    if (text != nullptr) {
        value = std::strtol(text, nullptr, 10);
        // Where long is wider than int, "3000000000" arrives whole and is cut to 2147483647 here;
        // where both are 32 bits, strtol has already stopped at the limit.
        if (value > INT_MAX)
            value = INT_MAX;
        if (value < INT_MIN)
            value = INT_MIN;
    }
    if (m_pCallback != nullptr)
        m_pCallback(static_cast<int>(value));
    returnvalue[0] = '\0';
}

ConsoleFuncTable& ConsoleFuncs() {
    // Made with new and never deleted, so that commands destroyed during static destruction can
    // still unregister.
    static ConsoleFuncTable* table = [] {
        ConsoleFuncTable* made = new ConsoleFuncTable;
        made->m_nNum = 0;
        made->m_nCache = -1;
        return made;
    }();
    return *table;
}

ConsoleFunc::ConsoleFunc(const char* name, void (*callback)()) {
    Register(name, new funcholder<void (*)()>(callback));
}

ConsoleFunc::ConsoleFunc(const char* name, void (*callback)(char*)) {
    Register(name, new funcholder<void (*)(char*)>(callback));
}

ConsoleFunc::ConsoleFunc(const char* name, void (*callback)(int)) {
    Register(name, new funcholder<void (*)(int)>(callback));
}

void ConsoleFunc::Register(const char* name, funcholderbase* holder) {
    std::memset(m_szName, 0, sizeof(m_szName));
    if (name != nullptr)
        std::strncpy(m_szName, name, kNameBytes - 1);
    m_pHolder = holder;
    ConsoleFuncs_Add(this);
}

ConsoleFunc::~ConsoleFunc() {
    ConsoleFuncs_Remove(this);
    delete m_pHolder;
}

int ConsoleFuncs_Add(ConsoleFunc* func) {
    ConsoleFuncTable& table = ConsoleFuncs();
    if (func == nullptr || table.m_nNum >= ConsoleFuncTable::kCapacity)
        return 0;
    ConsoleFunc* carried = func;
    // Once the new command finds its place, each displaced entry is carried one slot on: adding
    // "b" to "a", "c" puts "b" over "c", and "c" is appended.
    for (int i = 0; i < table.m_nNum; ++i) {
        if (std::strcmp(carried->m_szName, table.m_pFuncs[i]->m_szName) < 0) {
            ConsoleFunc* displaced = table.m_pFuncs[i];
            table.m_pFuncs[i] = carried;
            carried = displaced;
        }
    }
    table.m_pFuncs[table.m_nNum++] = carried;
    return 1;
}

void ConsoleFuncs_Remove(ConsoleFunc* func) {
    ConsoleFuncTable& table = ConsoleFuncs();
    for (int i = 0; i < table.m_nNum; ++i) {
        if (table.m_pFuncs[i] != func)
            continue;
        for (int j = i; j + 1 < table.m_nNum; ++j)
            table.m_pFuncs[j] = table.m_pFuncs[j + 1];
        --table.m_nNum;
        // The entries behind the gap have moved, so the remembered index may name another command.
        table.m_nCache = -1;
        return;
    }
}

funcholderbase* FindConCallBack(const char* name) {
    if (name == nullptr)
        return nullptr;
    ConsoleFuncTable& table = ConsoleFuncs();
    if (table.m_nCache >= 0 && table.m_nCache < table.m_nNum &&
        std::strcmp(table.m_pFuncs[table.m_nCache]->m_szName, name) == 0)
        return table.m_pFuncs[table.m_nCache]->m_pHolder;
    // The scan counts in the cache index itself: a hit leaves it on the entry found, a miss leaves
    // it at m_nNum, which the range test above turns away.
    for (table.m_nCache = 0; table.m_nCache < table.m_nNum; ++table.m_nCache) {
        if (std::strcmp(table.m_pFuncs[table.m_nCache]->m_szName, name) == 0)
            return table.m_pFuncs[table.m_nCache]->m_pHolder;
    }
    return nullptr;
}
