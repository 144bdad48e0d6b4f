// Effect files and detail levels, and the registry that shares effects by file name.
#include <thread>

#include "ParticleTestSupport.h"
#include "content/ParticleSystem.h"

namespace
{
// Gives two components: the first has 8 particles, and the second is of another class and keeps
// the default of 1. The tests use the first to tell lists apart and the count of 2 to see that
// whole lists are handled.
const char* const kDefault =
    "<array id=\"DEFAULT\"><node number_of_particles=\"8\" /><node class=\"MODEL\" /></array>\n";
const char* const kMedium = "<array id=\"MEDIUM\"><node number_of_particles=\"4\" /></array>\n";
const char* const kLow = "<array id=\"LOW\"><node number_of_particles=\"2\" /></array>\n";

// Reads only the first component and only the lower end of its range. A null list and an empty one
// both give -1, which no effect written here uses as a count.
int Particles(const ParticleComponentList* list)
{
    return list && list->count ? (*list)[0]->numberOfParticles->minimum : -1;
}
} // namespace

TEST_F(ParticleFixture, DetailLevelSelection)
{
    struct Case
    {
        const char* arrays;
        int level;
        int expected; // number_of_particles of the chosen list's first component, -1 for none
        bool derived;
    };
    // Level 0 is DEFAULT, 1 is MEDIUM and 2 is LOW. From DEFAULT alone, 8 particles become 4 at
    // level 1 and 1 at level 2, in derived lists. Without DEFAULT, LOW falls back to MEDIUM's own
    // list, which is not derived. The search never goes to a lower level: DEFAULT finds nothing in
    // a file with only MEDIUM and LOW, nor does MEDIUM in one with only LOW.
    const Case cases[] = {
        {kDefault, 0, 8, false},
        {kDefault, 1, 4, true},
        {kDefault, 2, 1, true},
        {"<array id=\"MEDIUM\"><node number_of_particles=\"4\" /></array><array id=\"LOW\"><node "
         "number_of_particles=\"2\" /></array>",
         0, -1, false},
        {kMedium, 1, 4, false},
        {kMedium, 2, 4, false},
        {kLow, 1, -1, false},
        {"", 0, -1, false},
    };
    int index = 0;
    for (const Case& k : cases)
    {
        SCOPED_TRACE(index);
        // Each case needs its own file name, since the manager shares effects by name and would
        // otherwise return the effect of an earlier case.
        std::string path = WriteEffect("e" + std::to_string(index++) + ".xml", k.arrays);
        ParticleEffect* effect = ParticleEffectManager::GetInstance()->GetEffect(path.c_str());
        ASSERT_NE(effect, nullptr);
        ParticleComponentList* list = effect->ChooseList(k.level);
        EXPECT_EQ(Particles(list), k.expected);
        if (list && list->count)
        {
            EXPECT_EQ((*list)[0]->is_derived, k.derived);
        }
    }
}

TEST_F(ParticleFixture, DerivedListIsMadeOnceAndNeverSaved)
{
    std::string path = WriteEffect("fire.xml", kDefault);
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->GetEffect(path.c_str());
    ParticleComponentList* medium = effect->ChooseList(1);
    ASSERT_NE(medium, nullptr);
    ASSERT_EQ(medium->count, 2);
    // The derived list is a separate object, so lowering its counts leaves the DEFAULT list alone.
    // It is stored in the effect's slot, and the second call returns it instead of building
    // another.
    EXPECT_NE(medium, effect->lists[0]);
    EXPECT_EQ(effect->ChooseList(1), medium);
    EXPECT_EQ(effect->lists[1], medium);

    std::string saved = temp.File("fire-saved.xml");
    ASSERT_TRUE(effect->Save(saved.c_str()));
    DataManager::GetFrameworkInstance()->ReleaseAll();
    DMDatabase database;
    ASSERT_TRUE(database.Load(saved.c_str()));
    // Two slots are filled at the time of the save, but only DEFAULT reaches the file. If the
    // derived list were saved, the next load would take it for a hand-made MEDIUM level that no
    // longer follows DEFAULT.
    ASSERT_EQ(database.GetNumberOfArrays(), 1);
    EXPECT_STREQ(database.GetArrayByIndex(0)->GetId(), "DEFAULT");
    EXPECT_EQ(database.GetArrayByIndex(0)->GetNumberOfNodes(), 2);
}

