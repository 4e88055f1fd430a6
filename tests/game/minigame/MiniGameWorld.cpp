/*
 * Builds the world the mini-game tests run in, with generated models and area data in memory.
 * SetUp fills one map with model bytes for the resource hook to read, swaps in the recording
 * script machine and points the global service table at lambdas that reach the running fixture
 * through s_pCurrent. A test then calls WriteArea with a filler composed from Game, Enemies and
 * the small writers, and after it LoadGame, whose game asks for that area through the services.
 * TearDown deletes the game before it puts the globals back.
 */
#include "MiniGameWorld.h"

#include <cstdlib>
#include <map>

#include "AnimRun.h"
#include "COzmObject.h"
#include "CQVCMiniGameModels.h"
#include "CQVMiniGameServices.h"
#include "../../libsource/OZMARA/SceneModelBuilder.h"
#include "GffWriter.h"
#include "ModelWriter.h"
#include "NewCOzmObject.h"
#include "ModelRegistry.h"
#include "OzmResource.h"
#include "Gob.h"

namespace minigametest {

namespace {

// Keys are the file name with its extension, such as "mg_ship.mdl". SetUp empties the map, so one
// test's models do not carry over into the next.
std::map<std::string, std::string>& Served() {
    static std::map<std::string, std::string> served;
    return served;
}

// Joins name and extension as they come, so a hit needs the dot in the extension. An unknown key
// gives null and leaves size untouched.
void* Serve(char* name, char* extension, int* size) {
    auto it = Served().find(std::string(name) + extension);
    if (it == Served().end())
        return nullptr;
    *size = static_cast<int>(it->second.size());
    // Lends the map's own buffer, not a copy. It stays valid while this entry is neither replaced
    // nor erased; inserting other names does not move it.
    return it->second.data();
}

// Has nothing to free, since the map keeps owning what Serve lends out.
void Release(void*, int) {}

struct AnimationDef {
    const char* name;
    float length;
    // Pairs of a time and an event name; the time counts from the animation's start.
    std::vector<std::pair<float, std::string>> events;
};

// A model of a root with the named parts; each animation moves the first
// part from the origin to (10 * length, 0, 0).
void Put(const std::string& name, const std::vector<std::string>& parts, const std::vector<AnimationDef>& animations) {
    qeltest::ModelWriter w(name);
    // The model's own name takes index 0 and the parts follow in order, so nodes refer to part i
    // by index i + 1.
    w.AddName(name);
    for (const std::string& part : parts)
        w.AddName(part);
    const uint32_t root = w.AddNode(qeltest::ModelWriter::kBase, 0, 0, 0);
    std::vector<uint32_t> children;
    for (size_t i = 0; i < parts.size(); ++i)
        children.push_back(w.AddNode(qeltest::ModelWriter::kBase, 0, root, static_cast<int>(i + 1)));
    if (!children.empty())
        w.SetChildren(root, children);
    w.SetRoot(0, root);
    w.U32(168, root);  // the animation root
    for (const AnimationDef& a : animations) {
        const uint32_t animation = w.AddAnimation(a.name, a.length, 0.0f, a.events);
        // An animation has its own node tree, tied to the model by name index. Here it mirrors the
        // root and, through index 1, the first part.
        const uint32_t animRoot = w.AddNode(qeltest::ModelWriter::kBase, animation, 0, 0);
        if (!parts.empty()) {
            const uint32_t moved = w.AddNode(qeltest::ModelWriter::kBase, animation, animRoot, 1);
            w.SetChildren(animRoot, {moved});
            // The floats are two key times, 0 and the length, then two x, y, z positions starting
            // at index 2. A length of 0.25 ends at (2.5, 0, 0).
            w.SetControllers(moved, {{8, -1, 2, 0, 2, 3}}, {0.0f, a.length, 0.0f, 0.0f, 0.0f, 10.0f * a.length, 0.0f, 0.0f});
        }
        w.SetRoot(animation, animRoot);
    }
    Served()[name + ".mdl"] = w.ModelFile();
    Served()[name + ".mdx"] = w.VertexFile();
}

// A flat square of side 2 * half in the x-z plane through y, both sides
// facing out, under a part of the name.
void SquareModel(const char* model, const char* part, float half, float y) {
    // SetUp runs before each test, so a square that can already be found by name is kept and not
    // built again.
    if (BinaryFindModel(model) != nullptr)
        return;
    scenetest::ModelBuilder b(model);
    MdlNode* root = b.Dummy("root");
    // The last two triangles repeat the first two with reversed winding: 0, 1, 2 comes back as 2,
    // 1, 0.
    scenetest::SetMesh(b.Add(new MdlNodeTriMesh, part, root),
                       {{-half, y, -half}, {half, y, -half}, {half, y, half}, {-half, y, half}},
                       {{0, 1, 2}, {0, 2, 3}, {2, 1, 0}, {3, 2, 0}});
}

}  // namespace

// The service lambdas capture nothing and find the running fixture here. It is null between tests.
MiniGameTest* MiniGameTest::s_pCurrent = nullptr;

int RecordingMachine::RunScript(const CQelString& name, uint32_t caller, int) {
    m_lRuns.push_back({name.CStr(), caller});
    // The hook runs after the push, so it already sees its own run in m_lRuns. Its reference
    // points into that vector and is valid until the next run is recorded.
    if (m_fnOnRun)
        m_fnOnRun(m_lRuns.back());
    return 1;
}

void MiniGameTest::SetUp() {
    ASSERT_TRUE(m_cFolder.Enter(m_cDir.Path()));
    // Sends the user's state and data folders into the temporary directory, so files written there
    // stay out of the real home.
    setenv("XDG_STATE_HOME", m_cDir.Join("state").c_str(), 1);
    setenv("XDG_DATA_HOME", m_cDir.Join("data").c_str(), 1);
    s_pCurrent = this;
    Served().clear();
    OzmGetResource = Serve;
    OzmReleaseResource = Release;
    Put("mg_track", {"modelhook"}, {{"track", 1.0f, {}}});
    Put("mg_hookless", {}, {{"track", 1.0f, {}}});
    Put("mg_ship", {"camerahook"}, {{"Ready_01", 1.0f, {}}, {"damage", 0.25f, {}}, {"die", 0.25f, {}}});
    Put("mg_pod", {}, {{"Ready_01", 1.0f, {}}, {"damage", 0.25f, {}}});
    Put("mg_rock", {}, {{"ready", 1.0f, {}}});
    // "fire1" sits 0.1 s into "fire", so a gun must be animated past that point before the event
    // comes.
    Put("mg_gun", {"bullethook1"},
        {{"ready", 1.0f, {}}, {"fire", 0.5f, {{0.1f, "fire1"}}}, {"damage", 0.25f, {}},
         {"die", 0.25f, {}}});
    // The names cover a plain match, another case, a missing number and a bank number the tests do
    // not define.
    Put("mg_gunship", {"gunbank0-left", "Gunbank1-right", "gunbank-x", "gunbank7-none"},
        {{"Ready_01", 1.0f, {}}, {"damage", 0.25f, {}}});
    Put("mg_racer", {"camerahook"},
        {{"Ready_01", 1.0f, {}}, {"BankR_06", 1.0f, {}}, {"BankR_08", 1.0f, {}}, {"BankL_04", 1.0f, {}},
         {"BankR_10", 1.0f, {}}, {"BankL_03", 1.0f, {}}});
    Put("mg_bolt", {}, {{"ready", 1.0f, {}}});
    Put("mg_flash", {}, {{"ready", 1.0f, {}}, {"explode", 0.25f, {}}});
    SquareModel("mg_block", "hull", 0.25f, 0.0f);
    SquareModel("mg_wall", "hitbump", 2.0f, 0.0f);
    m_pOldMachine = g_pVirtualMachine;
    g_pVirtualMachine = &m_cMachine;
    CQVMiniGameServices& s = g_cQVMiniGameServices;
    s.GetObjectArray = []() { return &s_pCurrent->m_cTable; };
    // Ignores the name asked for; the area is null until WriteArea has loaded one.
    s.DemandArea = [](const CResRef&, void**) -> CResGFF* {
        return s_pCurrent->m_cAreaFile.m_bLoaded ? &s_pCurrent->m_cAreaFile : nullptr;
    };
    s.GetAreaResRef = [](CQVCArea*) { return CResRef("mg_area"); };
    s.PlaySound = [](const CResRef& name, uint8_t group, uint8_t volume) {
        s_pCurrent->m_lSounds.push_back({name.GetResRefStr(), group, volume});
    };
    s.PlaySound3D = [](const CResRef& name, const Vector&, uint8_t group) {
        s_pCurrent->m_lSounds.push_back({name.GetResRefStr(), group, -1});
    };
    s.SetGlobalBoolean = [](const char* name, int value) { s_pCurrent->m_lGlobals.push_back({name, value}); };
    InstallMiniGameModels();
}

void MiniGameTest::TearDown() {
    // The game goes while the services and object table it was given are still in place. The table
    // must then be empty, which catches objects the game failed to unregister.
    delete m_pGame;
    m_pGame = nullptr;
    EXPECT_EQ(m_cTable.GetNumObjects(), 0);
    g_cQVMiniGameServices = CQVMiniGameServices();
    g_pVirtualMachine = m_pOldMachine;
    OzmGetResource = nullptr;
    OzmReleaseResource = nullptr;
    s_pCurrent = nullptr;
}

void MiniGameTest::WriteArea(const std::function<void(CResGFF&, CResStruct&)>& fill) {
    m_sArea = qeltest::WriteGffBytes("ARE ", fill);
    // A failed ASSERT leaves this helper, not the calling test.
    ASSERT_FALSE(m_sArea.empty());
    ASSERT_TRUE(m_cAreaFile.LoadGFFFromMemory("ARE ", m_sArea.data(), static_cast<uint32_t>(m_sArea.size())));
}

CQVMiniGame* MiniGameTest::LoadGame() {
    // A test may load several times; each call ends the previous game, so pointers taken from it
    // are dead afterwards.
    delete m_pGame;
    m_pGame = new CQVMiniGame(nullptr);
    m_pGame->AddTrack(CResRef("mg_track"), Vector(100.0f, 0.0f, 0.0f));
    if (!m_pGame->Load()) {
        delete m_pGame;
        m_pGame = nullptr;
    }
    return m_pGame;
}

std::vector<uint32_t> MiniGameTest::CallersOf(const std::string& script) const {
    std::vector<uint32_t> callers;
    for (const ScriptRun& run : m_cMachine.m_lRuns)
        if (run.name == script)
            callers.push_back(run.caller);
    return callers;
}

MiniGameTest::AnimRunView MiniGameTest::RunOf(COzmObject* object, const char* animation, bool* found) {
    float time = 0.0f;
    float length = 0.0f;
    AnimRun* run = object != nullptr ? static_cast<AnimRun*>(object->GetAnimation(animation, time, length)) : nullptr;
    *found = run != nullptr;
    return run != nullptr ? AnimRunView{run->m_nFlags, run->m_fSpeed} : AnimRunView{0, 0.0f};
}

void WriteFollower(CResGFF& gff, CResStruct& follower, const std::vector<std::string>& models,
                   const std::string& track) {
    CResList list;
    gff.AddList(&list, &follower, "Models");
    for (const std::string& model : models) {
        CResStruct entry;
        gff.AddListElement(&entry, &list, 0);
        gff.WriteFieldCResRef(&entry, CResRef(model.c_str()), "Model");
    }
    gff.WriteFieldCResRef(&follower, CResRef(track.c_str()), "Track");
}

void WriteScripts(CResGFF& gff, CResStruct& owner, const std::vector<std::pair<const char*, const char*>>& scripts) {
    CResStruct s;
    gff.AddStructToStruct(&s, &owner, "Scripts", 0);
    for (const auto& [field, name] : scripts)
        gff.WriteFieldCResRef(&s, CResRef(name), field);
}

// A "MiniGame" struct of the type with a player riding the models on the
// track (with the camera hook "mg_ship" in the turret game, unless told
// otherwise); more fills the rest.
Fill Game(uint32_t type, const Fill& more, const Fill& player, const std::vector<std::string>& models,
          const std::string& track, const std::string& camera) {
    // Captures by value, because the filler runs long after the arguments, some of them default
    // temporaries, are gone.
    return [=](CResGFF& gff, CResStruct& top) {
        CResStruct game;
        gff.AddStructToStruct(&game, &top, "MiniGame", 0);
        gff.WriteFieldDWORD(&game, type, "Type");
        CResStruct p;
        gff.AddStructToStruct(&p, &game, "Player", 0);
        WriteFollower(gff, p, models, track);
        if (type == 2)
            gff.WriteFieldCResRef(&p, CResRef(camera.c_str()), "Camera");
        // Calling an empty std::function throws, so both optional fillers are tested first. They
        // run after the standard fields are written.
        if (player)
            player(gff, p);
        if (more)
            more(gff, game);
    };
}

// An "Enemies" list entry per fill.
Fill Enemies(const std::vector<Fill>& enemies) {
    return [=](CResGFF& gff, CResStruct& game) {
        CResList list;
        gff.AddList(&list, &game, "Enemies");
        for (const Fill& fill : enemies) {
            CResStruct enemy;
            gff.AddListElement(&enemy, &list, 0);
            // Entries are called untested, so an empty Fill is not allowed here.
            fill(gff, enemy);
        }
    };
}

}  // namespace minigametest
