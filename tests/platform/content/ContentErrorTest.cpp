// Bad scene data is refused with a message that names the file, the JSON
// pointer and the field; nothing of the refused scene starts and the scene
// that was running goes on.

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"
#include "platform/physics/PhysicsSystem.h"

namespace pb::test {
namespace {

using ::testing::HasSubstr;

// Feeds a running world one broken scene after another and checks both the report and that the
// world is left as it was. Cases builds the table from small text helpers, each row pairing a
// scene with the file, pointer and message part expected for it. The main test writes each row to
// disk, loads it, compares the single error and the world's state, and runs the checker on the
// same file. All rows run against the same world, so something left behind by one refusal also
// shows in the rows after it. Two shorter tests cover several mistakes in one file and the
// clearing of old errors.
class ContentErrors : public EngineFixture {};

// A scene whose first object is good (and would start) and whose second
// object holds `component`.
std::string WithComponent(const std::string& component) {
    // The text is pasted in as it stands and becomes the first component of the second object,
    // which is the place kB points to. The names begin with \"New\" so that the main test can tell
    // these objects from those of the running scene, and the first one carries a collider so that
    // a ray can find it if it is left behind.
    return R"({"name": "Bad", "objects": [
        {"name": "NewA", "components": [{"type": "Probe"}, {"type": "PhysicsBody"},
                                        {"type": "BoxCollider"}]},
        {"name": "NewB", "components": [)" +
           component + "]}]}";
}
std::string WithObjectKey(const std::string& keyValue) {
    // The text is pasted in unescaped, so it may close the object and open another. The row for an
    // object without a name does this: its text ends the second object and starts a third, which
    // is why its pointer is /objects/2 and not /objects/1.
    return R"({"name": "Bad", "objects": [
        {"name": "NewA", "components": [{"type": "Probe"}]},
        {"name": "NewB", )" +
           keyValue + "}]}";
}

// One row of the table. The scene is always written as bad.scene.json; file is the one the error
// must name, which differs from it when the mistake lies in a template that could be parsed.
struct Case {
    const char* what;
    std::string scene;
    std::map<std::string, std::string> extra;  // more files beside the scene
    std::string file;                          // where the mistake is, from the scene's folder
    std::string pointer;
    std::string message;  // a part of the message
};

// The pointer to the component that WithComponent inserts: the second object, its first component.
// Rows add the field name, and an index for a list element.
const std::string kB = "/objects/1/components/0";

// An object nested `depth` levels deep in children, from the scene's first object.
std::string DeepChildren(int depth) {
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        // Each level adds two levels of JSON nesting, an object and its children list, so 40
        // levels here go well past a limit of 64. The closing text is the same for each level, so
        // it can be gathered in any order.
        open += R"({"name": "c", "children": [)";
        close += "]}";
    }
    return R"({"name": "Bad", "objects": [)" + open + R"({"name": "leaf"})" + close + "]}";
}
// Used for runs of \"/0\" in pointers. The outer object is level 1 and the list in it level 2, so
// 63 steps further is level 65, the first one over the limit of 64.
std::string Times(const std::string& text, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) {
        all += text;
    }
    return all;
}
// `item` n times, comma-separated.
std::string Repeated(const std::string& item, int n) {
    std::string list;
    for (int i = 0; i < n; ++i) {
        // The comma goes before each item but the first, as JSON allows no trailing comma. With
        // 100001 items the last index is 100000, the first item beyond the limit and the one the
        // pointer names.
        list += (i == 0 ? "" : ",") + item;
    }
    return list;
}

std::vector<Case> Cases() {
    // Number rows separate three limits. 1e39 and -3.5e38 fit a double but not a float, whose
    // largest value is about 3.4e38, so they are refused at their field. 1e400 does not fit a
    // double either and is refused as invalid JSON with no pointer. A template that is missing,
    // unparsable or nested too deep is reported at the scene's /templates/0, with the template's
    // name in the message; a wrong field in a readable template is reported in the template's own
    // file.
    return {
        {"invalid JSON",
         "{\n  \"name\": \"Bad\",\n  \"objects\": [ , ]\n}",
         {},
         "bad.scene.json",
         "",
         "is not valid JSON: near line 3, column 16"},
        {"unknown top-level key",
         R"({"name": "Bad", "objets": []})",
         {},
         "bad.scene.json",
         "/objets",
         "unknown key \"objets\""},
        {"scene without name",
         R"({"objects": []})",
         {},
         "bad.scene.json",
         "/name",
         "a scene needs a name"},
        {"unknown setting",
         R"({"name": "Bad", "settings": {"gravityy": [0, 0, 0]}})",
         {},
         "bad.scene.json",
         "/settings/gravityy",
         "unknown setting \"gravityy\""},
        {"physics step out of range",
         R"({"name": "Bad", "settings": {"fixedStep": 0}})",
         {},
         "bad.scene.json",
         "/settings/fixedStep",
         "physics step"},
        {"awake range below 0",
         R"({"name": "Bad", "settings": {"awakeRange": -5}})",
         {},
         "bad.scene.json",
         "/settings/awakeRange",
         "awake range"},
        {"awake-behind distance below 0",
         R"({"name": "Bad", "settings": {"awakeRange": 100, "awakeBehind": -1}})",
         {},
         "bad.scene.json",
         "/settings/awakeBehind",
         "awake-behind distance"},
        {"object without name",
         WithObjectKey(R"("tag": "x"}, {"components": [])"),
         {},
         "bad.scene.json",
         "/objects/2",
         "needs a \"name\""},
        {"unknown object key",
         WithObjectKey(R"("colour": 1)"),
         {},
         "bad.scene.json",
         "/objects/1/colour",
         "unknown key \"colour\""},
        {"object position not a vec3",
         WithObjectKey(R"("position": "here")"),
         {},
         "bad.scene.json",
         "/objects/1/position",
         "expected a list of 3 numbers, got the text"},
        {"object active not a bool",
         WithObjectKey(R"("active": "yes")"),
         {},
         "bad.scene.json",
         "/objects/1/active",
         "expected true or false"},
        {"component without type",
         WithComponent(R"({"label": "x"})"),
         {},
         "bad.scene.json",
         kB,
         "needs a \"type\""},
        {"unknown component type",
         WithComponent(R"({"type": "Probee"})"),
         {},
         "bad.scene.json",
         kB + "/type",
         "unknown component type \"Probee\""},
        {"unknown field",
         WithComponent(R"({"type": "Probe", "colour": 1})"),
         {},
         "bad.scene.json",
         kB + "/colour",
         "unknown field \"colour\" of Probe"},
        {"enabled not a bool",
         WithComponent(R"({"type": "Probe", "enabled": "no"})"),
         {},
         "bad.scene.json",
         kB + "/enabled",
         "expected true or false, got the text \"no\""},
        {"bool field",
         WithComponent(R"({"type": "Probe", "flag": 1})"),
         {},
         "bad.scene.json",
         kB + "/flag",
         "expected true or false, got an integer"},
        {"number field",
         WithComponent(R"({"type": "Probe", "number": "fast"})"),
         {},
         "bad.scene.json",
         kB + "/number",
         "expected a number, got the text \"fast\""},
        {"int field",
         WithComponent(R"({"type": "Probe", "count": 1.5})"),
         {},
         "bad.scene.json",
         kB + "/count",
         "expected an integer, got a number"},
        {"int field out of range",
         WithComponent(R"({"type": "Probe", "count": 10000000000})"),
         {},
         "bad.scene.json",
         kB + "/count",
         "the integer 10000000000 is out of range (-2147483648 to 2147483647)"},
        {"text field",
         WithComponent(R"({"type": "Probe", "label": 3})"),
         {},
         "bad.scene.json",
         kB + "/label",
         "expected a text, got an integer"},
        {"vec3 field of two",
         WithComponent(R"({"type": "Probe", "offset": [1, 2]})"),
         {},
         "bad.scene.json",
         kB + "/offset",
         "expected a list of 3 numbers, got a list of 2"},
        {"vec3 element",
         WithComponent(R"({"type": "Probe", "offset": [1, "a", 3]})"),
         {},
         "bad.scene.json",
         kB + "/offset/1",
         "expected a number, got the text \"a\""},
        {"list field",
         WithComponent(R"({"type": "Probe", "items": 4})"),
         {},
         "bad.scene.json",
         kB + "/items",
         "expected a list, got an integer"},
        {"list element",
         WithComponent(R"({"type": "Probe", "items": [1, "x"]})"),
         {},
         "bad.scene.json",
         kB + "/items/1",
         "expected an integer, got the text \"x\""},
        {"field of a child",
         WithObjectKey(R"("children": [{"name": "Kid", "components": [
             {"type": "Probe", "count": "x"}]}])"),
         {},
         "bad.scene.json",
         "/objects/1/children/0/components/0/count",
         "expected an integer"},
        {"object reference not a reference",
         WithComponent(R"({"type": "Probe", "other": 5})"),
         {},
         "bad.scene.json",
         kB + "/other",
         "expected an object reference"},
        {"missing object path",
         WithComponent(R"({"type": "Probe", "other": "@NewA/Nowhere"})"),
         {},
         "bad.scene.json",
         kB + "/other",
         "no object at path \"NewA/Nowhere\""},
        {"missing object in a list",
         WithComponent(R"({"type": "Probe", "others": ["@NewA", "@Gone"]})"),
         {},
         "bad.scene.json",
         kB + "/others/1",
         "no object at path \"Gone\""},
        {"component the object lacks",
         WithComponent(R"({"type": "Probe", "text": "@NewA"})"),
         {},
         "bad.scene.json",
         kB + "/text",
         "object \"NewA\" has no Text component"},
        {"component of the wrong type",
         WithComponent(R"({"type": "Probe", "peer": "@NewA#BoxCollider"})"),
         {},
         "bad.scene.json",
         kB + "/peer",
         "names a BoxCollider, but a Probe is wanted"},
        {"unknown type in a reference",
         WithComponent(R"({"type": "Probe", "peer": "@NewA#Probee"})"),
         {},
         "bad.scene.json",
         kB + "/peer",
         "unknown component type \"Probee\""},
        {"missing template",
         WithComponent(R"({"type": "Probe", "prefab": "$Ghost"})"),
         {},
         "bad.scene.json",
         kB + "/prefab",
         "no template named \"Ghost\""},
        {"template file that cannot be read",
         R"({"name": "Bad", "templates": ["templates/none.json"], "objects": []})",
         {},
         "bad.scene.json",
         "/templates/0",
         "templates/none.json cannot be read"},
        {"template file that is not JSON",
         R"({"name": "Bad", "templates": ["templates/t.json"], "objects": []})",
         {{"templates/t.json", "{ oops"}},
         "bad.scene.json",
         "/templates/0",
         "templates/t.json is not valid JSON: near line 1, column 3"},
        {"children nested too deep",
         DeepChildren(40),
         {},
         "bad.scene.json",
         "/objects/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0/"
         "children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0/"
         "children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0/"
         "children/0/children/0/children/0/children/0/children/0/children/0/children/0/children/0",
         "nested deeper than 64 levels"},
        {"lists nested too deep",
         R"({"name": "Bad", "objects": [)" + std::string(100000, '[') + std::string(100000, ']') +
             "]}",
         {},
         "bad.scene.json",
         "/objects" + Times("/0", 63),
         "nested deeper than 64 levels"},
        {"too long a list",
         R"({"name": "Bad", "objects": [)" + Repeated("0", 100001) + "]}",
         {},
         "bad.scene.json",
         "/objects/100000",
         "more than 100000 items in one list"},
        {"a number beyond any float",
         WithObjectKey(R"("position": [0, 1e39, 0])"),
         {},
         "bad.scene.json",
         "/objects/1/position/1",
         "the number 1e+39 does not fit a float"},
        {"a field number beyond any float",
         WithComponent(R"({"type": "PhysicsBody", "mass": -3.5e38})"),
         {},
         "bad.scene.json",
         kB + "/mass",
         "does not fit a float"},
        {"a number beyond any double",
         R"({"name": "Bad", "settings": {"fixedStep": 1e400}})",
         {},
         "bad.scene.json",
         "",
         "is not valid JSON"},
        {"nested too deep inside a template",
         R"({"name": "Bad", "templates": ["templates/t.json"], "objects": []})",
         {{"templates/t.json",
           R"({"name": "T", "position": )" + std::string(70, '[') + std::string(70, ']') + "}"}},
         "bad.scene.json",
         "/templates/0",
         "templates/t.json at /position" + Times("/0", 63) + ": nested deeper than 64"},
        {"mistake inside a template",
         R"({"name": "Bad", "templates": ["templates/t.json"], "objects": []})",
         {{"templates/t.json", R"({"name": "T", "components": [{"type": "Probe", "colour": 1}]})"}},
         "templates/t.json",
         "/components/0/colour",
         "unknown field \"colour\" of Probe"},
    };
}

