// Seeded mutations of object-update bodies: 250 bodies as the server sends
// them, each cut short at every length and mutated 60 times at random, read
// by a client that holds some of the creatures they name. The sanitizers of
// the checked build watch the reads; the fuzz target of the stream explores
// further.
#include <gtest/gtest.h>

#include <random>

#include "CGameObjectArray.h"
#include "StreamWorld.h"

namespace streamtest {
namespace {

using qeltest::ObjectStreamWriter;

constexpr int kBodies = 250;
constexpr int kMutations = 60;
const uint64_t kIds[] = {0x80000010u, 0x80000011u, 0x80000012u};

class MutationTest : public StreamTest {
protected:
    uint64_t AnyId() { return kIds[m_cRandom() % 3]; }
    // n must be above zero, since it is the divisor; the result runs from 0 to n - 1, so Below(6)
    // yields 0 to 5.
    int Below(int n) { return static_cast<int>(m_cRandom() % static_cast<uint32_t>(n)); }

    // One body of one to four records; minor 1 mostly, sometimes a control
    // or a visual-effect message.
    std::pair<uint8_t, Bytes> NewBody() {
        ObjectStreamWriter body;
        // Of ten draws, 0 gives a control body holding just an id, 1 a visual-effect body, and 2
        // to 9 a list of records. The returned pair starts with the minor that fits the body.
        const int kind = Below(10);
        if (kind == 0) {
            body.Id(AnyId());
            return {2, body.m_bytes};
        }
        if (kind == 1) {
            body.Id(Below(2) ? AnyId() : CGameObjectArray::INVALIDOBJID);
            body.Word(static_cast<uint16_t>(Below(20)));
            body.Vector3(1.0f, 2.0f, 0.0f);
            return {3, body.m_bytes};
        }
        const int records = 1 + Below(4);
        for (int r = 0; r < records; ++r) {
            switch (Below(6)) {
                case 0:
                    body.CreatureAdd(AnyId(), static_cast<uint8_t>(Below(2)), {1.0f, 2.0f, 0.0f}, {0.0f, 1.0f, 0.0f},
                                     10000);
                    break;
                case 1:
                    body.CreatureUpdateEveryGroup(AnyId(), Below(5), Below(3));
                    break;
                case 2:
                    body.CreatureWalk(AnyId(), {2.0f, 2.0f, 0.0f}, {{3.0f, 2.0f, 0.0f}, {4.0f, 4.0f, 0.0f}});
                    break;
                case 3:
                    body.CreatureDelete(AnyId(), Below(2), Below(2), 1000, Below(2));
                    break;
                case 4:
                    // This record is written field by field. The mask comes to 0x2801, and its
                    // three bits announce the word, byte and word behind it, so mask and values
                    // must change together.
                    body.Byte('P');
                    body.Byte(5);
                    body.Id(AnyId());
                    body.Word(0x0001 | 0x0800 | 0x2000);
                    body.Word(static_cast<uint16_t>(Below(8)));
                    body.Byte(static_cast<uint8_t>(Below(3)));
                    body.Word(2);
                    break;
                default:
                    body.WorkRemaining(static_cast<uint8_t>(Below(4)), static_cast<uint8_t>(Below(4)));
                    break;
            }
        }
        return {1, body.m_bytes};
    }

    // Applies one to three edits in a row, each working on what the one before it left. An empty
    // body is changed by the insertion alone; the other edits skip it or leave it empty.
    void Mutate(Bytes& bytes) {
        const int steps = 1 + Below(3);
        for (int s = 0; s < steps; ++s) {
            const int at = bytes.empty() ? 0 : Below(static_cast<int>(bytes.size()));
            switch (Below(6)) {
                case 0:
                    if (!bytes.empty()) {
                        bytes[at] ^= static_cast<uint8_t>(1u << Below(8));
                    }
                    break;
                case 1:
                    if (!bytes.empty()) {
                        // Edge values of a byte stand beside letters the reader dispatches on,
                        // such as the 'A' and 'P' that open records, so an edit can change a
                        // record's kind.
                        static const uint8_t kValues[] = {0x00, 0xFF, 0x7F, 0x80, 'A', 'U', 'P', 'D', 'W'};
                        bytes[at] = kValues[Below(9)];
                    }
                    break;
                case 2:
                    bytes.insert(bytes.begin() + at, static_cast<uint8_t>(m_cRandom()));
                    break;
                case 3:
                    if (!bytes.empty()) {
                        bytes.erase(bytes.begin() + at);
                    }
                    break;
                case 4:
                    // The position is below the size, so a non-empty body loses at least its last
                    // byte: of ten bytes, position 9 keeps nine and position 0 keeps none.
                    bytes.resize(static_cast<size_t>(at));
                    break;
                default:
                    if (!bytes.empty()) {
                        bytes[at] = static_cast<uint8_t>(m_cRandom());
                    }
                    break;
            }
        }
    }

    std::mt19937 m_cRandom{104};
};

TEST_F(MutationTest, MutatedBodiesAreReadWithinTheirBounds) {
    for (uint64_t id : kIds) {
        AddCreature(id, 1.0f + static_cast<float>(id & 3), 1.0f);
    }
    for (int b = 0; b < kBodies; ++b) {
        const std::pair<uint8_t, Bytes> base = NewBody();
        const int cuts = static_cast<int>(base.second.size());
        // For a body of 20 bytes, m from 0 to 19 sends its first m bytes and m from 20 to 79 sends
        // 60 separate mutations, each starting from a fresh copy.
        for (int m = 0; m < cuts + kMutations; ++m) {
            Bytes body = base.second;
            uint8_t minor = base.first;
            if (m < cuts) {
                body.resize(static_cast<size_t>(m));
            } else {
                Mutate(body);
                if (Below(16) == 0)
                    minor = static_cast<uint8_t>(Below(10));
            }
            const int result = Handle(Frame(5, minor, body));
            ASSERT_TRUE(result == 0 || result == 1);
            // The read position may stand one past the size but no further, however much a damaged
            // count asks for.
            ASSERT_LE(m_pMessage->m_nReadPosition, m_pMessage->m_nReadSize + 1);
            for (uint64_t id : kIds) {
                // The client lives through the whole run, so the creature is looked up again after
                // each message, and its queue is emptied to keep records from piling up.
                if (CQVCCreature* creature = m_cClient.GetCreatureByGameObjectID(id)) {
                    creature->RemoveAllFireForgetAnimations();
                }
            }
            m_cNet.sent.clear();
            m_vLoadBar.clear();
        }
    }
}

}  // namespace
}  // namespace streamtest
