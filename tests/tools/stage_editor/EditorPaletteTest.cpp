// Palettes: loading templates from the editor's data file, filters and pages, choosing entries, placing
// objects from templates, and the ground tile palette's items, names and painting.
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "../../game/world/StageFileTestSupport.h"
#include "cv/DataManager.h"
#include "framework/screens/ScreenManager.h"
#include "actors/types/ActorType.h"
#include "stage_editor/EditorPalettes.h"
#include "ui/UIComp.h"
#include "ui/UICompCheckbox.h"

namespace
{
// Runs the palettes without a real screen: the fixture keeps named components in a map, and the
// palette environment is pointed at the small functions below, which read that map and report a
// fixed pointer. The environment holds plain function pointers that cannot carry the fixture, so
// they reach the map through this variable, which is set between SetUp and TearDown. Template
// entries go into the editor's database before Refresh loads them. Selecting, clicking, placing
// and painting then work on the entries that the last Refresh left, so a test refreshes first.
std::map<std::string, std::unique_ptr<UIComp>>* s_comps = nullptr;

UIComp* FindComp(const char* name)
{
    // An unknown name gives null, so a palette can also run when a button or check box does not
    // exist.
    auto found = s_comps->find(name);
    return found != s_comps->end() ? found->second.get() : nullptr;
}
int CompCount()
{
    return (int)s_comps->size();
}
// The index follows the map's order, which is sorted by name, so "ObjectPalette_10" comes before
// "ObjectPalette_2". It is not checked: it must be from 0 to CompCount() - 1.
UIComp* CompByIndex(int index)
{
    auto it = s_comps->begin();
    std::advance(it, index);
    return it->second.get();
}
void Pointer(float* x, float* y)
{
    *x = 400.0f;
    *y = 300.0f;
}

// Gives each test a 6 by 4 stage, an empty set of components and the editor's database, and lends
// the palettes its own environment for the length of the test.
class EditorPaletteTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(6, 4, 60, 2));
        s_comps = &comps;
        // Saved before it is overwritten, as the environment is shared by the whole process and
        // TearDown has to put it back.
        saved = GetEditorPaletteEnvironment();
        GetEditorPaletteEnvironment() =
            EditorPaletteEnvironment{&FindComp, &CompCount, &CompByIndex, &Pointer};
        // Template writes into the database of this name, so it must exist before a test adds
        // entries.
        database = DataManager::GetFrameworkInstance()->CreateDatabase(kEditorDataFile);
        ASSERT_NE(database, nullptr);
    }
    void TearDown() override
    {
        // Put back before the fixture and its map go away, so that no palette can reach the map
        // through the test functions afterwards.
        GetEditorPaletteEnvironment() = saved;
        s_comps = nullptr;
        StageFileFixture::TearDown();
    }
    // The map owns the component. Adding a name again destroys the earlier component, so pointers
    // to it must not be used after that.
    UIComp* AddComp(const std::string& name, int type = UICOMP_UNKNOWN)
    {
        std::unique_ptr<UIComp>& slot = comps[name];
        slot.reset(type == UICOMP_CHECKBOX ? new UICompCheckbox() : new UIComp());
        slot->name.Assign(name.c_str());
        slot->type = type;
        return slot.get();
    }
    // The names run from ObjectPalette_0 to count - 1. The palette takes its page size from how
    // many of them exist.
    void AddButtons(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            AddComp("ObjectPalette_" + std::to_string(i));
        }
    }
    // Creates the array on first use. Calling again with the same id returns the same node, so
    // fields can be added in several steps.
    DMNode* Template(const char* array, const char* id)
    {
        DMArray* a =
            database->GetArray(array) != nullptr ? database->GetArray(array) : database->CreateArray(array);
        return a->GetOrCreateNode(id);
    }

    std::map<std::string, std::unique_ptr<UIComp>> comps;
    EditorPaletteEnvironment saved{};
    DMDatabase* database = nullptr;
};

// A palette of numbered entries, to test the framework alone.
class NumberPalette : public EditorPaletteTemplate<int>
{
  public:
    void LoadItems() override
    {
        ++loads;
        for (int i = 0; i < size; ++i)
        {
            AddEntry(("n" + std::to_string(i)).c_str(), i);
        }
    }
    int size = 0;
    // Goes up once for each LoadItems call, which lets a test tell a real reload from a refresh
    // that was skipped.
    int loads = 0;
};

