// The model viewer on its own UI file, with a model of the game's data loaded on the headless renderer: the
// counts, surface, material and bone lists, tabs, animation slots and their playback, material textures,
// geometry repairs, saving under new names and reading back, and the 3D view drawn without a report.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../../../content/ContentTestSupport.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "content/Model.h"
#include "content/ModelManager.h"
#include "content/SkeletonAnimation.h"
#include "editors/EditorsRegistration.h"
#include "editors/content/ContentEditorsCommon.h"
#include "editors/effects/EffectEditors.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompDropDownList.h"
#include "ui/UICompListbox.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace contenttest;

namespace
{
const char* const kQuillon = "models/characters/quillon.model";

// The hooks installed in SetUp capture nothing, so they reach the log through this static. It
// outlives a single test, which is why SetUp empties it.
std::vector<std::string>& Requests()
{
    static std::vector<std::string> requests;
    return requests;
}

// What the faked save dialog returns; an empty text stands for no answer. The hook hands out a
// pointer into this string, so it has to stay unchanged while the viewer reads the name.
std::string& DialogAnswer()
{
    static std::string answer;
    return answer;
}

// Building a std::string from a null pointer is undefined, and hooks may be called with null, so
// null is logged as a visible word.
std::string S(const char* text)
{
    return text != nullptr ? text : "(null)";
}

// What the bone panel shows of a bind matrix: the translation column and the rotation rows.
std::string BonePositionText(const Matrix4& m)
{
    char text[128];
    std::snprintf(text, sizeof(text), "x=%.2f y=%.2f z=%.2f", (double)m.At(0, 3), (double)m.At(1, 3),
                  (double)m.At(2, 3));
    return text;
}

std::string BoneRotationText(const Matrix4& m)
{
    // Compared character by character with the panel, so the two decimals and the line feed after
    // each row, the last one included, belong to the expected text.
    char text[256];
    std::snprintf(
        text, sizeof(text), "x-axis: (%.2f %.2f %.2f)\ny-axis: (%.2f %.2f %.2f)\nz-axis: (%.2f %.2f %.2f)\n",
        (double)m.At(0, 0), (double)m.At(0, 1), (double)m.At(0, 2), (double)m.At(1, 0), (double)m.At(1, 1),
        (double)m.At(1, 2), (double)m.At(2, 0), (double)m.At(2, 1), (double)m.At(2, 2));
    return text;
}

class ModelViewerTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this check the rest
        // would run with no game data behind it.
        if (IsSkipped())
        {
            return;
        }
        Requests().clear();
        DialogAnswer().clear();
        ContentEditorRequests& r = ContentEditors_Requests();
        // Each hook adds one line of fixed form to the log, and tests compare whole lines. The
        // file picker's line ends in "recurse" or "flat", with " none" added when the last flag is
        // set.
        r.openFilePicker =
            [](const char* key, const char* folder, const char* wildcard, bool recurse, bool none)
        {
            Requests().push_back("file picker " + S(key) + " " + S(folder) + " " + S(wildcard) +
                                 (recurse ? " recurse" : " flat") + (none ? " none" : ""));
        };
        r.openColorPicker = [](const char* title, const char* key, const Color&)
        { Requests().push_back("colour picker " + S(title) + " " + S(key)); };
        r.showPopup = [](const char* title, const char* text, const char*, Screen*, const char*)
        { Requests().push_back("popup " + S(title) + " / " + S(text)); };
        r.callExtension = [](const char* name, const char*) -> const char*
        {
            // Dialogs must be reported as available, so that Save As goes on to ask for a name.
            // Calls other than this one and the save dialog get null.
            if (std::string(name) == "DialogsAvailable")
            {
                return "1";
            }
            return std::string(name) == "SaveFileDialog" && !DialogAnswer().empty() ? DialogAnswer().c_str()
                                                                                    : nullptr;
        };
        r.popScreen = [](Screen* screen) { Requests().push_back("pop " + S(screen->GetName())); };
        // By default no screen counts as open. The test of leaving replaces this hook to stand in
        // for an open stage editor.
        r.isScreenInStack = [](const char*) { return false; };
        r.sendMessage = [](const char* screen, const char* key, const char* value)
        { Requests().push_back("message " + S(screen) + " " + S(key) + "=" + S(value)); };

