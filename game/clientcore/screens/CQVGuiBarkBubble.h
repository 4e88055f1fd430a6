#pragma once
// The bark bubble ("barkbubble_p"): a one-liner spoken by an object, shown
// across the top of the screen while its voice-over plays, or, without one,
// for a time that grows with the text's length; only while the speaker is
// within 6 m of the party leader (unless always shown). Not modal; it does
// not free the mouse. The in-game GUI builds one and shows a bark with
// SetBark and AddPanel(bubble, 4, 1). Game thread only.
#include <cstdint>

#include "CQVGuiLabel.h"
#include "CQVGuiPanel.h"
#include "CQelString.h"

class CQelStreamingSoundSource;

class CQVGuiBarkBubble : public CQVGuiPanel {
public:
    static constexpr uint64_t kNoSpeaker = 0x7F000000;
    // Squared distance from the party leader within which a bark shows.
    static constexpr float kShowDistanceSquared = 36.0f;
    // Frames this long or longer do not count against the display time.
    static constexpr float kLongFrame = 1.5f;
    static constexpr int kAddFlags = 4;

    explicit CQVGuiBarkBubble(CQVGuiManager* manager);
    ~CQVGuiBarkBubble() override;

    void SetExtent(const CQVGuiExtent& extent) override;
    void Draw(float frameTime) override;
    void OnPanelAdded() override;
    int ShouldFreeMouseOnAdd() override { return 0; }

    // The text (tokens expanded for the player character) for the speaker
    // (kNoSpeaker: none), with its voice-over resource (empty: none).
    void SetBark(uint64_t speaker, const CQelString& text, const CQelString& voice, int alwaysShow);
    // Around the screens that pause play: the voice-over pauses and the
    // bubble leaves, and comes back when there is still something to show.
    void Pause();
    void Resume();
    // Ends the bark at once; stopVoice also ends its voice-over.
    void StopBark(int stopVoice);

    CQVGuiLabel m_cBarkLabel;
    CQVGuiExtent m_cBaseExtent;
    float m_fTimeLeft = 0.0f;
    CQelStreamingSoundSource* m_pVoice = nullptr;
    int32_t m_nTimeAdded = 0;
    uint64_t m_oidSpeaker = kNoSpeaker;
    int32_t m_bVoiceStarted = 0;
    uint8_t m_bAlwaysShow = 0;
    // Panel position used instead of the base one when not -1; the bark
    // string script command sets them each time it runs.
    int32_t m_nXOverride = -1;
    int32_t m_nYOverride = -1;

private:
    void DeleteVoice();
    void MarkGone();
    int SpeakerNearLeader() const;
};
