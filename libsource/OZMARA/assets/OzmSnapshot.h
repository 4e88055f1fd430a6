#pragma once
// Snapshots of the frame buffer, written as uncompressed TGA files below
// the application's own folder. A name that is not a plain relative path
// (absolute, a drive or folder-token prefix, or a ".." part) writes
// nothing. Game thread only.

class COzmCamera;

// Draws the "camera" scene object's scene without the pause overlay and
// writes it scaled to size pixels wide; exact keeps size x size, else the
// picture keeps its proportions inside a square of grey (127) bytes.
void OzmSaveGameSnapshot(char* name, int size, bool exact);
// The save picture written into a save's own folder: folder is an absolute
// path without a ".." part, name a plain file name (no folder part);
// ".tga" is appended unless the name ends in it. The scene is drawn
// through the camera given (the game's), else through the "camera" scene
// object (a GUI view's camera may hold that name when it came first).
// 1 written; 0 refused or not written; -1 no frame to draw (no GL context
// or viewport).
int OzmSaveGameSnapshotInFolder(const char* folder, const char* name, int size, bool exact,
                                COzmCamera* camera = nullptr);
// Writes the frame buffer as it is.
void OzmSnapshot(char* name);

// The file name a snapshot writes: name with ".tga" appended unless it
// already ends in it, or "snap%d.tga" with the counter (from 1) when name
// is null, empty or "NULL". False when the name is refused.
bool OzmSnapshotFileName(const char* name, int* counter, char* out, int size);