TEST_F(ParticleFixture, InvalidAndRepeatedDetailLevels)
{
    // The file has four arrays: a valid DEFAULT, an unknown level, a second DEFAULT and one with
    // no id, which is reported as an empty level name.
    std::string path = WriteEffect(
        "odd.xml", std::string(kDefault) + "<array id=\"HIGH\"><node /></array>"
                                           "<array id=\"DEFAULT\"><node number_of_particles=\"3\" /></array>"
                                           "<array><node /></array>");
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->GetEffect(path.c_str());
    EXPECT_EQ(messages.Count("Effect file file '" + path + "': invalid detail level 'HIGH'."), 1);
    EXPECT_EQ(messages.Count("invalid detail level ''."), 1);
    ASSERT_NE(effect->lists[0], nullptr);
    // The second DEFAULT replaces the first and is not added to it: one component with 3
    // particles, rather than three components starting with 8.
    EXPECT_EQ(effect->lists[0]->count, 1);
    EXPECT_EQ(Particles(effect->lists[0]), 3);
    EXPECT_EQ(effect->lists[1], nullptr);
    EXPECT_EQ(effect->lists[2], nullptr);
}

TEST_F(ParticleFixture, NewEffectSavesRequiredParametersWithDefaults)
{
    // Creating an effect reads no file; it starts with one component in DEFAULT, which is why the
    // saved file has one array with one node.
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->CreateEffect("new.xml");
    std::string saved = temp.File("new.xml");
    ASSERT_TRUE(effect->Save(saved.c_str()));
    DMDatabase database;
    ASSERT_TRUE(database.Load(saved.c_str()));
    ASSERT_EQ(database.GetNumberOfArrays(), 1);
    DMArray* array = database.GetArray("DEFAULT");
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->GetNumberOfNodes(), 1);
    DMNode* node = array->GetNodeByIndex(0);
    ParticleEffectComponent defaults;
    int required = 0;
    for (const ParticleEffectParameter* p : defaults.parameters)
    {
        SCOPED_TRACE(p->name);
        std::string text = p->ToString().CStr();
        // Repeats the rule of saving from a fresh component: class is written as BITMAP, bitmaps
        // is required but has no text and is left out, and line_length is optional and left out.
        if (p->is_required && !text.empty())
        {
            ++required;
            EXPECT_STREQ(node->GetValue(p->name), text.c_str());
        }
        else
        {
            EXPECT_EQ(node->GetValue(p->name), nullptr);
        }
    }
    // The exact total catches extra values in the node that the loop over known names would not
    // notice.
    EXPECT_EQ(node->GetNumberOfValues(), required);
    EXPECT_EQ(node->GetValue("bitmaps"), nullptr);
    EXPECT_STREQ(node->GetValue("class"), "BITMAP");
}

TEST_F(ParticleFixture, ClearDeleteAndCopyDetailLevels)
{
    std::string path = WriteEffect("levels.xml", std::string(kDefault) + kLow);
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->GetEffect(path.c_str());
    // Unlike the list ChooseList makes, this copy is not marked as derived, so it counts as a
    // level of its own and its components can be saved.
    effect->CopyDefaultToDetailLevel(1);
    ASSERT_NE(effect->lists[1], nullptr);
    EXPECT_EQ(effect->lists[1]->count, 2);
    EXPECT_FALSE((*effect->lists[1])[0]->is_derived);
    effect->DeleteDetailLevel(2);
    // A level outside 0 to 2 is ignored, so callers need not check the range first.
    effect->DeleteDetailLevel(7);
    EXPECT_EQ(effect->lists[2], nullptr);
    effect->Clear();
    for (ParticleComponentList* list : effect->lists)
    {
        EXPECT_EQ(list, nullptr);
    }
    EXPECT_EQ(effect->ChooseList(0), nullptr);
    // Reads the file again into the same effect object. The deleted LOW list comes back with its 2
    // particles, because the changes above were made only in memory.
    effect->Reload();
    EXPECT_EQ(Particles(effect->lists[0]), 8);
    EXPECT_EQ(Particles(effect->lists[2]), 2);
}

