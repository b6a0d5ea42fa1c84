#pragma once
// State shared by the field decoders while one content file is read: where
// in the JSON we are, the errors found, and references to resolve once the
// whole file is built.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pb {

class Component;
class ComponentRegistry;
class SceneObject;
struct TypeInfo;

struct ContentError {
    std::string file;
    std::string jsonPath;  // JSON pointer, "/objects/2/components/0/mass"
    std::string message;
    std::string ToString() const { return file + ": " + jsonPath + ": " + message; }
};

class FieldContext {
  public:
    struct RefRequest {
        std::string jsonPath;
        std::string text;
        const TypeInfo* componentType = nullptr;  // null: an object is wanted
        bool wantsTemplate = false;
        std::function<void(SceneObject*, Component*)> assign;
    };

    FieldContext(std::string file, const ComponentRegistry& registry)
        : file_(std::move(file)), registry_(&registry) {}

    const std::string& file() const { return file_; }
    const ComponentRegistry& registry() const { return *registry_; }
    std::string path;

    void Error(const std::string& message) { errors_.push_back({file_, path, message}); }
    void ErrorAt(const std::string& at, const std::string& message) {
        errors_.push_back({file_, at, message});
    }
    const std::vector<ContentError>& errors() const { return errors_; }
    bool failed() const { return !errors_.empty(); }

    void RequestRef(RefRequest request) { refs_.push_back(std::move(request)); }
    std::vector<RefRequest>& refs() { return refs_; }

    // Appends `key` to the JSON pointer for the lifetime of the guard.
    class Step {
      public:
        Step(FieldContext& ctx, const std::string& key) : ctx_(ctx), size_(ctx.path.size()) {
            ctx.path += '/';
            ctx.path += key;
        }
        ~Step() { ctx_.path.resize(size_); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

      private:
        FieldContext& ctx_;
        std::size_t size_;
    };

  private:
    std::string file_;
    const ComponentRegistry* registry_;
    std::vector<ContentError> errors_;
    std::vector<RefRequest> refs_;
};

// Maps the objects and components of a copied tree to their copies.
class CloneMap {
  public:
    void Add(const void* original, void* copy) { map_[original] = copy; }
    void* Find(const void* original) const {
        auto it = map_.find(original);
        return it == map_.end() ? nullptr : it->second;
    }

  private:
    std::unordered_map<const void*, void*> map_;
};

}  // namespace pb