        // The engine's table is copied so that its graphics part can be replaced without touching
        // the original. Both tables are members, because the framework keeps pointing at them
        // until TearDown passes null.
        api = *CVI_GetApi();
        // The UI draws through the engine's table: its graphics part answered by the renderer.
        CVI_FillGraphicsApi(&graphics);
        api.graphics = &graphics;
        Framework_SetEngineApi(&api);
        ScreenManager& manager = GetScreenManager();
        manager.ResetState();
        // Both places that hold the template set are cleared first, so that ui/templates.xml is
        // not read on top of a set left by an earlier test. The set has to be in place before the
        // viewer's own file is loaded by Preload.
        manager.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        templates = manager.GetUISetForScreen("ui/templates.xml", nullptr);
        EffectEditors_RegisterScreens();
        // The viewer comes from the screen registry and does not belong to the fixture. The same
        // object can serve the next test, so TearDown has to undo its state and must not delete
        // it.
        viewer = dynamic_cast<ScreenModelViewer*>(Screen::FindScreen("ModelViewer"));
        ASSERT_NE(viewer, nullptr);
        ASSERT_TRUE(viewer->Preload());
        viewer->OnEnter();
        EXPECT_EQ(Join(TakeProblems()), "");
    }

    void TearDown() override
    {
        if (IsSkipped())
        {
            ContentFixture::TearDown();
            return;
        }
        // gtest runs TearDown even after an ASSERT in SetUp has failed, so the viewer may still be
        // null here.
        if (viewer != nullptr)
        {
            // The model and both animations are let go while the components still exist. Then the
            // component set is deleted and the preloaded flag cleared, so that the next Preload
            // builds a new set instead of relying on the deleted one.
            viewer->SetModel(nullptr);
            for (int i = 0; i < 2; ++i)
            {
                viewer->SetAnimation(i, nullptr);
            }
            delete viewer->uiSet;
            viewer->uiSet = nullptr;
            viewer->preloaded = false;
        }
        ContentEditors_ResetRequests();
        // Key states are global, and one test ends with Shift still held. Without this line the
        // next test would start with the key down.
        CV_Core_SetKeyState(16, 0);
        ScreenManager& manager = GetScreenManager();
        manager.ResetState();
        // The manager's reset took the templates along.
        UI_GetContext()->templateSet = nullptr;
        templates = nullptr;
        // The table is a member of this fixture and is about to go, so the framework must stop
        // pointing at it first.
        Framework_SetEngineApi(nullptr);
        ContentFixture::TearDown();
    }

    std::string Text(const char* name) { return ScreenManager::GetCompText(viewer->GetComp(name)).CStr(); }
    bool Visible(const char* name) { return viewer->GetComp(name)->visible; }
    // The ASSERT leaves this helper and not the calling test; the component's name is printed
    // because the line number would be the same for every caller.
    void Click(const char* name)
    {
        UIComp* comp = viewer->GetComp(name);
        ASSERT_NE(comp, nullptr) << name;
        viewer->OnClick(comp);
    }
    UICompDropDownList* DropDown(const char* name)
    {
        return static_cast<UICompDropDownList*>(viewer->GetComp(name));
    }
    // Goes through the message a file picker would send, so the whole loading path runs, the lists
    // and panels included.
    void Load(const char* name = kQuillon)
    {
        viewer->OnScreenMessage("LoadModel", name);
        ASSERT_NE(viewer->model, nullptr);
    }
    void WriteUser(const std::string& name, const std::string& text)
    {
        WriteBytes(CV_ConvertStaticPathToNativeOSPath(("user://" + name).c_str()).CStr(), text);
    }
    // An animation of the quillon skeleton: frames at 10 per second.
    void WriteAnimation(const char* name, int frames)
    {
        // The nodes inside a frame follow the order of BONES: the first belongs to "root", the
        // second to "weapon-primary". The skeleton's name has to match the loaded model's, or the
        // animation does not fit it.
        std::string xml = "<?xml version=\"1.0\"?>\n<root>\n<array id=\"INFO\">\n"
                          " <node id=\"animation_name\" value=\"walk\" />\n"
                          " <node id=\"frames_per_second\" value=\"10\" />\n"
                          " <node id=\"skeleton\" value=\"quillon\" />\n</array>\n"
                          "<array id=\"BONES\"><node id=\"root\" /><node id=\"weapon-primary\" /></array>\n";
        // In frame i the root stands at x = i and the second bone has no values of its own. Ten
        // frames at 10 per second make the length of 1.00 that the panel shows.
        for (int i = 0; i < frames; ++i)
        {
            xml += "<array id=\"FRAME_" + std::to_string(i) + "\"><node px=\"" + std::to_string(i) +
                   "\" /><node /></array>\n";
        }
        WriteUser(name, xml + "</root>\n");
    }
    // A model made in memory: surfaces of the index counts, three materials.
    std::unique_ptr<Model> MakeModel(std::initializer_list<int> indexCounts)
    {
        // The caller owns the model, and the model takes over the materials and surfaces added to
        // it. It has no skeleton, which tests use to see the bone tabs disappear and the animation
        // slots empty.
        std::unique_ptr<Model> model(new Model());
        model->name = "other/made.model";
        for (int m = 0; m < 3; ++m)
        {
            ModelSurfaceMaterial* material = new ModelSurfaceMaterial();
            material->name = String::Format("material_%d", m);
            model->AddMaterial(material);
        }
        for (int count : indexCounts)
        {
            ModelSurface* surface = new ModelSurface();
            surface->name = String::Format("s%d", count);
            // Each surface has three vertices, hence nine floats per array. The index count is
            // taken as given and need not be a multiple of 3.
            EXPECT_TRUE(surface->Allocate(3, count));
            for (int i = 0; i < 9; ++i)
            {
                // Each vertex gets the normal 0,1,2, so a changed sign shows at a known index. The
                // indices below repeat 0,1,2; a count of 7 adds a lone 0 at the end.
                surface->positions[i] = (float)i;
                surface->normals[i] = (float)(i % 3);
            }
            for (int i = 0; i < count; ++i)
            {
                surface->indices[i] = (uint16_t)(i % 3);
            }
            surface->material = model->materials[0];
            model->AddSurface(surface);
        }
        return model;
    }

    cv_api_t api = {};
    cv_graphics_api_t graphics = {};
    UISet* templates = nullptr;
    ScreenModelViewer* viewer = nullptr;
};
} // namespace

