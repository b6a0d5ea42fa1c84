// Input: button clicks, the touch area's finger events, taps on the screen
// through the camera and taps on objects. Every event waits for the input
// phase of the next frame.

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"
#include "platform/input/Camera.h"
#include "platform/input/InputState.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/TouchArea.h"

namespace pb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Rounds to whole pixels so that expected lines can be written without decimals: {109.6, 250}
// gives "110,250".
std::string Str(Vec2 p) {
    return std::to_string(static_cast<int>(std::lround(p.x))) + "," +
           std::to_string(static_cast<int>(std::lround(p.y)));
}

// Operations for bindings to call; each call is written down.
class Calls : public Behaviour {
  public:
    // Shared by all Calls objects, so lines from different targets land in one list in the order
    // they happened. The fixture points it at its own vector; while it is null, Write drops the
    // line.
    static inline std::vector<std::string>* lines = nullptr;
    // Tells apart several Calls on one object, which would otherwise all write the object's name.
    std::string label;
    // Off by default, or each frame would add a "Tick" to lists that are compared whole.
    bool noteTicks = false;
    std::function<void(Calls&)> onTick;

    void Note() { Write("Note"); }
    void Count(int n) { Write("Count " + std::to_string(n)); }
    void Say(const std::string& text) { Write("Say " + text); }
    // The pointer as the called operation sees it.
    void Mark(const std::string& what) { Write(what + " " + Str(world().input().pointer())); }
    void Tapped() override { Write("Tapped " + Name()); }
    void Tick() override {
        if (noteTicks) {
            Write("Tick");
        }
        if (onTick) {
            onTick(*this);
        }
    }

    static void Declare(Declaration<Calls>& d) {
        // Bindings name their operation by these strings, so the names passed to Bind must match
        // them.
        d.Op("Note", &Calls::Note)
            .Op("Count", &Calls::Count)
            .Op("Say", &Calls::Say)
            .Op("Mark", &Calls::Mark);
    }

  private:
    std::string Name() const { return label.empty() ? object().name() : label; }
    void Write(const std::string& line) {
        if (lines != nullptr) {
            lines->push_back(line);
        }
    }
};

class InputTest : public EngineFixture {
  protected:
    InputTest() {
        registry.Register<Calls>("Calls");
        Calls::lines = &lines;
        handler = &world->AddComponent<Calls>(world->CreateObject("Handler"));
    }
    // The list is destroyed before the base class and its world, so the static pointer is cleared
    // first. A Calls that writes during teardown then finds null and not a dead vector.
    ~InputTest() override { Calls::lines = nullptr; }

    InputState& input() { return world->input(); }

    // The empty default argument suits operations that take none, such as Note.
    static Binding Bind(Calls& target, const std::string& op, OpArg arg = {}) {
        return {Ref<Behaviour>(&target), op, std::move(arg)};
    }

    SceneObject& ButtonObject(const std::string& name, std::vector<Binding> onClick,
                              SceneObject* parent = nullptr) {
        SceneObject& o = world->CreateObject(name, parent);
        world->AddComponent<Button>(o).onClick = std::move(onClick);
        return o;
    }

    // Hands over the lines and leaves the list empty, so each check sees just what happened since
    // the previous Take.
    std::vector<std::string> Take() { return std::exchange(lines, {}); }

    std::vector<std::string> lines;
    Calls* handler = nullptr;
};

// ---------------------------------------------------------------- buttons

class InputButtons : public InputTest {};

TEST_F(InputButtons, AClickOnALiveButtonCallsItsBindingsInOrderWithTheirArgument) {
    Calls& other = world->AddComponent<Calls>(world->CreateObject("Other"));
    // The two targets alternate, so calls grouped by target would fail the order check. The last
    // binding gives an int to an operation that takes text, and is expected to arrive as "7".
    SceneObject& play = ButtonObject(
        "Play", {Bind(*handler, "Say", OpArg::Text("hello")), Bind(other, "Count", OpArg::Int(3)),
                 Bind(*handler, "Note"), Bind(other, "Say", OpArg::Int(7))});
    input().Click(play);
    EXPECT_THAT(lines, IsEmpty()) << "waits for the input phase";
    EXPECT_FALSE(input().selected);
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("Say hello", "Count 3", "Note", "Say 7"));
    EXPECT_EQ(input().selected.get(), &play) << "the clicked button becomes the selected object";
    Frames(1);
    EXPECT_THAT(Take(), IsEmpty()) << "one click, one set of calls";
}

