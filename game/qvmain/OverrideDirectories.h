#pragma once

// Set when the user mods folder holds an entry (LookForUserMods).
extern int g_useModFolder;

// The folder name of the game's language: the store's language when a store
// runs, else the name for PVX::GetLanguage().
const char* GetLocalizationFolderName();
// 3 "French", 4 "German", 5 "Italian", 9 "Spanish", anything else "English".
const char* GetLocalizationFolderNameForLanguage(int language);

// Lists "{kApplicationSupportFolderType}\mods\<language folder>"; its first
// entry whose name does not begin with '.' sets g_useModFolder. An empty or
// unreadable folder leaves it as it was. Returns g_useModFolder.
int LookForUserMods();

// The override directory at index, counted from the front (localised
// folder, workshop items, user mods folder) or from the end; null past the
// end. The result may live in a buffer that the next call rewrites.
const char* GetOverridePath(int index, bool fromEnd);
