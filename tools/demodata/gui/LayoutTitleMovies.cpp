// The title menu's movie gallery: the movie list, its title, the count of
// movies unlocked, the back button and the frame bars; and what the
// galleries and the legal screen show: the "Movies" and "MusicTable"
// tables, two tiny movies (one always listed, one listed once seen) and
// the legal notice image.
#include "DemoGui.h"
#include "DemoGuiScreens.h"
#include "ImageWriter.h"
#include "LayoutParts.h"
#include "LayoutWriter.h"
#include "MovieFixture.h"
#include "TempDir.h"
#include "TwoDAWriter.h"

namespace demodata {

std::string WriteTitleMoviesLayout() {
    return qeltest::GuiLayoutBytes({0, 0, 800, 600}, [](CResGFF& gff, CResStruct&, CResList& controls) {
        int id = 0;
        DemoLabel(gff, controls, "LBL_TITLE", id++, {40, 30, 720, 32}, "Movies");
        DemoFrameBars(gff, controls, id, 3);
        DemoScrollList(gff, controls, "LB_MOVIES", id++, {200, 120, 400, 360}, 6, 56);
        DemoLabel(gff, controls, "LBL_UNLOCKED", id++, {200, 500, 200, 24}, "Unlocked");
        DemoLabel(gff, controls, "LBL_UNLOCKED_VALUE", id++, {420, 500, 180, 24}, "");
        DemoButton(gff, controls, "BTN_BACK", id++, {40, 540, 160, 40}, "Back");
    });
}

std::vector<DemoModuleFile> TitleGalleryFiles() {
    std::vector<DemoModuleFile> files;
    qeltest::TwoDATable movies =
        qeltest::NumberedTable({"AlwaysShow", "StrrefName", "Order"}, {{"1", "2444", "2"}, {"0", "2445", "1"}});
    movies.rowLabels = {"demo_intro", "demo_outro"};
    files.push_back({"override/movies.2da", qeltest::WriteTwoDAText(movies)});
    // Planet 0's two songs are always listed, planet 1's once unlocked; a
    // song of planet 11 never is.
    files.push_back({"override/musictable.2da",
                     qeltest::WriteTwoDAText(qeltest::NumberedTable(
                         {"FileName", "StrrefName", "UnlockPlanet"}, {{"mus_demo_day", "2440", "0"},
                                                                      {"mus_demo_night", "2441", "0"},
                                                                      {"mus_demo_battle", "2442", "1"},
                                                                      {"mus_demo_sting1", "2443", "11"}}))});
    // A quarter second of a flat colour with a tone: the intro's first logo,
    // which plays before the legal screen, and the movie of the move from
    // the second module back to the first.
    qeltest::MovieSpec spec;
    spec.width = 32;
    spec.height = 24;
    spec.frames = 6;
    spec.muxer = "avi";
    qeltest::TempDir scratch;
    const std::string path = scratch.Join("demo.bik");
    const std::string bytes = qeltest::WriteMovie(path, spec) ? scratch.ReadFile("demo.bik") : std::string();
    if (!bytes.empty()) {
        files.push_back({"movies/logo01.bik", bytes});
        files.push_back({"movies/demo_move.bik", bytes});
    }
    // The galleries' movies play long enough to be seen: three seconds of
    // a bright bar stepping across the colour (encoded, as only encoded
    // pictures carry the bar).
    qeltest::MovieSpec gallery = spec;
    gallery.width = 64;
    gallery.height = 48;
    gallery.frames = 75;
    gallery.mpeg4 = true;
    const std::string galleryPath = scratch.Join("gallery.bik");
    const std::string galleryBytes =
        qeltest::WriteMovie(galleryPath, gallery) ? scratch.ReadFile("gallery.bik") : std::string();
    if (!galleryBytes.empty()) {
        files.push_back({"movies/demo_intro.bik", galleryBytes});
        files.push_back({"movies/demo_outro.bik", galleryBytes});
    }
    files.push_back({"override/legal.tga",
                     DemoNoticeTga({"Demo game data", "", "Made by the project's", "own tools for its", "tests and its demo."}, 512,
                                   256)});
    return files;
}

}  // namespace demodata
