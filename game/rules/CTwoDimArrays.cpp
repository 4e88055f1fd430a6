/*
 * Loads the game's rule tables into one object and frees them again, driven by a static list that
 * ties a table name to a member pointer and to the columns whose positions are cached. A full load
 * first builds the two item-property lists, whose sub-tables are named by the rows of a list
 * table, then runs the per-table loaders in a set order and stops at the first that fails. Cached
 * column positions are static, so all instances share them, and they mean something only after
 * their table has loaded. Unloading walks the same static list, so a partial load can be freed
 * too.
 */
#include "CTwoDimArrays.h"

#include <strings.h>

#include <iterator>
#include <string>

#include "C2DA.h"
#include "CQelDebug.h"
#include "CQelString.h"
#include "CResRef.h"

// Ties one column header to the static that caches its position. LoadTable looks the header up
// once after a load and writes the result through the pointer, so later reads of many rows need no
// search by name.
struct TwoDimArraysColumnInfo {
    // Must match the header in the table data, which can differ from the name of the static:
    // DriveAnimRun_PC, for one, fills the static that ends in DRIVEANIMRUN. GetLoadedTable hands
    // this same pointer out to its callers.
    const char* name;
    // Points to a writable static even though the column lists are const: the constness covers the
    // pointer, not the integer it leads to. That is how LoadTable can store results through a
    // const list.
    int32_t* index;
};

// Describes one table to the generic code. The constructor, LoadTable, UnLoad2DArrays and
// GetLoadedTable work from these entries, so a table without an entry here is neither set to null
// at the start nor freed at the end.
struct TwoDimArraysTableInfo {
    // Serves both as the resource name that LoadTable opens and as the key that GetLoadedTable
    // compares without regard to case.
    const char* name;
    // A pointer to member rather than to an object, so one static entry serves any instance; the
    // code applies it with this->*info.member.
    C2DA* CTwoDimArrays::*member;
    // Null for tables with no cached columns. The count is then 0, so the loops over the columns
    // never touch the null pointer; the two fields have to agree.
    const TwoDimArraysColumnInfo* columns;
    size_t columnCount;
    // Set for the tables whose member stays null when they fail to load.
    int destroyOnFailure;
};

// Column positions start at -1, a value no real column has, until the owning table first loads.
// They are neither reset by UnLoad2DArrays nor touched by a failed load, so a value other than -1
// doesn't prove that the table is in memory now. A second CTwoDimArrays that loads its tables
// overwrites the same values.
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_ABORTONPARRY = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_BACKUPHEAD = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_CAMERAHEIGHTOFFSET = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_CAMERASPACE = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_CREPERSPACE = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_DISABLEINJUREDANIM = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEACCl = -1;
// Filled from the header DriveAnimRun_PC, not from one spelled like the static.
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEANIMRUN = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEANIMWALK = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEMAXSPEED = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_ENVMAP = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_FOOTSTEPTYPE = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_HEAD_ARC_H = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_HEAD_ARC_V = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_HEADBONE = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_HEADTRACK = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_HEIGHT = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_HITRADIUS = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_HITDIST = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_GROUNDTILT = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_MODELTYPE = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_NORMALHEAD = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_PERSPACE = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_RACE = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_RUNDIST = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_SIZECATEGORY = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_SOUNDAPPTYPE = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCETABLE_WALKDIST = -1;
// Holds a position within the GENDER table only. A column position must be used with the table it
// was looked up in, since the same number points at an unrelated column elsewhere.
int32_t CTwoDimArrays::COL2DA_GENDER_GENDER = -1;
int32_t CTwoDimArrays::COL2DA_SURFACEMATERIAL_NAME = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_HEADCON_NODE = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_IMPACT_NODE = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_ROOT_H_NODE = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_ROOT_L_NODE = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_ROOT_M_NODE = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_ROOT_S_NODE = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_LOWQUALITY = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_ORIENTWITHGROUND = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_SHAKEDELAY = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_SHAKEDURATION = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_SHAKETYPE = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_SOUNDDURATION = -1;
int32_t CTwoDimArrays::COL2DA_VISUALEFFECT_SOUNDIMPACT = -1;
// Positions for the table loaded as VFX_Persistent. Some headers, such as OrientWithGround, also
// occur in visualeffects, but each table has its own static because the column can stand at a
// different place in each.
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_DURATIONVFX = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_ORIENTWITHGROUND = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_SHAPE = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_RADIUS = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_WIDTH = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_LENGTH = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODELMIN01 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODEL01 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODELMIN02 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODEL02 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODELMIN03 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODEL03 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_NUMACT01 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_NUMACT02 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_NUMACT03 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_DURATION01 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_DURATION02 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_DURATION03 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_EDGEWGHT01 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_EDGEWGHT02 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_EDGEWGHT03 = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_SOUNDONESHOT = -1;
int32_t CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_SOUNDONESHOTPERCENTAGE = -1;
int32_t CTwoDimArrays::COL2DA_CREATURESPEED_RUNRATE = -1;
int32_t CTwoDimArrays::COL2DA_CREATURESPEED_WALKRATE = -1;
// The header SoundAppType is cached four times, for the appearance, door type, generic door and
// placeable tables, each with its own position.
int32_t CTwoDimArrays::COL2DA_DOORTYPES_SOUNDAPPTYPE = -1;
int32_t CTwoDimArrays::COL2DA_GENERICDOORS_SOUNDAPPTYPE = -1;
int32_t CTwoDimArrays::COL2DA_PLACEABLES_SOUNDAPPTYPE = -1;
int32_t CTwoDimArrays::COL2DA_PLACEABLES_STRREF = -1;
int32_t CTwoDimArrays::COL2DA_PLACEABLES_IGNORESTATICHITCHECK = -1;
int32_t CTwoDimArrays::COL2DA_FOOTSTEPSOUNDS_PITCHOFFSET = -1;
int32_t CTwoDimArrays::COL2DA_FOOTSTEPSOUNDS_ROLLING = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCESOUNDS_ARMORTYPE = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCESOUNDS_FALLDIRT = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCESOUNDS_FALLHARD = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCESOUNDS_FALLMETAL = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCESOUNDS_FALLWATER = -1;
int32_t CTwoDimArrays::COL2DA_APPEARANCESOUNDS_WEAPON = -1;
int32_t CTwoDimArrays::COL2DA_WEAPONSOUNDS_PITCHOFFSET = -1;
int32_t CTwoDimArrays::COL2DA_PLACEABLESOUNDS_ARMORTYPE = -1;
int32_t CTwoDimArrays::COL2DA_PLACEABLESOUNDS_LOCKED = -1;
int32_t CTwoDimArrays::COL2DA_PLACEABLESOUNDS_OPENED = -1;
int32_t CTwoDimArrays::COL2DA_PLACEABLESOUNDS_CLOSED = -1;
int32_t CTwoDimArrays::COL2DA_PLACEABLESOUNDS_DESTROYED = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_ATTACK = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_DAMAGE = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_DIALOG = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_DODGE = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_FIREFORGET = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_HIDEEQUIPPEDITEMS = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_LOOPING = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_NAME = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_OVERLAY = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_PARRY = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_PAUSE = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_RUNNING = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_STATIONARY = -1;
int32_t CTwoDimArrays::COL2DA_ANIMATIONS_WALKING = -1;
int32_t CTwoDimArrays::COL2DA_PSIADJUST_EVILCOST = -1;
int32_t CTwoDimArrays::COL2DA_PSIADJUST_GOODCOST = -1;
// Dialog, FireForget, Looping and Overlay are headers of the Animations table as well; these four
// statics belong to DialogAnimations and aren't interchangeable with those.
int32_t CTwoDimArrays::COL2DA_DIALOGANIMATIONS_DIALOG = -1;
int32_t CTwoDimArrays::COL2DA_DIALOGANIMATIONS_FIREFORGET = -1;
int32_t CTwoDimArrays::COL2DA_DIALOGANIMATIONS_LOOPING = -1;
int32_t CTwoDimArrays::COL2DA_DIALOGANIMATIONS_OVERLAY = -1;
int32_t CTwoDimArrays::COL2DA_AUTOBALANCE_LEVELMULT = -1;

