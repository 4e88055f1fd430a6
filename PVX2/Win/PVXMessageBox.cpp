#include "PVXMessageBox.h"

#include <cstdio>

namespace {

// The Windows results of each button set, first button (Windows order) first.
struct ButtonSet {
    int count;
    int results[3];
};

const ButtonSet kButtonSets[] = {
    {1, {IDOK, 0, 0}},                        // MB_OK
    {2, {IDOK, IDCANCEL, 0}},                 // MB_OKCANCEL
    {3, {IDABORT, IDRETRY, IDIGNORE}},        // MB_ABORTRETRYIGNORE
    {3, {IDYES, IDNO, IDCANCEL}},             // MB_YESNOCANCEL
    {2, {IDYES, IDNO, 0}},                    // MB_YESNO
    {2, {IDRETRY, IDCANCEL, 0}},              // MB_RETRYCANCEL
    {3, {IDCANCEL, IDTRYAGAIN, IDCONTINUE}},  // MB_CANCELTRYCONTINUE
};

// The button Return takes, or 0 when the type asks for no box.
int DefaultResult(UINT type) {
    UINT set = type & (MB_HELP | 0x7u);
    if (set >= sizeof(kButtonSets) / sizeof(kButtonSets[0]))
        return 0;
    int index = static_cast<int>((type & 0x300u) >> 8);
    if (index >= kButtonSets[set].count)
        index = 0;
    if ((type & 0x300u) == MB_DEFBUTTON4)
        return 0;
    return kButtonSets[set].results[index];
}

}  // namespace

// Headless form: the box is logged and its default button taken, so a run
// without a display never blocks on a question.
int MessageBoxA(HWND, LPCSTR text, LPCSTR caption, UINT type) {
    int result = DefaultResult(type);
    if (result == 0)
        return 0;
    std::fprintf(stderr, "[message box] %s: %s\n", caption ? caption : "Error", text ? text : "");
    return result;
}
