// The shared model registry: sharing by path, reference counts, reloads into the same record.
#include <atomic>
#include <chrono>
#include <thread>

#include "ModelTestSupport.h"
#include "content/ModelManager.h"
#include "cv/Threading.h"

namespace
{
// Runs the shared registry against a one-triangle model that SetUp saves to a temporary folder;
// the model built in memory is gone when SetUp returns, so tests see only what the registry loads.
// The registry is a singleton that outlives the fixture, so TearDown frees its models and the
// absolute counts in the next test start from nothing. Results are read from the record itself
// (reference and surface counts) and from captured messages. The last two tests add threads, one
// of them holding the registry's named mutex.
class ModelManagerTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        manager = ModelManager::GetInstance();
        Model model;
        ModelSurfaceMaterial* m = new ModelSurfaceMaterial();
        m->name = "m";
        model.AddMaterial(m);
        model.AddSurface(MakeSurface({0, 0, 0, 1, 0, 0, 0, 1, 0}, {0, 1, 2}));
        path = dir.File("crate.model");
        ASSERT_TRUE(model.SaveToContainer(path.c_str()));
    }
    void TearDown() override { manager->FreeAllModels(); }
    TempDir dir;
    ModelMessages messages;
    ModelManager* manager = nullptr;
    std::string path;
};
} // namespace

TEST_F(ModelManagerTest, SamePathSharesOneRecord)
{
    Model* a = manager->GetModel(path.c_str());
    Model* b = manager->GetModel(path.c_str());
    ASSERT_EQ(a, b);
    EXPECT_EQ(a->referenceCount, 2);
    EXPECT_EQ(a->surfaces.Count(), 1);
    EXPECT_EQ(messages.Count("Model Container"), 1); // loaded once
    // Of the two references the first release leaves one, so the surface stays. The second empties
    // the record but does not delete it, which is why a can still be read afterwards.
    manager->ReleaseModel(a);
    EXPECT_EQ(a->surfaces.Count(), 1);
    manager->ReleaseModel(a);
    EXPECT_EQ(a->surfaces.Count(), 0);
    EXPECT_EQ(messages.Count("Freeing model"), 1);
    // A release at count 0 is reported and the count does not go below 0.
    manager->ReleaseModel(a);
    EXPECT_TRUE(messages.Has("trying to release model with reference count 0.", 1));
    EXPECT_EQ(a->referenceCount, 0);

    Model* again = manager->GetModel(path.c_str());
    EXPECT_EQ(again, a); // reloaded in place
    EXPECT_EQ(again->surfaces.Count(), 1);
    EXPECT_EQ(manager->GetNumberOfModels(), 1);
}

TEST_F(ModelManagerTest, MissingFileStillCountsItsReference)
{
    // A record with count 1 comes back even though nothing was loaded, so a caller can pair this
    // call with ReleaseModel as usual.
    Model* m = manager->GetModel(dir.File("none.model").c_str());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->surfaces.Count(), 0);
    EXPECT_EQ(m->referenceCount, 1);
    EXPECT_TRUE(messages.Has("not found.", 1));
}

TEST_F(ModelManagerTest, FoundRecordLoadsOnAcquire)
{
    // Finding neither loads nor counts; AcquireModel below does both, and hands a null model
    // straight back.
    Model* m = manager->FindOrCreateModel(path.c_str());
    EXPECT_EQ(m->referenceCount, 0);
    EXPECT_EQ(m->surfaces.Count(), 0);
    EXPECT_EQ(manager->FindOrCreateModel(path.c_str()), m);
    EXPECT_EQ(manager->AcquireModel(m), m);
    EXPECT_EQ(m->referenceCount, 1);
    EXPECT_EQ(m->surfaces.Count(), 1);
    EXPECT_EQ(manager->AcquireModel(nullptr), nullptr);
}

TEST_F(ModelManagerTest, ReloadKeepsTheCount)
{
    Model* m = manager->GetModel(path.c_str());
    // The surface count stays 1, so the reload replaces the old surface and does not append a
    // second one.
    manager->ReloadModel(m);
    EXPECT_EQ(m->referenceCount, 1);
    EXPECT_EQ(m->surfaces.Count(), 1);
}

TEST_F(ModelManagerTest, ThreadsShareOneLoadedModel)
{
    CVI_InitThreading();
    Model* seen[4] = {};
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
    {
        // The index is captured by value because the loop changes it; each thread then writes only
        // its own element of seen, which needs no lock.
        threads.emplace_back([&, i] { seen[i] = manager->GetModel(path.c_str()); });
    }
    for (std::thread& t : threads)
    {
        t.join();
    }
    for (Model* m : seen)
    {
        EXPECT_EQ(m, seen[0]);
    }
    // A count of 4 means that no thread's increment was lost, and one surface that the record was
    // not filled twice over.
    EXPECT_EQ(seen[0]->referenceCount, 4);
    EXPECT_EQ(seen[0]->surfaces.Count(), 1);
}

// A reload and the final free wait for a thread that holds "MODELMAN" (a loader filling a model), so neither
// empties a model under it.
TEST_F(ModelManagerTest, ReloadAndFreeAllWaitForTheModelLock)
{
    CVI_InitThreading();
    Model* m = manager->GetModel(path.c_str());
    ASSERT_EQ(m->surfaces.Count(), 1);
    struct Case
    {
        const char* what;
        void (*run)(ModelManager*, Model*);
    };
    // FreeAllModels has to come last: the reload still needs m in the registry, and the final
    // check expects no models left.
    const Case cases[] = {
        {"ReloadModel", [](ModelManager* mm, Model* model) { mm->ReloadModel(model); }},
        {"FreeAllModels", [](ModelManager* mm, Model*) { mm->FreeAllModels(); }},
    };
    for (const Case& c : cases)
    {
        std::atomic<bool> done{false};
        cv_mutex_t* mutex = CV_Threading_GetMutex("MODELMAN");
        CV_Threading_LockMutex(mutex);
        int freesBefore = messages.Count("Freeing model");
        std::thread other(
            [&]
            {
                c.run(manager, m);
                done = true;
            });
        // Gives the other thread time to reach the lock. If it starts late, the checks below prove
        // less but do not fail. They are EXPECTs, so the unlock and the join are reached even when
        // one fails.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_FALSE(done.load()) << c.what << " ran while another thread held the model lock";
        EXPECT_EQ(messages.Count("Freeing model"), freesBefore) << c.what;
        CV_Threading_UnlockMutex(mutex);
        other.join();
        EXPECT_TRUE(done.load()) << c.what;
    }
    EXPECT_EQ(manager->GetNumberOfModels(), 0);
}