TEST_F(ModelViewerTest, ALoadedModelShowsItsCountsListsAndFirstBone)
{
    EXPECT_FALSE(Visible("ModelDetails"));
    Load();
    Model* model = viewer->model;
    EXPECT_TRUE(Visible("ModelDetails"));
    // The leading "models/" is left out of the shown name. A name outside that folder, such as
    // "other/made.model", is shown whole.
    EXPECT_EQ(Text("ModelName"), "characters/quillon.model");
    EXPECT_EQ(Text("ModelVertices"), "Vertices: " + std::to_string(model->GetNumberOfVertices()));
    EXPECT_EQ(Text("ModelTriangles"), "Triangles: " + std::to_string(model->GetNumberOfTriangles()));
    EXPECT_EQ(Text("ModelSurfaces"), "Surfaces: " + std::to_string(model->surfaces.Count()));
    const int boneCount = model->skeleton->bones.Count();
    ASSERT_GE(boneCount, 2);
    EXPECT_EQ(Text("ModelBones"), "Bones: " + std::to_string(boneCount));
    EXPECT_EQ(Text("NumberOfBones"), std::to_string(boneCount) + " Bones");
    EXPECT_EQ(DropDown("Surfaces")->GetLineCount(), model->surfaces.Count());
    EXPECT_EQ(DropDown("Materials")->GetLineCount(), model->materials.Count());
    EXPECT_EQ(Text("Surface_num_triangles"),
              "Triangles: " + std::to_string(model->surfaces[0]->indexCount / 3));
    UICompListbox* bones = static_cast<UICompListbox*>(viewer->GetComp("Bones"));
    ASSERT_EQ(bones->lines.Count(), boneCount);
    EXPECT_STREQ(bones->lines[1].text, model->skeleton->bones[1].name.CStr());
    EXPECT_TRUE(Visible("BoneInfoGroup"));
    // The first bone is shown; the expected texts come from the loaded skeleton, so content changes to the
    // hero's rig do not break the check.
    const SkeletonBone& first = model->skeleton->bones[0];
    EXPECT_TRUE(first.parentName.IsEmpty()) << "the first bone is a root";
    EXPECT_EQ(Text("BoneId"), first.name.CStr());
    EXPECT_EQ(Text("BoneParentId"), "<no parent>");
    EXPECT_EQ(Text("BonePosition"), BonePositionText(first.bind));
    EXPECT_EQ(Text("BoneRotation"), BoneRotationText(first.bind));
    // Setting the line alone does not tell the viewer; the click on the list makes it read the
    // selection and fill the panel.
    bones->selectedLine = 1;
    Click("Bones");
    EXPECT_EQ(Text("BoneId"), model->skeleton->bones[1].name.CStr());
    EXPECT_EQ(Text("BoneParentId"), model->skeleton->bones[1].parentName.CStr());

    // The tabs' visibility is brought up to date in Update; a time of zero does this without
    // moving any animation.
    viewer->Update(0.0f);
    EXPECT_TRUE(Visible("Tab_Skeleton"));
    EXPECT_TRUE(Visible("Tab_Animation"));
    EXPECT_TRUE(Visible("SaveModel"));
    EXPECT_EQ(Join(TakeProblems()), "");
}

