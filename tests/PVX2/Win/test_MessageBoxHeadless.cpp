/*
 * Checks that MessageBoxA, with no PVX_MSGBOX set here, answers with the button picked by the
 * default bits, and with 0 for types that have no box.
 */
#include <gtest/gtest.h>

#include "PVXMessageBox.h"

namespace {

TEST(MessageBoxHeadlessTest, TakesTheDefaultButton) {
    // The default counts in Windows order: MB_CANCELTRYCONTINUE gives IDCANCEL without default
    // bits and IDCONTINUE with MB_DEFBUTTON3.
    struct Case {
        UINT type;
        int result;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_CANCELTRYCONTINUE, IDCANCEL},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
        {MB_ICONWARNING | MB_SYSTEMMODAL, IDOK},
        {MB_OK | MB_DEFBUTTON4, 0},
        {MB_HELP, 0},
        {7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxA(nullptr, "text", nullptr, c.type), c.result) << std::hex << c.type;
}

}  // namespace
