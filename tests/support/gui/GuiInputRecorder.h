#pragma once
// Stands in for the input device the GUI's controls reach (text mode and
// key repeat) while it exists, and records each call as one text line:
// "KeyboardModeOn", "KeyboardModeOff", "ClearEventRepeat <id>".
#include <string>
#include <vector>

#include "CQVGuiInputCalls.h"

namespace qeltest {

class GuiInputRecorder {
public:
    GuiInputRecorder() {
        s_lines = &m_lines;
        static const CQVGuiInputCalls kCalls{
            [] { s_lines->push_back("KeyboardModeOn"); },
            [] { s_lines->push_back("KeyboardModeOff"); },
            [](int id) { s_lines->push_back("ClearEventRepeat " + std::to_string(id)); }};
        QVGuiInstallInputCalls(&kCalls);
    }
    ~GuiInputRecorder() {
        QVGuiInstallInputCalls(nullptr);
        s_lines = nullptr;
    }
    GuiInputRecorder(const GuiInputRecorder&) = delete;
    GuiInputRecorder& operator=(const GuiInputRecorder&) = delete;

    std::vector<std::string>& Lines() { return m_lines; }

private:
    static inline std::vector<std::string>* s_lines = nullptr;
    std::vector<std::string> m_lines;
};

}  // namespace qeltest
