// The UI files of the float curve editor, the particle effect editor and the model viewer load from the
// game's data on the game's templates without a warning or an error, and hold every component the screens
// look up, with the kind they read it as; the curve presets file reads as the editor reads it.
#include "../UIFilesTestSupport.h"
#include "cv/DataManager.h"

using namespace contenttest;
using namespace uifilestest;

namespace
{
// The table is a function-local static, so it is built once, on the first call, and callers share
// it by reference. Each entry pairs a screen's name with its component names and the kind expected
// for each. The check sees just what is listed here: when a screen starts to look up another
// component, it needs its own row under that screen.
const std::vector<ScreenComps>& Uses()
{
    // These three names join the short kind names that come from the support header, so that a row
    // stays on one line. Kinds that occur once, such as the touch field and the aligner, are
    // written out in the row instead.
    const int D = UICOMP_DROPDOWNLIST, S = UICOMP_SLIDER, M = UICOMP_MARKER;
    static const std::vector<ScreenComps> uses = {
        {"EditorFloatCurveEditor",
         {{"Title", T},
          {"Visual", M},
          {"Values", L},
          {"Filter", E},
          {"name", E},
          {"value_mul", T},
          {"scale_edit", ANY},
          {"Select", B},
          {"Cancel", B},
          {"save", B},
          {"minus", B},
          {"plus", B},
          {"fader", ANY}}},
        {"ParticleEffectEditor",
         {{"EffectFilename", T},
          {"EffectPanel", ANY},
          {"EffectSaved", ANY},
          {"DetailLevel", D},
          {"RemoveDetailLevel", B},
          {"EffectComponents", L},
          {"SaveEffect", B},
          {"SaveEffectAs", B},
          {"NewEffect", B},
          {"OpenEffect", B},
          {"ReloadEffects", B},
          {"Reset", B},
          {"AddComponent", B},
          {"DuplicateComponent", B},
          {"RemoveComponent", B},
          {"SpawnTest", B},
          {"Effects", B},
          {"Back", B},
          {"Preview", M},
          {"SpawnAutomatically", C},
          {"SpawnInterval", E},
          {"VisualizeVelocity", C},
          {"TF", UICOMP_TOUCHFIELD},
          {"FilterParameters", E},
          {"Tooltip", T},
          {"setting_aligner", UICOMP_ALIGNER}}},
        {"ModelViewer",
         {{"Model", M},
          {"Title", ANY},
          {"panel", ANY},
          {"TabTitle", T},
          {"Tab_File", B},
          {"Tab_Skeleton", B},
          {"Tab_Materials", B},
          {"Tab_Surfaces", B},
          {"Tab_Animation", B},
          {"TabGroup_File", ANY},
          {"TabGroup_Skeleton", ANY},
          {"TabGroup_Materials", ANY},
          {"TabGroup_Surfaces", ANY},
          {"TabGroup_Animation", ANY},
          {"ModelDetails", ANY},
          {"ModelName", T},
          {"ModelVertices", T},
          {"ModelTriangles", T},
          {"ModelSurfaces", T},
          {"ModelBones", T},
          {"NumberOfBones", T},
          {"ModelVertexWeights", T},
          {"Surfaces", D},
          {"Materials", D},
          {"Surface_num_vertices", T},
          {"Surface_num_triangles", T},
          {"Surface_num_vertex_weights", T},
          {"ResolvedShaderEffectGPULit", T},
          {"ResolvedShaderEffectCPULit", T},
          {"Material_tags", E},
          {"SetTexture_", B},
          {"SetTexture_Diffuse", B},
          {"SetTexture_Normal", B},
          {"SetTexture_Specular", B},
          {"SetTexture_Glow", B},
          {"SetTexture_SphereMap", B},
          {"RemoveTexture_", B},
          {"RemoveTexture_Diffuse", B},
          {"RemoveTexture_SphereMap", B},
          {"Bones", L},
          {"BoneGroups", D},
          {"BoneInfoGroup", ANY},
          {"BoneId", T},
          {"BoneParentId", T},
          {"BonePosition", T},
          {"BoneRotation", T},
          {"LoadAnimationSequence_0", B},
          {"LoadAnimationSequence_1", B},
          {"Animation_0_controls", ANY},
          {"Animation_1_controls", ANY},
          {"Animation_0_length", T},
          {"Animation_1_length", T},
          {"Animation_0_play", C},
          {"Animation_1_play", C},
          {"Animation_0_key", S},
          {"Animation_1_key", S},
          {"Animation_0_blend_factor", S},
          {"Animation_1_blend_factor", S},
          {"Speed", S},
          {"DrawScale", S},
          {"DrawWireframe", C},
          {"DrawNormals", C},
          {"DrawWorldBaseVectors", C},
          {"DrawSkeleton", C},
          {"LightingEnabled", C},
          {"AmbientLightColor", B},
          {"LightColor", B},
          {"BackgroundColor", B},
          {"light_radius", E},
          {"light_intensity", E},
          {"LoadModel", B},
          {"ReloadModel", B},
          {"SaveModel", B},
          {"SaveModelAs", B},
          {"GenerateTangentsAndBitangents", B},
          {"FlipNormals", B},
          {"ReverseTriangleOrder", B},
          {"ReloadShaders", B},
          {"Exit", B}}},
    };
    return uses;
}

// The empty subclass gives these tests a suite name of their own while set-up and checks stay in
// the shared fixture.
class EffectEditorsUIFilesTest : public UIFilesFixture
{
};
} // namespace

TEST_F(EffectEditorsUIFilesTest, EffectEditorScreensLoadWithTheComponentsTheyUse)
{
    ExpectScreensLoadWithComps(Uses());
}

TEST_F(EffectEditorsUIFilesTest, CurvePresetsReadAsNamedCurvesFromZeroToOne)
{
    DMArray* curves = DataManager::GetFrameworkInstance()->GetArray("editor/preset_curves.xml", "curves");
    ASSERT_NE(curves, nullptr);
    // At least six presets must be there. Without this check an empty array would pass, since the
    // loop below would have nothing to look at.
    ASSERT_GT(curves->GetNumberOfNodes(), 5);
    for (int i = 0; i < curves->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = curves->GetNodeByIndex(i);
        // Adds the preset's id to a failure inside this pass, since the checks below would not say
        // which curve broke them.
        SCOPED_TRACE(node->GetId());
        int count = 0;
        // Points are numbered from 0 as t0/v0, t1/v1 and so on, and counting ends at the first
        // index that lacks either half. A node with t0, v0, t1, v1 and t2 therefore counts as 2.
        while (node->GetValue(("t" + std::to_string(count)).c_str()) != nullptr &&
               node->GetValue(("v" + std::to_string(count)).c_str()) != nullptr)
        {
            ++count;
        }
        // This has to be an ASSERT: with a count of 0 the lines below would ask for "t-1" and
        // could hand atof a null pointer. It ends the whole test, so presets after a broken one
        // are not examined.
        ASSERT_GE(count, 2);
        // Exact comparison works because 0 and 1 have exact double values: "1" and "1.0" both
        // pass, "0.999" fails. Times between the first and the last point are not compared.
        EXPECT_EQ(atof(node->GetValue("t0")), 0.0);
        EXPECT_EQ(atof(node->GetValue(("t" + std::to_string(count - 1)).c_str())), 1.0);
    }
    // The collected problems are compared as one joined text, so a failure prints the problems
    // themselves.
    EXPECT_EQ(Join(TakeProblems()), "");
}
