// The actor-type editors' UI files load from the game's data on the game's templates without a warning or an
// error, and hold every component the screens look up, with the kind they read it as.
#include <map>
#include <memory>

#include "../../game/screens/ContentTestSupport.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace contenttest;

namespace
{
// Checks a fixed table of component names against the UI files themselves: each entry names one
// file and the components that must be in it. The test loads the shared templates first, then
// builds a short-lived screen for each entry, loads its component set, and checks for reported
// problems, repeated names and the kind of each listed component. The template set is reached
// through two global pointers, one in the screen manager and one in the UI context, so it has to
// be in place before the first screen loads and may go only after the last screen is destroyed.
// Problem reports are drained between steps, so each check sees only what came since the previous
// one.
class UIFileScreen : public Screen
{
  public:
    // LoadUISet is given only a folder, so the name set here is what tells one screen's file from
    // another's.
    explicit UIFileScreen(const char* screenName) { SetName(screenName); }
    // The set is deleted here and the pointer cleared, because the base class destructor runs
    // after this body and must not find a pointer to freed memory.
    ~UIFileScreen() override
    {
        delete uiSet;
        uiSet = nullptr;
    }
};

// One expected lookup. The name is a string literal from the table, so nothing here owns or frees
// it.
struct CompUse
{
    const char* name;
    // A UICOMP_ value; UICOMP_UNKNOWN means the component must exist but its kind is not compared.
    int type;
};

// All the lookups expected of one UI file.
struct ScreenComps
{
    // Serves both as the screen's name for loading and as the label in failure messages.
    const char* file;
    std::vector<CompUse> comps;
};

// Short names for the kinds that recur in the table; a kind needed by a single row is written out
// there. With these, {"Back", B} fails unless Back is a button, while {"fader", ANY} passes for
// whatever kind fader has.
const int B = UICOMP_BUTTON, E = UICOMP_EDITBOX, T = UICOMP_TEXTBOX, C = UICOMP_CHECKBOX, L = UICOMP_LISTBOX,
          ANY = UICOMP_UNKNOWN;

// The table is built on the first call and lives until the program ends, so the references the
// test's loops take into it stay valid.
const std::vector<ScreenComps>& Uses()
{
    // The check runs one way: a listed name missing from the file fails, but a component in the
    // file that is not listed here goes unnoticed. A lookup added to a screen is covered only once
    // its name is added to that screen's row.
    static const std::vector<ScreenComps> uses = {
        {"ActorTypeEditor",
         {{"Back", B},
          {"Preview", ANY},
          {"TF", UICOMP_TOUCHFIELD},
          {"ActorTypeInfo", ANY},
          {"SaveActorType", B},
          {"SaveActorTypeAs", B},
          {"ReloadAllActorTypes", B},
          {"ReloadActorType", B},
          {"SelectActorType", B},
          {"AddNewActorType", B},
          {"OpenActorXMLSource", B},
          {"ActorTypeFilename", T},
          {"ActorName", E},
          {"PhysicsMaterial", B},
          {"Actor_friend_group", B},
          {"Actor_tags", E},
          {"AlignerFlags", UICOMP_ALIGNER},
          {"Actor_max_hit_points", E},
          {"Actor_mass", E},
          {"Actor_gravity_multiplier", E},
          {"Actor_turn_speed", E},
          {"Actor_move_acceleration", E},
          {"Actor_max_move_speed", E},
          {"Actor_dampening_factor", E},
          {"Actor_restitution_coefficient", E},
          {"Actor_friction", E},
          {"Actor_initial_scale", E},
          {"Actor_friend_avoidance_radius", E},
          {"Actor_aggro_radius", E},
          {"Actor_minimum_damage_threshold", E},
          {"Actor_range", E},
          {"Actor_damage", E},
          {"AIProperties", B},
          {"Animations", B},
          {"Props", B},
          {"ColliderProperties", B},
          {"RendererProperties", B},
          {"ActorEditCustomKeyValues", B}}},
        {"AddActorType",
         {{"Name", E},
          {"SelectModel", B},
          {"SelectActorTypeTemplate", B},
          {"Create", B},
          {"Back", B},
          {"fader", ANY}}},
        {"ActorTypeAIProperties",
         {{"Back", B},
          {"fader", ANY},
          {"ActorAI", B},
          {"AIBehaviors", L},
          {"EditAIKeyValues", B},
          {"EditBehaviorKeyValues", B},
          {"AddAIBehavior", B},
          {"RemoveSelectedAIBehavior", B}}},
        {"ActorTypePropsEditor",
         {{"Back", B},
          {"fader", ANY},
          {"Preview", ANY},
          {"Props", L},
          {"panel_prop", ANY},
          {"Prop_id", E},
          {"SetSelectedPropBoneId", B},
          {"SetSelectedPropActorType", B},
          {"Prop_mount_offset_x", E},
          {"Prop_mount_offset_y", E},
          {"Prop_mount_offset_z", E},
          {"Prop_mount_rotation_angles_x", E},
          {"Prop_mount_rotation_angles_y", E},
          {"Prop_mount_rotation_angles_z", E},
          {"Prop_mount_scale", E},
          {"AddProp", B},
          {"RemoveSelectedProp", B},
          {"ResetTransform", B}}},
        {"ActorTypeColliderProperties",
         {{"Back", B},
          {"fader", ANY},
          {"Preview", ANY},
          {"ColliderType", B},
          {"Properties_SPHERE", ANY},
          {"Properties_CYLINDER", ANY},
          {"Properties_MESH", ANY},
          {"SPHERE_radius", E},
          {"CYLINDER_min_z", E},
          {"CYLINDER_max_z", E},
          {"CYLINDER_radius_xy", E},
          {"CYLINDER_offset_x", E},
          {"CYLINDER_offset_y", E},
          {"CYLINDER_offset_z", E},
          {"MESH_edge_list_min_z", E},
          {"MESH_edge_list_max_z", E},
          {"MESH_edge_list_slice_generation_z", E},
          {"MESH_EdgeListDetails", T},
          {"GenerateEdgeListBySlicing", B},
          {"SimplifyEdgeListToConvexHull", B},
          {"AutoDetectColliderProperties", B}}},
        {"ActorTypeRendererProperties",
         {{"Back", B},
          {"fader", ANY},
          {"Preview", ANY},
          {"ActorTypeInfo", ANY},
          {"ActorRenderer", B},
          {"ActorModel", B},
          {"ActorBitmap_a", B},
          {"ActorBitmap_b", B},
          {"ShadowBitmap", B},
          {"BlendMode", B},
          {"ActorColor", B},
          {"Actor_casts_shadow", C},
          {"Actor_receives_shadow", C},
          {"Actor_has_reflection", C},
          {"Actor_shadow_scale", E},
          {"Actor_render_scale", E},
          {"ActorModelOptions", ANY},
          {"ActorBitmapOptions", ANY},
          {"OpenModelViewer", B},
          {"draw_bounds", C}}},
        {"ActorTypeAnimations",
         {{"Back", B},
          {"fader", ANY},
          {"Preview", ANY},
          {"Animations", L},
          {"AddAnimation", B},
          {"DuplicateAnimation", B},
          {"RemoveSelectedAnimation", B},
          {"Events", B},
          {"AnimInfo", ANY},
          {"AnimId", E},
          {"AnimCategory", E},
          {"AnimTags", E},
          {"AnimController", B},
          {"ActorTypeAnimSetTemplate", B},
          {"AnimModel", B},
          {"AnimSkeletonAnimation", B},
          {"AnimBitmap_a", B},
          {"AnimBitmap_b", B},
          {"AnimWrapMode", B},
          {"Anim_playback_speed", E},
          {"Anim_fade_in_duration", E},
          {"Anim_fade_out_duration", E},
          {"Anim_forced_animation_length_in_seconds", E},
          {"Anim_play_on_create_delay", E},
          {"Anim_play_on_create", C},
          {"Anim_pause_at_end", C},
          {"Anim_start_playing_at_random_time_key", C},
          {"Anim_switch_model_on_animation_start", C},
          {"AnimBoneGroups", UICOMP_DROPDOWNLIST}}},
        {"ActorTypeAnimationEvents",
         {{"Back", B},
          {"fader", ANY},
          {"Preview", ANY},
          {"Title", T},
          {"Events", L},
          {"EventInfo", ANY},
          {"EventId", E},
          {"EventTime", E},
          {"EventEffect", B},
          {"EventBoneId", B},
          {"EventIgnoreBoneOrientation", C},
          {"EventSpawnEffectToLocalParticleSystem", C},
          {"EventCommandWord", B},
          {"EventSpawnAngleZ", E},
          {"EventSpawnOffsetX", E},
          {"EventSpawnOffsetY", E},
          {"EventSpawnOffsetZ", E},
          {"AddEvent", B},
          {"DuplicateEvent", B},
          {"RemoveSelectedEvent", B},
          {"SetEventTimeToTimelineMarker", B},
          {"OpenParticleEditor", B},
          {"PreviewPlay", B},
          {"PreviewPause", B},
          {"PreviewStop", B},
          {"PreviewSlider", UICOMP_SLIDER},
          {"PreviewTime", T},
          {"DrawEffectSpawnMarker", C}}},
    };
    return uses;
}

class ContentEditorsUIFilesTest : public ContentFixture
{
};
} // namespace

