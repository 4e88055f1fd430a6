// Writes saved event queues into the corpus folder given as the argument:
// every event kind with its data, and a short queue of data-less events.
#include <string>
#include <vector>

#include "CQVSSpellScriptData.h"
#include "CServerAIBodyBagInfo.h"
#include "CServerAIMaster.h"
#include "GffWriter.h"
#include "SeedCorpus.h"

namespace {

// Turns one master's queue into file bytes. The same master serves both seeds: it is filled with
// one event of each kind from 0 to 28, saved, cleared, and filled again with four events that
// carry no data.
std::string Save(CServerAIMaster& master) {
    return qeltest::WriteGffBytes("GIT ",
                                  [&](CResGFF& gff, CResStruct& top) { master.SaveEventQueue(&gff, &top); });
}

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    std::vector<qeltest::NamedSeed> seeds;
    CServerAIMaster master;
    for (uint32_t kind = 0; kind <= 28; ++kind) {
        void* data = nullptr;
        // The form of a kind decides what its data must be, so the queue gets the type it expects
        // when saving; kinds without a form listed here keep a null pointer.
        switch (CServerAIEventNode::GetDataForm(kind)) {
            case CServerAIEventNode::DATA_SPELL_SCRIPT:
                data = new CQVSSpellScriptData;
                break;
            case CServerAIEventNode::DATA_BODY_BAG:
                data = new CServerAIBodyBagInfo;
                break;
            case CServerAIEventNode::DATA_NUMBER_BYTE:
            case CServerAIEventNode::DATA_NUMBER_INT:
            case CServerAIEventNode::DATA_NUMBER_DWORD:
                data = CServerAIEventNode::NumberToData(kind * 3);
                break;
            default:
                break;
        }
        // Kind 7 gets 7 % 5 = 2 as its first value, 700 as its second and 107 as its target. The
        // first value wraps round, so the events are not added in time order.
        master.AddEventAbsoluteTime(kind % 5, kind * 100, kind, 100 + kind, kind, data);
    }
    seeds.push_back({"all_kinds.gff", Save(master)});
    // Without this the second seed would hold the events of the first as well.
    master.ClearEventQueue();
    for (uint32_t i = 0; i < 4; ++i) {
        // The first value runs 4, 3, 2, 1, so each event is added ahead of those before it in
        // time.
        master.AddEventAbsoluteTime(4 - i, 0, i, i, CServerAIMaster::EVENT_CLOSE_OBJECT, nullptr);
    }
    seeds.push_back({"ordered.gff", Save(master)});
    return qeltest::WriteSeedCorpus(argc, argv, seeds);
}
