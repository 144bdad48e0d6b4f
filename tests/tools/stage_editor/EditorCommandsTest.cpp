// Editing commands on a small stage: each edit is undone by its undo point, edits of a running stage push
// none, copies keep the fields of every object kind, and positions are parsed from their text form.
#include <cmath>
#include <functional>

#include "../../game/world/StageFileTestSupport.h"
#include "stage_editor/EditorCommands.h"
#include "stage_editor/EditorPalettes.h"
#include "world/Camera.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOParticleEmitter.h"
#include "world/SOSoundSource.h"

namespace
{
// The fixture gives each test a fresh stage together with one selection, undo stack and enter mode
// that the commands work on by address. A test can therefore change the mode or read the undo
// depth directly, and the commands see the same state. The stage, the actor types and the snapshot
// text come from the base fixture.
class EditorCommandsTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        // The base has to be set up before the stage is initialised. A failed ASSERT in SetUp
        // makes GoogleTest skip the test body, so no test runs on a half-made stage.
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(8, 6, 60, 2));
    }
    // Returns null when the stage refuses the actor, in which case no name is set. The downcast is
    // unchecked and relies on this fixture's actors being TestActor.
    TestActor* CreateActor(const char* name, const Vector3& position = Vector3{})
    {
        StageObject* actor = stage.CreateActor(actors.AddType("walker"), position, true, 0.0f);
        if (actor != nullptr)
        {
            actor->SetName(name);
        }
        return static_cast<TestActor*>(actor);
    }
    EditorSelection selection;
    EditorUndoStack undo;
    // In this mode edits push undo points. The running-stage test overwrites it, which works
    // because the commands hold its address instead of a copy.
    StageEditorEnterMode mode = STAGE_EDITOR_ENTER_RESTART_STAGE;
    // Declared last so that the three members it points to are already constructed, and are
    // destroyed after it.
    EditorCommands commands{&selection, &undo, &mode};
};

TEST_F(EditorCommandsTest, EveryEditIsUndoneByItsUndoPoint)
{
    // Each edit acts on the current selection and returns how many objects it changed.
    struct Case
    {
        const char* name;
        std::function<int(EditorCommands&, Stage&)> edit;
    };
    const Case cases[] = {
        {"move",
         [](EditorCommands& c, Stage& s) {
             return c.MoveSelected(&s, Vector3{30, -20, 0});
         }},
        {"rotate", [](EditorCommands& c, Stage& s) { return c.RotateSelected(&s, 0.5f); }},
        {"scale", [](EditorCommands& c, Stage& s) { return c.ScaleSelected(&s, 2.0f); }},
        {"delete", [](EditorCommands& c, Stage& s) { return c.DeleteSelected(&s); }},
        {"duplicate",
         [](EditorCommands& c, Stage& s) {
             return c.DuplicateSelected(&s, Vector3{60, 0, 0});
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Lights keep their scale through the stage file.
        StageObject* light = commands.CreateObject(&stage, SO_KIND_LIGHT, Vector3{100, 100, -50});
        // CreateObject leaves the new light selected and pushes its own undo point. The edits
        // below need that selection, and the last Undo of the round needs that undo point.
        ASSERT_NE(light, nullptr);
        std::string before = Snapshot();
        int undoDepth = undo.GetIndex();
        EXPECT_EQ(c.edit(commands, stage), 1);
        // One edit must cost exactly one undo step, however many calls it makes internally.
        EXPECT_EQ(undo.GetIndex(), undoDepth + 1);
        std::string after = Snapshot();
        // Without this check an edit that did nothing would also pass the comparison after Undo.
        EXPECT_NE(after, before);
        ASSERT_TRUE(commands.Undo(&stage));
        EXPECT_EQ(Snapshot(), before);
        // Restoring a state empties the selection, so nothing selected before the restore can be
        // edited through it afterwards.
        EXPECT_EQ(selection.Count(), 0);
        ASSERT_TRUE(commands.Redo(&stage));
        EXPECT_EQ(Snapshot(), after);
        // Redo has put the edit back, so this takes it off again. The next Undo then removes the
        // light, and every case starts from a stage with no lights.
        ASSERT_TRUE(commands.Undo(&stage));
        // And the creation itself.
        ASSERT_TRUE(commands.Undo(&stage));
        EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_LIGHT), 0);
    }
}

