// The browser build's bridge on the real content, natively: what the page
// is told after each frame, and that reading a steady frame costs no heap.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "WebGame.h"
#include "platform/core/SceneObject.h"
#include "platform/effects/Mesh.h"
#include "platform/effects/MeshShatter.h"
#include "support/AllocationCounter.h"

namespace pb::web {
namespace {

constexpr double kFrame = 1.0 / 60;

struct Event {
    EventKind kind;
    int index;
    int generation;
    int value;
    std::string text;
};

std::vector<Event> TakeEvents(WebGame& game) {
    std::vector<Event> out;
    const EventQueue& q = game.events();
    for (int i = 0; i < q.count(); ++i) {
        const std::int32_t* r = q.records() + i * kEventFields;
        out.push_back({static_cast<EventKind>(r[0]), r[1], r[2], r[3],
                       std::string(q.texts() + r[4], static_cast<std::size_t>(r[5]))});
    }
    game.events().Clear();
    return out;
}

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

const nlohmann::json* Node(const nlohmann::json& tree, const std::string& name) {
    for (const auto& node : tree) {
        if (!node.is_null() && node["name"] == name) {
            return &node;
        }
    }
    return nullptr;
}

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

class Bridge : public ::testing::Test {
  protected:
    // Booted, and on into the tutorial's start panel.
    void SetUp() override {
        ASSERT_TRUE(game.Boot());
        auto events = TakeEvents(game);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front().kind, EventKind::Scene);
        EXPECT_EQ(events.front().text, "BootScene");
        tutorial = RunFrames(game, 72);
    }
    WebGame game{1, PULLBACK_CONTENT_DIR};
    std::vector<Event> tutorial;
};

TEST_F(Bridge, DescribesTheInterfaceTreeOfTheLoadedScene) {
    bool loaded = false;
    for (const Event& e : tutorial) {
        loaded =
            loaded || (e.kind == EventKind::Scene && e.value == 1 && e.text == "TutorialScene");
    }
    EXPECT_TRUE(loaded);
    const auto tree = nlohmann::json::parse(game.ui().Describe());
    ASSERT_EQ(tree.size(), static_cast<std::size_t>(game.ui().count()));
    const auto* start = Node(tree, "StartPanel");
    const auto* gamePanel = Node(tree, "GamePanel");
    const auto* play = Node(tree, "PlayButton");
    const auto* touch = Node(tree, "TouchArea");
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
    ASSERT_TRUE(game.Click(play["id"][0], play["id"][1]));
    auto events = RunFrames(game, 2);
    EXPECT_TRUE(HasEvent(events, EventKind::UiActive, *Node(tree, "StartPanel"), 0));
    EXPECT_TRUE(HasEvent(events, EventKind::UiActive, *Node(tree, "GamePanel"), 1));
    EXPECT_FALSE(game.ui().rebuilt()) << "showing panels is no change of the tree";
}

TEST_F(Bridge, RenderStateHoldsTheCarAsACarShapedMesh) {
    std::vector<std::string> names;
    for (const Event& e : tutorial) {
        if (e.kind == EventKind::Name) {
            names.resize(std::max(names.size(), static_cast<std::size_t>(e.value) + 1));
            names[static_cast<std::size_t>(e.value)] = e.text;
        }
    }
    const SceneObject* car = game.world().FindWithTag("Car");
    ASSERT_NE(car, nullptr);
    const RenderState& r = game.render();
    int carMeshes = 0;
    for (int i = 0; i < r.meshCount(); ++i) {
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
    TakeEvents(game);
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
    EXPECT_EQ((std::vector<float>(r, r + kShatterFields)),
              (std::vector<float>{2, 3, 40, 0, 0, 0, 1, 2, 1, 4, 0.5f, 0.25f, 1, 1, 9}));
}

TEST_F(Bridge, ASceneLoadRebuildsTheTreeOnce) {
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
    game.Frame(kFrame);
    EXPECT_FALSE(game.ui().rebuilt());
    EXPECT_NE(Node(nlohmann::json::parse(game.ui().Describe()), "StartPanel"), nullptr);
}

}  // namespace
}  // namespace pb::web