TEST_F(EditorPaletteTest, PagesFollowTheButtonCountAndTheFilteredList)
{
    struct Case
    {
        int entries;
        int pages;
    };
    AddButtons(16);
    // The page count is entries / buttons + 1 in whole numbers: 0 entries give 1 page, 31 / 16 + 1
    // is 2, and 32 / 16 + 1 is 3, the last page being empty.
    for (Case c : {Case{0, 1}, Case{31, 2}, Case{32, 3}})
    {
        SCOPED_TRACE(c.entries);
        NumberPalette palette;
        palette.size = c.entries;
        palette.Refresh(nullptr, 0);
        EXPECT_EQ(palette.itemsPerPage, 16);
        EXPECT_EQ(palette.pageCount, c.pages);
        EXPECT_EQ(palette.currentPage, 0);
        // The very first refresh keeps up to 128 entries on its page.
        EXPECT_EQ(palette.GetItemCount(), c.entries);
        EXPECT_TRUE(palette.usesObjectPalette);
    }
}

TEST_F(EditorPaletteTest, PageButtonsWrapAroundAndTheSliderRoundsAwayFromZero)
{
    AddButtons(4);
    NumberPalette palette;
    palette.size = 13; // four pages
    // The first refresh keeps all 13 entries on one page. Going to offset 4 and back makes the
    // palette load twice more with pages of four, as a repeated offset of 0 would reload nothing.
    palette.Refresh(nullptr, 0);
    palette.Refresh(nullptr, 4);
    palette.Refresh(nullptr, 0);
    ASSERT_EQ(palette.pageCount, 4);
    UIComp* prev = AddComp("ObjectPalette_PagePrev");
    UIComp* next = AddComp("ObjectPalette_PageNext");
    // From page 0 the button wraps to page 3, which starts at entry 3 * 4 = 12 and so holds just
    // n12.
    palette.OnClick(prev);
    EXPECT_EQ(palette.currentPage, 3);
    EXPECT_EQ(palette.GetItemCount(), 1);
    EXPECT_STREQ(palette.GetItem(0)->name.CStr(), "n12");
    palette.OnClick(next);
    EXPECT_EQ(palette.currentPage, 0);
    EXPECT_STREQ(palette.GetItem(0)->name.CStr(), "n0");
    // A click on a numbered button selects; one past the entries is ignored.
    palette.OnClick(AddComp("ObjectPalette_2"));
    EXPECT_EQ(palette.selectedIndex, 2);
    // The page holds four entries, so 9 and -1 are out of range and the earlier selection must
    // stay.
    palette.SelectItem(9);
    palette.SelectItem(-1);
    EXPECT_EQ(palette.selectedIndex, 2);
}

TEST_F(EditorPaletteTest, ARefreshWithTheSameFilterAndOffsetReloadsNothing)
{
    AddButtons(8);
    NumberPalette palette;
    palette.size = 3;
    palette.Refresh(nullptr, 0);
    palette.Refresh(nullptr, 0);
    EXPECT_EQ(palette.loads, 1);
    // An empty text after none counts as a change.
    palette.Refresh("", 0);
    EXPECT_EQ(palette.loads, 2);
    palette.Refresh("n1", 0);
    EXPECT_EQ(palette.GetItemCount(), 1);
    palette.Refresh("n1", 0);
    // One load each for no filter, the empty filter and "n1"; the repeated calls added none.
    EXPECT_EQ(palette.loads, 3);
}

TEST_F(EditorPaletteTest, FilterCheckBoxesJoinTheirWordsIntoOneFilter)
{
    AddButtons(8);
    NumberPalette palette;
    palette.size = 12;
    palette.Refresh(nullptr, 0);
    // The filter word is the part of the component's name after "ObjectPalette_SetFilter_".
    UIComp* one = AddComp("ObjectPalette_SetFilter_n1", UICOMP_CHECKBOX);
    // The box is marked before the click is sent, because the filter is built from the marks
    // during OnClick.
    ScreenManager::SetChecked(one, true);
    palette.OnClick(one);
    EXPECT_STREQ(palette.filter.CStr(), "n1");
    // n1, n10, n11.
    EXPECT_EQ(palette.GetItemCount(), 3);
    UIComp* two = AddComp("ObjectPalette_SetFilter_x", UICOMP_CHECKBOX);
    ScreenManager::SetChecked(two, true);
    palette.OnClick(two);
    EXPECT_STREQ(palette.filter.CStr(), "n1,x");
    // The comma means that an entry must match both words: n1, n10 and n11 contain "n1", but no
    // name contains "x".
    EXPECT_EQ(palette.GetItemCount(), 0);
}

