// Palettes of content folders: decals, particle emitters, wall tiles, prefabs and script brushes, filled
// from their folders (empty, unknown entries), their labels and filters, and what a press places.
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../../game/world/StageFileTestSupport.h"
#include "cv/Input.h"
#include "content/ParticleSystem.h"
#include "stage_editor/EditorContentPalettes.h"
#include "ui/UIComp.h"

namespace
{
// The palette environment is given free functions that receive no fixture, so they reach the
// running test's buttons through this pointer. It is set in SetUp and null again after TearDown,
// so the functions may only be called in between.
std::map<std::string, std::unique_ptr<UIComp>>* s_buttons = nullptr;

// An unknown name gives null, so a palette asking for more buttons than exist gets an answer
// instead of a new entry.
UIComp* FindButton(const char* name)
{
    auto found = s_buttons->find(name);
    return found != s_buttons->end() ? found->second.get() : nullptr;
}
int ButtonCount()
{
    return (int)s_buttons->size();
}
// The order is that of the map's sorted names and not of their numbers: index 2 is
// "ObjectPalette_10", which sorts before "ObjectPalette_2". The index must lie below the button
// count.
UIComp* ButtonByIndex(int index)
{
    auto it = s_buttons->begin();
    std::advance(it, index);
    return it->second.get();
}
// A fixed pointer position, so that a test can work out where a placed object has to land.
void Pointer(float* x, float* y)
{
    *x = 400.0f;
    *y = 300.0f;
}

// Databases are read from files that carry the XML declaration.
std::string Xml(const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n" + body + "\n";
}

// The marker stands at (60, 60), the centre of a 2 by 2 block of cells 60 wide, so that centring
// the prefab puts it at zero. The light makes the prefab hold more than one object.
const char* kPrefab =
    "<root><array id=\"INFO\"><node id=\"cells_width\" value=\"2\" />"
    "<node id=\"cells_height\" value=\"2\" /></array>"
    "<array id=\"MARKER\"><node id=\"post\" ref_number=\"3\" x=\"60\" y=\"60\" /></array>"
    "<array id=\"LIGHT\"><node x=\"10\" y=\"20\" type=\"POINT\" radius=\"100\" /></array></root>";

// The fixture runs the palettes against fake buttons, a fixed pointer and content files written by
// the test itself. SetUp replaces the global palette environment and adds a search path; TearDown
// takes both back so that no later test sees them. Tests write their files first and call Refresh
// afterwards, since that is when a palette reads its folder.
class EditorContentPalettesTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        ASSERT_TRUE(stage.Init(6, 4, 60, 2));
        s_buttons = &buttons;
        // The old environment must be saved before the next statement overwrites it, as it is
        // global and TearDown has to put it back.
        saved = GetEditorPaletteEnvironment();
        GetEditorPaletteEnvironment() =
            EditorPaletteEnvironment{&FindButton, &ButtonCount, &ButtonByIndex, &Pointer};
        // The names are numbered from zero. Each button is held by unique_ptr, so its address
        // stays the same for as long as the map keeps it.
        for (int i = 0; i < 64; ++i)
        {
            std::string name = "ObjectPalette_" + std::to_string(i);
            buttons[name].reset(new UIComp());
            buttons[name]->name.Assign(name.c_str());
        }
        // With this path searched, content names such as "decals/splat.png" resolve to the files
        // that Write creates.
        CV_File_AddSearchPath("docs://", true);
    }
    void TearDown() override
    {
        CV_File_RemoveSearchPath("docs://");
        // Key state is global too. Releasing key 16, which is SHIFT, here also covers a test that
        // stopped at an ASSERT while holding it.
        CV_Core_SetKeyState(16, 0);
        // The environment is restored before the button pointer is cleared, so the replaced
        // functions are no longer installed once the pointer is null.
        GetEditorPaletteEnvironment() = saved;
        s_buttons = nullptr;
        StageFileFixture::TearDown();
    }
    // Takes a content name with its folder, creates missing folders and overwrites an existing
    // file. The default text is an empty but well-formed XML root, enough for files that only need
    // to be listed.
    void Write(const std::string& name, const std::string& text = "<root/>")
    {
        std::string native = CV_ConvertStaticPathToNativeOSPath(("docs://" + name).c_str()).CStr();
        std::string folder = native.substr(0, native.rfind('/'));
        (void)!system(("mkdir -p '" + folder + "'").c_str());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the next Refresh.
        std::ofstream(native) << text;
    }
    // Lists the names in palette order, so comparing the result checks the order as well as the
    // contents.
    template <class P> std::vector<std::string> Names(P& palette)
    {
        std::vector<std::string> out;
        for (int i = 0; i < palette.GetItemCount(); ++i)
        {
            out.push_back(palette.GetItem(i)->name.CStr());
        }
        return out;
    }

    std::map<std::string, std::unique_ptr<UIComp>> buttons;
    EditorPaletteEnvironment saved{};
};