TEST_F(EditorCommandsTest, TheUndoStackSkipsUnchangedStagesAndKeepsThirtyStates)
{
    // The first push is stored. The second sees the same stage and is refused, so both the state
    // count and the push count stay at 1.
    EXPECT_TRUE(undo.Push(&stage));
    EXPECT_FALSE(undo.Push(&stage));
    EXPECT_EQ(undo.Count(), 1);
    EXPECT_EQ(undo.GetPushCount(), 1u);
    // A different file name is a different state.
    stage.fileName.Assign("stages/other.xml");
    EXPECT_TRUE(undo.Push(&stage));
    for (int i = 0; i < 40; ++i)
    {
        // Each round adds a light so that the stage differs from the last state and the push is
        // accepted. With the two pushes above this makes 42 accepted states, more than the stack
        // keeps, so the oldest ones fall out.
        stage.CreateStageObject(SO_KIND_LIGHT, Vector3{(float)i, 0, 0});
        undo.Push(&stage);
    }
    EXPECT_EQ(undo.Count(), EditorUndoStack::kMaxStates);
    // With nothing undone the index equals the count, which means the newest state sits just below
    // it.
    EXPECT_EQ(undo.GetIndex(), EditorUndoStack::kMaxStates);
    // Undo steps back; a new push drops the states that could have been redone.
    ASSERT_TRUE(undo.Pop(&stage));
    ASSERT_TRUE(undo.Pop(&stage));
    // The stage still equals the newest state, with 40 lights. Each Pop goes to the state beneath
    // it, so the count runs 40, 39, 38. Merely reloading the top state would have left 40 after
    // the first Pop.
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_LIGHT), 38);
    EXPECT_STREQ(stage.fileName.CStr(), "stages/other.xml");
    stage.CreateStageObject(SO_KIND_MARKER, Vector3{});
    EXPECT_TRUE(undo.Push(&stage));
    // Two pops left the index two below the limit. The push cuts off both states above it and adds
    // one, hence the limit minus 2 plus 1.
    EXPECT_EQ(undo.Count(), EditorUndoStack::kMaxStates - 1);
    EXPECT_FALSE(undo.Redo(&stage));
    // The main camera stays where it is through a restore.
    stage.SetObjectPosition(stage.GetMainCamera(), Vector3{123, 45, -600});
    // The top state was pushed before the camera moved, so a restore that included the camera
    // would lose x = 123.
    ASSERT_TRUE(undo.SetStageFromTopState(&stage));
    EXPECT_FLOAT_EQ(stage.GetMainCamera()->transform.position.x, 123.0f);
}

TEST_F(EditorCommandsTest, EditingARunningStagePushesNoUndoPoints)
{
    // The commands read this through their pointer, so it applies from the next call on.
    mode = STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE;
    StageObject* marker = commands.CreateObject(&stage, SO_KIND_MARKER, Vector3{10, 10, 0});
    ASSERT_NE(marker, nullptr);
    commands.MoveSelected(&stage, Vector3{5, 5, 0});
    commands.DeleteSelected(&stage);
    // Creating, moving and deleting all ran without storing a state, which is why the Undo that
    // follows has nothing to return to and reports false.
    EXPECT_EQ(undo.Count(), 0);
    EXPECT_FALSE(commands.Undo(&stage));
}

TEST_F(EditorCommandsTest, EditsWithoutSelectionOrWithBadValuesChangeNothing)
{
    EXPECT_EQ(commands.MoveSelected(&stage, Vector3{1, 0, 0}), 0);
    EXPECT_EQ(commands.DeleteSelected(&stage), 0);
    // Kind numbers that stand for no creatable object give null instead of a default object.
    EXPECT_EQ(commands.CreateObject(&stage, 0, Vector3{}), nullptr);
    EXPECT_EQ(commands.CreateObject(&stage, 9, Vector3{}), nullptr);
    ASSERT_NE(commands.CreateObject(&stage, SO_KIND_LIGHT, Vector3{}), nullptr);
    // Read after the light was created, because that creation pushes a state of its own. The
    // refused scales must not add another.
    int depth = undo.GetIndex();
    EXPECT_EQ(commands.ScaleSelected(&stage, 0.0f), 0);
    EXPECT_EQ(commands.ScaleSelected(&stage, -1.0f), 0);
    // NaN needs its own case, since every ordered comparison with it is false and a plain test for
    // zero or less would let it through.
    EXPECT_EQ(commands.ScaleSelected(&stage, NAN), 0);
    EXPECT_EQ(undo.GetIndex(), depth);
}

