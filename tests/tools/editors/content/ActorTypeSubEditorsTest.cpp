// The AI, props, collider and renderer editors on real actor types: the brain and behaviour choices, props
// with their ids, angles and bones, collider kinds, defaults, slicing and hulls on a small box model, and
// the renderer's choices with the colour text of the colour picker.
#include <cmath>
#include <cstring>

#include "ContentEditorsTestSupport.h"
#include "actors/core/AIBehavior.h"
#include "content/Model.h"
#include "cv/State.h"
#include "ui/UICompCheckbox.h"

using namespace edtest;

namespace
{
// A closed box of 12 triangles.
Model* MakeBoxModel(Vector3 lo, Vector3 hi)
{
    // Builds a box with corners lo and hi for tests that need real triangles. The caller deletes
    // the returned model; nothing here deletes the surface separately after AddSurface.
    Model* model = new Model();
    ModelSurface* s = new ModelSurface();
    // Corners 0 to 3 go round the box at lo.z, and 4 to 7 repeat that order at hi.z, so corner i +
    // 4 shares x and y with corner i. The index table below depends on this numbering.
    const float c[8][3] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                           {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // Each row goes round the rim of one face. All six are wound the same way: by the right-hand
    // rule their normals point into the box. For example 0, 1, 2 at lo.z gives a normal towards
    // hi.z. Keep the winding uniform when changing a row.
    const uint16_t quads[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1},
                                  {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    // 36 indices are 6 faces of 2 triangles with 3 corners each. This is an EXPECT because gtest's
    // ASSERT macros can't be used in a function that returns a value.
    EXPECT_TRUE(s->Allocate(8, 36));
    memcpy(s->positions, c, sizeof(c));
    int n = 0;
    for (const auto& q : quads)
    {
        // Splits the quad along the diagonal from its first to its third corner: the row 4, 7, 6,
        // 5 becomes the triangles 4, 7, 6 and 4, 6, 5.
        for (uint16_t i : {q[0], q[1], q[2], q[0], q[2], q[3]})
        {
            s->indices[n++] = i;
        }
    }
    model->AddSurface(s);
    // The bounds are written by hand from the two corners, so they must change along with the
    // positions above.
    for (int k = 0; k < 3; ++k)
    {
        model->boundsMin[k] = (&lo.x)[k];
        model->boundsMax[k] = (&hi.x)[k];
    }
    return model;
}

// Tests of this fixture drive a screen without real input: they load a type, name it to the screen
// by the same path in "SetActorType", then play the user's clicks and the pickers' answers.
class SubEditorsTest : public ContentEditorsFixture
{
  protected:
    // The tests rely on this file's content: a cylinder collider of radius 30, one prop and a
    // render scale of 2. Changing the file breaks their expected numbers.
    ActorType* Spider() { return Load("actors/test/big-spider.xml"); }
    // Calls the screen's OnClick directly, with no mouse position or hit test. A component the
    // test hasn't added yet is created on the spot, and `type` matters just in that case.
    void Click(Screen& screen, const char* name, int type = UICOMP_BUTTON)
    {
        UIComp* comp = screen.GetComp(name);
        screen.OnClick(comp != nullptr ? comp : Add(screen, name, type));
    }
};
} // namespace

TEST_F(SubEditorsTest, TheAIEditorGivesTheTypeItsOwnBrainAndBehaviours)
{
    ScreenActorTypeAIProperties screen;
    Attach(screen);
    Add(screen, "ActorAI", UICOMP_BUTTON);
    Add(screen, "AIBehaviors", UICOMP_LISTBOX);
    UIComp* behaviorButton = Add(screen, "EditBehaviorKeyValues", UICOMP_BUTTON);
    UIComp* remove = Add(screen, "RemoveSelectedAIBehavior", UICOMP_BUTTON);
    ActorType* type = Load("actors/test/crate.xml");
    screen.OnScreenMessage("SetActorType", "actors/test/crate.xml");
    ASSERT_EQ(screen.actor_type, type);
    // The buttons' active state is checked after an Update, here with no behaviour in the list and
    // again further down with two.
    screen.Update(0.1f);
    EXPECT_FALSE(behaviorButton->active);
    EXPECT_FALSE(remove->active);

    Click(screen, "ActorAI");
    ASSERT_EQ(Requests().size(), 1u);
    // The click changes nothing on the type; it asks for a value selector whose answer is to come
    // back as "SelectedActorAI". The test compares just the start of the request, leaving the list
    // of choices open, then sends that answer itself.
    EXPECT_EQ(Requests()[0].rfind("value selector Select AI SelectedActorAI [", 0), 0u);
    screen.OnScreenMessage("SelectedActorAI", "TestBrain");
    ASSERT_NE(type->ai, nullptr);
    EXPECT_STREQ(type->ai->name.CStr(), "TestBrain");
    EXPECT_EQ(Text(screen.GetComp("ActorAI")), "TestBrain");

    // The same behaviour twice: two entries, each with its own values; the new line is selected.
    screen.OnScreenMessage("SelectedAIBehavior", "TestWander");
    screen.OnScreenMessage("SelectedAIBehavior", "TestWander");
    Array<AIBehavior*>& behaviors = type->properties.behaviors;
    ASSERT_EQ(behaviors.Count(), 2);
    EXPECT_NE(&behaviors[0]->parameters, &behaviors[1]->parameters);
    EXPECT_EQ(List(screen, "AIBehaviors")->GetSelectedLineIndex(), 1);
    EXPECT_EQ(Text(behaviorButton), "Edit Behavior key values... (1)");
    screen.Update(0.1f);
    EXPECT_TRUE(remove->active);
    // An unknown name adds no entry, so the count stays at two.
    screen.OnScreenMessage("SelectedAIBehavior", "NoSuchBehavior");
    EXPECT_EQ(behaviors.Count(), 2);

    // Removing the last line leaves the index past the end: no behaviour named, no count shown.
    Click(screen, "RemoveSelectedAIBehavior");
    EXPECT_EQ(behaviors.Count(), 1);
    EXPECT_EQ(Text(behaviorButton), "Edit Behavior key values...");
    // The request left by the earlier click on "ActorAI" has to go first, or the check for no
    // requests would fail.
    Requests().clear();
    Click(screen, "EditBehaviorKeyValues");
    EXPECT_TRUE(Requests().empty());
    List(screen, "AIBehaviors")->selectedLine = 0;
    Click(screen, "EditBehaviorKeyValues");
    EXPECT_TRUE(HasRequest("push KeyValueStoreEditor 0"));
}

TEST_F(SubEditorsTest, PropsGetUniqueIdsAndTheirTransformFromTheBoxes)
{
    ScreenActorTypePropsEditor screen;
    Attach(screen);
    Add(screen, "Props", UICOMP_LISTBOX);
    UIComp* panel = Add(screen, "panel_prop", UICOMP_RECTANGLE);
    for (const char* name : {"Prop_id", "Prop_mount_offset_x", "Prop_mount_offset_y", "Prop_mount_offset_z",
                             "Prop_mount_rotation_angles_x", "Prop_mount_rotation_angles_y",
                             "Prop_mount_rotation_angles_z", "Prop_mount_scale"})
    {
        Add(screen, name, UICOMP_EDITBOX);
    }
    ActorType* type = Load("actors/test/crate.xml");
    screen.OnScreenMessage("SetActorType", "actors/test/crate.xml");
    screen.OnEnter();
    EXPECT_FALSE(panel->visible);
    for (int i = 0; i < 4; ++i)
    {
        Click(screen, "AddProp");
    }
    ASSERT_EQ(type->props.Count(), 4);
    EXPECT_STREQ(type->props[0]->id.CStr(), "new");
    for (int i = 1; i < 4; ++i)
    {
        // Only the prefix and the difference between ids are fixed, so the way the suffix is made
        // may change without breaking this test.
        EXPECT_EQ(strncmp(type->props[i]->id.CStr(), "new_", 4), 0);
        for (int j = 0; j < i; ++j)
        {
            EXPECT_STRNE(type->props[i]->id.CStr(), type->props[j]->id.CStr());
        }
    }
    EXPECT_STREQ(type->props[3]->boneId.CStr(), "root");
    EXPECT_EQ(List(screen, "Props")->GetSelectedLineIndex(), 3);
    EXPECT_TRUE(panel->visible);

    // 90 degrees typed and RETURN: radians stored, degrees shown again; an empty box keeps its value.
    ActorTypeProp* prop = type->props[3];
    Type(screen.GetComp("Prop_mount_rotation_angles_z"), "90");
    Type(screen.GetComp("Prop_mount_offset_x"), nullptr);
    // Set behind the screen's back to a value no box has shown: reading 7 afterwards proves that
    // the empty box kept the prop's value instead of storing zero or a default.
    prop->mountOffset.x = 7.0f;
    cv_event_t enter{};
    enter.type = CV_EVENT_KEY_DOWN;
    CV_EventSet<int32_t>(&enter, CV_EVENT_AT_KEY_INDEX, 13);
    screen.OnInputEvent(&enter);
    // 90 * pi / 180 = 1.5707964.
    EXPECT_FLOAT_EQ(prop->mountRotation.z, 1.5707964f);
    EXPECT_EQ(Text(screen.GetComp("Prop_mount_rotation_angles_z")), "90");
    EXPECT_FLOAT_EQ(prop->mountOffset.x, 7.0f);
    EXPECT_EQ(Text(screen.GetComp("Prop_mount_offset_x")), "7");

    // Reset discards what was typed and not applied.
    Type(screen.GetComp("Prop_mount_scale"), "5");
    // Reset goes further than dropping the typed 5: the rotation already applied with RETURN also
    // returns to 0.
    Click(screen, "ResetTransform");
    EXPECT_FLOAT_EQ(prop->mountScale, 1.0f);
    EXPECT_FLOAT_EQ(prop->mountRotation.z, 0.0f);

    // Removing line 3 selects line 2; removing the first keeps line 0.
    Click(screen, "RemoveSelectedProp");
    EXPECT_EQ(type->props.Count(), 3);
    EXPECT_EQ(List(screen, "Props")->GetSelectedLineIndex(), 2);
    List(screen, "Props")->selectedLine = 0;
    Click(screen, "RemoveSelectedProp");
    EXPECT_EQ(type->props.Count(), 2);
    EXPECT_EQ(List(screen, "Props")->GetSelectedLineIndex(), 0);
    screen.OnLeave();
}

TEST_F(SubEditorsTest, APropCannotMountItsOwnTypeAndAMissingBoneMountsNothing)
{
    ScreenActorTypePropsEditor screen;
    Attach(screen);
    Add(screen, "Props", UICOMP_LISTBOX);
    ActorType* spider = Spider();
    Load("actors/test/crate.xml");
    screen.OnScreenMessage("SetActorType", "actors/test/big-spider.xml");
    screen.OnEnter();
    ASSERT_EQ(spider->props.Count(), 1);
    // The calls below act on the selected prop, so a line must be selected first.
    List(screen, "Props")->selectedLine = 0;
    ActorTypeProp* hat = spider->props[0];
    ActorType* mounted = hat->actorType;
    // A type mounting itself would nest without end, each spider carrying another. The refusal is
    // answered with false, and the prop keeps the type it had.
    EXPECT_FALSE(screen.SetSelectedPropActorType("actors/test/big-spider.xml"));
    EXPECT_EQ(hat->actorType, mounted);
    // The spider has no skeleton: its prop's bone is missing, the prop stays listed and nothing is mounted.
    screen.OnScreenMessage("SelectedPropBoneId", "no_such_bone");
    EXPECT_STREQ(hat->boneId.CStr(), "no_such_bone");
    // The live actor is checked first, so that zero children means the prop was not mounted, not
    // that there was no preview.
    ASSERT_NE(screen.preview.GetLiveActor(), nullptr);
    EXPECT_EQ(screen.preview.GetLiveActor()->GetNumberOfChildActors(), 0);
    EXPECT_EQ(List(screen, "Props")->lines.Count(), 1);
    // Without a skeleton there is no bone to choose from.
    Requests().clear();
    Click(screen, "SetSelectedPropBoneId");
    EXPECT_TRUE(Requests().empty());
    screen.OnLeave();
}

TEST_F(SubEditorsTest, ColliderKindsByNameAndTheDefaultsOfEmptyBoxes)
{
    struct Case
    {
        const char* text;
        int kind;
    };
    ActorMessages reports;
    // Names match by exact case: "MESH" gives 4 but "mesh" gives 0, the same as a null pointer.
    // The kinds are written as plain numbers, so renumbering them fails here.
    for (Case c : {Case{"NONE", 1}, Case{"SPHERE", 2}, Case{"CYLINDER", 3}, Case{"MESH", 4}, Case{"NULL", 0},
                   Case{"mesh", 0}, Case{nullptr, 0}})
    {
        EXPECT_EQ(ColliderTypeFromString(c.text), c.kind) << (c.text != nullptr ? c.text : "null");
    }
    EXPECT_STREQ(ColliderTypeName(0), "NULL");
    // 5 is one past the last kind, and a number out of range gets the name of kind 0.
    EXPECT_STREQ(ColliderTypeName(5), "NULL");
    EXPECT_STREQ(ColliderTypeName(3), "CYLINDER");

    ScreenActorTypeColliderProperties screen;
    Attach(screen);
    UIComp* radius = Add(screen, "CYLINDER_radius_xy", UICOMP_EDITBOX);
    Add(screen, "CYLINDER_min_z", UICOMP_EDITBOX);
    Add(screen, "MESH_EdgeListDetails", UICOMP_TEXTBOX);
    UIComp* cylinderPanel = Add(screen, "Properties_CYLINDER", UICOMP_RECTANGLE);
    ActorType* spider = Spider();
    screen.OnScreenMessage("SetActorType", "actors/test/big-spider.xml");
    EXPECT_TRUE(cylinderPanel->visible);
    EXPECT_EQ(Text(radius), "30");
    // Cleared and RETURN: the default goes in, the box stays empty until the next refresh.
    Type(radius, nullptr);
    Type(screen.GetComp("CYLINDER_min_z"), "-75");
    // Marks the box as edited without putting the character into it: the text is still empty after
    // RETURN, which also clears the mark.
    screen.OnEditboxInput(radius, 'x');
    EXPECT_TRUE(Editor_IsEditboxMarkedEdited(radius));
    cv_event_t enter{};
    enter.type = CV_EVENT_KEY_DOWN;
    CV_EventSet<int32_t>(&enter, CV_EVENT_AT_KEY_INDEX, 13);
    screen.OnInputEvent(&enter);
    // The empty box stores 32, neither zero nor the 30 read from the file.
    EXPECT_FLOAT_EQ(spider->collider.radius_xy, 32.0f);
    EXPECT_FLOAT_EQ(spider->collider.min_z, -75.0f);
    EXPECT_EQ(Text(radius), "");
    EXPECT_FALSE(Editor_IsEditboxMarkedEdited(radius));

    // An unknown kind becomes NULL and shows no panel.
    screen.OnScreenMessage("SelectedColliderType", "mesh");
    EXPECT_EQ(spider->collider.kind, 0);
    EXPECT_FALSE(cylinderPanel->visible);
    // Guessing without a model: a cylinder, whatever the kind was.
    spider->collider.kind = COLLIDER_KIND_MESH;
    Click(screen, "AutoDetectColliderProperties");
    EXPECT_EQ(spider->collider.kind, COLLIDER_KIND_CYLINDER);
    EXPECT_FLOAT_EQ(spider->collider.min_z, -120.0f);
    EXPECT_FLOAT_EQ(spider->collider.max_z, 0.0f);
    EXPECT_FLOAT_EQ(spider->collider.radius_xy, 30.0f);
    screen.OnLeave();
}

TEST_F(SubEditorsTest, SlicingAModelAndTheConvexHullOfAnOutline)
{
    ScreenActorTypeColliderProperties screen;
    Attach(screen);
    UIComp* details = Add(screen, "MESH_EdgeListDetails", UICOMP_TEXTBOX);
    UIComp* sliceZ = Add(screen, "MESH_edge_list_slice_generation_z", UICOMP_EDITBOX);
    ActorType* crate = Load("actors/test/crate.xml");
    screen.OnScreenMessage("SetActorType", "actors/test/crate.xml");
    // Up is negative z: the box stands on z = 0 and its top is at -60.
    Model* box = MakeBoxModel(Vector3{-10, -20, -60}, Vector3{10, 20, 0});
    crate->model = box;

    // A sphere: slicing does nothing at all.
    crate->collider.kind = COLLIDER_KIND_SPHERE;
    // A text the screen would not write itself, so any refresh of the box would show.
    ScreenManager::SetCompText(details, "untouched");
    Click(screen, "GenerateEdgeListBySlicing");
    EXPECT_EQ(crate->collider.kind, COLLIDER_KIND_SPHERE);
    EXPECT_EQ(Text(details), "untouched");

    crate->collider.kind = COLLIDER_KIND_MESH;
    Type(sliceZ, "-30");
    Click(screen, "GenerateEdgeListBySlicing");
    // The plane z = -30 crosses both triangles of each side face, which makes 8 pieces; the two on
    // each side lie in one line and end up as a single edge, leaving 4.
    EXPECT_EQ(crate->collider.edges.Count(), 4);
    EXPECT_EQ(crate->collider.model, box);
    EXPECT_EQ(Text(details), "4 edges");
    // Above the model the slice is empty.
    Type(sliceZ, "-500");
    Click(screen, "GenerateEdgeListBySlicing");
    EXPECT_EQ(Text(details), "0 edges");
    // The height typed last gave no edges, yet this finds 4, so the detection does not go by that
    // -500. With a model present a mesh collider also stays a mesh, unlike the case without one.
    Click(screen, "AutoDetectColliderProperties");
    EXPECT_EQ(crate->collider.kind, COLLIDER_KIND_MESH);
    EXPECT_EQ(Text(details), "4 edges");

    // An L-shaped outline: its hull drops the inner corner.
    ColliderEdges& edges = crate->collider.edges;
    edges.items.Empty();
    // The inner corner is (10, 10). The hull's edge from (20, 10) to (10, 20) follows x + y = 30,
    // and 10 + 10 lies inside it, so 5 of the 6 points remain.
    const Vector2 l[6] = {Vector2(0, 0),   Vector2(20, 0),  Vector2(20, 10),
                          Vector2(10, 10), Vector2(10, 20), Vector2(0, 20)};
    for (int i = 0; i < 6; ++i)
    {
        // The modulo closes the outline: the last edge runs from (0, 20) back to (0, 0).
        edges.AddEdge(l[i], l[(i + 1) % 6]);
    }
    Click(screen, "SimplifyEdgeListToConvexHull");
    EXPECT_EQ(Text(details), "5 edges");
    // The type and its collider both still point at the box, so both pointers are cleared before
    // it is deleted.
    crate->model = nullptr;
    crate->collider.model = nullptr;
    delete box;
    screen.OnLeave();
}

TEST_F(SubEditorsTest, ColourTextOfThePicker)
{
    struct Case
    {
        const char* text;
        Color color;
    };
    // A part of 200 digits is too long to be taken and gives 1, but it still fills its place: the
    // 0.25 after it lands in blue. The named string must outlive the loop, as the case holds only
    // its pointer.
    std::string longPart(200, '5');
    std::string withLong = "0.5," + longPart + ",0.25";
    // A missing or empty part gives 1, so ",0.5" sets green alone. A part that is no number gives
    // 0 instead, as "x,0" shows for red, and a fifth part is ignored.
    for (Case c : {Case{"0.5,0.25", {0.5f, 0.25f, 1, 1}}, Case{nullptr, {1, 1, 1, 1}}, Case{"", {1, 1, 1, 1}},
                   Case{"0.1,0.2,0.3,0.4,0.9", {0.1f, 0.2f, 0.3f, 0.4f}}, Case{",0.5", {1, 0.5f, 1, 1}},
                   Case{withLong.c_str(), {0.5f, 1, 0.25f, 1}}, Case{"x,0", {0, 0, 1, 1}}})
    {
        SCOPED_TRACE(c.text != nullptr ? c.text : "null");
        Color got = ParseColorComponents(c.text);
        EXPECT_FLOAT_EQ(got.r, c.color.r);
        EXPECT_FLOAT_EQ(got.g, c.color.g);
        EXPECT_FLOAT_EQ(got.b, c.color.b);
        EXPECT_FLOAT_EQ(got.a, c.color.a);
    }
}

TEST_F(SubEditorsTest, TheRendererEditorShowsThePanelOfTheRendererKind)
{
    // Done before the screen is sent the name "Model" below.
    ActorRendererRegistry::Global().Register(ActorRenderer_CreateFrameworkRenderer("Model", 1));
    ScreenActorTypeRendererProperties screen;
    Attach(screen);
    UIComp* modelOptions = Add(screen, "ActorModelOptions", UICOMP_RECTANGLE);
    UIComp* bitmapOptions = Add(screen, "ActorBitmapOptions", UICOMP_RECTANGLE);
    UIComp* modelButton = Add(screen, "ActorModel", UICOMP_BUTTON);
    UIComp* renderScale = Add(screen, "Actor_render_scale", UICOMP_EDITBOX);
    Add(screen, "Actor_casts_shadow", UICOMP_CHECKBOX);
    Add(screen, "ActorColor", UICOMP_BUTTON);
    ActorType* spider = Spider();
    screen.OnScreenMessage("SetActorType", "actors/test/big-spider.xml");
    screen.OnEnter();
    ASSERT_NE(screen.preview.stage, nullptr);
    screen.OnScreenMessage("SelectedActorRenderer", "Model");
    EXPECT_TRUE(modelOptions->visible);
    EXPECT_FALSE(bitmapOptions->visible);
    screen.OnScreenMessage("SelectedActorRenderer", "Counting");
    EXPECT_FALSE(modelOptions->visible);
    EXPECT_TRUE(bitmapOptions->visible);
    // The colour picker's answer with two numbers.
    screen.OnScreenMessage("SelectedColor", "0.5,0.25");
    EXPECT_FLOAT_EQ(spider->properties.color.g, 0.25f);
    EXPECT_FLOAT_EQ(spider->properties.color.b, 1.0f);
    // The text holds red, green, blue and alpha as hex bytes, cut off and not rounded: 0.5 * 255 =
    // 127.5 gives 7f, 0.25 * 255 = 63.75 gives 3f, and the two missing parts give ff.
    EXPECT_EQ(Text(screen.GetComp("ActorColor")), "Color|#7f3fffff||img src='editor/ui/gfx/tab-decals.png'|");
    // "SelectNone" in the model picker clears the model.
    screen.OnScreenMessage("SelectedModel", nullptr);
    EXPECT_EQ(spider->model, nullptr);
    EXPECT_EQ(Text(modelButton), "<none>");
    // A typed scale is stored only by a click on an "Actor_" component.
    Type(renderScale, "3");
    Click(screen, "Back");
    EXPECT_FLOAT_EQ(spider->renderScale, 2.0f);
    // Typed again so that the second click does not depend on what the first one did to the box.
    Type(renderScale, "3");
    Click(screen, "Actor_casts_shadow", UICOMP_CHECKBOX);
    EXPECT_FLOAT_EQ(spider->renderScale, 3.0f);
    // "NULL" is no blend mode: NORMAL is stored.
    screen.OnScreenMessage("SelectedBlendMode", "NULL");
    EXPECT_EQ(spider->blendMode, CV_BLEND_MODE_NORMAL);
    // While a picker covers the screen the preview holds no stage.
    screen.OnClick(screen.GetComp("ActorColor"));
    EXPECT_TRUE(HasRequest("colour picker Select Color SelectedColor"));
    // Nothing is really pushed in this test, so it makes the calls a covered and uncovered screen
    // gets by itself. The stage and the colour target are both gone in between, so code using the
    // preview must allow for null.
    screen.OnScreenPushedOnTop(nullptr);
    EXPECT_EQ(screen.preview.stage, nullptr);
    EXPECT_EQ(screen.preview.color_target, nullptr);
    screen.OnBecomeTopScreen();
    EXPECT_NE(screen.preview.stage, nullptr);
    screen.OnLeave();
}
