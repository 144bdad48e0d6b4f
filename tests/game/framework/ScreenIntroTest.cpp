// Intro files and the intro's timeline: objects and their defaults, the event timing rules, malformed files,
// stepping the scene clocks, ending and skipping scenes, and the return targets.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "FrameworkTestSupport.h"
#include "cv/DataManager.h"
#include "cv/Input.h"
#include "framework/ScreenIntro.h"
#include "framework/screens/ScreenManager.h"

using namespace fwtest;

namespace
{
// The fixture replaces the audio table, the screen switch and the game hooks with functions that
// write their calls to a log, so a test can compare what the intro asked for, often with the
// arguments. A test turns a piece of XML into scenes with Load, sets running by hand and moves the
// scene clock with RunTo or single updates. It then reads the fields of the intro's objects and
// actions, or counts log lines. Tests that put the intro on the screen manager's stack empty that
// stack before they end, because TearDown deletes the intro.
cv_sound_t* const kSound = reinterpret_cast<cv_sound_t*>(0x70);
// Channel numbers count up from 1 in each test, so the first PlaySound owns channel 1 and the
// second channel 2. The StopChannel checks rely on this.
cv_sound_channel_t s_nextChannel = 1;

class IntroTest : public FrameworkFixture
{
  protected:
    // Base set-up comes first because the audio table is copied from the api it provides. The
    // hooks are installed before the intro is created, so even its constructor would meet the
    // replacements.
    void SetUp() override
    {
        FrameworkFixture::SetUp();
        s_nextChannel = 1;
        // A copy of the whole table keeps the entries that are not replaced below, and leaves the
        // original table unchanged.
        audio = *api.audio;
        audio.GetSoundWithCacheMode = [](const char* name, int mode)
        {
            Call(std::string("GetSound ") + name + " " + std::to_string(mode));
            return kSound;
        };
        audio.LoadSound = [](const char* name)
        {
            Call(std::string("LoadSound ") + name);
            return kSound;
        };
        // Releases go unlogged by default. The two tests about reference counts put a logging
        // version in place of this one.
        audio.ReleaseSound = [](cv_sound_t*) {};
        audio.PlaySound = [](cv_sound_t*, float volume, float pan, float frequency)
        {
            Call("PlaySound " + Format(volume) + " " + Format(pan) + " " + Format(frequency));
            return s_nextChannel++;
        };
        audio.StopChannel = [](cv_sound_channel_t channel)
        { Call("StopChannel " + std::to_string(channel)); };
        audio.PlayMusic = [](cv_sound_t*, float, float fade) { Call("PlayMusic " + Format(fade)); };
        audio.StopMusic = [](float fade) { Call("StopMusic " + Format(fade)); };
        // The api gets the address of the fixture's member, not another copy, so a test can still
        // change one entry of audio after SetUp and have it take effect.
        api.audio = &audio;
        // Copied before switchScreens is replaced, so that TearDown can put the earlier services
        // back.
        savedServices = ScreenManager_Services();
        ScreenManager_Services().switchScreens = [](const char* names)
        { Call(std::string("Switch ") + names); };
        EmberlineRulesHooks& rules = GetEmberlineHooks().rules;
        // No players means that a PLAY_LEVEL target has to set one up first. The last part of the
        // level test changes this to 2 to see that step left out.
        rules.GetNumberOfPlayers = [] { return 0; };
        rules.ResetDirector = [] { Call("ResetDirector"); };
        rules.AddPlayer = [](const char* file) { Call(std::string("AddPlayer ") + file); };
        rules.SetChapter = [](int chapter) { Call("SetChapter " + std::to_string(chapter)); };
        rules.StartLevel = [](int level) { Call("StartLevel " + std::to_string(level)); };
        EmberlineServiceHooks& services = GetEmberlineHooks().services;
        services.SetupPlayers = [](int count) { Call("SetupPlayers " + std::to_string(count)); };
        services.ResetPlayerSources = [](int player)
        { Call("ResetPlayerSources " + std::to_string(player)); };
        intro = new ScreenIntro();
    }

    // The intro goes while the replaced services and the audio copy are still there, since its
    // destructor may need them. Base clean-up runs last, mirroring SetUp.
    void TearDown() override
    {
        delete intro;
        ScreenManager_Services() = savedServices;
        FrameworkFixture::TearDown();
    }

