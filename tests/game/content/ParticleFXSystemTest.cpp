// The FX library: definitions loaded once by name, the parameter keys, chains, emitted FX, the table's
// limit, reloading, bitmap references, area bitmaps and pool estimates.
#include <cmath>
#include <thread>

#include "ParticleFXTestSupport.h"

using namespace fxtest;

namespace
{
constexpr float kPi = 3.14159265358979323846f;
}

TEST_F(FXFixture, DefinitionLoadsOnceWithDefaultGraphs)
{
    ParticleFX* fx = Define("ui/fxs/plain.lua", {{"num_parts", {3}}});
    ASSERT_NE(fx, nullptr);
    EXPECT_STREQ(fx->name, "ui/fxs/plain.lua");
    EXPECT_EQ(fx->particleCount, 3);
    EXPECT_EQ(fx->next, nullptr);
    // No alpha graph: a linear fade; the scale and trail graphs hold one key (0, 1).
    ASSERT_EQ(fx->alphaGraph.count, 2);
    // The default fade runs from 1 at birth to 0 at the end of life: 1 - 0.25 = 0.75.
    EXPECT_FLOAT_EQ(fx->alphaGraph.Evaluate(0.25f), 0.75f);
    for (const ParticleFXGraph* graph : {&fx->scaleGraph, &fx->trailAlphaGraph, &fx->trailThicknessGraph})
    {
        ASSERT_EQ(graph->count, 1);
        EXPECT_EQ(graph->keys[0].time, 0);
        EXPECT_EQ(graph->keys[0].value, 1);
    }
    // The second load finds the record by name. The same pointer comes back and the file is not
    // run again.
    EXPECT_EQ(system->LoadFX("ui/fxs/plain.lua", false, 4), fx);
    EXPECT_EQ(lua.runs.size(), 1u);
    EXPECT_EQ(messages.Count("..caching particle fx 'ui/fxs/plain.lua'"), 1);
    // A null name is answered with null by both calls, and neither makes a record.
    EXPECT_EQ(system->LoadFX(nullptr, false, 4), nullptr);
    EXPECT_EQ(system->AcquireFX(nullptr), nullptr);
}

