// The game's real content: every scene builds, every file is in use, and the
// layout rules the behaviours rely on hold (the sound names, the finish
// chunk closing every level, trigger boxes on everything that ends a run,
// the tutorial prompts in road order).

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "audio/AudioManager.h"
#include "boot/Scenes.h"
#include "boot/Sounds.h"
#include "boot/Tags.h"
#include "car/PlayerCar.h"
#include "platform/content/SceneList.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"
#include "world/GroundControl.h"
#include "world/LevelManager.h"
#include "world/ObjectRotate.h"
#include "world/PerfectShot.h"
#include "world/SpawnTraffic.h"
#include "world/TrafficMove.h"

namespace pullback::test {
namespace {

namespace fs = std::filesystem;

const std::string kContent = PULLBACK_CONTENT_DIR;

// Parsing runs with exceptions off, so a missing or malformed file gives a discarded value.
// CollectTags finds nothing in such a value.
nlohmann::json ReadJson(const fs::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

// The scene list is read again on every call and its errors are dropped here;
// TheSceneListNamesTheGamesScenesInBuildOrder is the test that reports them.
std::string SceneFile(int index) {
    std::vector<pb::ContentError> errors;
    return kContent + "/" + pb::SceneList::Read(kContent, errors).FileName(index);
}

std::string Describe(const std::vector<pb::ContentError>& errors) {
    std::string text;
    for (const auto& e : errors) {
        text += "\n  " + e.ToString();
    }
    return text;
}

// Every object of a tree, the root first.
void Collect(const pb::SceneObject& object, std::vector<const pb::SceneObject*>& out) {
    out.push_back(&object);
    // Depth first: a child's whole subtree comes before its next sibling. FindIn relies on this
    // order when a name occurs twice.
    for (const pb::SceneObject* child : object.children()) {
        Collect(*child, out);
    }
}

// The root itself can match. With several objects of the same name the first in Collect's order
// wins, and without a match the result is null.
const pb::SceneObject* FindIn(const pb::SceneObject& root, const std::string& name) {
    std::vector<const pb::SceneObject*> all;
    Collect(root, all);
    for (const auto* o : all) {
        if (o->name() == name) {
            return o;
        }
    }
    return nullptr;
}

// The tests' own definition of a hazard: one of four tags, or the name "MoveUp" whatever its tag.
// The tests that select objects by it pass over a new kind of hazard until it is added here.
bool EndsARun(const pb::SceneObject& o) {
    static const std::set<std::string> tags = {"Hurdle", "Punch", "UpDown", "emptyspace"};
    return tags.count(o.tag()) > 0 || o.name() == "MoveUp";
}

TEST(ContentTest, TheSceneListNamesTheGamesScenesInBuildOrder) {
    std::vector<pb::ContentError> errors;
    const pb::SceneList list = pb::SceneList::Read(kContent, errors);
    EXPECT_TRUE(errors.empty()) << Describe(errors);
    // Only the number of scenes is compared here. EverySceneBuildsWithoutMistakes checks that each
    // index leads to the file with the matching name.
    EXPECT_EQ(list.size(), static_cast<int>(scenes::All.size()));
}

TEST(ContentTest, EverySceneBuildsWithoutMistakes) {
    for (const auto& c : scenes::All) {
        SCOPED_TRACE(c.name);
        nlohmann::json scene = ReadJson(SceneFile(c.index));
        ASSERT_FALSE(scene.is_discarded()) << SceneFile(c.index) << " is not JSON";
        // The defaults "" and -1 stand in for a missing field, so that it shows up as a failed
        // comparison and not as an exception.
        EXPECT_EQ(scene.value("name", ""), c.name);
        EXPECT_EQ(scene.value("index", -1), c.index);

        // Each scene gets its own registry, log and world, so nothing carries over from the one
        // before. The world is declared last and is therefore destroyed before the registry and
        // log it was given.
        pb::ComponentRegistry registry;
        RegisterGameTypes(registry);
        pb::Log log;
        log.SetEcho(false);
        pb::World world(registry, log);
        const auto errors = world.CheckSceneFile(SceneFile(c.index));
        EXPECT_TRUE(errors.empty()) << Describe(errors);
    }
}

// Every "tag" in a JSON tree.
void CollectTags(const nlohmann::json& json, std::set<std::string>& out) {
    if (json.is_object()) {
        for (const auto& [key, value] : json.items()) {
            // A "tag" that holds something other than a string isn't collected, but it is still
            // searched like any other value.
            if (key == "tag" && value.is_string()) {
                out.insert(value.get<std::string>());
            }
            CollectTags(value, out);
        }
    } else if (json.is_array()) {
        for (const auto& value : json) {
            CollectTags(value, out);
        }
    }
}

TEST(ContentTest, EveryTagTheCodeLooksForIsCarriedBySomething) {
    // One set serves all files, so a single carrier anywhere is enough for a tag. The raw JSON is
    // read without building a scene, which means that a tag in a template counts even if no level
    // lays it.
    std::set<std::string> carried;
    for (const auto& entry : fs::recursive_directory_iterator(kContent)) {
        if (entry.path().extension() == ".json") {
            CollectTags(ReadJson(entry.path()), carried);
        }
    }
    for (const char* tag : tags::All) {
        EXPECT_TRUE(carried.count(tag)) << "no object in the content is tagged \"" << tag << "\"";
    }
}

TEST(ContentTest, EveryTemplateAndPartIsUsedByAScene) {
    // Holds paths as the scenes write them, relative to the content folder, such as
    // "templates/chunk_finish.json". They are compared as plain text below, so another spelling of
    // the same path would not match.
    std::set<std::string> used;
    for (const auto& c : scenes::All) {
        nlohmann::json scene = ReadJson(SceneFile(c.index));
        for (const auto& t : scene.value("templates", nlohmann::json::array())) {
            used.insert(t.get<std::string>());
        }
        // Only the scene's top-level objects are searched for an "include"; one nested deeper
        // would not count as a use.
        for (const auto& o : scene.value("objects", nlohmann::json::array())) {
            if (o.contains("include")) {
                used.insert(o["include"].get<std::string>());
            }
        }
    }
    for (const char* folder : {"templates", "parts"}) {
        // This looks one level deep. A subfolder would be checked under its own name, as if it
        // were a file.
        for (const auto& entry : fs::directory_iterator(kContent + "/" + folder)) {
            const std::string relative =
                std::string(folder) + "/" + entry.path().filename().string();
            EXPECT_TRUE(used.count(relative))
                << relative << " is listed by no scene, so nothing checks it";
        }
    }
}

class ContentSceneTest : public GameFixture {
  protected:
    // The EXPECT prints the loader's errors but cannot stop the calling test, so the result is
    // returned as well and callers wrap the call in ASSERT_TRUE.
    bool Load(int index) {
        const bool ok = world.LoadSceneFile(SceneFile(index), index);
        EXPECT_TRUE(ok) << Describe(world.lastErrors());
        return ok;
    }
};

TEST_F(ContentSceneTest, SoundRegistryNamesEverySoundTheGamePlays) {
    struct Expected {
        const char* name;
        bool loop;
    };
    // Loops are stopped by their callers; one-shots end on their own.
    const Expected expected[] = {
        {"Bg", true},         {"CarRun", true},    {"CarSlowDown", true},  {"CarSlowBack", true},
        {"CarDrag", true},    {"Boost", false},    {"Hurdle", false},      {"PunchHit", false},
        {"WoodenHit", false}, {"BlockHit", false}, {"TrafficSound", true}, {"TrainSound", true},
        {"GateSound", true},  {"Complete", false}, {"Coin", false},        {"Star", false},
        {"ChestOpen", false}, {"Random", false},
    };
    ASSERT_TRUE(Load(0));
    // This can be read only after Load(0), because it is the boot scene that has to bring the
    // sound registry.
    AudioManager* audio = AudioManager::instance.get();
    ASSERT_NE(audio, nullptr) << "the boot scene holds no sound registry";
    // Equal sizes, together with finding each of the distinct names below, leave no room for an
    // extra or a doubled entry in the registry.
    EXPECT_EQ(audio->sounds.size(), std::size(expected)) << "an entry no caller plays";
    for (const auto& e : expected) {
        auto it = std::find_if(audio->sounds.begin(), audio->sounds.end(),
                               [&](const Sound& s) { return s.SoundName == e.name; });
        // This has to be an ASSERT, as the iterator is dereferenced right after it.
        ASSERT_NE(it, audio->sounds.end()) << "no sound named " << e.name;
        EXPECT_EQ(it->loop, e.loop) << e.name;
        EXPECT_FALSE(it->clip.synth.empty()) << e.name << " has no synthesis hint";
        // Only one-shots have their length checked: more than 0.05 and at most 3.0. A loop's
        // length isn't looked at.
        if (!e.loop) {
            EXPECT_GT(it->clip.length, 0.05f) << e.name;
            EXPECT_LE(it->clip.length, 3.0f) << e.name << " is long for a one-shot";
        }
    }
    // The table above is kept by hand, while sounds::All is the code's own list. This catches a
    // sound that was added to the code but to neither the table nor the registry.
    for (const char* name : sounds::All) {
        EXPECT_TRUE(std::any_of(audio->sounds.begin(), audio->sounds.end(),
                                [&](const Sound& s) { return s.SoundName == name; }))
            << "the code plays \"" << name << "\" but the registry has no such entry";
    }
}

struct PlaySceneCase {
    int index;
    std::size_t minLevels;
    std::size_t minChunks;
};

// GoogleTest calls this to print a parameter. Any index other than 1 prints as "Game", so a third
// play scene would need a word of its own to be told apart.
void PrintTo(const PlaySceneCase& c, std::ostream* os) {
    *os << (c.index == 1 ? "Tutorial" : "Game");
}

// Joins the scene loader with a test parameter: each TEST_P on this class runs once for every case
// listed in INSTANTIATE_TEST_SUITE_P below.
class PlaySceneContentTest : public ContentSceneTest,
                             public ::testing::WithParamInterface<PlaySceneCase> {};

TEST_P(PlaySceneContentTest, EveryLevelEndsAtTheFinishChunkOverTheGround) {
    const PlaySceneCase c = GetParam();
    ASSERT_TRUE(Load(c.index));
    LevelManager* levels = LevelManager::Instance.get();
    ASSERT_NE(levels, nullptr);
    ASSERT_GE(levels->levels.size(), c.minLevels);

    std::size_t longest = 0;
    for (std::size_t k = 0; k < levels->levels.size(); ++k) {
        SCOPED_TRACE("level " + std::to_string(k + 1));
        const auto& chunks = levels->levels[k].levelChunks;
        ASSERT_GE(chunks.size(), c.minChunks);
        EXPECT_LE(chunks.size(), 4u);
        for (std::size_t i = 0; i < chunks.size(); ++i) {
            // An empty reference must stop the test here, since the next line reads through root.
            ASSERT_TRUE(chunks[i]) << "chunk " << i << " is not a template";
            const bool finish = chunks[i].root->name() == "Chunk_Finish";
            // The comparison works both ways: the last chunk must be the finish, and no earlier
            // one may be. In a level of three chunks, finish has to be false for i = 0 and 1 and
            // true for i = 2.
            EXPECT_EQ(finish, i + 1 == chunks.size())
                << "the finish chunk must close the level, once: chunk " << i;
        }
        longest = std::max(longest, chunks.size());
    }

    const pb::SceneObject* layer = world.Find("GroundControl");
    ASSERT_NE(layer, nullptr);
    const GroundControl* road = layer->Get<GroundControl>();
    ASSERT_NE(road, nullptr);

    const pb::SceneObject* ground = world.Find("WholeGroundCollider");
    ASSERT_NE(ground, nullptr);
    const pb::BoxCollider* floor = ground->Get<pb::BoxCollider>();
    ASSERT_NE(floor, nullptr);
    EXPECT_FALSE(floor->isTrigger()) << "the level chest lands on it";
    // Box centre and size are added to the position as they are, so these sums hold for a ground
    // object that is neither scaled nor rotated.
    const float z = ground->position().z + floor->center.z;
    EXPECT_LE(z - floor->size.z / 2, 0.0f);
    // The road starts at z 0 and each chunk takes one spacing. With a spacing of 1589.5 and a
    // longest level of 4 chunks, the floor must reach at least z 6358. Adding a chunk to the
    // longest level can therefore call for a longer floor.
    EXPECT_GE(z + floor->size.z / 2, static_cast<float>(longest) * road->chunkSpacing)
        << "the floor must reach the end of the longest level";
    EXPECT_NEAR(ground->position().y + floor->center.y + floor->size.y / 2, -4.22f, 1e-3f)
        << "its top is where the car's wheels rest";

    const pb::SceneObject* car = world.FindWithTag("Car");
    ASSERT_NE(car, nullptr);
    EXPECT_NEAR(car->position().x, 1.17f, 1e-4f);
    // The car's origin sits 0.6 above the floor's top, from -4.22 to -3.62. Moving either the
    // floor or the car means changing both numbers.
    EXPECT_NEAR(car->position().y, -3.62f, 1e-4f);
    const PlayerCar* driver = car->Get<PlayerCar>();
    ASSERT_NE(driver, nullptr);
    // A revived car goes back to the lane it starts on.
    EXPECT_NEAR(driver->reviveLane.x, car->position().x, 1e-4f);
    EXPECT_NEAR(driver->reviveLane.y, car->position().y, 1e-4f);
    EXPECT_NE(world.FindWithTag("MainCamera"), nullptr);
}

TEST_P(PlaySceneContentTest, FinishChunkHoldsWhatTheFinishLooksUp) {
    ASSERT_TRUE(Load(GetParam().index));
    const pb::SceneObject* finish = world.FindTemplate("Chunk_Finish");
    ASSERT_NE(finish, nullptr);
    for (const char* name : {"PlayerWinPoint", "ChestPoint", "ItemSparkleYellow"}) {
        EXPECT_NE(FindIn(*finish, name), nullptr) << name;
    }
    std::vector<const pb::SceneObject*> all;
    Collect(*finish, all);
    // Exactly one is asked for, so a second "Finish" or "Key" object fails just as a missing one
    // does.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const pb::SceneObject* o) { return o->tag() == "Finish"; }),
              1);
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const pb::SceneObject* o) { return o->tag() == "Key"; }),
              1)
        << "one key marker per level";
    const pb::SceneObject* win = FindIn(*finish, "PlayerWinPoint");
    const pb::SceneObject* drop = FindIn(*finish, "ChestPoint");
    // Both are dereferenced below. The earlier EXPECT on the names reports a missing one but lets
    // the test go on.
    ASSERT_TRUE(win && drop);
    // The chest falls straight down; it must miss the parked car (4 long).
    EXPECT_GT(drop->position().z - win->position().z, 2.0f + 1.2f);
    EXPECT_GT(drop->position().y, win->position().y);
}

