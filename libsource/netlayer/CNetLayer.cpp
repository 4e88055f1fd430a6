/*
 * Carries frames between two net layers in one process, each writing straight into the other's
 * receive area. Initialize pairs the layers through g_pcTmpNetLayer, and SendMessageToPlayer
 * appends a length word and payload to the peer's ring. The receiver handles nothing until it
 * drains: payloads starting with "XQ" drive the connection handshake here, and the rest go to the
 * application. A connection runs from StartConnectToSession through the server's drain and reply
 * to the client's drain, and UpdateStatusLoop then closes the attempt.
 */
#include "CNetLayer.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "CBaseQelApp.h"
#include "CQelDebug.h"

CNetLayer* g_pcTmpNetLayer = nullptr;

namespace {

const uint32_t kConnectHeaderSize = 9;
const uint32_t kReplySize = 10;

uint32_t ReadLength(const uint8_t* at) {
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
           static_cast<uint32_t>(at[3]) << 24;
}

void WriteLength(uint8_t* at, uint32_t length) {
    for (int b = 0; b < 4; ++b) {
        // Lowest byte first, matching ReadLength: 300 is stored as 44, 1, 0, 0.
        at[b] = static_cast<uint8_t>(length >> (8 * b));
    }
}

bool StartsWith(const uint8_t* data, uint32_t length, const char* tag) {
    const uint32_t n = static_cast<uint32_t>(std::strlen(tag));
    // The length test comes first so that memcmp never reads past a short payload.
    return length >= n && std::memcmp(data, tag, n) == 0;
}

// Which of the three session passwords a connection type consults, and the
// flags it grants.
struct ConnectType {
    int passwordSlot;
    int32_t player;
    int32_t sysAdmin;
    bool known;
};

ConnectType LookUpConnectType(uint8_t type) {
    // Type 64, for example, consults password slot 2 and grants sysAdmin without player. An
    // unlisted type is marked unknown, which HandleXQCSMessage always answers with 'P'.
    switch (type) {
    case 16:
        return {0, 1, 1, true};
    case 32:
        return {1, 0, 0, true};
    case 64:
        return {2, 0, 1, true};
    default:
        return {0, 1, 1, false};
    }
}

void Refuse(const char* reason, uint32_t length, uint32_t undrained) {
    char text[160];
    std::snprintf(text, sizeof(text), "CNetLayer: frame refused (%s): payload %u bytes, %u bytes undrained", reason,
                  length, undrained);
    CQelDebug::Warning(__LINE__, __FILE__, text);
}

}  // namespace

CNetLayer::CNetLayer()
    : m_nReadIndex(0),
      m_nWriteIndex(0),
      m_pApplication(nullptr),
      m_pPeer(nullptr),
      m_bInitialized(0),
      m_bServerMode(0),
      m_bConnecting(0),
      m_nConnectType(0),
      m_bAccepted(0),
      m_nUndrained(0),
      m_bDraining(0) {}

CNetLayer::~CNetLayer() {
    // Without this the peer and g_pcTmpNetLayer could keep pointing at a destroyed layer.
    if (m_bInitialized) {
        ShutDown();
    }
}

void CNetLayer::ResetState() {
    m_bServerMode = 0;
    m_cPlayerInfo = CNetLayerPlayerInfo{};
    m_bConnecting = 0;
    m_nConnectType = 0;
    m_bAccepted = 0;
}

int CNetLayer::Initialize(CBaseQelApp* application) {
    // The first layer registers itself; the next one finds it and links both ways. This and the
    // index reset run even when the layer is already initialized, so a repeated call returns 0 but
    // still discards waiting frames.
    if (g_pcTmpNetLayer == nullptr) {
        g_pcTmpNetLayer = this;
    } else if (g_pcTmpNetLayer != this) {
        m_pPeer = g_pcTmpNetLayer;
        g_pcTmpNetLayer->m_pPeer = this;
    }
    m_nReadIndex = 0;
    m_nWriteIndex = 0;
    m_nUndrained = 0;
    if (m_bInitialized) {
        return 0;
    }
    m_pApplication = application;
    m_bInitialized = 1;
    ResetState();
    return 1;
}