typedef std::vector<std::string> Names_t;

TEST(EditorContentPaletteLabels, DropTheirFolderAndExtension)
{
    // Both fields are std::string so that each label is copied while the temporary it was read
    // from still exists.
    struct Case
    {
        std::string shown;
        std::string expected;
    };
    for (Case c : {
             // The folder is dropped only when its whole name matches, so "decalsx/a.png" keeps
             // its own. Only a dot after the last slash starts an extension, so "dir.v2/crack"
             // stays whole. Script labels turn dashes into spaces but keep underscores, and a
             // script without the "brush-" prefix keeps its folder.
             Case{EditorDecalPalette::GetLabel("decals/blood/splat-2.png").CStr(), "blood/splat-2"},
             Case{EditorDecalPalette::GetLabel("decals/crack").CStr(), "crack"},
             Case{EditorDecalPalette::GetLabel("decalsx/a.png").CStr(), "decalsx/a"},
             Case{EditorDecalPalette::GetLabel("decals/dir.v2/crack").CStr(), "dir.v2/crack"},
             Case{EditorParticleEmitterPalette::GetLabel("effects/fire_big-2.xml").CStr(), "fire_big-2"},
             Case{EditorPrefabPalette::GetLabel("stages/prefabs/forest/camp-fire.xml").CStr(),
                  "forest/camp-fire"},
             Case{EditorWallTilePalette::GetScriptLabel("scripts/wall-tile-brushes/brush-stone-wall.nut")
                      .CStr(),
                  "stone wall"},
             Case{EditorWallTilePalette::GetScriptLabel("scripts/wall-tile-brushes/fence.nut").CStr(),
                  "scripts/wall tile brushes/fence"},
             Case{EditorScriptBrushPalette::GetScriptLabel("scripts/script-brushes/scatter-rocks_x.nut")
                      .CStr(),
                  "scatter rocks_x"},
         })
    {
        EXPECT_EQ(c.shown, c.expected);
    }
}

TEST(EditorContentPaletteLabels, HideInEditorMustStandAsAWholeWord)
{
    struct Case
    {
        const char* tags;
        bool hidden;
    };
    // An underscore belongs to the word, while commas, spaces and semicolons end it. In
    // "MY_HIDE_IN_EDITOR, HIDE_IN_EDITOR" the first hit is only part of a word, so the search has
    // to go on to the second.
    for (Case c : {Case{"outdoor, HIDE_IN_EDITOR", true}, Case{"HIDE_IN_EDITOR_OLD", false},
                   Case{"MY_HIDE_IN_EDITOR, HIDE_IN_EDITOR", true}, Case{"a;HIDE_IN_EDITOR;b", true},
                   Case{"MY_HIDE_IN_EDITOR", false}, Case{"", false}, Case{nullptr, false}})
    {
        SCOPED_TRACE(c.tags != nullptr ? c.tags : "(null)");
        EXPECT_EQ(EditorWallTilePalette::HasTagWord(c.tags, "HIDE_IN_EDITOR"), c.hidden);
    }
}