TEST_F(InputButtons, AClickOnAnInactiveDisabledOrNonInteractableButtonDoesNothing) {
    const struct {
        const char* name;
        std::function<void(SceneObject& holder, SceneObject& button)> kill;
    } cases[] = {
        {"not interactable",
         [](SceneObject&, SceneObject& b) { b.Get<Button>()->interactable = false; }},
        {"button disabled",
         [](SceneObject&, SceneObject& b) { b.Get<Button>()->SetEnabled(false); }},
        {"object inactive", [](SceneObject&, SceneObject& b) { b.SetActive(false); }},
        {"panel inactive", [](SceneObject& h, SceneObject&) { h.SetActive(false); }},
    };
    // A live button is selected first. Without it, a dead click that cleared the selection would
    // look the same as one that left it alone.
    SceneObject& before = ButtonObject("Before", {});
    input().Click(before);
    Frames(1);
    ASSERT_EQ(input().selected.get(), &before);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject& panel = world->CreateObject(std::string("Panel ") + c.name);
        SceneObject& button = ButtonObject("Dead", {Bind(*handler, "Note")}, &panel);
        c.kill(panel, button);
        // Tries the button directly, then through the input queue below. The one Take after the
        // frame covers both ways.
        EXPECT_FALSE(button.Get<Button>()->Click());
        input().Click(button);
        Frames(1);
        EXPECT_THAT(Take(), IsEmpty());
        EXPECT_EQ(input().selected.get(), &before) << "the selection stays";
    }
}

TEST_F(InputButtons, AClickOnAButtonGoneBeforeTheInputPhaseDoesNothing) {
    SceneObject& doomed = ButtonObject("Doomed", {Bind(*handler, "Note")});
    input().Click(doomed);
    Frames(1);
    ASSERT_THAT(Take(), ElementsAre("Note"));
    ASSERT_EQ(input().selected.get(), &doomed);
    // Clicked and destroyed in one Tick: the click waits for the next frame,
    // the button goes at the end of this one.
    handler->onTick = [&doomed](Calls& c) {
        // One frame has already run, so this is the first Tick after the hook is set. The check
        // also keeps the next Tick from using doomed, which is gone by then.
        if (c.world().frame() == 2) {
            c.world().input().Click(doomed);
            c.world().Destroy(doomed);
        }
    };
    // The first frame queues the click and destroys the button; the second handles the click and
    // finds its target gone.
    Frames(2);
    EXPECT_THAT(Take(), IsEmpty());
    EXPECT_FALSE(input().selected) << "a destroyed selection reads empty";
    input().Click(world->CreateObject("Plain"));
    Frames(1);
    EXPECT_THAT(Take(), IsEmpty()) << "no button on it";
}

// ---------------------------------------------------------------- touch area

class InputTouch : public InputTest {
  protected:
    // Each binding passes the area's name and the event to Mark, which adds the pointer, so one
    // line shows which area was told, of what, and where.
    TouchArea& Area(const std::string& name) {
        SceneObject& o = world->CreateObject(name);
        TouchArea& area = world->AddComponent<TouchArea>(o);
        area.onDown = {Bind(*handler, "Mark", OpArg::Text(name + ".down"))};
        area.onMove = {Bind(*handler, "Mark", OpArg::Text(name + ".move"))};
        area.onUp = {Bind(*handler, "Mark", OpArg::Text(name + ".up"))};
        area.onEndDrag = {Bind(*handler, "Mark", OpArg::Text(name + ".end"))};
        return area;
    }
};

TEST_F(InputTouch, FingerEventsReachTheAreaInOrderInTheInputPhase) {
    Area("Touch");
    handler->noteTicks = true;
    Frames(1);
    // Throws away the first frame's "Tick", so the list checked below starts with the queued
    // events.
    Take();
    input().Press({100, 200});
    input().Move({110, 250});
    input().Move({120, 300});
    input().Release();
    EXPECT_THAT(lines, IsEmpty()) << "queued";
    EXPECT_EQ(input().pointer(), (Vec2{0, 0})) << "the pointer moves when the events are handled";
    EXPECT_FALSE(input().fingerDown());
    Frames(1);
    // Release takes no position, so up and end both report the last move's 120,300. The end of the
    // drag comes after the up.
    EXPECT_THAT(Take(),
                ElementsAre("Touch.down 100,200", "Touch.move 110,250", "Touch.move 120,300",
                            "Touch.up 120,300", "Touch.end 120,300", "Tick"))
        << "each call sees the pointer its event set; all before the frame's Tick";
    EXPECT_EQ(input().pointer(), (Vec2{120, 300}));
    EXPECT_FALSE(input().fingerDown());
}