TEST_F(ParticleFixture, ManagerSharesEffectsByExactName)
{
    ParticleEffectManager* manager = ParticleEffectManager::GetInstance();
    std::string path = WriteEffect("Shared.xml", kDefault);
    ParticleEffect* a = manager->GetEffect(path.c_str());
    EXPECT_EQ(manager->GetEffect(path.c_str()), a);
    std::string other = path;
    // Only the case of one letter changes. Names are compared exactly, so this gives a second
    // effect even where the file system treats both as one file.
    other.replace(other.find("Shared"), 6, "shared");
    ParticleEffect* b = manager->GetEffect(other.c_str());
    EXPECT_NE(b, a);
    EXPECT_EQ(manager->GetNumberOfEffects(), 2);
    // A missing file still gives an effect, kept so that it is not tried again.
    ParticleEffect* missing = manager->GetEffect(temp.File("none.xml").c_str());
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->ChooseList(0), nullptr);
    EXPECT_EQ(manager->GetEffect(temp.File("none.xml").c_str()), missing);
    EXPECT_EQ(manager->GetNumberOfEffects(), 3);
    // A null name gives null and registers nothing: the count goes from 3 to 4 below through
    // CreateEffect alone.
    EXPECT_EQ(manager->GetEffect(nullptr), nullptr);
    // The editor's create never looks for an existing effect.
    EXPECT_NE(manager->CreateEffect(path.c_str()), a);
    EXPECT_EQ(manager->GetNumberOfEffects(), 4);
    // Reloading keeps the effect objects.
    manager->ReloadEffects();
    // Two effects now bear this name, and the lookup still finds the first. The pointer also
    // survives the reload, so holders of an effect need not look it up again.
    EXPECT_EQ(manager->GetEffect(path.c_str()), a);
    EXPECT_EQ(Particles(a->lists[0]), 8);
}

TEST_F(ParticleFixture, EffectsNamingEffectsShareThemAndMayNameThemselves)
{
    ParticleEffectManager* manager = ParticleEffectManager::GetInstance();
    std::string child = WriteEffect("child.xml", kLow);
    std::string self = temp.File("self.xml");
    // The names inside the file are full paths because the lookup takes them as they are, and they
    // must match the string passed to GetEffect below.
    WriteEffect("self.xml", "<array id=\"DEFAULT\"><node effect_on_death=\"" + self + "\" effect_emitted=\"" +
                                child + "\" /></array>");
    ParticleEffect* effect = manager->GetEffect(self.c_str());
    ASSERT_NE(effect->lists[0], nullptr);
    ParticleEffectComponent* c = (*effect->lists[0])[0];
    // Loading self.xml asks the manager for self.xml again. This ends only because the effect can
    // already be found while its own file is being read; registering it after the load would
    // recurse without end.
    EXPECT_EQ(c->effectOnDeath->GetEffect(), effect);
    EXPECT_EQ(c->effectEmitted->GetEffect(), manager->GetEffect(child.c_str()));
    EXPECT_EQ(c->effectEmitted->ToString(), String(child.c_str()));
    // Self and child are the only two: the reference by name and the later lookup of the child
    // share one object.
    EXPECT_EQ(manager->GetNumberOfEffects(), 2);
}

TEST_F(ParticleFixture, DetailLevelIsKeptInRange)
{
    ParticleEffectManager* manager = ParticleEffectManager::GetInstance();
    // Pairs of requested and resulting level. Values are clamped to 0 to 2, so 3 gives 2 and -1
    // gives 0.
    const int cases[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {-1, 0}, {1000000, 2}};
    for (const auto& k : cases)
    {
        manager->SetDetailLevel(k[0]);
        EXPECT_EQ(manager->GetDetailLevel(), k[1]) << k[0];
    }
    // The last case left the level at 2, so the 0 below shows that initializing resets it.
    manager->Initialize(false);
    EXPECT_EQ(manager->GetDetailLevel(), 0);
}

