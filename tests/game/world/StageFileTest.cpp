// Stage files: write and read round trips of every object kind, cells, heights and references; unknown
// arrays and attributes; unreadable files that keep the stage; prefabs pasted with offsets and new handles;
// snapshots.
#include <cmath>
#include <cstring>

#include "../../engine/runtime/FileSizeLimit.h"
#include "StageFileTestSupport.h"
#include "cv/BlendMode.h"
#include "cv/KeyValue.h"
#include "world/Camera.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOParticleEmitter.h"
#include "world/SOSoundSource.h"

namespace
{
class StageFileTest : public StageFileFixture
{
  protected:
    // The cast is unchecked, so the caller has to pair T with the matching kind. The index counts
    // within that kind only; for cameras, index 0 is the stage's main camera and a placed one
    // starts at 1.
    template <class T> T* First(uint32_t kind, int index = 0)
    {
        return static_cast<T*>(stage.GetObjectOfKind(kind, index));
    }
    // Scans the kind in index order and returns the first match, so with duplicate names the
    // lowest index wins; nullptr means that no object has the name. Lights come back from a file
    // unnamed and have to be fetched with First instead.
    StageObject* Named(uint32_t kind, const char* name)
    {
        for (int i = 0; i < stage.GetNumberOfObjectsOfKind(kind); ++i)
        {
            StageObject* object = stage.GetObjectOfKind(kind, i);
            if (strcmp(object->GetName(), name) == 0)
            {
                return object;
            }
        }
        return nullptr;
    }
    // Restores the stage from its own snapshot.
    void RoundTrip()
    {
        // The text is held in a local string so that it outlives the restore and can be printed on
        // failure. A failed ASSERT here leaves only this helper; the calling test carries on with
        // its own checks.
        std::string text = Snapshot();
        ASSERT_TRUE(stage.RestoreSnapshot(text.c_str())) << text;
    }
};

TEST_F(StageFileTest, EveryKindSurvivesAWriteAndARead)
{
    ASSERT_TRUE(stage.Init(6, 5, 60, 2));
    stage.name.Assign("Harbour");
    stage.musicTrack.Assign("music/sea");
    stage.ambientLight = Color{0.5f, 0.25f, 1.0f, 1.0f};
    services.scriptName = "stage-scripts/harbour.nut";
    // Cell (1, 2) gets a value of its own for angle, scale and colour, so that a lost or swapped
    // attribute shows. Cell (5, 4) is the last one of the 6 x 5 grid and catches a loop that stops
    // one short.
    stage.SetCell(1, 2, grass, 1.5707964f, 2.0f, Color{0.5f, 1.0f, 1.0f, 1.0f});
    stage.SetCell(5, 4, sand, 0.0f, 1.0f, Color{1, 1, 1, 1});

    // The fractions in x and y are deliberate: they come back as whole numbers, 100.4 as 100 and
    // 200.6 as 201. The green channel of 1.5 lies above the usual range of 0 to 1.
    SOLight* light = static_cast<SOLight*>(
        stage.CreateLight(SO_LIGHT_TYPE_SPOT, Color{0.5f, 1.5f, 1, 0.75f}, Vector3{100.4f, 200.6f, -30}));
    light->SetName("lamp");
    light->SetRadius(300.0f);
    light->castShadows = true;
    light->affectsStaticActors = false;
    light->glowBitmap = Bitmap("glow");
    light->transform.angles.z = 0.5f;

    SOMarker* marker = static_cast<SOMarker*>(stage.CreateMarker(Vector3{300, 120, 0}, 45.0f));
    marker->SetName("exit");
    marker->enterCommand = 5;
    // The two tag sets get different bits, 9 and 3, so that reading one set into the other would
    // be noticed.
    marker->requiredTags.Set(9);
    marker->tags.Set(3);
    marker->transform.angles.z = 1.0f;

    SOSoundSource* source = static_cast<SOSoundSource*>(stage.CreateSoundSource(Vector3{40, 50, 0}, 20, 90));
    source->SetName("river");
    source->playType = SO_SOUND_AMBIENT;
    source->looping = true;
    source->volume = 0.5f;
    source->triggerOnGameStart = true;

    SODecal* decal = static_cast<SODecal*>(
        stage.CreateDecal(Bitmap("crack"), Vector3{80, 90, 0}, Color{1, 0.5f, 1, 0.5f}, 0.25f, 2.0f));
    // Layer and blend mode are set on this decal only, and it is created before the text decal,
    // because both are told apart by their index after the restore.
    decal->sortLayer = 2;
    decal->blendMode = CV_BLEND_MODE_ADDITIVE;
    SODecal* label = static_cast<SODecal*>(
        stage.CreateDecal(Font("big"), "HELLO", Vector3{10, 20, 0}, Color{1, 1, 1, 1}, 0, 1));

    SOParticleEmitter* emitter =
        static_cast<SOParticleEmitter*>(stage.CreateParticleEmitter(Vector3{5, 6, -7}));
    emitter->SetName("smoke");
    emitter->SetEmitInterval(0.25f);
    emitter->GetCore().particle_spawn_alpha = 0.5f;
    emitter->GetCore().number_of_times_to_emit = 3;

    SOCamera* camera = static_cast<SOCamera*>(stage.CreateCamera(Vector3{70, 80, -500}));
    camera->SetPerspective(2.0f, 9000.0f, 1.0471976f, 1.0f);

    ActorType* crate = actors.AddType("crate", 2.0f);
    StageObject* actor = stage.CreateActor(crate, Vector3{150, 160, 0}, true, 0.75f);
    ASSERT_NE(actor, nullptr);
    actor->SetName("box");
    actor->transform.scale = 3.0f;
    // Tag 1 is on both the type and the actor, tag 2 on the actor alone. The written attribute has
    // to be the difference of the two sets, which is exactly tags="t2".
    FileActorServices::N(crate)->tags.Set(1);
    actor->tags.Set(1);
    actor->tags.Set(2);

    // A light hanging on the marker, and key values pointing at objects.
    SOLight* hanging =
        static_cast<SOLight*>(stage.CreateLight(SO_LIGHT_TYPE_POINT, Color{1, 1, 1, 1}, Vector3{}));
    // The position is assigned after the parent, so the stored value is exactly (10, 0, 0)
    // whatever attaching does to it. It is relative to the marker at x = 300, and the same 10 is
    // expected back.
    hanging->SetParent(marker);
    hanging->transform.position = Vector3{10, 0, 0};
    // The stage holds one reference and one integer, and the sound source below holds a reference
    // of its own, so both owners of key values are covered. All three values carry the persistent
    // flag and are looked up again after the restore.
    stage.keyValues.SetStageObjectReference("exit", marker)->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    stage.keyValues.SetInteger("waves", 4)->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    source->keyValues.SetStageObjectReference("emitter", emitter)->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);

