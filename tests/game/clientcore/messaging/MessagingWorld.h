#pragma once
// A client whose object services are started the production way, with its
// message object, administrator channel and server information wired as the
// service start wires them, over a net layer that records what the client
// sends, inside an isolated game-data folder with a resource manager.
#include <cstdint>
#include <string>
#include <vector>

#include "../../../libsource/qelresman/test_CQelResManFixture.h"
#include "CClientMsgSysAdmin.h"
#include "CClientQelApp.h"
#include "CClientQelAppInternal.h"
#include "CNetLayer.h"
#include "CQVCMessage.h"
#include "CServerInfo.h"

namespace messagingtest {

using Bytes = std::vector<uint8_t>;

// Records every frame the client hands it; the answer is configurable.
class RecordingNetLayer : public CNetLayer {
public:
    int SendMessageToPlayer(uint32_t playerId, uint8_t* data, uint32_t length, uint32_t) override {
        to.push_back(playerId);
        sent.emplace_back(data, data + length);
        return answer;
    }
    std::vector<uint32_t> to;
    std::vector<Bytes> sent;
    int answer = 1;
};

class MessagingTest : public qeltest::ResManTest {
protected:
    void SetUp() override;
    void TearDown() override;

    CClientQelAppInternal* App() { return m_cClient.m_pcInternal; }
    // Hands a whole frame to the message object; the handler's result.
    int Handle(const Bytes& frame);
    // 'P', major, minor and the body.
    static Bytes Frame(uint8_t major, uint8_t minor, const Bytes& body = {});
    // 'S' and the text.
    int Admin(const std::string& text);
    // The body of the one frame sent since the last call (empty and a
    // failure when not exactly one).
    Bytes SentBody(uint8_t major, uint8_t minor);
    // Writes a file into the folder an alias of the game names ("TEMP").
    void WriteInAlias(const char* alias, const std::string& file, const std::string& bytes);

    CClientQelApp m_cClient;
    RecordingNetLayer m_cNet;
    CQVCMessage* m_pMessage = nullptr;
    CClientMsgSysAdmin* m_pAdmin = nullptr;
    CServerInfo* m_pInfo = nullptr;
};

}  // namespace messagingtest
