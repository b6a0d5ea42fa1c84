// What holds still far from the camera (animated obstacles, spinning signs)
// must leave the game as it is: runs of every level on the shipped content,
// played the same way with the awake range and without it, see every object
// that is not far stand bit for bit where it stands when nothing is held,
// frame by frame, and end the same way.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "boot/GameManager.h"
#include "support/GameDriver.h"
#include "support/ScratchDir.h"
#include "world/LevelManager.h"

namespace {

namespace fs = std::filesystem;
using pullback::bench::GameDriver;

struct Pose {
    pb::Vec3 position;
    pb::Quat rotation;
    bool active = false;
};

// Every object's pose after each frame of a run, and how the run ended.
struct PlayedRun {
    std::vector<std::vector<Pose>> frames;
    int frameCount = 0;
    bool over = false;
    bool complete = false;
};

constexpr int kMaxFrames = 2400;

std::vector<Pose> Poses(const pb::World& world) {
    std::vector<Pose> poses;
    poses.reserve(world.objects().size());
    for (const auto& o : world.objects()) {
        poses.push_back({o->position(), o->rotation(), o->activeInHierarchy()});
    }
    return poses;
}

bool SameBits(const Pose& a, const Pose& b) {
    return std::memcmp(&a.position, &b.position, sizeof a.position) == 0 &&
           std::memcmp(&a.rotation, &b.rotation, sizeof a.rotation) == 0 && a.active == b.active;
}

// The shipped content with the game scene's awake range taken out, copied into `dir`.
std::string ContentWithoutRange(const fs::path& dir) {
    fs::copy(PULLBACK_CONTENT_DIR, dir, fs::copy_options::recursive);
    std::ifstream in(dir / "game.scene.json");
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string scene = text.str();
    const std::string setting = ", \"awakeRange\": 1000";
    const std::size_t at = scene.find(setting);
    if (at == std::string::npos) {
        return {};
    }
    scene.erase(at, setting.size());
    std::ofstream(dir / "game.scene.json") << scene;
    return dir.string();
}

int LevelCount() {
    GameDriver probe(PULLBACK_CONTENT_DIR, 1);
    const pullback::LevelManager* levels = pullback::LevelManager::Instance.get();
    return levels == nullptr ? 0 : static_cast<int>(levels->levels.size());
}

TEST(FarHoldOnTheRoad, WhatIsNearStandsWhereItWouldWithNothingHeld) {
    const pullback::test::ScratchDir scratch("pullback-far-hold");
    const std::string plain = ContentWithoutRange(scratch.path());
    ASSERT_FALSE(plain.empty()) << "game.scene.json no longer sets \"awakeRange\": 1000";
    const int levels = LevelCount();
    ASSERT_GT(levels, 0);
    int held = 0;  // objects that were far at some frame: the test must meet some
    for (int run = 0; run < 2 * levels; ++run) {
        const int level = run / 2 + 1;
        const int pull = run % 2 == 0 ? 40 : 28;  // other pulls meet other parts of the road
        SCOPED_TRACE("level " + std::to_string(level) + ", pull " + std::to_string(pull));
        PlayedRun reference;
        {
            GameDriver driver(plain, level, 1, pull);
            for (bool going = true; going && reference.frameCount < kMaxFrames;) {
                going = driver.Drive();
                reference.frames.push_back(Poses(driver.world()));
                ++reference.frameCount;
            }
            reference.over = pullback::GameManager::checkOver;
            reference.complete = pullback::GameManager::checkComplete;
        }
        GameDriver driver(PULLBACK_CONTENT_DIR, level, 1, pull);
        const pb::World& world = driver.world();
        int frame = 0;
        for (bool going = true; going && frame < kMaxFrames; ++frame) {
            going = driver.Drive();
            ASSERT_LT(frame, reference.frameCount) << "the run went on longer";
            const std::vector<Pose>& want = reference.frames[static_cast<std::size_t>(frame)];
            ASSERT_EQ(world.objects().size(), want.size()) << "frame " << frame;
            for (std::size_t i = 0; i < want.size(); ++i) {
                const pb::SceneObject& o = *world.objects()[i];
                if (world.IsFar(o)) {
                    ++held;
                    continue;
                }
                const Pose got{o.position(), o.rotation(), o.activeInHierarchy()};
                ASSERT_TRUE(SameBits(got, want[i]))
                    << "frame " << frame << ": " << o.Path() << " at (" << got.position.x << ", "
                    << got.position.y << ", " << got.position.z << "), without holding at ("
                    << want[i].position.x << ", " << want[i].position.y << ", "
                    << want[i].position.z << ")";
            }
        }
        EXPECT_EQ(frame, reference.frameCount) << "the run ended sooner";
        std::printf("level %d, pull %d: %d frames\n", level, pull, frame);
        EXPECT_EQ(pullback::GameManager::checkOver, reference.over);
        EXPECT_EQ(pullback::GameManager::checkComplete, reference.complete);
    }
    EXPECT_GT(held, 0) << "nothing was ever far: the test no longer tries the holding";
}

}  // namespace
