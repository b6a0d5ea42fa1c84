#pragma once
// Reads a scene file and its template files into objects that have not
// started: scene objects staged in the World, templates set apart. Every
// mistake is reported with the file, the JSON path and the field; a scene
// with any mistake is taken down again without a single hook having run.

#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/content/FieldContext.h"
#include "platform/content/SceneSettings.h"

namespace pb {

class SceneObject;
class World;

class SceneBuilder {
  public:
    struct Result {
        std::vector<ContentError> errors;
        std::string name;
        SceneSettings settings;
        std::vector<SceneObject*> roots;                      // staged in the World
        std::vector<std::unique_ptr<SceneObject>> templates;  // prototypes
    };

    explicit SceneBuilder(World& world) : world_(world) {}
    Result BuildScene(const std::string& file);
    // Undoes a build that will not be started.
    void Discard(Result& result);

  private:
    struct FileTree {
        std::string file;
        std::vector<SceneObject*> roots;
        std::unique_ptr<FieldContext> ctx;
        // Included parts of a scene resolve references against the scene's roots.
        const std::vector<SceneObject*>* scope = nullptr;
    };

    FileTree& AddTree(const std::string& file);
    void ReadSceneKeys(const nlohmann::json& scene, Result& result);
    // Reads a template or included file; its read errors go to the scene's file.
    bool ReadPartFile(const std::string& file, std::string_view what, nlohmann::json& out);
    void ReadTemplates(const nlohmann::json& list, Result& result);
    void ReadObjects(const nlohmann::json& list, Result& result);
    void ReadInclude(const nlohmann::json& name, Result& result);
    void ValidateComponents();
    void CollectErrors(Result& result) const;
    SceneObject* BuildObject(const nlohmann::json& json, SceneObject* parent, bool isTemplate,
                             FieldContext& ctx, Result& result, FileTree& tree);
    void BuildComponent(const nlohmann::json& json, SceneObject& object, FieldContext& ctx);
    void ReadSettings(const nlohmann::json& json, SceneSettings& settings, FieldContext& ctx);
    void ResolveRefs(FileTree& tree, const Result& result);

    World& world_;
    std::string dir_;             // the scene file's folder
    std::deque<FileTree> trees_;  // deque: parts keep pointers to the scene's roots
    std::vector<Component*> built_;
    std::vector<std::pair<Component*, std::pair<FieldContext*, std::string>>> validations_;
};

}  // namespace pb
