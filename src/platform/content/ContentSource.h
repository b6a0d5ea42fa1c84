#pragma once
// Where the content's files come from: natively a folder on disk; the browser
// build has no file system and holds the same files in its memory. A file is
// named by the path the loader builds from the content folder
// ("<folder>/templates/key.json") either way, so its messages read the same.

#include <cstddef>
#include <string>
#include <string_view>

namespace pb {

class ContentSource {
  public:
    enum class Outcome { Read, CannotRead, TooLarge };

    virtual ~ContentSource() = default;
    virtual bool Exists(const std::string& file) const = 0;
    // The whole file as `text`, unless it is larger than `limit` bytes. `text`
    // stays valid while `buffer` (which holds it if it had to be copied) and
    // the source do.
    virtual Outcome Read(const std::string& file, std::size_t limit, std::string& buffer,
                         std::string_view& text) const = 0;
};

// Files on disk.
class DiskContent final : public ContentSource {
  public:
    bool Exists(const std::string& file) const override;
    Outcome Read(const std::string& file, std::size_t limit, std::string& buffer,
                 std::string_view& text) const override;
};

// Files held in memory, named by their paths below `folder`. Neither the list
// nor the texts are copied: they must outlive the source (the browser build's
// are static). A path is looked up as the disk would resolve it ("a/./b",
// "a//b" and "a/x/../b" all name "a/b").
class MemoryContent final : public ContentSource {
  public:
    struct File {
        std::string_view name;  // "templates/key.json"
        std::string_view text;
    };

    MemoryContent(std::string_view folder, const File* files, std::size_t count);

    bool Exists(const std::string& file) const override;
    Outcome Read(const std::string& file, std::size_t limit, std::string& buffer,
                 std::string_view& text) const override;

  private:
    const File* Find(const std::string& file) const;

    std::string folder_;  // resolved
    const File* files_;
    std::size_t count_;
};

}  // namespace pb