TEST_F(EditorPaletteTest, LightTemplatesReadTheirFieldsWithDefaults)
{
    AddButtons(8);
    DMNode* plain = Template("light_templates", "a");
    plain->SetValue("type", "POINT");
    // A short list fills the rest with 1: "0.5" gives red 0.5 and leaves green and alpha at 1.
    plain->SetValue("color", "0.5");
    // A zero vector has no length to divide by, so it must come through as zero rather than be
    // normalized.
    plain->SetValue("direction", "0,0,0");
    DMNode* partial = Template("light_templates", "b");
    partial->SetValue("type", "DIRECTIONAL");
    // An empty part reads as 0, unlike a part missing at the end, so green is 0 here.
    partial->SetValue("color", "1,,0");
    // Directions are normalized, so (2, 0, 0) becomes (1, 0, 0).
    partial->SetValue("direction", "2,0,0");
    // An unknown type is skipped, which is why five nodes give four entries and "d" is found at
    // index 2.
    Template("light_templates", "c")->SetValue("type", "NEON");
    DMNode* spot = Template("light_templates", "d");
    spot->SetValue("type", "SPOT");
    spot->SetValue("cone_angle_spread", "45");
    Template("light_templates", "e")->SetValue("type", "SPOT");

    EditorLightPalette palette;
    palette.Refresh(nullptr, 0);
    ASSERT_EQ(palette.GetItemCount(), 4);
    const SOLight* a = palette.GetItem(0)->item.Get();
    EXPECT_FLOAT_EQ(a->colorR, 0.5f);
    EXPECT_FLOAT_EQ(a->colorG, 1.0f);
    EXPECT_FLOAT_EQ(a->colorA, 1.0f);
    EXPECT_FLOAT_EQ(a->direction.x, 0.0f);
    EXPECT_FLOAT_EQ(a->GetRadius(), 200.0f);
    const SOLight* b = palette.GetItem(1)->item.Get();
    EXPECT_FLOAT_EQ(b->colorG, 0.0f);
    EXPECT_FLOAT_EQ(b->colorB, 0.0f);
    EXPECT_FLOAT_EQ(b->direction.x, 1.0f);
    EXPECT_EQ(std::string(EditorLightPalette::GetLabel(palette.GetItem(2)->item.Get()).CStr()), "SPOT 45");
    EXPECT_EQ(std::string(EditorLightPalette::GetLabel(palette.GetItem(3)->item.Get()).CStr()), "SPOT 180");
    // Entries without a name pass only an empty filter.
    palette.Refresh("SPOT", 0);
    EXPECT_EQ(palette.GetItemCount(), 0);

    // The filtered refresh left the list empty, so it has to be filled again before an entry can
    // be placed.
    palette.Refresh(nullptr, 0);
    ASSERT_EQ(palette.GetItemCount(), 4);
    SOLight* placed = palette.CreateAt(&stage, palette.GetItem(1)->item.Get(), Vector3{30, 40, 0});
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->lightType, SO_LIGHT_TYPE_DIRECTIONAL);
    // The light was asked for at Z 0 and is placed 120 units above that, up being negative Z.
    EXPECT_FLOAT_EQ(placed->transform.position.z, -120.0f);
    EXPECT_FLOAT_EQ(placed->direction.x, 1.0f);
    EXPECT_FLOAT_EQ(placed->GetRadius(), 200.0f);
}

TEST_F(EditorPaletteTest, MissingTemplatesGiveEmptyPalettes)
{
    EditorLightPalette lights;
    EditorMarkerPalette markers;
    lights.Refresh(nullptr, 0);
    markers.Refresh(nullptr, 0);
    EXPECT_EQ(lights.GetItemCount(), 0);
    EXPECT_EQ(markers.GetItemCount(), 0);
    EXPECT_EQ(lights.CreateObject(), nullptr);
    EXPECT_STREQ(markers.GetName(), "MarkerPalette");
}