TEST_F(ContentErrors, EachMistakeIsNamedAndNothingOfTheSceneStarts) {
    ASSERT_TRUE(world->LoadSceneFile(Fixture("lifecycle.scene.json"), 0));
    Frames(1);
    // Taken once, after the good scene has run a frame. Every row is compared with these same
    // counts, so even one object or behaviour left per refusal would be seen.
    const std::size_t objectsBefore = world->objects().size();
    const std::size_t behavioursBefore = world->behaviours().size();
    int n = 0;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Each row gets its own folder, because several rows use the name templates/t.json with
        // different text.
        const std::string sub = "case" + std::to_string(n++);
        std::map<std::string, std::string> files{{sub + "/bad.scene.json", c.scene}};
        for (const auto& [name, text] : c.extra) {
            files[sub + "/" + name] = text;
        }
        const std::string dir = WriteFiles(files) + "/" + sub;
        const std::string file = dir + "/" + c.file;
        // Drops what the running scene has recorded so far, so that an entry found after the load
        // can only come from the load itself.
        journal.clear();

        // Index 7 differs from the running scene's 0, so the check on sceneIndex below would
        // notice a refused load that had already stored its index.
        EXPECT_FALSE(world->LoadSceneFile(dir + "/bad.scene.json", 7));
        const std::vector<ContentError> errors = world->lastErrors();
        // Exactly one error, so a mistake must not set off further reports. The text after << is
        // evaluated only on failure, when a list that is not empty has at least two entries and
        // errors[1] exists.
        ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no error" : errors[1].ToString());
        const ContentError& e = errors[0];
        EXPECT_EQ(e.file, file);
        EXPECT_EQ(e.jsonPath, c.pointer);
        EXPECT_THAT(e.message, HasSubstr(c.message));
        // With an empty pointer the two separators stand side by side, as in \"bad.scene.json: :
        // \", so the text keeps its three parts even for a file that cannot be parsed.
        EXPECT_THAT(e.ToString(), HasSubstr(file + ": " + c.pointer + ": "));
        EXPECT_THAT(logLines.back(), HasSubstr("was not loaded"));

        // Reading front() is fine here because the message is built only when the journal is not
        // empty.
        EXPECT_TRUE(journal.empty()) << "a hook ran: " << journal.front();
        EXPECT_EQ(world->sceneName(), "Lifecycle");
        EXPECT_EQ(world->sceneIndex(), 0);
        EXPECT_EQ(world->objects().size(), objectsBefore);
        EXPECT_EQ(world->behaviours().size(), behavioursBefore);
        EXPECT_EQ(world->Find("NewA"), nullptr);
        EXPECT_EQ(world->FindPath("NewA"), nullptr);

        // The checker gets the same path, so the texts can be compared whole, with file, pointer
        // and message.
        std::vector<ContentError> checked = world->CheckSceneFile(dir + "/bad.scene.json");
        ASSERT_EQ(checked.size(), 1u);
        EXPECT_EQ(checked[0].ToString(), e.ToString()) << "the checker and the loader agree";
    }
    // The running scene goes on, and no collider of a refused scene is left behind.
    journal.clear();
    Frames(2);
    // The journal was just cleared, so two frames must give exactly two ticks: the running scene
    // is neither stopped nor ticked twice after all the refusals.
    EXPECT_EQ(CountOf("Tick", "A"), 2);
    // The ray follows the z axis from -10 to 90, through the origin. NewA has a BoxCollider and no
    // position in its text, so it is the object that could be hit if its collider had been left in
    // the physics world.
    EXPECT_FALSE(world->physics().Raycast({0, 0, -10}, {0, 0, 1}, 100).has_value());
    for (const Entry& entry : journal) {
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix \"New\" and not for the word anywhere in the name.
        EXPECT_EQ(entry.object.rfind("New", 0), std::string::npos) << entry;
    }
}

