// Writes a few GUI state files into the corpus folder given as the only
// argument: a title menu, play with its objects, a list with rows and
// looks, a map with its pictures and textures not found, check boxes on
// and off beside buttons usable and not.
#include "SeedCorpus.h"

namespace {

const std::vector<std::string> kSeeds = {
    "gui 64 48 gamma 1.0000 mouse 3 4\npanel mainmenu8x6_p 0 0 64 48 flags 44 modal\n"
    "  1 BTN_NEWGAME 4 4 30 8 v1 e1 a1 'New Game'\n    text 6 5 20 6 room 26 6 widest 20 lines 1 rgb 250 250 250\n"
    "    image uibit_fill 30 8\n",
    "gui 64 48 gamma 0.7256 mouse -1 -1\npanel mipc28x6_p 0 0 64 48 flags 44\n    back none\n"
    "  2 BTN_INV 0 40 10 8 v1 e1 a0 'Inventory'\n"
    "object creature 30 20 1 1 demo_raider\nobject door -1 -1 0 0 demo_door\nobject placeable 70 10 0 0 demo_locker\n",
    "gui 64 48 gamma 1.0000 mouse 0 0\npanel store_p 2 2 60 44 flags 44 modal\n    back 0 0 0\n"
    "  5 LB_ITEMS 2 2 50 30 v1 e1 a0 '' list 2\n    row 0 2 2 50 8 'Sidearm'\n    text 3 3 20 6 room 48 6 widest 20 lines 1 rgb 200 200 200\n"
    "    row 1 2 10 50 8 'Sidearm'\n    image icon_gun 16 16\n",
    "gui 64 48 gamma 1.0000 mouse 0 0\npanel map_p 0 0 64 48 flags 45\n    back none\n"
    "    image lbl_mapdemoarea 120 60 icon\n    image mm_barrow 2 2 icon missing\n"
    "  1 LB_ABILITIES 0 0 60 40 v1 e1 a0 '' list -1/1\n    row 0 0 0 60 20 'Stealth'\n"
    "    image uibit_brdr_16bct 2 2 corner 4 missing\n    image isk_stealth 32 32 icon\n",
    "gui 64 48 gamma 0.7256 mouse 0 0\npanel optautopause_p 0 0 64 48 flags 45\n    back none\n"
    "  0 CB_ENDROUND 0 0 60 10 v1 e1 a0 'End'\n    text 12 1 20 6 room 48 8 widest 20 lines 1 rgb 26 179 140\n"
    "    image uibit_fill_2bt 16 16 fill\n    toggle off 0 1 8 8\n"
    "  1 CB_ENEMYSIGHTED 0 12 60 10 v1 e1 a0 'Foe'\n    image uibit_check_on 16 16 fill\n    toggle on 0 13 8 8\n"
    "  2 BTN_USE 0 30 30 10 v1 e0 a0 'Use'\n    text 0 30 20 6 room 30 8 widest 20 lines 1 rgb 13 89 69 unavailable\n"
    "  3 BTN_BACK 32 30 30 10 v1 e1 a0 'Back'\n    text 32 30 20 6 room 30 8 widest 20 lines 1 rgb 26 179 140\n",
};

}  // namespace

int QelWriteSeedCorpus(int argc, char** argv) {
    return qeltest::WriteSeedCorpus(argc, argv, qeltest::NumberedSeeds(kSeeds, ".txt"));
}