TEST_F(EditorCommandsTest, TheMainCameraIsNeitherSelectedNorDeleted)
{
    StageObject* camera = stage.GetMainCamera();
    ASSERT_NE(camera, nullptr);
    // Add itself refuses the main camera, so edits that work on the selection cannot reach it by
    // that way.
    EXPECT_FALSE(selection.Add(camera));
    selection.SelectAll(&stage);
    // A freshly initialised stage holds just the main camera, so selecting everything selects
    // nothing.
    EXPECT_EQ(selection.Count(), 0);
    commands.CreateObject(&stage, SO_KIND_CAMERA, Vector3{});
    selection.SelectAll(&stage);
    // A second camera is an ordinary object. The count of 1 shows that the main camera is told
    // apart by identity and not by its kind.
    EXPECT_EQ(selection.Count(), 1);
    EXPECT_EQ(commands.DeleteSelected(&stage), 1);
    EXPECT_EQ(stage.GetMainCamera(), camera);
}

TEST_F(EditorCommandsTest, ChildrenFollowTheirSelectedParentOnce)
{
    StageObject* parent = stage.CreateStageObject(SO_KIND_MARKER, Vector3{100, 100, 0});
    StageObject* child = stage.CreateStageObject(SO_KIND_LIGHT, Vector3{10, 0, 0});
    child->SetParent(parent);
    // Parent and child are both selected on purpose: moving each of them would shift the child
    // twice, once by itself and once through its parent.
    selection.Add(parent);
    selection.Add(child);
    // Only the parent is counted and moved, from 100 to 150. The child's own position stays at 10
    // because it is relative to the parent.
    EXPECT_EQ(commands.MoveSelected(&stage, Vector3{50, 0, 0}), 1);
    EXPECT_FLOAT_EQ(child->transform.position.x, 10.0f);
    EXPECT_FLOAT_EQ(parent->transform.position.x, 150.0f);
    // Deleting the parent takes the child, whose handle then fails.
    EXPECT_EQ(commands.DeleteSelected(&stage), 1);
    // The one object left is the main camera.
    EXPECT_EQ(stage.GetNumberOfStageObjects(), 1);
}