TEST_F(ModelViewerTest, TabsAndNamesAndTheHighlightedBone)
{
    std::unique_ptr<Model> made = MakeModel({6});
    viewer->SetModel(made.get());
    EXPECT_EQ(Text("ModelName"), "other/made.model");
    viewer->Update(0.0f);
    EXPECT_FALSE(Visible("Tab_Skeleton"));
    EXPECT_TRUE(Visible("Tab_Materials"));
    EXPECT_EQ(viewer->GetHighlightedBone(), -1);

    Load();
    Click("Tab_Skeleton");
    EXPECT_EQ(viewer->current_tab.CStr(), std::string("Skeleton"));
    EXPECT_EQ(Text("TabTitle"), "Skeleton");
    EXPECT_TRUE(Visible("TabGroup_Skeleton"));
    EXPECT_FALSE(Visible("TabGroup_File"));
    EXPECT_FALSE(viewer->GetComp("Tab_Skeleton")->active);
    EXPECT_TRUE(viewer->GetComp("Tab_File")->active);
    // With the Skeleton tab open, a selection outside the list is pulled to the nearest bone: -1
    // gives the first and 99 the last.
    static_cast<UICompListbox*>(viewer->GetComp("Bones"))->selectedLine = -1;
    EXPECT_EQ(viewer->GetHighlightedBone(), 0);
    static_cast<UICompListbox*>(viewer->GetComp("Bones"))->selectedLine = 99;
    EXPECT_EQ(viewer->GetHighlightedBone(), viewer->model->skeleton->bones.Count() - 1);
    // The highlight belongs to the Skeleton tab, so on another tab no bone is reported, whatever
    // the list has selected.
    Click("Tab_View");
    EXPECT_EQ(viewer->GetHighlightedBone(), -1);
    viewer->SetModel(nullptr);
}