namespace {

// Each row pairs a header with the static it fills, and the order of rows has no effect on the
// positions found. It does set the order in which GetLoadedTable returns the names. To cache a
// further column, define its static and add a row here; the count in the table entry follows
// through std::size.
const TwoDimArraysColumnInfo kAppearanceColumns[] = {
    {"ABORTONPARRY", &CTwoDimArrays::COL2DA_APPEARANCETABLE_ABORTONPARRY},
    {"BACKUPHEAD", &CTwoDimArrays::COL2DA_APPEARANCETABLE_BACKUPHEAD},
    {"CameraHeightOffset", &CTwoDimArrays::COL2DA_APPEARANCETABLE_CAMERAHEIGHTOFFSET},
    {"CAMERASPACE", &CTwoDimArrays::COL2DA_APPEARANCETABLE_CAMERASPACE},
    {"CREPERSPACE", &CTwoDimArrays::COL2DA_APPEARANCETABLE_CREPERSPACE},
    {"DisableInjuredAnim", &CTwoDimArrays::COL2DA_APPEARANCETABLE_DISABLEINJUREDANIM},
    {"DRIVEACCl", &CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEACCl},
    {"DriveAnimRun_PC", &CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEANIMRUN},
    {"DriveAnimWalk", &CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEANIMWALK},
    {"DriveMaxSpeed", &CTwoDimArrays::COL2DA_APPEARANCETABLE_DRIVEMAXSPEED},
    {"ENVMAP", &CTwoDimArrays::COL2DA_APPEARANCETABLE_ENVMAP},
    {"FootstepType", &CTwoDimArrays::COL2DA_APPEARANCETABLE_FOOTSTEPTYPE},
    {"HEAD_ARC_H", &CTwoDimArrays::COL2DA_APPEARANCETABLE_HEAD_ARC_H},
    {"HEAD_ARC_V", &CTwoDimArrays::COL2DA_APPEARANCETABLE_HEAD_ARC_V},
    {"HEADBONE", &CTwoDimArrays::COL2DA_APPEARANCETABLE_HEADBONE},
    {"HEADTRACK", &CTwoDimArrays::COL2DA_APPEARANCETABLE_HEADTRACK},
    {"HEIGHT", &CTwoDimArrays::COL2DA_APPEARANCETABLE_HEIGHT},
    {"HITRADIUS", &CTwoDimArrays::COL2DA_APPEARANCETABLE_HITRADIUS},
    {"hitdist", &CTwoDimArrays::COL2DA_APPEARANCETABLE_HITDIST},
    {"GROUNDTILT", &CTwoDimArrays::COL2DA_APPEARANCETABLE_GROUNDTILT},
    {"MODELTYPE", &CTwoDimArrays::COL2DA_APPEARANCETABLE_MODELTYPE},
    {"NORMALHEAD", &CTwoDimArrays::COL2DA_APPEARANCETABLE_NORMALHEAD},
    {"PERSPACE", &CTwoDimArrays::COL2DA_APPEARANCETABLE_PERSPACE},
    {"RACE", &CTwoDimArrays::COL2DA_APPEARANCETABLE_RACE},
    {"RUNDIST", &CTwoDimArrays::COL2DA_APPEARANCETABLE_RUNDIST},
    {"SIZECATEGORY", &CTwoDimArrays::COL2DA_APPEARANCETABLE_SIZECATEGORY},
    {"SoundAppType", &CTwoDimArrays::COL2DA_APPEARANCETABLE_SOUNDAPPTYPE},
    {"WALKDIST", &CTwoDimArrays::COL2DA_APPEARANCETABLE_WALKDIST},
};
const TwoDimArraysColumnInfo kGenderColumns[] = {
    {"GENDER", &CTwoDimArrays::COL2DA_GENDER_GENDER},
};
// This Name belongs to SURFACEMAT; the Animations table has a column of the same name with a
// static of its own.
const TwoDimArraysColumnInfo kSurfaceMaterialColumns[] = {
    {"Name", &CTwoDimArrays::COL2DA_SURFACEMATERIAL_NAME},
};
// The Imp_ headers and their statics differ only in letter case, so a swapped pair would compile
// and quietly send reads to the wrong column. Check both halves of a row when editing.
const TwoDimArraysColumnInfo kVisualEffectColumns[] = {
    {"Imp_HeadCon_Node", &CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_HEADCON_NODE},
    {"Imp_Impact_Node", &CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_IMPACT_NODE},
    {"Imp_Root_H_Node", &CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_ROOT_H_NODE},
    {"Imp_Root_L_Node", &CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_ROOT_L_NODE},
    {"Imp_Root_M_Node", &CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_ROOT_M_NODE},
    {"Imp_Root_S_Node", &CTwoDimArrays::COL2DA_VISUALEFFECT_IMP_ROOT_S_NODE},
    {"LowQuality", &CTwoDimArrays::COL2DA_VISUALEFFECT_LOWQUALITY},
    {"OrientWithGround", &CTwoDimArrays::COL2DA_VISUALEFFECT_ORIENTWITHGROUND},
    {"ShakeDelay", &CTwoDimArrays::COL2DA_VISUALEFFECT_SHAKEDELAY},
    {"ShakeDuration", &CTwoDimArrays::COL2DA_VISUALEFFECT_SHAKEDURATION},
    {"ShakeType", &CTwoDimArrays::COL2DA_VISUALEFFECT_SHAKETYPE},
    {"SoundDuration", &CTwoDimArrays::COL2DA_VISUALEFFECT_SOUNDDURATION},
    {"SoundImpact", &CTwoDimArrays::COL2DA_VISUALEFFECT_SOUNDIMPACT},
};
// The numbered columns come in sets 01 to 03, and each number has its own static. Nothing derives
// one position from another, so the columns needn't be adjacent in the table.
const TwoDimArraysColumnInfo kPersistentVisualEffectColumns[] = {
    {"DurationVFX", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_DURATIONVFX},
    {"OrientWithGround", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_ORIENTWITHGROUND},
    {"SHAPE", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_SHAPE},
    {"RADIUS", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_RADIUS},
    {"WIDTH", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_WIDTH},
    {"LENGTH", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_LENGTH},
    {"MODELMIN01", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODELMIN01},
    {"MODEL01", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODEL01},
    {"MODELMIN02", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODELMIN02},
    {"MODEL02", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODEL02},
    {"MODELMIN03", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODELMIN03},
    {"MODEL03", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_MODEL03},
    {"NUMACT01", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_NUMACT01},
    {"NUMACT02", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_NUMACT02},
    {"NUMACT03", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_NUMACT03},
    {"DURATION01", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_DURATION01},
    {"DURATION02", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_DURATION02},
    {"DURATION03", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_DURATION03},
    {"EDGEWGHT01", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_EDGEWGHT01},
    {"EDGEWGHT02", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_EDGEWGHT02},
    {"EDGEWGHT03", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_EDGEWGHT03},
    {"SoundOneShot", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_SOUNDONESHOT},
    {"SoundOneShotPercentage", &CTwoDimArrays::COL2DA_PERSISTENTVISUALEFFECT_SOUNDONESHOTPERCENTAGE},
};
const TwoDimArraysColumnInfo kCreatureSpeedColumns[] = {
    {"RUNRATE", &CTwoDimArrays::COL2DA_CREATURESPEED_RUNRATE},
    {"WALKRATE", &CTwoDimArrays::COL2DA_CREATURESPEED_WALKRATE},
};
// A single row still goes through an array, so LoadTable needs no special case: std::size gives 1
// and its loop runs once.
const TwoDimArraysColumnInfo kDoorTypesColumns[] = {
    {"SoundAppType", &CTwoDimArrays::COL2DA_DOORTYPES_SOUNDAPPTYPE},
};
const TwoDimArraysColumnInfo kGenericDoorsColumns[] = {
    {"SoundAppType", &CTwoDimArrays::COL2DA_GENERICDOORS_SOUNDAPPTYPE},
};
const TwoDimArraysColumnInfo kPlaceablesColumns[] = {
    {"SoundAppType", &CTwoDimArrays::COL2DA_PLACEABLES_SOUNDAPPTYPE},
    {"StrRef", &CTwoDimArrays::COL2DA_PLACEABLES_STRREF},
    {"IgnoreStaticHitcheck", &CTwoDimArrays::COL2DA_PLACEABLES_IGNORESTATICHITCHECK},
};
const TwoDimArraysColumnInfo kFootstepSoundsColumns[] = {
    {"PitchOffset", &CTwoDimArrays::COL2DA_FOOTSTEPSOUNDS_PITCHOFFSET},
    {"Rolling", &CTwoDimArrays::COL2DA_FOOTSTEPSOUNDS_ROLLING},
};
const TwoDimArraysColumnInfo kAppearanceSoundsColumns[] = {
    {"ArmorType", &CTwoDimArrays::COL2DA_APPEARANCESOUNDS_ARMORTYPE},
    {"FallDirt", &CTwoDimArrays::COL2DA_APPEARANCESOUNDS_FALLDIRT},
    {"FallHard", &CTwoDimArrays::COL2DA_APPEARANCESOUNDS_FALLHARD},
    {"FallMetal", &CTwoDimArrays::COL2DA_APPEARANCESOUNDS_FALLMETAL},
    {"FallWater", &CTwoDimArrays::COL2DA_APPEARANCESOUNDS_FALLWATER},
    {"Weapon", &CTwoDimArrays::COL2DA_APPEARANCESOUNDS_WEAPON},
};
const TwoDimArraysColumnInfo kWeaponSoundsColumns[] = {
    {"PitchOffset", &CTwoDimArrays::COL2DA_WEAPONSOUNDS_PITCHOFFSET},
};
// Fills the statics for the table named placeableobjsnds, not those of Placeables, which has its
// own list above.
const TwoDimArraysColumnInfo kPlaceableSoundsColumns[] = {
    {"ArmorType", &CTwoDimArrays::COL2DA_PLACEABLESOUNDS_ARMORTYPE},
    {"Locked", &CTwoDimArrays::COL2DA_PLACEABLESOUNDS_LOCKED},
    {"Opened", &CTwoDimArrays::COL2DA_PLACEABLESOUNDS_OPENED},
    {"Closed", &CTwoDimArrays::COL2DA_PLACEABLESOUNDS_CLOSED},
    {"Destroyed", &CTwoDimArrays::COL2DA_PLACEABLESOUNDS_DESTROYED},
};
// Most of these headers name kinds of animation, but Name and HideEquippedItems sit in the same
// list, since the loader treats all columns alike and only records where they stand.
const TwoDimArraysColumnInfo kAnimationsColumns[] = {
    {"Attack", &CTwoDimArrays::COL2DA_ANIMATIONS_ATTACK},
    {"Damage", &CTwoDimArrays::COL2DA_ANIMATIONS_DAMAGE},
    {"Dialog", &CTwoDimArrays::COL2DA_ANIMATIONS_DIALOG},
    {"Dodge", &CTwoDimArrays::COL2DA_ANIMATIONS_DODGE},
    {"FireForget", &CTwoDimArrays::COL2DA_ANIMATIONS_FIREFORGET},
    {"HideEquippedItems", &CTwoDimArrays::COL2DA_ANIMATIONS_HIDEEQUIPPEDITEMS},
    {"Looping", &CTwoDimArrays::COL2DA_ANIMATIONS_LOOPING},
    {"Name", &CTwoDimArrays::COL2DA_ANIMATIONS_NAME},
    {"Overlay", &CTwoDimArrays::COL2DA_ANIMATIONS_OVERLAY},
    {"Parry", &CTwoDimArrays::COL2DA_ANIMATIONS_PARRY},
    {"Pause", &CTwoDimArrays::COL2DA_ANIMATIONS_PAUSE},
    {"Running", &CTwoDimArrays::COL2DA_ANIMATIONS_RUNNING},
    {"Stationary", &CTwoDimArrays::COL2DA_ANIMATIONS_STATIONARY},
    {"Walking", &CTwoDimArrays::COL2DA_ANIMATIONS_WALKING},
};
const TwoDimArraysColumnInfo kPsiAdjustColumns[] = {
    {"EvilCost", &CTwoDimArrays::COL2DA_PSIADJUST_EVILCOST},
    {"GoodCost", &CTwoDimArrays::COL2DA_PSIADJUST_GOODCOST},
};
const TwoDimArraysColumnInfo kDialogAnimationsColumns[] = {
    {"Dialog", &CTwoDimArrays::COL2DA_DIALOGANIMATIONS_DIALOG},
    {"FireForget", &CTwoDimArrays::COL2DA_DIALOGANIMATIONS_FIREFORGET},
    {"Looping", &CTwoDimArrays::COL2DA_DIALOGANIMATIONS_LOOPING},
    {"Overlay", &CTwoDimArrays::COL2DA_DIALOGANIMATIONS_OVERLAY},
};
// Belongs to the last entry but one of the table list, index 81; the entry after it, aiscripts,
// has no cached columns.
const TwoDimArraysColumnInfo kAutoBalanceColumns[] = {
    {"LevelMult", &CTwoDimArrays::COL2DA_AUTOBALANCE_LEVELMULT},
};

}  // namespace

