// The inspector's actor buttons: the attribute store bound to a live actor, which the key-value store
// editor edits in place, and the texts of the animation stack and props popups; model surfaces that refuse
// decals stuck on by the editor.
#include <cstring>
#include <string>

#include "../../game/world/StageFileTestSupport.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorType.h"
#include "content/Model.h"
#include "content/ModelInstance.h"
#include "stage_editor/EditorOverlays.h"
#include "stage_editor/ScreenStageEditor.h"
#include "ui/UISet.h"
#include "stage_editor/StageEditorActorInfo.h"
#include "world/StageObjectPool.h"

namespace
{
class StageEditorActorButtonsTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        // Real actors in the pool, so that handles to them resolve.
        StageObjectPool::Global()->Destroy();
        StageObjectPool::SetKindClass(SO_KIND_ACTOR, &MakeStageObjectBlock<SOActor>);
        StageObjectPool::Global()->Init();
        ASSERT_TRUE(stage.Init(4, 4, 60, 2));
    }
};
} // namespace

TEST_F(StageEditorActorButtonsTest, TheAttributeStoreReadsAndWritesTheLiveActor)
{
    SOActor* actor = SOActor_From(stage.CreateStageObject(SO_KIND_ACTOR, Vector3{}));
    ASSERT_NE(actor, nullptr);
    actor->properties.mass = 250.0f;
    ActorAttributeStore* store = StageEditorActorInfo::CreateAttributeStore(actor);
    ASSERT_NE(store, nullptr);
    const char* const names[] = {"mass",
                                 "gravity_multiplier",
                                 "turn_speed",
                                 "move_acceleration",
                                 "max_move_speed",
                                 "dampening_factor",
                                 "restitution_coefficient",
                                 "friction",
                                 "minimum_damage_threshold",
                                 "hit_points",
                                 "max_hit_points"};
    ASSERT_EQ(store->GetNumberOfKeyValues(), 11);
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_STREQ(store->GetKeyValueByIndex(i)->GetName(), names[i]);
        EXPECT_EQ(store->GetKeyValueByIndex(i)->GetType(), KEY_VALUE_TYPE_FLOAT);
    }
    EXPECT_FLOAT_EQ(store->GetFloat("mass", 0.0f), 250.0f);
    // The game changes the actor while the editor shows it; the editor writes its text back.
    actor->properties.hitPoints = 42.0f;
    EXPECT_STREQ(store->GetKeyValue("hit_points")->GetValueAsString().CStr(), "42");
    store->GetKeyValue("friction")->SetValueFromString("0.25");
    EXPECT_FLOAT_EQ(actor->properties.friction, 0.25f);
    store->GetKeyValue("max_move_speed")->SetValueFromString("310");
    EXPECT_FLOAT_EQ(actor->properties.maxMoveSpeed, 310.0f);
    EXPECT_FLOAT_EQ(actor->properties.mass, 250.0f) << "other fields stay";
    // A copy holds only the number.
    KeyValue* copy = store->GetKeyValue("friction")->Clone();
    copy->SetValueFromString("0.9");
    EXPECT_FLOAT_EQ(actor->properties.friction, 0.25f);
    delete copy;

    // Once the actor is gone the values keep their last numbers and write nowhere.
    stage.DeleteStageObject(actor);
    store->GetKeyValue("mass")->SetValueFromString("7");
    EXPECT_STREQ(store->GetKeyValue("mass")->GetValueAsString().CStr(), "7");
    delete store;
    EXPECT_EQ(StageEditorActorInfo::CreateAttributeStore(nullptr), nullptr);
}

TEST_F(StageEditorActorButtonsTest, AnimationStackAndPropsTexts)
{
    SOActor actor;
    EXPECT_STREQ(StageEditorActorInfo::AnimationStackText(&actor).CStr(), "") << "an empty stack";
    ActorTypeAnimation walk;
    walk.name.Assign("walk");
    ActorAnimationPlayback layer;
    layer.actor = &actor;
    layer.entry = &walk;
    layer.weight = 0.5f;
    actor.animations.Add(layer);
    layer.entry = nullptr;
    layer.weight = 1.0f;
    actor.animations.Add(layer);
    std::string stack = StageEditorActorInfo::AnimationStackText(&actor).CStr();
    EXPECT_EQ(stack.rfind("#0 'walk' ", 0), 0u) << stack;
    EXPECT_NE(stack.find(" blend factor 0.50\n#1 '' "), std::string::npos) << stack;
    EXPECT_EQ(stack.substr(stack.size() - 19), " blend factor 1.00\n") << stack;
    actor.animations.Empty();

    ActorType lampType("actors/props/lamp.xml");
    SOActor lamp;
    lamp.type = &lampType;
    ActorPropMount withProp;
    withProp.id.Assign("lantern");
    withProp.prop = &lamp;
    ActorPropMount empty;
    empty.id.Assign("holster");
    actor.childActors.Add(&withProp);
    actor.childActors.Add(&empty);
    EXPECT_STREQ(StageEditorActorInfo::PropsText(&actor).CStr(),
                 "#0 'lantern' 'actors/props/lamp.xml'\n#1 'holster' ''\n");
    actor.childActors.Empty();
    lamp.type = nullptr;
    EXPECT_STREQ(StageEditorActorInfo::PropsText(nullptr).CStr(), "");
}

