#pragma once
// A GFF file as JSON and back, through the engine's GFF reader and writer.
//
// The JSON holds the file type, the top struct and, in each struct, its
// fields in their stored order, each as {"label", "type", "value"}. A build
// replays the writes the file was made with: fields in the order of the
// file's field array, each struct made when its first field or a later
// struct needs it. Where that order is not the order the fields appear in
// (a struct's fields written after a later struct's), the dump adds an
// "order" member; a file whose blocks were compacted when written adds
// "pack". With both, a build of an unchanged dump gives the file byte for
// byte; a dump checks that and says so when a file cannot be rebuilt so.
#include <cstdint>
#include <string>
#include <vector>

namespace modtool {

// 0 with error set (the place in the file and what was wrong) when the
// game's reader refuses the bytes or they hold what JSON cannot carry (a
// struct reached twice, a label twice in one struct, an unknown field type).
// notExact is set when a build of the dump would not give the same bytes.
int DumpGff(const std::vector<uint8_t>& bytes, std::string* json, std::string* error, std::string* notExact);
// 0 with error set ("line L, column C: what") when the text is not JSON or
// not a GFF dump.
int BuildGff(const std::string& json, std::vector<uint8_t>* out, std::string* error);

}  // namespace modtool
