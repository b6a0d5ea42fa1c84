// The browser build's bridge on the real content, natively: what the page
// is told after each frame, and that reading a steady frame costs no heap.
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "WebGame.h"
#include "boot/GameManager.h"
#include "platform/core/SceneObject.h"
#include "platform/effects/Mesh.h"
#include "platform/effects/MeshShatter.h"
#include "screens/UI_Handler.h"
#include "support/AllocationCounter.h"

namespace pb::web {
namespace {

constexpr double kFrame = 1.0 / 60;

// One queue record copied out, with its text as an owned string so that it outlives the queue's
// Clear. `index` and `generation` together match the "id" pair of a node in the described tree.
// What `value` means depends on `kind`: 0 or 1 for UiActive, the number given to a name for Name,
// the position among the shatter records for Shatter.
struct Event {
    EventKind kind;
    int index;
    int generation;
    int value;
    std::string text;
};

// Copies out what is queued and then empties the queue, so two calls in a row never return the
// same event twice. A record is kEventFields integers: kind, index, generation, value, then the
// offset and length of its text in a buffer shared by the records.
std::vector<Event> TakeEvents(WebGame& game) {
    std::vector<Event> out;
    const EventQueue& q = game.events();
    for (int i = 0; i < q.count(); ++i) {
        const std::int32_t* r = q.records() + i * kEventFields;
        out.push_back({static_cast<EventKind>(r[0]), r[1], r[2], r[3],
                       std::string(q.texts() + r[4], static_cast<std::size_t>(r[5]))});
    }
    // Cleared only after the loop, because `r` and the text offsets point into the queue's own
    // storage.
    game.events().Clear();
    return out;
}

// Drains the queue after each frame instead of once at the end, and joins the results in the order
// they came.
std::vector<Event> RunFrames(WebGame& game, int frames) {
    std::vector<Event> all;
    for (int i = 0; i < frames; ++i) {
        game.Frame(kFrame);
        for (Event& e : TakeEvents(game)) {
            all.push_back(std::move(e));
        }
    }
    return all;
}

// Finds the first node with this name, or nullptr. The array may hold null entries, which are
// skipped here but still take up a position, since a node's "parent" is an index into the same
// array. The result points into `tree`, so the tree must outlive it.
const nlohmann::json* Node(const nlohmann::json& tree, const std::string& name) {
    for (const auto& node : tree) {
        if (!node.is_null() && node["name"] == name) {
            return &node;
        }
    }
    return nullptr;
}

// Both halves of the id must agree, so an event for another object that used the same slot does
// not count as a match.
bool HasEvent(const std::vector<Event>& events, EventKind kind, const nlohmann::json& node,
              int value) {
    for (const Event& e : events) {
        if (e.kind == kind && e.index == node["id"][0] && e.generation == node["id"][1] &&
            e.value == value) {
            return true;
        }
    }
    return false;
}

// Googletest builds a new fixture for each test, so each one starts from its own freshly booted
// game and can click, destroy or load scenes without touching the others.
class Bridge : public ::testing::Test {
  protected:
    // Booted, and on into the tutorial's start panel.
    void SetUp() override {
        ASSERT_TRUE(game.Boot());
        auto events = TakeEvents(game);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().kind, EventKind::Scene);
        EXPECT_EQ(events.front().text, "BootScene");
        // Kept for the tests because taking events removes them from the queue: the scene change
        // and the names announced in these frames can be read only from here.
        tutorial = RunFrames(game, 72);
    }
    WebGame game{1, PULLBACK_CONTENT_DIR};
    std::vector<Event> tutorial;
};

TEST_F(Bridge, DescribesTheInterfaceTreeOfTheLoadedScene) {
    bool loaded = false;
    for (const Event& e : tutorial) {
        // Accumulates with `||` because the scene event may be anywhere among the 72 frames'
        // events.
        loaded =
            loaded || (e.kind == EventKind::Scene && e.value == 1 && e.text == "TutorialScene");
    }
    EXPECT_TRUE(loaded);
    const auto tree = nlohmann::json::parse(game.ui().Describe());
    // One entry for each counted node, which is what lets a position in the array serve as a
    // "parent" reference.
    ASSERT_EQ(tree.size(), static_cast<std::size_t>(game.ui().count()));
    const auto* start = Node(tree, "StartPanel");
    const auto* gamePanel = Node(tree, "GamePanel");
    const auto* play = Node(tree, "PlayButton");
    const auto* touch = Node(tree, "TouchArea");
    // Stops the test here if a node is missing, as the checks below dereference all four pointers.
    ASSERT_TRUE(start && gamePanel && play && touch);
    EXPECT_EQ((*start)["active"], true);
    EXPECT_EQ((*gamePanel)["active"], false);
    EXPECT_EQ((*play)["button"], true);
    EXPECT_EQ((*play)["text"]["text"], "PLAY");
    EXPECT_EQ((*touch)["touch"], true);
    // Nested under its nearest laid-out ancestor.
    EXPECT_EQ(tree[(*play)["parent"].get<std::size_t>()]["name"], "StartPanel");
    EXPECT_EQ((*play)["path"], "Canvas/StartPanel/PlayButton");
}

TEST_F(Bridge, AClickByIdPlaysAndTheChangesArriveAsEvents) {
    const auto tree = nlohmann::json::parse(game.ui().Describe());
    const auto& play = *Node(tree, "PlayButton");
    EXPECT_FALSE(game.Click(play["id"][0].get<std::uint32_t>() + 100000, 1)) << "no such object";
    EXPECT_FALSE(game.Click(play["id"][0], play["id"][1].get<std::uint32_t>() + 1))
        << "an id from before the object's slot was reused";
    // The two refused clicks above must have had no effect; this one carries the exact index and
    // generation from the tree.
    ASSERT_TRUE(game.Click(play["id"][0], play["id"][1]));
    auto events = RunFrames(game, 2);
    // The ids come from the tree described before the click. They still fit, so a page can keep
    // its tree and apply these events to it.
    EXPECT_TRUE(HasEvent(events, EventKind::UiActive, *Node(tree, "StartPanel"), 0));
    EXPECT_TRUE(HasEvent(events, EventKind::UiActive, *Node(tree, "GamePanel"), 1));
    EXPECT_FALSE(game.ui().rebuilt()) << "showing panels is no change of the tree";
}

TEST_F(Bridge, RenderStateHoldsTheCarAsACarShapedMesh) {
    std::vector<std::string> names;
    for (const Event& e : tutorial) {
        if (e.kind == EventKind::Name) {
            // Grows the table to reach the new number and never shrinks it: with 3 names held,
            // number 5 makes it 6 long and leaves 3 and 4 empty until they are named.
            names.resize(std::max(names.size(), static_cast<std::size_t>(e.value) + 1));
            names[static_cast<std::size_t>(e.value)] = e.text;
        }
    }
    const SceneObject* car = game.world().FindWithTag("Car");
    ASSERT_NE(car, nullptr);
    const RenderState& r = game.render();
    int carMeshes = 0;
    for (int i = 0; i < r.meshCount(); ++i) {
        // Within a mesh record, field 2 is the number of the shape's name, stored as a float, and
        // field 12 is compared with the car's z position.
        const float* m = r.meshes() + i * kMeshFields;
        const auto shape = static_cast<std::size_t>(m[2]);
        ASSERT_LT(shape, names.size()) << "every shape number was named first";
        if (names[shape] == "car") {
            ++carMeshes;
            EXPECT_NEAR(m[12], car->position().z, 1.0f);
        }
    }
    EXPECT_EQ(carMeshes, 1) << "one car body shows";
    const float* view = r.view();
    EXPECT_EQ(view[0], 1.0f) << "a camera";
    EXPECT_GT(view[8], 1.0f) << "its field of view";
    EXPECT_GE(view[11], 0.0f) << "the sky the game picked";
}

TEST_F(Bridge, ReadingASteadyFrameAllocatesNothing) {
    // Lets the start panel settle first. No frame runs inside the counted loop, so the count
    // covers the read-back alone.
    RunFrames(game, 30);
    const std::uint64_t before = g_allocations;
    for (int i = 0; i < 60; ++i) {
        game.ReadBack();
    }
    EXPECT_EQ(g_allocations - before, 0u);
}

TEST_F(Bridge, AShatteredMeshIsToldWhereItWasThoughItGoesInTheSameFrame) {
    World& world = game.world();
    SceneObject& box = world.CreateObject("Crate");
    box.SetPosition({2, 3, 40});
    auto& mesh = world.AddComponent<Mesh>(box);
    mesh.size = {2, 1, 4};
    mesh.color = {0.5f, 0.25f, 1, 1};
    world.AddComponent<MeshShatter>(box).pieces = 9;
    // Throws away the events of the start so that only those of the coming frame are counted.
    TakeEvents(game);
    // The box is destroyed before the frame runs, so the shatter record has to carry its own copy
    // of the place, size and colour.
    world.SendMessage(box, "Explode");
    world.Destroy(box);
    game.Frame(kFrame);
    int shatters = 0;
    for (const Event& e : TakeEvents(game)) {
        if (e.kind != EventKind::Shatter) {
            continue;
        }
        ++shatters;
        ASSERT_EQ(e.value, 0);
    }
    ASSERT_EQ(shatters, 1);
    const float* r = game.events().shatters();
    // In order: position 2, 3, 40; rotation 0, 0, 0, 1, which is no turn; size 2, 1, 4; the four
    // colour parts; and 9 pieces. That makes 15 floats.
    EXPECT_EQ((std::vector<float>(r, r + kShatterFields)),
              (std::vector<float>{2, 3, 40, 0, 0, 0, 1, 2, 1, 4, 0.5f, 0.25f, 1, 1, 9}));
}

TEST_F(Bridge, ASceneLoadRebuildsTheTreeOnce) {
    // Each parsed tree is a temporary that lives until the whole expression ends, so the pointers
    // Node returns are still good when Click reads the ids.
    ASSERT_TRUE(
        game.Click((*Node(nlohmann::json::parse(game.ui().Describe()), "PlayButton"))["id"][0],
                   (*Node(nlohmann::json::parse(game.ui().Describe()), "PlayButton"))["id"][1]));
    game.Frame(kFrame);
    EXPECT_FALSE(game.ui().rebuilt());
    game.world().LoadScene(2);
    game.Frame(kFrame);
    EXPECT_TRUE(game.ui().rebuilt());
    auto events = TakeEvents(game);
    ASSERT_FALSE(events.empty());
    // The flag speaks for the latest frame only: a second frame without a load must bring it back
    // to false.
    game.Frame(kFrame);
    EXPECT_FALSE(game.ui().rebuilt());
    EXPECT_NE(Node(nlohmann::json::parse(game.ui().Describe()), "StartPanel"), nullptr);
}

// The read-back keeps what it found on the objects between frames; a fresh
// one, which looks at every object, must see the same.
std::vector<std::vector<float>> Records(const RenderState& r, bool meshes) {
    std::vector<std::vector<float>> out;
    const int n = meshes ? r.meshCount() : r.effectCount();
    const int fields = meshes ? kMeshFields : kEffectFields;
    for (int i = 0; i < n; ++i) {
        const float* f = (meshes ? r.meshes() : r.effects()) + i * fields;
        out.emplace_back(f, f + fields);
    }
    return out;
}

// Field 2 is a name number in mesh and effect records alike. It means something only in the table
// of the RenderState that gave it out, so it is looked up through that same `r`.
std::vector<std::string> Names(const RenderState& r, bool meshes) {
    std::vector<std::string> out;
    for (auto& record : Records(r, meshes)) {
        out.emplace_back(r.NameOf(static_cast<std::int32_t>(record[2])));
    }
    return out;
}

// Compares the game's long-lived render state and interface model with new ones filled from the
// same world. A failed ASSERT leaves only this helper, not the test that called it.
void ExpectSameAsAFreshLook(WebGame& game, const char* when) {
    SCOPED_TRACE(when);
    // A queue of its own, so that what the fresh state announces does not mix with the events of
    // the game.
    EventQueue events;
    RenderState fresh(events);
    fresh.Fill(game.world());
    const RenderState& kept = game.render();
    // Equal counts come first, because the loop below indexes both lists with one `i`.
    ASSERT_EQ(kept.meshCount(), fresh.meshCount());
    ASSERT_EQ(kept.effectCount(), fresh.effectCount());
    for (bool meshes : {true, false}) {
        auto a = Records(kept, meshes);
        auto b = Records(fresh, meshes);
        for (std::size_t i = 0; i < a.size(); ++i) {
            a[i][2] = b[i][2] = 0;  // name numbers differ between tables: compare the names
        }
        EXPECT_EQ(a, b);
        EXPECT_EQ(Names(kept, meshes), Names(fresh, meshes));
    }
    std::vector<float> keptView(kept.view(), kept.view() + kViewFields);
    std::vector<float> freshView(fresh.view(), fresh.view() + kViewFields);
    // Field 11 is the sky's name number. It must not be negative before it is looked up, and it is
    // zeroed afterwards because the two tables may number the same sky differently.
    ASSERT_GE(keptView[11], 0.0f);
    ASSERT_GE(freshView[11], 0.0f);
    EXPECT_EQ(kept.NameOf(static_cast<std::int32_t>(keptView[11])),
              fresh.NameOf(static_cast<std::int32_t>(freshView[11])))
        << "the sky";
    keptView[11] = freshView[11] = 0;
    EXPECT_EQ(keptView, freshView);
    UiModel ui;
    ui.Refresh(game.world(), true);
    ASSERT_EQ(game.ui().count(), ui.count());
    EXPECT_EQ(std::vector<float>(game.ui().values(), game.ui().values() + ui.count() * kUiFields),
              std::vector<float>(ui.values(), ui.values() + ui.count() * kUiFields));
}

TEST_F(Bridge, WhatTheReadBackKeepsBetweenFramesIsWhatAFreshLookSees) {
    World& world = game.world();
    pullback::UI_Handler::instance->Btn_Click("Play");
    for (int i = 0; i < 40; ++i) {
        game.Frame(kFrame);
        ExpectSameAsAFreshLook(game, "after Play");
    }
    // A pull and release: the car sets off; a few seconds of the run.
    game.Pointer(PointerKind::Down, {540, 1200});
    // Forty steps of ten pixels take the pointer from y 1200 to 800, which is where the release
    // happens.
    for (int i = 1; i <= 40; ++i) {
        game.Pointer(PointerKind::Move, {540, 1200.0f - static_cast<float>(i) * 10});
        game.Frame(kFrame);
    }
    game.Pointer(PointerKind::Up, {540, 800});
    for (int i = 0; i < 240; ++i) {
        game.Frame(kFrame);
        ExpectSameAsAFreshLook(game, "the run");
    }
    // Objects and components come and go between frames, and a shape changes in play.
    SceneObject& crate = world.CreateObject("Crate");
    world.AddComponent<Mesh>(crate).shape = "wedge";
    game.Frame(kFrame);
    ExpectSameAsAFreshLook(game, "a new object with a mesh");
    SceneObject* car = world.FindWithTag("Car");
    ASSERT_NE(car, nullptr);
    Mesh* body = car->GetInChildren<Mesh>();
    ASSERT_NE(body, nullptr);
    // The mesh is one the read-back already knows, so a name number remembered from the old shape
    // would show up as a difference.
    body->shape = "chest";
    game.Frame(kFrame);
    ExpectSameAsAFreshLook(game, "the car's shape changed");
    // Agreement alone could hide both sides missing the change, so the new shape is also looked
    // for by name.
    const std::vector<std::string> shapes = Names(game.render(), true);
    EXPECT_NE(std::find(shapes.begin(), shapes.end(), "chest"), shapes.end());
    crate.SetActive(false);
    game.Frame(kFrame);
    ExpectSameAsAFreshLook(game, "the new object hidden");
    world.Destroy(crate);
    game.Frame(kFrame);
    ExpectSameAsAFreshLook(game, "the new object destroyed");
    // The restart replaces the scene's objects, so `car` and `body` are not used past this point.
    pullback::UI_Handler::instance->Btn_Click("Restart");
    for (int i = 0; i < 60; ++i) {
        game.Frame(kFrame);
        ExpectSameAsAFreshLook(game, "restarted");
    }
}

TEST_F(Bridge, ReadingAFrameThatCopiedATemplateAllocatesNothing) {
    World& world = game.world();
    pullback::UI_Handler::instance->Btn_Click("Play");
    RunFrames(game, 40);
    // Copies within the room the scene load made: the world's own lists do not grow.
    const std::size_t room = world.objects().capacity() - world.objects().size();
    // More than 20 free places, for the 20 boxes made next.
    ASSERT_GT(room, 20u);
    for (int i = 0; i < 20; ++i) {
        SceneObject& box = world.CreateObject("Box");
        world.AddComponent<Mesh>(box);
    }
    // Counting starts after the boxes exist, so making them is not charged. ReadBack is called
    // directly, without a frame, and meets all 20 new meshes at once.
    const std::uint64_t before = g_allocations;
    game.ReadBack();
    EXPECT_EQ(g_allocations - before, 0u);
}

}  // namespace
}  // namespace pb::web
