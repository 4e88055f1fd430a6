// Writes the seed corpus of the JSON reader into the folder named by
// argv[1]: dumps of GFF files the writer made and of a talk table.
#include <string>
#include <vector>

#include "GffJson.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// The JSON dump of a GFF of every field type; "order" is carried by its two
// lists filled in turn.
std::string EveryType() {
    const std::string gff = qeltest::WriteGffBytes("UTC ", qeltest::FillEveryFieldType);
    const std::vector<uint8_t> bytes(gff.begin(), gff.end());
    std::string json;
    std::string error;
    std::string notExact;
    return modtool::DumpGff(bytes, &json, &error, &notExact) ? json : std::string();
}

// A talk-table dump with a sound, a sound length and flags of its own.
const char kTalkTable[] =
    "{\"tlk\": \"V3.0\", \"language\": 0, \"entries\": [{\"ref\": 0, \"text\": \"Hello\"}, "
    "{\"ref\": 1, \"text\": \"\", \"sound\": \"vo_line\", \"sound_length\": 1.5}, "
    "{\"ref\": 2, \"text\": \"Bye\", \"flags\": 9}]}\n";

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(
        argc, argv,
        {{"every_type.json", EveryType()},
         {"talk_table.json", kTalkTable},
         {"plain.json", "{\"a\": [1, -2.5e3, \"x\\u00ff\"], \"b\": {\"c\": null}}"}});
}