TEST_F(ContentEditorsUIFilesTest, ActorTypeEditorScreensLoadWithTheComponentsTheyUse)
{
    ScreenManager& manager = GetScreenManager();
    // Both pointers are cleared so that no set left by earlier code is used in place of the one
    // loaded next. The assertion below confirms that the manager adopted that set as its
    // templates.
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    UISet* templates = manager.GetUISetForScreen("ui/templates.xml", nullptr);
    ASSERT_EQ(manager.templateSet, templates);
    // Drops what was reported up to here, so that the first screen's check counts only its own
    // loading.
    TakeProblems();
    for (const ScreenComps& uses : Uses())
    {
        SCOPED_TRACE(uses.file);
        // Local to the loop body, so each screen and its component set are gone before the next
        // one loads and before the templates are deleted.
        UIFileScreen screen(uses.file);
        ASSERT_TRUE(screen.LoadUISet("editor/ui"));
        EXPECT_EQ(Join(TakeProblems()), "");
        // Looking up a name can give back only one component. If two share a name, the lookup
        // returns the same one for both, and the comparison fails at the index of the other.
        for (int i = 0; i < screen.uiSet->GetNumComps(); ++i)
        {
            UIComp* comp = screen.uiSet->GetCompByIndex(i);
            EXPECT_EQ(screen.uiSet->GetComp(comp->name.CStr()), comp)
                << "two components named " << comp->name.CStr();
        }
        for (const CompUse& use : uses.comps)
        {
            UIComp* comp = screen.GetComp(use.name);
            // Stops the test rather than continuing, since the kind check below reads through the
            // pointer.
            ASSERT_NE(comp, nullptr) << use.name;
            if (use.type != UICOMP_UNKNOWN)
            {
                // Compares the kinds as text so that a failure prints their names instead of two
                // numbers.
                EXPECT_STREQ(UICompTypeToString(comp->type), UICompTypeToString(use.type)) << use.name;
            }
        }
    }
    // The global pointers are cleared before the delete so that neither is left pointing at freed
    // templates.
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    delete templates;
    // Catches what the last screen's lookups and destruction, or the deletion of the templates,
    // reported. For an earlier screen, such late reports show up in the next screen's load check,
    // under that next screen's name.
    EXPECT_EQ(Join(TakeProblems()), "");
}
