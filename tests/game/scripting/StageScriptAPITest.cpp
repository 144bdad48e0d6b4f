// The stage script API through scripts run by the script manager on a small stage: handles that go stale
// and are reused, the bad-argument messages, creating each object kind, typed operations on the wrong kind,
// the stage, its ground cells and heights, walls, actor types and the registry listing.
#include <cmath>
#include <string>

#include "StageApiTestSupport.h"
#include "world/GroundTileType.h"
#include "world/SODecal.h"
#include "world/SOLight.h"
#include "world/SOMarker.h"
#include "world/SOSoundSource.h"

using namespace scripttest;

namespace
{
// Runs short scripts against the stage API and compares what they get back, as text, with the C++
// objects on the stage. Scripts hold objects as integer handles in root slots such as m or l,
// which last from one Run or Eval to the next; a test turns them into pointers by name or by
// handle when it wants to look inside. The expected reports are part of the contract as much as
// the results, so tests check either the exact text or that there was none. The last test reads
// the manager's registry and runs no script.
class StageScriptAPITest : public StageApiFixture
{
  protected:
    void SetUp() override
    {
        // The base goes first because it creates the VM in which J is defined.
        StageApiFixture::SetUp();
        // Arrays as "[a,b,c]" for comparisons.
        Run("function J(a) { if (a == null) return \"null\"; local s = \"\";"
            " foreach (i, x in a) s += (i ? \",\" : \"\") + x; return \"[\" + s + \"]\"; }");
    }
};

TEST_F(StageScriptAPITest, HandlesGoStaleAndNameTheNextObjectInTheSlot)
{
    // The first argument is the object's id, by which both the C++ lookup and StageObject_GetById
    // find it.
    Run("m <- Stage_CreateMarker(\"gate\", 10, 20, 0);");
    StageObject* marker = stage.FindStageObjectByName("gate");
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(Eval("m"), HandleOf(marker));
    EXPECT_EQ(Eval("StageObject_IsValid(m)"), "true");
    EXPECT_EQ(Eval("StageObject_IsValid(0)"), "false");
    EXPECT_EQ(Eval("StageObject_GetType(m) == STAGE_OBJECT_TYPE_MARKER"), "true");
    EXPECT_EQ(Eval("StageObject_GetById(\"gate\") == m"), "true");
    EXPECT_EQ(Eval("StageObject_GetById(\"nobody\")"), "null") << "not 0";

    // The angle is given and read in degrees, with a tolerance for the conversion. A scale of 0 is
    // not stored but raised to the stage's minimum.
    Run("StageObject_SetAngle(m, 90); StageObject_SetScale(m, 0);");
    EXPECT_NEAR(std::stof(Eval("StageObject_GetAngle(m)")), 90.0f, 0.001f);
    EXPECT_FLOAT_EQ(marker->transform.GetScale(), Stage::kMinimumScale);
    Run("StageObject_SetPosition(m, 1, 2, 3);");
    // J turns the returned array into text, since an array has no useful text form of its own to
    // compare.
    EXPECT_EQ(Eval("J(StageObject_GetPosition(m))"), "[1,2,3]");

    // The first deletion is silent, though the script still holds the handle in m.
    Run("Stage_DeleteStageObject(m);");
    EXPECT_EQ(Eval("StageObject_IsValid(m)"), "false");
    EXPECT_TRUE(Reports().empty()) << AllReports();
    Run("Stage_DeleteStageObject(m);");
    ASSERT_EQ(Reports().size(), 1u);
    // Deleting again through the stale handle is reported with the handle's number and a stack
    // trace, but does not stop the script.
    EXPECT_EQ(Reports()[0].second.rfind(
                  "Deleting invalid stage object (#" + HandleOf(marker) + "). Stack trace:\n", 0),
              0u)
        << Reports()[0].second;

    // The freed slot goes to the next object, and the kept handle now names it.
    Run("l <- Stage_CreateLight(LIGHT_TYPE_POINT, 0, 0, 0);");
    // A handle carries nothing that tells the old object from the new one in its slot.
    // StageObject_IsValid therefore answers whether something lives there, not whether it is the
    // object the script once made.
    EXPECT_EQ(Eval("l == m"), "true");
    EXPECT_EQ(Eval("StageObject_IsValid(m)"), "true");
    // m was made for a marker, yet now gives the type number of a light.
    EXPECT_EQ(Eval("StageObject_GetType(m)"), "1");
}

TEST_F(StageScriptAPITest, ParentsAndChildren)
{
    Run("p <- Stage_CreateMarker(\"p\", 0, 0, 0); c <- Stage_CreateMarker(\"c\", 5, 0, 0);"
        "StageObject_SetParent(c, p);");
    EXPECT_EQ(Eval("StageObject_GetParent(c) == p"), "true");
    EXPECT_EQ(Eval("StageObject_GetNumberOfChildren(p)"), "1");
    EXPECT_EQ(Eval("StageObject_GetChildByIndex(p, 0) == c"), "true");
    // With one child only index 0 is valid; the index before it and the one past it both give null
    // without a report.
    EXPECT_EQ(Eval("StageObject_GetChildByIndex(p, -1)"), "null");
    EXPECT_EQ(Eval("StageObject_GetChildByIndex(p, 1)"), "null");
    Run("StageObject_SetParent(c, 0);");
    EXPECT_EQ(Eval("StageObject_GetParent(c)"), "null") << "parent 0 detaches";
    // The child is attached again first, so that deleting p takes c with it.
    Run("StageObject_SetParent(c, p); Stage_DeleteStageObject(p);");
    EXPECT_EQ(Eval("StageObject_IsValid(c)"), "false") << "children go with their parent";
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(StageScriptAPITest, BadArgumentsReportTheirTextAndChangeNothing)
{
    Run("m <- Stage_CreateMarker(\"m\", 0, 0, 0);");
    // Reports are compared whole, and the name in front is not always that of the function called:
    // StageObject_SetParent reports under sqf_StageObject_SetId. Whoever changes such a text has
    // to change its row here.
    struct Case
    {
        const char* code;
        const char* result; // of the call, as the script sees it
        const char* report; // "" for none
    } cases[] = {
        {"StageObject_IsValid(\"m\")", "null", "sqf_StageObject_IsValid - bad stage object index"},
        {"StageObject_IsValid()", "null", "sqf_StageObject_IsValid - bad stage object index"},
        {"StageObject_GetType(null)", "null", "sqf_StageObject_GetType - bad stage object index"},
        {"StageObject_SetId(\"x\", \"y\")", "null", "sqf_StageObject_SetId - bad stage object index"},
        {"StageObject_SetParent(m, \"p\")", "null", "sqf_StageObject_SetId - bad stage object index"},
        {"StageObject_GetParent(\"m\")", "null", "sqf_StageObject_GetScale - bad stage object index"},
        {"StageObject_GetChildByIndex(m, \"0\")", "null",
         "sqf_StageObject_GetChildByIndex - bad stage object index"},
        {"StageObject_SetScale(\"m\", 2)", "null", "StageObject_SetScale - bad stage object index"},
        {"StageObject_SetAngle([], 2)", "null", "Stage_SetActorAngle - bad stage object index"},
        {"StageObject_SetAngles(\"m\", 1, 2, 3)", "null", "Stage_SetActorAngles - bad stage object index"},
        {"StageObject_SetPosition(\"m\", 1, 2, 3)", "null", "Stage_SetActorAngle - bad stage object index"},
        {"StageObject_GetStagePosition(\"m\")", "null", "StageObject_GetPosition - bad stage object index"},
        {"StageObject_GetById(5)", "null", "sqf_StageObject_GetById - bad id"},
        {"StageObject_BoundsIntersectWithBox(\"m\", 0, 0, 0, 1, 1, 1)", "null",
         "EmberlineSquirrelGetKeyValueForStageObject - bad stage object index"},
        {"Stage_DeleteStageObject(\"m\")", "null", "sqf_Stage_DeleteStageObject - bad stage object index"},
        {"Stage_SendStageObjectCommand(\"m\", \"a\", \"use\")", "null",
         "EmberlineSquirrelGetKeyValueForStageObject - bad stage object index"},
        {"Light_SetRadius(\"m\", 5)", "null", "sqf_Light_SetRadius - bad stage object index"},
        {"SoundSource_SetLooping(\"m\", true)", "null", "sqf_SoundSource_SetRadius - bad stage object index"},
        {"Decal_SetColor(\"m\", 1, 1, 1, 1)", "null", "sqf_Decal_SetColor - bad stage object index"},
        {"Actor_SetTargetAngle(m, \"x\")", "null", "sqf_Actor_SetTargetAngle - parameter 2 not float"},
        // A short call reads the environment object as its first argument and fails there.
        {"StageObject_SetScale(2)", "null", "StageObject_SetScale - bad stage object index"},
        // Values after a good handle fail silently.
        {"StageObject_SetScale(m, \"big\")", "null", ""},
        {"StageObject_GetChildByIndex(999, 0)", "null", ""},
        {"Stage_QueryStageObjectsInRadius(0, \"0\", 5)", "null", ""},
        {"Stage_Create(\"a\", 3)", "null", ""},
    };
    for (const Case& c : cases)
    {
        ClearCaptured();
        // A call that returns nothing assigns null to v, so the result always comes from this row.
        EXPECT_EQ(Eval(c.code), c.result) << c.code;
        // An empty text marks a call that has to fail without a word.
        if (c.report[0] == 0)
        {
            EXPECT_TRUE(Reports().empty()) << c.code << "\n" << AllReports();
        }
        else
        {
            ASSERT_EQ(Reports().size(), 1u) << c.code << "\n" << AllReports();
            EXPECT_EQ(Reports()[0], std::make_pair(1, std::string(c.report))) << c.code;
        }
    }
    // Looks at the stage after all rows: the marker still exists, SetScale with "big" left its
    // scale at 1, and Stage_Create with a bad width did not replace the 4 x 4 stage.
    StageObject* marker = stage.FindStageObjectByName("m");
    ASSERT_NE(marker, nullptr) << "nothing was deleted";
    EXPECT_FLOAT_EQ(marker->transform.GetScale(), 1.0f);
    EXPECT_EQ(stage.GetWidth(), 4);
}

TEST_F(StageScriptAPITest, CreatesEachKindWithItsDefaults)
{
    // One script makes everything and keeps each result in its own slot; a creation that fails
    // leaves null there and does not stop the ones after it.
    Run("l <- Stage_CreateLight(LIGHT_TYPE_DIRECTIONAL, 1, 2, 3);"
        "s <- Stage_CreateSoundSource(\"sounds/nothing\", 5, 5, 0);"
        "e <- Stage_CreateParticleEmitter(\"effects/none.xml\", 7, 8, 9, 0);"
        "d <- Stage_CreateDecalOnGround(\"decals/none.png\", 1, 1, 0, 1);"
        "t <- Stage_CreateTextDecalOnGround(\"fonts/none\", \"hi\", 1, 1, 0, 1);"
        "a <- Stage_CreateActor(\"scripting/actors/monster.xml\", 30, 30, 0);"
        "x <- Stage_CreateActor(\"scripting/actors/missing.xml\", 30, 30, 0);");
    // Eval gives the handle as decimal text. If the creation had failed, the text "null" would
    // make std::stoi throw and end the test. The cast relies on the script having asked for a
    // light.
    SOLight* light = static_cast<SOLight*>(stage.GetStageObject((so_handle)std::stoi(Eval("l"))));
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->lightType, SO_LIGHT_TYPE_DIRECTIONAL);
    // A new light is white until a script sets its colour.
    EXPECT_FLOAT_EQ(light->colorR, 1.0f);
    EXPECT_FLOAT_EQ(light->colorB, 1.0f);
    EXPECT_EQ(Eval("J(StageObject_GetPosition(l))"), "[1,2,3]");

    SOSoundSource* source =
        static_cast<SOSoundSource*>(stage.GetStageObject((so_handle)std::stoi(Eval("s"))));
    ASSERT_NE(source, nullptr);
    EXPECT_FLOAT_EQ(source->innerRadius, 128.0f);
    EXPECT_FLOAT_EQ(source->outerRadius, 256.0f);
    Run("SoundSource_SetRadius(s, 300); SoundSource_SetLooping(s, true);");
    // One radius sets both: the outer takes the value and the inner half of it, so 300 gives 150,
    // in the same ratio as the defaults of 128 and 256.
    EXPECT_FLOAT_EQ(source->innerRadius, 150.0f);
    EXPECT_FLOAT_EQ(source->outerRadius, 300.0f);
    EXPECT_TRUE(source->looping);

    EXPECT_EQ(Eval("StageObject_GetType(e) == STAGE_OBJECT_TYPE_PARTICLE_EMITTER"), "true")
        << "an emitter without its effect is still made";
    EXPECT_EQ(Eval("d"), "null") << "no bitmap without graphics";
    EXPECT_EQ(Eval("StageObject_GetType(t) == STAGE_OBJECT_TYPE_GROUND_DECAL"), "true")
        << "only an empty text is refused";
    EXPECT_EQ(Eval("StageObject_GetType(a) == STAGE_OBJECT_TYPE_ACTOR"), "true");
    // The type is named by the path it was loaded from, so it can be passed straight back to a
    // function that wants a type.
    EXPECT_EQ(Eval("Actor_GetActorType(a)"), kMonster);
    EXPECT_EQ(Eval("x"), "null") << "a type that cannot be had";

    Run("m <- Stage_CreateMarker(\"spot\", 0, 0, 0);");
    SOMarker* marker = static_cast<SOMarker*>(stage.FindStageObjectByName("spot"));
    ASSERT_NE(marker, nullptr);
    // Checked before the radius is read, as the size of a marker is kept in its collider.
    ASSERT_NE(marker->GetCollider(), nullptr);
    EXPECT_FLOAT_EQ(marker->GetCollider()->radius_xy, 16.0f);
    Run("Marker_SetRadius(m, 40);");
    // The script changes the collider in place, from the default of 16 to 40.
    EXPECT_FLOAT_EQ(marker->GetCollider()->radius_xy, 40.0f);
}

TEST_F(StageScriptAPITest, TypedOperationsIgnoreOtherKinds)
{
    // One object of each kind, so that every typed call can be given a valid handle of the wrong
    // kind.
    Run("m <- Stage_CreateMarker(\"m\", 0, 0, 0); l <- Stage_CreateLight(LIGHT_TYPE_POINT, 0, 0, 0);"
        "a <- Stage_CreateActor(\"scripting/actors/monster.xml\", 30, 30, 0);");
    SOLight* light = static_cast<SOLight*>(stage.GetStageObject((so_handle)std::stoi(Eval("l"))));
    ASSERT_NE(light, nullptr);
    // Taken before the calls on wrong kinds, so the test does not depend on the default radius.
    float radius = light->GetRadius();
    // Each handle is valid but names another kind, so each call must do nothing. Writing through
    // the wrong type would damage the other object.
    Run("Light_SetRadius(m, 5); Light_SetColor(a, 0, 0, 0); Marker_SetRadius(l, 3); SoundSource_SetRadius(l, "
        "3);");
    EXPECT_FLOAT_EQ(light->GetRadius(), radius);
    EXPECT_FLOAT_EQ(light->colorR, 1.0f);
    // Typed getters answer null for another kind, the same as for a failed call.
    EXPECT_EQ(Eval("Actor_GetTargetAngle(l)"), "null");
    EXPECT_EQ(Eval("Actor_GetActorType(m)"), "null");
    // The same kinds of call on the right objects do work, which shows that the silence above came
    // from the check of the kind.
    Run("Light_SetRadius(l, 5); Light_SetColor(l, 0.5, 0.25, 0); Light_SetDirection(l, 0, 3, 4);"
        "Light_SetShadows(l, true); Light_SetHilight(l, false); Actor_SetTargetAngle(a, 90);");
    EXPECT_FLOAT_EQ(light->GetRadius(), 5.0f);
    EXPECT_FLOAT_EQ(light->colorG, 0.25f);
    // (0, 3, 4) has length 5, so a normalised z would be 0.8; the value is stored as given.
    EXPECT_FLOAT_EQ(light->direction.z, 4.0f) << "not normalised";
    EXPECT_TRUE(light->castShadows);
    EXPECT_FALSE(light->drawHilight);
    EXPECT_NEAR(std::stof(Eval("Actor_GetTargetAngle(a)")), 90.0f, 0.001f);
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(StageScriptAPITest, StageSizeGroundCellsAndHeights)
{
    // Replaces the 4 x 4 stage of the fixture with 32 x 20 cells; the cell size of 60 carries
    // over.
    Run("Stage_Create(32, 20);");
    EXPECT_EQ(Eval("Stage_GetWidth()"), "32");
    EXPECT_EQ(Eval("Stage_GetHeight()"), "20");
    EXPECT_EQ(Eval("Stage_GetCellSize()"), "60");

    GroundTileType* grass = GroundTileType::Create("script-grass");
    ASSERT_NE(grass, nullptr);
    // Scripts may name a ground type by this index or by its id; both forms are used below.
    std::string g = std::to_string(grass->index);
    EXPECT_EQ(Eval("GroundTileType_GetTypeById(\"script-grass\")"), g);
    // One step outside on three sides: x = -1, x = 32 (the width) and y = 20 (the height). Nothing
    // may be written, and an index wrapped into a neighbouring row would be just as wrong.
    Run("Stage_SetGroundTile(-1, 0, " + g + ", 0, 1); Stage_SetGroundTile(32, 0, " + g +
        ", 0, 1); Stage_SetGroundTile(0, 20, " + g + ", 0, 1);");
    EXPECT_EQ(Eval("Stage_GetGroundTileType(0, 0)"), "null");
    EXPECT_EQ(Eval("Stage_GetGroundTileType(-1, 0)"), "null");

    Run("Stage_SetGroundTile(31, 19, \"script-grass\", 90, 2);");
    // (31, 19) is the last valid cell. The id given to the setter comes back as the index.
    EXPECT_EQ(Eval("Stage_GetGroundTileType(31, 19)"), g);
    // The script's 90 degrees are stored as radians, pi / 2.
    EXPECT_NEAR(stage.GetCell(31, 19)->angle, 1.5707963f, 1e-5f);
    Run("Stage_RemoveGroundTile(31, 19);");
    EXPECT_EQ(Eval("Stage_GetGroundTileType(31, 19)"), "null");
    EXPECT_FLOAT_EQ(stage.GetCell(31, 19)->scale, 2.0f) << "removing keeps the rest";

    // The unknown id is reported by the ground tile types (through the engine) and clears the type.
    Run("Stage_SetGroundTile(2, 2, \"script-grass\", 0, 1); Stage_SetGroundTile(2, 2, \"no-such-ground\", 0, "
        "3);");
    // The cell had grass a moment before, so null shows that the unknown id really cleared it. The
    // other values of the same call are stored all the same, as the scale of 3 shows.
    EXPECT_EQ(stage.GetCell(2, 2)->tileType, nullptr);
    EXPECT_FLOAT_EQ(stage.GetCell(2, 2)->scale, 3.0f);

    // Five arguments from the end: the bitmap handle of the parameter text is not read.
    Run("Stage_SetGroundTileColor(1, 2, 0.5, 0.25, 0.125);");
    EXPECT_FLOAT_EQ(stage.GetCell(1, 2)->color.g, 0.25f);
    // With six values the last five are used: 3 and 4 become the cell and the three halves the
    // colour, while the leading 9 is ignored.
    Run("Stage_SetGroundTileColor(9, 3, 4, 0.5, 0.5, 0.5);");
    EXPECT_FLOAT_EQ(stage.GetCell(3, 4)->color.r, 0.5f) << "cell_y and the bitmap are taken as the cell";
    Run("Stage_SetGroundTileColor(5, 5, 0.75, \"g\", 0);");
    EXPECT_FLOAT_EQ(stage.GetCell(5, 5)->color.r, 0.75f) << "components before the bad one are stored";

    // The vertex under the point moves halfway to the target with a radius of half the world height.
    float worldHeight = (float)stage.GetWorldHeight();
    // The point lies right on the first vertex, which starts at height 0: halfway to -40 is -20.
    Run("Stage_SetGroundHeightAtPosition(0, 0, " + std::to_string(worldHeight * 0.5f) + ", -40);");
    EXPECT_NEAR(groundgrid::GetGridHeight(&stage, 0, 0), -20.0f, 0.01f);
    // Adjusting adds to the height where setting moves towards a target: half of -10 on top of -20
    // gives -25.
    Run("Stage_AdjustGroundHeightAtPosition(0, 0, " + std::to_string(worldHeight * 0.5f) + ", -10);");
    EXPECT_NEAR(groundgrid::GetGridHeight(&stage, 0, 0), -25.0f, 0.01f);
    int across = 0;
    int down = 0;
    // The grid's size counts vertices, so the far corner is at across - 1, down - 1. It lies
    // outside the radius and must keep height 0.
    groundgrid::GetHeightGridSize(&stage, &across, &down);
    EXPECT_FLOAT_EQ(groundgrid::GetGridHeight(&stage, across - 1, down - 1), 0.0f) << "far vertices stay";
    // Ground types are shared by the whole process. They can be freed here because the two cells
    // that held the grass have both been cleared above.
    GroundTileType::FreeAll();
}

TEST_F(StageScriptAPITest, WallTilesAtTheCellCorners)
{
    EXPECT_EQ(Eval("Stage_AddWallTileFromActorType(1, 1, \"scripting/actors/wall.xml\")"), "null")
        << "the angle is a fourth argument";
    // The short call must not leave a half-made actor behind.
    EXPECT_EQ(stage.GetNumberOfActors(), 0);
    Run("w <- Stage_AddWallTileFromActorType(1, 1, \"scripting/actors/wall.xml\", 90);");
    ASSERT_EQ(stage.GetNumberOfActors(), 1);
    // Cell (1, 1) times the cell size of 60 gives the cell's corner; its centre would be at 90,
    // 90.
    EXPECT_EQ(Eval("J(StageObject_GetPosition(w))"), "[60,60,0]");
    EXPECT_EQ(Eval("Stage_GetFirstWallTileActor(1, 1) == w"), "true");
    // An empty cell, a cell outside the 4 x 4 stage and an unknown tileset all give null, so a
    // script needs only one check.
    EXPECT_EQ(Eval("Stage_GetFirstWallTileActor(2, 1)"), "null");
    EXPECT_EQ(Eval("Stage_GetFirstWallTileActor(-1, 9)"), "null");
    EXPECT_EQ(Eval("Stage_GetWallTileActorInTileset(1, 1, \"no-such-tileset\")"), "null");
}

TEST_F(StageScriptAPITest, ActorTypeQuestions)
{
    // These questions are put to the type by its path; no actor has to stand on the stage. The
    // radius of 20 agrees with the box of 40 by 40 on the next line.
    EXPECT_EQ(Eval("ActorType_GetBoundingCircleRadius(\"scripting/actors/monster.xml\")"), "20");
    EXPECT_EQ(Eval("J(ActorType_GetBoundingBoxDimensions(\"scripting/actors/monster.xml\"))"), "[40,40,40]");
    EXPECT_EQ(Eval("J(ActorType_GetBoundingBoxCenterOffset(\"scripting/actors/monster.xml\"))"), "[0,0,-20]");
    EXPECT_EQ(Eval("J(ActorType_GetBoundingBoxDimensions(\"scripting/actors/hero.xml\"))"), "[10,10,1]");
    EXPECT_EQ(Eval("ActorType_GetBoundingBoxCenterOffset(\"scripting/actors/hero.xml\")"), "null");
    // Counted after the questions above, so types loaded by them are included.
    int count = ActorTypeRegistry::Global().GetCount();
    EXPECT_EQ(Eval("ActorType_GetNumberOfActorTypes()"), std::to_string(count));
    // The monster is the first type this test asks for, and so has index 0.
    EXPECT_EQ(Eval("ActorType_GetActorTypeIdByIndex(0)"), kMonster);
    // The count itself is one past the last index and gives null, as -1 does.
    EXPECT_EQ(Eval("ActorType_GetActorTypeIdByIndex(ActorType_GetNumberOfActorTypes())"), "null");
    EXPECT_EQ(Eval("ActorType_GetActorTypeIdByIndex(-1)"), "null");
}

// Each kind of object a script makes without a parent is in the stage's index from the moment it is made, as
// the stage's loader files what it reads: in the tree of its kind (an emitter emits in world space, so it is
// not with the moving objects) and found by a query in the same script. (A decal from a bitmap needs
// graphics, which the fixture has none of; it is filed as the text decal is.)
TEST_F(StageScriptAPITest, AnObjectMadeWithoutAParentIsFiledWhenMade)
{
    // Every row makes its object at the same point, so one query serves them all.
    struct Case
    {
        const char* kind;
        const char* make; // at (100, 120)
    };
    const Case cases[] = {
        {"particle emitter", "Stage_CreateParticleEmitter(\"effects/none.xml\", 100, 120, 0, 0.5)"},
        {"marker", "Stage_CreateMarker(\"spot\", 100, 120, 0)"},
        {"light", "Stage_CreateLight(LIGHT_TYPE_POINT, 100, 120, 0)"},
        {"sound source", "Stage_CreateSoundSource(\"sounds/nothing\", 100, 120, 0)"},
        {"text decal", "Stage_CreateTextDecalOnGround(\"fonts/none\", \"hi\", 100, 120, 0, 1)"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // Creation and query run in one script, so nothing on the C++ side can file the object in
        // between.
        Run(std::string("o <- ") + c.make + "; found <- J(Stage_QueryStageObjectsInRadius(100, 120, 5));");
        StageObject* object = stage.GetStageObject((so_handle)std::stoi(Eval("o")));
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->IsInSpatialDatabase());
        // The check above is not fatal, so this guard keeps a missing entry from being
        // dereferenced.
        if (object->IsInSpatialDatabase())
        {
            EXPECT_FALSE(static_cast<const SpatialDatabaseNode*>(object->spatialDatabaseEntry)->isBucket)
                << "in its kind's tree, not with the moving objects";
        }
        // The list holds this object alone, which also shows that the objects of earlier rows have
        // left the index.
        EXPECT_EQ(Eval("found"), "[" + Eval("o") + "]");
        // Without this the next query at the same point would find two objects.
        Run("Stage_DeleteStageObject(o);");
    }
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

TEST_F(StageScriptAPITest, QueriesBoundsAndCommands)
{
    // Placing them files them in the stage's spatial index.
    Run("a <- Stage_CreateMarker(\"a\", 0, 0, 0); b <- Stage_CreateMarker(\"b\", 0, 0, 0);"
        "StageObject_SetPosition(a, 10, 10, 0); StageObject_SetPosition(b, 200, 200, 0);");
    // Each query covers just one of the two markers, and the last covers neither: the result is
    // then an empty array, not null, so a script can loop over it directly.
    EXPECT_EQ(Eval("J(Stage_QueryStageObjectsInRadius(10, 10, 5))"), "[" + Eval("a") + "]");
    EXPECT_EQ(Eval("J(Stage_QueryStageObjectsInsideRectangle(200, 200, 20, 20))"), "[" + Eval("b") + "]");
    EXPECT_EQ(Eval("J(Stage_QueryStageObjectsInRadius(100, 100, 1))"), "[]");

    StageObject* a = stage.FindStageObjectByName("a");
    ASSERT_NE(a, nullptr);
    // Copied from the marker, so the boxes below follow its real bounds and not a size written
    // into the test.
    const Vector3 lo = a->bounds.boxMin;
    const Vector3 hi = a->bounds.boxMax;
    // A box touching the object's box on its +x face only touches; one reaching into it overlaps.
    std::string touching = "StageObject_BoundsIntersectWithBox(a, " + std::to_string(hi.x + 5.0f) + ", " +
                           std::to_string((lo.y + hi.y) * 0.5f) + ", " +
                           std::to_string((lo.z + hi.z) * 0.5f) + ", 10, 10, 10)";
    EXPECT_EQ(Eval(touching), "false");
    std::string overlapping = "StageObject_BoundsIntersectWithBox(a, " + std::to_string(hi.x + 4.0f) + ", " +
                              std::to_string((lo.y + hi.y) * 0.5f) + ", " +
                              std::to_string((lo.z + hi.z) * 0.5f) + ", 10, 10, 10)";
    EXPECT_EQ(Eval(overlapping), "true");

    SOActor* actor = CreateActor(kMonster, Vector3{30, 30, 0});
    ASSERT_NE(actor, nullptr);
    // The actor may already have messages waiting, so the new one is looked for behind those, at
    // index before.
    int before = actor->GetNumberOfQueuedMessages();
    Run("Stage_SendStageObjectCommand(" + HandleOf(actor) + ", \"perk-x\", \"self_destruct\");");
    ASSERT_EQ(actor->GetNumberOfQueuedMessages(), before + 1);
    // The command word is stored as its index in the shared word table, while the other string
    // travels along as the message's text.
    EXPECT_EQ(actor->messages[before].command, CommandWordTable::Global().FindIndex("self_destruct"));
    EXPECT_STREQ(actor->messages[before].text.CStr(), "perk-x");
}

TEST_F(StageScriptAPITest, TheListingShowsTheWholeApiInOrder)
{
    const ScriptFunctionRegistration* first = manager.FindFunction("Engine_GetKeyValue");
    const ScriptFunctionRegistration* last = manager.FindFunction("ActorType_BelongsToTilesetCategory");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(last, nullptr);
    // Both stay at -1 if the entry is not met in the listing.
    int firstIndex = -1;
    int lastIndex = -1;
    for (int i = 0; i < manager.GetFunctionCount(); ++i)
    {
        // Entries are compared by address, which works because FindFunction and GetFunction hand
        // out the same records.
        firstIndex = manager.GetFunction(i) == first ? i : firstIndex;
        lastIndex = manager.GetFunction(i) == last ? i : lastIndex;
    }
    // Both ends are counted, hence the + 1. A function added or removed between the two changes
    // the 83; one added outside them does not.
    EXPECT_EQ(lastIndex - firstIndex + 1, 83);
    // The order of registration is the order of the listing, so this entry comes two places after
    // the first.
    EXPECT_STREQ(manager.GetFunction(firstIndex + 2)->name.CStr(), "Stage_Create");
    const ScriptFunctionRegistration* getCellSize = manager.FindFunction("Stage_GetCellSize");
    ASSERT_NE(getCellSize, nullptr);
    EXPECT_STREQ(getCellSize->returnType, "void");
    const ScriptFunctionRegistration* getType = manager.FindFunction("StageObject_GetType");
    ASSERT_NE(getType, nullptr);
    // The documented type may be any text, here the family of constants a script should compare
    // the result with.
    EXPECT_STREQ(getType->returnType, "STAGE_OBJECT_TYPE_*");
    EXPECT_STREQ(getType->help, "Returns type of the given stage object.");
    ASSERT_NE(manager.FindConstant("LIGHT_TYPE_SPOT"), nullptr);
    // The numbers are fixed here as well as the names, since scripts can read and store the plain
    // values.
    EXPECT_EQ(manager.FindConstant("LIGHT_TYPE_SPOT")->value, 3);
    EXPECT_EQ(manager.FindConstant("STAGE_OBJECT_TYPE_PARTICLE_EMITTER")->value, 6);
}
} // namespace
