// The named sound registry: one player per entry, play / stop / playComplete
// by exact name, and the first registry outliving scene loads.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "audio/Sfx.h"
#include "platform/core/WorldObserver.h"
#include "platform/effects/SoundSource.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

// Every start and stop of a player, as "+Name" / "-Name".
class SoundLog : public pb::WorldObserver {
  public:
    std::vector<std::string> events;
    // The parentheses matter: + binds tighter than ?:, so without them a start would be logged as
    // a bare "+" with no name.
    void SoundChanged(const pb::SoundSource& source, bool playing) override {
        events.push_back((playing ? "+" : "-") + source.displayName());
    }
};

// The clip name is derived from the entry name, "Bg" giving "Bg.clip", so a test can tell a
// player's label from its clip. The length is in seconds.
Sound Entry(const std::string& name, float length, bool loop, float volume = 1, float pitch = 1) {
    Sound s;
    s.SoundName = name;
    s.clip = {name + ".clip", length, ""};
    s.loop = loop;
    s.volume = volume;
    s.pitch = pitch;
    return s;
}

class AudioManagerTest : public test::GameFixture {
  protected:
    AudioManagerTest() { world.SetObserver(&sounds); }
    // The log is a member of this class and is destroyed before the base fixture, so the world
    // must let go of it first or it could report to a dead observer.
    ~AudioManagerTest() override { world.SetObserver(nullptr); }

    // Builds a registry in the order a scene load would: entries first, then activation, which
    // runs Init and gives each entry its player. Tests can therefore use Player() straight after
    // this returns.
    AudioManager& Registry(std::vector<Sound> entries, const std::string& name = "Audio") {
        pb::SceneObject& o = Object(name);
        o.SetActive(false);  // the entries are scene data: set before Init
        AudioManager& audio = Add<AudioManager>(o);
        audio.sounds = std::move(entries);
        o.SetActive(true);
        return audio;
    }
    // Index i is the position in the entry list, not the order of components on the object. An
    // index past the end throws.
    static pb::SoundSource& Player(AudioManager& audio, std::size_t i) {
        return *audio.sounds.at(i).source;
    }
    // Counts by component type, whether or not an entry refers to the player, so a stray extra one
    // would be noticed.
    static std::size_t Players(const pb::SceneObject& o) {
        std::size_t n = 0;
        for (const auto& c : o.components()) {
            n += dynamic_cast<const pb::SoundSource*>(c.get()) != nullptr ? 1 : 0;
        }
        return n;
    }

    SoundLog sounds;
};

TEST_F(AudioManagerTest, EachEntryGetsASilentPlayerOfItsOwnWithItsSettings) {
    AudioManager& audio =
        Registry({Entry("Bg", 20, true, 0.6f), Entry("Coin", 0.3f, false, 1, 1.2f)});
    EXPECT_EQ(AudioManager::instance.get(), &audio);
    ASSERT_EQ(Players(audio.object()), 2u);
    // The volume of 0.6 and the pitch of 1.2 differ from the default of 1, so a setting that was
    // not copied to its player shows up.
    const struct {
        const char* label;
        const char* clip;
        float volume, pitch;
        bool loop;
    } expected[] = {{"Bg", "Bg.clip", 0.6f, 1, true}, {"Coin", "Coin.clip", 1, 1.2f, false}};
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(expected[i].label);
        const pb::SoundSource& p = Player(audio, i);
        EXPECT_EQ(&p.object(), &audio.object()) << "players sit on the registry's object";
        EXPECT_EQ(p.label, expected[i].label);
        EXPECT_EQ(p.clip.name, expected[i].clip);
        EXPECT_EQ(p.volume, expected[i].volume);
        EXPECT_EQ(p.pitch, expected[i].pitch);
        EXPECT_EQ(p.loop, expected[i].loop);
        EXPECT_FALSE(p.isPlaying());
    }
    EXPECT_TRUE(sounds.events.empty());
}

