// Helpers of the actor type and actor tests: res:// on the test data with the actor fixtures, user:// in a
// fresh temporary folder, the registries filled as the framework fills them at start, and a real stage
// whose actor pool holds SOActors.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ActorsTestSupport.h"
#include "actors/collision/FriendGroups.h"
#include "actors/core/AIBehavior.h"
#include "actors/core/AIParameters.h"
#include "actors/core/ActorAI.h"
#include "actors/core/ActorStageServices.h"
#include "actors/core/SOActor.h"
#include "actors/render/ActorRenderer.h"
#include "actors/types/ActorType.h"
#include "actors/types/CommandWordTable.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "content/ModelManager.h"
#include "world/Stage.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"

namespace actortest
{
// A brain with per-actor state (so each actor gets its own clone) that records what reaches it.
class TestBrain : public ActorAI
{
  public:
    // The name is the key a test asks for; the fixture registers one brain as "TestBrain" and a
    // second, shareable one as "SharedBrain", so both ways of handing a brain to actors can be
    // tested.
    explicit TestBrain(const char* name = "TestBrain", bool shareable = false)
        : ActorAI(name), shareable(shareable)
    {
    }
    bool IsShareable() const override { return shareable; }
    // The clone takes over the settings (name, shareable, the two trigger words and what
    // CopyBaseTo carries) but not the records. Its counters start at zero and its received list is
    // empty, so a test has to read them from the actor's own brain and not from the registered
    // prototype.
    ActorAI* Clone() const override
    {
        TestBrain* clone = new TestBrain(name.CStr(), shareable);
        CopyBaseTo(clone);
        clone->releaseOnCommand = releaseOnCommand;
        clone->echoCommand = echoCommand;
        return clone;
    }
    // Gives the brain one declared parameter with a known default, 300, that tests can read back
    // or override.
    void OnRegistered() override { DeclareParameterFloat(&parameters, "aggro", 300.0f); }
    void Reset() override { ++resets; }
    void OnActorTypeLoaded(ActorType*) override { ++typeLoads; }
    void SetupActor(SOActor*, float scale) override { setupScale = scale; }
    void OnActorReleased(SOActor*) override { ++released; }
    void OnGameStart(SOActor*) override { ++gameStarts; }
    void OnStartDying(SOActor*) override { ++startDying; }
    // The comma chain bumps the counter of this object and the one of the class, then returns
    // false.
    bool OnDeath(SOActor*) override { return ++deaths, ++s_deaths, false; }
    void OnMessage(SOActor* actor, const StageMessage& message) override
    {
        // Recorded before the word is acted on, so that a word which makes the actor go away is
        // still noted, in the static as well as in this object.
        received.push_back(message.command);
        s_lastReceived = message.command;
        // Zero means that no word is set, so a message with command 0 never triggers the release.
        // An actor without a stage cannot be deleted through it and falls through to the base
        // handling.
        if (releaseOnCommand != 0 && message.command == releaseOnCommand && actor->stage != nullptr)
        {
            // Nothing may touch the actor or this brain after the delete, as an actor's own clone
            // goes with it. That is why the method returns at once and skips the base handler.
            actor->stage->DeleteStageObject(actor);
            return;
        }
        if (echoCommand != 0 && message.command == echoCommand && actor->stage != nullptr)
        {
            actor->stage->SendCommand(actor, echoCommand);
        }
        // The base class still handles each word that did not release the actor, so recording does
        // not change normal behaviour.
        ActorAI::OnMessage(actor, message);
    }