TEST_P(PlaySceneContentTest, EverythingThatEndsARunCarriesATriggerBox) {
    ASSERT_TRUE(Load(GetParam().index));
    LevelManager* levels = LevelManager::Instance.get();
    ASSERT_NE(levels, nullptr);
    // Levels share chunk templates. The set makes sure each template is examined once, however
    // many levels lay it.
    std::set<const pb::SceneObject*> chunks;
    for (const auto& level : levels->levels) {
        for (const auto& chunk : level.levelChunks) {
            chunks.insert(chunk.root.get());
        }
    }
    int hazards = 0;
    for (const pb::SceneObject* chunk : chunks) {
        std::vector<const pb::SceneObject*> all;
        Collect(*chunk, all);
        for (const auto* o : all) {
            if (!EndsARun(*o)) {
                continue;
            }
            ++hazards;
            const pb::BoxCollider* box = o->Get<pb::BoxCollider>();
            ASSERT_NE(box, nullptr) << chunk->name() << "/" << o->name() << " has no box";
            EXPECT_TRUE(box->isTrigger()) << chunk->name() << "/" << o->name();
        }
    }
    // Without this the test would pass on content where EndsARun matches nothing and the loop
    // checked no box at all.
    EXPECT_GT(hazards, 0);
}

// Every chunk that any level of the scene lays.
std::set<const pb::SceneObject*> LevelChunks() {
    // The set is ordered by address, so chunks come out in no fixed order and callers must treat
    // each one on its own.
    std::set<const pb::SceneObject*> chunks;
    // The scene must be loaded first: without a LevelManager the result is simply empty, and a
    // loop over it checks nothing.
    if (const LevelManager* levels = LevelManager::Instance.get()) {
        for (const auto& level : levels->levels) {
            for (const auto& chunk : level.levelChunks) {
                chunks.insert(chunk.root.get());
            }
        }
    }
    return chunks;
}