TEST_F(FXFixture, ParameterKeysAndTheirConversions)
{
    // One value or an odd case for each key: missing values, fractions where whole numbers are
    // kept, numbers given as text and names that do not exist.
    ParticleFX* fx = Define("fx/keys", {
                                           {"alpha", {0.5}},
                                           {"orientation_from_travel_direction", {0}},
                                           {"sound_on_part_birth", {0}},
                                           {"emitter_type", {"distance"}},
                                           {"angle", {90}},
                                           {"rot_angle_rps", {180, 360}},
                                           {"move_angle_variation", {0.25}},
                                           {"num_parts", {3.9}},
                                           {"trail_max_len", {4.7, 9.2}},
                                           {"emitter_spawn_pos_in_stack", {"PREV"}},
                                           {"pos_offset_func_amplitude", {}},
                                           {"pos_offset_func_frequency", {"2.5"}},
                                           {"pos_offset_func", {"Spiral"}},
                                           {"death_func", {"NoSuchFunction"}},
                                           {"acceleration", {1, 2, 3, 4}},
                                           {"no_scale_with_fx", {}},
                                           {"color_g", {0.25, 0.5}},
                                           {"blend_mode", {"ADDITIVE"}},
                                           {"text", {"hello"}},
                                           {"die_fx", {"fx/none"}},
                                       });
    ASSERT_NE(fx, nullptr);
    // A missing maximum reads as 0; 0 is true in Lua; only "1", "true" and "TRUE" turn the birth sound on.
    EXPECT_FLOAT_EQ(fx->alpha[0], 0.5f);
    EXPECT_FLOAT_EQ(fx->alpha[1], 0.0f);
    // The value 0 switches this on because Lua treats any number as true; the birth sound below
    // reads the text of its value instead.
    EXPECT_TRUE(fx->orientationFromTravelDirection);
    EXPECT_FALSE(fx->soundAtParticleBirth);
    EXPECT_FALSE(fx->emitterTypeIsTime);
    // Angles are written in degrees and stored in radians, so 90 becomes pi / 2. The rotation
    // range is converted in the same way.
    EXPECT_NEAR(fx->rotationAngle, kPi / 2, 1e-6);
    EXPECT_NEAR(fx->rotationChange[0], kPi, 1e-6);
    EXPECT_NEAR(fx->rotationChange[1], 2 * kPi, 1e-6);
    EXPECT_FLOAT_EQ(fx->moveAngleVariation, 0.25f);
    // Fractions are cut off, not rounded: 3.9 gives 3, and the trail lengths 4.7 and 9.2 give 4
    // and 9.
    EXPECT_EQ(fx->particleCount, 3);
    EXPECT_EQ(fx->trailLength[0], 4);
    EXPECT_EQ(fx->trailLength[1], 9);
    EXPECT_EQ(fx->stackPosition, 1);
    // The key came without a value, which leaves the amplitude at 1.
    EXPECT_FLOAT_EQ(fx->motionAmplitude, 1.0f);
    // A single value fills both ends of the frequency range, unlike alpha above, where the missing
    // maximum becomes 0.
    EXPECT_FLOAT_EQ(fx->motionFrequency[0], 2.5f);
    EXPECT_FLOAT_EQ(fx->motionFrequency[1], 2.5f);
    EXPECT_NE(fx->motionFunction, nullptr);
    EXPECT_EQ(fx->motionFunction, system->FindMotionFunction("Spiral"));
    // An unknown function name leaves the pointer null, so code that runs the function has to
    // check it.
    EXPECT_EQ(fx->deathFunction, nullptr);
    EXPECT_FLOAT_EQ(fx->acceleration[3], 4.0f);
    // The key needs no value: its presence alone turns scaling off.
    EXPECT_FALSE(fx->scaleWithFX);
    EXPECT_FLOAT_EQ(fx->colorMin[1], 0.25f);
    EXPECT_FLOAT_EQ(fx->colorMax[1], 0.5f);
    EXPECT_FLOAT_EQ(fx->colorMax[0], 1.0f);
    EXPECT_EQ(fx->blendMode, 2);
    EXPECT_STREQ(fx->text, "hello");
    // Only the name is kept. A die FX that does not exist causes no message while the definition
    // loads.
    EXPECT_STREQ(fx->dieFXName.CStr(), "fx/none");
    EXPECT_TRUE(messages.lines.size() == 1) << "only the caching line is expected";
}

TEST_F(FXFixture, SmallCasesOfTheTextKeys)
{
    // The same values go to emitter_type and sound_on_part_birth, which read text differently.
    // "DiStAnCe" is recognised in any letter case, while "True" does not count as "true". Anything
    // other than distance means time, even no value.
    struct Case
    {
        std::vector<Value> values;
        bool time;
        bool birthSound;
        int stack;
    } cases[] = {
        {{}, true, false, 0},      {{"DiStAnCe"}, false, false, 0}, {{"1"}, true, true, 2},
        {{"TRUE"}, true, true, 2}, {{"true"}, true, true, 2},       {{"True"}, true, false, 2},
    };
    int i = 0;
    for (const Case& c : cases)
    {
        // Each case needs a fresh name, because a name already loaded would return the earlier
        // record without reading the new calls.
        std::string name = "fx/case" + std::to_string(i++);
        // Text other than PREV and NEXT leaves the stack position at 0.
        std::vector<Value> stack = {c.stack == 2 ? "NEXT" : "other"};
        ParticleFX* fx = Define(name, {{"emitter_type", c.values},
                                       {"sound_on_part_birth", c.values},
                                       {"emitter_spawn_pos_in_stack", stack}});
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(fx->emitterTypeIsTime, c.time) << name;
        EXPECT_EQ(fx->soundAtParticleBirth, c.birthSound) << name;
        EXPECT_EQ(fx->stackPosition, c.stack) << name;
    }
}

