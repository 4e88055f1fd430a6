#pragma once
// The in-process transport between the server and client applications. The
// frame exchange comes with server messaging; until then there is never a
// received frame and the connection state never changes. Game thread only.

class CNetLayer {
public:
    enum Application : unsigned { APPLICATION_SERVER = 0, APPLICATION_CLIENT = 1 };

    CNetLayer();
    virtual ~CNetLayer();
    CNetLayer(const CNetLayer&) = delete;
    CNetLayer& operator=(const CNetLayer&) = delete;

    // Drains the receive area in arrival order; 1.
    virtual int ProcessReceivedFrames(int flags);
    // Refreshes the connection state of the given application's layer.
    virtual void UpdateStatusLoop(unsigned application);
};