TEST_F(ModelViewerTest, AnimationsLoadIntoTwoSlotsAndPlayAtTheSpeedSliderRate)
{
    Load();
    WriteAnimation("walk.xml", 10);
    Click("LoadAnimationSequence_0");
    EXPECT_EQ(Requests().back(), "file picker LoadAnimationSequence_0 animations/quillon;models/animations *.xml flat");
    // The number at the end of the key chooses the slot, so this one fills slot 0 and leaves the
    // controls of slot 1 hidden.
    viewer->OnScreenMessage("LoadAnimationSequence_0", "user://walk.xml");
    ASSERT_NE(viewer->slots[0].animation, nullptr);
    EXPECT_TRUE(viewer->slots[0].animation->IsBoundToSkeleton(viewer->model->skeleton));
    EXPECT_TRUE(Visible("Animation_0_controls"));
    EXPECT_FALSE(Visible("Animation_1_controls"));
    EXPECT_EQ(Text("LoadAnimationSequence_0"), "walk");
    EXPECT_EQ(Text("Animation_0_length"), "1.00");
    // The slots are 0 and 1. A number above or below that range, and a suffix that is not a
    // number, must be ignored and not land in slot 1.
    for (const char* key :
         {"LoadAnimationSequence_2", "LoadAnimationSequence_-1", "LoadAnimationSequence_x1"})
    {
        viewer->OnScreenMessage(key, "user://walk.xml");
    }
    EXPECT_EQ(viewer->slots[1].animation, nullptr);

    ScreenManager::SetChecked(viewer->GetComp("Animation_0_play"), true);
    // The middle of the slider is normal speed, so 0.25 s of real time moves the animation by 0.25
    // s. With a length of 1.00 the key slider shows the same number.
    ScreenManager::SetSliderValue(viewer->GetComp("Speed"), 0.5f);
    viewer->Update(0.25f); // real time at 0.5
    EXPECT_FLOAT_EQ(viewer->slots[0].time, 0.25f);
    EXPECT_FLOAT_EQ(ScreenManager::GetSliderValue(viewer->GetComp("Animation_0_key")), 0.25f);
    ScreenManager::SetSliderValue(viewer->GetComp("Speed"), 1.0f);
    // At 1.0 the rate doubles: 0.25 + 0.5 * 2 = 1.25, which is 0.25 past the end, and the time
    // goes on from there instead of from zero.
    viewer->Update(0.5f); // twice as fast: past the end, starts over
    EXPECT_FLOAT_EQ(viewer->slots[0].time, 0.25f);
    ScreenManager::SetChecked(viewer->GetComp("Animation_0_play"), false);
    viewer->Update(0.5f);
    EXPECT_FLOAT_EQ(viewer->slots[0].time, 0.25f);

    // A model without that skeleton empties the slot.
    std::unique_ptr<Model> made = MakeModel({6});
    viewer->SetModel(made.get());
    EXPECT_EQ(viewer->slots[0].animation, nullptr);
    EXPECT_EQ(Text("Animation_0_length"), "0.00");
    // The viewer does not own a model handed to SetModel. It has to let go here, because the
    // unique_ptr frees the model when the test's scope ends, before TearDown runs.
    viewer->SetModel(nullptr);
}

TEST_F(ModelViewerTest, TexturesAndTagsGoToTheSelectedMaterial)
{
    std::unique_ptr<Model> made = MakeModel({6});
    viewer->SetModel(made.get());
    // The last of three materials is chosen, so a change that fell back to the first one would
    // show. As with the bones, the click makes the viewer take up the selection.
    DropDown("Materials")->SetSelectedLineIndex(2);
    Click("Materials");
    Click("SetTexture_Diffuse");
    EXPECT_EQ(Requests().back(), "file picker SetTexture_Diffuse models/textures *.png;*.jpg recurse");
    viewer->OnScreenMessage("SetTexture_Diffuse", "models/textures/black.png");
    cv_bitmap_t* bitmap = made->materials[2]->slots[ModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE].bitmap;
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(made->materials[0]->slots[ModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE].bitmap, nullptr);
    EXPECT_EQ(Text("SetTexture_Diffuse"), std::string(bitmap->name));
    EXPECT_EQ(Text("SetTexture_Normal"), "Browse...");
    // Setting a texture refreshes the material panel, and that must not move the selection, or the
    // next edit would go to another material.
    EXPECT_EQ(DropDown("Materials")->GetSelectedLineIndex(), 2);

    ScreenManager::SetCompText(viewer->GetComp("Material_tags"), "SHINY,METAL");
    // A typed letter only marks the box as edited. Enter (13) applies the text, splits it at the
    // comma into two tags and clears the mark.
    viewer->OnEditboxInput(viewer->GetComp("Material_tags"), 'L');
    EXPECT_TRUE(Editor_IsEditboxMarkedEdited(viewer->GetComp("Material_tags")));
    viewer->OnEditboxInput(viewer->GetComp("Material_tags"), 13);
    EXPECT_FALSE(Editor_IsEditboxMarkedEdited(viewer->GetComp("Material_tags")));
    EXPECT_TRUE(made->materials[2]->tags.Has("METAL"));
    EXPECT_EQ(made->materials[0]->tags.Count(), 0);

    Click("RemoveTexture_Diffuse");
    EXPECT_EQ(made->materials[2]->slots[ModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE].bitmap, nullptr);
    EXPECT_EQ(Text("SetTexture_Diffuse"), "Browse...");
    viewer->SetModel(nullptr);
}

