#pragma once
// The appearance builder of a client creature: turns an appearance
// description into the body, head and head-item models named by the rows of
// "Appearance", "GENDER" and "Heads", removes tails and wings the model type
// does not have, swaps head and body textures by the good/evil value and
// answers height and camera questions about the loaded body. Each creature
// owns one. Game thread only.
#include <cstdint>

#include "CQelString.h"
#include "CResRef.h"

class C2DA;
class COzmObject;
class CQVCCreature;

// The appearance description of a client creature: a plain value copied
// whole.
struct CCAppearanceInfo {
    // 0 and 1 give the model letter 'A', 2 to 14 'B' to 'N', more 'N'.
    uint8_t m_nBodyVariation = 0;
    // 0 counts as 1.
    uint8_t m_nTextureVariation = 1;
    uint16_t m_nArmourParts[6] = {0, 0, 0, 0, 0, 0};
    uint64_t m_oidHeadItem = 0x7F000000;
    int32_t m_bArmourWorn = 0;
    uint16_t m_nAppearanceType = 0xFFFF;
    uint8_t m_nHead = 0xFF;
    uint8_t m_nGender = 0xFF;
    uint8_t m_nPhenotype = 0xFF;
    uint8_t m_nSkinColour = 0;
    uint8_t m_nHairColour = 0;
    uint8_t m_nTattoo1Colour = 0;
    uint8_t m_nTattoo2Colour = 0;
    uint8_t m_nTail = 0;
    uint8_t m_nWings = 0;
    float m_fPersonalSpace = 0.6f;
    float m_fHeight = 0.5f;
    int16_t m_nAlignment = 50;
    int32_t m_bUseBackupHead = 0;
    uint8_t m_nDuplicatingHead = 0xFF;
    int32_t m_nGroundTilt = 0;
};

class CQVCCreatureAppearance {
public:
    // Model kinds.
    static constexpr uint8_t kFullBody = 2;
    static constexpr uint8_t kBType = 3;
    static constexpr uint8_t kSimple = 11;
    // Model sub-objects.
    static constexpr uint8_t kBody = 255;
    static constexpr uint8_t kHead = 254;
    static constexpr uint8_t kTail = 253;
    static constexpr uint8_t kWings = 252;
    static constexpr uint8_t kRightItem = 247;
    static constexpr uint8_t kLeftItem = 251;

    explicit CQVCCreatureAppearance(CQVCCreature* owner);
    CQVCCreatureAppearance(const CQVCCreatureAppearance&) = delete;
    CQVCCreatureAppearance& operator=(const CQVCCreatureAppearance&) = delete;

    // Builds; 1 built or unchanged, 0 a model failed to load.
    int CreateBodyAppearance(const CCAppearanceInfo& appearance);
    int CreateSimple(uint8_t kind, const CCAppearanceInfo& appearance);
    int CreateBTypeBody(uint8_t kind, const CCAppearanceInfo& appearance);
    int CreateHeadAppearance(const CCAppearanceInfo& appearance);
    int CreateHead(uint8_t kind, const CCAppearanceInfo& appearance);
    int CreateTailAppearance(const CCAppearanceInfo& appearance);
    int CreateWingAppearance(const CCAppearanceInfo& appearance);
    // Preloads; always 1.
    int RequestBodyAppearance(const CCAppearanceInfo& appearance);
    int RequestHeadAppearance(const CCAppearanceInfo& appearance);
    int RequestTailAppearance(const CCAppearanceInfo&) { return 1; }
    int RequestWingAppearance(const CCAppearanceInfo&) { return 1; }

    // The B-type body's model and texture names (either out may be null).
    void GetBTypeModelAndTextureResRef(const CCAppearanceInfo& appearance, CResRef* model, CResRef* texture);
    void SetAppearanceAlignment(int16_t alignment);
    // The first letter of the "GENDER" cell of the gender's row; 0 without.
    char GetGenderChar();
    void* GetArmourClass() { return nullptr; }

    // The model kind of a "MODELTYPE" cell.
    static uint8_t GetAnimType(const CQelString& modelType);
    // The armour model letter of a body variation.
    static char GetBodyLetter(uint8_t variation);

    // Measurements of the loaded body.
    float GetHeight();
    float GetHeadHeightOffset();
    COzmObject* GetCameraFollowPart();
    int GetFollowingBody();
    float GetCameraOffset();
    float GetRunLooksAwfulRate();
    // One forced animation step of the models built during the combat
    // pause.
    void ForceAnimate();

    CCAppearanceInfo m_cAppearance;
    CQVCCreature* m_pCreature;
    int32_t m_bHeadRebuild;
    int32_t m_bAlignmentRefresh;
    float m_fDriveAcceleration;
    float m_fDriveMaxSpeed;
    float m_fDriveAnimWalk;
    float m_fDriveAnimRun;
    int32_t m_bPausedByCombatAtBuild;

private:
    static C2DA* Table(int which);
    CQelString AppearanceCell(uint16_t row, const char* column);
    CQelString ModelType(uint16_t row) { return AppearanceCell(row, "MODELTYPE"); }
    // The "Heads" row the appearance asks for, setting the head-rebuild
    // flag for a duplicating head; -1 without one.
    int HeadRow(const CCAppearanceInfo& appearance, int markRebuild);
    void SetWieldAndCreatureType(uint8_t kind, const CQelString& modelType);
    void SetPartEnvMap(uint8_t part, const CQelString& envMap);
    // The part keeps full-size textures: always, or for the player's creature.
    void KeepFullTextures(uint8_t part, int always);
    void ReplacePartTexture(uint8_t part, const CResRef& texture);
    void RecordCombatPause();
    bool IsPlayerCreature();
    int ServerExists();
};
