// What the game relies on from every progress store, run over each implementation,
// and where the native store lives by default.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/store/MemoryProgressStore.h"
#include "platform/store/SavePath.h"
#include "platform/store/SqliteProgressStore.h"
#include "support/CaseName.h"

namespace pb {
namespace {

using Snapshot = std::vector<std::pair<std::string, std::int32_t>>;

// One implementation under test. The suite is instantiated over kKinds, so a new store is held to
// the same tests by adding an entry there.
struct StoreKind {
    const char* name;
    // Returns the interface type, which keeps the tests to what ProgressStore itself offers. A
    // kind that needs no directory or log ignores its arguments.
    std::function<std::unique_ptr<ProgressStore>(const std::string& dir, const Log& log)> make;
};

// googletest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the bytes of the struct, so it has to stay in StoreKind's namespace.
void PrintTo(const StoreKind& c, std::ostream* os) { *os << c.name; }

const StoreKind kKinds[] = {
    {"Memory",
     [](const std::string&, const Log&) { return std::make_unique<MemoryProgressStore>(); }},
    {"Sqlite",
     [](const std::string& dir, const Log& log) {
         return SqliteProgressStore::Open(dir + "/progress.sqlite", log);
     }},
};

class ProgressStoreTest : public ::testing::TestWithParam<StoreKind> {
  protected:
    void SetUp() override {
        // A writable array, because mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/pb-store-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        log_.SetEcho(false);
        // Lines of all levels are kept, since TearDown fails the test if anything was logged.
        log_.SetSink([this](LogLevel, std::string_view text) { lines_.emplace_back(text); });
        store_ = GetParam().make(dir_, log_);
    }
    void TearDown() override {
        // The store goes first, so that it closes while its directory still exists and whatever it
        // logs on closing is counted below. The message with lines_.front() is evaluated only when
        // the check fails, hence on a vector that has an element.
        store_.reset();
        std::filesystem::remove_all(dir_);
        EXPECT_TRUE(lines_.empty()) << "unexpected log line: " << lines_.front();
    }