TEST_F(ContentErrors, EveryMistakeOfAFileIsReported) {
    // Two fields of the wrong type and one unknown field in a single component: reading has to go
    // on after the first mistake for all three to be found.
    auto dir = WriteFiles({{"two.scene.json", WithComponent(R"({"type": "Probe", "count": "x",
                                                                  "flag": 2, "colour": 0})")}});
    EXPECT_FALSE(world->LoadSceneFile(dir + "/two.scene.json", 7));
    std::vector<std::string> pointers;
    for (const auto& e : world->lastErrors()) {
        pointers.push_back(e.jsonPath);
    }
    // The order of the reports is left open, but there must be exactly these three; a mistake
    // reported twice would fail.
    EXPECT_THAT(pointers,
                ::testing::UnorderedElementsAre(kB + "/count", kB + "/flag", kB + "/colour"));
}

TEST_F(ContentErrors, GoodSceneClearsTheLastErrors) {
    auto dir = WriteFiles({{"bad.scene.json", R"({"name": "Bad", "nope": 1})"}});
    EXPECT_FALSE(world->LoadSceneFile(dir + "/bad.scene.json", 7));
    // Makes sure there is something to clear, as the check after the good load would otherwise
    // prove nothing.
    EXPECT_FALSE(world->lastErrors().empty());
    EXPECT_TRUE(world->LoadSceneFile(Fixture("lifecycle.scene.json"), 0));
    EXPECT_TRUE(world->lastErrors().empty());
    EXPECT_TRUE(world->CheckSceneFile(Fixture("copy.scene.json")).empty());
    EXPECT_EQ(world->FindTemplate("Row"), nullptr) << "checking a scene loads nothing";
    EXPECT_EQ(world->sceneName(), "Lifecycle");
}

}  // namespace
}  // namespace pb::test
