// Helpers of the stage tests: message capture, a stand-in actor class with its services, and a fixture
// that builds the pools and a stage.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "world/Stage.h"
#include "world/StageLog.h"
#include "world/StageObjectPool.h"
#include "world/StageServices.h"

// Construction registers this object as the target of the report hook and destruction clears the
// hook, so lines holds what was reported in between, in order of arrival. The hook keeps the
// object's address, so it must not move while it listens. The destructor sets null and does not
// bring back a hook that was set before.
class StageMessages
{
  public:
    StageMessages() { Stage_SetReportHook(&StageMessages::Hook, this); }
    ~StageMessages() { Stage_SetReportHook(nullptr, nullptr); }

    struct Line
    {
        int severity;
        std::string text;
    };
    std::vector<Line> lines;

    // Counts lines, not occurrences: a line that holds the part twice adds 1.
    int Count(const std::string& part) const
    {
        int n = 0;
        for (const Line& l : lines)
        {
            n += l.text.find(part) != std::string::npos ? 1 : 0;
        }
        return n;
    }
    // Unlike Count, this needs the whole text to match, and the severity with it.
    bool Has(const std::string& text, int severity) const
    {
        for (const Line& l : lines)
        {
            if (l.severity == severity && l.text == text)
            {
                return true;
            }
        }
        return false;
    }
    // Lines of negative severity stay in lines but do not count as reports.
    int Reports() const
    {
        int n = 0;
        for (const Line& l : lines)
        {
            n += l.severity >= 0 ? 1 : 0;
        }
        return n;
    }

  private:
    // Static so that it can serve as a plain function pointer; user is the this pointer that the
    // constructor registered. The text is copied into a std::string, so the reporter's buffer may
    // go after the call.
    static void Hook(int severity, const char* text, void* user)
    {
        ((StageMessages*)user)->lines.push_back({severity, text});
    }
};

// Stands in for the actor layer's SOActor.
class TestActor : public StageObject
{
  public:
    TestActor() { kind = SO_KIND_ACTOR; }
    // childActors holds plain pointers, so clearing it drops the links and leaves the children
    // themselves alone.
    void Reset() override
    {
        StageObject::Reset();
        type = nullptr;
        dying = false;
        flags = 0;
        childActors.clear();
        queue.clear();
    }

    void SetPaused(bool paused) override { pausedSeen = paused; }

    ActorType* type = nullptr;
    bool pausedSeen = false;
    bool dying = false;
    uint32_t flags = 0;
    std::vector<StageObject*> childActors;
    std::vector<StageMessage> queue;
};

// Actor types are opaque to the stage: tests use addresses of these as types.
struct TestActorType
{
    bool usable = true;
    bool loaded = true;
    // AcquireType copies this into loaded, so false gives a type that is acquired with success and
    // still not loaded.
    bool loadsOnAcquire = true;
    // Acquires less releases: 0 means that the calls balance.
    int acquired = 0;
};

class TestActorServices : public StageActorServices
{
  public:
    // Drops const along with the downcast and checks nothing, so the object must really be a
    // TestActor.
    static TestActor* A(const StageObject* o) { return (TestActor*)static_cast<const TestActor*>(o); }
    static TestActorType* T(ActorType* t) { return reinterpret_cast<TestActorType*>(t); }

