// Durability of the native store: what survives a reopen, a killed process and a file
// that is not a store.

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "platform/store/SqliteProgressStore.h"

namespace pb {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::vector<std::pair<std::string, std::int32_t>>;

// A file that is missing or cannot be opened reads as an empty string, so callers that need the
// file to exist have to check for that themselves.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces any earlier content. The temporary stream is destroyed at the end of the statement, so
// the bytes are written out before the next step opens the file.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL on a database file the way another program would.
void MakeDatabase(const std::string& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &error);
    // The message is copied before sqlite3_free releases it, and the result is asserted only after
    // the connection is closed, so that a failing statement does not leave the file open.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
}

// Another program's connection to the same file, for holding locks and changing the schema.
class OtherConnection {
  public:
    explicit OtherConnection(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~OtherConnection() { sqlite3_close(db_); }
    // A copy would close the same handle a second time.
    OtherConnection(const OtherConnection&) = delete;
    OtherConnection& operator=(const OtherConnection&) = delete;
    // Returns an empty string on success and SQLite's message otherwise, so a test that compares
    // with "" shows the cause when it fails.
    std::string Exec(const char* sql) {
        char* error = nullptr;
        sqlite3_exec(db_, sql, nullptr, nullptr, &error);
        std::string message = error ? error : "";
        sqlite3_free(error);
        return message;
    }

  private:
    sqlite3* db_ = nullptr;
};

class SqliteProgressStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/pb-sqlite-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/progress.sqlite";
        log_.SetEcho(false);
        // Only errors are collected, so the tests can demand an exact number of them whatever is
        // logged at other levels.
        log_.SetSink([this](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) {
                errors_.emplace_back(text);
            }
        });
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Reads path_ at each call: a test points later opens at another file by assigning path_. A
    // store that is used as a temporary closes at the end of its statement, which is how many
    // tests save a starting value.
    std::unique_ptr<SqliteProgressStore> Open() { return SqliteProgressStore::Open(path_, log_); }

    // Runs `body` in a child process on its own store, then kills the child with SIGKILL
    // so that no destructor and no final commit runs.
    void RunAndKill(const std::function<void(SqliteProgressStore&)>& body) {
        // The child works on copies of the fixture's memory, so errors logged there do not show up
        // in the parent's errors_. What the parent can observe is the files and the exit status.
        pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            auto store = Open();
            body(*store);
            raise(SIGKILL);
            // Reached only if raise fails. It keeps the child from returning into the test runner,
            // and the exit status then fails the parent's check for SIGKILL.
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "child status " << status;
    }

    // Runs `body` in a child process that, when this one is root, drops to the
    // unprivileged user (root writes through any file mode); returns what the child wrote.
    std::string RunUnprivileged(const std::function<std::string()>& body) {
        int out[2];
        // EXPECT is used throughout because googletest's ASSERT macros return without a value,
        // which a function returning a string does not allow.
        EXPECT_EQ(pipe(out), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(out[0]);
            // The group is dropped first, since a process that has given up root may no longer
            // change it. Exit status 3 sets a failed drop apart from a failure in the body.
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
                _exit(3);
            }
            const std::string result = body();
            (void)!write(out[1], result.data(), result.size());
            // Leaves without running the fixture's destructors or the rest of the test program a
            // second time.
            _exit(0);
        }
        // The parent's copy of the write end has to go, or the read loop below would never see end
        // of file.
        close(out[1]);
        std::string result;
        char buffer[256];
        // Drains the pipe before waiting: a child with more output than the pipe holds would block
        // in write and never exit.
        for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;) {
            result.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        return result;
    }

    std::string dir_;
    // The database the tests open; its companions share this name plus a suffix such as "-wal" or
    // "-frames".
    std::string path_;
    Log log_;
    std::vector<std::string> errors_;
};