TEST_F(ModelViewerTest, RepairsFlipNormalsAndReverseWholeTrianglesOnly)
{
    // Six indices make two whole triangles, seven leave one over. The pair shows that normals are
    // flipped on both surfaces while the triangle order changes on the first alone.
    std::unique_ptr<Model> made = MakeModel({6, 7});
    viewer->SetModel(made.get());
    Click("FlipNormals");
    // Normals start as 0,1,2 for each vertex, so index 1 turns from 1 to -1 and index 2 from 2 to
    // -2.
    EXPECT_EQ(made->surfaces[0]->normals[1], -1.0f);
    EXPECT_EQ(made->surfaces[1]->normals[2], -2.0f);
    Click("ReverseTriangleOrder");
    const uint16_t* reversed = made->surfaces[0]->indices;
    // Each triangle is reversed in place: 0,1,2 becomes 2,1,0, and the second triangle starts with
    // 2 again.
    EXPECT_EQ((std::vector<int>{reversed[0], reversed[1], reversed[2], reversed[3]}),
              (std::vector<int>{2, 1, 0, 2}));
    // Since 7 is not a multiple of 3, the whole surface stays as it was, its first two full
    // triangles included.
    const uint16_t* kept = made->surfaces[1]->indices;
    EXPECT_EQ((std::vector<int>{kept[0], kept[1], kept[2], kept[6]}), (std::vector<int>{0, 1, 2, 0}));
    viewer->SetModel(nullptr);
}

TEST_F(ModelViewerTest, SavedCopiesReadBackAndAFailedSaveSaysSo)
{
    // ".model" is added when the answer has no extension. "b.xml" and "c.model.bak" already have
    // one and stay as they are, and an empty answer becomes just ".model".
    const struct
    {
        const char* answer;
        const char* written;
    } names[] = {{"a", "a.model"}, {"b.xml", "b.xml"}, {"c.model.bak", "c.model.bak"}, {"", ".model"}};
    for (const auto& n : names)
    {
        EXPECT_EQ(ScreenModelViewer::SaveAsName(n.answer).CStr(), std::string(n.written)) << n.answer;
    }

    Load();
    Model* model = viewer->model;
    for (const char* answer : {"user://copy", "user://copy.xml"})
    {
        SCOPED_TRACE(answer);
        DialogAnswer() = answer;
        Click("SaveModelAs");
        const std::string name = ScreenModelViewer::SaveAsName(answer).CStr();
        // A fresh model reads the written file directly, so the counts come from the disk and not
        // from what the viewer still holds.
        Model reread;
        ASSERT_TRUE(reread.LoadFromFile(name.c_str()));
        EXPECT_EQ(reread.GetNumberOfVertices(), model->GetNumberOfVertices());
        EXPECT_EQ(reread.GetNumberOfTriangles(), model->GetNumberOfTriangles());
        EXPECT_EQ(reread.materials.Count(), model->materials.Count());
        ASSERT_NE(reread.skeleton, nullptr);
        EXPECT_EQ(reread.skeleton->bones.Count(), model->skeleton->bones.Count());
    }
    EXPECT_TRUE(Requests().empty()); // no popup after "SaveModelAs"

    // The game's data is read-only and no mod is applied: nothing is written, and the popup says why and
    // offers Save As (it used to name the read-only file as if a write had been tried).
    Click("SaveModel");
    EXPECT_EQ(
        Requests().back(),
        std::string("popup Not saved / Model 'models/characters/quillon.model' could not be saved.\n\n") +
            kEditorContentReadOnlyText + "\n\nSave As writes a copy into the documents folder.");
    // Whatever the refused save reported is taken here without being compared; the popup is what
    // counts.
    TakeProblems();
}

