// World::Instantiate: a copy of a template tree with every component and
// field, references inside the tree re-pointed to the copy, references
// outside kept.

#include <algorithm>

#include <gmock/gmock.h>

#include "platform/EngineFixture.h"
#include "platform/effects/Animation.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/ui/Button.h"

namespace pb::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Copies `source` when the cloner has set its fields: a copy asked for while
// another copy is being made.
class CopiesWhenSet : public Component {
  public:
    // When empty, OnFieldsSet only counts and makes no further copy.
    Ref<SceneObject> source;
    int fieldsSet = 0;
    // Declares source so that the cloner carries it over to a copy. fieldsSet is left out, as it
    // counts calls on one object and is not content.
    static void Declare(Declaration<CopiesWhenSet>& d) {
        d.Field("source", &CopiesWhenSet::source, "what to copy");
    }
    void OnFieldsSet() override {
        ++fieldsSet;
        if (SceneObject* s = source.get()) {
            // Runs while the outer Instantiate is still at work, so the cloner is entered a second
            // time before the first call has finished.
            world().Instantiate(*s, {0, 7, 0}, Quat{});
        }
    }
};

class TemplateCopy : public EngineFixture {
  protected:
    // The fixture's constructor runs before SetUp, so the type is registered before any scene is
    // loaded or copied.
    TemplateCopy() { registry.Register<CopiesWhenSet>("CopiesWhenSet"); }
    void SetUp() override {
        ASSERT_TRUE(world->LoadSceneFile(Fixture("copy.scene.json"), 5))
            << (logLines.empty() ? "" : logLines.front());
        row = world->FindTemplate("Row");
        gem = world->FindTemplate("Gem");
        anchor = world->Find("Anchor");
        ASSERT_NE(row, nullptr);
        ASSERT_NE(gem, nullptr);
        ASSERT_NE(anchor, nullptr);
        // Loading has already written Anchor's first hooks to the journal; dropping them lets a
        // test list only what its own steps cause.
        journal.clear();
    }
    // The cast is unchecked, so the component at index i must be a Probe. Row carries two, the
    // second of them disabled.
    static Probe& ProbeOf(SceneObject& o, std::size_t i = 0) {
        return static_cast<Probe&>(*o.components().at(i));
    }
    // These belong to the world and are valid only while the scene from SetUp is loaded. A test
    // that loads another scene has to watch them through a Ref.
    SceneObject* row = nullptr;
    SceneObject* gem = nullptr;
    SceneObject* anchor = nullptr;
};

TEST_F(TemplateCopy, TemplateIsNotPartOfTheLiveScene) {
    EXPECT_FALSE(row->activeInHierarchy());
    EXPECT_TRUE(row->isTemplate());
    EXPECT_TRUE(row->FindChild("Coin")->isTemplate());
    EXPECT_EQ(world->Find("Row"), nullptr);
    EXPECT_EQ(world->Find("Coin"), nullptr);
    EXPECT_EQ(world->FindWithTag("Coins"), nullptr);
    EXPECT_EQ(world->FindTemplate("Coin"), nullptr) << "templates are found by their root name";
    Frames(2);
    // Anchor's first frame has Begin and Tick but no PhysicsTick, which arrives with frame 2. Row
    // and Coin must not appear at all.
    EXPECT_THAT(journal, ElementsAre(Entry{1, "Begin", "Anchor"}, Entry{1, "Tick", "Anchor"},
                                     Entry{2, "PhysicsTick", "Anchor"}, Entry{2, "Tick", "Anchor"}))
        << "a template gets no hooks";
    EXPECT_EQ(ProbeOf(*anchor).prefab.root.get(), row);
}