    std::string dir_;
    Log log_;
    std::vector<std::string> lines_;
    std::unique_ptr<ProgressStore> store_;
};

TEST_P(ProgressStoreTest, MissingKeyReadsZeroAndIsAbsent) {
    for (const char* key : {"Coin", "level", "IsItem3Purchased", "TotalCoins", ""}) {
        EXPECT_EQ(store_->GetInt(key), 0) << key;
        EXPECT_FALSE(store_->HasKey(key)) << key;
    }
    EXPECT_TRUE(store_->Snapshot().empty()) << "reading must not create keys";
}

TEST_P(ProgressStoreTest, WrittenValueReadsBackAtOnce) {
    // No frame ends in this test, so reads have to see writes that are still pending. Zero comes
    // first, while the key is new: a stored 0 must count as present, although a missing key reads
    // 0 as well.
    const std::int32_t values[] = {0,
                                   1,
                                   -1,
                                   250,
                                   std::numeric_limits<std::int32_t>::max(),
                                   std::numeric_limits<std::int32_t>::min()};
    for (std::int32_t value : values) {
        store_->SetInt("Coin", value);
        EXPECT_EQ(store_->GetInt("Coin"), value);
        EXPECT_TRUE(store_->HasKey("Coin")) << "after writing " << value;
    }
}

TEST_P(ProgressStoreTest, LatestWriteWinsAcrossFrames) {
    store_->SetInt("Spin", 1);
    store_->EndFrame();
    store_->SetInt("Spin", 2);
    // If this write were dropped for being equal to the committed 1, the pending 2 would stay in
    // place and be read back.
    store_->SetInt("Spin", 1);  // back to the committed value within one frame
    EXPECT_EQ(store_->GetInt("Spin"), 1);
    store_->SetInt("Spin", 0);
    store_->EndFrame();
    EXPECT_EQ(store_->GetInt("Spin"), 0);
    EXPECT_TRUE(store_->HasKey("Spin"));
}

TEST_P(ProgressStoreTest, KeysDifferingOnlyInCaseAreDistinct) {
    const std::pair<const char*, std::int32_t> writes[] = {{"coin", 1},
                                                           {"Coin", 2},
                                                           {"COIN", 3},
                                                           {"isWeapon1Purchased", 4},
                                                           {"IsWeapon1Purchased", 5}};
    // All writes come before the reads: if keys were folded by case, "coin" would read 3, the
    // value last written under "COIN".
    for (const auto& [key, value] : writes) {
        store_->SetInt(key, value);
    }
    for (const auto& [key, value] : writes) {
        EXPECT_EQ(store_->GetInt(key), value) << key;
    }
    EXPECT_FALSE(store_->HasKey("cOIN"));
}

TEST_P(ProgressStoreTest, SnapshotHoldsEveryKeySortedByBytes) {
    store_->SetInt("level", 3);
    store_->SetInt("Coin", 250);
    store_->EndFrame();
    // These two keys are still pending while the first two are in an ended frame, so the snapshot
    // has to merge both groups into one order.
    store_->SetInt("Key", 2);
    store_->SetInt("IsItem0Purchased", 1);
    EXPECT_EQ(store_->Snapshot(),
              (Snapshot{{"Coin", 250}, {"IsItem0Purchased", 1}, {"Key", 2}, {"level", 3}}));
}

TEST_P(ProgressStoreTest, ReadsKeepWorkingAfterClose) {
    store_->SetInt("Star", 7);
    // Closes with the write still pending, so the value has to outlive both the unfinished frame
    // and the close.
    store_->Close();
    EXPECT_EQ(store_->GetInt("Star"), 7);
    EXPECT_EQ(store_->Snapshot(), (Snapshot{{"Star", 7}}));
    store_->Close();  // a second close is harmless
}

INSTANTIATE_TEST_SUITE_P(AllStores, ProgressStoreTest, ::testing::ValuesIn(kKinds),
                         test::CaseName());

// Sets or unsets variables for one test and puts the old values back.
class EnvGuard {
  public:
    explicit EnvGuard(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            // The text is copied because a later setenv or unsetenv may invalidate what getenv
            // returned. An empty optional marks a variable that was unset, which the destructor
            // must tell apart from one set to an empty string.
            const char* value = getenv(name);
            saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvGuard() {
        for (const auto& [name, value] : saved_) {
            Set(name.c_str(), value ? value->c_str() : nullptr);
        }
    }
    static void Set(const char* name, const char* value) {
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(DefaultSavePathTest, FollowsXdgThenHome) {
    struct Case {
        const char* xdgDataHome;  // nullptr: unset
        const char* home;
        const char* expected;
    };
    // An absolute XDG_DATA_HOME wins, with no doubled slash for "/data/" or "/". An empty or
    // relative one counts as unset and HOME is used, so "relative/data" with "/home/u" gives a
    // path under /home/u/.local/share. With HOME unset or empty too, a bare file name remains.
    const Case cases[] = {
        {"/data", "/home/u", "/data/pullback/progress.sqlite"},
        {"/data/", "/home/u", "/data/pullback/progress.sqlite"},
        {"/", "/home/u", "/pullback/progress.sqlite"},
        {"", "/home/u", "/home/u/.local/share/pullback/progress.sqlite"},
        {"relative/data", "/home/u", "/home/u/.local/share/pullback/progress.sqlite"},
        {nullptr, "/home/u/", "/home/u/.local/share/pullback/progress.sqlite"},
        {"/data", nullptr, "/data/pullback/progress.sqlite"},
        {"relative/data", nullptr, "pullback-progress.sqlite"},
        {nullptr, "", "pullback-progress.sqlite"},
        {nullptr, nullptr, "pullback-progress.sqlite"},
    };
    EnvGuard guard({"XDG_DATA_HOME", "HOME"});
    for (const Case& c : cases) {
        EnvGuard::Set("XDG_DATA_HOME", c.xdgDataHome);
        EnvGuard::Set("HOME", c.home);
        EXPECT_EQ(DefaultSavePath(), c.expected)
            << "XDG_DATA_HOME=" << (c.xdgDataHome ? c.xdgDataHome : "(unset)")
            << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
}  // namespace pb