TEST_F(ModelViewerTest, EscapeAndExitBothClose)
{
    viewer->OnBackAction();
    EXPECT_EQ(Requests(), (std::vector<std::string>{"pop ModelViewer"}));
    Requests().clear();
    Click("Exit");
    EXPECT_EQ(Requests(), (std::vector<std::string>{"pop ModelViewer"}));
    Click("AmbientLightColor");
    // The picker's title serves as its key too, so the answer comes back under that same text, as
    // the next line sends it.
    EXPECT_EQ(Requests().back(), "colour picker Select Ambient Light Color Select Ambient Light Color");
    viewer->OnScreenMessage("Select Ambient Light Color", "0.50,0.25,1.00,1.00");
    EXPECT_FLOAT_EQ(viewer->ambient_color.g, 0.25f);
    // A text with fewer than four numbers still gives a colour: the first becomes red, and the
    // missing green reads as 1.
    viewer->OnScreenMessage("BackgroundColor", "0.2");
    EXPECT_FLOAT_EQ(viewer->background_color.r, 0.2f);
    EXPECT_FLOAT_EQ(viewer->background_color.g, 1.0f);
}

TEST_F(ModelViewerTest, TheViewDrawsAModelAndFindsTheVertexUnderTheCursor)
{
    viewer->Draw();
    viewer->OnDrawComponent(viewer->GetComp("Model")); // no model: nothing drawn
    Load();
    ScreenManager::SetChecked(viewer->GetComp("DrawWireframe"), true);
    ScreenManager::SetChecked(viewer->GetComp("DrawNormals"), true);
    ScreenManager::SetChecked(viewer->GetComp("DrawWorldBaseVectors"), true);
    ScreenManager::SetChecked(viewer->GetComp("DrawSkeleton"), true);
    Click("Tab_Skeleton");
    viewer->alpha = 1.0f;
    viewer->Draw();
    viewer->OnDrawComponent(viewer->GetComp("Model"));
    EXPECT_EQ(viewer->draw_state.lighting.lightCount, 1);
    EXPECT_FLOAT_EQ(viewer->draw_state.lighting.lights[0][3], 500.0f);
    EXPECT_EQ(Join(TakeProblems()), "");

    // With the identity as the clip transform a vertex at the origin lies at the screen's centre.
    std::unique_ptr<Model> made = MakeModel({6});
    for (int i = 0; i < 9; ++i)
    {
        // Vertex 0 is put at the origin and the other two at 0.5, which lies far from the centre
        // on screen, so just one vertex can be under the cursor.
        made->surfaces[0]->positions[i] = i < 3 ? 0.0f : 0.5f;
    }
    viewer->SetModel(made.get());
    int surface = -1, vertex = -1;
    // The centre of 800 by 600 is 400,300. The cursor at 401,302 is within reach of it; at
    // 410,300, ten pixels off, nothing is found.
    ASSERT_TRUE(viewer->FindVertexAt(Matrix4(), 800.0f, 600.0f, 401.0f, 302.0f, &surface, &vertex));
    EXPECT_EQ(vertex, 0);
    EXPECT_FALSE(viewer->FindVertexAt(Matrix4(), 800.0f, 600.0f, 410.0f, 300.0f, &surface, &vertex));
    viewer->SetModel(nullptr);
}