TEST_F(TemplateCopy, CopyClonesEveryComponentAndField) {
    // The position and rotation given here replace those of the template's root, while its scale
    // of 2 is taken over.
    SceneObject& copy = world->Instantiate(*row, {10, 0, 0}, Quat::FromEuler({0, 180, 0}));
    ASSERT_NE(&copy, row);
    EXPECT_FALSE(copy.isTemplate());
    EXPECT_EQ(copy.name(), "Row");
    EXPECT_EQ(copy.tag(), "Coins");
    EXPECT_EQ(copy.position(), (Vec3{10, 0, 0}));
    EXPECT_EQ(copy.localScale(), (Vec3{2, 2, 2}));
    // The angle has been through a quaternion, so it is compared with a tolerance.
    EXPECT_NEAR(copy.eulerAngles().y, 180, 1e-3);
    ASSERT_EQ(copy.components().size(), 2u);
    ASSERT_EQ(copy.children().size(), 3u);
    SceneObject& coin = *copy.children()[0];
    SceneObject& off = *copy.children()[1];
    EXPECT_EQ(coin.name(), "Coin");
    // Children keep their local placement, so moving and turning the root leaves these numbers as
    // they were in the template.
    EXPECT_EQ(coin.localPosition(), (Vec3{0, 0, 5}));
    EXPECT_FALSE(off.activeSelf());
    EXPECT_EQ(coin.parent(), &copy);

    Probe& p = ProbeOf(copy);
    EXPECT_EQ(p.label, "row");
    EXPECT_FLOAT_EQ(p.number, 2.5f);
    EXPECT_EQ(p.count, 7);
    EXPECT_TRUE(p.flag);
    EXPECT_EQ(p.offset, (Vec3{1, 2, 3}));
    EXPECT_THAT(p.items, ElementsAre(4, 5, 6));
    // A disabled component is copied too, and stays disabled in the copy.
    Probe& disabled = ProbeOf(copy, 1);
    EXPECT_FALSE(disabled.enabled());
    EXPECT_EQ(disabled.label, "disabled");
    Text* text = coin.Get<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "10");
    EXPECT_FLOAT_EQ(text->fontSize, 20);
    EXPECT_EQ(ProbeOf(off).label, "off");
}

TEST_F(TemplateCopy, ReferencesInsideTheTreeLeadToTheCopy) {
    SceneObject& copy = world->Instantiate(*row);
    SceneObject& coin = *copy.children()[0];
    SceneObject& off = *copy.children()[1];
    Probe& p = ProbeOf(copy);
    // The template's field names its own Coin. Copying the reference as it stands would tie the
    // copy to the template, so it has to be mapped to the matching object in the new tree.
    EXPECT_EQ(p.other.get(), &coin);
    EXPECT_EQ(p.peer.get(), &ProbeOf(coin));
    EXPECT_EQ(p.text.get(), coin.Get<Text>());
    EXPECT_THAT(p.others, ElementsAre(Ref<SceneObject>(&copy), Ref<SceneObject>(&coin),
                                      Ref<SceneObject>(&off)));
    EXPECT_EQ(ProbeOf(coin).peer.get(), &p) << "a child's reference up to the root";

    // The template itself is untouched.
    Probe& t = ProbeOf(*row);
    // Re-pointing must write to the copy's fields only; the template still refers to its own Coin.
    EXPECT_EQ(t.other.get(), row->FindChild("Coin"));
    EXPECT_EQ(t.peer.get(), &ProbeOf(*row->FindChild("Coin")));
}

TEST_F(TemplateCopy, BindingsInsideTheTreeCallTheCopy) {
    SceneObject& copy = world->Instantiate(*row);
    Button* button = copy.children()[2]->Get<Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->onClick.size(), 2u);
    EXPECT_EQ(button->onClick[1].arg.number, 2);
    EXPECT_TRUE(button->Click());
    // One click runs both bindings: the first pings the copied root, and the second passes its
    // argument 2 to the copied Coin, whose sum becomes 2.
    EXPECT_EQ(ProbeOf(copy).pings, 1);
    EXPECT_EQ(ProbeOf(*copy.children()[0]).added, 2);
    EXPECT_EQ(ProbeOf(*row).pings, 0) << "the template's probe is not called";
}