// Along-the-road extent of a trigger box, chunk-local (chunks are unrotated).
std::pair<float, float> ZExtent(const pb::SceneObject& chunk, const pb::SceneObject& o) {
    // An object at z 100 in a chunk at z 0, with a centred box of length 10 and a scale of 2,
    // gives {90, 110}. Without a box, both ends are the object's own position.
    const pb::BoxCollider* box = o.Get<pb::BoxCollider>();
    const float z = o.position().z - chunk.position().z + (box ? box->center.z : 0);
    const float half = box ? box->size.z * o.lossyScale().z / 2 : 0;
    return {z - half, z + half};
}

TEST_P(PlaySceneContentTest, CrossingsDriveVehiclesThatEndARunIntoAnEndPoint) {
    ASSERT_TRUE(Load(GetParam().index));
    for (const pb::SceneObject* chunk : LevelChunks()) {
        std::vector<const pb::SceneObject*> all;
        Collect(*chunk, all);
        for (const auto* o : all) {
            const SpawnTraffic* crossing = o->Get<SpawnTraffic>();
            if (crossing == nullptr) {
                continue;
            }
            SCOPED_TRACE(chunk->name() + "/" + o->name());
            const pb::SceneObject* start = crossing->startPoint.get();
            const pb::SceneObject* end = crossing->endPoint.get();
            ASSERT_TRUE(start && end);
            EXPECT_GT(crossing->delayTime, 0.0f);
            ASSERT_FALSE(crossing->trafficObjs.empty());
            // A unit vector along the crossing. The dot product below is 1 only when the start
            // point's forward, also of unit length, points the same way; a start point turned
            // round would give -1.
            const pb::Vec3 way = pb::Normalized(end->position() - start->position());
            EXPECT_NEAR(pb::Dot(start->forward(), way), 1.0f, 1e-4f)
                << "vehicles keep the start point's rotation: it must face the way";
            // The vehicles are checked on their templates, before any is spawned, so each kind is
            // covered whether or not a run would have picked it.
            for (const pb::Prefab& kind : crossing->trafficObjs) {
                ASSERT_TRUE(kind);
                const pb::SceneObject& v = *kind.root;
                EXPECT_NE(v.Get<TrafficMove>(), nullptr) << v.name();
                EXPECT_TRUE(EndsARun(v)) << v.name() << " must end the run it touches";
                const pb::BoxCollider* box = v.Get<pb::BoxCollider>();
                ASSERT_NE(box, nullptr) << v.name();
                EXPECT_TRUE(box->isTrigger()) << v.name();
                const pb::PhysicsBody* body = v.Get<pb::PhysicsBody>();
                ASSERT_NE(body, nullptr) << v.name() << ": without a body it meets no EndPoint";
                EXPECT_TRUE(body->isKinematic) << v.name();
            }
            // An "EndPoint" trigger on the way, short of the end point.
            bool endTrigger = false;
            for (const auto* e : all) {
                const pb::BoxCollider* box = e->Get<pb::BoxCollider>();
                if (e->tag() != "EndPoint" || box == nullptr || !box->isTrigger()) {
                    continue;
                }
                // Splits the trigger's offset into a part along the way and the distance from that
                // line. With start at x 0 and end at x 40, a trigger at x 30 that is 0.5 to the
                // side gives along 30 and across 0.5 and counts. One at x 45 lies past the end and
                // doesn't.
                const float along = pb::Dot(e->position() - start->position(), way);
                const float length = pb::Length(end->position() - start->position());
                const float across = pb::Length(e->position() - start->position() - way * along);
                // One fitting trigger is enough; others in the chunk, such as those of a second
                // crossing, neither help nor spoil the result.
                endTrigger = endTrigger || (along > 0 && along < length && across < 1);
            }
            EXPECT_TRUE(endTrigger) << "no EndPoint trigger between start and end";
        }
    }
}