    std::string text = Snapshot();
    // The marker has children, the emitter is referred to; the hanging light is neither.
    EXPECT_NE(text.find("id=\"exit\" ref_number="), std::string::npos) << text;
    // Only an object that something else points to needs a number in the text. The emitter gets
    // one through the key value on the sound source, the marker through its child and the stage's
    // key value.
    EXPECT_NE(text.find("id=\"smoke\" ref_number="), std::string::npos) << text;
    EXPECT_NE(text.find("<node parent="), std::string::npos) << text;
    // The type's own tags are not written with the actor.
    EXPECT_NE(text.find("tags=\"t2\""), std::string::npos) << text;

    // From here on the checks use objects fetched anew. The pointers above, such as light, marker
    // and emitter, belong to the contents before the restore and must not be read any more.
    ASSERT_TRUE(stage.RestoreSnapshot(text.c_str()));

    EXPECT_EQ(stage.GetWidth(), 6);
    EXPECT_EQ(stage.GetHeight(), 5);
    EXPECT_STREQ(stage.name.CStr(), "Harbour");
    EXPECT_STREQ(stage.musicTrack.CStr(), "music/sea");
    EXPECT_STREQ(services.scriptName.c_str(), "stage-scripts/harbour.nut");
    EXPECT_FLOAT_EQ(stage.ambientLight.g, 0.25f);
    EXPECT_EQ(stage.GetCell(1, 2)->tileType, grass);
    // Angles are compared with a tolerance of 1e-4 because they lose some precision on their way
    // through the text; values such as the scale of 2 must match to within float rounding.
    EXPECT_NEAR(stage.GetCell(1, 2)->angle, 1.5707964f, 1e-4);
    EXPECT_FLOAT_EQ(stage.GetCell(1, 2)->scale, 2.0f);
    EXPECT_FLOAT_EQ(stage.GetCell(1, 2)->color.r, 0.5f);
    EXPECT_EQ(stage.GetCell(5, 4)->tileType, sand);
    // A cell that was never set has to stay without a tile type instead of picking up a
    // neighbour's or a default one.
    EXPECT_EQ(stage.GetCell(0, 0)->tileType, nullptr);
    EXPECT_EQ(stage.keyValues.GetInteger("waves", 0), 4);