TEST_F(ModelViewerTest, TheWheelZoomsWithinBoundsAndDragsTurnAndPanTheModel)
{
    Load();
    viewer->uiSet->RefreshComps();
    ScreenManager& manager = GetScreenManager();
    const UIPoint centre = viewer->GetComp("Model")->GetCenter();
    // Checked first, because the wheel and the drags below depend on the pointer being over the
    // model view.
    ASSERT_TRUE(viewer->GetComp("Model")->ContainsPoint(centre));
    // The wheel event carries just its delta, so the pointer's place has to be set on the manager.
    manager.pointers[0].x = centre.x;
    manager.pointers[0].y = centre.y;
    const int cx = (int)centre.x, cy = (int)centre.y;
    ScreenManager::SetSliderValue(viewer->GetComp("DrawScale"), 0.5f);
    // The large deltas are close to the limit of 16 bits, and each would carry the scale well out
    // of range. After every step it must lie between 0 and 1, and three large steps down must end
    // at exactly 0.
    for (int16_t delta : {1200, 30000, 30000, -30000, -30000, -30000})
    {
        cv_event_t wheel = {};
        wheel.type = CV_EVENT_MOUSE_WHEEL;
        CV_EventSet<int16_t>(&wheel, CV_EVENT_AT_WHEEL_DELTA, delta);
        viewer->OnInputEvent(&wheel);
        const float scale = ScreenManager::GetSliderValue(viewer->GetComp("DrawScale"));
        EXPECT_GE(scale, 0.0f);
        EXPECT_LE(scale, 1.0f);
    }
    EXPECT_EQ(ScreenManager::GetSliderValue(viewer->GetComp("DrawScale")), 0.0f);

    cv_event_t move = {};
    move.type = CV_EVENT_POINTER_MOVED;
    CV_EventSet<int32_t>(&move, CV_EVENT_AT_POINTER_X, cx + 10);
    CV_EventSet<int32_t>(&move, CV_EVENT_AT_POINTER_Y, cy - 5);
    CV_EventSet<int32_t>(&move, CV_EVENT_AT_POINTER_PREVIOUS_X, cx);
    CV_EventSet<int32_t>(&move, CV_EVENT_AT_POINTER_PREVIOUS_Y, cy);
    // The held button is read from the key state and not from the move event, so it is pressed by
    // hand around the call. Each pixel turns the model by 0.02: 10 to the right gives 0.2, and 5
    // upwards, a change of -5, gives 0.1.
    CV_Core_SetKeyState(510, 1);
    viewer->OnInputEvent(&move);
    CV_Core_SetKeyState(510, 0);
    EXPECT_FLOAT_EQ(viewer->angles[2], 0.2f);
    EXPECT_FLOAT_EQ(viewer->angles[0], 0.1f);
    // The same event with the right button held pans instead, one unit per pixel with the signs
    // kept: 10 and -5.
    CV_Core_SetKeyState(511, 1);
    viewer->OnInputEvent(&move);
    CV_Core_SetKeyState(511, 0);
    EXPECT_FLOAT_EQ(viewer->pan[0], 10.0f);
    EXPECT_FLOAT_EQ(viewer->pan[1], -5.0f);

    Click("LoadModel");
    EXPECT_EQ(Requests().back(), "file picker LoadModel models/ *.model recurse");
    // With Shift held the picker offers .xml files as well. The key stays down at the end of the
    // test and is released in TearDown.
    CV_Core_SetKeyState(16, 1);
    Click("LoadModel");
    EXPECT_EQ(Requests().back(), "file picker LoadModel models/ *.model;*.xml recurse");
}

TEST_F(ModelViewerTest, ReloadingKeepsTheModelAndLeavingAsksTheStageEditorToRestoreItsStage)
{
    Load();
    // The pointer is kept to show that reloading fills the same Model object. Surfaces are fetched
    // again through the viewer afterwards, as a reload may have replaced them.
    Model* model = viewer->model;
    const int vertices = model->GetNumberOfVertices();
    model->surfaces[0]->normals[0] = 5.0f; // an edit the file does not hold
    Click("ReloadModel");
    ASSERT_EQ(viewer->model, model);
    EXPECT_EQ(viewer->model->GetNumberOfVertices(), vertices);
    EXPECT_NE(viewer->model->surfaces[0]->normals[0], 5.0f);
    Click("GenerateTangentsAndBitangents");
    EXPECT_NE(viewer->model->surfaces[0]->tangents, nullptr);

    // Replaces the default answer for this test alone; TearDown resets the hooks.
    ContentEditors_Requests().isScreenInStack = [](const char* name)
    { return std::string(name) == "StageEditor"; };
    // Leaving lets go of the model, hides its details and, because the stage editor counts as
    // open, sends it a message. The value is empty, so the logged line ends at the equals sign.
    viewer->OnLeave();
    EXPECT_EQ(viewer->model, nullptr);
    EXPECT_FALSE(Visible("ModelDetails"));
    EXPECT_EQ(Requests().back(), "message StageEditor SetStageFromTopUndoState=");
    EXPECT_EQ(Join(TakeProblems()), "");
}