TEST_F(EditorContentPalettesTest, DecalsListTheTextFirstThenPngsThenJpegs)
{
    EditorDecalPalette empty;
    // With no files there is still the text decal, which comes from the palette itself and not
    // from the folder.
    empty.Refresh("", 0);
    EXPECT_EQ(Names(empty), Names_t{"text"});

    // Two of the four files should be listed: the text file has the wrong extension and the last
    // image lies in a subfolder that is not searched.
    Write("decals/splat.png");
    Write("decals/splat.jpg");
    Write("decals/readme.txt");
    Write("decals/sub/deep.png");
    EditorDecalPalette palette;
    // A null filter lists the same as an empty one.
    palette.Refresh(nullptr, 0);
    EXPECT_EQ(Names(palette), (Names_t{"text", "decals/splat.png", "decals/splat.jpg"}));
    EXPECT_EQ(palette.GetItem(0)->item.Get()->decalKind, SO_DECAL_TEXT);
    EXPECT_STREQ(palette.GetItem(0)->item.Get()->GetText(), "Text");
    EXPECT_EQ(palette.GetItem(1)->item.Get()->decalKind, SO_DECAL_BITMAP);
    // The same base name gives the same label.
    EXPECT_EQ(std::string(EditorDecalPalette::GetLabel(palette.GetItem(1)->name.CStr()).CStr()),
              EditorDecalPalette::GetLabel(palette.GetItem(2)->name.CStr()).CStr());

    // The filter applies to the built-in text entry as well, so only the name containing "png" is
    // left.
    palette.Refresh("png", 0);
    EXPECT_EQ(Names(palette), Names_t{"decals/splat.png"});
}

TEST_F(EditorContentPalettesTest, PlacedDecalsTakeOnlyTheirLookAndAShiftHeldAngle)
{
    EditorDecalPalette palette;
    palette.Refresh("", 0);
    palette.SelectItem(0);
    // Holding SHIFT turns off the random angle, which makes the exact check for 0 possible.
    CV_Core_SetKeyState(16, 1);
    // The cast gives null both when nothing was placed and when the object is of another kind, so
    // one ASSERT covers the two.
    auto* text = dynamic_cast<SODecal*>(palette.CreateObject());
    ASSERT_NE(text, nullptr);
    // A placed object becomes the palette's target, the one held at the cursor.
    EXPECT_EQ(palette.GetTarget(), text);
    EXPECT_STREQ(text->GetText(), "Text");
    EXPECT_EQ(text->transform.angles.z, 0.0f);
    EXPECT_EQ(text->transform.scale, 1.0f);
    EXPECT_EQ(text->transform.position.z, 0.0f);
    for (float channel : text->color)
    {
        EXPECT_EQ(channel, 1.0f);
    }

    // Without SHIFT two placements turn independently, within a full circle.
    CV_Core_SetKeyState(16, 0);
    // This file does not exist, so the entry is given a bitmap from the fixture in the next line.
    // Without a size the decal would not be placed.
    palette.AddBitmapDecal("decals/none.png");
    palette.GetItem(1)->item.Get()->bitmap = Bitmap("decals/stand-in.png");
    palette.SelectItem(1);
    auto* a = dynamic_cast<SODecal*>(palette.CreateObject());
    auto* b = dynamic_cast<SODecal*>(palette.CreateObject());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->bitmap, Bitmap("decals/stand-in.png"));
    // Each placement draws its own angle; two equal ones would mean it was drawn once per entry.
    EXPECT_NE(a->transform.angles.z, b->transform.angles.z);
    for (SODecal* d : {a, b})
    {
        EXPECT_GE(d->transform.angles.z, 0.0f);
        EXPECT_LE(d->transform.angles.z, 6.2831854f);
    }

    // A bitmap without size places nothing and clears the cursor object.
    cv_bitmap_t empty{};
    // The bitmap is zero-initialised, so its width and height are 0. The target from the last
    // placement must go too, or the cursor would still hold that decal.
    palette.GetItem(1)->item.Get()->bitmap = &empty;
    EXPECT_EQ(palette.CreateObject(), nullptr);
    EXPECT_EQ(palette.GetTarget(), nullptr);
}

