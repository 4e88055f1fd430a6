// Seeds for the mini-game area fuzz target: a race with an enemy and an
// obstacle's scripts, and a turret game.
#include <string>

#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// Gun banks under the ids (one aiming when aiming is set), the last id
// beyond the bound.
void GunBanks(CResGFF& gff, CResStruct& follower, int aiming) {
    CResList list;
    gff.AddList(&list, &follower, "Gun_Banks");
    // Id 2 comes twice and 0 follows it, so the loader meets both a repeated id and ids out of
    // ascending order. 300 does not fit in a byte, so reading it as anything narrower than the
    // DWORD written here would turn it into 44.
    for (uint32_t id : {2u, 0u, 2u, 300u}) {
        CResStruct entry;
        gff.AddListElement(&entry, &list, 0);
        gff.WriteFieldDWORD(&entry, id, "BankID");
        gff.WriteFieldCResRef(&entry, CResRef("mg_gun"), "Gun_Model");
        gff.WriteFieldCResRef(&entry, CResRef("mg_fire"), "Fire_Sound");
        // Area asks for these fields for the enemy and not for the player, so one file holds banks
        // with and without them. The negative vertical spread stands beside a positive horizontal
        // one.
        if (aiming) {
            gff.WriteFieldFLOAT(&entry, 30.0f, "Sensing_Radius");
            gff.WriteFieldFLOAT(&entry, 20.0f, "Horiz_Spread");
            gff.WriteFieldFLOAT(&entry, -1.0f, "Vert_Spread");
            gff.WriteFieldFLOAT(&entry, 0.5f, "Inaccuracy");
        }
        // The bullet is a struct nested in its own bank entry, so it is added inside the loop,
        // once for each id.
        CResStruct bullet;
        gff.AddStructToStruct(&bullet, &entry, "Bullet", 0);
        gff.WriteFieldCResRef(&bullet, CResRef("mg_bolt"), "Bullet_Model");
        gff.WriteFieldDWORD(&bullet, 5, "Damage");
        gff.WriteFieldFLOAT(&bullet, 2.0f, "Lifespan");
        gff.WriteFieldFLOAT(&bullet, 0.5f, "Rate_Of_Fire");
        gff.WriteFieldFLOAT(&bullet, 30.0f, "Speed");
        gff.WriteFieldDWORD(&bullet, 3, "Target_Type");
        gff.WriteFieldCResRef(&bullet, CResRef("mg_clang"), "Collision_Sound");
    }
}

// Writes the fields that the player and the enemy have in common; Area adds what belongs to only
// one of them. The model name need not match a real file, because the fuzz target's model factory
// ignores the name and returns a HookedModel each time.
void Follower(CResGFF& gff, CResStruct& follower, const char* model, const char* track) {
    CResList list;
    gff.AddList(&list, &follower, "Models");
    CResStruct entry;
    gff.AddListElement(&entry, &list, 0);
    gff.WriteFieldCResRef(&entry, CResRef(model), "Model");
    gff.WriteFieldBYTE(&entry, 0, "RotatingModel");
    gff.WriteFieldCResRef(&follower, CResRef(track), "Track");
    // Hit points start below the maximum, 50 of 80, so the two values can be told apart after
    // loading.
    gff.WriteFieldDWORD(&follower, 50, "Hit_Points");
    gff.WriteFieldDWORD(&follower, 80, "Max_HPs");
    gff.WriteFieldINT(&follower, 3, "Num_Loops");
    gff.WriteFieldFLOAT(&follower, 1.5f, "Sphere_Radius");
    CResStruct scripts;
    gff.AddStructToStruct(&scripts, &follower, "Scripts", 0);
    gff.WriteFieldCResRef(&scripts, CResRef("mg_beat"), "OnHeartbeat");
    CResStruct sounds;
    gff.AddStructToStruct(&sounds, &follower, "Sounds", 0);
    gff.WriteFieldCResRef(&sounds, CResRef("mg_engine"), "Engine");
    gff.WriteFieldCResRef(&sounds, CResRef("mgs_accelpad"), "Death");
}

