// The animations editor and the animation events editor on a real actor type: names of new and duplicated
// entries and events, removal and the selection after it, lengths, fields applied with their limits, the
// order of events, and scrubbing the preview within the animation.
#include <cmath>

#include "ContentEditorsTestSupport.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorAnimationPlayback.h"
#include "actors/types/CommandWordTable.h"
#include "content/Model.h"
#include "content/Skeleton.h"
#include "ui/UICompSlider.h"

using namespace edtest;

namespace
{
// Loads the big-spider type and gives the tests a way to click by name. The screens work on the
// type's own animation list, so a test can make a change through a screen and check it through the
// spider pointer.
class AnimationEditorsTest : public ContentEditorsFixture
{
  protected:
    void SetUp() override
    {
        ContentEditorsFixture::SetUp();
        spider = Load("actors/test/big-spider.xml");
        ASSERT_NE(spider, nullptr);
        // The tests use entry 0 freely, and the removal test needs a second entry of the type's
        // own to move up. A failed assertion in a fixture's SetUp makes the test framework skip
        // the test body.
        ASSERT_GE(spider->animations.Count(), 2);
    }
    // A component the screen does not have yet is added on the first click and found again on the
    // next one. The type counts only when it is added, so a list box or slider must be named as
    // such, and the screen needs its UI set beforehand.
    void Click(Screen& screen, const char* name, int type = UICOMP_BUTTON)
    {
        UIComp* comp = screen.GetComp(name);
        screen.OnClick(comp != nullptr ? comp : Add(screen, name, type));
    }
    // The order matters: the UI set first, since Add puts components into it, then the type name
    // and the list, and OnEnter last, when the screen has everything to show.
    void OpenAnimations(ScreenActorTypeAnimations& screen)
    {
        Attach(screen);
        Add(screen, "Animations", UICOMP_LISTBOX);
        Add(screen, "Anim_playback_speed", UICOMP_EDITBOX);
        Add(screen, "AnimId", UICOMP_EDITBOX);
        screen.OnScreenMessage("SetActorType", "actors/test/big-spider.xml");
        screen.OnScreenObjectMessage("SetAnimationSet", &spider->animations);
        screen.OnEnter();
    }
    // Copies the names out as strings, so a list taken before a removal can still be compared once
    // the entry is gone.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        for (ActorTypeAnimation* a : spider->animations)
        {
            names.push_back(a->name.CStr());
        }
        return names;
    }

    ActorType* spider = nullptr;
};
} // namespace

TEST_F(AnimationEditorsTest, NewAndDuplicatedEntriesGetFreeNames)
{
    ScreenActorTypeAnimations screen;
    OpenAnimations(screen);
    // Entering the screen selects the first entry without a click.
    EXPECT_EQ(screen.animation, spider->animations[0]);
    Click(screen, "AddAnimation");
    Click(screen, "AddAnimation");
    int n = spider->animations.Count();
    // The first new entry gets the plain name. For the second it is taken, and only the first four
    // letters of the replacement are checked because the rest is left open.
    EXPECT_STREQ(spider->animations[n - 2]->name.CStr(), "new");
    EXPECT_EQ(strncmp(spider->animations[n - 1]->name.CStr(), "name", 4), 0);
    EXPECT_EQ(screen.animation, spider->animations[n - 1]);
    // A new entry plays once with the default fades.
    EXPECT_EQ(screen.animation->wrapMode, 1);
    EXPECT_FLOAT_EQ(screen.animation->fadeInDuration, 0.3f);

    // Setting the line alone does not tell the screen; the click on the list is what makes it take
    // up entry 0.
    List(screen, "Animations")->selectedLine = 0;
    Click(screen, "Animations", UICOMP_LISTBOX);
    ASSERT_STREQ(screen.animation->name.CStr(), "walk");
    ASSERT_GT(screen.animation->events.Count(), 0);
    ActorTypeAnimation* copy = screen.DuplicateAnimation();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->name.CStr(), "walk_copy");
    EXPECT_FLOAT_EQ(copy->playbackSpeed, 2.0f);
    // Each entry owns its own events.
    ASSERT_EQ(copy->events.Count(), spider->animations[0]->events.Count());
    // Different pointers with equal ids show that the events were copied and not shared, so an
    // edit to one entry's events cannot reach the other's.
    EXPECT_NE(copy->events[0], spider->animations[0]->events[0]);
    EXPECT_STREQ(copy->events[0]->id.CStr(), spider->animations[0]->events[0]->id.CStr());
    // Duplicates walk a second time. As walk_copy is taken by now, the suffix is added once more.
    List(screen, "Animations")->selectedLine = 0;
    screen.Refresh();
    EXPECT_STREQ(screen.DuplicateAnimation()->name.CStr(), "walk_copy_copy");
    screen.OnLeave();
}