    ASSERT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_LIGHT), 2);
    // Creation order survives within a kind: the spot light is still index 0 and the one hanging
    // on the marker is index 1. The name "lamp" does not survive, which is why the index is used.
    SOLight* lamp = First<SOLight>(SO_KIND_LIGHT);
    EXPECT_STREQ(lamp->GetName(), "");
    EXPECT_EQ(lamp->lightType, SO_LIGHT_TYPE_SPOT);
    EXPECT_FLOAT_EQ(lamp->transform.position.x, 100.0f);
    EXPECT_FLOAT_EQ(lamp->transform.position.y, 201.0f);
    EXPECT_FLOAT_EQ(lamp->transform.position.z, -30.0f);
    EXPECT_NEAR(lamp->transform.angles.z, 0.5f, 1e-4);
    EXPECT_FLOAT_EQ(lamp->colorR, 0.5f);
    EXPECT_FLOAT_EQ(lamp->colorG, 1.5f); // over-bright channels are kept
    EXPECT_FLOAT_EQ(lamp->GetRadius(), 300.0f);
    EXPECT_TRUE(lamp->castShadows);
    EXPECT_FALSE(lamp->affectsStaticActors);
    EXPECT_EQ(lamp->glowBitmap, Bitmap("glow"));

    SOMarker* exit = static_cast<SOMarker*>(Named(SO_KIND_MARKER, "exit"));
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->enterCommand, 5);
    EXPECT_TRUE(exit->requiredTags.Test(9));
    EXPECT_TRUE(exit->tags.Test(3));
    EXPECT_NEAR(exit->transform.angles.z, 1.0f, 1e-4);
    float radius = 0, height = 0;
    Vector3 box;
    // The collider is not the one made by CreateMarker but one built again while reading. Its
    // radius is the 45 given at creation; the height of 10 was never passed in by this test.
    EXPECT_EQ(actors.GetColliderShape(exit->GetCollider(), &radius, &height, &box), 3);
    EXPECT_FLOAT_EQ(radius, 45.0f);
    EXPECT_FLOAT_EQ(height, 10.0f);
    SOLight* child = First<SOLight>(SO_KIND_LIGHT, 1);
    EXPECT_EQ(child->GetParent(), exit);
    EXPECT_FLOAT_EQ(child->transform.position.x, 10.0f);
    // Comparing with the marker found by name proves that the reference was resolved to the
    // restored object and not left on the one from before.
    EXPECT_EQ(stage.keyValues.GetKeyValueStageObjectReference("exit")->GetStageObject(), exit);

    SOSoundSource* river = static_cast<SOSoundSource*>(Named(SO_KIND_SOUND_SOURCE, "river"));
    ASSERT_NE(river, nullptr);
    EXPECT_EQ(river->playType, SO_SOUND_AMBIENT);
    EXPECT_FLOAT_EQ(river->innerRadius, 20.0f);
    EXPECT_FLOAT_EQ(river->outerRadius, 90.0f);
    EXPECT_TRUE(river->looping);
    EXPECT_FLOAT_EQ(river->volume, 0.5f);
    EXPECT_TRUE(river->triggerOnGameStart);
    SOParticleEmitter* smoke = static_cast<SOParticleEmitter*>(Named(SO_KIND_PARTICLE_EMITTER, "smoke"));
    ASSERT_NE(smoke, nullptr);
    // The same resolution has to work for key values that belong to an object, not just for those
    // of the stage.
    EXPECT_EQ(river->keyValues.GetKeyValueStageObjectReference("emitter")->GetStageObject(), smoke);
    EXPECT_FLOAT_EQ(smoke->GetCore().emit_interval, 0.25f);
    EXPECT_FLOAT_EQ(smoke->GetCore().particle_spawn_alpha, 0.5f);
    EXPECT_EQ(smoke->GetCore().number_of_times_to_emit, 3);
    EXPECT_FLOAT_EQ(smoke->transform.position.z, -7.0f);

    ASSERT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_DECAL), 2);
    SODecal* crack = First<SODecal>(SO_KIND_DECAL);
    EXPECT_EQ(crack->bitmap, Bitmap("crack"));
    EXPECT_FLOAT_EQ(crack->color[1], 0.5f);
    EXPECT_FLOAT_EQ(crack->color[3], 0.5f);
    EXPECT_EQ(crack->sortLayer, 2);
    EXPECT_EQ(crack->blendMode, CV_BLEND_MODE_ADDITIVE);
    EXPECT_NEAR(crack->transform.angles.z, 0.25f, 1e-4);
    EXPECT_FLOAT_EQ(crack->transform.scale, 2.0f);
    SODecal* text2 = First<SODecal>(SO_KIND_DECAL, 1);
    EXPECT_EQ(text2->decalKind, SO_DECAL_TEXT);
    EXPECT_STREQ(text2->GetText(), "HELLO");
    EXPECT_EQ(text2->font, Font("big"));
    (void)label;

    // The main camera is not saved; the placed one is.
    ASSERT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_CAMERA), 2);
    SOCamera* placed = First<SOCamera>(SO_KIND_CAMERA, 1);
    EXPECT_FLOAT_EQ(placed->GetNearZ(), 2.0f);
    EXPECT_FLOAT_EQ(placed->GetFarZ(), 9000.0f);
    EXPECT_NEAR(placed->GetFieldOfView(), 1.0471976f, 1e-4);

    ASSERT_EQ(stage.GetNumberOfActors(), 1);
    StageObject* box2 = stage.GetActorByIndex(0);
    EXPECT_STREQ(box2->GetName(), "box");
    EXPECT_FLOAT_EQ(box2->transform.scale, 3.0f);
    EXPECT_NEAR(box2->transform.angles.z, 0.75f, 1e-4);
    // Reading an actor also has to register it with the actor services; as the only actor
    // restored, it is the last entry of their permanent list.
    EXPECT_EQ(actors.permanent.back(), box2);
}