TEST_F(AudioManagerTest, PlayLeavesAPlayingEntryWhereItIs) {
    // Both clips last 5 seconds, so the one-shot is still playing when it is asked for again after
    // half a second.
    AudioManager& audio = Registry({Entry("Bg", 5, true), Entry("Hurdle", 5, false)});
    for (std::size_t i = 0; i < 2; ++i) {
        audio.play(audio.sounds[i].SoundName);
    }
    Seconds(0.5);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(audio.sounds[i].loop ? "looping" : "one-shot");
        audio.play(audio.sounds[i].SoundName);
        EXPECT_TRUE(Player(audio, i).isPlaying());
        // A restart would put this back to 0. The bound is 0.4 rather than 0.5 to leave room for
        // frame steps.
        EXPECT_GT(Player(audio, i).playedFor(), 0.4) << "restarted by a second play";
    }
    EXPECT_EQ(sounds.events, (std::vector<std::string>{"+Bg", "+Hurdle"}));
}

TEST_F(AudioManagerTest, PlayStartsAFinishedOneShotAgainFromTheStart) {
    AudioManager& audio = Registry({Entry("Complete", 0.3f, false)});
    audio.play("Complete");
    Seconds(0.5);
    ASSERT_FALSE(Player(audio, 0).isPlaying()) << "a one-shot ends after its length";
    audio.play("Complete");
    EXPECT_TRUE(Player(audio, 0).isPlaying());
    // Exactly 0 is right because no frame runs between the play and this check.
    EXPECT_EQ(Player(audio, 0).playedFor(), 0);
    // The "-Complete" in the middle comes from the clip running out, as nothing here calls stop.
    EXPECT_EQ(sounds.events, (std::vector<std::string>{"+Complete", "-Complete", "+Complete"}));
}

TEST_F(AudioManagerTest, PlayCompleteRestartsThePlayingEntry) {
    AudioManager& audio = Registry({Entry("Coin", 1, false)});
    audio.playComplete("Coin");
    // Well within the 1 second clip, so the second call meets a player that is still running.
    Seconds(0.2);
    audio.playComplete("Coin");
    EXPECT_TRUE(Player(audio, 0).isPlaying());
    EXPECT_EQ(Player(audio, 0).playedFor(), 0) << "cut off and started over";
    // There is no "-Coin" between the starts: cutting a clip off to restart it is not reported as
    // a stop.
    EXPECT_EQ(sounds.events, (std::vector<std::string>{"+Coin", "+Coin"})) << "two starts";
    EXPECT_EQ(Players(audio.object()), 1u) << "never two overlapping copies";
}

TEST_F(AudioManagerTest, StopEndsOnlyAPlayingEntry) {
    AudioManager& audio = Registry({Entry("CarRun", 1, true), Entry("CarDrag", 1, true)});
    // Nothing has been played yet, so this must not produce even a "-CarRun".
    audio.stop("CarRun");
    EXPECT_TRUE(sounds.events.empty()) << "stop on an idle entry";
    audio.play("CarRun");
    audio.play("CarDrag");
    audio.stop("CarRun");
    EXPECT_FALSE(Player(audio, 0).isPlaying());
    EXPECT_TRUE(Player(audio, 1).isPlaying());
}

TEST_F(AudioManagerTest, NamesMatchExactlyAndUnknownOnesDoNothingButAreLoggedOnce) {
    AudioManager& audio = Registry({Entry("Coin", 1, false), Entry("Bg", 10, true)});
    audio.play("Bg");
    // Drops the "+Bg" from the line above, so that the loop's emptiness check sees only what the
    // unknown names cause.
    sounds.events.clear();
    // Near misses by case and by a trailing space, then an empty and an absent name. "bg" is the
    // telling one: a lookup that ignored case would stop the music that is playing.
    const std::vector<std::string> unknown = {"coin", "COIN", "Coin ", "bg", "", "Missing"};
    // The second round shows that the log remembers names between calls: 6 names, 3 calls each, 2
    // rounds make 36 calls but only 6 lines.
    for (int round = 0; round < 2; ++round) {
        for (const std::string& name : unknown) {
            SCOPED_TRACE("\"" + name + "\"");
            audio.play(name);
            audio.playComplete(name);
            audio.stop(name);
            EXPECT_TRUE(sounds.events.empty());
            EXPECT_TRUE(Player(audio, 1).isPlaying());
            EXPECT_FALSE(Player(audio, 0).isPlaying());
        }
    }
    std::vector<std::string> expected;
    for (const std::string& name : unknown) {
        expected.push_back("error: AudioManager: no sound named \"" + name + "\"");
    }
    // Comparing the whole log also fixes the order, that of first asking, and allows no other
    // message.
    EXPECT_EQ(logLines, expected) << "each unknown name once, however often it is asked for";
}