TEST_F(FXFixture, UnknownKeysAreReportedAndChangeNothing)
{
    // The keys after add belong to the second record. An empty key is unknown like any other, and
    // it must not stop the load.
    ParticleFX* fx = Define("fx/unknown", {{"colour_r", {0.2, 0.3}}, {"add", {}}, {"bogus", {1}}, {"", {}}});
    ASSERT_NE(fx, nullptr);
    EXPECT_FLOAT_EQ(fx->colorMin[0], 1.0f);
    EXPECT_EQ(messages.Count("WARNING: unknown fx parm 'colour_r' for 'fx/unknown'"), 1);
    // Added records are all named "&", so a warning about one of them shows that name and not the
    // file's.
    EXPECT_EQ(messages.Count("WARNING: unknown fx parm 'bogus' for '&'"), 1);
    EXPECT_EQ(messages.Count("WARNING: unknown fx parm '' for '&'"), 1);
    // Severity is checked on these warnings alone, since the log also holds the caching line.
    for (const ParticleMessages::Line& line : messages.lines)
    {
        if (line.text.find("unknown fx parm") != std::string::npos)
        {
            EXPECT_EQ(line.severity, 1);
        }
    }
}

TEST_F(FXFixture, GraphsTakeSixteenKeysInOrder)
{
    std::vector<Call> calls;
    // Twenty keys are offered to each graph, four more than fit. Key i has the value i, so the
    // value tells which keys were kept.
    for (int i = 0; i < 20; ++i)
    {
        calls.push_back({"alpha_graph", {i / 20.0, (double)i}});
        calls.push_back({"color_graph", {i / 20.0, 1, 0.5, 0.25}});
    }
    calls.push_back({"scale_graph", {0.5, 3}});
    ParticleFX* fx = Define("fx/graphs", calls);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->alphaGraph.count, 16);
    EXPECT_EQ(fx->colorGraph.count, 16);
    // Key 15 still has the value 15: the keys past the sixteenth are dropped and do not overwrite
    // the last one.
    EXPECT_FLOAT_EQ(fx->alphaGraph.keys[15].value, 15.0f);
    // One key set by the file: that key only, whatever the time.
    ASSERT_EQ(fx->scaleGraph.count, 1);
    EXPECT_FLOAT_EQ(fx->scaleGraph.Evaluate(0.9f), 3.0f);
}

TEST(ParticleFXGraph, Evaluation)
{
    // An empty graph gives 0 and a single key gives its value at any age. With three or more keys
    // the value is interpolated between neighbours, so 0.25 lies halfway from (0, 0) to (0.5, 1)
    // and gives 0.5. Past the last key, its value is kept.
    struct Case
    {
        std::vector<std::pair<float, float>> keys;
        float t;
        float expected;
    } cases[] = {
        {{}, 0.5f, 0.0f},
        {{{0.7f, 4}}, 0.1f, 4.0f},
        // Two keys: a straight line over the age whatever the key times.
        {{{0.5f, 0}, {0.6f, 10}}, 0.25f, 2.5f},
        {{{0, 0}, {0.5f, 1}, {1, 0}}, 0.25f, 0.5f},
        {{{0, 0}, {0.5f, 1}, {1, 0}}, 0.75f, 0.5f},
        {{{0, 0}, {0.5f, 1}, {1, 3}}, 1.5f, 3.0f},
        // Equal key times leave no span: the earlier key's value.
        {{{0.5f, 2}, {0.5f, 7}, {1, 0}}, 0.2f, 2.0f},
    };
    for (const Case& c : cases)
    {
        // AddKey appends after the count already in the graph, so the graph has to start zeroed.
        ParticleFXGraph graph = {};
        for (const auto& key : c.keys)
        {
            graph.AddKey(key.first, key.second);
        }
        EXPECT_FLOAT_EQ(graph.Evaluate(c.t), c.expected) << c.keys.size() << " keys at " << c.t;
    }
}