TEST_P(PlaySceneContentTest, RingsLightTheirCircleAndAreFollowedByLandingStrips) {
    ASSERT_TRUE(Load(GetParam().index));
    const pb::SceneObject* ringObj = world.Find("PerfectShot");
    ASSERT_NE(ringObj, nullptr) << "the car finds its ring by name";
    EXPECT_NE(ringObj->Get<PerfectShot>(), nullptr);
    ASSERT_NE(ringObj->Get<pb::BoxCollider>(), nullptr);
    EXPECT_TRUE(ringObj->Get<pb::BoxCollider>()->isTrigger());
    const pb::SceneObject* car = world.FindWithTag("Car");
    ASSERT_NE(car, nullptr);
    // The parent must be the car object itself; a ring placed deeper in the car's tree fails.
    EXPECT_EQ(ringObj->parent(), car) << "it rides with the car's body";
    const ObjectRotate* turntable = car->Get<ObjectRotate>();
    ASSERT_NE(turntable, nullptr);
    EXPECT_FALSE(turntable->enabled()) << "the finish switches it on";

    int rings = 0;
    for (const pb::SceneObject* chunk : LevelChunks()) {
        std::vector<const pb::SceneObject*> all;
        Collect(*chunk, all);
        std::vector<float> strips;
        for (const auto* o : all) {
            if (o->tag() == "CanTouch") {
                // Only the near edge of each strip is kept, so the gaps below run from start to
                // start.
                strips.push_back(ZExtent(*chunk, *o).first);
            }
        }
        std::sort(strips.begin(), strips.end());
        for (const auto* o : all) {
            if (o->tag() != "Boost_1stEnd") {
                continue;
            }
            ++rings;
            SCOPED_TRACE(chunk->name() + "/" + o->name());
            ASSERT_NE(o->Get<pb::BoxCollider>(), nullptr);
            EXPECT_TRUE(o->Get<pb::BoxCollider>()->isTrigger());
            // The children are told apart by their order alone: the first is the circle, the
            // second the marker. Putting another child in front of them in the content breaks
            // this.
            ASSERT_GE(o->children().size(), 2u);
            EXPECT_FALSE(o->children()[0]->activeSelf()) << "the circle is out until lit";
            EXPECT_TRUE(o->children()[1]->activeSelf()) << "the marker shows until lit";
            // A boosted shot ignores touches until it lands: strips all the way on.
            float from = ZExtent(*chunk, *o).second;
            // Finds the first strip that starts beyond the ring's far edge, which needs the sorted
            // list. Strips before the ring, or starting within it, don't count as landing places.
            const auto next = std::upper_bound(strips.begin(), strips.end(), from);
            ASSERT_NE(next, strips.end()) << "no landing strip after the ring";
            // The first gap is measured from the ring's far edge and later ones from strip to
            // strip. With a ring ending at 100 and strips at 350, 600 and 950, the gaps are 250,
            // 250 and 350, and the last one fails.
            for (auto it = next; it != strips.end(); ++it) {
                EXPECT_LE(*it - from, 300.0f) << "gap before the strip at " << *it;
                from = *it;
            }
        }
    }
    // Keeps the test from passing on a scene whose levels hold no ring at all.
    EXPECT_GT(rings, 0);
}

