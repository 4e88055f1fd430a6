#pragma once
// The main display's GPU and its quality level from the shipped table
// "devicedefaults.ini", which the client's default options start from (0 is a
// low-end device; any other level, -1 included, a capable one).
//
// The table, read line by line:
//   ; comment                   (a ';' as the first character)
//   [vendor=10DE]               (hexadecimal vendor id; later lines are its devices)
//   0A29=2                      (hexadecimal device id '=' decimal level)
// Lines before the first vendor section belong to vendor 0. The first entry
// for the card's vendor and device wins; ids compare as numbers.
//
// Threads: the game thread, once at start-up.
#include <cstddef>
#include <string>

#include "PVXWinTypes.h"

class GraphicsSettings {
public:
    // Clears the card, sets the level to -1, identifies the card and reads
    // the table.
    static void Initialize();
    static int GetQualityLevel() { return sQualityLevel; }

    // The PCI vendor and device ids of the boot display controller, and the
    // OpenGL renderer's name when a context can be made. With a display, a
    // context that cannot be made leaves the card unknown (0 and 0).
    static void GetDeviceFromGL();
    // Looks the card up in "devicedefaults.ini" of the working directory; a
    // missing file or no entry leaves the level as it is.
    static void LoadCardQualitySettings();

    // The level of device under vendor in table text, or -1.
    static int FindQualityLevel(const char* text, size_t size, DWORD vendor, DWORD device);

    static DWORD GetVendorId() { return sVendorId; }
    static DWORD GetDeviceId() { return sDeviceId; }
    static const std::string& GetModel() { return sModel; }

private:
    static DWORD sVendorId;
    static DWORD sDeviceId;
    static int sQualityLevel;
    static std::string sModel;
};
