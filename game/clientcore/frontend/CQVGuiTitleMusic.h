#pragma once
// The title menu's jukebox ("titlemusic_p"): the songs of "MusicTable"
// whose planet the player has unlocked ("UnlockedPlanetSongs" in the
// settings; planet 0 always), played, looped, stopped and skipped on a
// music stream of its own, with the music volume slider. After a song ends
// the next one plays (the last is followed by the first) until Stop. Back
// restores the menu music. Game thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "CQVGuiButton.h"
#include "CQVGuiLabel.h"
#include "CQVGuiListBox.h"
#include "CQVGuiPanel.h"
#include "CQVGuiSlider.h"
#include "CQelString.h"

class C2DA;
class CQVGuiManager;
class CQelStreamingSoundSource;

class CMusicItemInfo {
public:
    CQelString m_sFileName;
    uint32_t m_nTitle = 0;
};

class CQVGuiTitleMusic : public CQVGuiPanel {
public:
    static constexpr int kPlanets = 11;
    static constexpr int kRowHeight = 36;
    static constexpr uint32_t kStrUnlocked = 48556;
    static constexpr uint32_t kStopFadeMs = 500;
    static constexpr int kEventNext = 54;

    explicit CQVGuiTitleMusic(CQVGuiManager* manager);
    ~CQVGuiTitleMusic() override;

    void Draw(float seconds) override;
    int HandleInputEvent(int event, int value) override;

    void OnPlayPicked(CQVGuiControl* control);
    void OnLoopPicked(CQVGuiControl* control);
    void OnStopPicked(CQVGuiControl* control);
    void OnNextPicked(CQVGuiControl* control);
    void OnSongPicked(CQVGuiControl* control);
    void OnEnterSlider(CQVGuiControl* control);
    void OnExitSlider(CQVGuiControl* control);
    void OnMoveVolumeSlider(CQVGuiControl* control);
    void OnBackPicked(CQVGuiControl* control);
    void StopMusic();
    void PopulateSongList();

    // The planet bits of the settings' "UnlockedPlanetSongs" (0 when the key
    // is missing), planet 0 always among them.
    static int ReadUnlockedPlanets();
    // The table's songs, in table order, whose "UnlockPlanet" is a planet 0
    // to 10 set in planets.
    static std::vector<CMusicItemInfo> ListSongs(const C2DA* table, int planets);
    // "MusicTable": the rules' when they loaded it, else read here.
    const C2DA* MusicTable();

    int GetSongCount() const { return m_nSongs; }
    // The current row, -1 for none.
    int GetCurrentRow() const { return m_nCurrentRow; }
    int GetLooping() const { return m_bLooping; }
    int GetAutoAdvance() const { return m_bAutoAdvance; }
    int GetPlanetUnlocked(int planet) const {
        return planet >= 0 && planet < kPlanets ? m_aUnlocked[planet] : 0;
    }
    const std::vector<CMusicItemInfo>& GetSongs() const { return m_lSongs; }
    CQelStreamingSoundSource* GetSource() const { return m_pSource; }

    CQVGuiLabel m_cTitle;
    CQVGuiLabel m_aBars[3];
    CQVGuiButton m_cBack;
    CQVGuiButton m_cPlay;
    CQVGuiButton m_cLoop;
    CQVGuiButton m_cStop;
    CQVGuiButton m_cNext;
    CQVGuiListBox m_cSongs;
    CQVGuiLabel m_cTrackName;
    CQVGuiLabel m_cUnlocked;
    CQVGuiLabel m_cTrackNum;
    CQVGuiSlider m_cVolume;

protected:
    // Whether the song that played has ended.
    virtual int SongEnded();

private:
    void PlayCurrent();
    void SetRowColour(int row, const Vector& colour);

    int32_t m_aUnlocked[kPlanets] = {};
    std::vector<CMusicItemInfo> m_lSongs;
    int32_t m_nSongs = 0;
    int32_t m_nCurrentRow = -1;
    int32_t m_bLooping = 0;
    int32_t m_bAutoAdvance = 0;
    uint8_t m_nVolume = 0;
    CQelStreamingSoundSource* m_pSource = nullptr;
    std::unique_ptr<C2DA> m_pOwnTable;
};
