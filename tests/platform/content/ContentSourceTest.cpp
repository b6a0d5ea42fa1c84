// Content read from memory, as the browser build reads it, gives what the same
// files on disk give: the same files found, the same texts, the same scenes and
// the same messages.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/EngineFixture.h"
#include "platform/content/ContentSource.h"
#include "support/CaseName.h"

namespace pb::test {
namespace {

// Writes one small set of files to disk, holds the same set in memory under the same folder name,
// and expects both to answer alike. The path tests call Read and Exists on the two sources
// directly, while the later tests put a world on each and compare the scenes built and the errors
// reported. Using the same folder name lets paths and messages be compared without any
// translation. The set includes a missing template and a cut-off part on purpose, for the error
// test.
const std::map<std::string, std::string> kFiles = {
    {"scenes.json", R"({"scenes": ["play.scene.json", "broken.scene.json"]})"},
    {"play.scene.json", R"({"name": "Play", "templates": ["templates/t.json"],
        "objects": [{"include": "parts/p.json"},
                    {"name": "A", "components": [{"type": "Probe", "label": "x"}]}]})"},
    {"broken.scene.json", R"({"name": "Broken", "templates": ["templates/none.json"],
        "objects": [{"include": "parts/bad.json"}]})"},
    {"templates/t.json", R"({"name": "T"})"},
    {"parts/p.json", R"([{"name": "P"}])"},
    {"parts/bad.json", "[{\"name\": "},
};

// The same files held in memory under the same folder.
class InMemory {
  public:
    explicit InMemory(const std::string& dir) {
        for (const auto& [name, text] : kFiles) {
            list_.push_back({name, text});
        }
        // The pointer is taken only after the last push_back, since a growing vector may move its
        // elements.
        source_ = std::make_shared<MemoryContent>(dir, list_.data(), list_.size());
    }
    std::shared_ptr<const ContentSource> source() const { return source_; }

  private:
    std::vector<MemoryContent::File> list_;
    std::shared_ptr<MemoryContent> source_;
};

struct PathCase {
    const char* label;
    // Appended to the folder as it stands, so it has to begin with a slash.
    const char* path;  // after the folder
    std::size_t limit;
    ContentSource::Outcome outcome;
    const char* text;  // what is read, when it is
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// PathCase; without it a failing parameter is printed as raw bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.label; }

class ContentSourcePaths : public EngineFixture, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ContentSourcePaths, MemoryReadsWhatTheDiskReads) {
    const PathCase& c = GetParam();
    const std::string dir = WriteFiles(kFiles);
    InMemory memory(dir);
    const DiskContent disk;
    for (const ContentSource* source :
         {static_cast<const ContentSource*>(&disk), memory.source().get()}) {
        SCOPED_TRACE(source == &disk ? "disk" : "memory");
        const std::string file = dir + c.path;
        // The text comes back as a view, which may refer to this buffer, so the buffer has to live
        // until the comparison is done.
        std::string buffer;
        std::string_view text;
        EXPECT_EQ(source->Read(file, c.limit, buffer, text), c.outcome);
        // The limit plays no part in existence: a file that is too large to read still exists.
        EXPECT_EQ(source->Exists(file), c.outcome != ContentSource::Outcome::CannotRead);
        if (c.outcome == ContentSource::Outcome::Read) {
            EXPECT_EQ(text, c.text);
        }
    }
}

using Outcome = ContentSource::Outcome;
constexpr std::size_t kAny = 1 << 20;

// The template text is 13 characters long, so a limit of 13 reads it and 12 is too large: the
// limit itself is still allowed.
INSTANTIATE_TEST_SUITE_P(
    Paths, ContentSourcePaths,
    ::testing::Values(
        PathCase{"AFile", "/templates/t.json", kAny, Outcome::Read, R"({"name": "T"})"},
        PathCase{"DoubledSlashes", "//templates//t.json", kAny, Outcome::Read, R"({"name": "T"})"},
        PathCase{"DotSteps", "/./templates/./t.json", kAny, Outcome::Read, R"({"name": "T"})"},
        PathCase{"UpAndBack", "/templates/../parts/p.json", kAny, Outcome::Read,
                 R"([{"name": "P"}])"},
        PathCase{"JustWithinTheLimit", "/templates/t.json", 13, Outcome::Read, R"({"name": "T"})"},
        PathCase{"OverTheLimit", "/templates/t.json", 12, Outcome::TooLarge, ""},
        PathCase{"Missing", "/templates/none.json", kAny, Outcome::CannotRead, ""},
        PathCase{"OutOfTheFolder", "/../pb-core-none/templates/t.json", kAny, Outcome::CannotRead,
                 ""},
        PathCase{"ANameWithoutItsFolder", "/t.json", kAny, Outcome::CannotRead, ""}),
    CaseName());

// The same files on disk (the fixture's world) and in memory (a second world).
class ContentInMemory : public EngineFixture {
  protected:
    // dir_ is declared before memory_, which is built from it.
    ContentInMemory() : dir_(WriteFiles(kFiles)), memory_(dir_) {
        fromMemory.SetContent(dir_, memory_.source());
        world->SetContentDir(dir_);
    }

  private:
    std::string dir_;
    InMemory memory_;

  protected:
    // Declared last, so this world is destroyed before the memory content it reads from.
    World fromMemory{registry, log, WorldServices{&store}};
};

TEST_F(ContentInMemory, BuildsTheScenesTheDiskBuilds) {
    ASSERT_EQ(fromMemory.sceneList().size(), 2);
    for (World* w : {world.get(), &fromMemory}) {
        SCOPED_TRACE(w == world.get() ? "disk" : "memory");
        // Index 0 is the first entry of scenes.json, the good scene; its object P exists only
        // through the included part.
        ASSERT_TRUE(w->LoadSceneNow(0));
        EXPECT_NE(w->FindPath("P"), nullptr) << "the included part";
        EXPECT_NE(w->FindPath("A"), nullptr);
        EXPECT_NE(w->FindTemplate("T"), nullptr);
    }
}

TEST_F(ContentInMemory, ReportsWhatTheDiskReports) {
    const std::vector<ContentError> onDisk = world->CheckSceneFile(world->SceneFile(1));
    const std::vector<ContentError> inMemory = fromMemory.CheckSceneFile(fromMemory.SceneFile(1));
    // Both mistakes must be gathered in one pass; the comparison below then also requires the same
    // order from both sources.
    ASSERT_EQ(onDisk.size(), 2u) << "the missing template and the broken part";
    ASSERT_EQ(inMemory.size(), onDisk.size());
    for (std::size_t i = 0; i < onDisk.size(); ++i) {
        EXPECT_EQ(inMemory[i].ToString(), onDisk[i].ToString());
    }
}

}  // namespace
}  // namespace pb::test