// Scene 1 needs at least 1 level and scene 2 at least 24, each level with at least 2 chunks, which
// leaves room for one road chunk before the finish.
INSTANTIATE_TEST_SUITE_P(Scenes, PlaySceneContentTest,
                         ::testing::Values(PlaySceneCase{1, 1, 2}, PlaySceneCase{2, 24, 2}),
                         pb::test::CaseName());

// "Chunk_Crusher_Twin" is a variant of the kind "Crusher".
std::string ChunkKind(const std::string& name) {
    // rfind with position 0 tests for the prefix only, and 6 is its length. "Chunk_Crusher_Twin"
    // becomes "Crusher_Twin" and then "Crusher". A name with no further underscore is returned
    // whole, because find gives npos.
    const std::string rest = name.rfind("Chunk_", 0) == 0 ? name.substr(6) : name;
    return rest.substr(0, rest.find('_'));
}

TEST_F(ContentSceneTest, TheCatalogueOpensEveryLevelDifferentlyAndUsesEveryZone) {
    ASSERT_TRUE(Load(2));
    LevelManager* levels = LevelManager::Instance.get();
    ASSERT_NE(levels, nullptr);
    std::set<std::string> openings, kinds, found;
    std::set<const pb::SceneObject*> chunks;
    for (std::size_t k = 0; k < levels->levels.size(); ++k) {
        const auto& road = levels->levels[k].levelChunks;
        ASSERT_FALSE(road.empty());
        // Levels that open on the same chunk would play their first shots alike.
        EXPECT_TRUE(openings.insert(road.front().root->name()).second)
            << "level " << k + 1 << " opens like an earlier one: " << road.front().root->name();
        for (const auto& chunk : road) {
            chunks.insert(chunk.root.get());
            // The finish closes every level, so counting it would raise the number of kinds
            // without adding any variety.
            if (chunk.root->name() != "Chunk_Finish") {
                kinds.insert(ChunkKind(chunk.root->name()));
            }
        }
    }
    EXPECT_GE(kinds.size(), 9u);
    for (const pb::SceneObject* chunk : chunks) {
        std::vector<const pb::SceneObject*> all;
        Collect(*chunk, all);
        for (const auto* o : all) {
            // Tags, object names and component type names share one set, so an entry in the list
            // below is met by any of the three. "Hurdle" can match as a tag, for example, and
            // "MoveUp" as an object's name.
            found.insert(o->tag());
            found.insert(o->name());
            for (const auto& component : o->components()) {
                found.insert(component->type().name);
            }
        }
    }
    for (const char* used :
         {"Hurdle",       "Punch",        "UpDown",       "emptyspace",  "MoveUp",
          "Breakable",    "BarrierRed",   "BarrierBlue",  "CamOff",      "Finish",
          "Slope",        "InAir",        "CanTouch",     "OilyRoad",    "RedArea",
          "TrafficSound", "TrainSound",   "GateSound",    "GoodJobText", "CoinPoint",
          "StarPoint",    "Boost_1stEnd", "SpawnTraffic", "BreakObject", "Rotate"}) {
        EXPECT_EQ(found.count(used), 1u) << "no level uses " << used;
    }
}

