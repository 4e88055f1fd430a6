/*
 * Plain structs that describe a conversation, and the function that turns them into bytes. A
 * DlgFile holds both node lists and the starting links, and each DlgNode holds its own outgoing
 * links.
 */
#pragma once
// Conversation files ("DLG ") written from a short description.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qeltest {

// From an entry, index refers to the replies; from a reply or from start, to the entries.
struct DlgLink {
    uint32_t index = 0;
    // False leaves the Index field out, whatever index holds.
    bool hasIndex = true;
    std::string active, active2;
    int notFirst = 0, notSecond = 0, logic = 0;
    int displayInactive = 0;
};

struct DlgNode {
    std::string text;
    // False omits the text field, which differs from an empty text.
    bool hasText = true;
    std::string speaker, listener, script, script2, quest, voiceOver;
    uint32_t questEntry = 0;
    int32_t plotIndex = -1;
    float plotXP = 0.0f;
    uint32_t delay = 0xFFFFFFFF;
    uint32_t waitFlags = 0;
    uint32_t cameraAngle = 0;
    // The placeable camera of a shot of kind 6 (0: not written).
    int32_t cameraId = 0;
    int32_t unskippable = 0;
    std::vector<std::pair<std::string, uint16_t>> animations;
    std::vector<DlgLink> links;
};

struct DlgFile {
    std::vector<DlgNode> entries, replies;
    std::vector<DlgLink> start;
    std::string endConversation, endConverAbort;
    int32_t conversationType = 0;
    bool hasDelayReply = true;
    uint32_t delayEntry = 0;
    uint8_t animatedCut = 0;
    uint8_t skippable = 1;
    std::vector<std::pair<std::string, std::string>> stunts;
};

std::string WriteDlgBytes(const DlgFile& file);

}  // namespace qeltest