TEST_F(TemplateCopy, ReferencesOutsideTheTreeAreKept) {
    Probe& coinTemplate = ProbeOf(*row->FindChild("Coin"));
    // Anchor is not below Row, so the cloner has no counterpart for it and must leave both
    // references alone.
    coinTemplate.other = anchor;            // a scene object
    coinTemplate.peer = &ProbeOf(*anchor);  // a scene object's component
    SceneObject& copy = world->Instantiate(*row);
    Probe& coin = ProbeOf(*copy.children()[0]);
    EXPECT_EQ(coin.other.get(), anchor);
    EXPECT_EQ(coin.peer.get(), &ProbeOf(*anchor));
    // A prefab field that names a different template keeps naming it; copying Row does not copy
    // Gem as well.
    EXPECT_EQ(ProbeOf(copy).prefab.root.get(), gem) << "another template";
}

TEST_F(TemplateCopy, CopyStartsAtOnceAndBeginsNextFrame) {
    SceneObject& copy = world->Instantiate(*row, {0, 0, 0}, Quat{});
    // Row is initialised twice because it has two probes, and only the enabled one is activated.
    // Frame 0 means that this happens inside Instantiate, before a frame has run.
    EXPECT_THAT(FrameLines(0),
                ElementsAre("Init Row", "Activate Row", "Init Row", "Init Coin", "Activate Coin"))
        << "the disabled probe gets Init only; the inactive child nothing";
    EXPECT_EQ(ProbeOf(copy).labelAtInit, "row") << "fields are set before Init";
    EXPECT_EQ(world->Find("Row"), &copy);
    Frames(1);
    EXPECT_THAT(FrameLines(1, "Tick"), ElementsAre("Begin Anchor", "Begin Row", "Begin Coin"));
    // Activating the child runs its Init and Activate at once, still within frame 1. Its Begin is
    // not in the list, since no further frame has started.
    copy.children()[1]->SetActive(true);
    EXPECT_THAT(FrameLines(1, "Tick"),
                ElementsAre("Begin Anchor", "Begin Row", "Begin Coin", "Init Off", "Activate Off"));
}

TEST_F(TemplateCopy, InitOfTheCopyFindsItsOwnChildren) {
    // The label is copied before Init runs, so the copy's probe looks for Coin during its own
    // Init. The template's Coin has the same name and must not be the one found.
    ProbeOf(*row).label = "find:Coin";
    SceneObject& copy = world->Instantiate(*row);
    EXPECT_EQ(ProbeOf(copy).foundAtInit.get(), copy.children()[0]);
}

TEST_F(TemplateCopy, CopyOfACopyPointsIntoTheNewestCopy) {
    SceneObject& first = world->Instantiate(*row);
    // The source is now a live object whose references already lead into the first copy, so they
    // have to be mapped once more, from the first tree to the second.
    SceneObject& second = world->Instantiate(first, {0, 1, 0}, Quat{});
    Probe& p = ProbeOf(second);
    EXPECT_EQ(p.other.get(), second.children()[0]);
    EXPECT_EQ(ProbeOf(*second.children()[0]).peer.get(), &p);
    EXPECT_EQ(second.position(), (Vec3{0, 1, 0}));
}

TEST_F(TemplateCopy, ACopyMadeWhileAnotherIsMadeLeavesBothWhole) {
    SceneObject& spare = Object("Spare");  // more components than the outer copy has
    for (int i = 0; i < 4; ++i) {
        AddProbe(spare);
    }
    SceneObject& tree = Object("Tree");
    SceneObject& first = Object("First", &tree);
    SceneObject& second = Object("Second", &tree);
    // The source is assigned after AddComponent has returned, so adding the component cannot copy
    // Spare yet. That happens when the cloner sets the fields of First's copy.
    world->AddComponent<CopiesWhenSet>(first).source = &spare;
    // Comes after First and has no source, so its count shows whether the outer copy went on once
    // the inner one was done.
    world->AddComponent<CopiesWhenSet>(second);
    Probe& probe = AddProbe(tree);
    // Points at the later child, so the outer copy's mapping from old to new objects must survive
    // the inner copy to resolve it.
    probe.other = &second;
    SceneObject& copy = world->Instantiate(tree);
    ASSERT_EQ(copy.children().size(), 2u);
    EXPECT_EQ(copy.children()[0]->Get<CopiesWhenSet>()->fieldsSet, 1);
    EXPECT_EQ(copy.children()[1]->Get<CopiesWhenSet>()->fieldsSet, 1)
        << "the inner copy did not cut the outer one short";
    EXPECT_EQ(ProbeOf(copy).other.get(), copy.children()[1]) << "re-pointed into the copy";
    std::vector<SceneObject*> spares;
    world->FindAllWithTag("Untagged", spares);
    // Two are wanted, the original Spare and the one copy made from inside OnFieldsSet.
    EXPECT_EQ(std::count_if(spares.begin(), spares.end(),
                            [](SceneObject* o) { return o->name() == "Spare"; }),
              2)
        << "the inner copy was made";
}