TEST(EditorDecalPaletteFit, BitmapsShrinkToFitAndNeverGrow)
{
    cv_bitmap_t big{};
    big.width = 400;
    big.height = 100;
    cv_bitmap_t small{};
    small.width = 20;
    small.height = 10;
    // The tighter side decides: 100/400 is 0.25 and 100/100 is 1, so the scale is 0.25. For the
    // small bitmap the ratios are 5 and 10, and the result is capped at 1.
    EXPECT_FLOAT_EQ(EditorDecalPalette::GetFitScale(100, 100, &big), 0.25f);
    EXPECT_FLOAT_EQ(EditorDecalPalette::GetFitScale(100, 100, &small), 1.0f);
    // An empty box or a missing bitmap gives 0, so the result must not be used as a divisor
    // unchecked.
    EXPECT_FLOAT_EQ(EditorDecalPalette::GetFitScale(0, 100, &small), 0.0f);
    EXPECT_FLOAT_EQ(EditorDecalPalette::GetFitScale(100, 100, nullptr), 0.0f);
}

TEST_F(EditorContentPalettesTest, EmittersListEffectsAndPlaceThemEmittingEveryHalfSecond)
{
    EditorParticleEmitterPalette empty;
    empty.Refresh("", 0);
    EXPECT_EQ(empty.GetItemCount(), 0);
    // An empty palette has no selected entry to place, and the call returns null.
    EXPECT_EQ(empty.CreateObject(), nullptr);

    Write("effects/fire_big-2.xml");
    Write("effects/smoke.xml");
    Write("effects/notes.txt");
    EditorParticleEmitterPalette palette;
    // The filter matches against the whole content name, so the folder part alone keeps both
    // effects.
    palette.Refresh("effects/", 0);
    ASSERT_EQ(palette.GetItemCount(), 2);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(palette.GetItem(i)->item.previewScale, 1.0f);
        // Listing an effect does not start its preview; that waits for the first StepPreview on
        // the entry.
        EXPECT_EQ(palette.GetItem(i)->item.preview, nullptr);
    }
    palette.SelectItem(0);
    auto* emitter = dynamic_cast<SOParticleEmitter*>(palette.CreateObject());
    ASSERT_NE(emitter, nullptr);
    EXPECT_EQ(palette.GetTarget(), emitter);
    // Compared with the entry's own effect instead of a file name, as the order of the two files
    // is not assumed.
    EXPECT_EQ(emitter->GetCore().effect, palette.GetItem(0)->item.effect);
    EXPECT_FLOAT_EQ(emitter->GetCore().emit_interval, 0.5f);
    // Computed from the same 400, 300 that Pointer reports, on the plane z = 0.
    Vector3 expected = stage.ScreenToWorldXY(400.0f, 300.0f, 0.0f);
    EXPECT_FLOAT_EQ(emitter->transform.position.x, expected.x);
    EXPECT_FLOAT_EQ(emitter->transform.position.y, expected.y);
}

TEST_F(EditorContentPalettesTest, AFullEmitterPoolPlacesNothing)
{
    Write("effects/smoke.xml");
    EditorParticleEmitterPalette palette;
    palette.Refresh("", 0);
    palette.SelectItem(0);
    int placed = 0;
    // The loop normally ends when the palette returns null. The bound of 1000 only keeps the test
    // from running on if that never happens.
    while (palette.CreateObject() != nullptr && placed < 1000)
    {
        ++placed;
    }
    // The pool takes 64 emitters. The 65th call fails and also clears the target left by the 64th.
    EXPECT_EQ(placed, 64);
    EXPECT_EQ(palette.GetTarget(), nullptr);
}

