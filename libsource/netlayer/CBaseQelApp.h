#pragma once
#include <cstdint>

class CNetLayer;
class CQelLocString;

// What the net layer and the application manager see of the client and the
// server application. Deleted only through the concrete application.
class CBaseQelApp {
public:
    // change 1: the net layer accepted a connection; 0: one left.
    virtual void PlayerListChange(uint32_t playerId, int change, int flag) = 0;
    // 1 when the frame was taken. The frame lies in the net layer's receive
    // area and is valid only during the call.
    virtual int HandleMessage(uint32_t playerId, uint8_t* frame, uint32_t size, int flag) = 0;
    virtual float GetFPS() = 0;
    // 1 while received frames must wait.
    virtual int ContinueMessageProcessing() = 0;
    virtual CNetLayer* GetNetLayer() = 0;
    virtual void ShutDownToMainMenu() = 0;
    virtual void* GetConnectionLib() = 0;
    // Null without a module.
    virtual CQelLocString* GetModuleDescription() = 0;
    virtual uint32_t GetApplicationId() = 0;
    virtual void SetApplicationIdsMatch(int match) = 0;

protected:
    ~CBaseQelApp() = default;
};
