#pragma once
#include <cstdint>

// Numbers, tags and names the creature code compares against: races,
// classes, feats, forms, effect types, skills, animations, activity bits,
// the module and companion tags and the companion slots they map to. Tags
// are compared ignoring case.
namespace CreatureConstants {

// Races (rows of the race table).
constexpr uint16_t kRaceAutomech = 5;
constexpr uint16_t kRaceHuman = 6;

// Classes that matter to the Psi-point maximum.
constexpr uint8_t kClassTarnEnvoy = 4;
constexpr uint8_t kClassTarnMaster = 12;
constexpr uint8_t kClassVornLord = 15;
constexpr uint8_t kNoClass = 255;

// Feats.
constexpr uint16_t kFeatPsiPointBonus = 116;     // +40 maximum Psi points
constexpr uint16_t kFeatPsiRegeneration = 143;   // +0.25 Psi regeneration base
constexpr uint16_t kFeatDarkInfluence = 149;     // lord-class influence factor
constexpr uint16_t kFeatLightInfluence = 167;    // master-class influence factor
constexpr uint16_t kFeatHitPointRegeneration = 196;  // +0.5 hit-point regeneration base

// Combat forms.
constexpr int32_t kFormGlowbladeDefence = 263;
constexpr int32_t kFormMeditation = 265;
constexpr int32_t kFormFocus = 267;

// Effect types.
constexpr uint16_t kEffectPureEvilPowers = 109;
constexpr uint16_t kEffectFPRegenModifier = 112;
constexpr uint16_t kEffectVPRegenModifier = 113;
constexpr uint16_t kEffectVisualEffect = 30;

// Skills used by regeneration.
constexpr uint8_t kSkillRepair = 5;
constexpr uint8_t kSkillTreatInjury = 7;

// Animations.
constexpr int32_t kAnimationReady = 10000;
constexpr int32_t kAnimationCombatReady = 10001;
constexpr int32_t kAnimationWalk = 10002;
constexpr int32_t kAnimationRun = 10004;
constexpr int32_t kAnimationInjuredWalk = 10093;
constexpr int32_t kAnimationInjuredRun = 10094;
constexpr int32_t kAnimationStealthWalk = 10133;

// Walking in stealth without the stealth-walk look.
constexpr uint16_t kFeatSneakWalk = 197;

// Activity bits and their exclusive groups.
constexpr int kActivityStealth = 0x1;
constexpr int kActivityDetect = 0x2;
constexpr int kActivityConversation = 0x4;
constexpr int kActivityResting = 0x8;
constexpr int kActivityGroupExclusive = 0xF8;
constexpr int kActivityGroupCombatModes = 0x3F00;

// The module whose creatures carry the ship-hold visual, and the visual.
constexpr const char* kModuleShipHold = "261ost";
constexpr uint16_t kVisualShipHold = 7003;

// Companions: tags of the twelve companion slots, in slot order.
constexpr int kCompanionSlots = 12;
constexpr const char* kCompanionTags[kCompanionSlots] = {"brask", "tavik",    "ruhl",  "k4r4",
                                                         "sentrine", "zr52",  "sorell", "lessa",
                                                         "q5r2",  "ondrevel", "grumbor", "novitar"};
// The companion whose alignment is fixed by its base alignment.
constexpr const char* kCompanionFixedAlignment = "sorell";

// Companions whose levels grant feats from their own column of the feat
// table, in the order of those columns; the first six columns grant, and
// 255 in the "TAVIK" or "SORELL" column bars the feat from that companion.
constexpr int kCompanionFeatColumns = 7;
constexpr int kCompanionFeatColumnsGranting = 6;
constexpr const char* kCompanionFeatTags[kCompanionFeatColumns] = {"sentrine", "tavik", "grumbor", "zr52",
                                                                   "k4r4",     "brask", "sorell"};
constexpr int kFeatColumnTavik = 1;
constexpr int kFeatColumnSorell = 6;
constexpr uint8_t kFeatBarredFromCompanion = 255;
// The automech companion that still learns skill 2.
constexpr const char* kCompanionAutomechSkill2 = "k4r4";

// The turret that never resolves its attacks.
constexpr const char* kTagImmobileTurret = "g_turretbl002";

// Global numbers.
constexpr const char* kGlobalPCLevel = "G_PC_LEVEL";
constexpr const char* kGlobalPCAlignment = "G_PC_Align_Val";

// The creature template that stands in for a missing one.
constexpr const char* kFallbackCreatureTemplate = "VQ_BADGER";

// Item templates and tags the creature's items name: the credits item a
// transfer makes, the card deck the first card brings, the clothes a
// creature without wearable armour is given, and the one weapon a forfeit
// rule allows.
constexpr const char* kTemplateCredits = "g_i_credits001";
constexpr const char* kTemplateCardDeck = "g_I_DvnSidebd001";
constexpr const char* kTemplateClothes = "g_a_clothes01";
constexpr const char* kTagForfeitSword = "pl_sword";

// Companions with equipment rules of their own: the one refused some
// weapons, and the one whose armour changes its appearance.
constexpr const char* kCompanionRefusingWeapons = "tavik";
constexpr const char* kCompanionArmourAppearance = "sentrine";

// Script names after construction.
constexpr const char* kDefaultScript = "default";

}  // namespace CreatureConstants