// Declared member order; each loader names its entry.
static const TwoDimArraysTableInfo kTables[] = {
    {"Appearance", &CTwoDimArrays::m_pAppearanceTable, kAppearanceColumns, std::size(kAppearanceColumns), 0},
    {"GENDER", &CTwoDimArrays::m_pGenderTable, kGenderColumns, std::size(kGenderColumns), 0},
    {"SURFACEMAT", &CTwoDimArrays::m_pSurfaceMaterialTable, kSurfaceMaterialColumns,
     std::size(kSurfaceMaterialColumns), 0},
    {"visualeffects", &CTwoDimArrays::m_pVisualEffectTable, kVisualEffectColumns,
     std::size(kVisualEffectColumns), 0},
    {"VFX_Persistent", &CTwoDimArrays::m_pPersistentVisualEffectTable, kPersistentVisualEffectColumns,
     std::size(kPersistentVisualEffectColumns), 0},
    {"CreatureSpeed", &CTwoDimArrays::m_pCreatureSpeedTable, kCreatureSpeedColumns,
     std::size(kCreatureSpeedColumns), 0},
    {"DoorTypes", &CTwoDimArrays::m_pDoorTypesTable, kDoorTypesColumns, std::size(kDoorTypesColumns), 0},
    {"GenericDoors", &CTwoDimArrays::m_pGenericDoorsTable, kGenericDoorsColumns,
     std::size(kGenericDoorsColumns), 0},
    {"Placeables", &CTwoDimArrays::m_pPlaceablesTable, kPlaceablesColumns, std::size(kPlaceablesColumns), 0},
    {"Loadscreens", &CTwoDimArrays::m_pAreaTransitionTable, nullptr, 0, 0},
    {"IPRP_MeleeCost", &CTwoDimArrays::m_pIPRPMeleeTable, nullptr, 0, 0},
    {"ItemPropDef", &CTwoDimArrays::m_pItemPropDefTable, nullptr, 0, 0},
    {"Portraits", &CTwoDimArrays::m_pPortraitTable, nullptr, 0, 0},
    {"IPRP_DAMAGECOST", &CTwoDimArrays::m_pIPRPDamageTable, nullptr, 0, 0},
    {"Traps", &CTwoDimArrays::m_pTrapsTable, nullptr, 0, 0},
    {"LightColor", &CTwoDimArrays::m_pLightColorTable, nullptr, 0, 0},
    {"cursors", &CTwoDimArrays::m_pCursorTable, nullptr, 0, 0},
    {"AmbientMusic", &CTwoDimArrays::m_pAmbientMusicTable, nullptr, 0, 0},
    {"AmbientSound", &CTwoDimArrays::m_pAmbientSoundTable, nullptr, 0, 0},
    {"FootstepSounds", &CTwoDimArrays::m_pFootstepSoundsTable, kFootstepSoundsColumns,
     std::size(kFootstepSoundsColumns), 0},
    {"AppearanceSndSet", &CTwoDimArrays::m_pAppearanceSoundsTable, kAppearanceSoundsColumns,
     std::size(kAppearanceSoundsColumns), 0},
    {"WeaponSounds", &CTwoDimArrays::m_pWeaponSoundsTable, kWeaponSoundsColumns,
     std::size(kWeaponSoundsColumns), 0},
    {"AmmunitionTypes", &CTwoDimArrays::m_pAmmunitionTypesTable, nullptr, 0, 0},
    {"keymap", &CTwoDimArrays::m_pKeymapTable, nullptr, 0, 0},
    {"BindableKeys", &CTwoDimArrays::m_pBindableKeyTable, nullptr, 0, 0},
    {"placeableobjsnds", &CTwoDimArrays::m_pPlaceableSoundsTable, kPlaceableSoundsColumns,
     std::size(kPlaceableSoundsColumns), 0},
    {"CameraStyle", &CTwoDimArrays::m_pCameraStyleTable, nullptr, 0, 0},
    {"tutorial", &CTwoDimArrays::m_pTutorialTable, nullptr, 0, 0},
    {"difficultyopt", &CTwoDimArrays::m_pDifficultyOptionsTable, nullptr, 0, 0},
    {"gamma", &CTwoDimArrays::m_pGammaTable, nullptr, 0, 0},
    {"StateScripts", &CTwoDimArrays::m_pStateScriptsTable, nullptr, 0, 0},
    {"poison", &CTwoDimArrays::m_pPoisonTable, nullptr, 0, 0},
    {"disease", &CTwoDimArrays::m_pDiseaseTable, nullptr, 0, 0},
    {"RepAdjust", &CTwoDimArrays::m_pRepAdjustmentsTable, nullptr, 0, 0},
    {"FractionalCR", &CTwoDimArrays::m_pFractionalCRTable, nullptr, 0, 0},
    {"EncDifficulty", &CTwoDimArrays::m_pEncounterDifficultyTable, nullptr, 0, 0},
    {"ExcitedDuration", &CTwoDimArrays::m_pExcitedDurationTable, nullptr, 0, 0},
    {"Regeneration", &CTwoDimArrays::m_pRegenerationTable, nullptr, 0, 0},
    {"XPTable", &CTwoDimArrays::m_pXpBaseTable, nullptr, 0, 0},
    {"IPRP_MONSTCOST", &CTwoDimArrays::m_pIPRPMonsterDamageTable, nullptr, 0, 0},
    {"IPRP_BONUSCOST", &CTwoDimArrays::m_pIPRPBonusCostTable, nullptr, 0, 0},
    {"IPRP_SRCOST", &CTwoDimArrays::m_pIPRPSRCostTable, nullptr, 0, 0},
    {"IPRP_NEG5COST", &CTwoDimArrays::m_pIPRPNeg5CostTable, nullptr, 0, 0},
    {"Ranges", &CTwoDimArrays::m_pRangesTable, nullptr, 0, 0},
    {"IPRP_ONHIT", &CTwoDimArrays::m_pOnHitTable, nullptr, 0, 0},
    {"IPRP_ONHITDUR", &CTwoDimArrays::m_pOnHitDurationTable, nullptr, 0, 0},
    {"DamageHitVisual", &CTwoDimArrays::m_pDamageHitVisualTable, nullptr, 0, 0},
    {"Animations", &CTwoDimArrays::m_pAnimationsTable, kAnimationsColumns, std::size(kAnimationsColumns), 0},
    {"bodybag", &CTwoDimArrays::m_pBodyBagTable, nullptr, 0, 0},
    {"PsiAdjust", &CTwoDimArrays::m_pPsiAdjustTable, kPsiAdjustColumns, std::size(kPsiAdjustColumns), 0},
    {"GameEffects", &CTwoDimArrays::m_pGameEffectsTable, nullptr, 0, 0},
    {"Repute", &CTwoDimArrays::m_pReputeTable, nullptr, 0, 0},
    {"WeaponDischarge", &CTwoDimArrays::m_pWeaponDischargeTable, nullptr, 0, 0},
    {"AutomechDischarge", &CTwoDimArrays::m_pAutomechDischargeTable, nullptr, 0, 0},
    {"Plot", &CTwoDimArrays::m_pPlotXPTable, nullptr, 0, 0},
    {"CombatAnimations", &CTwoDimArrays::m_pCombatAnimationsTable, nullptr, 0, 0},
    {"DialogAnimations", &CTwoDimArrays::m_pDialogAnimationsTable, kDialogAnimationsColumns,
     std::size(kDialogAnimationsColumns), 0},
    {"NPC", &CTwoDimArrays::m_pNPCTable, nullptr, 0, 0},
    {"Spells", &CTwoDimArrays::m_pSpellsTable, nullptr, 0, 0},
    {"Feat", &CTwoDimArrays::m_pFeatTable, nullptr, 0, 0},
    {"Formations", &CTwoDimArrays::m_pFormationsTable, nullptr, 0, 0},
    {"GrenadeSND", &CTwoDimArrays::m_pGrenadeSoundTable, nullptr, 0, 0},
    {"Planetary", &CTwoDimArrays::m_pPlanetaryTable, nullptr, 0, 0},
    {"FeedBackText", &CTwoDimArrays::m_pFeedBackTextTable, nullptr, 0, 0},
    {"PsiShields", &CTwoDimArrays::m_pPsiShieldsTable, nullptr, 0, 0},
    {"Heads", &CTwoDimArrays::m_pHeadsTable, nullptr, 0, 0},
    {"ItemValue", &CTwoDimArrays::m_pItemValuesTable, nullptr, 0, 0},
    {"VideoEffects", &CTwoDimArrays::m_pVideoEffectsTable, nullptr, 0, 0},
    {"Movies", &CTwoDimArrays::m_pMoviesTable, nullptr, 0, 0},
    {"EffectIcon", &CTwoDimArrays::m_pEffectIconTable, nullptr, 0, 1},
    {"removefxondeath", &CTwoDimArrays::m_pRemoveFXOnDeathTable, nullptr, 0, 1},
    {"TexPacks", &CTwoDimArrays::m_pTexPacksTable, nullptr, 0, 1},
    {"Subrace", &CTwoDimArrays::m_pSubraceTable, nullptr, 0, 0},
    {"IPRP_PC", &CTwoDimArrays::m_pIPRPPCTable, nullptr, 0, 0},
    {"Influence", &CTwoDimArrays::m_pInfluenceTable, nullptr, 0, 0},
    {"ItemCreate", &CTwoDimArrays::m_pItemCreateTable, nullptr, 0, 0},
    {"ChemicalCreate", &CTwoDimArrays::m_pChemicalCreateTable, nullptr, 0, 0},
    {"SkimmerUpgrade", &CTwoDimArrays::m_pSkimmerUpgradeTable, nullptr, 0, 0},
    {"MusicTable", &CTwoDimArrays::m_pMusicTable, nullptr, 0, 0},
    {"AlienVO", &CTwoDimArrays::m_pAlienVOTable, nullptr, 0, 0},
    {"Emotion", &CTwoDimArrays::m_pEmotionTable, nullptr, 0, 0},
    {"AutoBalance", &CTwoDimArrays::m_pAutoBalanceTable, kAutoBalanceColumns, std::size(kAutoBalanceColumns), 0},
    {"aiscripts", &CTwoDimArrays::m_pAIScriptsTable, nullptr, 0, 0},
};

