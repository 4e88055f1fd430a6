// Shared by the fuzz programs that read blocks of client messages: the
// client's object services started as the client starts them, with a client
// module, and a read message over a private copy of the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "CClientQelAppInternal.h"
#include "CQVCMessage.h"
#include "CQVCModule.h"
#include "CQelBase.h"
#include "CQelResMan.h"

namespace qelfuzz {

inline void Check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Made once per process and kept to its end.
struct ClientWorld {
    ClientWorld() {
        g_pQelBase = &base;
        g_pQelResMan = new CQelResMan();
        app.StartObjectServices();
        app.m_pModule = new CQVCModule();
    }
    CQelBase base;
    CClientQelAppInternal app;
};

// The message reads the bytes in place, so it gets a copy of its own.
class ClientReadMessage {
public:
    ClientReadMessage(const uint8_t* data, size_t size) : m_pBody(new uint8_t[size > 0 ? size : 1]) {
        if (size > 0) {
            std::memcpy(m_pBody.get(), data, size);
        }
        message.SetReadMessage(size > 0 ? m_pBody.get() : nullptr, static_cast<uint32_t>(size), 0, 0);
    }
    CQVCMessage message;

private:
    std::unique_ptr<uint8_t[]> m_pBody;
};

}  // namespace qelfuzz
