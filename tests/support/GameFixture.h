#pragma once
// A world with every engine and game type, an in-memory store and a quiet
// log, for tests of the game's behaviours. Static slots need no reset (they
// read empty once their world is gone); the run flags and other plain
// statics are cleared here.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/AdsManager.h"
#include "boot/GameManager.h"
#include "boot/GameTypes.h"
#include "car/PlayerCar.h"
#include "platform/ads/SimulatedAdNetwork.h"
#include "platform/ads/SimulatedPlacementService.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/store/MemoryProgressStore.h"

namespace pullback::test {

class GameFixture : public ::testing::Test {
  protected:
    GameFixture() {
        RegisterGameTypes(registry);
        log.SetEcho(false);
        log.SetSink([this](pb::LogLevel level, std::string_view text) {
            logLines.push_back((level == pb::LogLevel::Error ? "error: " : "") + std::string(text));
        });
        GameManager::checkstart = false;
        GameManager::checkOver = false;
        GameManager::checkComplete = false;
        PlayerCar::KeyCollect = 0;
    }

    // Runs whole frames at 60 Hz; the advert services step first, as in the game.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            network.Advance(1.0 / 60.0);
            placements.Advance(1.0 / 60.0);
            world.Frame(1.0 / 60.0);
        }
    }
    void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

    pb::SceneObject& Object(const std::string& name, pb::SceneObject* parent = nullptr) {
        return world.CreateObject(name, parent);
    }
    template <class T>
    T& Add(pb::SceneObject& object) {
        return world.AddComponent<T>(object);
    }

    pb::ComponentRegistry registry;
    pb::Log log;
    std::vector<std::string> logLines;
    pb::MemoryProgressStore store;
    // Before the world: behaviours hold adverts of the network.
    pb::SimulatedAdNetwork network;
    pb::SimulatedPlacementService placements;
    pb::World world{registry, log, {&store, &network, &placements}};
};

}  // namespace pullback::test