// Tells whether a name belongs to a table in the static list and gives the headers cached for it.
// Nothing here looks at whether the table is in memory, so the answer is the same before a load
// and after an unload. For example, "appearance" matches the entry "Appearance" and yields 28
// headers, while "IPRP_COSTTABLE" yields 0, because the item-property lists aren't entries of the
// static list.
int CTwoDimArrays::GetLoadedTable(const char* name, std::vector<const char*>* columns) {
    // Cleared before the search, so a caller that reuses a vector gets an empty one for an unknown
    // name instead of the headers of an earlier query. The pointer must not be null.
    columns->clear();
    for (const TwoDimArraysTableInfo& info : kTables) {
        // strcasecmp returns 0 for equal strings, and the letter case of the entries is mixed
        // ("GENDER", "visualeffects"), so callers needn't know the exact spelling.
        if (strcasecmp(info.name, name) == 0) {
            for (size_t i = 0; i < info.columnCount; ++i) {
                // Stores the pointer itself, not a copy. The names are string literals, which live
                // as long as the program, so the vector stays usable after this object is gone.
                columns->push_back(info.columns[i].name);
            }
            // Also reached for tables without cached columns, such as "Traps", where the vector
            // stays empty. The return value, not the size of the vector, tells a known table from
            // an unknown one.
            return 1;
        }
    }
    // An unknown name gives 0 and leaves the vector empty.
    return 0;
}

