/*
 * Checks how an actor type is found, parsed, shared, written and copied, using XML fixtures and
 * the global registry. Most tests load a path through the fixture, then compare the record's
 * fields and the captured messages with what the file should give. The record, its load state and
 * its use count are shared by everyone who asks for the same path, so many checks are about who
 * adds or drops a use and when parsing happens again. The last part holds a load open on a second
 * thread to see how other threads wait for it. Flag names, display names and animation lengths are
 * covered by small tables of cases.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "../ActorTypeTestSupport.h"
#include "actors/types/ActorFlags.h"
#include "cv/Bitmap.h"
#include "content/Model.h"
#include "content/SkeletonAnimation.h"
#include "cv/Threading.h"

using namespace actortest;

namespace
{
// Angles are radians in the record but degrees in the file: the spider's shadow angle reads as kPi
// / 2 and is written back as "90".
const float kPi = 3.14159265358979f;
// The spider fills nearly every array of a type file. It also mounts the crate as a prop, so
// loading the spider loads the crate too.
const char* kSpider = "actors/test/big-spider.xml";
const char* kCrate = "actors/test/crate.xml";
} // namespace

// Adds nothing to the shared fixture; it gives these tests their own suite name.
class ActorTypeTest : public ActorTypeFixture
{
};

TEST_F(ActorTypeTest, ReadsEveryArrayOfATypeFile)
{
    // Must exist before the load, because the skipped behaviour is reported while the file is
    // parsed.
    ActorMessages messages;
    ActorType* type = Load(kSpider);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->GetLoadState(), ACTOR_TYPE_DONE);
    EXPECT_EQ(type->GetUseCount(), 1);
    EXPECT_STREQ(type->displayName.CStr(), "Big Spider") << "no INFO name: made from the path";
    EXPECT_TRUE(type->tags.TestByName("MONSTER"));
    EXPECT_TRUE(type->tags.TestByName("SPIDER_TEST"));

    const ActorProperties& p = type->properties;
    EXPECT_EQ(p.flags, (uint32_t)(ACTOR_FLAG_SOLID | ACTOR_FLAG_FRIEND_OR_FOE))
        << "unknown names set nothing";
    EXPECT_EQ(p.mass, 150.0f);
    EXPECT_EQ(p.maxHitPoints, 250.0f);
    // The current hit points come out equal to the maximum. The writing test expects no hit_points
    // node for this same value.
    EXPECT_EQ(p.hitPoints, 250.0f);
    // The reader's defaults for missing keys, not the record's reset values.
    EXPECT_FLOAT_EQ(p.friction, 0.2f);
    EXPECT_EQ(p.maxMoveSpeed, 1.0f);
    EXPECT_EQ(p.aggroRadius, 128.0f);
    EXPECT_EQ(p.friendAvoidanceRadius, 10.0f);
    EXPECT_EQ(p.range, 400.0f);
    EXPECT_EQ(p.color.r, 0.5f);
    EXPECT_EQ(p.color.g, 0.25f);
    EXPECT_EQ(p.color.a, 1.0f) << "a missing colour attribute reads 1";
    EXPECT_STREQ(p.friendGroup.group->name.CStr(), "ENEMIES");
    EXPECT_EQ(p.friendGroup.group_id, 10);
    ASSERT_NE(p.customKeyValues, nullptr);
    EXPECT_EQ(p.customKeyValues->GetFloat("collision_damage_multiplier", 0.0f), 2.0f);

    ASSERT_NE(type->renderer, nullptr);
    EXPECT_STREQ(type->renderer->name.CStr(), "Default");
    // Compared with a tolerance because the value has gone through a conversion from degrees to
    // radians.
    EXPECT_NEAR(type->shadowAngle, kPi / 2, 1e-6);
    EXPECT_EQ(type->shadowScale, 1.5f);
    EXPECT_EQ(type->blendMode, CV_BLEND_MODE_ADDITIVE);
    EXPECT_EQ(type->renderScale, 2.0f);
    EXPECT_FALSE(type->castsShadow);
    EXPECT_TRUE(type->receivesShadow);
    EXPECT_TRUE(type->hasReflection) << "TRUE counts as true";

    // The brain: the type's own clone with the file's parameters.
    ActorAI* prototype = ActorAIRegistry::Global().Find("TestBrain");
    ASSERT_NE(type->ai, nullptr);
    EXPECT_NE(type->ai, prototype);
    EXPECT_EQ(type->ai->parameters.GetFloat("aggro", 0.0f), 42.0f);
    EXPECT_EQ(prototype->parameters.GetFloat("aggro", 0.0f), 300.0f);
    // The cast holds only because this brain was cloned from the registered TestBrain. The count
    // shows that the load hook ran once for one load.
    EXPECT_EQ(static_cast<TestBrain*>(type->ai)->typeLoads, 1);

    // Behaviours: the known one cloned with its parameters, the unknown one skipped and reported.
    ASSERT_EQ(p.behaviors.Count(), 1);
    EXPECT_STREQ(p.behaviors[0]->name.CStr(), "TestWander");
    EXPECT_EQ(p.behaviors[0]->parameters.GetFloat("speed", 0.0f), 3.5f);
    EXPECT_TRUE(
        messages.Has("Skipping Unknown AI Behavior 'NoSuchBehavior' in 'actors/test/big-spider.xml'", -1))
        << messages.All();

    // Animations: the template's entries first, the type's node over them.
    ASSERT_EQ(type->animations.Count(), 3);
    // The type's own node for "walk" changes just the playback speed. The category, the fades and
    // the events checked below come from the template, so a merge that replaced the entry instead
    // of overlaying it would fail here.
    ActorTypeAnimation* walk = type->FindAnimation("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_STREQ(walk->category.CStr(), "MOVE");
    EXPECT_EQ(walk->wrapMode, 0);
    EXPECT_EQ(walk->playbackSpeed, 2.0f);
    EXPECT_EQ(walk->fadeInDuration, 0.5f);
    EXPECT_EQ(walk->fadeOutDuration, 0.3f);
    ASSERT_EQ(walk->events.Count(), 2) << "a node without events keeps the template's";
    EXPECT_EQ(walk->events[0]->message.command, g_commandWords.death_start);
    EXPECT_NEAR(walk->events[1]->spawnEffectAngleZ, kPi / 2, 1e-6);
    EXPECT_EQ(walk->events[1]->message.command, 0);
    EXPECT_EQ(type->FindAnimation("idle")->length, 2.0f) << "no other length: the forced one";
    ActorTypeAnimation* die = type->FindAnimation("die");
    ASSERT_NE(die, nullptr);
    EXPECT_TRUE(die->playOnCreate);
    EXPECT_EQ(die->playOnCreateDelay, 0.5f);
    ASSERT_EQ(die->events.Count(), 1) << "event 64 and above are not read";
    EXPECT_EQ(die->events[0]->message.command, 0) << "a word not in the table sends nothing";
    EXPECT_STREQ(die->events[0]->commandWordName.CStr(), "null");

    // Props: the prop type is loaded; the mount matrix is T x S x R.
    ASSERT_EQ(type->props.Count(), 1);
    const ActorTypeProp* hat = type->props[0];
    EXPECT_STREQ(hat->boneId.CStr(), "head");
    ASSERT_NE(hat->actorType, nullptr);
    EXPECT_STREQ(hat->actorType->GetName(), kCrate);
    EXPECT_EQ(hat->actorType->GetLoadState(), ACTOR_TYPE_DONE);
    // With the translation applied last, the mount offset is not scaled: the fourth column holds
    // 1, 2, 3 although the scale is 2. If the scale were applied after the translation, m[3] would
    // be 2 instead of 1.
    EXPECT_EQ(hat->mountMatrix.m[0], 2.0f);
    EXPECT_EQ(hat->mountMatrix.m[3], 1.0f);
    EXPECT_EQ(hat->mountMatrix.m[7], 2.0f);
    EXPECT_EQ(hat->mountMatrix.m[11], 3.0f);

    EXPECT_EQ(type->collider.kind, COLLIDER_KIND_CYLINDER);
    EXPECT_EQ(type->collider.radius_xy, 30.0f);
}

TEST_F(ActorTypeTest, DefaultsOfAMinimalFile)
{
    ActorMessages messages;
    ActorType* crate = Load(kCrate);
    EXPECT_STREQ(crate->displayName.CStr(), "Wooden Crate");
    EXPECT_STREQ(crate->renderer->name.CStr(), "Default");
    // A missing brain name still gives a brain, so a type that parsed can be used without testing
    // for null. A file that fails to parse is different: its brain stays null.
    ASSERT_NE(crate->ai, nullptr);
    EXPECT_STREQ(crate->ai->name.CStr(), "Null") << "no brain named: the first registered";
    EXPECT_STREQ(crate->properties.friendGroup.group->name.CStr(), "PLAYERS") << "no group: the first";
    EXPECT_TRUE(messages.Has("Unknown friend group '' for 'actors/test/crate.xml'. Using default group "
                             "'PLAYERS' instead.",
                             -1))
        << messages.All();
    EXPECT_EQ(crate->collider.kind, COLLIDER_KIND_NULL) << "without PROPS the collider arrays are not read";
    EXPECT_EQ(crate->properties.flags, (uint32_t)(ACTOR_FLAG_STATIC | ACTOR_FLAG_SOLID));
    EXPECT_TRUE(crate->animations.Count() == 0 && crate->props.Count() == 0);
}

TEST_F(ActorTypeTest, MissingAndBrokenFilesAreReportedAndNotFatal)
{
    // One row per broken file. A null text means that kind of message is not checked for the row.
    // Developer lines are looked up with -1 and reports with 1, the second argument of Has.
    struct Case
    {
        const char* path;
        const char* developerLine;
        const char* report;
    } cases[] = {
        {"actors/test/missing.xml", "Actor type 'actors/test/missing.xml' file not found or invalid.",
         nullptr},
        {"actors/test/garbage.xml", "Actor type 'actors/test/garbage.xml' file not found or invalid.",
         nullptr},
        {"actors/test/broken.xml", nullptr,
         "ActorType file 'actors/test/broken.xml' is not valid (arrays missing)."},
    };
    for (const Case& c : cases)
    {
        ActorMessages messages;
        ActorType* type = Load(c.path);
        ASSERT_NE(type, nullptr) << c.path;
        // A failed load still ends in the done state, so the state alone does not tell whether the
        // type can be used. IsUsable does: it is false here, where renderer and brain are null.
        EXPECT_EQ(type->GetLoadState(), ACTOR_TYPE_DONE) << c.path;
        EXPECT_EQ(type->renderer, nullptr) << c.path;
        EXPECT_EQ(type->ai, nullptr) << c.path;
        EXPECT_FALSE(type->IsUsable()) << c.path;
        // The record stays registered after the failure, so asking again for the same path finds
        // this record and not a new one.
        EXPECT_EQ(ActorTypeRegistry::Global().Find(c.path), type);
        if (c.developerLine != nullptr)
        {
            EXPECT_TRUE(messages.Has(c.developerLine, -1)) << messages.All();
        }
        if (c.report != nullptr)
        {
            EXPECT_TRUE(messages.Has(c.report, 1)) << messages.All();
            EXPECT_EQ(type->properties.mass, 100.0f) << "nothing is read from an invalid file";
        }
    }
}

TEST_F(ActorTypeTest, UnknownRendererAndBrainFallBack)
{
    ActorMessages messages;
    ActorType* type = Load("actors/test/bad-renderer.xml");
    // One bad name gives two reports: this one names only the renderer, the next also names the
    // type file and the fallback.
    EXPECT_TRUE(messages.Has("Unknown SOActor Renderer 'Sparkle'.", 1)) << messages.All();
    EXPECT_TRUE(
        messages.Has("Unknown ActorRenderer 'Sparkle' for 'actors/test/bad-renderer.xml'. Reverting to "
                     "'Default'",
                     1))
        << messages.All();
    ASSERT_NE(type->renderer, nullptr);
    EXPECT_STREQ(type->renderer->name.CStr(), "Default");
    EXPECT_TRUE(messages.Has("Unknown SOActor AI 'NoSuchBrain'.", 1));
    EXPECT_STREQ(type->ai->name.CStr(), "Null");
    ASSERT_NE(type->model, nullptr);
    EXPECT_STREQ(type->model->name.CStr(), "models/test/box.model")
        << "a model named .xml loads the .model file";
    EXPECT_EQ(type->model->referenceCount, 1);
    // Load left one use, so this release is the last. The record itself outlives it, which is why
    // the pointer may still be read on the next line.
    type->Release();
    EXPECT_EQ(type->model, nullptr) << "the last release gives the model back";
}

// The last release frees and marks the type in one step under the registry lock: an Acquire on another
// thread while the release is freeing (here held up by the model lock) waits, then loads the type afresh.
TEST_F(ActorTypeTest, AnAcquireDuringTheLastReleaseWaitsAndLoadsAgain)
{
    // Threading is set up before the named mutex is asked for.
    CVI_InitThreading();
    ActorType* type = Load("actors/test/bad-renderer.xml");
    ASSERT_NE(type->model, nullptr);
    ASSERT_EQ(type->GetUseCount(), 1);
    cv_mutex_t* models = CV_Threading_GetMutex("MODELMAN");
    // Holding the model lock stops the release halfway, at the point where it gives the model
    // back. That keeps open a window that would otherwise be too short to hit.
    CV_Threading_LockMutex(models);
    std::thread releasing([&] { type->Release(); });
    // The pauses order the two threads: the release gets time to block on the model lock before
    // the acquire starts, and the acquire then gets time to run into the registry lock.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::thread acquiring([&] { type->Acquire(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Zero shows two things: the release has already dropped the count from 1, and the acquire has
    // not raised it yet. This is an EXPECT because a fatal check would return with the model lock
    // held and with two joinable threads, whose destructors end the program.
    EXPECT_EQ(type->GetUseCount(), 0) << "a use was taken while the last release was still freeing";
    // Has to come before the joins: the release waits for this lock and the acquire waits for the
    // release, so joining first would never return.
    CV_Threading_UnlockMutex(models);
    releasing.join();
    acquiring.join();
    EXPECT_EQ(type->GetUseCount(), 1);
    EXPECT_EQ(type->GetLoadState(), ACTOR_TYPE_DONE);
    ASSERT_NE(type->model, nullptr);
    // The fresh load holds one reference to the model, so the old one was given back and not added
    // to.
    EXPECT_EQ(type->model->referenceCount, 1);
    type->Release();
}

TEST_F(ActorTypeTest, UseCountsLookupsAndReloads)
{
    ActorTypeRegistry& registry = ActorTypeRegistry::Global();
    // With false the registry makes or finds the record but neither parses the file nor adds a
    // use.
    ActorType* a = registry.GetActorType(kCrate, false);
    EXPECT_EQ(a->GetLoadState(), ACTOR_TYPE_UNLOADED);
    EXPECT_EQ(registry.GetActorType(kCrate, false), a);
    EXPECT_NE(registry.GetActorType("actors/test/CRATE.xml", false), a) << "names are case-sensitive";
    EXPECT_EQ(registry.GetActorType(nullptr, true), nullptr);

    // With true the registry takes a use only if there is none: the count goes from 0 to 1 here
    // and stays 1 on the second call. A caller that needs a use of its own must call Acquire.
    EXPECT_EQ(registry.GetActorType(kCrate, true), a);
    EXPECT_EQ(a->GetUseCount(), 1);
    EXPECT_EQ(registry.GetActorType(kCrate, true), a);
    EXPECT_EQ(a->GetUseCount(), 1) << "a used type is neither used again nor reloaded";

    a->Acquire();
    EXPECT_EQ(a->GetUseCount(), 2);
    a->Release();
    EXPECT_EQ(a->GetUseCount(), 1);
    EXPECT_EQ(a->GetLoadState(), ACTOR_TYPE_DONE);
    a->Release();
    EXPECT_EQ(a->GetUseCount(), 0);
    EXPECT_EQ(a->GetLoadState(), ACTOR_TYPE_UNLOADED);
    // A release too many leaves the count at zero. If it wrapped or went negative, the next
    // Acquire would not be seen as the first use and would not load.
    a->Release();
    EXPECT_EQ(a->GetUseCount(), 0);

    // The record stays and parses again on its next first use.
    a->properties.mass = 1.0f;
    a->Acquire();
    EXPECT_EQ(a->GetLoadState(), ACTOR_TYPE_DONE);
    EXPECT_EQ(a->properties.mass, 100.0f);

    // A direct reload (editors) keeps the uses it finds.
    a->Acquire();
    a->Load();
    // Two uses, one from each Acquire since the count was last zero; Load neither adds to them nor
    // resets them.
    EXPECT_EQ(a->GetUseCount(), 2);
}

TEST_F(ActorTypeTest, QueuedLoadsRunAsTasks)
{
    // Static so that the lambda can reach it without a capture. It outlives the test, hence the
    // clear before use.
    static std::vector<EmberlineTaskLoadActorType*> queue;
    queue.clear();
    // The pusher only collects the tasks, so the test decides when each step runs and has to
    // delete the tasks it runs.
    ActorType_SetTaskPusher([](EmberlineTaskLoadActorType* task) { queue.push_back(task); });

    ActorType::QueueLoad(kCrate);
    ASSERT_EQ(queue.size(), 1u);
    ActorType* type = ActorTypeRegistry::Global().Find(kCrate);
    // The state changes when the load is queued, not when the task runs. That is what keeps the
    // second QueueLoad from pushing another task for the same type.
    EXPECT_EQ(type->GetLoadState(), ACTOR_TYPE_LOADING);
    ActorType::QueueLoad(kCrate);
    EXPECT_EQ(queue.size(), 1u) << "a loading type is not queued again";

    ActorMessages messages;
    queue[0]->Prepare();
    EXPECT_TRUE(messages.Has("Actor type already loaded.", -1)) << messages.All();
    queue[0]->Process();
    queue[0]->Finalize();
    delete queue[0];
    EXPECT_EQ(type->GetLoadState(), ACTOR_TYPE_DONE);
    EXPECT_EQ(type->GetUseCount(), 1);
    EXPECT_TRUE(messages.Has("Processed actor type actors/test/crate.xml..", -1));
    ActorType::QueueLoad(kCrate);
    // The deleted task's pointer still sits in the queue and must not be followed; only the size
    // is read, until the clear below.
    EXPECT_EQ(queue.size(), 1u) << "a loaded type is not queued";

    // The main thread does not wait for a queued load that nobody runs yet: it loads the type itself,
    // and the task then only adds its use.
    queue.clear();
    ActorType::QueueLoad(kSpider);
    ActorType* spider = ActorTypeRegistry::Global().Find(kSpider);
    // Parses the spider on this thread and takes the first use. The task that runs afterwards
    // finds it loaded and adds the second, giving 2 at the end.
    spider->Acquire();
    EXPECT_EQ(spider->GetLoadState(), ACTOR_TYPE_DONE);
    ASSERT_FALSE(queue.empty());
    queue[0]->Prepare();
    queue[0]->Process();
    delete queue[0];
    EXPECT_EQ(spider->GetUseCount(), 2);
}

TEST_F(ActorTypeTest, WritingKeepsOnlyWhatDiffers)
{
    ActorType* type = Load(kSpider);
    // The caller gets a database that it must hand back with ReleaseDatabase, as the end of this
    // test does.
    DMDatabase* db = type->WriteToDatabase();
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(db->GetNode("INFO", "name"), nullptr) << "the default display name is not written";
    EXPECT_STREQ(db->GetValue("INFO", "version", "value"), "1");
    EXPECT_STREQ(db->GetValue("ATTRIBUTES", "initial_flags", "value"), "SOLID,FRIEND_OR_FOE");
    EXPECT_STREQ(db->GetValue("ATTRIBUTES", "mass", "value"), "150");
    EXPECT_STREQ(db->GetValue("ATTRIBUTES", "friend_group", "value"), "ENEMIES");
    EXPECT_EQ(db->GetNode("ATTRIBUTES", "hit_points"), nullptr);
    // The conversion back from radians has to give the clean text "90", not a long fraction left
    // by rounding.
    EXPECT_STREQ(db->GetValue("RENDERER_PARAMETERS", "shadow_angle", "value"), "90");
    EXPECT_STREQ(db->GetValue("RENDERER_PARAMETERS", "blend_mode", "value"), "ADDITIVE");
    // The two shadow switches show the rule: casts_shadow differs from its default of true and is
    // written, while receives_shadow is true and left out.
    EXPECT_STREQ(db->GetValue("RENDERER_PARAMETERS", "casts_shadow", "value"), "false");
    EXPECT_EQ(db->GetNode("RENDERER_PARAMETERS", "receives_shadow"), nullptr);
    // The brain's name is an attribute of the array itself, while its parameters are nodes inside
    // it. A behaviour, by contrast, keeps a parameter as an attribute of its own node, with the
    // value's type in the attribute name.
    EXPECT_STREQ(db->GetArray("AI_PARAMETERS")->GetValue("ai"), "TestBrain");
    EXPECT_STREQ(db->GetValue("AI_PARAMETERS", "aggro", "value"), "42");
    EXPECT_STREQ(db->GetArray("AI_BEHAVIORS")->GetNodeByIndex(0)->GetValue("key_FLOAT_speed"), "3.5");

    const DMNode* walk = db->GetNode("ANIMATIONS", "walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->GetNumberOfValues(), 2) << "the id and the one attribute the type changes";
    EXPECT_STREQ(walk->GetValue("playback_speed"), "2");
    EXPECT_EQ(walk->GetValue("category"), nullptr) << "as the template has it";
    EXPECT_EQ(db->GetNode("ANIMATIONS", "idle"), nullptr) << "an entry equal to its template is left out";
    EXPECT_STREQ(db->GetValue("ANIMATIONS", "die", "category"), "DEATH");
    EXPECT_STREQ(db->GetValue("ANIMATIONS", "die", "play_on_create"), "true");
    EXPECT_STREQ(db->GetValue("PROPS", "hat", "actor_type"), kCrate);
    EXPECT_STREQ(db->GetValue("COLLIDER", "type", "value"), "CYLINDER");
    DataManager::GetFrameworkInstance()->ReleaseDatabase(db);
}

TEST_F(ActorTypeTest, SavedFilesReadBackTheSame)
{
    // The copy has to be in place before the load, so that the edited type is saved over the copy
    // and the fixture stays as it was.
    CopyToDocs(kSpider);
    ActorType* type = Load(kSpider);
    type->displayName.Assign("Renamed Spider");
    type->properties.mass = 77.0f;
    ActorMessages messages;
    ASSERT_TRUE(type->SaveToFile()) << messages.All();

    // Both the type records and the loaded databases are dropped. Otherwise the second Load could
    // be answered from memory and would prove nothing about the saved file. From here on only the
    // new pointer is used.
    ActorTypeRegistry::Global().Clear();
    DataManager::GetFrameworkInstance()->ReleaseAll();
    ActorType* again = Load(kSpider);
    EXPECT_STREQ(again->displayName.CStr(), "Renamed Spider");
    EXPECT_EQ(again->properties.mass, 77.0f);
    EXPECT_EQ(again->properties.flags, (uint32_t)(ACTOR_FLAG_SOLID | ACTOR_FLAG_FRIEND_OR_FOE));
    EXPECT_NEAR(again->shadowAngle, kPi / 2, 1e-6);
    EXPECT_EQ(again->ai->parameters.GetFloat("aggro", 0.0f), 42.0f);
    ASSERT_EQ(again->properties.behaviors.Count(), 1);
    EXPECT_EQ(again->properties.behaviors[0]->parameters.GetFloat("speed", 0.0f), 3.5f);
    // The speed comes from the saved node and the two events from the template, since saving
    // leaves out what equals the template. Both must come together again on reading.
    EXPECT_EQ(again->FindAnimation("walk")->playbackSpeed, 2.0f);
    EXPECT_EQ(again->FindAnimation("walk")->events.Count(), 2);
    EXPECT_EQ(again->props.Count(), 1);
    EXPECT_EQ(again->collider.radius_xy, 30.0f);
    EXPECT_EQ(ReadFixture(kSpider).find("Renamed"), std::string::npos) << "the fixture itself is untouched";
}

// A type file that cannot be read is never written over: what it holds is not known, and the whole type
// written in its place (its defaults, once its file failed to load) would lose it.
TEST_F(ActorTypeTest, SavingOverAFileThatCannotBeReadIsRefusedAndLeavesItAsItIs)
{
    const std::string whole = ReadFixture(kSpider);
    // Three ways to be unreadable: text cut off at half its length, well-formed XML without a
    // needed array, and no text at all.
    const std::string damages[] = {
        whole.substr(0, whole.size() / 2) + " <broken", // an edit by hand left half done
        "<?xml version=\"1.0\"?>\n<root>\n<array id=\"INFO\"/>\n</root>\n", // no ATTRIBUTES
        "",                                                                   // empty
    };
    for (const std::string& damaged : damages)
    {
        SCOPED_TRACE(damaged.substr(0, 40));
        CopyToDocs(kSpider);
        // The load comes before the damage, so the type in memory is whole. The refusal therefore
        // has to come from looking at the file again when saving.
        ActorType* type = Load(kSpider);
        const std::string native = CV_ConvertStaticPathToNativeOSPath((std::string("docs://") + kSpider).c_str()).CStr();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before SaveToFile looks at it. Binary mode, here and in the read below, keeps
        // line ends as they are for an exact comparison.
        std::ofstream(native, std::ios::binary) << damaged;
        type->properties.mass = 77.0f;
        ActorMessages messages;
        EXPECT_FALSE(type->SaveToFile());
        std::ifstream in(native, std::ios::binary);
        std::stringstream now;
        now << in.rdbuf();
        EXPECT_EQ(now.str(), damaged);
        EXPECT_NE(messages.All().find("cannot be read; it is not written over"), std::string::npos)
            << messages.All();
        // Without this the next pass would get the record from this one, with its changed mass,
        // instead of loading the restored copy.
        ActorTypeRegistry::Global().Clear();
        DataManager::GetFrameworkInstance()->ReleaseAll();
    }
}

TEST_F(ActorTypeTest, CopiesAreDeep)
{
    ActorType* source = Load(kSpider);
    ActorType copy("actors/test/copy.xml");
    // Copies the content but not the identity: the copy keeps its own name and a use count of 0
    // although the source has one use.
    copy.CopyFrom(*source);
    EXPECT_STREQ(copy.GetName(), "actors/test/copy.xml");
    EXPECT_EQ(copy.GetUseCount(), 0);
    ASSERT_EQ(copy.properties.behaviors.Count(), 1);
    EXPECT_NE(copy.properties.behaviors[0], source->properties.behaviors[0]);
    ASSERT_NE(copy.properties.customKeyValues, nullptr);
    EXPECT_NE(copy.properties.customKeyValues, source->properties.customKeyValues);
    EXPECT_NE(copy.ai, source->ai);
    EXPECT_EQ(copy.ai->parameters.GetFloat("aggro", 0.0f), 42.0f);
    EXPECT_EQ(copy.animations.Count(), 3);
    EXPECT_NE(copy.animations[0], source->animations[0]);
    EXPECT_EQ(copy.FindAnimation("walk")->events.Count(), 2);
    EXPECT_EQ(copy.collider.kind, COLLIDER_KIND_CYLINDER);
    // The renderer is the exception to the deep copy: both types point to the same one, while
    // brain, behaviours, custom values and animations are separate objects.
    EXPECT_EQ(copy.renderer, source->renderer);
}

TEST(ActorFlagsTest, NamesParseAndFormat)
{
    // Names must match exactly. In "solid,STATIC ,BOGUS,," nothing counts: the case is wrong, a
    // space trails the name, the name is unknown, and the last items are empty. Formatting follows
    // the order of the flag table and not that of the text, so "SOLID,STATIC" comes back as
    // "STATIC,SOLID".
    struct Case
    {
        const char* text;
        uint32_t flags;
        const char* formatted;
    } cases[] = {
        {nullptr, 0, ""},
        {"", 0, ""},
        {"STATIC,SOLID", ACTOR_FLAG_STATIC | ACTOR_FLAG_SOLID, "STATIC,SOLID"},
        {"SOLID,STATIC", ACTOR_FLAG_STATIC | ACTOR_FLAG_SOLID, "STATIC,SOLID"},
        {"solid,STATIC ,BOGUS,,", 0, ""},
        {"NO_MOMENTUM_FROM_COLLISIONS,PROP", ACTOR_FLAG_NO_MOMENTUM_FROM_COLLISIONS | ACTOR_FLAG_PROP,
         "PROP,NO_MOMENTUM_FROM_COLLISIONS"},
    };
    for (const Case& c : cases)
    {
        // A null pointer must not be streamed as text, so the message replaces it with a word.
        EXPECT_EQ(ParseActorFlags(c.text), c.flags) << (c.text ? c.text : "null");
        EXPECT_STREQ(FormatActorFlags(c.flags).CStr(), c.formatted);
    }
    EXPECT_STREQ(FormatActorFlags((1u << 8) | (1u << 16) | ACTOR_FLAG_DOOR).CStr(), "DOOR") << "unnamed bits";
    // An item far longer than any flag name must be skipped as a whole, without hiding the WALL
    // that follows it.
    std::string longItem(600, 'A');
    EXPECT_EQ(ParseActorFlags((longItem + ",WALL").c_str()), (uint32_t)ACTOR_FLAG_WALL);
}

TEST(ActorTypeNamesTest, DefaultDisplayNames)
{
    // The folder and everything from the extension on are dropped, hyphens turn into spaces and
    // words get a capital. For "boss-2b-.xml" that gives "Boss 2b": the last hyphen leaves no
    // trailing space, and a word that starts with a digit stays as it is. A path with no stem
    // gives "Unnamed".
    struct Case
    {
        const char* path;
        const char* name;
    } cases[] = {
        {"actors/monsters/big-spider.xml", "Big Spider"},
        {"crate.xml", "Crate"},
        {"actors/x/.xml", "Unnamed"},
        {"actors/x/boss-2b-.xml", "Boss 2b"},
        {"actors/x/Already-Upper.xml.xml", "Already Upper"},
    };
    for (const Case& c : cases)
    {
        // A record can stand outside the registry. The name is made from the path alone, so none
        // of these files has to exist.
        ActorType type(c.path);
        EXPECT_STREQ(type.GetDefaultDisplayName().CStr(), c.name) << c.path;
    }
}

TEST_F(ActorTypeTest, KeyValuesNameActorTypes)
{
    Actors_InstallStageServices();
    KeyValueStore store;
    // Starts without a type; setting the string then looks the path up in the registry and loads
    // it.
    KeyValueActorType* value = store.SetActorType("projectile", nullptr);
    value->SetValueFromString(kCrate);
    ASSERT_NE(value->value, nullptr);
    EXPECT_EQ(value->value, ActorTypeRegistry::Global().Find(kCrate));
    EXPECT_EQ(value->value->GetLoadState(), ACTOR_TYPE_DONE) << "named types are loaded";
    EXPECT_STREQ(value->GetValueAsString().CStr(), kCrate);
    // The hook, the kind class and the stage services are global and would outlive this test, so
    // they are cleared for the tests after it.
    CVI_KeyValue_SetResourceHooks(KEY_VALUE_RESOURCE_ACTOR_TYPE, nullptr);
    StageObjectPool::SetKindClass(SO_KIND_ACTOR, nullptr);
    SetStageActorServices(nullptr);
    SetActiveStageListener(nullptr);
}

// The entry's length: skeletal, then a bitmap sequence (A before B) that has frames, else the forced one.
TEST(ActorTypeAnimationTest, LengthComesFromTheSequenceTheSkeletonOrTheForcedValue)
{
    struct Case
    {
        float skeletal; // < 0: no skeletal animation
        int framesA;
        int framesB;
        float forced;
        float expected;
    };
    // A sequence lasts its frame count over its rate: 12 frames at 12 per second give 1.0, and 6
    // give 0.5. With a 2.0 skeleton and 12 frames the sequence wins with 1.0. A skeleton of length
    // 0 counts as no length, so the forced 0.25 is used.
    const Case cases[] = {
        {-1.0f, 0, 0, 0.75f, 0.75f}, {2.0f, 0, 0, 0.75f, 2.0f}, {-1.0f, 12, 0, 0.0f, 1.0f},
        {-1.0f, 0, 6, 0.0f, 0.5f},   {2.0f, 12, 0, 0.0f, 1.0f}, {2.0f, 0, 0, 0.0f, 2.0f},
        {0.0f, 0, 0, 0.25f, 0.25f},
    };
    for (const Case& c : cases)
    {
        cv_bitmap_t a = {};
        cv_bitmap_t b = {};
        a.frame_count = c.framesA;
        a.frame_rate = 12.0f;
        b.frame_count = c.framesB;
        b.frame_rate = 12.0f;
        ActorTypeAnimation entry;
        entry.bitmapSequenceA = c.framesA > 0 ? &a : nullptr;
        entry.bitmapSequenceB = c.framesB > 0 ? &b : nullptr;
        if (c.skeletal >= 0.0f)
        {
            entry.skeletonAnimation = new SkeletonAnimation();
            entry.skeletonAnimation->duration = c.skeletal;
        }
        entry.forcedLength = c.forced;
        entry.Resolve(nullptr);
        EXPECT_FLOAT_EQ(entry.length, c.expected) << c.skeletal << " " << c.framesA << " " << c.framesB;
        // The bitmaps live on this stack frame and do not belong to the entry, so they are
        // detached before the entry is destroyed at the end of the pass.
        entry.bitmapSequenceA = nullptr;
        entry.bitmapSequenceB = nullptr;
    }
}

namespace
{
// A brain whose type load stops inside the parse until the gate opens: the type stays half-parsed on the
// loading thread for as long as a test needs.
std::atomic<bool> g_gateOpen{true};
std::atomic<bool> g_gateReached{false};

class GateBrain : public TestBrain
{
  public:
    GateBrain() : TestBrain("GateBrain") {}
    // Types get clones, so the clone must be a GateBrain too; a plain TestBrain would not stop at
    // the gate.
    ActorAI* Clone() const override
    {
        GateBrain* clone = new GateBrain();
        CopyBaseTo(clone);
        return clone;
    }
    void OnActorTypeLoaded(ActorType*) override
    {
        // Set before the wait begins, so that SetUp can tell that the load is now held inside the
        // parse.
        g_gateReached = true;
        while (!g_gateOpen)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
};

const char* kGated = "actors/test/gated.xml";

// Starts each test with a load already stuck on another thread, and makes sure that thread has
// ended before the shared state is torn down.
class ActorTypeLoadingThreadTest : public ActorTypeFixture
{
  protected:
    void SetUp() override
    {
        ActorTypeFixture::SetUp();
        ActorAIRegistry::Global().Register(new GateBrain());
        ActorAIRegistry::Global().InitializePrototypes();
        // Both flags are set before the thread starts. Otherwise the load could pass a gate still
        // open, or SetUp could take an old "reached" for a new one.
        g_gateOpen = false;
        g_gateReached = false;
        loader = std::thread([] { ActorTypeRegistry::Global().GetActorType(kGated, true); });
        // Waits for about five seconds at least, then gives up, so a load that never gets to the
        // brain fails the test instead of hanging it.
        for (int i = 0; i < 5000 && !g_gateReached; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(g_gateReached) << "the load never reached the brain";
    }
    void TearDown() override
    {
        // The gate opens before the join, since the loader cannot finish while it is closed. This
        // also matters after a failed check, because the framework still runs TearDown then.
        g_gateOpen = true;
        // One test joins the loader itself, and joining a thread twice is an error.
        if (loader.joinable())
        {
            loader.join();
        }
        ActorType_SetLoadWaitMilliseconds(0);
        ActorTypeFixture::TearDown();
    }
    std::thread loader;
};

} // namespace

// Every way of getting a type waits for the load another thread is running; none hands the type out
// half-parsed.
TEST_F(ActorTypeLoadingThreadTest, UsersWaitForALoadOnAnotherThread)
{
    struct Case
    {
        const char* name;
        ActorType* (*get)();
    };
    const Case cases[] = {
        {"GetActorType", [] { return ActorTypeRegistry::Global().GetActorType(kGated, true); }},
        {"Acquire",
         []
         {
             ActorType* type = ActorTypeRegistry::Global().Find(kGated);
             return type->Acquire() ? type : nullptr;
         }},
    };
    std::atomic<uint32_t> seen[2];
    std::atomic<bool> usable[2];
    std::vector<std::thread> users;
    for (int i = 0; i < 2; ++i)
    {
        // The index is copied, since the loop changes it while the threads run. The rest is
        // captured by reference and outlives the threads, which are joined below.
        users.emplace_back(
            [&, i]
            {
                ActorType* type = cases[i].get();
                // 99 stands for "no type returned", so a failed get cannot be mistaken for a load
                // state.
                seen[i] = type != nullptr ? type->GetLoadState() : 99u;
                usable[i] = type != nullptr && type->IsUsable();
            });
    }
    // Lookups meanwhile neither wait nor disturb the load.
    EXPECT_NE(ActorTypeRegistry::Global().Find(kGated), nullptr);
    EXPECT_NE(ActorTypeRegistry::Global().FindOrCreate("actors/test/crate.xml"), nullptr);
    // Gives the users time to start waiting. One that comes later finds the type done, which meets
    // the same checks.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    g_gateOpen = true;
    for (std::thread& user : users)
    {
        user.join();
    }
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(seen[i].load(), (uint32_t)ACTOR_TYPE_DONE) << cases[i].name;
        EXPECT_TRUE(usable[i].load()) << cases[i].name;
    }
    // The loader's GetActorType took the first use and Acquire the second. The other GetActorType
    // found the type in use and added none.
    EXPECT_EQ(ActorTypeRegistry::Global().Find(kGated)->GetUseCount(), 2);
}

TEST_F(ActorTypeLoadingThreadTest, AWaitThatOutlastsItsLimitFailsWithAReport)
{
    // The gate stays closed during both attempts below, so each must run into this limit. Two
    // attempts give the two reports counted further down.
    ActorType_SetLoadWaitMilliseconds(20);
    ActorMessages messages;
    ActorType* type = ActorTypeRegistry::Global().Find(kGated);
    EXPECT_EQ(ActorTypeRegistry::Global().GetActorType(kGated, true), nullptr);
    EXPECT_FALSE(type->Acquire());
    // The single use is the loader's, counted although its parse has not ended yet.
    EXPECT_EQ(type->GetUseCount(), 1) << "a failed acquisition adds no use";
    EXPECT_EQ(
        messages.Count("Actor type 'actors/test/gated.xml' is still loading on another thread after 20 ms."),
        2)
        << messages.All();
    g_gateOpen = true;
    // Joined here so that the state is read after the load has ended; TearDown then finds nothing
    // to join.
    loader.join();
    EXPECT_EQ(type->GetLoadState(), ACTOR_TYPE_DONE);
    // A wait that ran out leaves no mark on the type: once the load is done, the same call
    // succeeds.
    EXPECT_TRUE(type->Acquire());
}
