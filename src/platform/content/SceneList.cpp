/*
 * Turns a folder's scene list into file names looked up by build index. Reading checks the shape
 * of the JSON and then each entry, and yields either the complete list or an empty one; a lookup
 * outside the list makes a name from the index instead.
 */
#include "platform/content/SceneList.h"

#include <nlohmann/json.hpp>

#include "platform/content/JsonFile.h"

namespace pb {

SceneList SceneList::Read(const std::string& dir, std::vector<ContentError>& errors) {
    return Read(DiskContent(), dir, errors);
}

SceneList SceneList::Read(const ContentSource& source, const std::string& dir,
                          std::vector<ContentError>& errors) {
    SceneList list;
    const std::string file = dir + "/" + kFileName;
    if (!source.Exists(file)) {
        return list;
    }
    nlohmann::json json;
    if (!ReadJsonFile(source, file, json, errors)) {
        return list;
    }
    const auto scenes = json.is_object() ? json.find("scenes") : json.end();
    // The end test has to come before is_array, which dereferences the iterator.
    if (!json.is_object() || scenes == json.end() || !scenes->is_array()) {
        errors.push_back({file, "/scenes", "expected a list of scene files, one per build index"});
        return list;
    }
    std::vector<std::string> files;
    bool ok = true;
    for (std::size_t i = 0; i < scenes->size(); ++i) {
        const auto& entry = (*scenes)[i];
        // Null for an entry that is not a string, so a number is reported below instead of
        // throwing.
        const std::string* name = entry.get_ptr<const std::string*>();
        // A name is a file of this folder: no way out of it.
        if (name == nullptr || name->empty() || name->find('/') != std::string::npos ||
            name->find('\\') != std::string::npos || *name == "." || *name == "..") {
            errors.push_back({file, "/scenes/" + std::to_string(i),
                              "expected the name of a scene file in this folder"});
            ok = false;
            continue;
        }
        files.push_back(*name);
    }
    // One bad entry drops the whole list, since leaving it out would shift the later names: in
    // ["a", 5, "c"], "c" would move from index 2 to 1.
    if (ok) {
        list.files_ = std::move(files);
    }
    return list;
}

std::string SceneList::FileName(int index) const {
    if (index >= 0 && index < size()) {
        return files_[static_cast<std::size_t>(index)];
    }
    return "scene" + std::to_string(index) + ".scene.json";
}

}  // namespace pb