TEST_F(SqliteProgressStoreTest, ReadOnlySaveIsPlayedFromAndNeverSetAside) {
    {
        auto store = Open();
        store->SetInt("Coin", 250);
        store->SetInt("level", 4);
    }
    ASSERT_FALSE(fs::exists(path_ + "-wal")) << "the last close checkpoints the log away";
    const std::string original = ReadBytes(path_);
    // mkdtemp makes a directory that only its owner can enter. Opening it up leaves the mode of
    // the file itself as the obstacle for the unprivileged child.
    chmod(dir_.c_str(), 0777);
    chmod(path_.c_str(), 0444);

    const std::string seen = RunUnprivileged([this] {
        // The child needs its own log and error list, because nothing it collects in memory
        // reaches the parent. The findings travel back as text: one summary line, then the errors.
        std::vector<std::string> errors;
        Log log;
        log.SetEcho(false);
        log.SetSink([&](LogLevel level, std::string_view text) {
            if (level == LogLevel::Error) {
                errors.emplace_back(text);
            }
        });
        auto store = SqliteProgressStore::Open(path_, log);
        store->SetInt("Coin", store->GetInt("Coin") + 20);
        store->EndFrame();
        store->Close();
        std::string report = std::to_string(store->GetInt("Coin")) + " " +
                             std::to_string(store->GetInt("level")) + " " +
                             (store->IsPersistent() ? "persistent" : "memory") + " " +
                             std::to_string(errors.size());
        for (const auto& e : errors) {
            report += "\n" + e;
        }
        return report;
    });
    const std::string head = seen.substr(0, seen.find('\n'));
    // 250 + 20 = 270 is read after Close, level is still 4, the store runs from memory, and
    // exactly one error was logged.
    EXPECT_EQ(head, "270 4 memory 1") << seen;
    EXPECT_NE(seen.find("read-only"), std::string::npos)
        << "the one error names the cause: " << seen;
    EXPECT_FALSE(fs::exists(path_ + ".broken-1")) << "a good save is never set aside";
    // Compared as a bool, so a failure does not print the binary content.
    EXPECT_TRUE(ReadBytes(path_) == original);
}

TEST_F(SqliteProgressStoreTest, LockedSaveKeepsTheFramesWritesAndSavesThemOnALaterFrame) {
    Open()->SetInt("Coin", 1);
    auto store = Open();
    OtherConnection other(path_);
    // Takes the write lock at once without changing anything, so the later ROLLBACK only releases
    // it.
    ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), "");
    for (std::int32_t coin = 2; coin <= 4; ++coin) {
        store->SetInt("Coin", coin);
        store->EndFrame();
        EXPECT_EQ(store->GetInt("Coin"), coin) << "the frame's writes stay readable";
    }
    EXPECT_FALSE(store->WaitUntilDurable()) << "saved through another program's lock";
    ASSERT_EQ(errors_.size(), 1u) << "said once, not at every try";
    EXPECT_NE(errors_[0].find("locked"), std::string::npos) << errors_[0];
    ASSERT_EQ(other.Exec("ROLLBACK"), "");

    // No new value is set here: ending an otherwise empty frame has to be enough to retry the
    // writes kept from the locked frames.
    store->EndFrame();
    EXPECT_TRUE(store->WaitUntilDurable());
    store.reset();
    EXPECT_EQ(Open()->GetInt("Coin"), 4) << "the kept writes were saved once the lock went";
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(SqliteProgressStoreTest, FailedSaveIsLoggedWithItsRealCause) {
    Open()->SetInt("Coin", 1);
    auto store = Open();
    OtherConnection other(path_);
    // Makes the insert of a new key fail inside SQLite with a text that the test can recognise in
    // the log.
    ASSERT_EQ(other.Exec("CREATE TRIGGER full BEFORE INSERT ON progress "
                         "BEGIN SELECT RAISE(ABORT, 'no room for another key'); END;"),
              "");
    store->SetInt("Star", 1);
    store->EndFrame();
    EXPECT_FALSE(store->WaitUntilDurable());
    ASSERT_EQ(errors_.size(), 1u);
    EXPECT_NE(errors_[0].find("no room for another key"), std::string::npos) << errors_[0];
    // "not an error" is SQLite's text for a successful result, which is what would be logged if
    // the message were fetched after the failure had been cleared.
    EXPECT_EQ(errors_[0].find("not an error"), std::string::npos) << errors_[0];
}