int CNetLayer::ShutDown() {
    if (!m_bInitialized) {
        return 0;
    }
    m_bServerMode = 0;
    // The peer is unlinked only if it still points back here.
    if (m_pPeer != nullptr && m_pPeer->m_pPeer == this) {
        m_pPeer->m_pPeer = nullptr;
    }
    if (g_pcTmpNetLayer == this) {
        // The surviving peer, or null, takes over the registration so that a later layer can pair
        // with it. m_pPeer must therefore be cleared after this step.
        g_pcTmpNetLayer = m_pPeer;
    }
    m_pPeer = nullptr;
    m_bInitialized = 0;
    return 1;
}

int CNetLayer::StartServerMode(const CQelString& sessionName, unsigned) {
    if (m_bServerMode) {
        return 0;
    }
    m_bServerMode = 1;
    m_sSessionName = sessionName;
    // Every session starts with blank passwords; values set before this call are lost.
    for (CQelString& password : m_sSessionPasswords) {
        password = "";
    }
    return 1;
}

int CNetLayer::EndServerMode() {
    if (!m_bServerMode) {
        return 0;
    }
    m_bServerMode = 0;
    return 1;
}

int CNetLayer::SendMessageToPlayer(uint32_t, uint8_t* data, uint32_t length, uint32_t) {
    if (m_pPeer == nullptr) {
        return 0;
    }
    if (length > kMaxPayload) {
        Refuse("payload too long", length, m_pPeer->m_nUndrained);
        return 0;
    }
    if (length > 0 && data == nullptr) {
        return 0;
    }
    // The space counted is the peer's, since the frame goes into its area. Equal indexes mean an
    // empty area, so unread frames have to be limited before anything is written.
    if (m_pPeer->m_nUndrained + FrameSize(length) >= kMaxUndrained) {
        Refuse("receive area full", length, m_pPeer->m_nUndrained);
        return 0;
    }
    m_pPeer->PlaceFrame(data, length);
    return 1;
}

void CNetLayer::PlaceFrame(const uint8_t* data, uint32_t length) {
    // A frame is never split: past the wrap mark it starts at 0. DrainReceivedFrames applies the
    // same test to the read index, and the two must stay in step.
    const uint32_t start = m_nWriteIndex >= kWrapMark ? 0 : m_nWriteIndex;
    WriteLength(m_aReceiveArea + start, length);
    if (length > 0) {
        std::memcpy(m_aReceiveArea + start + 4, data, length);
    }
    m_nWriteIndex = start + FrameSize(length);
    m_nUndrained += FrameSize(length);
}

void CNetLayer::ProcessReceivedFrames(int process) {
    if (process != 0)
        DrainReceivedFrames(1);
}

void CNetLayer::DropReceivedFrames() {
    DrainReceivedFrames(0);
}

void CNetLayer::DrainReceivedFrames(int handApplicationFrames) {
    // A nested drain of the same area would read the frame being handled
    // as a length word; the outer drain goes on with the later frames.
    if (m_bDraining) {
        return;
    }
    m_bDraining = 1;
    // The write index is read again before every frame: a handler may run
    // the peer's loop, which appends behind the frame being handled.
    while (m_nReadIndex != m_nWriteIndex) {
        if (m_nReadIndex >= kWrapMark) {
            m_nReadIndex = 0;
            continue;
        }
        const uint32_t start = m_nReadIndex;
        const uint32_t length = ReadLength(m_aReceiveArea + start);
        const uint32_t size = FrameSize(length);
        // The second test also keeps the subtraction from m_nUndrained below from wrapping.
        if (length > kMaxPayload || size > m_nUndrained) {
            // Only PlaceFrame writes here; a length it did not write means the
            // indexes were corrupted. Drop everything rather than read wild.
            CQelDebug::Warning(__LINE__, __FILE__, "CNetLayer: receive area corrupt, undrained frames dropped");
            m_nReadIndex = m_nWriteIndex;
            m_nUndrained = 0;
            break;
        }
        m_nReadIndex = start + 4;
        uint8_t* payload = m_aReceiveArea + start + 4;
        // Session frames are handled even when the caller is dropping frames, so a drop does not
        // lose a handshake. Application frames are discarded when dropping or when there is no
        // application.
        if (StartsWith(payload, length, "XQ")) {
            NonWindowMessages(0, payload, length);
        } else if (handApplicationFrames && m_pApplication != nullptr) {
            m_pApplication->HandleMessage(0, payload, length, 0);
        }
        // The frame is stepped over and its bytes given back only after the handler returns. Until
        // then they count as undrained, so sends made by the handler's callees still see that
        // space as taken.
        m_nReadIndex = start + size;
        m_nUndrained -= size;
    }
    m_bDraining = 0;
}