TEST_F(InputTouch, APressHeldAcrossFramesReportsEachMoveAndTheDrag) {
    Area("Touch");
    input().Press({10, 10});
    Frames(1);
    EXPECT_TRUE(input().fingerDown());
    for (int i = 1; i <= 3; ++i) {
        // One move per frame, to y 110, 210 and 310. The press must outlive the frame it was
        // handled in for these to count as a drag.
        input().Move({10, 10 + 100.0f * static_cast<float>(i)});
        Frames(1);
    }
    input().Release();
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("Touch.down 10,10", "Touch.move 10,110", "Touch.move 10,210",
                                    "Touch.move 10,310", "Touch.up 10,310", "Touch.end 10,310"));
}

TEST_F(InputTouch, NoDragWithoutAMoveAndNoMoveOrUpWithoutAFinger) {
    Area("Touch");
    input().Move({5, 6});  // hovering: the pointer follows, the area is not told
    input().Release();     // nothing was down
    input().Press({7, 8});
    input().Release();
    input().Move({9, 9});
    Frames(1);
    // There was no move between press and release, so no "Touch.end". The moves before and after
    // it changed the pointer alone.
    EXPECT_THAT(Take(), ElementsAre("Touch.down 7,8", "Touch.up 7,8"));
    EXPECT_EQ(input().pointer(), (Vec2{9, 9}));
}

TEST_F(InputTouch, EventsRaisedDuringAFrameWaitForTheNextInputPhase) {
    Area("Touch");
    handler->noteTicks = true;
    handler->onTick = [](Calls& c) {
        if (c.world().frame() == 2) {
            c.world().input().Press({1, 2});
        }
    };
    Frames(3);
    // The second frame's input phase is over when its Tick presses, so the down shows up in the
    // third frame, ahead of that frame's Tick.
    EXPECT_THAT(Take(), ElementsAre("Tick", "Tick", "Touch.down 1,2", "Tick"));
}

TEST_F(InputTouch, OnlyTheFirstLiveAreaGetsTheFingerEvents) {
    // The two dead areas are made first, so they would win if creation order alone decided.
    Area("Hidden").object().SetActive(false);
    Area("Disabled").SetEnabled(false);
    Area("First");
    Area("Second");
    input().Press({1, 1});
    input().Release();
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("First.down 1,1", "First.up 1,1"));
    EXPECT_EQ(&input().ActiveTouchArea()->object(), world->Find("First"));
}

// The area is chosen in the order of the objects' creation, whatever the
// order the areas were added, destroyed or switched in; a copy of a template
// area counts where its copy was made.
TEST_F(InputTouch, TheFirstLiveAreaFollowsTheObjectsOrderThroughChanges) {
    SceneObject& early = world->CreateObject("Early");  // no area yet
    TouchArea& second = Area("Second");
    // Kept beside the name because a copy is also called "Second": the name cannot tell the copy
    // from its template, but the address can.
    SceneObject* got = nullptr;
    const auto active = [&] {
        TouchArea* area = input().ActiveTouchArea();
        got = area != nullptr ? &area->object() : nullptr;
        return got != nullptr ? got->name() : std::string("none");
    };
    EXPECT_EQ(active(), "Second");
    TouchArea& late = world->AddComponent<TouchArea>(early);
    EXPECT_EQ(active(), "Early") << "added later to an object made earlier";
    late.SetEnabled(false);
    EXPECT_EQ(active(), "Second");
    late.SetEnabled(true);
    // The area itself is enabled again here, so it is the inactive object that takes it out of the
    // running.
    early.SetActive(false);
    EXPECT_EQ(active(), "Second");
    second.object().SetActive(false);
    EXPECT_EQ(active(), "none");
    SceneObject& copy = world->Instantiate(second.object(), {}, Quat::Identity());
    // The template was switched off above, so the copy is turned on explicitly before it is
    // expected to count.
    copy.SetActive(true);
    EXPECT_EQ(active(), "Second");
    EXPECT_EQ(got, &copy);
    world->Destroy(copy);
    Frames(1);
    EXPECT_EQ(active(), "none") << "a destroyed area leaves";
    early.SetActive(true);
    EXPECT_EQ(active(), "Early");
    // Early is now the live area and takes the press. Nothing is written, as the fixture's Area
    // helper did not set it up with bindings.
    input().Press({3, 4});
    Frames(1);
    EXPECT_THAT(Take(), IsEmpty()) << "Early's own area has no bindings";
}

