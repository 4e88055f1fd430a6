#pragma once
// The client's end of an in-process connection for server tests: records the
// frames its layer hands it and answers everything else neutrally.
#include <cstdint>
#include <vector>

#include "CBaseQelApp.h"

class RecordingClientApp : public CBaseQelApp {
public:
    void PlayerListChange(uint32_t, int, int) override {}
    int HandleMessage(uint32_t, uint8_t* frame, uint32_t size, int) override {
        frames.emplace_back(frame, frame + size);
        return 1;
    }
    float GetFPS() override { return 0.0f; }
    int ContinueMessageProcessing() override { return 0; }
    CNetLayer* GetNetLayer() override { return nullptr; }
    void ShutDownToMainMenu() override {}
    void* GetConnectionLib() override { return nullptr; }
    CQelLocString* GetModuleDescription() override { return nullptr; }
    uint32_t GetApplicationId() override { return 0; }
    void SetApplicationIdsMatch(int) override {}

    std::vector<std::vector<uint8_t>> frames;
};