// The text of the hand-built stage is not compared, since a restore may normalise it, for instance
// by rounding x and y or dropping light names. The snapshots after the first and second restore
// must be identical, which also requires a stable object order and stable reference numbers.
TEST_F(StageFileTest, SnapshotsSettleAfterOneRestore)
{
    ASSERT_TRUE(stage.Init(4, 4, 60, 2));
    stage.SetCell(2, 3, grass, 0, 1, Color{1, 1, 1, 1});
    StageObject* marker = stage.CreateMarker(Vector3{30, 40, 0}, 20);
    StageObject* light = stage.CreateLight(SO_LIGHT_TYPE_POINT, Color{1, 1, 1, 1}, Vector3{});
    light->SetParent(marker);
    stage.CreateSoundSource(Vector3{1, 2, 0}, 5, 10);
    RoundTrip();
    std::string first = Snapshot();
    RoundTrip();
    EXPECT_EQ(Snapshot(), first);
}

// Values that a file cannot carry or that it clamps.
TEST_F(StageFileTest, ReadingAppliesDefaultsAndClamps)
{
    WriteUserFile("small.xml", "");
    // Starting from 2 x 2 makes sure that the size of 4 x 3 checked below can only come from the
    // file.
    ASSERT_TRUE(stage.Init(2, 2, 60, 2));
    // The collector has to exist before Load so that it catches the reports made while reading.
    StageMessages messages;
    stage.Load("res://stages/small.xml");

    EXPECT_EQ(stage.GetWidth(), 4);
    EXPECT_EQ(stage.GetHeight(), 3);
    EXPECT_STREQ(stage.fileName.CStr(), "res://stages/small.xml");
    EXPECT_STREQ(stage.name.CStr(), "Small");
    EXPECT_FLOAT_EQ(stage.ambientLight.r, 0.5f);
    EXPECT_EQ(stage.GetCell(0, 0)->tileType, grass);
    // Cells (0, 0) and (3, 2) are opposite corners of the 4 x 3 grid, so a fill that misses the
    // last row or column is caught.
    EXPECT_EQ(stage.GetCell(3, 2)->tileType, grass);
    EXPECT_FLOAT_EQ(stage.GetCell(3, 2)->scale, 2.0f);
    // An unknown tile name empties the cell with a report; a node without a type is skipped.
    EXPECT_EQ(stage.GetCell(1, 1)->tileType, nullptr);
    EXPECT_TRUE(messages.Has("Unknown ground tile type 'lava'", 1));

    SOLight* lamp = First<SOLight>(SO_KIND_LIGHT);
    ASSERT_NE(lamp, nullptr);
    EXPECT_STREQ(lamp->GetName(), ""); // lights keep no names
    SOMarker* exit = static_cast<SOMarker*>(Named(SO_KIND_MARKER, "exit"));
    ASSERT_NE(exit, nullptr);
    // "angle" stands in for a missing angle_z.
    EXPECT_NEAR(exit->transform.angles.z, 1.5707964f, 1e-4);
    StageObject* door = Named(SO_KIND_MARKER, "door");
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->GetParent(), exit);
    // The reference has to lead to the very marker found by name, not to an equal copy.
    EXPECT_EQ(stage.keyValues.GetKeyValueStageObjectReference("exit")->GetStageObject(), exit);

    SOSoundSource* river = static_cast<SOSoundSource*>(Named(SO_KIND_SOUND_SOURCE, "river"));
    ASSERT_NE(river, nullptr);
    EXPECT_FLOAT_EQ(river->transform.position.z, 0.0f);
    EXPECT_EQ(river->playType, SO_SOUND_POSITIONAL);
    EXPECT_TRUE(messages.Has("Unknown play type 'SPLASHY', using POSITIONAL_SOUND instead.", 1));
    EXPECT_FALSE(river->looping);

    SOCamera* camera = First<SOCamera>(SO_KIND_CAMERA, 1);
    ASSERT_NE(camera, nullptr);
    // The camera keeps its angle in radians, and 57.29578 converts it to degrees: about 2.96706
    // radians is 170. The tolerance of 1e-3 is therefore in degrees.
    EXPECT_NEAR(camera->GetFieldOfView() * 57.29578f, 170.0f, 1e-3);
    EXPECT_FLOAT_EQ(camera->GetNearZ(), 0.1f);
    EXPECT_FLOAT_EQ(camera->GetFarZ(), 1000000.0f);

    // Unknown arrays and attributes are logged and skipped; everything else is read.
    EXPECT_EQ(messages.Count("unknown array 'WEATHER'"), 1);
    EXPECT_EQ(messages.Count("unknown attribute 'flicker' in array 'LIGHT'"), 1);
}