// This and the loaders below are thin wrappers that pick an entry of kTables by its number. The
// numbers are written out, so an entry inserted in the middle of kTables shifts all later ones and
// makes their loaders fill the wrong members without a compile error. Add new entries at the end,
// or renumber every loader after the insertion. Each loader returns what LoadTable returns: 1 when
// loaded, 0 when not.
int CTwoDimArrays::Load2DArrays_Appearance() {
    return LoadTable(kTables[0]);
}
int CTwoDimArrays::Load2DArrays_Gender() {
    return LoadTable(kTables[1]);
}
int CTwoDimArrays::Load2DArrays_SurfaceMaterial() {
    return LoadTable(kTables[2]);
}
int CTwoDimArrays::Load2DArrays_VisualEffect() {
    return LoadTable(kTables[3]);
}
int CTwoDimArrays::Load2DArrays_PersistentVisualEffect() {
    return LoadTable(kTables[4]);
}
int CTwoDimArrays::Load2DArrays_CreatureSpeed() {
    return LoadTable(kTables[5]);
}
int CTwoDimArrays::Load2DArrays_DoorTypes() {
    return LoadTable(kTables[6]);
}
int CTwoDimArrays::Load2DArrays_GenericDoors() {
    return LoadTable(kTables[7]);
}
int CTwoDimArrays::Load2DArrays_Placeables() {
    return LoadTable(kTables[8]);
}
// Entry 9 opens the resource Loadscreens; the member and the loader use another name for it.
int CTwoDimArrays::Load2DArrays_AreaTransition() {
    return LoadTable(kTables[9]);
}
int CTwoDimArrays::Load2DArrays_IPRPMelee() {
    return LoadTable(kTables[10]);
}
int CTwoDimArrays::Load2DArrays_ItemPropDef() {
    return LoadTable(kTables[11]);
}
int CTwoDimArrays::Load2DArrays_Portrait() {
    return LoadTable(kTables[12]);
}
int CTwoDimArrays::Load2DArrays_IPRPDamage() {
    return LoadTable(kTables[13]);
}
int CTwoDimArrays::Load2DArrays_Traps() {
    return LoadTable(kTables[14]);
}
int CTwoDimArrays::Load2DArrays_LightColor() {
    return LoadTable(kTables[15]);
}
int CTwoDimArrays::Load2DArrays_Cursor() {
    return LoadTable(kTables[16]);
}
int CTwoDimArrays::Load2DArrays_AmbientMusic() {
    return LoadTable(kTables[17]);
}
int CTwoDimArrays::Load2DArrays_AmbientSound() {
    return LoadTable(kTables[18]);
}
int CTwoDimArrays::Load2DArrays_FootstepSounds() {
    return LoadTable(kTables[19]);
}
// Entry 20 opens AppearanceSndSet and also fills the sound columns cached for it; it is separate
// from entry 0, the appearance table itself.
int CTwoDimArrays::Load2DArrays_AppearanceSounds() {
    return LoadTable(kTables[20]);
}
int CTwoDimArrays::Load2DArrays_WeaponSounds() {
    return LoadTable(kTables[21]);
}
int CTwoDimArrays::Load2DArrays_AmmunitionTypes() {
    return LoadTable(kTables[22]);
}
int CTwoDimArrays::Load2DArrays_Keymap() {
    return LoadTable(kTables[23]);
}
int CTwoDimArrays::Load2DArrays_BindableKey() {
    return LoadTable(kTables[24]);
}
// Entry 25 opens placeableobjsnds, while entry 8 is the table of the placeables themselves.
int CTwoDimArrays::Load2DArrays_PlaceableSounds() {
    return LoadTable(kTables[25]);
}
int CTwoDimArrays::Load2DArrays_CameraStyle() {
    return LoadTable(kTables[26]);
}
int CTwoDimArrays::Load2DArrays_Tutorial() {
    return LoadTable(kTables[27]);
}
int CTwoDimArrays::Load2DArrays_DifficultyOptions() {
    return LoadTable(kTables[28]);
}
int CTwoDimArrays::Load2DArrays_Gamma() {
    return LoadTable(kTables[29]);
}
int CTwoDimArrays::Load2DArrays_StateScripts() {
    return LoadTable(kTables[30]);
}
int CTwoDimArrays::Load2DArrays_Poison() {
    return LoadTable(kTables[31]);
}
int CTwoDimArrays::Load2DArrays_Disease() {
    return LoadTable(kTables[32]);
}
int CTwoDimArrays::Load2DArrays_RepAdjustments() {
    return LoadTable(kTables[33]);
}
int CTwoDimArrays::Load2DArrays_FractionalCR() {
    return LoadTable(kTables[34]);
}
int CTwoDimArrays::Load2DArrays_EncounterDifficulty() {
    return LoadTable(kTables[35]);
}
int CTwoDimArrays::Load2DArrays_ExcitedDuration() {
    return LoadTable(kTables[36]);
}
int CTwoDimArrays::Load2DArrays_Regeneration() {
    return LoadTable(kTables[37]);
}
// Entry 38 opens the resource XPTable, and entry 54, loaded further down, opens Plot; both end up
// in members with XP in their names.
int CTwoDimArrays::Load2DArrays_XpBase() {
    return LoadTable(kTables[38]);
}
int CTwoDimArrays::Load2DArrays_IPRPMonsterDamage() {
    return LoadTable(kTables[39]);
}
int CTwoDimArrays::Load2DArrays_IPRPBonusCost() {
    return LoadTable(kTables[40]);
}
int CTwoDimArrays::Load2DArrays_IPRPSRCost() {
    return LoadTable(kTables[41]);
}
int CTwoDimArrays::Load2DArrays_IPRPNeg5Cost() {
    return LoadTable(kTables[42]);
}
int CTwoDimArrays::Load2DArrays_Ranges() {
    return LoadTable(kTables[43]);
}
int CTwoDimArrays::Load2DArrays_OnHit() {
    return LoadTable(kTables[44]);
}
int CTwoDimArrays::Load2DArrays_OnHitDuration() {
    return LoadTable(kTables[45]);
}
int CTwoDimArrays::Load2DArrays_DamageHitVisual() {
    return LoadTable(kTables[46]);
}
// Entry 47 is one of the few in this stretch with cached columns, so a reload here also rewrites
// the shared animation column positions.
int CTwoDimArrays::Load2DArrays_Animations() {
    return LoadTable(kTables[47]);
}
int CTwoDimArrays::Load2DArrays_BodyBag() {
    return LoadTable(kTables[48]);
}
int CTwoDimArrays::Load2DArrays_PsiAdjust() {
    return LoadTable(kTables[49]);
}
int CTwoDimArrays::Load2DArrays_GameEffects() {
    return LoadTable(kTables[50]);
}
int CTwoDimArrays::Load2DArrays_Repute() {
    return LoadTable(kTables[51]);
}
int CTwoDimArrays::Load2DArrays_WeaponDischarge() {
    return LoadTable(kTables[52]);
}
int CTwoDimArrays::Load2DArrays_AutomechDischarge() {
    return LoadTable(kTables[53]);
}
int CTwoDimArrays::Load2DArrays_PlotXP() {
    return LoadTable(kTables[54]);
}
int CTwoDimArrays::Load2DArrays_CombatAnimations() {
    return LoadTable(kTables[55]);
}
int CTwoDimArrays::Load2DArrays_DialogAnimations() {
    return LoadTable(kTables[56]);
}
int CTwoDimArrays::Load2DArrays_NPC() {
    return LoadTable(kTables[57]);
}
int CTwoDimArrays::Load2DArrays_Spells() {
    return LoadTable(kTables[58]);
}
int CTwoDimArrays::Load2DArrays_Feat() {
    return LoadTable(kTables[59]);
}
int CTwoDimArrays::Load2DArrays_Formations() {
    return LoadTable(kTables[60]);
}
int CTwoDimArrays::Load2DArrays_GrenadeSound() {
    return LoadTable(kTables[61]);
}
int CTwoDimArrays::Load2DArrays_Planetary() {
    return LoadTable(kTables[62]);
}
int CTwoDimArrays::Load2DArrays_FeedBackText() {
    return LoadTable(kTables[63]);
}
int CTwoDimArrays::Load2DArrays_PsiShields() {
    return LoadTable(kTables[64]);
}
int CTwoDimArrays::Load2DArrays_Heads() {
    return LoadTable(kTables[65]);
}
int CTwoDimArrays::Load2DArrays_ItemValues() {
    return LoadTable(kTables[66]);
}
int CTwoDimArrays::Load2DArrays_VideoEffects() {
    return LoadTable(kTables[67]);
}
int CTwoDimArrays::Load2DArrays_Movies() {
    return LoadTable(kTables[68]);
}
// Entries 69 to 71 are the ones with destroyOnFailure set. When one of them can't be loaded its
// member is null afterwards, so a null check is enough for its users; for the other entries a
// failed load leaves an object behind.
int CTwoDimArrays::Load2DArrays_EffectIcon() {
    return LoadTable(kTables[69]);
}
int CTwoDimArrays::Load2DArrays_RemoveFXOnDeath() {
    return LoadTable(kTables[70]);
}
int CTwoDimArrays::Load2DArrays_TexPacks() {
    return LoadTable(kTables[71]);
}
// From entry 72 on destroyOnFailure is 0 again, so a failed load leaves a C2DA object without a
// successful load in the member.
int CTwoDimArrays::Load2DArrays_Subrace() {
    return LoadTable(kTables[72]);
}
int CTwoDimArrays::Load2DArrays_IPRPPC() {
    return LoadTable(kTables[73]);
}
int CTwoDimArrays::Load2DArrays_Influence() {
    return LoadTable(kTables[74]);
}
int CTwoDimArrays::Load2DArrays_ItemCreate() {
    return LoadTable(kTables[75]);
}
int CTwoDimArrays::Load2DArrays_ChemicalCreate() {
    return LoadTable(kTables[76]);
}
int CTwoDimArrays::Load2DArrays_SkimmerUpgrade() {
    return LoadTable(kTables[77]);
}
int CTwoDimArrays::Load2DArrays_Music() {
    return LoadTable(kTables[78]);
}
int CTwoDimArrays::Load2DArrays_AlienVO() {
    return LoadTable(kTables[79]);
}
int CTwoDimArrays::Load2DArrays_Emotion() {
    return LoadTable(kTables[80]);
}
int CTwoDimArrays::Load2DArrays_AutoBalance() {
    return LoadTable(kTables[81]);
}
// Entry 82 is the last in kTables, yet kLoadOrder runs it as the 31st step, right after the gamma
// table. Position in kTables and time of loading are independent of each other.
int CTwoDimArrays::Load2DArrays_AIScripts() {
    return LoadTable(kTables[82]);
}

