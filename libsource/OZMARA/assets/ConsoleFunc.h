#pragma once
// Named console commands. A command is a static ConsoleFunc: creating one
// registers it in the sorted command table, destroying it unregisters it.
// The callback takes nothing, the argument text, or one integer. Game
// thread only (commands also register during static initialisation).

// The shared result text of the last interpreted line or completion.
extern char returnvalue[1024];

class funcholderbase {
public:
    virtual ~funcholderbase() {}
    // Runs the callback on the argument text, then clears returnvalue.
    virtual void Engage(char* text) = 0;
    // The hook run before a line is interpreted: clears returnvalue.
    virtual void PreEngage(char* text);
};

template <typename F>
class funcholder;

template <>
class funcholder<void (*)()> : public funcholderbase {
public:
    explicit funcholder(void (*callback)()) : m_pCallback(callback) {}
    void Engage(char* text) override;

private:
    void (*m_pCallback)();
};

template <>
class funcholder<void (*)(char*)> : public funcholderbase {
public:
    explicit funcholder(void (*callback)(char*)) : m_pCallback(callback) {}
    void Engage(char* text) override;

private:
    void (*m_pCallback)(char*);
};

template <>
class funcholder<void (*)(int)> : public funcholderbase {
public:
    explicit funcholder(void (*callback)(int)) : m_pCallback(callback) {}
    // The text read as a decimal integer (leading blanks skipped, clamped to
    // the int range; 0 when it holds no number).
    void Engage(char* text) override;

private:
    void (*m_pCallback)(int);
};

class ConsoleFunc {
public:
    static constexpr int kNameBytes = 80;

    ConsoleFunc(const char* name, void (*callback)());
    ConsoleFunc(const char* name, void (*callback)(char*));
    ConsoleFunc(const char* name, void (*callback)(int));
    ~ConsoleFunc();
    ConsoleFunc(const ConsoleFunc&) = delete;
    ConsoleFunc& operator=(const ConsoleFunc&) = delete;

    const char* GetName() const { return m_szName; }
    funcholderbase* GetHolder() const { return m_pHolder; }

    char m_szName[kNameBytes];
    funcholderbase* m_pHolder;

private:
    void Register(const char* name, funcholderbase* holder);
};

// The command table, sorted by name (strcmp order, equal names in order of
// registration). Built on first use, so that commands registering during
// static initialisation find it.
struct ConsoleFuncTable {
    static constexpr int kCapacity = 16384;
    ConsoleFunc* m_pFuncs[kCapacity];
    int m_nNum;
    // Index of the entry last found by name, -1 at first.
    int m_nCache;
};
ConsoleFuncTable& ConsoleFuncs();

// Sorted insertion; 0 (nothing registered) when the table is full.
int ConsoleFuncs_Add(ConsoleFunc* func);
// Takes func's own entry out of the table, closing the gap; a command not in
// the table leaves it unchanged.
void ConsoleFuncs_Remove(ConsoleFunc* func);
// Exact, case-sensitive lookup; null when no command has the name.
funcholderbase* FindConCallBack(const char* name);