TEST(StageEditorDecalSticking, ModelSurfacesTaggedNoDecalsRefuseDecals)
{
    SOActor actor;
    EXPECT_FALSE(EditorOverlays::RefusesDecals(&actor)) << "no surfaces";
    EXPECT_FALSE(EditorOverlays::RefusesDecals(nullptr));
    ModelSurfaceMaterial plain;
    plain.tags.Parse("METAL,");
    ModelSurfaceMaterial glass;
    glass.tags.Parse("GLASS,NO_DECALS,");
    ModelInstanceSurface surface;
    surface.material = &plain;
    actor.modelInstance.surfaces.Add(surface);
    EXPECT_FALSE(EditorOverlays::RefusesDecals(&actor));
    // The instance's own copy of a material decides over the model's.
    actor.modelInstance.surfaces[0].materialOverride = &glass;
    EXPECT_TRUE(EditorOverlays::RefusesDecals(&actor));
    actor.modelInstance.surfaces[0].materialOverride = nullptr;
    surface.material = &glass;
    actor.modelInstance.surfaces.Add(surface);
    EXPECT_TRUE(EditorOverlays::RefusesDecals(&actor)) << "any surface";
    actor.modelInstance.surfaces.Empty();
}

namespace
{
// Stands in for the key-value store editor of the content editors' library.
class StoreEditorStub : public Screen
{
  public:
    StoreEditorStub() { SetName("KeyValueStoreEditor"); }
    void OnScreenObjectMessage(const char* key, void* object) override
    {
        if (strcmp(key, "KeyValueStore") == 0)
        {
            store = static_cast<KeyValueStore*>(object);
            ++messages;
        }
    }
    KeyValueStore* store = nullptr;
    int messages = 0;
};
} // namespace

TEST_F(StageEditorActorButtonsTest, TheAttributesButtonNeedsAnActorAndHandsTheEditorTheStore)
{
    StoreEditorStub stub;
    ScreenStageEditor& editor = GetStageEditor();
    UISet ui("StageEditor.xml");
    ASSERT_TRUE(
        ui.LoadFromText("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"COMPONENTS\">"
                        "<node name=\"StageName\" type=\"EDITBOX\" /></array></root>\n"));
    editor.uiSet = &ui;
    editor.inspector.screen = &editor;
    editor.inspector.object = nullptr;
    editor.undoStack.Clear();
    editor.selection.Clear();
    editor.enterMode = STAGE_EDITOR_ENTER_NONE;
    UIComp button;
    button.name.Assign("Actor_Attributes");

    editor.selection.Add(stage.CreateMarker(Vector3{30, 30, 0}, 10.0f));
    editor.OnClick(&button);
    EXPECT_EQ(stub.messages, 0) << "a marker has no attributes";
    EXPECT_EQ(editor.undoStack.Count(), 0) << "and no undo point is pushed";

    // While a running stage is edited no undo point is pushed, which keeps the actor out of the stage file.
    editor.enterMode = STAGE_EDITOR_ENTER_EDIT_CURRENT_STAGE;
    SOActor* actor = SOActor_From(stage.CreateStageObject(SO_KIND_ACTOR, Vector3{60, 60, 0}));
    ASSERT_NE(actor, nullptr);
    actor->properties.mass = 80.0f;
    editor.selection.Clear();
    editor.selection.Add(actor);
    editor.OnClick(&button);
    ASSERT_EQ(stub.messages, 1);
    EXPECT_EQ(stub.store, editor.actorAttributes);
    EXPECT_FLOAT_EQ(stub.store->GetFloat("mass", 0.0f), 80.0f);
    // A second click replaces the store; the editor is handed the new one before the old one goes.
    editor.OnClick(&button);
    EXPECT_EQ(stub.messages, 2);
    EXPECT_EQ(stub.store, editor.actorAttributes);
    stub.store->GetKeyValue("turn_speed")->SetValueFromString("3");
    EXPECT_FLOAT_EQ(actor->properties.turnSpeed, 3.0f);

    delete editor.actorAttributes;
    editor.actorAttributes = nullptr;
    editor.selection.Clear();
    editor.inspector.object = nullptr;
    editor.enterMode = STAGE_EDITOR_ENTER_NONE;
    editor.uiSet = nullptr;
}
