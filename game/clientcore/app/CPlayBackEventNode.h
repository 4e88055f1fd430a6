#pragma once
#include <cstddef>
#include <cstdint>

#include "CQelLinkedList.h"
#include "CQelString.h"

// One recorded event waiting to be replayed by the client's playback. The
// letter names the kind; only the fields of that kind are meaningful:
//   K, C  key (virtual key or typed character)
//   I, Z  event id and event value of an input event
//   M     player id, net-layer flag and the received frame's bytes
//   V     camera distance, pitch and yaw in m_fValues
//   X     the player creature's position in m_fValues
//   O     the player creature's facing in m_fValues
//   T     the camera update's turn value and mouse deltas in m_fValues
//   R     the random generators' seed for the frame in m_nSeed
//   D     the random generators' seed for a random choice the player sees
//         (the card game's deal), in m_nSeed; replayed in order, not by time
//   Y     creature object id and its position in m_fValues
//   L     nothing (sets up the playback connection)
//   F     a client frame's start: m_bLoadFrame is 1 when the frame ended
//         in a module load's wait, 0 when it ran on; m_nTimeUs, when
//         m_bTimeUs is 1, the microseconds of the frame's time past its
//         millisecond; m_nPauseOffsetUs, when m_bPauseOffset is 1, how far
//         the client's pause timer (the GUI's time) stood from the world
//         timer
//   S     the steps the server's world, time-stop and pause timers took
//         in the server's frame, in m_nServerSteps
// The node owns its frame bytes.
class CPlayBackEventNode {
public:
    CPlayBackEventNode() = default;
    ~CPlayBackEventNode() { delete[] m_pFrame; }
    CPlayBackEventNode(const CPlayBackEventNode&) = delete;
    CPlayBackEventNode& operator=(const CPlayBackEventNode&) = delete;

    int32_t m_nTime = 0;  // world time in milliseconds
    char m_cKind = 0;
    uint16_t m_nKey = 0;
    int32_t m_nEventId = 0;
    int32_t m_nEventValue = 0;
    uint32_t m_nPlayerId = 0;
    int32_t m_nNetLayerFlag = 0;
    uint8_t* m_pFrame = nullptr;
    uint32_t m_nFrameLength = 0;
    float m_fValues[3] = {0.0f, 0.0f, 0.0f};
    uint64_t m_oidObject = 0;
    uint32_t m_nSeed = 0;
    uint8_t m_bLoadFrame = 0;
    uint8_t m_bTimeUs = 0;
    uint16_t m_nTimeUs = 0;
    uint8_t m_bPauseOffset = 0;
    int32_t m_nPauseOffsetUs = 0;
    uint32_t m_nServerSteps[3] = {0, 0, 0};  // µs: world, time stop, pause
};

// Turns the bytes of an event-capture file into playback nodes. The file is
// the text the client's capture writes, line by line: the world time in
// milliseconds, a blank and a letter, then the kind's fields separated by
// single blanks and a line end:
//   M player flag length  followed by a blank, length raw bytes and "\n"
//   I event-id value      K key      C character
//   X x y z (the player's position)     O x y z (the player's facing)
//   T turn dx dy (the camera update's turn value and mouse movement)
//   R seed (decimal, unsigned: the random generators' seed for the frame)
//   D seed (decimal, unsigned: the seed of a random choice the player sees)
//   V distance pitch yaw  Y hex-creature-id x y z
//   F 0 or 1 (a frame's start; 1 for a frame that waited on a module load),
//     optionally followed by a blank and the microseconds (0 to 999) of the
//     frame's time past its millisecond, and then by a blank and the pause
//     timer's time less the world timer's, in microseconds (decimal, signed,
//     32 bits)
//   S world time-stop pause (decimal, unsigned: the server timers' steps in
//     microseconds, written after the server's frame)
// Numbers are decimal ints, hexadecimal for the creature id and fixed-point
// floats as printf's "%f" writes them. Anything else (another letter, a
// malformed or out-of-range number, a frame length past the end of the
// bytes or above CNetLayer::kMaxPayload, a missing line end) refuses the
// whole file: 0 and the list untouched. On success the nodes are appended
// to the list and the result is 1: in time order (lines of equal time keep
// their file order), or in file order when the file has frame lines, whose
// order is that of the frames played.
int ReadCaptureEvents(const uint8_t* data, size_t size, CQelLinkedList<CPlayBackEventNode>& list);

// Reads a capture file named by an alias path (no extension appended) that
// is at most kMaxCaptureFileBytes long; 0 when it is missing, too long or
// refused by ReadCaptureEvents.
constexpr uint32_t kMaxCaptureFileBytes = 256u * 1024u * 1024u;
int ReadCaptureEventFile(const CQelString& name, CQelLinkedList<CPlayBackEventNode>& list);

// Deletes every node of the list.
void ClearPlayBackEventList(CQelLinkedList<CPlayBackEventNode>& list);