// ---------------------------------------------------------------- taps

class InputTap : public InputTest {
  protected:
    InputTap() {
        // An untagged camera first: taps look through the one tagged MainCamera.
        SceneObject& side = world->CreateObject("Side Camera");
        // Placed far aside and turned towards +x, so a tap sent through this camera would miss the
        // targets around the origin.
        side.SetPosition({100, 0, 0});
        side.SetEulerAngles({0, 90, 0});
        world->AddComponent<Camera>(side);
        SceneObject& cam = world->CreateObject("Main Camera");
        cam.SetTag("MainCamera");
        // Unturned, the camera looks along +z, so a target at the origin is 10 ahead of it. The
        // distances in the tests below are counted from here.
        cam.SetPosition({0, 0, -10});
        camera = &world->AddComponent<Camera>(cam);
    }

    // Gives the object both a collider to be hit and a Calls to report it, so a hit shows as
    // "Tapped" and the name. The default box reaches 1 to each side of its centre.
    SceneObject& Target(const std::string& name, Vec3 at, Vec3 size = {2, 2, 2},
                        SceneObject* parent = nullptr) {
        SceneObject& o = world->CreateObject(name, parent);
        o.SetPosition(at);
        world->AddComponent<Calls>(o);
        world->AddComponent<BoxCollider>(o).size = size;
        return o;
    }
    // Queues the tap, runs the frame that handles it and returns what was written. Lines left over
    // from before would be returned too, so Take them first.
    std::vector<std::string> TapAt(Vec2 pixel) {
        input().TapScreen(pixel);
        Frames(1);
        return Take();
    }

    // Half of 1080 and half of 1920, so the ray runs straight along the view axis.
    static constexpr Vec2 kCentre{540, 960};
    Camera* camera = nullptr;
};

TEST_F(InputTap, ATapHitsTheNearestColliderAlongTheCameraRay) {
    // 10 behind the camera, on the same line as the others: a ray followed both ways would find
    // it.
    Target("Behind", {0, 0, -20});
    SceneObject& far = Target("Far", {0, 0, 5});
    SceneObject& near = Target("Near", {0, 0, 0});
    input().TapScreen(kCentre);
    EXPECT_THAT(lines, IsEmpty()) << "queued";
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("Tapped Near")) << "the nearer box, though made later";
    EXPECT_EQ(input().pointer(), kCentre);

    near.SetActive(false);
    EXPECT_THAT(TapAt(kCentre), ElementsAre("Tapped Far")) << "an inactive box is not hit";
    near.SetActive(true);
    // The object is active again, so this tests the collider's own switch. It stays off, which
    // keeps Near out of the way of the far clip check at the end.
    near.Get<BoxCollider>()->SetEnabled(false);
    EXPECT_THAT(TapAt(kCentre), ElementsAre("Tapped Far")) << "nor a disabled collider";

    EXPECT_THAT(TapAt({5, 5}), IsEmpty()) << "a tap beside every box";
    // Far's centre is 15 from the camera and its front face 14. With the far clip at 12 the ray
    // ends before reaching it.
    camera->farClip = 12;
    EXPECT_THAT(TapAt(kCentre), IsEmpty()) << "Far is 14 away, beyond the far clip";
    (void)far;
}

TEST_F(InputTap, ATapOffCentreFollowsTheFieldOfView) {
    // Vertical field of view 60 degrees on a 1080 x 1920 screen: the top edge
    // of the screen is 30 degrees above the view axis, the right edge
    // atan(tan 30 * 1080 / 1920) to the right.
    const float tan30 = std::tan(30.0f * 0.017453292f);
    // About 0.577 * 0.5625 = 0.325, the sideways reach per unit of depth. At depth 10 the right
    // edge is near x = 3.25 and the top edge near y = 5.77.
    const float aside = tan30 * 1080.0f / 1920.0f;
    Target("Up", {0, 10 * tan30, 0}, {0.2f, 0.2f, 0.2f});
    Target("Right", {10 * aside, 0, 0}, {0.2f, 0.2f, 0.2f});
    // Pixel 270 lies halfway from the centre to the left edge, hence the factor 0.5 and an x of
    // about -1.62.
    Target("Left", {-10 * aside * 0.5f, 0, 0}, {0.2f, 0.2f, 0.2f});
    // One pixel inside the edge shifts the ray by about 5.77 / 960 = 0.006 at this depth, well
    // within the box's half size of 0.1.
    EXPECT_THAT(TapAt({540, 1919}), ElementsAre("Tapped Up")) << "screen y grows upwards";
    EXPECT_THAT(TapAt({1079, 960}), ElementsAre("Tapped Right"));
    EXPECT_THAT(TapAt({270, 960}), ElementsAre("Tapped Left")) << "a quarter across";
    // The mirror image of the first tap. If screen y grew downwards, this one would hit Up.
    EXPECT_THAT(TapAt({540, 1}), IsEmpty());
}