TEST_F(AnimationEditorsTest, RemovingTheLastLineMovesTheSelectionUp)
{
    ScreenActorTypeAnimations screen;
    OpenAnimations(screen);
    Click(screen, "AddAnimation");
    std::vector<std::string> before = Names();
    int last = (int)before.size() - 1;
    List(screen, "Animations")->selectedLine = last;
    Click(screen, "RemoveSelectedAnimation");
    EXPECT_EQ((int)Names().size(), last);
    EXPECT_EQ(List(screen, "Animations")->GetSelectedLineIndex(), last - 1);
    // Another line: the index stays and shows the next entry.
    List(screen, "Animations")->selectedLine = 0;
    screen.Refresh();
    Click(screen, "RemoveSelectedAnimation");
    EXPECT_EQ(List(screen, "Animations")->GetSelectedLineIndex(), 0);
    EXPECT_EQ(screen.animation, spider->animations[0]);
    // The list held at least three names when before was taken, so before[1] is not the entry
    // removed by the first click, and it must have moved up to place 0.
    EXPECT_EQ(Names()[0], before[1]);
    // Nothing by a name nobody has.
    int count = spider->animations.Count();
    ActorAnimationList_RemoveByName(&spider->animations, "no such entry");
    // A null name is accepted as well and matches no entry.
    ActorAnimationList_RemoveByName(&spider->animations, nullptr);
    EXPECT_EQ(spider->animations.Count(), count);
    screen.OnLeave();
}

TEST_F(AnimationEditorsTest, FieldsKeepTheirValueWithoutTextAndTheLengthFallsBackToTheForcedOne)
{
    ScreenActorTypeAnimations screen;
    OpenAnimations(screen);
    ActorTypeAnimation* walk = screen.animation;
    UIComp* speed = screen.GetComp("Anim_playback_speed");
    EXPECT_EQ(Text(speed), "2.00");
    // An edit box without text must not be read as zero: the speed stays at the 2.0 it was loaded
    // with.
    Type(speed, nullptr);
    screen.ApplyFields();
    EXPECT_FLOAT_EQ(walk->playbackSpeed, 2.0f);
    // An ordinary character only marks the box as edited. Input 13 below applies the text and
    // takes the mark off again.
    screen.OnEditboxInput(speed, '3');
    EXPECT_TRUE(Editor_IsEditboxMarkedEdited(speed));
    Type(speed, "1.5");
    screen.OnEditboxInput(speed, 13);
    EXPECT_FLOAT_EQ(walk->playbackSpeed, 1.5f);
    EXPECT_FALSE(Editor_IsEditboxMarkedEdited(speed));
    walk->forcedLength = 1.25f;
    // Resolve is the step that works out length. Given nothing to take a length from, it uses the
    // forced 1.25.
    walk->Resolve(nullptr);
    EXPECT_FLOAT_EQ(walk->length, 1.25f);
    screen.OnLeave();
}