// Load-step order: shared tables, client tables (the AI scripts table last among them), server tables.
static const CTwoDimArrays::Loader kLoadOrder[] = {
    &CTwoDimArrays::Load2DArrays_Appearance,
    &CTwoDimArrays::Load2DArrays_Gender,
    &CTwoDimArrays::Load2DArrays_SurfaceMaterial,
    &CTwoDimArrays::Load2DArrays_VisualEffect,
    &CTwoDimArrays::Load2DArrays_PersistentVisualEffect,
    &CTwoDimArrays::Load2DArrays_CreatureSpeed,
    &CTwoDimArrays::Load2DArrays_DoorTypes,
    &CTwoDimArrays::Load2DArrays_GenericDoors,
    &CTwoDimArrays::Load2DArrays_Placeables,
    &CTwoDimArrays::Load2DArrays_AreaTransition,
    &CTwoDimArrays::Load2DArrays_IPRPMelee,
    &CTwoDimArrays::Load2DArrays_ItemPropDef,
    &CTwoDimArrays::Load2DArrays_Portrait,
    &CTwoDimArrays::Load2DArrays_IPRPDamage,
    &CTwoDimArrays::Load2DArrays_Traps,
    &CTwoDimArrays::Load2DArrays_LightColor,
    &CTwoDimArrays::Load2DArrays_Cursor,
    &CTwoDimArrays::Load2DArrays_AmbientMusic,
    &CTwoDimArrays::Load2DArrays_AmbientSound,
    &CTwoDimArrays::Load2DArrays_FootstepSounds,
    &CTwoDimArrays::Load2DArrays_AppearanceSounds,
    &CTwoDimArrays::Load2DArrays_WeaponSounds,
    &CTwoDimArrays::Load2DArrays_AmmunitionTypes,
    &CTwoDimArrays::Load2DArrays_Keymap,
    &CTwoDimArrays::Load2DArrays_BindableKey,
    &CTwoDimArrays::Load2DArrays_PlaceableSounds,
    &CTwoDimArrays::Load2DArrays_CameraStyle,
    &CTwoDimArrays::Load2DArrays_Tutorial,
    &CTwoDimArrays::Load2DArrays_DifficultyOptions,
    &CTwoDimArrays::Load2DArrays_Gamma,
    &CTwoDimArrays::Load2DArrays_AIScripts,
    &CTwoDimArrays::Load2DArrays_StateScripts,
    &CTwoDimArrays::Load2DArrays_Poison,
    &CTwoDimArrays::Load2DArrays_Disease,
    &CTwoDimArrays::Load2DArrays_RepAdjustments,
    &CTwoDimArrays::Load2DArrays_FractionalCR,
    &CTwoDimArrays::Load2DArrays_EncounterDifficulty,
    &CTwoDimArrays::Load2DArrays_ExcitedDuration,
    &CTwoDimArrays::Load2DArrays_Regeneration,
    &CTwoDimArrays::Load2DArrays_XpBase,
    &CTwoDimArrays::Load2DArrays_IPRPMonsterDamage,
    &CTwoDimArrays::Load2DArrays_IPRPBonusCost,
    &CTwoDimArrays::Load2DArrays_IPRPSRCost,
    &CTwoDimArrays::Load2DArrays_IPRPNeg5Cost,
    &CTwoDimArrays::Load2DArrays_Ranges,
    &CTwoDimArrays::Load2DArrays_OnHit,
    &CTwoDimArrays::Load2DArrays_OnHitDuration,
    &CTwoDimArrays::Load2DArrays_DamageHitVisual,
    &CTwoDimArrays::Load2DArrays_Animations,
    &CTwoDimArrays::Load2DArrays_BodyBag,
    &CTwoDimArrays::Load2DArrays_PsiAdjust,
    &CTwoDimArrays::Load2DArrays_GameEffects,
    &CTwoDimArrays::Load2DArrays_Repute,
    &CTwoDimArrays::Load2DArrays_WeaponDischarge,
    &CTwoDimArrays::Load2DArrays_AutomechDischarge,
    &CTwoDimArrays::Load2DArrays_PlotXP,
    &CTwoDimArrays::Load2DArrays_CombatAnimations,
    &CTwoDimArrays::Load2DArrays_DialogAnimations,
    &CTwoDimArrays::Load2DArrays_NPC,
    &CTwoDimArrays::Load2DArrays_Spells,
    &CTwoDimArrays::Load2DArrays_Feat,
    &CTwoDimArrays::Load2DArrays_Formations,
    &CTwoDimArrays::Load2DArrays_GrenadeSound,
    &CTwoDimArrays::Load2DArrays_Planetary,
    &CTwoDimArrays::Load2DArrays_FeedBackText,
    &CTwoDimArrays::Load2DArrays_PsiShields,
    &CTwoDimArrays::Load2DArrays_Heads,
    &CTwoDimArrays::Load2DArrays_ItemValues,
    &CTwoDimArrays::Load2DArrays_VideoEffects,
    &CTwoDimArrays::Load2DArrays_Movies,
    &CTwoDimArrays::Load2DArrays_EffectIcon,
    &CTwoDimArrays::Load2DArrays_RemoveFXOnDeath,
    &CTwoDimArrays::Load2DArrays_TexPacks,
    &CTwoDimArrays::Load2DArrays_Subrace,
    &CTwoDimArrays::Load2DArrays_IPRPPC,
    &CTwoDimArrays::Load2DArrays_Influence,
    &CTwoDimArrays::Load2DArrays_ItemCreate,
    &CTwoDimArrays::Load2DArrays_ChemicalCreate,
    &CTwoDimArrays::Load2DArrays_SkimmerUpgrade,
    &CTwoDimArrays::Load2DArrays_Music,
    &CTwoDimArrays::Load2DArrays_AlienVO,
    &CTwoDimArrays::Load2DArrays_Emotion,
    &CTwoDimArrays::Load2DArrays_AutoBalance,
};