    bool HasActorType(const StageObject* actor) override { return A(actor)->type != nullptr; }
    ActorType* GetActorType(const StageObject* actor) override { return A(actor)->type; }
    bool IsTypeUsable(ActorType* type) override { return T(type)->usable; }
    bool IsTypeLoaded(ActorType* type) override { return T(type)->loaded; }
    bool AcquireType(ActorType* type) override
    {
        T(type)->acquired++;
        T(type)->loaded = T(type)->loadsOnAcquire;
        return true;
    }
    void ReleaseType(ActorType* type) override { T(type)->acquired--; }
    // The mode goes to a list shared by the actors, in call order; the stage and the position are
    // ignored.
    void Setup(StageObject* actor, ActorType* type, Stage*, const Vector3&, int mode, float angle) override
    {
        A(actor)->type = type;
        A(actor)->transform.angles.z = angle;
        setupModes.push_back(mode);
    }
    void SetAwake(StageObject*, uint32_t) override { ++awakened; }
    uint32_t GetFlags(const StageObject* actor) override { return A(actor)->flags; }
    // The name is kept as text so that a test can still read it once the object is gone.
    void OnRemoved(StageObject* actor) override { removed.push_back(actor->GetName()); }
    bool IsDying(const StageObject* actor) override { return A(actor)->dying; }
    int GetNumberOfChildActors(const StageObject* actor) override
    {
        return (int)A(actor)->childActors.size();
    }
    // The index is not checked: it must lie between 0 and GetNumberOfChildActors - 1.
    StageObject* GetChildActor(const StageObject* actor, int index) override
    {
        return A(actor)->childActors[index];
    }
    // The message is copied onto the actor, while queuedOn keeps the order of delivery across
    // actors.
    void QueueMessage(StageObject* actor, const StageMessage& message) override
    {
        A(actor)->queue.push_back(message);
        queuedOn.push_back(actor->GetName());
    }

    std::vector<int> setupModes;
    int awakened = 0;
    std::vector<std::string> removed;
    std::vector<std::string> queuedOn;
};

class TestStageServices : public StageServices
{
  public:
    void FileObject(Stage*, StageObject* object) override
    {
        // Any non-null entry marks the object as filed.
        object->spatialDatabaseEntry = reinterpret_cast<SpatialDatabaseEntry*>(object);
        ++filed;
    }
    void UnfileObject(Stage*, StageObject* object) override
    {
        object->spatialDatabaseEntry = nullptr;
        ++unfiled;
    }
    bool LoadStageFile(Stage*, const char* path) override
    {
        loadedFiles.push_back(path);
        return true;
    }
    bool ExecStageScript(Stage*, const char* path) override
    {
        scripts.push_back(path);
        return true;
    }
    bool LoadLevel(const char* stageName) override
    {
        levels.push_back(stageName);
        return true;
    }

    int filed = 0;
    int unfiled = 0;
    std::vector<std::string> loadedFiles;
    std::vector<std::string> scripts;
    std::vector<std::string> levels;
};

class StageFixture : public ::testing::Test
{
  protected:
    // The actor class and the pool sizes are in place before Init runs, and the services before a
    // test can create anything. Kind 0 is skipped and gets no size.
    void SetUp() override
    {
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, &MakeStageObjectBlock<TestActor>);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, kind == SO_KIND_ACTOR ? ActorPoolSize() : 64);
        }
        StageObjectPool::Global()->Init();
        SetStageActorServices(&actors);
        SetStageServices(&services);
        SetCurrentStage(&stage);
    }
    // The pool settings are shared by the whole process, so the default sizes and the actor class
    // are put back for the tests that follow.
    void TearDown() override
    {
        // Listeners of a test live on its stack.
        SetActiveStageListener(nullptr);
        stage.Free();
        SetCurrentStage(nullptr);
        // Objects give back what they took from the services (marker colliders) before these go.
        StageObjectPool::Global()->Destroy();
        SetStageActorServices(nullptr);
        SetStageServices(nullptr);
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            StageObjectPool::SetSize(kind, StageObjectPool::GetDefaultSize(kind));
        }
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, nullptr);
    }
    // Read during SetUp, so a derived fixture can ask for a small pool, for example to run out of
    // actors.
    virtual int ActorPoolSize() { return 64; }

    // The fixture owns the type. Growing the vector moves the unique_ptrs and not what they point
    // to, so addresses handed out earlier stay good.
    ActorType* NewType()
    {
        types.emplace_back(new TestActorType());
        return reinterpret_cast<ActorType*>(types.back().get());
    }
    // Gives the actor a type of its own. The name is set after creation, so services called during
    // creation do not see it yet. Returns null when the stage creates no actor.
    TestActor* CreateActor(const char* name, const Vector3& position = Vector3{})
    {
        TestActor* actor = static_cast<TestActor*>(stage.CreateActor(NewType(), position, true, 0.0f));
        if (actor != nullptr)
        {
            actor->SetName(name);
        }
        return actor;
    }

    TestActorServices actors;
    TestStageServices services;
    Stage stage;
    std::vector<std::unique_ptr<TestActorType>> types;
};