TEST_F(ParticleFixture, FixtureFileLoadsBothArrays)
{
    std::string fixture = std::string(CV_TEST_DATA_DIR) + "/particles/spark.xml";
    WriteBytes(temp.File("spark.xml"), ReadBytes(fixture));
    ParticleEffect* effect = ParticleEffectManager::GetInstance()->GetEffect(temp.File("spark.xml").c_str());
    ASSERT_NE(effect->lists[0], nullptr);
    ASSERT_EQ(effect->lists[0]->count, 2);
    ParticleEffectComponent* spark = (*effect->lists[0])[0];
    EXPECT_EQ(spark->numberOfParticles->ToString(), String("4;8"));
    EXPECT_EQ(spark->alphaCurve->ToString(), String("0,1;1,0"));
    EXPECT_EQ((*effect->lists[0])[1]->particleClass->value, PARTICLE_CLASS_TEXT);
    EXPECT_EQ(Particles(effect->ChooseList(2)), 1);
    // An empty log shows that each key and value of the data file was accepted, which the spot
    // checks above cannot show alone.
    EXPECT_EQ(messages.lines.size(), 0u);
}

TEST_F(ParticleFixture, EmitsUseTheManagersDetailLevel)
{
    ParticleEffectManager* manager = ParticleEffectManager::GetInstance();
    std::string path = WriteEffect("level.xml", kDefault);
    ParticleEffect* effect = manager->GetEffect(path.c_str());
    manager->SetDetailLevel(2);
    ParticleEmitInfo info;
    // The emit itself builds the list for the current level, and only that one: LOW is derived
    // straight from DEFAULT and the MEDIUM slot stays null.
    manager->EmitEffect(effect, info);
    ASSERT_NE(effect->lists[2], nullptr);
    EXPECT_TRUE((*effect->lists[2])[0]->is_derived);
    EXPECT_EQ(effect->lists[1], nullptr);
    float position[3] = {1, 2, 3};
    float angles[3] = {0, 0, 1};
    // A null effect must be ignored, so callers can spawn without checking whether they have one.
    manager->SpawnEffect(nullptr, nullptr, position, angles, 0, nullptr, true);
    // The level is read at each spawn, so a change applies to an effect that is already loaded and
    // has been emitted before.
    manager->SetDetailLevel(1);
    manager->SpawnEffect(effect, nullptr, position, angles, 0, nullptr, true);
    ASSERT_NE(effect->lists[1], nullptr);
    EXPECT_EQ(effect->lists[1]->count, 2);
}

TEST_F(ParticleFixture, DeveloperStartWritesTheHelpFile)
{
    ParticleEffectManager* manager = ParticleEffectManager::GetInstance();
    manager->SetDetailLevel(2);
    manager->Initialize(false); // no folder and not asked: nothing written, level back to DEFAULT
    EXPECT_EQ(manager->GetDetailLevel(), 0);
    ASSERT_EQ(system(("mkdir -p '" + temp.root + "/bundle/data/effects'").c_str()), 0);
    // An absent file reads as empty, so this confirms that the call with false wrote nothing. It
    // has to run before the call with true.
    EXPECT_TRUE(ReadBytes("user://effects/help.txt").empty());
    manager->Initialize(true);
    // Into the user folder: the content folder stays as it was.
    std::string help = ReadBytes("user://effects/help.txt");
    EXPECT_NE(help.find("effect_emit_time_interval"), std::string::npos);
    EXPECT_TRUE(ReadBytes("res://data/effects/help.txt").empty());
}

