#pragma once
// Plays the real game on the shipped content the way a player keeps a car
// going: the game scene on a chosen level, "Play", then a pull and release
// whenever the car has stopped or rolls back, until the run ends (a crash or
// the finish). Pulls of `pull` steps of 10 pixels; a run with other pulls
// meets other parts of the road. The frame benchmarks
// and the allocation test drive it; it runs natively and as WebAssembly.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "boot/GameManager.h"
#include "boot/GameTypes.h"
#include "boot/SavedKeys.h"
#include "car/PlayerCar.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/store/MemoryProgressStore.h"
#include "screens/UI_Handler.h"
#include "world/LevelManager.h"

namespace pullback::bench {

class GameDriver {
  public:
    static constexpr double kFrame = 1.0 / 60.0;

    // Where the constructor leaves the game: on the game scene after "Play"
    // (the road laid, the rows placed), or just after the boot scene's load.
    enum class Start { Playing, AtBoot };

    // `level` counts from 1; 0 keeps whatever the store says (a fresh one: 1).
    GameDriver(const std::string& contentDir, int level, std::uint64_t seed = 1, int pull = 40,
               Start start = Start::Playing)
        : pull_(pull) {
        RegisterGameTypes(registry_);
        log_.SetEcho(false);
        store_.SetInt(keys::Tutorial, 1);
        if (level > 0) {
            store_.SetInt(keys::Level, level);
        }
        GameManager::checkstart = GameManager::checkOver = GameManager::checkComplete = false;
        world_ = std::make_unique<pb::World>(registry_, log_, pb::WorldServices{&store_});
        world_->random().Seed(seed);
        world_->SetContentDir(contentDir);
        world_->LoadSceneNow(0);
        if (start == Start::Playing) {
            Frames(90);  // the boot's 1 s, then the game scene starts
            Play();
        }
    }

    // "Play" on the start panel, then the rows are placed and the slider sized.
    void Play() {
        Press("Play");
        Frames(40);
    }
    // A button of the game's panels, between two frames.
    void Press(const char* button) {
        if (auto* ui = UI_Handler::instance.get()) {
            ui->Btn_Click(button);
        }
        pullStep_ = 0;
        sinceRelease_ = 1000;
    }

    pb::World& world() { return *world_; }
    bool live() const { return GameManager::Live(); }
    bool finished() const { return GameManager::checkComplete || GameManager::checkOver; }
    int shots() const { return shots_; }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            world_->Frame(kFrame);
        }
    }

    // One frame of play: keeps the car going. False once the run has ended
    // (or the scene has no car).
    bool Drive() {
        PlayerCar* car = PlayerCar::instance.get();
        if (car == nullptr || finished()) {
            return false;
        }
        if (GameManager::checkOver) {
            return false;  // a crash ends the run, as the finish does
        } else if (pullStep_ > 0) {
            Pull();
        } else if (++sinceRelease_ > 30 && Stalled(*car)) {
            world_->input().Press({540, 1500});
            pullStep_ = 1;
        }
        world_->Frame(kFrame);
        return !finished();
    }

    // Number of chunks of the longest and the shortest level (1-based).
    static int LongestLevel(const std::string& contentDir) { return PickLevel(contentDir, true); }
    static int ShortestLevel(const std::string& contentDir) { return PickLevel(contentDir, false); }

    // More pickup rows, spread evenly along the level's road.
    void AddPickupRows(int rows) {
        LevelManager* levels = LevelManager::Instance.get();
        if (levels == nullptr || !levels->CoinRow) {
            return;
        }
        const float length = 1589.5f * static_cast<float>(RoadChunks());
        for (int i = 0; i < rows; ++i) {
            const float z = 100 + (length - 200) * static_cast<float>(i) / static_cast<float>(rows);
            world_->Instantiate(*levels->CoinRow.root, {1.17f, -3.62f, z}, pb::Quat::Identity());
        }
    }

  private:
    static bool Stalled(PlayerCar& car) {
        pb::PhysicsBody* body = car.rb.get();
        return car.movingBack || body == nullptr || body->velocity.z < 1;
    }
    void Pull() {
        if (pullStep_ <= pull_) {
            world_->input().Move({540, 1500.0f - static_cast<float>(pullStep_) * 10});
            ++pullStep_;
            return;
        }
        world_->input().Release();
        pullStep_ = 0;
        sinceRelease_ = 0;
        ++shots_;
    }
    int RoadChunks() const {
        LevelManager* levels = LevelManager::Instance.get();
        if (levels == nullptr || levels->levels.empty()) {
            return 0;
        }
        const int at =
            std::clamp(levels->Currentlevel, 0, static_cast<int>(levels->levels.size()) - 1);
        return static_cast<int>(levels->levels[static_cast<std::size_t>(at)].levelChunks.size());
    }
    static int PickLevel(const std::string& contentDir, bool longest) {
        GameDriver probe(contentDir, 1);
        LevelManager* levels = LevelManager::Instance.get();
        if (levels == nullptr || levels->levels.empty()) {
            return 1;
        }
        std::size_t best = 0;
        for (std::size_t i = 1; i < levels->levels.size(); ++i) {
            const std::size_t chunks = levels->levels[i].levelChunks.size();
            const std::size_t bestChunks = levels->levels[best].levelChunks.size();
            if (longest ? chunks > bestChunks : chunks < bestChunks) {
                best = i;
            }
        }
        return static_cast<int>(best) + 1;
    }

    pb::ComponentRegistry registry_;
    pb::Log log_;
    pb::MemoryProgressStore store_;
    std::unique_ptr<pb::World> world_;
    int pullStep_ = 0;
    int sinceRelease_ = 1000;
    int pull_;
    int shots_ = 0;
};

}  // namespace pullback::bench