TEST_F(ContentSceneTest, TutorialPromptsComeInRoadOrderAroundItsOneHazard) {
    ASSERT_TRUE(Load(1));
    const pb::SceneObject* road = world.FindTemplate("Chunk_Tutorial");
    ASSERT_NE(road, nullptr);
    // The order matters twice: the positions must not decrease along it, and z[3] and z[4] below
    // refer to its last two names.
    const char* order[] = {"TouchTextActive", "TutorialTextActive", "TutorialTextDeactive",
                           "TutorialTextPerfectActive", "TutorialTextPerfectDeactive"};
    std::vector<float> z;
    for (const char* name : order) {
        const pb::SceneObject* trigger = FindIn(*road, name);
        ASSERT_NE(trigger, nullptr) << name;
        const pb::BoxCollider* box = trigger->Get<pb::BoxCollider>();
        ASSERT_TRUE(box && box->isTrigger()) << name << " needs a trigger box";
        z.push_back(trigger->position().z);
    }
    // Equal positions still count as sorted, so two triggers may share a spot.
    EXPECT_TRUE(std::is_sorted(z.begin(), z.end()));

    std::vector<const pb::SceneObject*> all;
    Collect(*road, all);
    std::vector<const pb::SceneObject*> hazards;
    std::copy_if(all.begin(), all.end(), std::back_inserter(hazards),
                 [](const pb::SceneObject* o) { return EndsARun(*o); });
    // This must stop the test when it fails, since hazards[0] is read below.
    ASSERT_EQ(hazards.size(), 1u) << "the tutorial teaches one stop";
    // The "wait, then go" prompt is up while the car approaches the hazard.
    EXPECT_GT(hazards[0]->position().z, z[3]);
    EXPECT_LT(hazards[0]->position().z, z[4]);
}

}  // namespace
}  // namespace pullback::test
