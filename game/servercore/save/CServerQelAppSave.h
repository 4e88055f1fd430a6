#pragma once
// The server application's side of saving and loading games: the save armed
// as a stall event and carried out in the next server frame, the store of
// the current module and of the player characters on a module move, the
// player-character autosave, the disk test and the load of a save folder.
// A save is written beside the old one and replaces it only when every write
// succeeded. Every operation works on the one server application it is
// given. Game thread only.
#include <cstdint>

#include "CQelString.h"

class C2DA;
class CQVSPlayer;
class CServerQelAppInternal;

class CServerQelAppSave {
public:
    // The error code a failed save leaves in the stall record and sends
    // with the load-bar end.
    static constexpr int SAVE_ERROR_WRITE = 6;
    static constexpr unsigned long long kMinimumFreeSpace = 26230783;
    static constexpr uint32_t kAutosaveNumber = 1;

    // Installs the module move's store and autosave calls.
    static void InstallModuleServices();

    // 1 when the save is armed; the flag is not used.
    static int SaveGame(CServerQelAppInternal& app, uint32_t number, const CQelString& name,
                        CQVSPlayer* player, int flag);
    // The armed save, in full; 1 when it replaced the save folder.
    static int StallEventSaveGame(CServerQelAppInternal& app);
    // 1 unless a write failed.
    static int StoreCurrentModule(CServerQelAppInternal& app);
    // 1 when at least one character was stored and written.
    static int StorePlayerCharacters(CServerQelAppInternal& app);
    // 1 when the autosave replaced save 1; table may be null.
    static int DoPCAutosave(CServerQelAppInternal& app, const CQelString& module, C2DA* table);
    static int HasEnoughDiskSpaceForSaveGame();
    // 1 when "SAVES:" lists the folder that number and name make.
    static int IsListedSave(uint32_t number, const CQelString& saveName);
    // The result of the module load; 0 for a save name that is not a
    // listed save folder's.
    static int LoadGame(CServerQelAppInternal& app, uint32_t number, const CQelString& saveName,
                        const CQelString& module, CQVSPlayer* player);
    // The autosave's load-screen picture for a module: its row of
    // "Loadscreens", else "load_<module>" when that picture exists, else the
    // row "DEFAULT"; "" without any.
    static CQelString LoadScreenPicture(const CQelString& module);
    // Progress of capsule packing; 0.
    static int UpdateLoadScreen(int done, int total, int base, int span);
};