TEST_F(SqliteProgressStoreTest, EndedFramesReachTheFileItselfOffTheFrame) {
    auto store = Open();
    store->SetInt("Coin", 250);
    store->EndFrame();
    // The store stays open while the file is copied, so the value must have got there through the
    // ended frame and not through closing.
    ASSERT_TRUE(store->WaitUntilDurable());
    // The file alone, without its log, is what a power cut leaves once synced.
    const std::string copy = dir_ + "/copy.sqlite";
    fs::copy_file(path_, copy);
    path_ = copy;
    EXPECT_EQ(Open()->GetInt("Coin"), 250);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(SqliteProgressStoreTest, EveryWrittenValueSurvivesCloseAndReopen) {
    // Listed in byte order, because the list is compared directly with the snapshot. The keys
    // cover an empty one, one beyond ASCII and one holding SQL, which must be stored as plain
    // data.
    const Snapshot written = {
        {"", 5},
        {"Coin", 250},
        {"IsItem3Purchased", 1},
        {"Key", -3},
        {"M\xc3\xbcnze", 9},
        {"a'); DROP TABLE progress; --", 4},
        {"level", std::numeric_limits<std::int32_t>::max()},
        {"min", std::numeric_limits<std::int32_t>::min()},
        {"zero", 0},
    };
    {
        auto store = Open();
        ASSERT_TRUE(store->IsPersistent());
        for (std::size_t i = 0; i < written.size(); ++i) {
            store->SetInt(written[i].first, written[i].second);
            // Frames end after entries 0, 3 and 6, which leaves "min" and "zero" pending when the
            // store closes.
            if (i % 3 == 0) {
                store->EndFrame();
            }
        }
        // The last writes are in no ended frame: closing must commit them.
    }
    auto reopened = Open();
    EXPECT_EQ(reopened->Snapshot(), written);
    EXPECT_TRUE(reopened->HasKey("zero"));
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(SqliteProgressStoreTest, KilledProcessKeepsEndedFramesOnly) {
    RunAndKill([](SqliteProgressStore& store) {
        store.SetInt("Coin", 250);
        store.SetInt("level", 3);
        store.EndFrame();
        // These two writes belong to a frame that never ends. Coin must therefore come back as
        // 250, not 270, and Star must be absent.
        store.SetInt("Coin", 270);
        store.SetInt("Star", 1);
    });
    auto store = Open();
    EXPECT_EQ(store->Snapshot(), (Snapshot{{"Coin", 250}, {"level", 3}}))
        << "the unfinished frame must be lost whole, the ended one kept whole";
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

// A frame ended while another program holds the file: the database cannot have it, so
// what the next start finds comes from the frames file.
TEST_F(SqliteProgressStoreTest, FrameTheFileMissedIsTakenBackAndSavedOnTheNextStart) {
    Open()->SetInt("Coin", 1);
    {
        OtherConnection other(path_);
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), "");
        // The child opens, writes and dies while the lock is held. The lock is released only
        // afterwards, so the child had no chance to get its frame into the database.
        RunAndKill([](SqliteProgressStore& store) {
            store.SetInt("Coin", 250);
            store.SetInt("level", 3);
            store.EndFrame();
        });
        ASSERT_EQ(other.Exec("ROLLBACK"), "");
    }
    {
        auto store = Open();
        EXPECT_EQ(store->Snapshot(), (Snapshot{{"Coin", 250}, {"level", 3}}));
        EXPECT_TRUE(store->WaitUntilDurable());
    }
    // The file alone now holds it.
    const std::string copy = dir_ + "/copy.sqlite";
    fs::copy_file(path_, copy);
    path_ = copy;
    EXPECT_EQ(Open()->GetInt("Coin"), 250);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(SqliteProgressStoreTest, DamagedFramesFileYieldsAWholeFrameOrTheSavedOne) {
    // The saved state that damaged cases may fall back to: a is 0, and b, never written, reads 0
    // too, so the equality check below holds for it as well.
    Open()->SetInt("a", 0);
    {
        OtherConnection other(path_);
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), "");
        RunAndKill([](SqliteProgressStore& store) {
            // Both keys carry the frame's number, so a frame restored in part would show as a
            // differing from b.
            for (std::int32_t n = 1; n <= 30; ++n) {
                store.SetInt("a", n);
                store.SetInt("b", n);
                store.EndFrame();
            }
        });
        ASSERT_EQ(other.Exec("ROLLBACK"), "");
    }
    const std::string frames = path_ + "-frames";
    const std::string left = ReadBytes(frames);
    ASSERT_FALSE(left.empty());
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
    };
    // The offsets follow the layout of the frames file as the labels describe it: a cut at 20 is
    // inside the header, one at 4096 + 30 inside the first slot, and the last case steps 64 KiB
    // from slot to slot. They have to change along with that layout.
    const Case cases[] = {
        {"intact", [](std::string b) { return b; }},
        {"emptied", [](std::string) { return std::string(); }},
        {"cut in the header", [](std::string b) { return b.substr(0, 20); }},
        {"cut in the first slot", [](std::string b) { return b.substr(0, 4096 + 30); }},
        {"cut in the second slot", [](std::string b) { return b.substr(0, b.size() - 9); }},
        {"scribbled over",
         [](std::string b) {
             for (std::size_t i = 0; i < b.size(); i += 7) {
                 b[i] = static_cast<char>(b[i] ^ 0x5a);
             }
             return b;
         }},
        {"a byte flipped in every slot",
         [](std::string b) {
             char* bytes = b.data();
             for (std::size_t at = 4096 + 20; at < b.size(); at += 64 * 1024) {
                 bytes[at] = static_cast<char>(bytes[at] ^ 1);
             }
             return b;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written anew for each case, since the clean close at the end of the previous one removed
        // the file.
        WriteBytes(frames, c.damage(left));
        auto store = Open();
        const std::int32_t a = store->GetInt("a");
        EXPECT_EQ(a, store->GetInt("b")) << "half a frame";
        // Either the saved 0, or a whole frame: the last one, 30, or the one before it, 29. Only
        // the intact file is required to give 30.
        EXPECT_TRUE(a == 0 || a == 29 || a == 30) << a;
        if (std::string_view(c.what) == "intact") {
            EXPECT_EQ(a, 30) << "the last ended frame";
        }
        // Puts the saved state back to 0 for the next case; otherwise a 30 restored by the intact
        // case would remain in the database and hide what a damaged file yields.
        store->SetInt("a", 0);
        store->SetInt("b", 0);
        store.reset();
        EXPECT_FALSE(fs::exists(frames)) << "a clean close leaves nothing to take back";
    }
    EXPECT_EQ(Open()->GetInt("a"), 0);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(SqliteProgressStoreTest, FramesFileOfAFileThatIsGoneIsNotTakenIntoAFreshOne) {
    Open()->SetInt("Coin", 1);
    {
        OtherConnection other(path_);
        // There is no ROLLBACK here: closing the connection at the end of the block ends the
        // transaction.
        ASSERT_EQ(other.Exec("BEGIN IMMEDIATE"), "");
        RunAndKill([](SqliteProgressStore& store) {
            store.SetInt("Coin", 250);
            store.EndFrame();
        });
    }
    // The empty suffix is the database itself. Only the frames file is left behind, with a Coin of
    // 250 that must not appear in the new store.
    for (const char* suffix : {"", "-wal", "-shm"}) {
        fs::remove(path_ + suffix);
    }
    ASSERT_TRUE(fs::exists(path_ + "-frames"));
    EXPECT_TRUE(Open()->Snapshot().empty());
    EXPECT_TRUE(Open()->Snapshot().empty()) << "and not on a later start either";
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(SqliteProgressStoreTest, KillMidRunNeverLeavesHalfAFrame) {
    std::int32_t previous = 0;
    for (int round = 0; round < 6; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            close(ready[0]);
            // Opened after the fork, because an SQLite connection must not be carried into a child
            // process.
            auto store = Open();
            for (std::int32_t n = store->GetInt("a") + 1;; ++n) {
                store->SetInt("a", n);
                store->SetInt("b", n);
                store->EndFrame();
                // previous is the value at the time of the fork, so the signal comes after 20 more
                // ended frames: in the first round after n = 20. The child then goes on writing
                // until it is killed.
                if (n == previous + 20) {
                    char byte = 1;
                    (void)!write(ready[1], &byte, 1);
                }
            }
        }
        // With the parent's write end closed, a child that dies early makes the read return 0 and
        // fail the check instead of blocking.
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1) << "child died before writing 20 frames";
        close(ready[0]);
        // Vary where the kill lands within the child's commit cycle.
        usleep(static_cast<useconds_t>(round * 1500));
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);

        auto store = Open();
        std::int32_t a = store->GetInt("a");
        EXPECT_TRUE(store->HasKey("a") && store->HasKey("b")) << "round " << round;
        EXPECT_EQ(a, store->GetInt("b")) << "half a frame was committed in round " << round;
        EXPECT_GE(a, previous + 20) << "ended frames were lost in round " << round;
        // The next round counts on from what was actually found, which may be more than 20
        // further. The store above closes at the end of the round, before the next fork.
        previous = a;
    }
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(SqliteProgressStoreTest, UnusableFileIsSetAsideIntactAndReplacedByAFreshStore) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
    };
    const Case cases[] = {
        {"garbage bytes",
         [](const std::string& p) { WriteBytes(p, std::string("not a database\0\x01\xff", 17)); }},
        {"a foreign database",
         [](const std::string& p) {
             MakeDatabase(p,
                          "CREATE TABLE users(id INTEGER, name TEXT);"
                          "INSERT INTO users VALUES(1, 'ann');");
         }},
        {"a store from a newer version",
         [](const std::string& p) {
             MakeDatabase(p,
                          "CREATE TABLE progress(key TEXT PRIMARY KEY, value INTEGER);"
                          "PRAGMA user_version = 2;");
         }},
        {"a store holding a text value",
         [](const std::string& p) {
             MakeDatabase(p,
                          "CREATE TABLE progress(key TEXT PRIMARY KEY, value);"
                          "INSERT INTO progress VALUES('Coin', 'lots');"
                          "PRAGMA user_version = 1;");
         }},
        {"a store whose keys are not unique",
         [](const std::string& p) {
             MakeDatabase(p,
                          "CREATE TABLE progress(key TEXT, value INTEGER);"
                          "PRAGMA user_version = 1;");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty directory for each case, so that the file set aside gets the name ending in
        // .broken-1 every time.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        errors_.clear();
        c.make(path_);
        const std::string original = ReadBytes(path_);
        const std::string aside = path_ + ".broken-1";
        {
            auto store = Open();
            ASSERT_EQ(errors_.size(), 1u);
            // The trailing space matters: the set-aside name begins with the same path, so without
            // the space that name alone would satisfy the check.
            EXPECT_NE(errors_[0].find(path_ + " "), std::string::npos) << errors_[0];
            EXPECT_NE(errors_[0].find(aside), std::string::npos) << errors_[0];
            EXPECT_TRUE(ReadBytes(aside) == original) << "the set-aside file must keep its bytes";
            EXPECT_TRUE(store->IsPersistent());
            EXPECT_TRUE(store->Snapshot().empty());
            store->SetInt("Coin", 20);
            store->EndFrame();
        }
        auto reopened = Open();
        EXPECT_EQ(reopened->GetInt("Coin"), 20) << "the fresh store must keep its writes";
        EXPECT_EQ(errors_.size(), 1u) << "the fresh store was set aside again";
    }
}

TEST_F(SqliteProgressStoreTest, SetAsideTakesTheFirstFreeNameAndTheFileCompanions) {
    // Occupies the first name, so the two files below have to move on to .broken-2 and .broken-3,
    // leaving this one as it was.
    WriteBytes(path_ + ".broken-1", "older");
    WriteBytes(path_, "first garbage, long enough to pass for a header........................");
    WriteBytes(path_ + "-wal", "stale log");
    Open().reset();
    fs::remove(path_ + "-wal");  // the fresh store's own log, if closing left one
    WriteBytes(path_, "second garbage, also long enough to pass for a header..................");
    Open().reset();

    EXPECT_EQ(ReadBytes(path_ + ".broken-1"), "older");
    EXPECT_EQ(ReadBytes(path_ + ".broken-2").substr(0, 5), "first");
    EXPECT_EQ(ReadBytes(path_ + ".broken-2-wal"), "stale log")
        << "a stale log left beside the fresh store could be replayed into it";
    EXPECT_EQ(ReadBytes(path_ + ".broken-3").substr(0, 6), "second");
    EXPECT_EQ(errors_.size(), 2u);
}

TEST_F(SqliteProgressStoreTest, CreatesMissingDirectories) {
    path_ = dir_ + "/a/b/progress.sqlite";
    Open()->SetInt("level", 2);
    // The second open has to find the value on disk, which shows that the first did not merely run
    // from memory.
    EXPECT_EQ(Open()->GetInt("level"), 2);
    EXPECT_TRUE(errors_.empty()) << errors_.front();
}

TEST_F(SqliteProgressStoreTest, FallsBackToMemoryWhenNoFileCanBeMade) {
    WriteBytes(dir_ + "/plain", "a file where a directory should be");
    // The parent of this path is a regular file, so no directory can be created there and no
    // database opened.
    path_ = dir_ + "/plain/progress.sqlite";
    auto store = Open();
    EXPECT_FALSE(store->IsPersistent());
    ASSERT_FALSE(errors_.empty());
    EXPECT_NE(errors_[0].find(path_), std::string::npos) << errors_[0];
    store->SetInt("Coin", 5);
    store->EndFrame();
    EXPECT_EQ(store->GetInt("Coin"), 5);
    EXPECT_EQ(ReadBytes(dir_ + "/plain"), "a file where a directory should be");
}

}  // namespace
}  // namespace pb