TEST_F(InputTap, ATapLooksAlongTheCamerasOwnAxes) {
    SceneObject& cam = camera->object();
    // With the camera at the origin both targets are 10 away, so the direction of view alone
    // decides which is hit.
    cam.SetPosition({0, 0, 0});
    cam.SetEulerAngles({0, 90, 0});  // looking along +x
    Target("Ahead", {10, 0, 0});
    Target("WhereZWas", {0, 0, 10});
    EXPECT_THAT(TapAt(kCentre), ElementsAre("Tapped Ahead"));
    Camera::Ray ray = camera->ScreenRay({540, 1920}, {1080, 1920});
    // The top edge is 30 degrees above the axis, so a ray of length 1 has y = sin 30 = 0.5.
    EXPECT_GT(ray.direction.y, 0.4f) << "the top of the screen is up for a turned camera too";
    EXPECT_NEAR(Length(ray.direction), 1, 1e-5);
}

TEST_F(InputTap, ATapGoesToTheObjectOfTheColliderHit) {
    SceneObject& car = world->CreateObject("Car");
    // The parent can report a tap as well, so a tap passed up to the object holding the physics
    // body would show as "Tapped Car".
    world->AddComponent<Calls>(car);
    world->AddComponent<PhysicsBody>(car).isKinematic = true;
    Target("Body", {0, 0, 0}, {2, 2, 2}, &car);
    EXPECT_THAT(TapAt(kCentre), ElementsAre("Tapped Body"));
}

TEST_F(InputTap, ABoxAroundTheCameraDoesNotTakeTheTap) {
    // The box spans -25 to 25 and the camera is at z = -10. The ray leaves the box at z = 25,
    // before the Chest's front face at 29, so the exit must not count as a hit either.
    SceneObject& zone = Target("Zone", {0, 0, 0}, {50, 50, 50});  // the camera sits in it
    zone.Get<BoxCollider>()->SetTrigger(true);
    Target("Chest", {0, 0, 30});
    EXPECT_THAT(TapAt(kCentre), ElementsAre("Tapped Chest"));
}

TEST_F(InputTap, TapObjectTellsEveryLiveBehaviourOfThatObjectOnly) {
    // Far off the view axis, since TapObject names its target and needs no ray to find it.
    SceneObject& chest = Target("Chest", {500, 0, 0});
    world->AddComponent<Calls>(chest).label = "Chest.second";
    world->AddComponent<Calls>(chest).label = "Chest.off";
    // back() is the "Chest.off" component just added; adding another one in between would switch
    // off the wrong one.
    chest.components().back()->SetEnabled(false);
    // A child with a Calls of its own, which would write "Tapped Lid" if the tap were passed down.
    Target("Lid", {500, 1, 0}, {1, 1, 1}, &chest);
    input().TapObject(chest);
    EXPECT_THAT(lines, IsEmpty()) << "queued";
    Frames(1);
    EXPECT_THAT(Take(), ElementsAre("Tapped Chest", "Tapped Chest.second"))
        << "in component order; not the disabled one, not the child";

    chest.SetActive(false);
    input().TapObject(chest);
    Frames(1);
    EXPECT_THAT(Take(), IsEmpty()) << "an inactive object is not tapped";
    chest.SetActive(true);
    input().TapObject(chest);
    world->Destroy(chest);
    // The tap was queued before this frame, so its input phase comes while the chest still exists.
    // In the button test the click was made during a Tick, and the object was gone before the next
    // input phase.
    world->Frame(0.001);  // the tap goes out, then the chest
    EXPECT_THAT(Take(), ElementsAre("Tapped Chest", "Tapped Chest.second"));
}

}  // namespace
}  // namespace pb::test
