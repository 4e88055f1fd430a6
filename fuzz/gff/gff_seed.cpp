// Writes the seed corpus of the GFF reader into the folder named by argv[1].
#include "GffWriter.h"
#include "SeedCorpus.h"

// The callback given to WriteGffBytes fills the top struct, and the last seed passes none. The
// type strings are padded with a space to four characters, the length the fuzzer copies from the
// start of its input.
int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv,
                                    {{"every_type.gff", qeltest::WriteGffBytes("UTC ", qeltest::FillEveryFieldType)},
                                     {"one_field.gff", qeltest::WriteGffBytes("GVT ",
                                                                              [](CResGFF& gff, CResStruct& top) {
                                                                                  gff.WriteFieldINT(&top, 1, "Only");
                                                                              })},
                                     {"empty.gff", qeltest::WriteGffBytes("IFO ", nullptr)}});
}