TEST_F(TemplateCopy, ContentDataIsSharedWithTheTemplateUntilChanged) {
    SceneObject& source = Object("Source");
    auto& animation = world->AddComponent<Animation>(source);
    animation.tracks = {AnimationTrack{"localPosition", {{0, {0, 0, 0}}, {1, {0, 1, 0}}}}};
    auto& effect = world->AddComponent<ParticleEffect>(source);
    effect.effect = "a sparkle with a long name";
    SceneObject& copy = world->Instantiate(source);
    Animation& copied = *copy.Get<Animation>();
    // Comparing addresses, not contents, shows that the list was not duplicated: equal tracks in
    // two separate lists would fail here.
    EXPECT_EQ(&copied.tracks.get(), &animation.tracks.get()) << "one list for both";
    EXPECT_EQ(&copy.Get<ParticleEffect>()->effect.str(), &effect.effect.str()) << "one text";
    // Edit is the step that parts the two: the copy gets a list of its own before the change, so
    // the template's first track still names localPosition.
    copied.tracks.Edit()[0].property = "localScale";
    EXPECT_EQ(copied.tracks[0].property, "localScale");
    EXPECT_EQ(animation.tracks[0].property, "localPosition") << "the template keeps its own";
}

TEST_F(TemplateCopy, TemplateTransformCanBeWrittenAndIsCopied) {
    // A template has no live place in the scene, but its transform can still be set, and an
    // Instantiate without a position takes it from there.
    row->SetPosition({4, 5, 6});
    row->SetEulerAngles({0, 0, 90});
    SceneObject& copy = world->Instantiate(*row);
    EXPECT_EQ(copy.position(), (Vec3{4, 5, 6}));
    EXPECT_NEAR(copy.eulerAngles().z, 90, 1e-3);
    EXPECT_FALSE(row->activeInHierarchy()) << "writing a template does not start it";
}

TEST_F(TemplateCopy, CopiesAndTemplatesGoWithTheScene) {
    SceneObject& copy = world->Instantiate(*row);
    // Refs and a Prefab are held because the load destroys what they name; plain pointers could
    // not tell that it is gone.
    Ref<SceneObject> copyRef = &copy;
    Ref<SceneObject> templateRef = row;
    Prefab prefab = ProbeOf(*anchor).prefab;
    ASSERT_TRUE(world->LoadSceneFile(Fixture("lifecycle.scene.json"), 0));
    EXPECT_FALSE(copyRef);
    EXPECT_FALSE(templateRef);
    EXPECT_FALSE(prefab);
    EXPECT_EQ(world->FindTemplate("Row"), nullptr);
    // Only what had been activated is deactivated: the template, the copy's disabled probe and its
    // inactive child add no lines. Anchor comes first, then the copied Row and its Coin.
    EXPECT_THAT(Only("Deactivate"),
                ElementsAre(Entry{0, "Deactivate", "Anchor"}, Entry{0, "Deactivate", "Row"},
                            Entry{0, "Deactivate", "Coin"}));
}

TEST_F(TemplateCopy, DestroyingATemplateIsRefused) {
    world->Destroy(*row);
    // A destroy that was merely put off would take effect in this frame, so the template is looked
    // up only afterwards.
    Frames(1);
    EXPECT_EQ(world->FindTemplate("Row"), row);
    EXPECT_THAT(Only("Deactivate"), IsEmpty());
}

}  // namespace
}  // namespace pb::test