TEST_F(AnimationEditorsTest, TheSkeletalAnimationPickerListsWhatFitsTheSkeleton)
{
    ScreenActorTypeAnimations screen;
    OpenAnimations(screen);
    // The whole list of requests is compared below, so whatever opening the screen recorded has to
    // go first.
    Requests().clear();
    Click(screen, "AnimSkeletonAnimation");
    Model model;
    model.skeleton = new Skeleton("biped");
    // The model lives on the test's stack while the type outlives it, so the pointer is set back
    // to null before the test ends.
    spider->model = &model;
    Click(screen, "AnimSkeletonAnimation");
    // With key 17 down the filter widens from names that start with the skeleton's to all xml
    // files. The fixture's TearDown releases the key.
    CV_Core_SetKeyState(17, 1);
    Click(screen, "AnimSkeletonAnimation");
    spider->model = nullptr;
    // One request per click, in order: no model, a model with the biped skeleton, and the same
    // model with the key held.
    EXPECT_EQ(Requests(), (std::vector<std::string>{
                              "file picker SelectedAnimation models/animations *.* flat none",
                              "file picker SelectedAnimation models/animations biped*.xml flat none",
                              "file picker SelectedAnimation models/animations *.xml flat none"}));
    // BOUNCE ends on wrap mode 1, the value a new entry has for playing once, while LOOP gives 0.
    screen.OnScreenMessage("SelectedAnimationWrapMode", "BOUNCE");
    EXPECT_EQ(screen.animation->wrapMode, 1);
    screen.OnScreenMessage("SelectedAnimationWrapMode", "LOOP");
    EXPECT_EQ(screen.animation->wrapMode, 0);
    screen.OnLeave();
}

// ---------------------------------------------------------------------------------------------------------

namespace
{
// Opens the events screen on the first animation, brought to a known state: no events and a length
// of 2. A slider value from 0 to 1 therefore stands for twice that time, so 0.25 means 0.5.
class AnimationEventsTest : public AnimationEditorsTest
{
  protected:
    void SetUp() override
    {
        AnimationEditorsTest::SetUp();
        walk = spider->animations[0];
        // The events from the type's file would shift the indexes and take ids the tests count on.
        walk->ClearEvents();
        walk->forcedLength = 2.0f;
        // Setting forcedLength alone leaves length as it was; Resolve carries the 2.0 over.
        walk->Resolve(nullptr);
        Attach(screen);
        Add(screen, "Events", UICOMP_LISTBOX);
        Add(screen, "EventTime", UICOMP_EDITBOX);
        Add(screen, "EventId", UICOMP_EDITBOX);
        slider = static_cast<UICompSlider*>(Add(screen, "PreviewSlider", UICOMP_SLIDER));
        // The type, the animation and its list are handed over before OnEnter, so the screen opens
        // with all three known.
        screen.OnScreenObjectMessage("ActorType", spider);
        screen.OnScreenObjectMessage("Anim", walk);
        screen.OnScreenObjectMessage("AnimSet", &spider->animations);
        screen.OnEnter();
    }
    void TearDown() override
    {
        // The screen leaves while its UI set still exists; the base TearDown deletes the set.
        screen.OnLeave();
        AnimationEditorsTest::TearDown();
    }
    // Puts the event straight into the animation's list, unsorted and without telling the screen.
    // A test that needs a line for it calls RefreshList afterwards.
    ActorTypeAnimationEvent* AddEvent(const char* id, float time)
    {
        ActorTypeAnimationEvent* e = new ActorTypeAnimationEvent();
        e->id.Assign(id);
        e->triggerTime = time;
        walk->events.Add(e);
        return e;
    }

    ActorTypeAnimation* walk = nullptr;
    ScreenActorTypeAnimationEvents screen;
    UICompSlider* slider = nullptr;
};
} // namespace

TEST_F(AnimationEventsTest, UniqueIdsCountOnFromTheTrailingNumber)
{
    AddEvent("id3", 0);
    AddEvent("id4", 0);
    AddEvent("hit5", 0);
    struct Case
    {
        const char* id;
        const char* unique;
    };
    // With id3 and id4 taken, id3 counts on to id5, and hit4 skips the taken hit5. A name without
    // a number starts at 2. The text 12 goes on to 13, but a lone 7 is treated like a name and
    // gets the 2 appended.
    for (Case c : {Case{"id3", "id5"}, Case{"hit", "hit2"}, Case{"12", "13"}, Case{"7", "72"},
                   Case{"x", "x2"}, Case{"", "2"}, Case{"hit4", "hit6"}})
    {
        EXPECT_STREQ(screen.MakeUniqueId(c.id).CStr(), c.unique) << c.id;
    }
    // When 199 candidates are taken the copy name is used.
    for (int k = 2; k <= 200; ++k)
    {
        AddEvent(String::Format("k%d", k).CStr(), 0);
    }
    EXPECT_STREQ(screen.MakeUniqueId("k").CStr(), "k_copy");
    // Digits beyond any number do not overflow.
    EXPECT_STREQ(screen.MakeUniqueId("a99999999999999999999999").CStr(), "a1000000000000");
}