TEST_F(AudioManagerTest, OnlyTheFirstOfTwoEntriesWithOneNameIsPlayed) {
    AudioManager& audio = Registry({Entry("Star", 1, false), Entry("Star", 1, false)});
    audio.play("Star");
    audio.playComplete("Star");
    EXPECT_TRUE(Player(audio, 0).isPlaying());
    // The second entry still has a player of its own, but lookup by name stops at the first match
    // and never reaches it.
    EXPECT_FALSE(Player(audio, 1).isPlaying());
}

TEST_F(AudioManagerTest, SfxCallsWithoutARegistryAreSkipped) {
    // This test creates no registry, so each call has to cope with there being none to forward to.
    sfx::Play("Bg");
    sfx::PlayComplete("Coin");
    sfx::Stop("Bg");
    EXPECT_TRUE(sounds.events.empty());
}

TEST_F(AudioManagerTest, TheFirstRegistryKeepsPlayingAcrossSceneLoads) {
    world.SetContentDir(std::string(PULLBACK_FIXTURE_DIR) + "/audio");
    // This scene holds two registries, so the contest between them is settled during the load,
    // before any frame runs.
    ASSERT_TRUE(world.LoadSceneNow(1));
    pb::SceneObject* first = world.Find("AudioFirst");
    pb::SceneObject* second = world.Find("AudioSecond");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr) << "removed at the end of the frame, not at once";
    EXPECT_EQ(AudioManager::instance.get(), first->Get<AudioManager>());
    EXPECT_EQ(Players(*second), 0u) << "the second registry does nothing but go";
    // One frame lets the pending removal of the second registry take place.
    Frames(1);
    EXPECT_EQ(world.Find("AudioSecond"), nullptr);

    sfx::Play("Bg");
    Seconds(0.5);
    for (int load = 0; load < 2; ++load) {
        SCOPED_TRACE("game scene load " + std::to_string(load + 1));
        world.LoadScene(2);
        // LoadScene only asks for the load, so frames must pass for it to happen and for the new
        // scene's own registry to be removed.
        Frames(2);
        ASSERT_EQ(world.sceneIndex(), 2);
        ASSERT_NE(AudioManager::instance.get(), nullptr);
        EXPECT_EQ(&AudioManager::instance->object(), first) << "the first registry lives on";
        int registries = 0;
        for (const auto& o : world.objects()) {
            // Only active objects count, so a registry that has been switched off is not mistaken
            // for a rival.
            registries += o->activeInHierarchy() && o->Get<AudioManager>() != nullptr ? 1 : 0;
        }
        EXPECT_EQ(registries, 1) << "the scene's own registry removed itself";

        sfx::Play("Bg");
        const pb::SoundSource& bg = *AudioManager::instance->sounds.at(0).source;
        EXPECT_TRUE(bg.isPlaying());
        // The clip had already run for about half a second before the first load, so a restarted
        // player would be back near 0 and fail.
        EXPECT_GT(bg.playedFor(), 0.5) << "the music runs on, not restarted";
        // Shows that the entry in use is still the first registry's, with its own clip.
        EXPECT_EQ(bg.clip.name, "music");
    }
    // Play was called three times, once before the loads and once after each, yet only the first
    // started anything, and no load stopped it.
    EXPECT_EQ(sounds.events, (std::vector<std::string>{"+Bg"})) << "one start in all";
}

}  // namespace
}  // namespace pullback