TEST_F(StageFileTest, UnreadableSourcesAreReportedByKind)
{
    struct Case
    {
        const char* path;
        // The width doubles as the sign of the outcome: 3 means that the stage from before the
        // load is still there, while 8 and 5 mean that it was replaced.
        int width;
        const char* message;
    };
    // A missing file gives 8 x 8, a file without INFO 5 x 5; a broken file keeps the stage (3 x 3).
    const Case cases[] = {
        {"res://stages/none.xml", 8, "StageDefinition::Load - file 'res://stages/none.xml' not found."},
        {"res://stages/noinfo.xml", 5, "Invalid stage source."},
        {"res://stages/truncated.xml", 3, "is not a readable stage file"},
    };
    for (const Case& c : cases)
    {
        ASSERT_TRUE(stage.Init(3, 3, 60, 2));
        // This marker is the witness for the old contents, since a width of 3 by itself would not
        // show whether the objects survived.
        StageObject* kept = stage.CreateMarker(Vector3{10, 10, 0}, 5);
        kept->SetName("kept");
        StageMessages messages;
        stage.Load(c.path);
        EXPECT_EQ(stage.GetWidth(), c.width) << c.path;
        EXPECT_EQ(messages.Count(c.message), 1) << c.path;
        // Both sides are booleans: the marker must be present for the truncated file and gone for
        // the other two. A load that fails on a missing file therefore still empties the stage.
        EXPECT_EQ(Named(SO_KIND_MARKER, "kept") != nullptr, c.width == 3) << c.path;
    }
}

// The stage is set up once and not between the attempts, so damage done by one broken text would
// also fail the checks of those after it.
TEST_F(StageFileTest, BrokenSnapshotsLeaveTheStageAlone)
{
    ASSERT_TRUE(stage.Init(3, 3, 60, 2));
    stage.CreateMarker(Vector3{10, 10, 0}, 5)->SetName("kept");
    std::string text = Snapshot();
    // The texts fail in different ways: a real snapshot cut in half, an INFO array without its
    // closing tag, and text without any markup.
    const std::string broken[] = {
        text.substr(0, text.size() / 2),
        "<root><array id=\"INFO\"><node id=\"x\" /></root>",
        "not xml at all",
        "",
    };
    for (const std::string& b : broken)
    {
        StageMessages messages;
        EXPECT_FALSE(stage.RestoreSnapshot(b.c_str()));
        EXPECT_EQ(messages.Count("the stage is left as it was"), 1);
        EXPECT_NE(Named(SO_KIND_MARKER, "kept"), nullptr);
    }
    // A null text is refused through the return value as well; no report is counted for it, as the
    // collector above lives only inside the loop.
    EXPECT_FALSE(stage.RestoreSnapshot(nullptr));
}