    // Loads the text as an intro database into the screen.
    bool Load(const char* text)
    {
        // The database is a member, so it outlives the call and is replaced by the next Load.
        // Tests that load more than once call FreeScenes in between, so that scene 0 is again the
        // first scene of the new text.
        database.reset(new DMDatabase());
        const std::string file = std::string("<?xml version=\"1.0\"?>\n") + text;
        EXPECT_TRUE(database->LoadFromMemory(file.data(), file.size()));
        // The result is that of LoadScenes alone. Text that is not valid XML fails the expectation
        // above, which does not stop the test.
        return intro->LoadScenes(database.get());
    }

    // Searches one scene in file order and gives the first object with this id, or null. Callers
    // use the result without a check, so the scene must exist and the id must match exactly.
    IntroObject* Object(int scene, const char* id)
    {
        for (IntroObject* object : intro->scenes[scene]->objects)
        {
            if (object->id == id)
            {
                return object;
            }
        }
        return nullptr;
    }

    // Runs the scene shown at the call to the clock (milliseconds) in steps of 10 ms.
    void RunTo(uint32_t clock)
    {
        // The scene is fetched once, so the loop keeps watching the same clock even if an update
        // moves the intro on to the next scene.
        const IntroScene* scene = intro->scenes[intro->currentScene];
        // The clock is not reset, so calls build on one another: RunTo(100) followed by RunTo(150)
        // adds 50 ms. A target already reached runs no update. The limit of 10000 steps, 100
        // seconds of updates, ends the loop if the clock stands still.
        for (int step = 0; step < 10000 && scene->clock < clock; ++step)
        {
            intro->Update(0.01f);
        }
        // Tells a scene that stopped early from one that reached its time; without it the later
        // checks would fail with no hint of the cause.
        EXPECT_GE(scene->clock, clock) << "the scene clock stopped";
    }

    // Has to live as long as the api points to it, hence a member and not a local of SetUp.
    cv_audio_api_t audio = {};
    ScreenManagerServices savedServices;
    ScreenIntro* intro = nullptr;
    std::unique_ptr<DMDatabase> database;
};

// One object with a fade at each end. The first runs from 0 to 1000 ms; the second waits 2000 ms
// after that end, so it runs from 3000 to 4000 ms.
const char* const kFades = R"(<root>
  <array id="ONE" scene_id="first">
    <node type="OBJECT" id="logo" image="logo/a.png"/>
    <node type="EVENT" id="in" action="FADE_IN" target_object="logo" delay="0" duration="1000"/>
    <node type="EVENT" id="out" action="FADE_OUT" target_object="logo" delay="2000" duration="1000"/>
  </array>
</root>)";
} // namespace