int CNetLayer::NonWindowMessages(uint32_t playerId, uint8_t* data, uint32_t length) {
    if (StartsWith(data, length, "XQCS")) {
        // A connection request counts only in server mode; otherwise it is consumed without a
        // reply.
        if (length > 6 && m_bServerMode) {
            HandleXQCSMessage(playerId, data, length);
        }
    } else if (StartsWith(data, length, "XQCR")) {
        // Only an 'A', 'C' reply to an attempt in progress sets the flag. The client state itself
        // changes later, in UpdateStatusLoop.
        if (length == kReplySize && m_bConnecting && data[4] == 'A' && data[5] == 'C') {
            m_bAccepted = 1;
        }
    }
    return 0;
}

int CNetLayer::HandleXQCSMessage(uint32_t, uint8_t* data, uint32_t length) {
    // The first test guards the read of data[8], the name length. The frame must be exactly header
    // plus name: "Bob" makes 9 + 3 = 12 bytes. Anything else is ignored without a reply.
    if (length < kConnectHeaderSize || length != kConnectHeaderSize + data[8]) {
        return 1;
    }
    const uint8_t type = data[7];
    m_cPlayerInfo.m_sPlayerName =
        CQelString(reinterpret_cast<const char*>(data + kConnectHeaderSize), static_cast<int>(data[8]));
    m_cPlayerInfo.m_bConnected = 1;
    const ConnectType kind = LookUpConnectType(type);
    const bool open = m_sSessionPasswords[kind.passwordSlot].CStr()[0] == '\0';
    if (open) {
        m_cPlayerInfo.m_bPlayer = kind.player;
        m_cPlayerInfo.m_bSysAdmin = kind.sysAdmin;
    }
    const uint8_t answer = kind.known && open ? 'C' : 'P';
    // Bytes 4 and 5 are the ones NonWindowMessages checks on the client; byte 6 echoes the
    // requested type.
    uint8_t reply[kReplySize] = {'X', 'Q', 'C', 'R', 'A', answer, type, 'U', 0, 0};
    // The application learns of the player before the acceptance is placed, so it already knows
    // the player when the client reads the reply.
    if (answer == 'C' && m_pApplication != nullptr) {
        m_pApplication->PlayerListChange(0, 1, 0);
    }
    SendMessageToPlayer(PLAYERID_INVALIDID, reply, kReplySize, 0);
    return 1;
}

int CNetLayer::StartConnectToSession(uint32_t playerId, const CQelString& name, const CQelString&, uint32_t,
                                     uint32_t type) {
    // One attempt at a time; UpdateStatusLoop clears the flag once the attempt is accepted.
    if (m_bConnecting) {
        return 0;
    }
    const uint32_t n = static_cast<uint32_t>(std::strlen(name.CStr()));
    std::vector<uint8_t> request(kConnectHeaderSize + n);
    std::memcpy(request.data(), "XQCSU", 5);
    request[5] = 0;
    request[6] = 0;
    request[7] = static_cast<uint8_t>(type);
    // Bytes 7 and 8 are where HandleXQCSMessage reads the type and name length. The length has one
    // byte, so the name must not exceed 255 bytes.
    request[8] = static_cast<uint8_t>(n);
    std::memcpy(request.data() + kConnectHeaderSize, name.CStr(), n);
    SendMessageToPlayer(playerId, request.data(), static_cast<uint32_t>(request.size()), 0);
    // Setting the state after the send is in time, because sending only places the frame in the
    // peer's area; a reply is looked at when this layer next drains.
    m_bConnecting = 1;
    m_nConnectType = type;
    m_bAccepted = 0;
    return 1;
}

int CNetLayer::UpdateStatusLoop(unsigned application) {
    // Acceptance is consumed here, on the client's status loop, and both flags are cleared
    // together so that a later attempt starts afresh.
    if (application == APPLICATION_CLIENT && m_bConnecting && m_bAccepted) {
        m_bConnecting = 0;
        m_bAccepted = 0;
    }
    return 1;
}

CNetLayerPlayerInfo* CNetLayer::GetPlayerInfo(uint32_t) {
    // One record serves every player id, and the next well-formed connection request overwrites
    // its name.
    return &m_cPlayerInfo;
}

void CNetLayer::SetUpPlayBackConnection() {}
