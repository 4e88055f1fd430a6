#pragma once
#include <strings.h>

#include <cstdint>
#include <vector>

#include "CQelLocString.h"
#include "CQelString.h"
#include "CResList.h"
#include "CResRef.h"
#include "Vector.h"

class CQVSObject;
class CResGFF;
struct CResStruct;

// Set while the last conversation started is the one companion conversation
// whose camera shots the in-game GUI adjusts.
extern int g_bCompanionConversation;

inline bool TextEmpty(const CQelString& text) {
    return text.CStr()[0] == 0;
}
// ASCII case-insensitive equality; the empty text equals the empty text.
inline bool TextSameNoCase(const CQelString& a, const CQelString& b) {
    return strcasecmp(a.CStr(), b.CStr()) == 0;
}

// A conditional link to an entry (start list, reply) or to a reply (entry).
struct CQVSDialogLinkEntry {
    CResRef m_sActive;
    uint32_t m_nIndex = 0;
    int32_t m_nParams[5] = {0, 0, 0, 0, 0};
    CResRef m_sActive2;
    int32_t m_nParams2[5] = {0, 0, 0, 0, 0};
    uint8_t m_bNot = 0;
    uint8_t m_bNot2 = 0;
    int32_t m_nLogic = 0;  // 0 AND, else OR
    CQelString m_sParamStrA;
    CQelString m_sParamStrB;
};

// A link from an entry to a reply; an inactive reply may still be offered.
struct CQVSDialogReplyLink : CQVSDialogLinkEntry {
    int32_t m_bDisplayInactive = 0;
};

struct CQVSDialogAnimation {
    CQelString m_sParticipant;
    uint16_t m_nAnimation = 0;
};

// What entries and replies share.
struct CQVSDialogBase {
    // Bits of m_nWaitFlags.
    static const uint32_t WAIT_CAMERA = 1, WAIT_SOUND = 2, WAIT_ANIMATION = 4, WAIT_FADE = 8, WAIT_DELAY = 16;
    // Bits of m_nSoundExists.
    static const uint8_t SOUND_EXISTS = 1, SOUND_ALIEN = 2, SOUND_VARIANT_ADDED = 4;

    CQelString m_sSpeaker;  // tag; empty: the owner
    CQelLocString m_sText;
    CResRef m_sScript;
    int32_t m_nActionParams[5] = {0, 0, 0, 0, 0};
    CResRef m_sScript2;
    int32_t m_nActionParams2[5] = {0, 0, 0, 0, 0};
    CQelString m_sActionParamStrA;
    CQelString m_sActionParamStrB;
    int32_t m_bNodeUnskippable = 0;
    uint32_t m_nWaitFlags = 0;
    uint32_t m_nDelay = 0;  // seconds; 0xFFFFFFFF: the conversation's default
    int32_t m_nDelaySource = -1;
    int32_t m_bAlwaysShowText = 0;
    CResRef m_sSound;
    CQelString m_sQuest;
    uint32_t m_nQuestEntry = 0;
    int32_t m_nPlotIndex = 0;
    float m_fPlotXPPercentage = 0.0f;
    std::vector<CQVSDialogAnimation> m_lAnimations;
    uint8_t m_nFadeType = 0;
    Vector m_vFadeColor;
    float m_fFadeLength = 0.0f;
    float m_fFadeDelay = 0.0f;
    uint8_t m_nSoundExists = 0;
    int32_t m_nAlienRaceNode = 0;
    int32_t m_nEmotion = 0;
    int32_t m_nFacialAnim = 0;
};

struct CQVSDialogCamera {
    CQelString m_sListener;  // empty, "OWNER", "PLAYER" or a tag
    uint32_t m_nCameraAngle = 0;  // 6: placed camera m_nCameraId; 0: chosen when shown
    int32_t m_nCameraId = -1;
    float m_fCamHeightOffset = 0.0f;
    float m_fTarHeightOffset = 0.0f;
    uint16_t m_nCameraAnimation = 0x7FFF;
    float m_fCamFieldOfView = -1.0f;
    int32_t m_nCamVidEffect = -1;
    int32_t m_nAlienVariant = 0;
};

struct CQVSDialogEntry : CQVSDialogBase {
    CQVSDialogCamera m_cCamera;
    // Reply links the file gives, also when the replies were not loaded.
    uint32_t m_nRepliesInFile = 0;
    std::vector<CQVSDialogReplyLink> m_lReplies;
};

