/*
 * Builds a scene from its JSON file, together with the template and include files it names, as
 * linked objects and components that are either handed over complete or torn down again. Each file
 * read gets a tree entry holding its own error context and root list, and loaders leave their
 * reference requests in that context. Reading comes first, then references, then validation, since
 * a reference may name something built later and a validator may look at it. Mistakes are gathered
 * rather than stopping at the first, and their presence at the end decides whether the result is
 * kept. The world's check function runs the same build, then discards it.
 */
#include "platform/content/SceneBuilder.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/JsonFile.h"
#include "platform/core/World.h"

namespace pb {

namespace {

using nlohmann::json;

// "scenes/a.json" gives "scenes", and a bare "a.json" gives ".", so that joining with "/" and a
// file name yields a relative path in both cases.
std::string DirOf(const std::string& file) {
    auto slash = file.rfind('/');
    return slash == std::string::npos ? "." : file.substr(0, slash);
}

// Objects by path, as SceneObject::FindDescendant walks them from the first root
// of that name on (first child of each name), indexed so that a scene with many
// objects and many references still resolves in linear time.
class PathIndex {
  public:
    // The keys are string views of the objects' names, so neither the names nor the objects may
    // change while the index lives. ResolveRefs keeps one just for the length of its call.
    explicit PathIndex(const std::vector<SceneObject*>& roots) {
        for (SceneObject* root : roots) {
            roots_[root->name()].push_back(root);
        }
    }

    // For "Car/Door/Handle" the first lookup key is "Car" and the rest is "Door/Handle". A path
    // without a slash leaves the rest empty, and Walk then returns the root itself.
    SceneObject* Find(std::string_view path) {
        const auto slash = path.find('/');
        const auto it = roots_.find(path.substr(0, slash));
        if (it == roots_.end()) {
            return nullptr;
        }
        const std::string_view rest =
            slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Roots may share a name: if the first "Car" has no "Door" but the second has, "Car/Door"
        // finds the second. Below a root there is no such retry, as Child settles on one child per
        // name.
        for (SceneObject* root : it->second) {
            if (SceneObject* at = Walk(root, rest)) {
                return at;
            }
        }
        return nullptr;
    }

  private:
    SceneObject* Walk(SceneObject* at, std::string_view path) {
        // Takes one name per turn: "Door/Handle" steps to Door and leaves "Handle", then steps to
        // Handle and leaves nothing. A missing child makes `at` null, which ends the loop and is
        // the result.
        while (at != nullptr && !path.empty()) {
            const auto next = path.find('/');
            at = Child(*at, path.substr(0, next));
            path = next == std::string_view::npos ? std::string_view() : path.substr(next + 1);
        }
        return at;
    }
    SceneObject* Child(const SceneObject& parent, std::string_view name) {
        constexpr std::size_t kScanned = 16;  // few children: a scan beats an index
        if (parent.children().size() <= kScanned) {
            return parent.FindChild(name);
        }
        // The index of a parent is made on the first lookup that needs it. Empty can only mean not
        // yet filled, because a parent that gets here has more than 16 children.
        auto& index = children_[&parent];
        if (index.empty()) {
            for (SceneObject* child : parent.children()) {
                index.emplace(child->name(), child);  // keeps the first of a name
            }
        }
        const auto it = index.find(name);
        return it == index.end() ? nullptr : it->second;
    }