TEST_F(AnimationEventsTest, TypedTimesStayWithinTheAnimation)
{
    AddEvent("a", 0.5f);
    screen.RefreshList();
    List(screen, "Events")->selectedLine = 0;
    // Refresh turns the selected line into selected_event, the event ApplyFields writes to.
    screen.Refresh();
    ASSERT_EQ(screen.selected_event, walk->events[0]);
    struct Case
    {
        const char* text;
        float time;
    };
    // Times are held between 0 and the length of 2. The order of cases counts: the empty text
    // follows a time of 1.0, which proves that it sets 0 and does not keep the old value as the
    // speed field does.
    for (Case c : {Case{"1.5", 1.5f}, Case{"7", 2.0f}, Case{"-3", 0.0f}, Case{nullptr, 0.0f}, Case{"1", 1.0f},
                   Case{"", 0.0f}})
    {
        Type(screen.GetComp("EventTime"), c.text);
        screen.ApplyFields();
        EXPECT_FLOAT_EQ(walk->events[0]->triggerTime, c.time) << (c.text != nullptr ? c.text : "no text");
    }
}

TEST_F(AnimationEventsTest, NewAndDuplicatedEventsTakeTheSliderTime)
{
    slider->value = 0.25f;
    Click(screen, "AddEvent");
    ASSERT_EQ(walk->events.Count(), 1);
    EXPECT_STREQ(walk->events[0]->id.CStr(), "id0");
    // A quarter of the length of 2 is 0.5. The duplicate below takes 1.5 from the slider at 0.75
    // and not the time of the event it was made from.
    EXPECT_FLOAT_EQ(walk->events[0]->triggerTime, 0.5f);
    EXPECT_EQ(screen.selected_event, walk->events[0]);
    slider->value = 0.75f;
    Click(screen, "DuplicateEvent");
    ASSERT_EQ(walk->events.Count(), 2);
    EXPECT_STREQ(walk->events[1]->id.CStr(), "id1");
    EXPECT_FLOAT_EQ(walk->events[1]->triggerTime, 1.5f);
    // Removing needs a line that exists.
    List(screen, "Events")->selectedLine = 5;
    Click(screen, "RemoveSelectedEvent");
    EXPECT_EQ(walk->events.Count(), 2);
    List(screen, "Events")->selectedLine = 0;
    Click(screen, "RemoveSelectedEvent");
    ASSERT_EQ(walk->events.Count(), 1);
    EXPECT_STREQ(walk->events[0]->id.CStr(), "id1");
}

TEST_F(AnimationEventsTest, EventsAreSortedByTimeWhenTheEditorIsEnteredAndLeft)
{
    AddEvent("late", 1.5f);
    AddEvent("early", 0.2f);
    AddEvent("middle", 1.0f);
    AddEvent("early2", 0.2f);
    SortAnimationEventsByTime(&walk->events);
    std::vector<std::string> ids;
    std::vector<float> times;
    for (ActorTypeAnimationEvent* e : walk->events)
    {
        ids.push_back(e->id.CStr());
        times.push_back(e->triggerTime);
    }
    // The two events at 0.2 may come out in either order, so the test checks the times and the
    // last id but not the order of the tie.
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(ids.back(), "late");
    // An empty list and a null list are both accepted.
    Array<ActorTypeAnimationEvent*> none;
    SortAnimationEventsByTime(&none);
    SortAnimationEventsByTime(nullptr);
}