TEST_F(ParticleFixture, ManagerMakesAndFreesParticleSystems)
{
    ParticleEffectManager* manager = ParticleEffectManager::GetInstance();
    // Treats an absent pool as capacity 0, since a system may have no pool for a class, as with
    // text below.
    auto capacity = [](const ParticlePool* pool) { return pool != nullptr ? pool->capacity : 0; };

    // Without an effect (as actors ask), or with too short an interval: the small default pools.
    ParticleEffect* effect = manager->GetEffect(WriteEffect("Sized.xml", kDefault).c_str());
    ParticleSystem* plain = manager->CreateParticleSystem(nullptr, 1.0f);
    ParticleSystem* quick = manager->CreateParticleSystem(effect, 0.01f);
    for (ParticleSystem* system : {plain, quick})
    {
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(capacity(system->bitmapPool), 128);
        EXPECT_EQ(capacity(system->modelPool), 32);
        EXPECT_EQ(capacity(system->textPool), 0);
    }
    // With an effect and an interval: pools sized for the effect (a large enough bitmap pool is kept).
    ParticleSystem* sized = manager->CreateParticleSystem(effect, 0.5f);
    // The estimate is indexed by particle class, so 1 is bitmaps and 2 is models; slot 0 stands
    // for no single class and is not checked.
    int32_t counts[4] = {0, 0, 0, 0};
    effect->EstimatePoolCounts(counts, 0.5f);
    // The bitmap pool never drops below its default of 128, while the model pool takes the
    // estimate exactly, even when it is under 32.
    EXPECT_EQ(capacity(sized->bitmapPool), counts[1] > 128 ? counts[1] : 128);
    EXPECT_EQ(capacity(sized->modelPool), counts[2]);
    EXPECT_EQ(manager->GetNumberOfParticleSystems(), 3);

    manager->DestroyParticleSystem(quick);
    // Null is accepted and leaves the count alone.
    manager->DestroyParticleSystem(nullptr);
    EXPECT_EQ(manager->GetNumberOfParticleSystems(), 2);
    // A system made elsewhere is freed all the same and leaves the list alone.
    manager->DestroyParticleSystem(new ParticleSystem(4, 4, 4));
    EXPECT_EQ(manager->GetNumberOfParticleSystems(), 2);
    manager->DestroyParticleSystem(sized);
    manager->DestroyParticleSystem(plain);
    EXPECT_EQ(manager->GetNumberOfParticleSystems(), 0);
}

// The loader threads look effects up while the main thread does: every name gives one effect, whole.
TEST_F(ParticleFixture, EffectsAreSharedAcrossThreads)
{
    const int kNames = 40;
    std::vector<std::string> paths;
    for (int i = 0; i < kNames; ++i)
    {
        paths.push_back(WriteEffect("t" + std::to_string(i) + ".xml", kDefault));
    }
    ParticleEffectManager* manager = ParticleEffectManager::GetInstance();
    // Counted before the threads start, so that the check after the joins measures just the
    // effects they add.
    int before = manager->GetNumberOfEffects();
    // Sized in full before the threads start, with one row per thread. Each thread writes only its
    // own row, so the results need no lock.
    std::vector<std::vector<ParticleEffect*>> found(3, std::vector<ParticleEffect*>(kNames, nullptr));
    std::vector<std::thread> threads;
    for (int t = 1; t < 3; ++t)
    {
        // The thread number is captured by value, because the loop changes it while earlier
        // threads are still running.
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kNames; ++i)
                {
                    // The step sets the order. Thread 1 goes 0, 1, 2 and so on; thread 2 goes 0,
                    // 2, 4 up to 38, then wraps, as i = 20 gives 40 % 40 = 0, and asks for the
                    // even names again.
                    found[t][(i * t) % kNames] = manager->GetEffect(paths[(i * t) % kNames].c_str());
                }
            });
    }
    // The main thread runs backwards, so it meets thread 1 coming from the other end and both are
    // likely to ask for the same name at about the same time.
    for (int i = kNames - 1; i >= 0; --i)
    {
        found[0][i] = manager->GetEffect(paths[i].c_str());
    }
    for (std::thread& thread : threads)
    {
        // The joins have to come before the checks below, which read the rows the threads write.
        thread.join();
    }
    // Overlapping lookups from three threads add exactly 40 effects; a lookup and insert that were
    // not one step could register a name twice.
    EXPECT_EQ(manager->GetNumberOfEffects(), before + kNames);
    for (int i = 0; i < kNames; ++i)
    {
        ASSERT_NE(found[0][i], nullptr);
        EXPECT_EQ(found[1][i], found[0][i]);
        // The count of 8 shows that the effect was loaded from its file, not just registered under
        // its name.
        EXPECT_EQ(Particles(found[0][i]->ChooseList(0)), 8);
    }
}