struct CQVSDialogReply : CQVSDialogBase {
    CQVSDialogCamera m_cCamera;
    std::vector<CQVSDialogLinkEntry> m_lEntries;
    int32_t m_nLinkIndex = -1;  // set on the copies offered to the player
};

// One player taking part: the object it faces and its character's gender.
struct CQVSDialogPlayer {
    uint32_t m_nPlayerId;
    uint64_t m_oidObject;
    uint8_t m_nGender;
};

struct CQVSDialogStunt {
    CQelString m_sParticipant;
    CResRef m_sStuntModel;
};

// A pseudo-random walk over a 19-entry table, seeded from the conversation's
// name: each draw takes the value at the index and then steps it.
struct CQVSDialogSeed {
    int32_t m_nIndex = 0;
    int32_t m_nStep = 1;
    int32_t m_nDirection = 0;
    int Next(const uint8_t* table);
};

// One loaded conversation and, while it runs, its run state. Owned by the
// server object that runs it (its owner); every other participant records
// the owner's id. Entries and replies go straight to the client's in-game
// GUI through g_cQVSDialogServices. Game thread only.
class CQVSDialog {
public:
    static const uint32_t NONE = 0xFFFFFFFF;
    static const uint8_t GENDER_MALE = 0;
    static const uint16_t RESOURCE_TYPE_DLG = 2029;
    // Speakers farther from the owner than this do not take part.
    static constexpr float MAX_OBJECT_CONVERSATION_DISTANCE = 1000.0f;
    static const uint8_t s_aCameraAngles[19];
    static const uint8_t s_aVoiceVariants[19];

    CQVSDialog();
    virtual ~CQVSDialog();
    CQVSDialog(const CQVSDialog&) = delete;
    CQVSDialog& operator=(const CQVSDialog&) = delete;

    // The file (CQVSDialogLoad.cpp).
    int LoadDialog(CResGFF* gff, int replies);
    int LoadDialogBase(CQVSDialogBase& node, CResGFF* gff, CResStruct& st, unsigned& defaultDelay, int& found);
    int LoadDialogCamera(CQVSDialogCamera& camera, CResGFF* gff, CResStruct& st, int& found);
    int LoadDialogLinkedNode(CQVSDialogLinkEntry& link, CResGFF* gff, CResStruct& st, int& found,
                             unsigned targetCount);
    void InitializePsuedoRandomCameraAngles(CResGFF* gff);
    void InitializePseudoRandomAlienVOVariation(CResGFF* gff);
    // The seed of a resource name (lower case, at most 16 characters).
    static CQVSDialogSeed ComputeSeed(const CResRef& name);

    // The runner (CQVSDialogRun.cpp).
    uint32_t GetStartEntry(CQVSObject* owner);
    int SendDialogEntry(CQVSObject* owner, uint32_t player, uint32_t entry, uint32_t& result);
    int SendDialogReplies(CQVSObject* owner, uint32_t player);
    int HandleReply(uint32_t player, CQVSObject* owner, uint32_t reply, int leave, uint32_t entry, int skipDelay);
    void RunEndConversationScript(CQVSObject* owner, int single);
    int CheckScript(CQVSObject* caller, const CResRef& script);
    void RunScript(CQVSObject* caller, const CResRef& script);
    CQVSObject* GetSpeaker(CQVSObject* owner, const CQelString& tag);
    void SetDialogOwner(CQVSObject* owner);
    float SetDialogDelay(CQVSObject* owner, CQelLocString& text, unsigned minimum, int useTextTime, int noMinimum);
    void AddJournalEntry(const CQelString& quest, unsigned entry, unsigned player);
    void GiveDialogPlotXP(int plotIndex, float percentage);
    void ClearAllPlayerHostileActions();
    int RemovePlayer(uint64_t objectId);
    void ClearDialogOwnerInObject(uint64_t objectId);
    void Cleanup();
    // Whether the link passes: both conditions run when present.
    int CheckLink(CQVSObject* owner, const CQVSDialogLinkEntry& link);
    // Whether a link to the entry may be taken for its speaker.
    int SpeakerPasses(CQVSObject* owner, const CQVSDialogEntry& entry);
    void RunNodeScripts(CQVSObject* owner, const CQVSDialogBase& node);
    void AddPlayer(uint32_t playerId, uint64_t objectId, uint8_t gender);

