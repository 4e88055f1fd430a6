#pragma once
// The server application's side of getting a module running: finding the
// module's file, arming the staged load that the server frame carries out,
// running the loaded module, moving the game to another module, and
// unloading. Every operation works on the one server application it is
// given. Game thread only.
#include <cstdint>

#include "CQelString.h"

class C2DA;
class CQVSPlayer;
class CServerQelAppInternal;

class CServerQelAppModuleLoad {
public:
    // The bytes free on the disk of the alias path's folder; 0 when it
    // cannot be read. Production's GetFreeDiskSpace.
    static int DiskFreeSpace(const CQelString& aliasPath, unsigned long long* bytes);
    // Module names come from client frames, scripts and object data and
    // become file names: only resource names are accepted, 1 to 16
    // characters of [a-z0-9_] once lower-cased. 1 with out set, else 0.
    static int ValidModuleName(const CQelString& name, CQelString* out);

    // Where a module's file was found.
    struct Source {
        CQelString m_sPath;  // alias path without extension
        uint16_t m_nType = 0;
        uint32_t m_nSize = 0;
    };
    // The search of LoadModule; 1 with out set when the module was found.
    static int FindModuleSource(const CQelString& name, Source* out);
    // "MODULES:" with the override folders, as a module file or resource
    // image; 1 with out set when found.
    static int FindModuleInModules(const CQelString& name, Source* out);

    // 1 when the staged load is armed; 0 (the player told why, the
    // module-loading flag cleared) on failure.
    static int LoadModule(CServerQelAppInternal& app, const CQelString& name, CQVSPlayer* player);
    static int ExecuteLoadModule(CServerQelAppInternal& app, const CQelString& name);
    static int StartNewModule(CServerQelAppInternal& app, const CQelString& name);
    // 1 when the module went from loaded to running.
    static int RunModule(CServerQelAppInternal& app);
    static int UnloadModule(CServerQelAppInternal& app);
    // 1 when the copy ran; a partial copy is removed. The type names both files.
    static int CopyModuleToCurrentGame(const CQelString& source, const CQelString& destination,
                                       uint16_t type);
    static int IncludeModuleInSave(const CQelString& name);
    static int GetModulePreviouslyVisited(const CQelString& name);
    static void ForceRunAreaOnExitScripts(CServerQelAppInternal& app);
    static void DoModuleEnterSaveCleanup(const CQelString& name, C2DA& table);
    static int AutoSaveOnEnteringModule(CServerQelAppInternal& app, const CQelString& name, C2DA& table);
    static void SetEstimatedSaveSize(CServerQelAppInternal& app, uint16_t type);
    // Announces the module's area to the player's client: the player gets a
    // creature when it has none, the creature an arrival point (the
    // module's entry, or where a restored character stood) and leaves any
    // area. 1 when announced; 0 without a module or area.
    static int InitiateModuleForPlayer(CServerQelAppInternal& app, CQVSPlayer* player);
    // Places the player's creature in the module's area: at the pending
    // start waypoint when one is named (the name is used up), then at a
    // free spot near its arrival point. 0 without a creature or area.
    static int MovePlayerToArea(CServerQelAppInternal& app, CQVSPlayer* player);

private:
    static int Fail(CServerQelAppInternal& app, CQVSPlayer* player, int status);
};