TEST_F(FXFixture, AddNewBuildsAChainOfAmpersandRecords)
{
    // Each add opens a new record at the end of the chain, and the keys that follow apply to that
    // one. The counts 1, 2 and 3 show that none lands in the wrong record.
    ParticleFX* fx = Define(
        "fx/chain", {{"num_parts", {1}}, {"add", {}}, {"num_parts", {2}}, {"add", {}}, {"num_parts", {3}}});
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->next, nullptr);
    ASSERT_NE(fx->next->next, nullptr);
    EXPECT_EQ(fx->next->next->next, nullptr);
    EXPECT_STREQ(fx->next->name, "&");
    EXPECT_STREQ(fx->next->next->name, "&");
    EXPECT_EQ(fx->next->particleCount, 2);
    EXPECT_EQ(fx->next->next->particleCount, 3);
    // Every record of the chain gets the default graphs.
    EXPECT_EQ(fx->next->next->alphaGraph.count, 2);
    EXPECT_EQ(system->GetRecordCount(), 3);
    // Outside a load the functions do nothing.
    ParticleFXScriptArgs args;
    args.count = 0;
    // Calls the registered function directly while no definition is being loaded. There is no
    // chain to extend, so the record count must stay at 3.
    lua.globals["FXAddNew"](&args);
    EXPECT_EQ(system->GetRecordCount(), 3);
}

TEST_F(FXFixture, BangNamesAndMissingFiles)
{
    // A name beginning with "!" makes a record with default values without running a script, which
    // the empty run list confirms.
    ParticleFX* empty = system->AcquireFX("!placeholder");
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(lua.runs.empty());
    EXPECT_EQ(empty->particleCount, 0);
    EXPECT_TRUE(empty->loaded);
    // A missing file (the runner reports it) leaves the defaults.
    ParticleFX* missing = system->LoadFX("fx/missing.lua", false, 4);
    ASSERT_NE(missing, nullptr);
    // The file was tried, so the run is recorded, even though it supplied nothing.
    EXPECT_EQ(lua.runs.size(), 1u);
    EXPECT_EQ(missing->particleCount, 0);
    EXPECT_EQ(missing->alphaGraph.count, 2);
    // The record for the missing file stays in the table, so a later request finds it by name
    // instead of trying the file again.
    EXPECT_EQ(system->GetRecordCount(), 2);
}

TEST_F(FXFixture, EmittedFXIsResolvedAndMayNameItself)
{
    // Only registered with the fake Lua; loading fx/rocket below makes its record.
    lua.files["fx/spark"] = {{"num_parts", {1}}, {"bitmap", {"gfx/spark.png"}}};
    ParticleFX* self = Define("fx/self", {{"emitter_fx", {"fx/self"}}, {"emitter_interval", {0.5}}});
    ASSERT_NE(self, nullptr);
    // The name is resolved to the record being loaded, so a definition that names itself points
    // back to itself instead of loading without end.
    EXPECT_EQ(self->emittedFX, self);
    // The name is kept only until it is resolved; null means that nothing is left to look up.
    EXPECT_EQ(self->pendingEmittedFXName, nullptr);
    EXPECT_TRUE(self->loaded);

    ParticleFX* rocket = Define("fx/rocket", {{"emitter_fx", {"fx/spark"}}});
    ASSERT_NE(rocket, nullptr);
    ParticleFX* spark = system->LoadFX("fx/spark", false, 4);
    EXPECT_EQ(rocket->emittedFX, spark);
    EXPECT_TRUE(spark->loaded);
    // The file's load and one more reference for the emitted definition.
    EXPECT_EQ(bitmaps.entries["gfx/spark.png"]->loads, 2);
}