// Builds the whole area; the type is the only thing that differs between the two seeds. The four
// characters "ARE ", with the space, matter because the fuzz target takes the expected file type
// from the first four bytes of its input.
std::string Area(uint32_t type) {
    return qeltest::WriteGffBytes("ARE ", [&](CResGFF& gff, CResStruct& top) {
        CResStruct game;
        gff.AddStructToStruct(&game, &top, "MiniGame", 0);
        gff.WriteFieldDWORD(&game, type, "Type");
        gff.WriteFieldFLOAT(&game, 6.0f, "MovementPerSec");
        gff.WriteFieldBYTE(&game, 1, "DoBumping");
        gff.WriteFieldFLOAT(&game, 50.0f, "Near_Clip");
        gff.WriteFieldFLOAT(&game, 10.0f, "Far_Clip");
        gff.WriteFieldCResRef(&game, CResRef("mg_music"), "Music");
        CResStruct mouse;
        // Only the X axis gets a mapping here. The target calls UpdateMouse after loading, so this
        // setting is in place when mouse movement arrives.
        gff.AddStructToStruct(&mouse, &game, "Mouse", 0);
        gff.WriteFieldDWORD(&mouse, 2, "AxisX");
        gff.WriteFieldBYTE(&mouse, 1, "FlipAxisX");
        CResStruct player;
        gff.AddStructToStruct(&player, &game, "Player", 0);
        // "mg_track" is the name the fuzz target passes to AddTrack before it loads the area; the
        // enemy below uses it too. Rename it in both places.
        Follower(gff, player, "mg_ship", "mg_track");
        gff.WriteFieldCResRef(&player, CResRef("mg_hook"), "Camera");
        GunBanks(gff, player, 0);
        gff.WriteFieldFLOAT(&player, 50.0f, "Minimum_Speed");
        gff.WriteFieldFLOAT(&player, 150.0f, "Maximum_Speed");
        gff.WriteFieldFLOAT(&player, 2.0f, "Accel_Secs");
        // X alone gets limits, 3 and -3, and it is also the one component left at 0 in
        // TunnelInfinite.
        gff.WriteFieldFLOAT(&player, 3.0f, "TunnelXPos");
        gff.WriteFieldFLOAT(&player, -3.0f, "TunnelXNeg");
        gff.WriteFieldVector(&player, Vector(0.0f, 1.0f, 1.0f), "TunnelInfinite");
        // One component of each offset is written, X for the start and Z for the target; the
        // others are absent from the file.
        gff.WriteFieldFLOAT(&player, 1.0f, "Start_Offset_X");
        gff.WriteFieldFLOAT(&player, 2.0f, "Target_Offset_Z");
        CResList enemies;
        gff.AddList(&enemies, &game, "Enemies");
        CResStruct enemy;
        gff.AddListElement(&enemy, &enemies, 0);
        Follower(gff, enemy, "mg_pod", "mg_track");
        gff.WriteFieldBYTE(&enemy, 1, "Trigger");
        GunBanks(gff, enemy, 1);
        CResList obstacles;
        gff.AddList(&obstacles, &game, "Obstacles");
        CResStruct obstacle;
        gff.AddListElement(&obstacle, &obstacles, 0);
        // This has to stay the same as the name the target gives to AddObstacle, so that the
        // scripts below belong to an obstacle the game already has.
        gff.WriteFieldCResRef(&obstacle, CResRef("mg_rock"), "Name");
        CResStruct scripts;
        gff.AddStructToStruct(&scripts, &obstacle, "Scripts", 0);
        gff.WriteFieldCResRef(&scripts, CResRef("mg_rock_hit"), "OnHitBullet");
    });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, {{"race.are", Area(1)}, {"turret.are", Area(2)}});
}
