#pragma once
// Archives through the engine's own archive readers and writer: the
// encapsulated files (modules .mod, saves .sav, .erf, .hak, .vqm) through
// CERFFile, the resource images (.rim) through CQelResourceImageFile, and
// the key file with its data archives through CQelKeyFile and CQelResFile;
// images and key files are listed and unpacked only. Each returns 0 with error set (the file, the place and
// what was wrong) when it cannot do what was asked.
#include <string>

namespace modtool {

// One line a resource: "name.ext  type  size" (key files: the data archive
// and the entry number in place of the size).
int ListArchive(const std::string& path, std::string* listing, std::string* error);
// Every resource into folder (made when missing) as name.ext.
int ExtractArchive(const std::string& path, const std::string& folder, std::string* error);
// Every file of folder, in name order, into an encapsulated file whose kind
// the extension of path names (mod, sav, erf, hak, vqm).
int PackArchive(const std::string& folder, const std::string& path, std::string* error);

}  // namespace modtool