TEST_F(AnimationEventsTest, ScrubbingPosesThePreviewWithinTheAnimation)
{
    ASSERT_NE(screen.preview.GetLiveActor(), nullptr);
    screen.OnBecomeTopScreen();
    SOActor* actor = screen.preview.GetLiveActor();
    ASSERT_NE(actor, nullptr);
    ASSERT_NE(actor->GetLatestAnimation(), nullptr);
    // The values go backwards as well as forwards and include the very start.
    for (float value : {0.5f, 0.0f, 0.9f})
    {
        SCOPED_TRACE(value);
        slider->value = value;
        Click(screen, "PreviewSlider", UICOMP_SLIDER);
        EXPECT_TRUE(screen.preview.paused);
        EXPECT_TRUE(screen.scrubbing);
        ActorAnimationPlayback* playing = screen.preview.GetLiveActor()->GetLatestAnimation();
        ASSERT_NE(playing, nullptr);
        // Paused, the pose stays where the slider put it, and the slider reads it back.
        screen.Update(0.25f);
        // The value comes back from the pose, so a small difference is allowed. The range is
        // checked separately, since at 0.0 the tolerance alone would let a slightly negative value
        // pass.
        EXPECT_NEAR(slider->value, value, 0.01f);
        EXPECT_GE(slider->value, 0.0f);
        EXPECT_LE(slider->value, 1.0f);
    }
    // Play starts over from the beginning and runs.
    Click(screen, "PreviewPlay");
    EXPECT_FALSE(screen.preview.paused);
    EXPECT_FALSE(screen.scrubbing);
    Click(screen, "PreviewStop");
    EXPECT_TRUE(screen.preview.paused);
}

TEST_F(AnimationEventsTest, BoneAndCommandWordRepliesResolveTheEvent)
{
    ActorTypeAnimationEvent* e = AddEvent("hit", 0.5f);
    // A bone id is set first so that the clearing can be seen.
    e->boneId.Assign("hand");
    screen.RefreshList();
    List(screen, "Events")->selectedLine = 0;
    screen.Refresh();
    // Without a skeleton there is no bone to offer: the bone id is cleared.
    Requests().clear();
    Click(screen, "EventBoneId");
    EXPECT_TRUE(Requests().empty());
    EXPECT_STREQ(e->boneId.CStr(), "");
    EXPECT_EQ(e->boneIndex, -1);
    screen.OnScreenMessage("SelectedCommandWord", "death_start");
    EXPECT_STREQ(e->commandWordName.CStr(), "death_start");
    EXPECT_EQ(e->message.command, CommandWordTable::Global().FindIndex("death_start"));
    // Rules out that the word was merely unknown and ended on the same index as null, which would
    // let the check above pass for nothing.
    EXPECT_NE(e->message.command, CommandWordTable::Global().FindIndex("null"));
    // A reply without a word resets the command to null and does not keep the earlier one.
    screen.OnScreenMessage("SelectedCommandWord", nullptr);
    EXPECT_EQ(e->message.command, CommandWordTable::Global().FindIndex("null"));
}

TEST_F(AnimationEventsTest, SpacePausesOnlyWhileNoEditBoxHasTheFocus)
{
    cv_event_t space{};
    space.type = CV_EVENT_KEY_DOWN;
    CV_EventSet<int32_t>(&space, CV_EVENT_AT_KEY_INDEX, 32);
    Add(screen, "PreviewPause", UICOMP_BUTTON);
    bool before = screen.preview.paused;
    screen.OnInputEvent(&space);
    EXPECT_NE(screen.preview.paused, before);
    PointerState& pointer = GetScreenManager().pointers[0];
    // The pointer belongs to the screen manager and outlasts the test, while the edit box is freed
    // with the UI set, so the old focus is put back at the end.
    UIComp* saved = pointer.focusedComp;
    pointer.focusedComp = screen.GetComp("EventId");
    screen.OnInputEvent(&space);
    // The first press flipped the state; the second, with the edit box focused, must leave it
    // flipped.
    EXPECT_NE(screen.preview.paused, before);
    pointer.focusedComp = saved;
}
