#include <gtest/gtest.h>

#include <string>

#include "CQVSMessage.h"
#include "CServerQelApp.h"
#include "CServerQelAppInternal.h"

namespace {

// Words match by prefix and, when asked, with a dot after them; a miss
// leaves the cursor where it was.
TEST(AdminText, TokensAndStrings) {
    struct Token {
        const char* text;
        const char* word;
        int withDot;
        int result;
        uint32_t left;
    };
    const Token tokens[] = {{"Module.Load x", "Module", 1, 1, 6}, {"Module Load", "Module", 1, 0, 11},
                            {"Modul", "Module", 0, 0, 5},         {"Load demo", "Load", 0, 1, 5},
                            {"Module", "Module", 1, 0, 6},        {"module.Load", "Module", 1, 0, 11}};
    for (const Token& t : tokens) {
        std::string text = t.text;
        uint8_t* cursor = reinterpret_cast<uint8_t*>(text.data());
        uint32_t length = static_cast<uint32_t>(text.size());
        EXPECT_EQ(CQVSMessage::ParseToken(t.word, &cursor, length, t.withDot), t.result) << t.text;
        EXPECT_EQ(length, t.left) << t.text;
        EXPECT_EQ(cursor, reinterpret_cast<uint8_t*>(text.data()) + (text.size() - t.left)) << t.text;
    }
    struct Text {
        std::string text;
        uint32_t maxLength;
        int result;
        const char* out;
    };
    const Text texts[] = {{" demo", 256, 1, "demo"},  {"demo", 256, 0, ""}, {" ", 256, 0, ""},
                          {" ", 0, 1, ""},            {" " + std::string(257, 'a'), 256, 0, ""},
                          {" abc", 2, 0, ""}};
    for (const Text& t : texts) {
        CQelString out;
        EXPECT_EQ(CQVSMessage::ParseGetString(reinterpret_cast<const uint8_t*>(t.text.data()),
                                              static_cast<uint32_t>(t.text.size()), out, t.maxLength),
                  t.result)
            << t.text.size();
        EXPECT_STREQ(out.CStr(), t.out);
    }
}

// Commands outside the module group, a load without a name and a run with
// anything after it take no effect.
TEST(AdminText, OnlyWellFormedModuleCommandsTakeEffect) {
    CServerQelApp server;
    server.StartServices();
    CQVSMessage* message = server.m_pcInternal->m_pQVSMessage;
    struct Case {
        const char* frame;
        int result;
    };
    const Case cases[] = {{"sModule.Load", 0}, {"sModule.Run ", 0}, {"sControl.Say hi", 0},
                          {"pModule.Run", 0},  {"sModule.Load demo", 1}, {"sModule.Run", 1}};
    for (const Case& c : cases) {
        std::string frame = c.frame;
        EXPECT_EQ(message->HandleServerAdminToServerMessage(0, reinterpret_cast<uint8_t*>(frame.data()),
                                                            static_cast<uint32_t>(frame.size())),
                  c.result)
            << c.frame;
    }
    EXPECT_EQ(server.m_pcInternal->m_nServerMode, CServerQelAppInternal::SERVER_MODE_NONE)
        << "nothing loaded, so nothing runs";
    server.StopServices();
}

}  // namespace