// The item-property lists are set by hand because they aren't part of the static table list. No
// table is read here; that waits for Load2DArrays or for a single loader.
CTwoDimArrays::CTwoDimArrays()
    : m_pIPRPCostTables(nullptr),
      m_nNumIPRPCostTables(0),
      m_pIPRPParamTables(nullptr),
      m_nNumIPRPParamTables(0) {
    // Every table member has to be null before the first load, because LoadTable deletes whatever
    // the member holds and UnLoad2DArrays frees whatever isn't null. An indeterminate pointer
    // would be deleted as if it were a table.
    for (const TwoDimArraysTableInfo& info : kTables) {
        this->*info.member = nullptr;
    }
}

// This object owns its tables and lists, so pointers taken from its members or from the two
// getters must not be used after it is destroyed.
CTwoDimArrays::~CTwoDimArrays() {
    UnLoad2DArrays();
}

// Loads everything and returns 1 only if every loader in kLoadOrder succeeded. On failure it keeps
// what was loaded so far; the caller can free that with UnLoad2DArrays, or the destructor will. It
// may be called again on a loaded object, since each step frees its earlier contents before
// reading anew.
int CTwoDimArrays::Load2DArrays() {
    // The results of both list loads are dropped, so a missing list or sub-table doesn't stop the
    // load and doesn't show in the return value. Users of the lists find out through a null from
    // GetIPRPCostTable or GetIPRPParamTable.
    LoadIPRPCostTables();
    LoadIPRPParamTables();
    for (Loader loader : kLoadOrder) {
        // The first failure ends the run and later tables aren't tried. If the gamma table fails,
        // for example, the AI scripts table and all tables after it stay null on a first load, or
        // keep their earlier contents on a reload. This holds for the destroyOnFailure tables too:
        // the flag changes what the member holds, not whether the load goes on.
        if ((this->*loader)() == 0) {
            return 0;
        }
    }
    return 1;
}

// Frees the lists and every table and leaves all members null, so a second call, such as the one
// from the destructor after an explicit unload, finds nothing to do. It returns 1 in every case.
// The static column positions keep their last values.
int CTwoDimArrays::UnLoad2DArrays() {
    UnLoadIPRPCostTables();
    UnLoadIPRPParamTables();
    for (const TwoDimArraysTableInfo& info : kTables) {
        // A reference to the member, not a copy of the pointer, so the assignment of null below
        // reaches the object. With a copy the member would go on pointing at freed memory.
        C2DA*& table = this->*info.member;
        // Null for tables that were never reached by a load and for destroyOnFailure tables that
        // failed. A table that failed without that flag isn't null and is released here like a
        // loaded one.
        if (table != nullptr) {
            // The contents are released before the object that holds them; after the delete there
            // would be no object left to call.
            table->Unload2DArray();
            delete table;
            table = nullptr;
        }
    }
    return 1;
}