TEST_F(StageFileTest, GroundHeightsRoundTripAndMismatchesAreRefused)
{
    ASSERT_TRUE(stage.Init(1, 1, 60, 2));
    services.flat = false;
    // The six heights lie row by row on a grid 3 wide and 2 high, so the first node carries 1,2,3
    // and the second 4,5,6.
    services.heights = {1, 2, 3, 4, 5, 6};
    std::string text = Snapshot();
    EXPECT_NE(text.find("<array id=\"GROUND_HEIGHTS\" width=\"3\" height=\"2\">\n <node z=\"1,2,3\" />"),
              std::string::npos)
        << text;
    ASSERT_TRUE(stage.RestoreSnapshot(text.c_str()));
    EXPECT_FALSE(services.flat);
    EXPECT_EQ(services.heights, (std::vector<float>{1, 2, 3, 4, 5, 6}));

    // A trailing comma changes nothing; a short row leaves the rest at 0.
    std::string head =
        "<?xml version=\"1.0\"?>\n<root><array id=\"INFO\"><node id=\"cells_width\" value=\"1\" /></array>";
    // The second row gives only 10, so the result is 7, 8, 9, 10, 0, 0. The 5 and 6 from the
    // restore before must not shine through in the last two places.
    ASSERT_TRUE(stage.RestoreSnapshot((head + "<array id=\"GROUND_HEIGHTS\" width=\"3\" height=\"2\">"
                                              "<node z=\"7,8,9,\" /><node z=\"10\" /></array></root>")
                                          .c_str()));
    EXPECT_EQ(services.heights, (std::vector<float>{7, 8, 9, 10, 0, 0}));

    // Created only now, so that the count covers the third restore alone.
    StageMessages messages;
    ASSERT_TRUE(stage.RestoreSnapshot((head + "<array id=\"GROUND_HEIGHTS\" width=\"4\" height=\"2\">"
                                              "<node z=\"1\" /><node z=\"2\" /></array></root>")
                                          .c_str()));
    EXPECT_EQ(messages.Count("Loaded stage ground heights don't match the stage ground grid size."), 1);
    // The array claims 4 x 2 where the grid is 3 x 2. The restore as a whole still succeeds, but
    // the heights are turned down and the ground ends up flat, although it was uneven a step
    // earlier.
    EXPECT_TRUE(services.flat);
}

TEST_F(StageFileTest, PrefabsListKindsFromCamerasDownToLights)
{
    ASSERT_TRUE(stage.Init(4, 4, 60, 2));
    Array<StageObject*> selection;
    // The selection is mixed on purpose, with the two lights at either end, so that the order and
    // grouping in the output cannot come from the order of selection.
    selection.Add(stage.CreateLight(SO_LIGHT_TYPE_POINT, Color{1, 1, 1, 1}, Vector3{}));
    selection.Add(stage.CreateCamera(Vector3{}));
    selection.Add(stage.CreateMarker(Vector3{}, 5));
    selection.Add(stage.CreateLight(SO_LIGHT_TYPE_SPOT, Color{1, 1, 1, 1}, Vector3{}));
    StageWriter writer(&stage);
    // The caller owns the returned buffer. Its text is copied into a string first, because CStr
    // must not be used after the delete.
    TextBuffer* out = writer.WriteStageObjectsToXML(selection);
    std::string text = out->CStr();
    delete out;
    size_t camera = text.find("<array id=\"CAMERA\">");
    size_t marker = text.find("<array id=\"MARKER\">");
    size_t light = text.find("<array id=\"LIGHT\">");
    ASSERT_NE(camera, std::string::npos);
    // A tag that is not found gives npos, the largest size_t. A missing marker fails the second
    // comparison, and a missing light fails the search for POINT, which would then start at npos.
    EXPECT_LT(camera, marker);
    EXPECT_LT(marker, light);
    // The search begins just behind the first LIGHT array: both lights have to share it, although
    // the selection had other kinds between them.
    EXPECT_EQ(text.find("<array id=\"LIGHT\">", light + 1), std::string::npos);
    EXPECT_NE(text.find("type=\"POINT\"", light), std::string::npos);
    EXPECT_EQ(text.find("CELLS"), std::string::npos);
}