// Three objects cover the cases: no attributes, nearly every attribute, and values that cannot be
// read. An unreadable colour falls back to white, the same as a missing one.
TEST_F(IntroTest, ObjectsTakeTheirValuesOrTheDefaults)
{
    ASSERT_TRUE(Load(R"(<root>
      <array id="A" scene_id="opening">
        <node type="OBJECT" id="plain"/>
        <node type="OBJECT" id="full" image="ui/x.png" sound="sfx/a" music="music/b" text="Hello" angle="90"
              pos_x="0.25" pos_y="0.75" scale="2" volume="0.5" blend="ADDITIVE" interval="250" color="ff000080"/>
        <node type="OBJECT" id="odd" color="12345" blend="NO_SUCH_MODE"/>
        <node type="COMMENT" id="ignored"/>
      </array>
    </root>)"));
    // The array makes the scene, and its id comes from scene_id, not from the array's own id "A".
    ASSERT_EQ(intro->scenes.Count(), 1);
    EXPECT_STREQ(intro->scenes[0]->id.CStr(), "opening");
    ASSERT_EQ(intro->scenes[0]->objects.Count(), 3) << "nodes of other types are ignored";
    IntroObject* plain = Object(0, "plain");
    EXPECT_FLOAT_EQ(plain->x, 0.5f);
    EXPECT_FLOAT_EQ(plain->y, 0.5f);
    EXPECT_FLOAT_EQ(plain->scale, 1.0f);
    EXPECT_FLOAT_EQ(plain->volume, 1.0f);
    EXPECT_FLOAT_EQ(plain->alpha, 0.0f) << "invisible until faded in";
    EXPECT_FLOAT_EQ(plain->interval, 1000.0f);
    EXPECT_EQ(plain->blendMode, 1);
    EXPECT_FLOAT_EQ(plain->color.r, 1.0f);
    EXPECT_EQ(plain->bitmap, nullptr);
    EXPECT_EQ(plain->sound, nullptr);

    IntroObject* full = Object(0, "full");
    EXPECT_NE(full->bitmap, nullptr);
    EXPECT_EQ(full->sound, kSound);
    EXPECT_EQ(full->music, kSound);
    // The name of the music is kept on the intro as well, while the object holds the loaded sound.
    EXPECT_STREQ(intro->musicName.CStr(), "music/b");
    EXPECT_STREQ(full->text.CStr(), "Hello");
    EXPECT_NEAR(full->angle, 3.14159265f / 2, 1e-5f) << "degrees in the file";
    EXPECT_FLOAT_EQ(full->x, 0.25f);
    EXPECT_FLOAT_EQ(full->y, 0.75f);
    EXPECT_FLOAT_EQ(full->scale, 2.0f);
    EXPECT_FLOAT_EQ(full->volume, 0.5f);
    EXPECT_EQ(full->blendMode, 2);
    EXPECT_FLOAT_EQ(full->interval, 250.0f);
    EXPECT_FLOAT_EQ(full->color.r, 1.0f);
    EXPECT_FLOAT_EQ(full->color.g, 0.0f);
    // Eight digits are read as red, green, blue, alpha: ff000080 is full red with alpha 0x80,
    // which is 128 of 255.
    EXPECT_NEAR(full->color.a, 128.0f / 255.0f, 1e-6f);
    // Counted per object: each releases its own when the intro leaves.
    EXPECT_EQ(CountCalls("LoadSound sfx/a"), 1);
    EXPECT_EQ(CountCalls("LoadBitmap ui/x.png 4"), 1);

    IntroObject* odd = Object(0, "odd");
    EXPECT_FLOAT_EQ(odd->color.b, 1.0f) << "five digits are no colour";
}

// Any text that is not exactly six or eight hex digits gives opaque white, and so does null. Six
// digits mean full alpha; with eight the last pair is the alpha, so 00ff0000 is green but fully
// transparent. Upper and lower case both work: 80 in FF8000 gives 128 / 255.
TEST_F(IntroTest, ColoursNeedSixOrEightHexDigits)
{
    const struct
    {
        const char* text;
        // Expected channels from 0 to 1, in the order of the digits.
        float r, g, b, a;
    } cases[] = {{"ffffff", 1, 1, 1, 1},   {"000000", 0, 0, 0, 1}, {"FF8000", 1, 128.0f / 255, 0, 1},
                 {"00ff0000", 0, 1, 0, 0}, {"fff", 1, 1, 1, 1},    {"12345g", 1, 1, 1, 1},
                 {"", 1, 1, 1, 1},         {nullptr, 1, 1, 1, 1},  {"ffffffffff", 1, 1, 1, 1}};
    for (const auto& c : cases)
    {
        Color color = Intro_ParseColor(c.text);
        // The trace names the failing text. Null gets a word of its own, as it cannot be printed
        // as a string.
        SCOPED_TRACE(c.text != nullptr ? c.text : "null");
        EXPECT_FLOAT_EQ(color.r, c.r);
        EXPECT_FLOAT_EQ(color.g, c.g);
        EXPECT_FLOAT_EQ(color.b, c.b);
        EXPECT_FLOAT_EQ(color.a, c.a);
    }
}

// Start times come from a cursor that runs through the events in file order. An ordinary event
// starts at cursor plus delay and moves the cursor to its end. A sound moves it by the delay
// alone: boom goes from 1000 to 1500 and its 300 ms are not added. An overlaid text leaves it
// where it was, so the 5000 ms of "say" hold nothing back.
TEST_F(IntroTest, EventsFollowOneAnotherTextsOverlayAndSoundsOnlyAddTheirDelay)
{
    ASSERT_TRUE(Load(R"(<root>
      <array id="A">
        <node type="OBJECT" id="pic" sound="sfx/boom"/>
        <node type="OBJECT" id="words" text="Words"/>
        <node type="EVENT" id="in" action="FADE_IN" target_object="pic" delay="0" duration="1000"/>
        <node type="EVENT" id="boom" action="PLAY" target_object="pic" delay="500" duration="300"/>
        <node type="EVENT" id="say" action="FADE_IN_OUT" target_object="words" delay="100" duration="5000"/>
        <node type="EVENT" id="turn" action="ROTATE" target_object="pic" delay="250" duration="1000"/>
        <node type="EVENT" id="quiet" action="END_SOUND" target_object="pic"/>
        <node type="EVENT" id="default" action="SCALE" target_object="pic"/>
        <node type="EVENT" id="end" action="END_SCENE" delay="0"/>
      </array>
    </root>)"));
    const IntroScene* scene = intro->scenes[0];
    ASSERT_EQ(scene->actions.Count(), 7);
    // Keyed by std::string so that ids are compared by their text; a key of plain char pointers
    // would compare addresses. The actions still belong to the scene.
    std::map<std::string, const IntroAction*> byId;
    for (const IntroAction* action : scene->actions)
    {
        byId[action->id.CStr()] = action;
    }
    // in: 0 .. 1000; boom starts 500 later and does not move the cursor; the text overlays from cursor + 100;
    // turn starts 250 after boom's start; END_SOUND takes the default delay of 1000 ms.
    EXPECT_FLOAT_EQ(byId["in"]->start, 0);
    EXPECT_FLOAT_EQ(byId["boom"]->start, 1500);
    EXPECT_FLOAT_EQ(byId["say"]->start, 1600);
    EXPECT_FLOAT_EQ(byId["turn"]->start, 1750);
    // The turn ends at 1750 + 1000 = 2750, and the default delay of 1000 gives 3750. The next
    // event has no delay either and comes another 1000 later, at 4750.
    EXPECT_FLOAT_EQ(byId["quiet"]->start, 3750);
    EXPECT_FLOAT_EQ(byId["default"]->start, 4750);
    EXPECT_FLOAT_EQ(byId["default"]->duration, 0);
    EXPECT_FLOAT_EQ(byId["end"]->start, 4750);
    EXPECT_TRUE(byId["boom"]->parallel);
    // END_SCENE acts on the scene, so it may leave out target_object without a report.
    EXPECT_FALSE(byId["end"]->needsTarget);
    // Sorted by start time.
    for (int i = 1; i < scene->actions.Count(); ++i)
    {
        EXPECT_LE(scene->actions[i - 1]->start, scene->actions[i]->start);
    }
}

// An unknown action ends the whole load and makes it return false, but what was read before it is
// kept. A missing target is milder: it is reported, the load goes on and returns true.
TEST_F(IntroTest, MalformedFilesStopAtTheFirstUnknownEventWithAClearReport)
{
    EXPECT_FALSE(Load(R"(<root>
      <array id="A">
        <node type="OBJECT" id="pic"/>
        <node type="EVENT" id="in" action="FADE_IN" target_object="pic"/>
        <node type="EVENT" id="bad" action="EXPLODE" target_object="pic"/>
        <node type="EVENT" id="after" action="FADE_OUT" target_object="pic"/>
      </array>
      <array id="B">
        <node type="OBJECT" id="never"/>
      </array>
    </root>)"));
    EXPECT_EQ(CountLines("Invalid Event type 'EXPLODE' for bad"), 1);
    ASSERT_EQ(intro->scenes.Count(), 1) << "the scenes read so far stay";
    // The one action is "in". The bad event is not added, and "after" is no longer read although
    // it is valid, nor is array B.
    EXPECT_EQ(intro->scenes[0]->actions.Count(), 1);

    intro->FreeScenes();
    EXPECT_FALSE(Load(R"(<root><array id="A"><node type="EVENT" id="nameless"/></array></root>)"));
    EXPECT_EQ(CountLines("Invalid Event type '' for nameless"), 1) << "a missing action";

    // A target that is not there (or only comes later) is reported; the event stays and never runs.
    intro->FreeScenes();
    // Targets are looked up while the nodes are read, so an object has to stand before the events
    // that use it.
    EXPECT_TRUE(Load(R"(<root><array id="A">
        <node type="EVENT" id="early" action="FADE_IN" target_object="late" delay="0"/>
        <node type="OBJECT" id="late"/>
      </array></root>)"));
    EXPECT_EQ(CountLines("Event 'early' can't find Target Object 'late'"), 1);
    ASSERT_EQ(intro->scenes[0]->actions.Count(), 1);
    intro->running = true;
    // The event would start at 0, so half a second is ample time for it to show the object if it
    // ran.
    intro->Update(0.5f);
    EXPECT_FLOAT_EQ(Object(0, "late")->alpha, 0.0f);

    // Not an intro file at all: nothing to play, nothing reported.
    intro->FreeScenes();
    EXPECT_TRUE(Load("<root></root>"));
    EXPECT_EQ(intro->scenes.Count(), 0);
}

// Between the two fades, from 1000 to 3000 ms, the object keeps the value the first one ended on,
// and after 4000 ms it stays invisible.
TEST_F(IntroTest, AnObjectFadesInStaysAndFadesOut)
{
    ASSERT_TRUE(Load(kFades));
    intro->running = true;
    IntroObject* logo = Object(0, "logo");
    const struct
    {
        uint32_t clock;
        float alpha;
    } steps[] = {{500, 0.5f},  {1000, 1.0f}, {2000, 1.0f}, {3000, 1.0f},
                 {3500, 0.5f}, {4000, 0.0f}, {5000, 0.0f}};
    for (const auto& step : steps)
    {
        RunTo(step.clock);
        // One step of 10 ms changes a fade of 1000 ms by 0.01, so the tolerance allows the value
        // to be a single step behind.
        EXPECT_NEAR(logo->alpha, step.alpha, 0.011f) << step.clock;
    }
    // The scene has an alpha of its own, separate from that of its objects: the logo is at 0 by
    // now while the scene is at 1.
    EXPECT_FLOAT_EQ(intro->scenes[0]->alpha, 1.0f) << "the current scene has faded in";
}

// The events follow one another in spans of 100 ms: show at 100, the first move from 100 to 200,
// the second to 300, the scaling to 400 and the colour to 500. The checks fall in the middle of a
// span, where the start value matters, or at its end.
TEST_F(IntroTest, AnimationsStartFromTheFileValuesAndInstantFadesShowAtOnce)
{
    ASSERT_TRUE(Load(R"(<root><array id="A">
        <node type="OBJECT" id="o" pos_x="0.2" pos_y="0.2" scale="2" color="000000"/>
        <node type="EVENT" id="show" action="FADE_IN" target_object="o" delay="100" duration="0"/>
        <node type="EVENT" id="m1" action="MOVE" target_object="o" pos_x="0.6" pos_y="0.4" delay="0" duration="100"/>
        <node type="EVENT" id="m2" action="MOVE" target_object="o" pos_x="0.2" pos_y="1.0" delay="0" duration="100"/>
        <node type="EVENT" id="grow" action="SCALE" target_object="o" relative_scale="3" delay="0" duration="100"/>
        <node type="EVENT" id="tint" action="COLOR" target_object="o" color="ff8000" delay="0" duration="100"/>
      </array></root>)"));
    intro->running = true;
    IntroObject* o = Object(0, "o");
    RunTo(100);
    EXPECT_FLOAT_EQ(o->alpha, 1.0f) << "a fade of no duration shows the object at its start";
    RunTo(150);
    // Halfway from 0.2 to 0.6.
    EXPECT_NEAR(o->x, 0.4f, 1e-4f);
    RunTo(250);
    // The second move starts from the file's position, not from where the first one left the object.
    EXPECT_NEAR(o->x, 0.2f, 1e-4f);
    EXPECT_NEAR(o->y, 0.2f + 0.8f * 0.5f, 1e-4f);
    RunTo(350);
    // relative_scale multiplies the file's scale: from 2 towards 2 * 3 = 6, so halfway it is 4.
    EXPECT_NEAR(o->scale, 2.0f * (1.0f + 2.0f * 0.5f), 1e-4f);
    RunTo(500);
    // A step of 10 ms changes this scale by 0.4, so a tolerance of 0.1 still demands that the
    // scaling reached its end value.
    EXPECT_NEAR(o->scale, 6.0f, 0.1f);
    EXPECT_NEAR(o->color.r, 1.0f, 1e-4f);
    EXPECT_NEAR(o->color.g, 128.0f / 255.0f, 1e-4f);
    EXPECT_NEAR(o->color.b, 0.0f, 1e-4f);
    // Animations that are over must not stay active, or they would go on writing to the object.
    for (const IntroAction* action : intro->scenes[0]->actions)
    {
        EXPECT_FALSE(action->active) << action->id.CStr();
    }
}

// The fade lasts until 1000 ms and PLAY follows it with no delay. END_SOUND counts from the start
// of PLAY, so it comes at 1200. Both sounds are from the same object but have different channels,
// 1 for the fade and 2 for PLAY.
TEST_F(IntroTest, SoundsPlayOnceAndStopOnLeave)
{
    ASSERT_TRUE(Load(R"(<root><array id="A">
        <node type="OBJECT" id="o" sound="sfx/hum" volume="0.5"/>
        <node type="EVENT" id="show" action="FADE_IN_OUT" target_object="o" delay="0" duration="1000"/>
        <node type="EVENT" id="play" action="PLAY" target_object="o" delay="0"/>
        <node type="EVENT" id="stop" action="END_SOUND" target_object="o" delay="200"/>
      </array></root>)"));
    intro->running = true;
    RunTo(100);
    // The object's volume, a centred pan and unchanged frequency. A count of one also shows that
    // later updates of the fade do not start the sound again.
    EXPECT_EQ(CountCalls("PlaySound 0.5 0 1"), 1) << "the fade plays the sound once it shows";
    RunTo(1300);
    EXPECT_EQ(CountCalls("PlaySound"), 2) << "and PLAY at its start";
    EXPECT_EQ(CountCalls("StopChannel 2"), 1) << "END_SOUND stops the PLAY's channel";
    intro->OnLeave();
    EXPECT_EQ(CountCalls("StopChannel 1"), 1) << "every channel of the intro stops on leave";
    EXPECT_EQ(CountCalls("GetSound music/main_title 4"), 1);
    EXPECT_EQ(CountCalls("PlayMusic 0"), 1) << "the title music, no fade-in";
    // Leaving frees the scenes too, so pointers to their objects must not be used after OnLeave.
    EXPECT_EQ(intro->scenes.Count(), 0);
}

// Both scenes consist of a single END_SCENE event, at 300 ms in A and at 200 ms in B. Ending A
// moves on to B; ending B, the last one, stops the intro and follows the return target.
TEST_F(IntroTest, EndSceneMovesToTheNextSceneAndTheLastOneFinishes)
{
    ASSERT_TRUE(Load(R"(<root>
      <array id="A"><node type="EVENT" id="e1" action="END_SCENE" delay="300"/></array>
      <array id="B"><node type="EVENT" id="e2" action="END_SCENE" delay="200" push_screen=""/></array>
    </root>)"));
    ScreenManager& manager = GetScreenManager();
    manager.stack.Add(intro);
    intro->running = true;
    intro->returnTarget.Assign("MAINMENU");
    RunTo(300);
    EXPECT_EQ(intro->currentScene, 1);
    // The request is cleared with the change of scene; left set, it would end B as well.
    EXPECT_FALSE(intro->endScene);
    // The old scene fades out while the new one fades in.
    intro->Update(0.01f);
    // The old scene is still being drawn out, so it must stay loaded after currentScene has moved
    // on.
    EXPECT_GT(intro->scenes[0]->alpha, 0.0f);
    EXPECT_LT(intro->scenes[0]->alpha, 1.0f);
    EXPECT_GT(intro->scenes[1]->alpha, 0.0f);
    // Every scene has its own clock, so these 200 ms count from the start of B and not of the
    // intro.
    RunTo(200);
    EXPECT_FALSE(intro->running);
    EXPECT_EQ(CountCalls("Switch MainMenu"), 1);
    // The target is used up by the finish, so a later finish cannot switch to the same screen
    // again.
    EXPECT_TRUE(intro->returnTarget.IsEmpty());
    // Takes the intro off the stack before TearDown deletes it, or the manager would keep a
    // dangling pointer.
    manager.stack.Free();
}

// Neither scene has an END_SCENE event, so it is the hold that ends them.
TEST_F(IntroTest, HoldingTheSkipEndsOneSceneAfterAnother)
{
    ASSERT_TRUE(Load(R"(<root>
      <array id="A"><node type="OBJECT" id="x"/></array>
      <array id="B"><node type="OBJECT" id="y"/></array>
    </root>)"));
    ScreenManager& manager = GetScreenManager();
    manager.stack.Add(intro);
    intro->running = true;
    intro->returnTarget.Assign("LEVEL_SELECTION");
    intro->skipHold = true;
    for (int i = 0; i < 7; ++i)
    {
        intro->Update(0.1f);
    }
    EXPECT_EQ(intro->currentScene, 0) << "0.7 s is not long enough";
    // The eighth update brings the hold to 0.8 s, which is past the limit. The hold time is not
    // cleared when a scene ends, so the next update ends B after 0.1 s instead of another 0.8 s.
    intro->Update(0.1f);
    EXPECT_EQ(intro->currentScene, 1);
    intro->Update(0.1f);
    EXPECT_FALSE(intro->running) << "still held: the next scene ends too";
    EXPECT_EQ(CountCalls("Switch WorldMap"), 1);
    // Letting go resets the hold.
    intro->skipHold = false;
    intro->Update(0.1f);
    EXPECT_FLOAT_EQ(intro->holdTime, 0.0f);
    manager.stack.Free();
}

// Messages are pairs of a name and a value. END_SCENE as an ACTION merely sets the flag for a
// later update, while the back action finishes within the call, clears that flag and goes straight
// to the return target. No scenes are loaded here, so it must not depend on any.
TEST_F(IntroTest, TheBackActionFinishesAtOnceAndMessagesSetTheIntro)
{
    intro->OnScreenMessage("IntroSourceFile", "tutorial-intro.xml");
    intro->OnScreenMessage("ReturnTarget", "POP_SCREEN");
    EXPECT_STREQ(intro->introFile.CStr(), "tutorial-intro.xml");
    EXPECT_STREQ(intro->returnTarget.CStr(), "POP_SCREEN");
    intro->OnScreenMessage("ACTION", "SOMETHING");
    EXPECT_FALSE(intro->endScene);
    intro->OnScreenMessage("ACTION", "END_SCENE");
    EXPECT_TRUE(intro->endScene);
    intro->running = true;
    intro->returnTarget.Assign("MAINMENU");
    intro->OnBackAction();
    EXPECT_FALSE(intro->running);
    EXPECT_FALSE(intro->endScene);
    EXPECT_EQ(CountCalls("Switch MainMenu"), 1);
}

// The numbers after the prefix are the chapter and the level; one that is missing counts as 0.
// Finish is called directly, without scenes.
TEST_F(IntroTest, PlayLevelTargetsStartTheChapterAndLevel)
{
    const struct
    {
        const char* target;
        const char* chapter;
        const char* level;
    } cases[] = {{"PLAY_LEVEL_2_5", "SetChapter 2", "StartLevel 5"},
                 {"PLAY_LEVEL_", "SetChapter 0", "StartLevel 0"},
                 {"PLAY_LEVEL_3", "SetChapter 3", "StartLevel 0"}};
    for (const auto& c : cases)
    {
        Calls().clear();
        intro->returnTarget.Assign(c.target);
        intro->Finish();
        // The whole log is compared, so the order counts: the player has to be set up before the
        // chapter is set and the level starts. Any extra call, such as a screen switch, would fail
        // as well.
        EXPECT_EQ(Calls(),
                  (std::vector<std::string>{"ResetDirector", "AddPlayer characters/quillon.xml",
                                            "SetupPlayers 1", "ResetPlayerSources 0", c.chapter, c.level}))
            << c.target;
    }
    // With players already in the game they stay.
    GetEmberlineHooks().rules.GetNumberOfPlayers = [] { return 2; };
    // The log still holds the calls of the last case.
    Calls().clear();
    intro->returnTarget.Assign("PLAY_LEVEL_1_4");
    intro->Finish();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"SetChapter 1", "StartLevel 4"}));
}

// The largest 16:9 area that fits is centred. At 800 x 600 the width decides: 800 * 9 / 16 = 450
// high, leaving (600 - 450) / 2 = 75 above and below. At 1600 x 800 the height decides: 800 * 16 /
// 9 = 1422.22 wide, with 88.89 at each side. The scale is the area's size against 1280 x 720.
TEST_F(IntroTest, TheContentAreaIsLetterboxedToSixteenByNine)
{
    ScreenManager& manager = GetScreenManager();
    // The manager is shared with other tests, so the values changed here are kept and put back at
    // the end.
    const int width = manager.width;
    const int height = manager.height;
    const float minScale = manager.minScale;
    manager.referenceWidth = 1280;
    manager.referenceHeight = 720;
    // Differs from 1, the plain ratio of 1280 to 1280, so the third case can tell which of the two
    // is used. The first case ends at 0.625, so this value is no lower bound when there are bars.
    manager.minScale = 0.75f;
    const struct
    {
        int w, h;
        float cw, ch, cx, cy, u;
    } cases[] = {
        {800, 600, 800, 450, 0, 75, 450.0f / 720},                    // 4:3: bars above and below
        {1600, 800, 1422.2222f, 800, 88.8889f, 0, 1422.2222f / 1280}, // 2:1: bars left and right
        {1280, 720, 1280, 720, 0, 0, 0.75f},                          // 16:9: the manager's minimum scale
    };
    for (const auto& c : cases)
    {
        manager.width = c.w;
        manager.height = c.h;
        float cw, ch, cx, cy, u;
        intro->ComputeContentArea(&cw, &ch, &cx, &cy, &u);
        EXPECT_NEAR(cw, c.cw, 1e-2f) << c.w << "x" << c.h;
        EXPECT_NEAR(ch, c.ch, 1e-2f) << c.w << "x" << c.h;
        EXPECT_NEAR(cx, c.cx, 1e-2f) << c.w << "x" << c.h;
        EXPECT_NEAR(cy, c.cy, 1e-2f) << c.w << "x" << c.h;
        EXPECT_NEAR(u, c.u, 1e-4f) << c.w << "x" << c.h;
    }
    manager.width = width;
    manager.height = height;
    manager.minScale = minScale;
    manager.referenceWidth = 800;
    manager.referenceHeight = 600;
}

// Two objects of one sound hold a reference each and release one each: the count comes back to where it was
// (a lookup that counts a record once, released twice, fell below zero).
TEST_F(IntroTest, ObjectsSharingASoundReleaseWhatTheyTook)
{
    ASSERT_TRUE(Load(R"(<root><array id="A">
        <node type="OBJECT" id="a" text="One" sound="sfx/a"/>
        <node type="OBJECT" id="b" text="Two" sound="sfx/a"/>
        <node type="EVENT" id="show" action="FADE_IN_OUT" target_object="a" delay="0" duration="100"/>
      </array></root>)"));
    // Has to be in place before OnLeave, where the objects give their sounds back.
    audio.ReleaseSound = [](cv_sound_t*) { Call("ReleaseSound"); };
    intro->running = true;
    RunTo(50);
    intro->OnLeave();
    EXPECT_EQ(CountCalls("LoadSound sfx/a"), 2);
    // Two and not three: the title music fetched on leaving is not released with them.
    EXPECT_EQ(CountCalls("ReleaseSound"), 2);
}

// Playing music holds no reference of its own: the title track the intro starts on leaving stays acquired,
// or it would be unloaded while it plays.
TEST_F(IntroTest, TheTitleMusicStaysAcquiredWhileItPlays)
{
    // The object has no sound or music, so any release seen below could come only from the title
    // track.
    ASSERT_TRUE(Load(R"(<root><array id="A">
        <node type="OBJECT" id="o" text="Hello"/>
        <node type="EVENT" id="show" action="FADE_IN_OUT" target_object="o" delay="0" duration="100"/>
      </array></root>)"));
    audio.ReleaseSound = [](cv_sound_t*) { Call("ReleaseSound"); };
    intro->running = true;
    RunTo(50);
    intro->OnLeave();
    EXPECT_EQ(CountCalls("PlayMusic 0"), 1);
    EXPECT_EQ(CountCalls("ReleaseSound"), 0);
}