TEST_F(EditorContentPalettesTest, PreviewsBelongToOneEntryAndRestartWithTheList)
{
    Write("effects/a.xml");
    Write("effects/b.xml");
    EditorParticleEmitterPalette palette;
    palette.Refresh("", 0);
    ASSERT_EQ(palette.GetItemCount(), 2);
    ParticleSystem* preview = palette.StepPreview(palette.GetItem(0), 100.0f);
    ASSERT_NE(preview, nullptr);
    // Stepping the same entry again continues its existing preview, while stepping with no entry
    // yields none.
    EXPECT_EQ(palette.StepPreview(palette.GetItem(0), 100.0f), preview);
    EXPECT_EQ(palette.StepPreview(nullptr, 100.0f), nullptr);
    // A shrunk scale never grows back while the entry lives.
    palette.GetItem(0)->item.previewScale = 0.3f;
    // A box this large would allow a much bigger scale, so staying at 0.3 shows that the scale
    // only ever goes down.
    palette.StepPreview(palette.GetItem(0), 1000000.0f);
    EXPECT_FLOAT_EQ(palette.GetItem(0)->item.previewScale, 0.3f);

    // A copy never shares the preview; a new list starts fresh.
    ParticleEmitterTemplate copy(palette.GetItem(0)->item);
    EXPECT_EQ(copy.preview, nullptr);
    // Filtering to "b" and back makes the palette build its list anew, so the entry seen next is
    // not the one that was shrunk to 0.3.
    palette.Refresh("b", 0);
    palette.Refresh("", 0);
    ASSERT_EQ(palette.GetItemCount(), 2);
    EXPECT_EQ(palette.GetItem(0)->item.preview, nullptr);
    EXPECT_EQ(palette.GetItem(0)->item.previewScale, 1.0f);
    palette.Unload();
    // Unload also lets go of the renderer that the previews used.
    EXPECT_EQ(palette.previewRenderer, nullptr);
}

TEST_F(EditorContentPalettesTest, WallTilesAreTheEraserThenBrushScriptsThenVisibleTilesets)
{
    EditorWallTilePalette empty;
    empty.Refresh("", 0);
    // The eraser is recognised by having neither a tileset nor a script, and it is present even
    // without any files.
    ASSERT_EQ(empty.GetItemCount(), 1);
    EXPECT_TRUE(empty.GetItem(0)->item.tilesetId.IsEmpty());
    EXPECT_TRUE(empty.GetItem(0)->item.brushScript.IsEmpty());

    Write("scripts/wall-tile-brushes/brush-stone-wall.nut", "");
    // Of the four tileset files two should be listed. "cave.xml" lacks the "tileset-" prefix and
    // the next file carries the hiding tag, while the last one's tag only begins with that word.
    Write("tilesets/tileset-cave_rocks.xml");
    Write("tilesets/cave.xml");
    Write("tilesets/tileset-hidden.xml", Xml("<root><array id=\"INFO\"><node id=\"tags\" value=\"outdoor, "
                                             "HIDE_IN_EDITOR\" /></array></root>"));
    Write("tilesets/tileset-old.xml",
          Xml("<root><array id=\"INFO\"><node id=\"tags\" value=\"HIDE_IN_EDITOR_OLD\" /></array></root>"));
    EditorWallTilePalette palette;
    palette.Refresh(nullptr, 0);
    // The eraser, one brush script and two tilesets make 4.
    ASSERT_EQ(palette.GetItemCount(), 4) << ::testing::PrintToString(Names(palette));
    EXPECT_TRUE(palette.GetItem(0)->item.brushScript.IsEmpty());
    EXPECT_STREQ(palette.GetItem(1)->item.brushScript.CStr(),
                 "scripts/wall-tile-brushes/brush-stone-wall.nut");
    EXPECT_STREQ(palette.GetItem(1)->name.CStr(), "");
    std::vector<std::string> ids;
    for (int i = 2; i < 4; ++i)
    {
        EXPECT_STREQ(palette.GetItem(i)->name.CStr(), palette.GetItem(i)->item.tilesetId.CStr());
        ids.push_back(palette.GetItem(i)->item.tilesetId.CStr());
    }
    // Sorted first, because the order of the tilesets within their group is not part of what is
    // tested.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (Names_t{"cave_rocks", "old"}));
    // Wall tiles are painted into cells, so this palette has no stage object to create.
    EXPECT_EQ(palette.CreateObject(), nullptr);

    // Any filter hides the eraser and the scripts, whose names are empty.
    palette.Refresh("cave", 0);
    EXPECT_EQ(Names(palette), Names_t{"cave_rocks"});
}