    bool shareable;
    uint16_t releaseOnCommand = 0;
    // Sends this word to its own actor each time it handles it.
    uint16_t echoCommand = 0;
    int resets = 0;
    int typeLoads = 0;
    // Starts at -1, so a test can tell a brain that was never set up from one set up with scale 0
    // or more.
    float setupScale = -1.0f;
    int released = 0;
    int gameStarts = 0;
    int startDying = 0;
    int deaths = 0;
    std::vector<uint16_t> received;
    // Across every object of the class: an actor's own clone goes with the actor.
    static inline int s_deaths = 0;
    // The last command any TestBrain received, readable after the receiving clone is gone. Like
    // s_deaths it is not reset by the class or the fixture, so a test should set it itself or
    // compare with the value from before.
    static inline uint16_t s_lastReceived = 0;
};

// A steering behaviour that is not shareable: Clone makes a new object and copies the base state
// into it, as TestWander has no fields of its own.
class TestWander : public AIBehavior
{
  public:
    TestWander() : AIBehavior("TestWander", FLAG_STEERING) {}
    bool IsShareable() const override { return false; }
    AIBehavior* Clone() const override
    {
        TestWander* clone = new TestWander();
        CopyBaseTo(clone);
        return clone;
    }
    void DeclareParameters() override { DeclareParameterFloat(&parameters, "speed", 1.0f); }
};

// Counts what the actors ask of their renderer.
class CountingRenderer : public ActorRenderer
{
  public:
    // One registered object serves all the actors that use this renderer. The hooks ignore the
    // actor argument, so counts and lists are totals over those actors.
    CountingRenderer() : ActorRenderer("Counting", ACTOR_RENDERER_KIND_BITMAP) {}
    void Update(SOActor*, float dt) override { updates.push_back(dt); }
    void OnMessage(SOActor*, const StageMessage& message) override { messages.push_back(message.command); }
    void AttachActor(SOActor*) override { ++attached; }
    void DetachActor(SOActor*) override { ++detached; }
    void UpdateLighting(SOActor*) override { ++lightings; }
    void OnActorRemoved(SOActor*) override { ++removed; }
    // A fixed radius, so size and culling results do not depend on any loaded bitmap.
    float GetBoundingRadius(const SOActor*) const override { return 50.0f; }

    // Holds the dt of each Update call in order; its size is the number of updates.
    std::vector<float> updates;
    std::vector<uint16_t> messages;
    int attached = 0;
    int detached = 0;
    int lightings = 0;
    int removed = 0;
};

class ActorTypeFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const char* base = getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp.
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/cv_actor_type_test_XXXXXX";
        std::vector<char> buffer(pattern.begin(), pattern.end());
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer that ends
        // in a zero byte; a string's characters copied through iterators do not include one.
        buffer.push_back(0);
        char* made = mkdtemp(buffer.data());
        ASSERT_NE(made, nullptr);
        root = made;
        CVI_SetBundleDirectory(CV_TEST_DATA_DIR);
        CVI_SetUserBaseDirectory(root.c_str());
        CVI_InitializeFileSystems();
        CVI_InitializeUserPaths("Developer", "Game");
        CV_File_AddSearchPath("res://", true);

