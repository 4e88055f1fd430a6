/*
 * Builds and takes down the client that the messaging tests drive, with shortcuts for passing
 * frames in and reading frames out. SetUp starts the object services, then creates three objects,
 * publishes them through the app's internals and joins them to the recording net layer. Handle and
 * Admin feed in bytes as if from the server, and what the client sends collects in m_cNet until
 * SentBody takes it.
 */
#include "MessagingWorld.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "CQVCModule.h"
#include "CQelAliasList.h"
#include "PVXPathCase.h"
#include "PVXPaths.h"

namespace messagingtest {

void MessagingTest::SetUp() {
    qeltest::ResManTest::SetUp();
    App()->StartObjectServices();
    m_pMessage = new CQVCMessage();
    m_pAdmin = new CClientMsgSysAdmin();
    m_pInfo = new CServerInfo();
    App()->m_pQVCMessage = m_pMessage;
    App()->m_pSysAdmin = m_pAdmin;
    App()->m_pServerInfo = m_pInfo;
    m_pMessage->SetNetLayer(&m_cNet);
    m_pMessage->SetClientApp(&m_cClient);
    m_pAdmin->SetNetLayer(&m_cNet);
    m_pAdmin->SetServerInfo(m_pInfo);
}

void MessagingTest::TearDown() {
    delete App()->m_pModule;
    App()->m_pModule = nullptr;
    App()->StopObjectServices();
    App()->DeletePlayers();
    // The app's pointers are cleared before the objects go, so none is left dangling; the fixture
    // owns all three and deletes them itself.
    App()->m_pQVCMessage = nullptr;
    App()->m_pSysAdmin = nullptr;
    App()->m_pServerInfo = nullptr;
    delete m_pMessage;
    delete m_pAdmin;
    delete m_pInfo;
    g_bLoggedIn = 0;
    qeltest::ResManTest::TearDown();
}

int MessagingTest::Handle(const Bytes& frame) {
    // The handler takes a writable pointer and the caller's frame is const, so it gets a copy.
    Bytes copy = frame;
    return m_pMessage->HandleServerToPlayerMessage(0, copy.data(), static_cast<uint32_t>(copy.size()));
}

Bytes MessagingTest::Frame(uint8_t major, uint8_t minor, const Bytes& body) {
    Bytes frame(3 + body.size());
    frame[0] = 'P';
    frame[1] = major;
    frame[2] = minor;
    std::copy(body.begin(), body.end(), frame.begin() + 3);
    return frame;
}

int MessagingTest::Admin(const std::string& text) {
    Bytes frame = {'S'};
    frame.insert(frame.end(), text.begin(), text.end());
    return m_pAdmin->HandleServerToSysAdminMessage(0, frame.data(), static_cast<uint32_t>(frame.size()));
}

Bytes MessagingTest::SentBody(uint8_t major, uint8_t minor) {
    EXPECT_EQ(m_cNet.sent.size(), 1u);
    // EXPECT_EQ does not stop the test, so this check keeps front() off an empty list.
    if (m_cNet.sent.size() != 1) {
        m_cNet.sent.clear();
        return {};
    }
    Bytes frame = m_cNet.sent.front();
    m_cNet.sent.clear();
    m_cNet.to.clear();
    EXPECT_GE(frame.size(), 3u);
    EXPECT_EQ(frame[0], 'p');
    EXPECT_EQ(frame[1], major);
    EXPECT_EQ(frame[2], minor);
    return Bytes(frame.begin() + 3, frame.end());
}

void MessagingTest::WriteInAlias(const char* alias, const std::string& file, const std::string& bytes) {
    std::string folder;
    ASSERT_TRUE(
        PVX::TranslatePathText(m_base.m_pcAliasList->GetAliasPath(CQelString(alias), 0).CStr(), folder));
    // The file name may include subfolders, since missing parents are created.
    const std::filesystem::path path = std::filesystem::path(folder) / file;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    ASSERT_TRUE(out.good());
    PVXPathCase::Clear();
}

}  // namespace messagingtest