    std::unordered_map<std::string_view, std::vector<SceneObject*>> roots_;
    std::unordered_map<const SceneObject*, std::unordered_map<std::string_view, SceneObject*>>
        children_;
};

}  // namespace

// A scene is built in steps: its file read, its keys (settings, templates,
// objects and the parts they include) built, then every reference resolved and
// every component checked. Nothing starts here; on any mistake it is undone.
SceneBuilder::Result SceneBuilder::BuildScene(const std::string& file) {
    Result result;
    // Leftovers of an earlier build go first, as one builder may be used again and OnFieldsSet
    // below runs on everything in this list.
    built_.clear();
    trees_.clear();
    json scene;
    if (!ReadJsonFile(world_.contentFiles(), file, scene, result.errors)) {
        return result;
    }
    FileTree& top = AddTree(file);
    if (!scene.is_object()) {
        top.ctx->Error("a scene file holds one JSON object");
        result.errors = top.ctx->errors();
        return result;
    }
    dir_ = DirOf(file);
    // Raised after the early returns above, so that it pairs with the decrement below; a new
    // return between the two would leave the count too high.
    ++world_.building_;
    ReadSceneKeys(scene, result);
    if (result.name.empty()) {
        top.ctx->ErrorAt("/name", "a scene needs a name");
    }
    // Waits until all keys are read: nlohmann's default object sorts its keys, so "objects" is
    // built before "templates", and an object may name a template that does not exist yet at that
    // point.
    for (auto& tree : trees_) {
        ResolveRefs(tree, result);
    }
    // Comes after the references, so that a component's Validate sees them assigned. It still runs
    // when some failed, to report as much as possible in one go.
    ValidateComponents();
    CollectErrors(result);
    if (result.errors.empty()) {
        // Called in creation order, for components of templates as well as of scene objects, and
        // not at all if a single error was found in any of the files.
        for (Component* c : built_) {
            c->OnFieldsSet();
        }
    }
    --world_.building_;
    // The contexts go away here, which is why their errors were copied into the result beforehand.
    trees_.clear();
    if (!result.errors.empty()) {
        Discard(result);
    }
    return result;
}

// The context is allocated on its own, so pointers to it kept in validations_ hold until trees_ is
// cleared, however many trees are added.
SceneBuilder::FileTree& SceneBuilder::AddTree(const std::string& file) {
    trees_.push_back({file, {}, std::make_unique<FieldContext>(file, world_.registry())});
    return trees_.back();
}

void SceneBuilder::ReadSceneKeys(const json& scene, Result& result) {
    FieldContext& ctx = *trees_.front().ctx;
    for (const auto& [key, value] : scene.items()) {
        FieldContext::Step step(ctx, key);
        if (key == "name") {
            FieldCodec<std::string>::Load(value, result.name, ctx);
        } else if (key == "index") {
            // Checked to be an integer so that a bad value is reported, but not passed on in the
            // result.
            int index = 0;
            FieldCodec<int>::Load(value, index, ctx);
        } else if (key == "settings") {
            ReadSettings(value, result.settings, ctx);
        } else if (key == "templates") {
            ReadTemplates(value, result);
        } else if (key == "objects") {
            ReadObjects(value, result);
        } else {
            ctx.Error("unknown key \"" + key + "\"");
        }
    }
}

// A part that cannot be read has no tree of its own yet, so its errors go to the scene's context,
// at the place that names the file. The text reads like "template scenes/t.json cannot be read",
// with "at" and the place inside the part added when that is known.
bool SceneBuilder::ReadPartFile(const std::string& file, std::string_view what, json& out) {
    std::vector<ContentError> readErrors;
    if (ReadJsonFile(world_.contentFiles(), file, out, readErrors)) {
        return true;
    }
    FieldContext& ctx = *trees_.front().ctx;
    for (auto& e : readErrors) {
        ctx.Error(std::string(what) + " " + e.file + " " +
                  (e.jsonPath.empty() ? "" : "at " + e.jsonPath + ": ") + e.message);
    }
    return false;
}

void SceneBuilder::ReadTemplates(const json& list, Result& result) {
    FieldContext& ctx = *trees_.front().ctx;
    if (!list.is_array()) {
        ctx.Error("expected a list of template files");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        FieldContext::Step item(ctx, std::to_string(i));
        if (!list[i].is_string()) {
            ctx.Error("expected a template file name");
            continue;
        }
        std::string file = dir_ + "/" + list[i].get<std::string>();
        json tjson;
        if (!ReadPartFile(file, "template", tjson)) {
            continue;
        }
        // With its own tree a template reports errors under its own file name, and its object
        // references are looked up from its own root, not among the scene's objects.
        FileTree& tree = AddTree(file);
        if (SceneObject* root = BuildObject(tjson, nullptr, true, *tree.ctx, result, tree)) {
            tree.roots.push_back(root);
        }
    }
}

void SceneBuilder::ReadObjects(const json& list, Result& result) {
    FieldContext& ctx = *trees_.front().ctx;
    if (!list.is_array()) {
        ctx.Error("expected a list of objects");
        return;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        FieldContext::Step item(ctx, std::to_string(i));
        const json& entry = list[i];
        // The entry must have this one key. With other keys beside it, it is read as an ordinary
        // object, where "include" is an unknown key.
        if (entry.is_object() && entry.size() == 1 && entry.contains("include")) {
            ReadInclude(entry["include"], result);
            continue;
        }
        if (SceneObject* root = BuildObject(entry, nullptr, false, ctx, result, trees_.front())) {
            // The tree's list serves path lookup, while the result's list is what the caller
            // receives and what Discard destroys.
            trees_.front().roots.push_back(root);
            result.roots.push_back(root);
        }
    }
}

// {"include": "parts/x.json"}: objects shared by several scenes, built as if
// written here.
void SceneBuilder::ReadInclude(const json& name, Result& result) {
    if (!name.is_string()) {
        trees_.front().ctx->Error("include needs a file name");
        return;
    }
    std::string file = dir_ + "/" + name.get<std::string>();
    json ijson;
    if (!ReadPartFile(file, "included", ijson)) {
        return;
    }
    FileTree& part = AddTree(file);
    // References written in the part are looked up among the scene's roots. Its own roots join
    // that same list below, so scene and part can refer to each other in both directions.
    part.scope = &trees_.front().roots;
    // A file may hold one object or a list of them. Entries go straight to BuildObject, so a part
    // cannot include a further part: such an entry fails for want of a name.
    const json list = ijson.is_array() ? ijson : json::array({ijson});
    for (std::size_t k = 0; k < list.size(); ++k) {
        FieldContext::Step at(*part.ctx, std::to_string(k));
        if (SceneObject* root = BuildObject(list[k], nullptr, false, *part.ctx, result, part)) {
            trees_.front().roots.push_back(root);
            result.roots.push_back(root);
        }
    }
}

void SceneBuilder::ValidateComponents() {
    std::vector<std::string> problems;
    // Each entry carries the context and JSON path noted when the component was built, so a
    // problem found this late still points at the component's place in its file.
    for (auto& [c, where] : validations_) {
        problems.clear();
        c->Validate(problems);
        for (const auto& p : problems) {
            where.first->ErrorAt(where.second, c->type().name + ": " + p);
        }
    }
    validations_.clear();
}

void SceneBuilder::CollectErrors(Result& result) const {
    for (const auto& tree : trees_) {
        for (const auto& e : tree.ctx->errors()) {
            result.errors.push_back(e);
        }
    }
}

void SceneBuilder::Discard(Result& result) {
    for (SceneObject* root : result.roots) {
        world_.DestroyTree(*root);
    }
    result.roots.clear();
    // The list holds the descendants of templates too, as BuildObject adds every template object
    // to it, so this flat loop reaches them without walking children.
    for (auto& t : result.templates) {
        for (auto& c : t->components_) {
            // Detaching comes before the handle is removed, so the hook runs while the component
            // is still registered. The memory is freed later, when the list is cleared.
            c->OnDetach();
            world_.handles_->Remove(c->handle_);
        }
        world_.handles_->Remove(t->handle_);
    }
    result.templates.clear();
    world_.CompactLists();
}

void SceneBuilder::ReadSettings(const json& value, SceneSettings& settings, FieldContext& ctx) {
    if (!value.is_object()) {
        ctx.Error("expected an object");
        return;
    }
    for (const auto& [key, v] : value.items()) {
        FieldContext::Step step(ctx, key);
        if (key == "fixedStep") {
            FieldCodec<double>::Load(v, settings.fixedStep, ctx);
            // Written as a negated range so that a NaN, for which both comparisons are false,
            // would be refused as well. The awake settings below use the same form.
            if (!(settings.fixedStep > 0.0005 && settings.fixedStep <= 0.1)) {
                ctx.Error("the physics step must lie in (0.0005, 0.1] seconds");
                settings.fixedStep = 0.02;
            }
        } else if (key == "gravity") {
            FieldCodec<Vec3>::Load(v, settings.gravity, ctx);
        } else if (key == "sky") {
            FieldCodec<std::string>::Load(v, settings.sky, ctx);
        } else if (key == "awakeRange") {
            FieldCodec<float>::Load(v, settings.awakeRange, ctx);
            if (!(settings.awakeRange >= 0)) {
                ctx.Error("the awake range must be 0 (none) or a distance");
                settings.awakeRange = 0;
            }
        } else if (key == "awakeBehind") {
            FieldCodec<float>::Load(v, settings.awakeBehind, ctx);
            if (!(settings.awakeBehind >= 0 && settings.awakeBehind < 1e30f)) {
                ctx.Error("the awake-behind distance must be a distance, 0 or more");
                // The fallback lies outside what a file may give, so it cannot be mistaken for a
                // distance that was read.
                settings.awakeBehind = -1;
            }
        } else {
            ctx.Error("unknown setting \"" + key + "\"");
        }
    }
}

// Returns null just when the value is no object or lacks a name, before anything is registered.
// Later mistakes are recorded in the context and the object is still returned, leaving the undoing
// to Discard.
SceneObject* SceneBuilder::BuildObject(const json& value, SceneObject* parent, bool isTemplate,
                                       FieldContext& ctx, Result& result, FileTree& tree) {
    if (!value.is_object()) {
        ctx.Error("expected an object, got " + detail::JsonTypeName(value));
        return nullptr;
    }
    auto nameIt = value.find("name");
    if (nameIt == value.end() || !nameIt->is_string() || nameIt->get<std::string>().empty()) {
        ctx.Error("an object needs a \"name\" text");
        return nullptr;
    }
    auto owned = std::make_unique<SceneObject>(world_, nameIt->get<std::string>());
    // Stays valid after `owned` is moved below, because the move hands over the pointer and leaves
    // the object where it is.
    SceneObject& object = *owned;
    object.handle_ = world_.handles_->Add(&object);
    object.serial_ = world_.nextSerial_++;
    object.isTemplate_ = isTemplate;
    object.staged_ = !isTemplate;
    if (parent != nullptr) {
        object.parent_ = parent;
        // Parents hold plain pointers to their children. Ownership is flat: each object, at
        // whatever depth, belongs to the result's template list or to the world's object list.
        parent->children_.push_back(&object);
    }
    if (isTemplate) {
        result.templates.push_back(std::move(owned));
    } else {
        world_.objects_.push_back(std::move(owned));
    }
    (void)tree;
    for (const auto& [key, v] : value.items()) {
        FieldContext::Step step(ctx, key);
        if (key == "name") {
            continue;
        } else if (key == "tag") {
            std::string tag = object.tag_;
            FieldCodec<std::string>::Load(v, tag, ctx);
            object.tag_ = tag;
        } else if (key == "active") {
            FieldCodec<bool>::Load(v, object.activeSelf_, ctx);
        } else if (key == "persistent") {
            FieldCodec<bool>::Load(v, object.persistent_, ctx);
            // A child may still say "persistent": false; the error is for a true value.
            if (parent != nullptr && object.persistent_) {
                ctx.Error("only a root object can be persistent");
            }
        } else if (key == "position") {
            FieldCodec<Vec3>::Load(v, object.localPosition_, ctx);
        } else if (key == "rotation") {
            FieldCodec<Quat>::Load(v, object.localRotation_, ctx);
        } else if (key == "scale") {
            FieldCodec<Vec3>::Load(v, object.localScale_, ctx);
        } else if (key == "components") {
            if (!v.is_array()) {
                ctx.Error("expected a list of components");
                continue;
            }
            for (std::size_t i = 0; i < v.size(); ++i) {
                FieldContext::Step item(ctx, std::to_string(i));
                BuildComponent(v[i], object, ctx);
            }
        } else if (key == "children") {
            continue;  // after the components, below
        } else {
            ctx.Error("unknown key \"" + key +
                      "\" (an object has name, tag, active, persistent, "
                      "position, rotation, scale, components, children)");
        }
    }
    // Keys come sorted ("children" before "components"); build the children
    // last so that creation order, and with it the order of every hook, is
    // the parent's components first, as the file reads.
    if (auto childrenIt = value.find("children"); childrenIt != value.end()) {
        FieldContext::Step step(ctx, "children");
        const json& v = *childrenIt;
        if (!v.is_array()) {
            ctx.Error("expected a list of objects");
        } else {
            for (std::size_t i = 0; i < v.size(); ++i) {
                FieldContext::Step item(ctx, std::to_string(i));
                // The return value is not needed, since the child has linked itself to its parent.
                // The recursion is bounded by the parser's limit of 64 levels: each generation
                // uses a list and an object, so no more than 32 objects nest in one file.
                BuildObject(v[i], &object, isTemplate, ctx, result, tree);
            }
        }
    }
    return &object;
}

void SceneBuilder::BuildComponent(const json& value, SceneObject& object, FieldContext& ctx) {
    if (!value.is_object()) {
        ctx.Error("expected a component object, got " + detail::JsonTypeName(value));
        return;
    }
    auto typeIt = value.find("type");
    if (typeIt == value.end() || !typeIt->is_string()) {
        ctx.Error("a component needs a \"type\" text");
        return;
    }
    const std::string typeName = typeIt->get<std::string>();
    const TypeInfo* type = world_.registry().Find(typeName);
    if (type == nullptr) {
        // Moves the error from the component to its "type" key, such as
        // "/objects/2/components/0/type".
        FieldContext::Step step(ctx, "type");
        ctx.Error("unknown component type \"" + typeName + "\"");
        return;
    }
    world_.AttachComponent(object, type->create(), *type);
    // Relies on AttachComponent having put the new component at the end of the list.
    Component& c = *object.components_.back();
    built_.push_back(&c);
    // The path is stored as a copy, because the context's own path changes as soon as reading goes
    // on.
    validations_.push_back({&c, {&ctx, ctx.path}});
    for (const auto& [key, v] : value.items()) {
        if (key == "type") {
            continue;
        }
        FieldContext::Step step(ctx, key);
        // Handled ahead of the declared fields, so a component type's own field called "enabled"
        // would never be reached from JSON.
        if (key == "enabled") {
            FieldCodec<bool>::Load(v, c.enabled_, ctx);
            continue;
        }
        const FieldInfo* field = type->FindField(key);
        if (field == nullptr) {
            ctx.Error("unknown field \"" + key + "\" of " + typeName);
            continue;
        }
        // The address passed is that of the Component base. A loader that needs the derived type
        // has to go through Component* first, as the two addresses can differ.
        field->load(static_cast<void*>(&c), v, ctx);
    }
}

void SceneBuilder::ResolveRefs(FileTree& tree, const Result& result) {
    FieldContext& ctx = *tree.ctx;
    if (ctx.refs().empty()) {
        return;
    }
    std::unordered_map<std::string_view, SceneObject*> templates;
    for (const auto& t : result.templates) {
        // Template children are in the list as well, but references can name just the roots.
        if (t->parent_ == nullptr) {
            templates.emplace(t->name(), t.get());  // the first of a name
        }
    }
    PathIndex objects(tree.scope != nullptr ? *tree.scope : tree.roots);
    for (auto& req : ctx.refs()) {
        if (req.wantsTemplate) {
            std::string name = req.text.substr(1);
            const auto named = templates.find(name);
            SceneObject* found = named == templates.end() ? nullptr : named->second;
            if (found == nullptr) {
                ctx.ErrorAt(req.jsonPath, "no template named \"" + name +
                                              "\" (list its file under \"templates\")");
                continue;
            }
            req.assign(found, nullptr);
            continue;
        }
        // Drops the leading mark, then cuts at the first '#': "@Car/Door#Hinge" becomes
        // "Car/Door". The text must not be empty, or substr(1) throws. What follows the '#' is not
        // used here, since the request already carries the wanted type.
        std::string path = req.text.substr(1);
        auto hash = path.find('#');
        if (hash != std::string::npos) {
            path.resize(hash);
        }
        SceneObject* target = objects.Find(path);
        if (target == nullptr) {
            ctx.ErrorAt(req.jsonPath, "no object at path \"" + path + "\"");
            continue;
        }
        if (req.componentType == nullptr) {
            req.assign(target, nullptr);
            continue;
        }
        Component* found = nullptr;
        // With several matching components on one object, the first in the list wins.
        for (const auto& c : target->components_) {
            if (req.componentType->isInstance(*c)) {
                found = c.get();
                break;
            }
        }
        if (found == nullptr) {
            ctx.ErrorAt(req.jsonPath,
                        "object \"" + path + "\" has no " + req.componentType->name + " component");
            continue;
        }
        req.assign(target, found);
    }
}

std::vector<ContentError> World::CheckSceneFile(const std::string& file, const SceneCheck& extra) {
    SceneBuilder builder(*this);
    SceneBuilder::Result result = builder.BuildScene(file);
    std::vector<ContentError> errors = result.errors;
    // The extra check may rely on a complete scene, as it is skipped after any build error. It can
    // add errors of its own.
    if (errors.empty() && extra) {
        extra(result.roots, result.templates, errors);
    }
    // Runs whatever the outcome, so a valid scene does not stay in the world either. After a
    // failed build both lists are already empty, and this second call finds no object left to
    // destroy.
    builder.Discard(result);
    return errors;
}

}  // namespace pb