TEST_F(EditorContentPalettesTest, PrefabsFromSubfoldersPasteTheirObjectsOnly)
{
    EditorPrefabPalette empty;
    empty.Refresh("", 0);
    EXPECT_EQ(empty.GetItemCount(), 0);
    EXPECT_EQ(empty.CreateObjects().Count(), 0);

    Write("stages/prefabs/forest/camp-fire.xml", Xml(kPrefab));
    Write("stages/prefabs/forest/camp-fire.jpg", "");
    // This file ends inside a tag, so it can be listed but not parsed.
    Write("stages/prefabs/broken.xml", "<root><array");
    EditorPrefabPalette palette;
    palette.Refresh("prefabs", 0);
    ASSERT_EQ(palette.GetItemCount(), 2);
    // The order of the two entries is not assumed. With only two, the broken one is at 1 minus
    // this index.
    int campFire = strstr(palette.GetItem(0)->name.CStr(), "camp-fire") != nullptr ? 0 : 1;
    EXPECT_STREQ(palette.GetItem(campFire)->item.file.CStr(), "stages/prefabs/forest/camp-fire.xml");
    EXPECT_EQ(palette.GetItem(1 - campFire)->item.thumbnail, nullptr);

    // Copied by value, since the cell itself could be changed by the paste that follows.
    StageCellTile before = *stage.GetCell(0, 0);
    palette.SelectItem(campFire);
    // A prefab can hold several objects, so it is placed through CreateObjects and the
    // single-object call returns null.
    EXPECT_EQ(palette.CreateObject(), nullptr);
    Array<StageObject*> placed = palette.CreateObjects();
    ASSERT_EQ(placed.Count(), 2);
    EXPECT_EQ(palette.GetTargets().Count(), 2);
    // The centre of the prefab's 2 x 2 cells (60, 60) lands on the origin.
    bool marker = false;
    for (int i = 0; i < placed.Count(); ++i)
    {
        if (placed[i]->GetKind() == SO_KIND_MARKER)
        {
            marker = true;
            EXPECT_NEAR(placed[i]->transform.position.x, 0.0f, 0.01f);
            EXPECT_NEAR(placed[i]->transform.position.y, 0.0f, 0.01f);
        }
    }
    EXPECT_TRUE(marker);
    EXPECT_EQ(stage.GetCell(0, 0)->tileType, before.tileType);
    // The prefab's own size of 2 cells must not replace the width of the stage it is pasted into.
    EXPECT_EQ(stage.GetWidth(), 6);

    // An unreadable prefab places and holds nothing.
    palette.SetTargets(Array<StageObject*>());
    palette.SelectItem(1 - campFire);
    // The broken prefab can be selected like any other; only placing it fails, with an empty array
    // and no targets.
    EXPECT_EQ(palette.CreateObjects().Count(), 0);
    EXPECT_EQ(palette.GetTargets().Count(), 0);
}

TEST_F(EditorContentPalettesTest, ScriptBrushesComeFromTheirFolderAlone)
{
    EditorScriptBrushPalette empty;
    empty.Refresh("", 0);
    EXPECT_EQ(empty.GetItemCount(), 0);
    EXPECT_EQ(empty.GetSelectedItem(), nullptr);

    // Only this file should be listed: the next one is in a subfolder and the third is not a
    // script.
    Write("scripts/script-brushes/scatter-rocks.nut", "");
    Write("scripts/script-brushes/sub/deep.nut", "");
    Write("scripts/script-brushes/readme.txt", "");
    EditorScriptBrushPalette palette;
    palette.Refresh(".nut", 0);
    EXPECT_EQ(Names(palette), Names_t{"scripts/script-brushes/scatter-rocks.nut"});
    // No entry was selected by hand, so Refresh itself leaves the first one selected.
    EXPECT_STREQ(palette.GetSelectedItem()->item.script.CStr(), "scripts/script-brushes/scatter-rocks.nut");
    // A script brush holds a script and no object, so both ways of placing give nothing.
    EXPECT_EQ(palette.CreateObject(), nullptr);
    EXPECT_EQ(palette.CreateObjects().Count(), 0);
}

TEST(EditorPaletteSetTest, HoldsEveryPaletteByName)
{
    EditorPaletteSet set;
    for (const char* name :
         {"DecalPalette", "ParticleEmitterPalette", "WallTilePalette", "PrefabPalette", "ScriptBrushPalette"})
    {
        EXPECT_NE(set.Find(name), nullptr) << name;
    }
    // Counts the whole set, including palettes not named above, so this number has to change
    // whenever a palette is added or removed.
    EXPECT_EQ(set.list.Count(), 11);
}
} // namespace