    // Barks and one-liners (CQVSDialogBark.cpp).
    void BarkOneLine(int entry);
    int GetStartEntryOneLiner(CQVSObject* owner, CQelLocString& text, CResRef& sound, CResRef& script);

    // What the GUI is handed (CQVSDialogPresent.cpp).
    int SendDialogEntryNode(uint32_t player, uint64_t owner, uint64_t speaker, uint64_t listener,
                            uint64_t otherParty, uint8_t gender, CQVSObject* ownerObj, CQVSDialogEntry& entry,
                            uint32_t& result);
    int SendDialogReplyNode(uint32_t player, uint64_t otherParty, uint8_t gender, CQVSDialogReply* replies,
                            uint32_t active, uint32_t inactive, uint32_t entry, int endedNormally);
    void SendDialogModels(CQVSObject* owner, uint32_t player);
    uint64_t GetDialogModel(int index, int& notDependent);
    void UnequipItemsForDialog(uint64_t id);
    void UnequipHItemForDialog(uint64_t id);
    void ReEquipItemsForDialog();
    void ReEquipHItemForDialog();
    CQelString GetRezStringFromLocString(CQelLocString& text, uint8_t gender);
    // Whether the voice-over file of the node can be found.
    int VoiceOverFound(const CQVSDialogBase& node);
    // The candidate files of a voice-over, the direct path last; none for a
    // name that is not a plain resource name.
    static std::vector<CQelString> VoiceOverCandidates(const CQelString& sound,
                                                       const std::vector<CQelString>& overrideFolders);

    // Content.
    std::vector<CQVSDialogEntry> m_lEntries;
    std::vector<CQVSDialogReply> m_lReplies;
    std::vector<CQVSDialogLinkEntry> m_lStartingList;
    CResRef m_sEndConversation;
    CResRef m_sEndConverAbort;
    int32_t m_bSkippable = 1;
    int32_t m_bUnequipItems = 0;
    int32_t m_bUnequipHItem = 0;
    std::vector<CQVSDialogStunt> m_lStunts;
    CResRef m_sCameraModel;
    CResRef m_sAmbientTrack;
    int32_t m_bType2 = 0;
    int32_t m_bComputer = 0;
    int32_t m_nAlienRaceOwner = 0;
    CQVSDialogSeed m_cCameraSeed;
    CQVSDialogSeed m_cVoiceSeed;
    int32_t m_bFirstEntry = 0;
    int32_t m_bFirstReplySet = 0;

    // Run state.
    std::vector<CQVSDialogPlayer> m_lPlayers;
    uint64_t m_oidOwner;
    uint64_t m_oidOtherParty;
    uint8_t m_nGender = GENDER_MALE;
    std::vector<std::pair<uint64_t, CQelString>> m_lSpeakerCache;
    uint32_t m_nCurrentEntry = 0;
    uint32_t m_nChosenReply = NONE;
    int32_t m_bRepliesSent = 0;
    int32_t m_bEndedNormally = 0;
    int32_t m_bEndPending = 0;
    int32_t m_bEndScriptRun = 0;
    int32_t m_bCurrentNodeUnskippable = 0;
    int32_t m_nPrivate = 0;
    // Participant grace time: milliseconds left (0 none) and the last check.
    uint32_t m_nGraceLeft = 0;
    uint32_t m_nGraceCheckDay = 0;
    uint32_t m_nGraceCheckTime = 0;
    int32_t m_bGraceStarted = 0;
    // Client creature ids whose equipment or head item is hidden.
    std::vector<uint64_t> m_lUnequipped;
    std::vector<uint64_t> m_lUnequippedHead;

    // Set when the player skips the line on screen; cleared when a step is sent.
    int32_t m_bSkipLine = 0;

private:
    int ReadTopLevel(CResGFF* gff, CResStruct& top, unsigned& defaultDelay, int& found);
    int ReadLinks(std::vector<CQVSDialogLinkEntry>& links, CResGFF* gff, CResList& list, unsigned target,
                  int& found);
    int ReadStunts(CResGFF* gff, CResStruct& top, int& found);
    int Fail();
    uint64_t ResolveListener(CQVSObject* owner, const CQelString& listener, int forEntry);
    // Resolves an animation participant; -1 for one that is missing.
    uint64_t ResolveParticipant(CQVSObject* owner, const CQelString& name, int& dependent);
    void HideFor(uint64_t serverId);
    void SendDelay(CQVSObject* owner, CQVSDialogBase& node, int hasLinks, int found, int noMinimum);
};