TEST_F(EditorPaletteTest, PlacedObjectsTakeTheirTemplatesSettings)
{
    DMNode* gate = Template("marker_templates", "exit_gate");
    gate->SetValue("radius", "90");
    gate->SetValue("angle", "90");
    // The field name carries both the value's type and its key: this one becomes the integer
    // "team" in the marker's key values.
    gate->SetValue("key_INTEGER_team", "3");
    EditorMarkerPalette markers;
    markers.Refresh(nullptr, 0);
    ASSERT_EQ(markers.GetItemCount(), 1);
    const SOMarker* marker = markers.GetItem(0)->item.Get();
    EXPECT_EQ(std::string(EditorMarkerPalette::GetLabel(marker).CStr()), "exit gate");
    // Templates give angles in degrees and the transform holds radians, so 90 becomes 1.5707963.
    EXPECT_NEAR(marker->transform.GetAngle(), 1.5707963f, 1e-5f);
    SOMarker* placed = markers.CreateAt(&stage, marker, Vector3{100, 100, 0});
    ASSERT_NE(placed, nullptr);
    EXPECT_STREQ(placed->GetName(), "exit_gate");
    EXPECT_FLOAT_EQ(EditorMarkerPalette::GetColliderRadius(placed), 90.0f);
    EXPECT_EQ(placed->keyValues.GetInteger("team", 0), 3);
    // The template's rotation stays with the template.
    EXPECT_FLOAT_EQ(placed->transform.GetAngle(), 0.0f);

    EditorCameraPalette cameras;
    cameras.Refresh(nullptr, 0);
    // This palette offers a camera although the test added no template for one, unlike lights and
    // markers, which stay empty.
    ASSERT_EQ(cameras.GetItemCount(), 1);
    SOCamera* camera = cameras.CreateAt(&stage, cameras.GetItem(0)->item.Get(), Vector3{50, 50, -200});
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->GetNearZ(), 10.0f);
    EXPECT_FLOAT_EQ(camera->GetFarZ(), 3000.0f);
    // The field of view is in radians; this is 60 degrees.
    EXPECT_NEAR(camera->GetFieldOfView(), 1.0471976f, 1e-6f);

    EditorSoundSourcePalette sounds;
    sounds.Refresh(nullptr, 0);
    ASSERT_EQ(sounds.GetItemCount(), 2);
    SOSoundSource* looping = sounds.CreateAt(&stage, sounds.GetItem(0)->item.Get(), Vector3{});
    ASSERT_NE(looping, nullptr);
    EXPECT_TRUE(looping->looping);
    EXPECT_FLOAT_EQ(looping->outerRadius, 500.0f);
    EXPECT_FALSE(sounds.GetItem(1)->item.Get()->looping);
}

TEST_F(EditorPaletteTest, TheGroundTilePaletteStartsWithTheClearingItem)
{
    AddButtons(8);
    EditorGroundTilePalette palette;
    palette.Refresh(nullptr, 0);
    // The clearing item comes first with a null tile type, followed by grass and sand.
    ASSERT_EQ(palette.GetItemCount(), 3);
    EXPECT_EQ(palette.GetItem(0)->item, nullptr);
    EXPECT_EQ(palette.GetItem(1)->item, grass);
    EXPECT_EQ(palette.GetTarget(), nullptr);
    // Tiles are painted into cells, so this palette creates no object and has no target.
    EXPECT_EQ(palette.CreateObject(), nullptr);
    EXPECT_EQ(palette.CreateObjects().Count(), 0);
    palette.Refresh("gr", 0);
    // The clearing item does not match the text either, so a filter moves grass to index 0.
    ASSERT_EQ(palette.GetItemCount(), 1);
    EXPECT_EQ(palette.GetItem(0)->item, grass);

    struct Case
    {
        const char* id;
        const char* shown;
    };
    // The leading "ground-tiles/" and the extension are cut. A dot counts as an extension only
    // after the last slash, so "dir.old/file" stays whole, and null gives an empty text.
    for (Case c : {Case{"ground-tiles/grass.xml", "grass"}, Case{"grass", "grass"},
                   Case{"dir.old/file", "dir.old/file"}, Case{"ground-tiles/rock/stone.png", "rock/stone"},
                   Case{nullptr, ""}})
    {
        EXPECT_EQ(std::string(EditorGroundTilePalette::GetDisplayName(c.id).CStr()), c.shown);
    }
}