TEST_F(FXFixture, BitmapReferencesOfTheChain)
{
    // Each bitmap key with a name adds to the record's list and the one without a value adds
    // nothing, which makes two. The trail bitmap belongs to the second record of the chain.
    ParticleFX* fx = Define("fx/bitmaps", {{"bitmap", {"a.png"}},
                                           {"bitmap", {"b.png"}},
                                           {"bitmap", {}},
                                           {"add", {}},
                                           {"bitmap_trail", {"trail.png"}}});
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->bitmaps.Count(), 2);
    // Running the file takes one reference to each bitmap but does not mark the definition as
    // loaded. The first AcquireFX does that and takes a second reference.
    EXPECT_FALSE(fx->loaded);
    EXPECT_EQ(system->AcquireFX("fx/bitmaps"), fx);
    // Acquiring a definition that is already loaded takes no further references, so the counts
    // below are 2 and not 3.
    EXPECT_EQ(system->AcquireFX("fx/bitmaps"), fx);
    EXPECT_TRUE(fx->loaded);
    EXPECT_EQ(bitmaps.entries["a.png"]->loads, 2);
    EXPECT_EQ(bitmaps.entries["trail.png"]->loads, 2);
    // Releasing walks the whole chain: b.png in the first record and trail.png in the added one
    // each lose one reference.
    system->ReleaseBitmaps(fx);
    EXPECT_EQ(bitmaps.entries["b.png"]->releases, 1);
    EXPECT_EQ(bitmaps.entries["trail.png"]->releases, 1);
    system->LoadBitmaps(fx);
    EXPECT_EQ(bitmaps.entries["b.png"]->loads, 3);
    // With true as the second argument, LoadFX takes another reference even though the definition
    // is already known.
    system->LoadFX("fx/bitmaps", true, 4);
    EXPECT_EQ(bitmaps.entries["b.png"]->loads, 4);
}

TEST_F(FXFixture, AFullTableRefusesNewRecords)
{
    lua.files["fx/long"] = {};
    for (int i = 0; i < 3; ++i)
    {
        lua.files["fx/long"].push_back({"add", {}});
    }
    // Names with "!" fill the table without running any script. Two records are left free.
    for (int i = 0; i < kParticleFXTableSize - 2; ++i)
    {
        ASSERT_NE(system->LoadFX(("!" + std::to_string(i)).c_str(), false, 4), nullptr);
    }
    // Two records left: the head and one added record; the third and fourth have no room.
    ParticleFX* fx = system->LoadFX("fx/long", false, 4);
    ASSERT_NE(fx, nullptr);
    ASSERT_NE(fx->next, nullptr);
    // The chain ends cleanly at the last record that had room, so it can still be walked and used.
    EXPECT_EQ(fx->next->next, nullptr);
    EXPECT_EQ(system->GetRecordCount(), kParticleFXTableSize);
    // Two of the three adds find no room, but one warning is expected.
    EXPECT_EQ(messages.Count("WARNING: no fx record left for FXAddNew"), 1);
    // A new name needs a record of its own, so with the table full the result is null and the
    // caller has to handle that.
    EXPECT_EQ(system->LoadFX("fx/more", false, 4), nullptr);
    EXPECT_EQ(messages.Count("WARNING: particle fx 'fx/more' not loaded"), 1);
    // Loaded ones are still found.
    EXPECT_EQ(system->LoadFX("fx/long", false, 4), fx);
}

TEST_F(FXFixture, ReloadAllRunsTheFilesAgainInPlace)
{
    ParticleFX* a = Define("fx/a", {{"num_parts", {1}}, {"add", {}}, {"num_parts", {2}}});
    ParticleFX* b = Define("fx/b", {{"num_parts", {5}}});
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    lua.files["fx/a"] = {{"num_parts", {7}}, {"add", {}}, {"num_parts", {8}}};
    // Forgets the runs of the first load, so the list below shows only what ReloadAll does.
    lua.runs.clear();
    system->ReloadAll();
    // Each file runs once, in the order of loading. The added record of fx/a has no file and
    // causes no run of its own.
    EXPECT_EQ((std::vector<std::string>{"fx/a", "fx/b"}), lua.runs);
    // The records stay at the same addresses. Particles and emitting definitions hold pointers to
    // them, so a reload must not move them.
    EXPECT_EQ(system->LoadFX("fx/a", false, 4), a);
    EXPECT_EQ(system->LoadFX("fx/b", false, 4), b);
    EXPECT_EQ(a->particleCount, 7);
    ASSERT_NE(a->next, nullptr);
    EXPECT_EQ(a->next->particleCount, 8);
    EXPECT_TRUE(a->loaded);
    // Two heads and one added record, as before: the reload reuses the added record instead of
    // taking another from the table.
    EXPECT_EQ(system->GetRecordCount(), 3);
}