TEST_F(EditorCommandsTest, CopiesKeepTheFieldsOfEveryObjectKind)
{
    // The decal keeps a pointer to this local bitmap, which has a size but no pixels. The size is
    // enough for copying the decal.
    cv_bitmap_t bitmap{};
    bitmap.width = 32;
    bitmap.height = 32;
    // The objects carry values unlikely to be defaults, such as a spot light, a radius of 33 and
    // an outer radius of 300, so that a field left out of the copy shows up.
    StageObject* sources[] = {
        stage.CreateLight(SO_LIGHT_TYPE_SPOT, Color{0.5f, 0.25f, 1, 1}, Vector3{100, 100, -80}),
        stage.CreateMarker(Vector3{120, 100, 0}, 33.0f),
        CreateActor("walker", Vector3{140, 100, 0}),
        stage.CreateSoundSource(Vector3{160, 100, 0}, 100.0f, 300.0f),
        stage.CreateDecal(&bitmap, Vector3{180, 100, 0}, Color{1, 0, 0, 1}, 0.3f, 1.5f),
        stage.CreateParticleEmitter(Vector3{200, 100, 0}),
        stage.CreateCamera(Vector3{220, 100, -300}),
    };
    for (StageObject* source : sources)
    {
        ASSERT_NE(source, nullptr);
        SCOPED_TRACE(StageObject::GetTypeName(source->GetKind()));
        source->SetName("original");
        source->keyValues.SetInteger("weight", 7);
        stage.SetObjectAngle(source, 0.75f);
        // The previous round left its copy selected. Without clearing, this round would duplicate
        // two objects and the count of 1 would fail.
        selection.Clear();
        selection.Add(source);
        ASSERT_EQ(commands.DuplicateSelected(&stage, Vector3{0, 60, 0}), 1);
        // Duplicating moves the selection from the source to the copy, so the first selected
        // object is the new one.
        StageObject* copy = selection.GetFirst();
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, source);
        EXPECT_EQ(copy->GetKind(), source->GetKind());
        EXPECT_STREQ(copy->GetName(), "original");
        // The fallback of 0 differs from the stored 7, so a missing key cannot pass for a copied
        // one.
        EXPECT_EQ(copy->keyValues.GetInteger("weight", 0), 7);
        EXPECT_FLOAT_EQ(copy->transform.GetAngle(), 0.75f);
        EXPECT_FLOAT_EQ(copy->transform.worldPosition.y, source->transform.worldPosition.y + 60.0f);
    }
    // Index 0 is the source and index 1 its copy, since each of these kinds has exactly those two
    // objects on the stage.
    SOLight* light = static_cast<SOLight*>(stage.GetObjectOfKind(SO_KIND_LIGHT, 1));
    EXPECT_EQ(light->lightType, SO_LIGHT_TYPE_SPOT);
    EXPECT_FLOAT_EQ(light->colorG, 0.25f);
    SOSoundSource* sound = static_cast<SOSoundSource*>(stage.GetObjectOfKind(SO_KIND_SOUND_SOURCE, 1));
    EXPECT_FLOAT_EQ(sound->outerRadius, 300.0f);
    EXPECT_FLOAT_EQ(EditorMarkerPalette::GetColliderRadius(
                        static_cast<SOMarker*>(stage.GetObjectOfKind(SO_KIND_MARKER, 1))),
                    33.0f);
}

TEST_F(EditorCommandsTest, TemplateObjectsCopyWholeAndOwnTheirCopies)
{
    EditorTemplateObject<SOMarker> a;
    // Make creates the object inside the template, which keeps owning it. The returned pointer is
    // only for filling it in.
    SOMarker* marker = a.Make();
    marker->SetName("spawn_point");
    marker->SetCylinder(48.0f);
    marker->keyValues.SetInteger("team", 2);
    EditorTemplateObject<SOMarker> b;
    // The target starts with a key of its own, so that the assignment must replace the old
    // contents and not merge into them.
    b.Make()->keyValues.SetInteger("stale", 1);
    b = a;
    // Different addresses prove a separate object; sharing one would make a later change to either
    // template show in both.
    ASSERT_NE(b.Get(), a.Get());
    EXPECT_STREQ(b.Get()->GetName(), "spawn_point");
    EXPECT_FLOAT_EQ(EditorMarkerPalette::GetColliderRadius(b.Get()), 48.0f);
    EXPECT_EQ(b.Get()->keyValues.GetInteger("team", 0), 2);
    EXPECT_EQ(b.Get()->keyValues.GetKeyValue("stale"), nullptr);
    EditorTemplateObject<SOMarker> c(b);
    // Assigning an empty template empties the target. The copy made from it just before must
    // survive this, so its name is checked afterwards.
    b = EditorTemplateObject<SOMarker>();
    EXPECT_EQ(b.Get(), nullptr);
    EXPECT_STREQ(c.Get()->GetName(), "spawn_point");
}

TEST_F(EditorCommandsTest, PositionsAreReadFromTheirTextForm)
{
    struct Case
    {
        const char* text;
        Vector3 expected;
    };
    // The first number has 600 digits, far beyond the range of a float. It is expected to read as
    // 0, while the two fields after it still arrive as 5 and 6.
    std::string overlong = std::string(600, '7') + ",5,6";
    // Fields that are missing or not numeric become 0 without disturbing the others: "3" gives (3,
    // 0, 0) and "a,b,9" gives (0, 0, 9). Null reads like an empty text.
    const Case cases[] = {
        {"12,-7", {12, -7, 0}}, {"3", {3, 0, 0}},     {"1,2,3", {1, 2, 3}},          {"", {0, 0, 0}},
        {nullptr, {0, 0, 0}},   {"a,b,9", {0, 0, 9}}, {overlong.c_str(), {0, 5, 6}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "(null)");
        Vector3 p = EditorCommands::ParsePosition(c.text);
        EXPECT_FLOAT_EQ(p.x, c.expected.x);
        EXPECT_FLOAT_EQ(p.y, c.expected.y);
        EXPECT_FLOAT_EQ(p.z, c.expected.z);
    }
    StageObject* light = commands.CreateObject(&stage, SO_KIND_LIGHT, Vector3{});
    // The text sets an absolute position on the light that CreateObject has just left selected.
    EXPECT_TRUE(commands.SetSelectedPosition(&stage, "120,240,-60"));
    EXPECT_FLOAT_EQ(light->transform.position.x, 120.0f);
    EXPECT_FLOAT_EQ(light->transform.position.z, -60.0f);
}