// Replaces one table and refreshes its cached columns. It works from the entry alone, which is why
// the loaders above need only an index. After a 0 the member is null if destroyOnFailure is set,
// and otherwise holds an object whose load failed, so callers should go by the return value and
// not by a null check.
int CTwoDimArrays::LoadTable(const TwoDimArraysTableInfo& info) {
    C2DA*& table = this->*info.member;
    // Deleting null does nothing, so the first load needs no test. On a reload the old table is
    // gone from here on even if the new one fails, and pointers to it that others have kept become
    // invalid.
    delete table;
    table = new C2DA(CResRef(info.name), 0);
    if (table->Load2DArray() == 0) {
        if (info.destroyOnFailure) {
            // Both steps are needed: the delete frees the new object, and the null keeps the next
            // load or unload from deleting it a second time.
            delete table;
            table = nullptr;
        }
        // Leaves before the column loop, so the statics keep the positions from an earlier load,
        // or -1 if there was none.
        return 0;
    }
    // Positions can be looked up only once the table is in memory, so this follows the load. They
    // are looked up again on each load because a replaced table may have its columns in another
    // order. For tables without cached columns the count is 0 and the loop is skipped.
    for (size_t i = 0; i < info.columnCount; ++i) {
        *info.columns[i].index = table->GetColumnIndex(info.columns[i].name);
    }
    return 1;
}

// Frees the old list first, because LoadIPRPList overwrites the list pointer without freeing it.
// Emptying first also means that a list table that can't be read leaves a null list and a count of
// 0, not the previous tables.
int CTwoDimArrays::LoadIPRPCostTables() {
    UnLoadIPRPCostTables();
    return LoadIPRPList("IPRP_COSTTABLE", "Name", &m_pIPRPCostTables, &m_nNumIPRPCostTables);
}

// Follows the same order as the cost list but reads the resource names from the column
// TableResRef, where the cost list uses Name.
int CTwoDimArrays::LoadIPRPParamTables() {
    UnLoadIPRPParamTables();
    return LoadIPRPList("IPRP_PARAMTABLE", "TableResRef", &m_pIPRPParamTables, &m_nNumIPRPParamTables);
}

// Builds an array of tables from a table of names: row i of the list table names the table put in
// slot i, so slot numbers are row numbers. The caller must have emptied *list and *count
// beforehand. A 0 can mean two things: the list table itself failed and nothing was allocated, or
// one of the named tables failed and the array is filled only in part.
int CTwoDimArrays::LoadIPRPList(const char* listName, const char* nameColumn, C2DA*** list, uint8_t* count) {
    // The list table is needed only while this method runs, so it is a local; the tables it names
    // outlive it in the array.
    C2DA names(CResRef(listName), 0);
    // Returns before *list and *count are written, so they keep the empty state the caller gave
    // them.
    if (names.Load2DArray() == 0) {
        return 0;
    }
    int rows = names.GetNumRows();
    // The count is stored in a uint8_t, which holds at most 255. Without the limit, 256 rows would
    // be stored as 0 and 300 as 44, and the unload loop would then free only that many tables and
    // leak the rest.
    if (rows > 255) {
        // Builds the file name for the message, such as iprp_costtable.2da for IPRP_COSTTABLE.
        // Adding a std::string makes the whole a std::string that owns its characters, so the text
        // no longer depends on the temporary CQelString when it is passed on below.
        const std::string file = CQelString(listName).LowerCase().CStr() + std::string(".2da");
        // Rows 0 to 254 are kept, so row 255 is the first one left out. This only warns; the load
        // goes on with the shortened list.
        CQelDebug::DataWarning(__LINE__, __FILE__, file.c_str(), "row 255",
                               "the list of item-property tables has more than 255 rows; the rest is not used");
        rows = 255;
    }
    *count = static_cast<uint8_t>(rows);
    *list = new C2DA*[rows];
    // All slots are nulled before any table is loaded, because new[] leaves raw pointers unset and
    // the loop below may stop early. The unload and the getters rely on a slot being either null
    // or a real object. With 0 rows the array is allocated but empty, and the count of 0 keeps
    // every index out.
    for (int i = 0; i < rows; ++i) {
        (*list)[i] = nullptr;
    }
    // Stays 1 for an empty list, since no named table can fail then.
    int result = 1;
    // With 5 rows where the table of row 2 fails, slots 0 and 1 hold loaded tables, slot 2 holds
    // an object whose load failed, slots 3 and 4 stay null, and the count is still 5. The unload
    // depends on that full count to reach every slot that was filled.
    for (int i = 0; i < rows; ++i) {
        // Declared inside the loop, so each row starts with a fresh string and can't carry over
        // the name of the row before.
        CQelString name;
        names.GetCQelStringEntry(i, CQelString(nameColumn), &name);
        (*list)[i] = new C2DA(CResRef(name), 0);
        // The object is already in its slot when its load is tried, so even a failed one is owned
        // by the array and freed with it.
        if ((*list)[i]->Load2DArray() == 0) {
            result = 0;
            // Leaves the loop instead of returning, so the list table is still unloaded below.
            break;
        }
    }
    // Reached after success and after a failed sub-table alike; the names have been used by now,
    // and the sub-tables in the array don't go away with it.
    names.Unload2DArray();
    return result;
}

// Returns 1 whether or not there was a list to free, in line with UnLoad2DArrays.
int CTwoDimArrays::UnLoadIPRPCostTables() {
    UnLoadIPRPList(&m_pIPRPCostTables, &m_nNumIPRPCostTables);
    return 1;
}

// Touches only the parameter list; the cost list has its own pointer and count, so either can be
// reloaded without the other.
int CTwoDimArrays::UnLoadIPRPParamTables() {
    UnLoadIPRPList(&m_pIPRPParamTables, &m_nNumIPRPParamTables);
    return 1;
}

// Takes the addresses of the pointer and the count so that it can reset both in the object. The
// two must change together: the count is the only record of how long the array is, and it has to
// keep its value until the loop is done.
void CTwoDimArrays::UnLoadIPRPList(C2DA*** list, uint8_t* count) {
    if (*list != nullptr) {
        // The index is an int compared with the 8-bit count, so a full list of 255 ends normally.
        for (int i = 0; i < *count; ++i) {
            // Slots after a failed table are null, and calling Unload2DArray through them would be
            // undefined, so the test is needed even though delete alone accepts null.
            if ((*list)[i] != nullptr) {
                (*list)[i]->Unload2DArray();
                // Frees one table object; the array that held the pointer is a separate allocation
                // and is released after the loop.
                delete (*list)[i];
            }
        }
        // The array came from new[], so it needs delete[], which releases only the pointers in it.
        // The list is then set to null, so a repeated unload skips this block.
        delete[] * list;
        *list = nullptr;
    }
    *count = 0;
}

// The index is the row of IPRP_COSTTABLE that named the table. The result stays owned by this
// object and is valid until the lists are unloaded or reloaded.
C2DA* CTwoDimArrays::GetIPRPCostTable(uint8_t index) const {
    // Covers both no list at all and an index past its end. With 20 tables, 19 is the last valid
    // index and 20 gives null.
    if (m_pIPRPCostTables == nullptr || index >= m_nNumIPRPCostTables) {
        return nullptr;
    }
    // Can itself be null, for a slot that was never reached because an earlier table failed, so
    // callers have to test the result even for an index in range.
    return m_pIPRPCostTables[index];
}

// Works on the rows of IPRP_PARAMTABLE; an index for one list says nothing about the other, as
// each has its own length and order.
C2DA* CTwoDimArrays::GetIPRPParamTable(uint8_t index) const {
    if (m_pIPRPParamTables == nullptr || index >= m_nNumIPRPParamTables) {
        return nullptr;
    }
    // As with the cost tables, a slot behind a failed load comes back as null, and the slot that
    // failed comes back as an object without a successful load.
    return m_pIPRPParamTables[index];
}