TEST_F(FXFixture, AreaBitmapsAndEdgePoints)
{
    // A 4 x 4 bitmap with an opaque 2 x 2 square in the middle, drawn at 8 x 8.
    std::vector<uint8_t> alphas = {0, 0, 0, 0, 0, 255, 255, 0, 0, 255, 255, 0, 0, 0, 0, 0};
    FakeBitmaps::Entry& shape = bitmaps.Add("shape.png", 4, 4, alphas);
    // The drawn size is twice the pixel size, so the edge points have to be scaled from pixels to
    // drawn units.
    shape.bitmap.width = 8;
    shape.bitmap.height = 8;
    bitmaps.Add("flat.png", 2, 2, {255, 255, 255, 255});
    ParticleFX* fx =
        Define("fx/area", {{"area_bitmap", {"shape.png"}}, {"area_bitmap_edges_angle", {"shape.png", 0.5}}});
    ASSERT_NE(fx, nullptr);
    // Only the opaque 2 x 2 square counts, whatever the drawn size.
    EXPECT_EQ(fx->areaBitmapPixelCount, 4);
    EXPECT_FLOAT_EQ(fx->edgeAngle, 0.5f);
    // Rows 1 and 2: every pixel whose horizontal or vertical neighbours cross 128.
    std::vector<std::pair<int, int>> points;
    // The points are stored flat, x and y in turn, so point i starts at index i * 2.
    for (int i = 0; i < fx->edgePointCount; ++i)
    {
        points.push_back({fx->edgePoints[i * 2], fx->edgePoints[i * 2 + 1]});
    }
    // Points are doubled and counted from the centre of the 8 x 8 area: column 0 in row 1 becomes
    // 0 x 2 - 4 = -4 and 1 x 2 - 4 = -2. The outer rows are missing because they lack a neighbour
    // above or below.
    std::vector<std::pair<int, int>> expected = {{-4, -2}, {-2, -2}, {0, -2}, {2, -2},
                                                 {-4, 0},  {-2, 0},  {0, 0},  {2, 0}};
    EXPECT_EQ(points, expected);
    // Fewer than three rows: no edge points.
    ParticleFX* flat = Define("fx/flat", {{"area_bitmap_edges", {"flat.png"}}});
    EXPECT_EQ(flat->edgePointCount, 0);
    // No points means no array, so the count has to be checked before the pointer is used.
    EXPECT_EQ(flat->edgePoints, nullptr);
}

