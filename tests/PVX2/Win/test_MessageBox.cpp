/*
 * Checks message boxes without showing one. The layout tests turn a type value into buttons,
 * default, escape button and icon, while the others call MessageBoxA or MessageBoxW with
 * PVX_MSGBOX set to pick answers automatically or from a script. MsgBoxMode holds that variable
 * for the length of a test, so it must be alive before the first call that reads it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "PVXMessageBox.h"
#include "TempDir.h"

namespace {

using namespace PVX;

// Sets PVX_MSGBOX for one test and puts the old value back.
class MsgBoxMode {
public:
    explicit MsgBoxMode(const std::string& mode) {
        const char* old = std::getenv("PVX_MSGBOX");
        // Unset and empty are different states, so the destructor needs this flag to choose
        // between restoring and removing the variable.
        mHad = old != nullptr;
        // The text is copied before setenv runs, because setenv may invalidate the pointer that
        // getenv returned.
        mOld = mHad ? old : "";
        setenv("PVX_MSGBOX", mode.c_str(), 1);
    }
    ~MsgBoxMode() {
        if (mHad)
            setenv("PVX_MSGBOX", mOld.c_str(), 1);
        else
            unsetenv("PVX_MSGBOX");
    }

private:
    bool mHad;
    std::string mOld;
};

TEST(MessageBox, TypeGivesButtonsDefaultEscapeAndIcon) {
    struct Case {
        UINT type;
        int count;
        // Button ids in the reverse of the Windows order, with -1 in unused slots: MB_YESNOCANCEL
        // gives Cancel, No, Yes.
        int ids[3];
        // Index into ids of the default button, counted from the end: for three buttons and
        // MB_DEFBUTTON3 it is 3 - 1 - 2 = 0. A default past the last button gives -1, as for MB_OK
        // with MB_DEFBUTTON2: 1 - 1 - 1.
        int returnIndex;
        // Index of the Cancel button, or -1 where the type has none, as with MB_OK and MB_YESNO.
        int escapeIndex;
        MessageBoxIcon icon;
    } cases[] = {
        {MB_OK, 1, {kMsgBtnOK, -1, -1}, 0, -1, kMsgIconNone},
        {MB_OKCANCEL | MB_ICONQUESTION, 2, {kMsgBtnCancel, kMsgBtnOK, -1}, 1, 0, kMsgIconNone},
        {MB_OKCANCEL | MB_DEFBUTTON2, 2, {kMsgBtnCancel, kMsgBtnOK, -1}, 0, 0, kMsgIconNone},
        {MB_ABORTRETRYIGNORE | MB_ICONERROR,
         3,
         {kMsgBtnIgnore, kMsgBtnRetry, kMsgBtnAbort},
         2,
         -1,
         kMsgIconError},
        {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONWARNING,
         3,
         {kMsgBtnCancel, kMsgBtnNo, kMsgBtnYes},
         0,
         0,
         kMsgIconWarning},
        {MB_YESNO | MB_ICONINFORMATION, 2, {kMsgBtnNo, kMsgBtnYes, -1}, 1, -1, kMsgIconInformation},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, 2, {kMsgBtnCancel, kMsgBtnRetry, -1}, 0, 0, kMsgIconNone},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON2,
         3,
         {kMsgBtnContinue, kMsgBtnTryAgain, kMsgBtnCancel},
         1,
         2,
         kMsgIconNone},
        {MB_OK | MB_DEFBUTTON2, 1, {kMsgBtnOK, -1, -1}, -1, -1, kMsgIconNone},
        {MB_YESNO | MB_DEFBUTTON3 | 0x50u, 2, {kMsgBtnNo, kMsgBtnYes, -1}, -1, -1, kMsgIconNone},
    };
    for (const Case& c : cases) {
        MessageBoxLayout layout{};
        ASSERT_TRUE(GetMessageBoxLayout(c.type, &layout)) << std::hex << c.type;
        EXPECT_EQ(layout.count, c.count) << std::hex << c.type;
        // The unused slots are compared too, so the layout has to fill them with -1 and not leave
        // them at 0.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(layout.ids[i], c.ids[i]) << std::hex << c.type << " button " << i;
        EXPECT_EQ(layout.returnIndex, c.returnIndex) << std::hex << c.type;
        EXPECT_EQ(layout.escapeIndex, c.escapeIndex) << std::hex << c.type;
        EXPECT_EQ(layout.icon, c.icon) << std::hex << c.type;
    }
}

TEST(MessageBox, TypesWithoutABoxReturnZero) {
    MsgBoxMode mode("auto");
    // MB_DEFBUTTON4 is refused outright, unlike MB_DEFBUTTON2 on a single-button box, which still
    // has a layout but no Return button. The value 7 lies past the last known button set.
    for (UINT type : {MB_HELP, MB_HELP | MB_OKCANCEL, 7u, MB_OK | MB_DEFBUTTON4, MB_YESNO | MB_DEFBUTTON4}) {
        MessageBoxLayout layout{};
        EXPECT_FALSE(GetMessageBoxLayout(type, &layout)) << std::hex << type;
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", type), 0) << std::hex << type;
    }
}

TEST(MessageBox, ButtonIdsGiveWindowsResults) {
    // The position in this array is the button id, so the order matters: id 0 gives IDABORT and id
    // 8 gives IDNO. Ids on either side of the range give 0.
    const int expected[] = {IDABORT, IDRETRY, IDIGNORE, IDCANCEL, IDTRYAGAIN, IDCONTINUE, IDOK, IDYES, IDNO};
    for (int id = 0; id < 9; ++id)
        EXPECT_EQ(MessageBoxResultOfButton(id), expected[id]) << id;
    EXPECT_EQ(MessageBoxResultOfButton(-1), 0);
    EXPECT_EQ(MessageBoxResultOfButton(9), 0);
}

TEST(MessageBox, AutoTakesTheReturnButtonAndLogs) {
    MsgBoxMode mode("auto");
    struct Case {
        UINT type;
        int result;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, IDIGNORE},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, IDNO},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
        {MB_ICONWARNING | MB_SYSTEMMODAL, IDOK},
        {MB_OK | MB_DEFBUTTON2, 0},  // no Return button: as if closed
    };
    for (const Case& c : cases)
        EXPECT_EQ(MessageBoxA(nullptr, "text", "caption", c.type), c.result) << std::hex << c.type;

    testing::internal::CaptureStderr();
    // A null caption is logged as "Error", and the ANSI byte E9 must come out as the UTF-8 bytes
    // C3 A9. The wide call checks a character outside the basic plane, which takes four UTF-8
    // bytes.
    EXPECT_EQ(MessageBoxA(nullptr, "caf\xE9", nullptr, MB_OK), IDOK);
    EXPECT_EQ(MessageBoxW(nullptr, L"\U0001F600", L"Wide", MB_YESNO), IDYES);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Error: caf\xC3\xA9 -> OK"), std::string::npos) << log;
    EXPECT_NE(log.find("Wide: \xF0\x9F\x98\x80 -> Yes"), std::string::npos) << log;
}

TEST(MessageBox, ScriptedAnswersAreTakenInOrder) {
    qeltest::TempDir dir;
    // Comment and blank lines are skipped, spaces and the carriage return around "no" are trimmed,
    // case is ignored, and the last line needs no line break.
    ASSERT_TRUE(dir.WriteFile("answers", "Cancel\n# a comment\n\n  no \r\nRetry\nbogus\ndefault\nTryAgain"));
    MsgBoxMode mode("script:" + dir.Join("answers"));
    struct Step {
        UINT type;
        int result;
    } steps[] = {
        {MB_OKCANCEL, IDCANCEL},
        {MB_HELP, 0},  // shows no box, takes no answer
        {MB_YESNO, IDNO},
        {MB_ABORTRETRYIGNORE, IDRETRY},
        {MB_OK, IDOK},                               // "bogus": the Return button
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},  // "default"
        {MB_CANCELTRYCONTINUE, IDTRYAGAIN},
        {MB_RETRYCANCEL, IDRETRY},  // answers used up
    };
    testing::internal::CaptureStderr();
    for (const Step& s : steps)
        EXPECT_EQ(MessageBoxA(nullptr, "question", "caption", s.type), s.result) << std::hex << s.type;
    testing::internal::GetCapturedStderr();
}

TEST(MessageBox, MissingScriptTakesTheReturnButton) {
    qeltest::TempDir dir;
    MsgBoxMode mode("script:" + dir.Join("missing"));
    testing::internal::CaptureStderr();
    // MB_DEFBUTTON2 makes No the Return button, which tells the fallback apart from simply taking
    // the first button.
    EXPECT_EQ(MessageBoxA(nullptr, "question", "caption", MB_YESNO | MB_DEFBUTTON2), IDNO);
    testing::internal::GetCapturedStderr();
}

}  // namespace