        CommandWords_InternBuiltIns(CommandWordTable::Global(), g_commandWords);
        ActorAI_RegisterFrameworkAIs(&ActorAIRegistry::Global());
        // Brains and behaviours are registered before the two InitializePrototypes calls. An entry
        // registered later is not covered by them and has to be prepared by hand, as the brain
        // fixture does.
        ActorAIRegistry::Global().Register(new TestBrain());
        ActorAIRegistry::Global().Register(new TestBrain("SharedBrain", true));
        AIBehaviorRegistry::Global().Register(new TestWander());
        AIBehaviorRegistry::Global().InitializePrototypes();
        ActorAIRegistry::Global().InitializePrototypes();
        ActorRendererRegistry::Global().Register(ActorRenderer_CreateFrameworkRenderer("Default", 4));
        // The fixture keeps the pointer only to read the counts and never deletes it; do not use
        // it once TearDown has cleared the registry.
        renderer = new CountingRenderer();
        ActorRendererRegistry::Global().Register(renderer);
        LoadFriendGroups("actors/friend-groups.xml");
    }

    void TearDown() override
    {
        // The types go first, then the registries they were loaded against. In the stage fixture
        // the actors are already gone by now, because it frees the stage before calling this.
        ActorTypeRegistry::Global().Clear();
        ActorRendererRegistry::Global().Clear();
        ActorAIRegistry::Global().Clear();
        AIBehaviorRegistry::Global().Clear();
        // The words go too: a test that runs later in the same process starts from an empty table.
        CommandWordTable::Global().Clear();
        // The stored word values came from the table just cleared, so they are reset along with
        // it; the next SetUp interns them again.
        g_commandWords = CommandWords();
        ClearFriendGroups();
        // SetUp installs no task pusher; this drops one that a test may have set.
        ActorType_SetTaskPusher(nullptr);
        ModelManager::GetInstance()->FreeAllModels();
        CV_File_RemoveSearchPath("docs://");
        CV_File_RemoveSearchPath("res://");
        DataManager::GetFrameworkInstance()->ReleaseAll();
        CVI_ShutdownFileSystems();
        CVI_SetUserBaseDirectory(nullptr);
        CVI_SetBundleDirectory(nullptr);
        // googletest calls TearDown even when an ASSERT in SetUp failed. If mkdtemp failed, root
        // is still empty, and the length check keeps rm -rf from running on an empty path or on
        // one as short as "/tmp/".
        if (root.size() > 5)
        {
            std::string command = "rm -rf '" + root + "'";
            (void)!system(command.c_str());
        }
    }

    // A fixture file's text.
    static std::string ReadFixture(const std::string& name)
    {
        // Read in binary so that the bytes stay as they are on disk. A file that cannot be opened
        // gives an empty string, not a test failure.
        std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/" + name, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Copies a fixture under docs:// with the same relative path and puts docs:// first in the search.
    void CopyToDocs(const std::string& name)
    {
        std::string native = CV_ConvertStaticPathToNativeOSPath(("docs://" + name).c_str()).CStr();
        // Everything before the last slash: for "actors/a.xml" the folder that ends in "actors" is
        // created, parents included, since an ofstream does not make folders.
        std::string folder = native.substr(0, native.rfind('/'));
        std::string command = "mkdir -p '" + folder + "'";
        (void)!system(command.c_str());
        std::ofstream out(native, std::ios::binary);
        out << ReadFixture(name);
        CV_File_AddSearchPath("docs://", true);
    }

    ActorType* Load(const char* path) { return ActorTypeRegistry::Global().GetActorType(path, true); }

    std::string root;
    CountingRenderer* renderer = nullptr;
};

// A real stage with SOActors in its pool and the actor layer's services.
class ActorStageFixture : public ActorTypeFixture
{
  protected:
    void SetUp() override
    {
        ActorTypeFixture::SetUp();
        Actors_InstallStageServices();
        // Kind 0 is left out. Sixteen slots for each other kind keep the pool small, and the sizes
        // have to be set before Init builds the pool from them.
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, 16);
        }
        StageObjectPool::Global()->Init();
        // The stage is made current before Init, so code that Init runs can already find it.
        SetCurrentStage(&stage);
        ASSERT_TRUE(stage.Init(8, 8, 60, 2));
    }
    void TearDown() override
    {
        // The listener goes first so that freeing the stage does not call into a test's listener.
        SetActiveStageListener(nullptr);
        // The stage is freed while the pool still exists, and the pool is destroyed before its
        // sizes go back to the defaults for later tests.
        stage.Free();
        SetCurrentStage(nullptr);
        StageObjectPool::Global()->Destroy();
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
        }
        // Undoes the actor class and services of the pool and stage, so a later test without this
        // fixture starts from the plain state.
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, nullptr);
        SetStageActorServices(nullptr);
        ActorTypeFixture::TearDown();
    }

    SOActor* Create(ActorType* type, const Vector3& position = Vector3(), bool placed = false)
    {
        return SOActor_From(stage.CreateActor(type, position, placed, 0.0f));
    }

    Stage stage;
};
} // namespace actortest