TEST_F(FXFixture, ParticleCountEstimate)
{
    ParticleFX* fx = Define("fx/estimate", {{"num_parts", {4}}, {"age", {0.5, 1}}, {"age_to_die", {1, 2.5}}});
    // (4 + 1) x (trunc((2.5 - 0.5) / 0.5) + 1) = 25
    EXPECT_EQ(system->EstimateParticleCount(fx, 0.5f), 25);
    // Far more than a record may take: 1536.
    EXPECT_EQ(system->EstimateParticleCount(fx, 0.0001f), 1536);
    // A zero interval is no division fault.
    EXPECT_EQ(system->EstimateParticleCount(fx, 0.0f), 1536);
    // Count + 1 when the lifetime span is negative.
    ParticleFX* short_ = Define("fx/short", {{"num_parts", {4}}, {"age", {3, 3}}, {"age_to_die", {1, 1}}});
    // The particle starts older than its lifetime, 1 - 3 = -2. The span then adds no further
    // bursts and 4 + 1 = 5 remains.
    EXPECT_EQ(system->EstimateParticleCount(short_, 0.5f), 5);

    ParticleFX* parent = Define("fx/parent", {{"num_parts", {1}},
                                              {"age_to_die", {1, 1}},
                                              {"emitter_fx", {"fx/estimate"}},
                                              {"emitter_type", {"time"}},
                                              {"emitter_interval", {2}}});
    // 2 x (trunc(1 / 1) + 1) = 4 for the parent; the child at interval 1 x 2: 5 x (1 + 1) = 10.
    EXPECT_EQ(system->EstimateParticleCount(parent, 1.0f), 14);
    // A definition emitting itself ends at a depth limit.
    ParticleFX* self =
        Define("fx/loop", {{"num_parts", {1}}, {"emitter_fx", {"fx/loop"}}, {"emitter_interval", {1}}});
    // Each level of a self-emitting definition leads to the next, so the sum has to be cut off.
    // The test fixes only its limits: above 0 and within the largest pool.
    int estimate = system->EstimateParticleCount(self, 1.0f);
    EXPECT_GT(estimate, 0);
    EXPECT_LE(estimate, ParticleFXEmitter::kMaxPoolSize);
}

TEST_F(FXFixture, OwnsRecordTellsRecordsFromOtherPointers)
{
    ParticleFX* fx = Define("fx/own", {});
    ParticleFX other;
    EXPECT_TRUE(system->OwnsRecord(fx));
    // A record of the right type outside the table is not the system's own.
    EXPECT_FALSE(system->OwnsRecord(&other));
    // An address inside a record does not count either: the pointer must be exactly the start of
    // one.
    EXPECT_FALSE(system->OwnsRecord((const char*)fx + 4));
    EXPECT_FALSE(system->OwnsRecord(nullptr));
}

TEST_F(FXFixture, ConcurrentLoadsMakeOneRecordPerName)
{
    for (int i = 0; i < 20; ++i)
    {
        // Each file adds one record, so 20 names make 40 records in all. A name loaded twice would
        // show up as a higher count.
        lua.files["fx/t" + std::to_string(i)] = {{"num_parts", {i}}, {"add", {}}};
    }
    std::vector<std::thread> threads;
    // One list per thread, all made before the threads start, so no two threads write to the same
    // vector.
    std::vector<std::vector<ParticleFX*>> found(4);
    for (int t = 0; t < 4; ++t)
    {
        // The index t is captured by value because the loop changes it while the thread runs. The
        // reference to found is valid because the threads are joined below.
        threads.emplace_back(
            [this, t, &found]
            {
                for (int i = 0; i < 20; ++i)
                {
                    // Each thread starts five names further on, at 0, 5, 10 and 15, and goes round
                    // all 20. The threads thus ask for the same names at different moments, some
                    // new and some already loaded.
                    found[t].push_back(
                        system->LoadFX(("fx/t" + std::to_string((i + t * 5) % 20)).c_str(), false, 4));
                }
            });
    }
    for (std::thread& thread : threads)
    {
        // All threads have to finish before the counts and lists are read.
        thread.join();
    }
    EXPECT_EQ(system->GetRecordCount(), 40);
    // Four threads made 80 requests, yet each file ran once.
    EXPECT_EQ(lua.runs.size(), 20u);
    for (int t = 0; t < 4; ++t)
    {
        for (int i = 0; i < 20; ++i)
        {
            ParticleFX* fx = found[t][i];
            ASSERT_NE(fx, nullptr);
            // The same shift as in the threads: found[1][0] is fx/t5 and must have the count 5. A
            // wrong number would mean that one load's keys ended up in another's record.
            EXPECT_EQ(fx->particleCount, (i + t * 5) % 20);
            EXPECT_EQ(fx, system->LoadFX(fx->name, false, 4));
        }
    }
}
