#pragma once
// State shared by the field decoders while one content file is read: where
// in the JSON we are, the errors found, and references to resolve once the
// whole file is built.

#include <algorithm>
#include <cassert>
#include <functional>
#include <string>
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

// Maps the objects and components of a copied tree to their copies. The
// copier keeps one for good and refills it for each copy, so a copy made in
// play takes no memory: Add every pair, Seal, then Find.
class CloneMap {
  public:
    void Clear() {
        pairs_.clear();
        sealed_ = false;
    }
    void Reserve(std::size_t pairs) { pairs_.reserve(pairs); }
    void Add(const void* original, void* copy) { pairs_.push_back({original, copy}); }
    void Seal() {
        std::sort(pairs_.begin(), pairs_.end(), [](const Pair& a, const Pair& b) {
            return std::less<const void*>()(a.original, b.original);
        });
        sealed_ = true;
    }
    void* Find(const void* original) const {
        assert(sealed_ && "Seal the map before looking in it");
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), original,
                                   [](const Pair& p, const void* key) {
                                       return std::less<const void*>()(p.original, key);
                                   });
        return it != pairs_.end() && it->original == original ? it->copy : nullptr;
    }

  private:
    struct Pair {
        const void* original;
        void* copy;
    };
    std::vector<Pair> pairs_;
    bool sealed_ = false;
};

}  // namespace pb