TEST_F(EditorPaletteTest, PaintingAtTheEdgesKeepsInsideTheStage)
{
    EditorGroundTilePalette palette;
    palette.Refresh(nullptr, 0);
    palette.SelectItem(2); // sand
    // A 3 x 3 brush on the far corner of a 6 x 4 stage touches 2 x 2 cells.
    EXPECT_EQ(palette.Paint(&stage, 4, 2, 3, 3), 4);
    EXPECT_EQ(stage.GetCell(5, 3)->tileType, sand);
    // The brush covers columns and rows -2 to 0, so (0, 0) is the one cell inside the stage. The
    // result counts changed cells, not covered ones.
    EXPECT_EQ(palette.Paint(&stage, -2, -2, 3, 3), 1);
    EXPECT_EQ(stage.GetCell(0, 0)->tileType, sand);
    EXPECT_EQ(palette.Paint(&stage, 10, 10, 2, 2), 0);
    // The clearing item removes tiles; painting the same tile again changes nothing.
    EXPECT_EQ(palette.Paint(&stage, 5, 3, 1, 1), 0);
    palette.SelectItem(0);
    EXPECT_EQ(palette.Paint(&stage, 5, 3, 1, 1), 1);
    EXPECT_EQ(stage.GetCell(5, 3)->tileType, nullptr);
}
} // namespace

namespace
{
TEST_F(EditorPaletteTest, ActorTypesAreListedFromTheirFilesWithoutAnimationSets)
{
    AddButtons(64);
    EditorActorPalette palette;
    palette.Refresh(nullptr, 0);
    // The files do not exist yet, so this refresh sees an empty list.
    EXPECT_EQ(palette.GetItemCount(), 0);
    for (const char* name :
         {"actors/monsters/crab.xml", "actors/animation-sets/walk.xml", "actors/heroes/orc-chief.xml"})
    {
        std::string native =
            CV_ConvertStaticPathToNativeOSPath((std::string("docs://") + name).c_str()).CStr();
        // The folder is made first because std::ofstream creates a file but not the folders above
        // it.
        std::string folder = native.substr(0, native.rfind('/'));
        (void)!system(("mkdir -p '" + folder + "'").c_str());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete before the palette looks for it.
        std::ofstream(native) << "<root/>";
    }
    CV_File_AddSearchPath("docs://", true);
    // An empty text rather than null: a refresh with the same filter and offset as before would be
    // skipped and the new files would not be listed.
    palette.Refresh("", 0);
    // Removed before the first assertion, which could leave the test early with the search path
    // still set.
    CV_File_RemoveSearchPath("docs://");
    ASSERT_EQ(palette.GetItemCount(), 2);
    bool crab = false;
    for (int i = 0; i < palette.GetItemCount(); ++i)
    {
        const char* path = palette.GetItem(i)->name.CStr();
        EXPECT_EQ(strstr(path, "animation-sets/"), nullptr) << path;
        ASSERT_NE(palette.GetItem(i)->item, nullptr);
        EXPECT_STREQ(palette.GetItem(i)->item->GetName(), path);
        crab = crab || strstr(path, "monsters/crab.xml") != nullptr;
    }
    EXPECT_TRUE(crab);
    // A press on a type that has not loaded selects it and places nothing.
    palette.SelectItem(0);
    EXPECT_EQ(palette.CreateObject(), nullptr);
    EXPECT_EQ(palette.GetTarget(), nullptr);
    EXPECT_EQ(stage.GetNumberOfActors(), 0);

    EXPECT_FALSE(EditorActorPalette::IsListedPath("actors/animation-sets/a.xml"));
    EXPECT_TRUE(EditorActorPalette::IsListedPath("actors/heroes/b.xml"));
    struct Case
    {
        const char* path;
        const char* shown;
    };
    // The "actors/" folder and the extension are cut. "actorsx.xml" lacks the slash, so it loses
    // just its extension, and the dot in "dir.old" belongs to a folder and stays.
    for (Case c : {Case{"actors/heroes/orc-chief.xml", "heroes/orc-chief"}, Case{"actorsx.xml", "actorsx"},
                   Case{"actors/dir.old/file", "dir.old/file"}})
    {
        EXPECT_EQ(std::string(EditorActorPalette::GetDisplayName(c.path).CStr()), c.shown);
    }
    // The registry is shared by the whole process, so it is emptied to keep this test's types out
    // of later tests.
    ActorTypeRegistry::Global().Clear();
}
} // namespace
