#pragma once
// The build-index list of a content folder. Its "scenes.json" names the file
// of each index: {"scenes": ["boot.scene.json", "tutorial.scene.json", ...]}.
// An index the list does not name, or any index in a folder without a list,
// loads "scene<index>.scene.json".

#include <string>
#include <vector>

#include "platform/content/ContentSource.h"
#include "platform/content/FieldContext.h"

namespace pb {

class SceneList {
  public:
    static constexpr const char* kFileName = "scenes.json";

    // A folder without a list reads as an empty list; a broken list adds its
    // mistakes to `errors` and reads as empty too.
    static SceneList Read(const ContentSource& source, const std::string& dir,
                          std::vector<ContentError>& errors);
    // The list of a folder on disk.
    static SceneList Read(const std::string& dir, std::vector<ContentError>& errors);

    std::string FileName(int index) const;
    // How many indices the list names (0 without a list).
    int size() const { return static_cast<int>(files_.size()); }

  private:
    std::vector<std::string> files_;
};

}  // namespace pb