TEST_F(StageFileTest, PastedPrefabsAreCentredAndIndependent)
{
    ASSERT_TRUE(stage.Init(20, 20, 60, 2));
    // The prefab is 2 x 2 cells: its centre (60, 60) lands on the position.
    StageObject* first = stage.AddPrefab("res://stages/prefab.xml", Vector3{300, 400, 0}, 0.0f);
    StageObject* second = stage.AddPrefab("res://stages/prefab.xml", Vector3{600, 600, 0}, 0.0f);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    // Pasting the same file twice must give each copy its own handle, or a lookup by handle could
    // not tell the copies apart.
    EXPECT_NE(first->GetHandle(), second->GetHandle());
    EXPECT_FLOAT_EQ(first->transform.position.x, 300.0f);
    EXPECT_FLOAT_EQ(first->transform.position.y, 400.0f);
    EXPECT_FLOAT_EQ(second->transform.position.x, 600.0f);
    ASSERT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_LIGHT), 2);
    StageObject* lightA = stage.GetObjectOfKind(SO_KIND_LIGHT, 0);
    StageObject* lightB = stage.GetObjectOfKind(SO_KIND_LIGHT, 1);
    EXPECT_EQ(lightA->GetParent(), first);
    EXPECT_EQ(lightB->GetParent(), second);
    // The light sits 5 to the right of its marker, so its world position is 300 + 5 = 305. It has
    // to be right directly after the paste, without an update in between.
    EXPECT_FLOAT_EQ(lightA->transform.worldPosition.x, 305.0f);
    // References inside a prefab are resolved within each paste. If they were matched against the
    // whole stage, the second light could end up pointing at the first marker.
    EXPECT_EQ(lightA->keyValues.GetKeyValueStageObjectReference("owner")->GetStageObject(), first);
    EXPECT_EQ(lightB->keyValues.GetKeyValueStageObjectReference("owner")->GetStageObject(), second);
    // Turned a quarter: the marker at (-60 + 60, ...) relative to the centre stays on the centre.
    StageObject* turned = stage.AddPrefab("res://stages/prefab.xml", Vector3{900, 900, 0}, 1.5707964f);
    ASSERT_NE(turned, nullptr);
    // The tolerance is needed because 1.5707964 is only the nearest float to a quarter turn, so
    // its sine and cosine are not exactly 1 and 0.
    EXPECT_NEAR(turned->transform.position.x, 900.0f, 1e-3);
    EXPECT_NEAR(turned->transform.position.y, 900.0f, 1e-3);
    EXPECT_EQ(stage.AddPrefab("res://stages/none.xml", Vector3{}, 0.0f), nullptr);
}

TEST_F(StageFileTest, SavedFilesLoadBack)
{
    ASSERT_TRUE(stage.Init(3, 2, 60, 2));
    stage.name.Assign("Saved");
    stage.CreateMarker(Vector3{70, 80, 0}, 12)->SetName("spot");
    ASSERT_TRUE(stage.SaveToFile("user://saved.xml"));
    // A folder that does not exist makes the save return false.
    EXPECT_FALSE(stage.SaveToFile("user://missing-folder/x/saved.xml"));
    // Shrinking the stage to 1 x 1 first means that the width of 3 must have been read from the
    // file.
    ASSERT_TRUE(stage.Init(1, 1, 60, 2));
    stage.Load("user://saved.xml");
    EXPECT_EQ(stage.GetWidth(), 3);
    EXPECT_STREQ(stage.name.CStr(), "Saved");
    StageObject* spot = Named(SO_KIND_MARKER, "spot");
    ASSERT_NE(spot, nullptr);
    EXPECT_FLOAT_EQ(spot->transform.position.x, 70.0f);
}

// Of the three nodes only "a" has a registered type; "b" names an unknown one and "c" names none.
// Neither of the last two may produce an actor or make the restore fail.
TEST_F(StageFileTest, ActorsNeedAKnownTypeAndGround)
{
    // The type has to be registered before the restore, which looks it up by name while reading
    // the actors.
    actors.AddType("crate");
    std::string text =
        "<?xml version=\"1.0\"?>\n<root><array id=\"INFO\"><node id=\"cells_width\" value=\"2\" />"
        "<node id=\"cells_height\" value=\"2\" /></array>"
        "<array id=\"ACTOR\"><node id=\"a\" type=\"crate\" x=\"60.5\" y=\"60.5\" />"
        "<node id=\"b\" type=\"barrel\" /><node id=\"c\" /></array></root>";
    StageMessages messages;
    ASSERT_TRUE(stage.RestoreSnapshot(text.c_str()));
    ASSERT_EQ(stage.GetNumberOfActors(), 1);
    // Within a unit of a cell corner the actor snaps onto it.
    EXPECT_FLOAT_EQ(stage.GetActorByIndex(0)->transform.position.x, 60.0f);
    EXPECT_FLOAT_EQ(stage.GetActorByIndex(0)->transform.position.y, 60.0f);
    EXPECT_EQ(messages.Count("actor type 'barrel' not found"), 1);
}
} // namespace

