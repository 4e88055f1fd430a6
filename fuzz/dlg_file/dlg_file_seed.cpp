// Writes conversation files into the corpus folder given as the argument:
// a short conversation with conditions, replies and a stunt, and a bark.
#include <string>
#include <vector>

#include "DlgWriter.h"
#include "SeedCorpus.h"

namespace {

// The conversation runs from the start link to an entry, through the reply, and on to a second
// entry that has no links and so ends it.
std::string Talk() {
    qeltest::DlgFile file;
    qeltest::DlgLink start;
    start.active = "cond";
    start.active2 = "cond2";
    start.logic = 1;
    file.start = {start};
    qeltest::DlgNode hello;
    hello.text = "Hello.";
    hello.animations = {{"OWNER", 10}};
    qeltest::DlgLink toReply;
    toReply.displayInactive = 1;
    hello.links = {toReply};
    qeltest::DlgNode bye;
    bye.text = "Bye.";
    bye.voiceOver = "gblbye001";
    qeltest::DlgNode reply;
    reply.text = "Hi.";
    qeltest::DlgLink toBye;
    // A reply's link indexes the entries, and an entry's link the replies. Here 1 means "bye",
    // second in file.entries below, so reordering that list would change the target.
    toBye.index = 1;
    reply.links = {toBye};
    file.entries = {hello, bye};
    file.replies = {reply};
    file.stunts = {{"OWNER", "stunt_model"}};
    return qeltest::WriteDlgBytes(file);
}

// The smallest conversation that still speaks: one start link and one entry, with no replies to
// choose from.
std::string Bark() {
    qeltest::DlgFile file;
    file.start = {qeltest::DlgLink()};
    qeltest::DlgNode line;
    line.text = "Go away.";
    file.entries = {line};
    return qeltest::WriteDlgBytes(file);
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    const std::vector<qeltest::NamedSeed> seeds = {{"talk.dlg", Talk()}, {"bark.dlg", Bark()}};
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