TEST_F(EditorCommandsTest, ObjectListLinesNameTheKindDetail)
{
    StageObject* light = stage.CreateLight(SO_LIGHT_TYPE_POINT, Color{1, 1, 1, 1}, Vector3{});
    light->SetName("lamp");
    String line;
    ASSERT_TRUE(EditorCommands::FormatObjectLine(light, &line));
    // The line is the handle, the light type in place of the general kind, and the name, closed by
    // a space that belongs to the format.
    EXPECT_EQ(std::string(line.CStr()), std::to_string(light->GetHandle()) + " POINT lamp ");
    TestActor* typed = CreateActor("walker");
    ASSERT_TRUE(EditorCommands::FormatObjectLine(typed, &line));
    // An actor's detail comes from its type, so without one no line can be formed and the call
    // returns false.
    typed->type = nullptr;
    EXPECT_FALSE(EditorCommands::FormatObjectLine(typed, &line));
}

TEST_F(EditorCommandsTest, ClearingTheGroundRemovesEveryTile)
{
    // The two tiles lie in opposite corners of the 8 by 6 grid, so a clearing loop that stops a
    // row or column short is caught. SetCell pushes no undo point.
    stage.SetCell(0, 0, grass, 0, 1, Color{1, 1, 1, 1});
    stage.SetCell(7, 5, sand, 0, 1, Color{1, 1, 1, 1});
    commands.ClearAllGroundTiles(&stage);
    EXPECT_EQ(stage.GetCell(0, 0)->tileType, nullptr);
    EXPECT_EQ(stage.GetCell(7, 5)->tileType, nullptr);
    // A single Undo brings the tiles back, so the command must have recorded the stage as it was
    // before clearing.
    ASSERT_TRUE(commands.Undo(&stage));
    EXPECT_EQ(stage.GetCell(7, 5)->tileType, sand);
}
} // namespace

namespace
{
TEST_F(EditorCommandsTest, TheObjectFilterFindsNamesKindsTypesAndKeys)
{
    StageObject* decal = stage.CreateStageObject(SO_KIND_DECAL, Vector3{});
    StageObject* light = stage.CreateLight(SO_LIGHT_TYPE_SPOT, Color{1, 1, 1, 1}, Vector3{});
    StageObject* actor = CreateActor("walker");
    // The display name differs from the type name, so the filter must look at both to match
    // "walker" as well as "Moss".
    FileActorServices::N(actors.GetActorType(actor))->displayName = "Moss Strider";
    light->keyValues.SetInteger("flicker", 1);
    struct Case
    {
        StageObject* object;
        const char* filter;
        bool matches;
    };
    // Matching is by part and respects case: "flick" finds the key "flicker", while "DECAL" and
    // "moss" find nothing. An empty or null filter matches.
    const Case cases[] = {
        {decal, "decal", true},  {decal, "DECAL", false}, {light, "spot", true},  {light, "flick", true},
        {actor, "walker", true}, {actor, "light", false}, {actor, "Moss", true},  {actor, "Strider", true},
        {actor, "moss", false},  {decal, "", true},       {decal, nullptr, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(EditorCommands::MatchesObjectFilter(c.object, c.filter), c.matches)
            << (c.filter ? c.filter : "");
    }
    // Sixteen characters hold the ten digits of the largest 32-bit number and the terminator. The
    // serial is matched in its decimal text form.
    char serial[16];
    snprintf(serial, sizeof(serial), "%u", light->GetSerial());
    EXPECT_TRUE(EditorCommands::MatchesObjectFilter(light, serial));
}
} // namespace