namespace
{
TEST_F(StageFileTest, ExternalStagesPasteByTheCornerOfTheirTurnedRectangle)
{
    ASSERT_TRUE(stage.Init(20, 20, 60, 2));
    // The database is fetched once, serves both pastes and is handed back by ReleaseDatabase at
    // the end, so pasting must leave it usable.
    DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase("res://stages/small.xml");
    ASSERT_NE(database, nullptr);
    // small.xml is 4 x 3 cells (240 x 180); its grass cell (0, 0) lands at the paste corner.
    stage.PasteExternalStage(database, 600, 300, 0.0f);
    // With cells of 60 units the corner (600, 300) is cell (10, 5). The far cell (3, 2) of the
    // pasted stage therefore lands on (13, 7).
    EXPECT_EQ(stage.GetCell(10, 5)->tileType, grass);
    EXPECT_EQ(stage.GetCell(13, 7)->tileType, grass);
    StageObject* exit = Named(SO_KIND_MARKER, "exit");
    ASSERT_NE(exit, nullptr);
    // The marker is placed by the same shift as the cells: 800 - 600 = 200 and 400 - 300 = 100 are
    // its offsets from the paste corner.
    EXPECT_FLOAT_EQ(exit->transform.position.x, 800.0f);
    EXPECT_FLOAT_EQ(exit->transform.position.y, 400.0f);

    // A quarter turn: the 240 x 180 rectangle stands 180 wide and 240 high from the same corner.
    ASSERT_TRUE(stage.Init(20, 20, 60, 2));
    stage.PasteExternalStage(database, 600, 300, 1.5707964f);
    exit = Named(SO_KIND_MARKER, "exit");
    ASSERT_NE(exit, nullptr);
    // Bounds are enough to show that the turned rectangle was moved back to the corner. Turning
    // the offset (200, 100) about the corner alone would give (-100, 200) or (100, -200),
    // depending on the direction, so x = 500 or y = 100, both outside.
    EXPECT_GE(exit->transform.position.x, 600.0f - 1e-3f);
    EXPECT_LE(exit->transform.position.x, 780.0f + 1e-3f);
    EXPECT_GE(exit->transform.position.y, 300.0f - 1e-3f);
    EXPECT_LE(exit->transform.position.y, 540.0f + 1e-3f);
    DataManager::GetFrameworkInstance()->ReleaseDatabase(database);
}
} // namespace

namespace
{
TEST_F(StageFileTest, QuotesInTextsDoNotBreakTheFile)
{
    // The last text is the subtle one: it already looks escaped, so it survives only if its
    // ampersands are escaped again on writing and decoded exactly once on reading. The backslash
    // followed by n must likewise stay two characters.
    const char* const texts[] = {
        "The \"Old\" Mill & Pond", "a < b > c", "it's <b>bold</b>", "back\\slash \\n", "&amp; &lt; &quot;",
    };
    for (const char* text : texts)
    {
        // Names the text in use in each failure message, including those raised inside RoundTrip.
        SCOPED_TRACE(text);
        ASSERT_TRUE(stage.Init(2, 2, 60, 2));
        stage.name.Assign(text);
        // The same text goes through two places of the file, the stage's name and the id of an
        // object.
        stage.CreateMarker(Vector3{10, 10, 0}, 5)->SetName(text);
        RoundTrip();
        EXPECT_STREQ(stage.name.CStr(), text);
        EXPECT_NE(Named(SO_KIND_MARKER, text), nullptr);
    }
}

// A write that does not reach the file whole (a full disk) is a failure, and the file saved before stays.
TEST_F(StageFileTest, AFailedWriteIsReportedAndKeepsTheOldFile)
{
    ASSERT_TRUE(stage.Init(3, 2, 60, 2));
    stage.name.Assign("First");
    ASSERT_TRUE(stage.SaveToFile("user://kept.xml"));
    stage.name.Assign("Second");
    // Files of this process cannot grow past 64 bytes meanwhile: the write comes back short.
    bool written = true;
    {
        // The limit is tied to this block, so it is lifted again before the load below and covers
        // nothing but the one save.
        cvtest::FileSizeLimit full(64);
        // Without this check a limit that could not be set would look like a save that wrongly
        // reports success.
        ASSERT_TRUE(full.limited);
        written = stage.SaveToFile("user://kept.xml");
    }
    EXPECT_FALSE(written);
    // The name tells which save is in the file: "First" can come back only if the failed save did
    // not touch the finished file.
    ASSERT_TRUE(stage.Init(1, 1, 60, 2));
    stage.Load("user://kept.xml");
    EXPECT_STREQ(stage.name.CStr(), "First");
}
} // namespace
