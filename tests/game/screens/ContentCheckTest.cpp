// Every font, texture, model, actor type, ground tile type, tileset and stage of the game's data package
// loads through the real loaders, from res:// on the repository's assets/, without a warning or an error
// in the log; the fonts measure text sensibly and the first arena holds what the game looks for in it; the
// UI files load on the templates with every component the screens look up.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>

#include "ContentTestSupport.h"
#include "cv/Audio.h"
#include "content/Model.h"
#include "cv/MusicDecoder.h"
#include "content/ParticleEffect.h"
#include "cv/SoundReader.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/TagRegistry.h"
#include "rules/modes/LootManager.h"
#include "rules/progress/ProfileManager.h"
#include "screens/menus/ScreenProfiles.h"
#include "ui/UIComp.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "world/PhysicsMaterial.h"
#include "world/StageDefinition.h"
#include "options/GameOptions.h"

using namespace contenttest;

namespace
{
const char* const kGameFonts[] = {"fonts/quillon_small.qfn", "fonts/quillon_medium.qfn",
                                  "fonts/quillon_large.qfn", "core/console.qfn", "editor/ui/fonts/small.qfn"};
const char* const kDefaultTextures[] = {"models/textures/black.png", "models/textures/white.png",
                                        "models/textures/up_normals.png"};
// Pictures the code names directly: the input hints' controller art, the planes' elder sign count and the
// sky every stage's water reflects.
const char* const kBitmapsAskedFor[] = {
    "controller-art/gamepad/left-shoulder.png",     "controller-art/gamepad/left-trigger.png",
    "controller-art/gamepad/right-trigger.png",     "controller-art/wasdmouse/button-A.png",
    "controller-art/wasdmouse/button-D.png",        "controller-art/wasdmouse/button-E.png",
    "controller-art/wasdmouse/button-R.png",        "controller-art/wasdmouse/button-S.png",
    "controller-art/wasdmouse/button-W.png",        "controller-art/wasdmouse/button-Space.png",
    "controller-art/wasdmouse/button-Tab.png",      "controller-art/wasdmouse/mouse-left.png",
    "controller-art/wasdmouse/mouse-right.png",     "ui/gfx/elder_sign.png",
    "models/textures/water-reflection-sky-dark.jpg"};

// The text goes through "%s" because the function takes a format: a percent sign in the measured
// text would otherwise be read as a conversion.
float Width(cv_font_t* font, const char* text)
{
    return CV_Graphics_GetTextWidth(font, "%s", text);
}

class ContentCheckTest : public ContentFixture
{
  protected:
    // A skip in the base SetUp returns from that function only, so this one has to ask for it and
    // leave before it touches the graphics calls.
    void SetUp() override
    {
        ContentFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        // The layout settings of a fresh frame: no wrapping, no scaling.
        const float noWrap = 0.0f;
        // The text settings are passed by address, so the values need names. They are global state
        // of the graphics layer; a test that ran earlier could have left a wrap width or a scale
        // that would change every measured width.
        const float one = 1.0f;
        const float zero = 0.0f;
        const int32_t left = 0;
        CV_Graphics_SetTextWrapWidth(&noWrap);
        CV_Graphics_SetTextTransform(&one, &one, &zero);
        CV_Graphics_SetTextCharacterSpacing(&zero);
        CV_Graphics_SetTextLineSpacing(&zero);
        CV_Graphics_SetTextAlign(&left);
    }
};
// Lists the files under a folder by their paths in it.
bool ListFiles(const std::string& folder, std::vector<std::string>* made)
{
    // The unique_ptr closes the pipe with pclose on both ways out. The quotes let the folder's
    // path hold spaces, and the sort makes the order the same on every file system.
    std::unique_ptr<FILE, int (*)(FILE*)> list(popen(("cd '" + folder + "' && find . -type f | sort").c_str(), "r"),
                                               pclose);
    if (list == nullptr)
    {
        return false;
    }
    // A path together with its line break has to fit in 511 characters, since fgets would hand a
    // longer one over in parts.
    char line[512];
    while (fgets(line, sizeof(line), list.get()) != nullptr)
    {
        std::string name(line);
        // Cuts the line break. If the line held nothing else, find_last_not_of gives npos, and
        // npos + 1 is 0, so the whole string is erased.
        name.erase(name.find_last_not_of("\r\n") + 1);
        // find prints "./sfx/pickup.wav"; dropping the first two characters leaves
        // "sfx/pickup.wav", the form that FindData gives too. Names are appended, so what the
        // caller's list already held stays.
        made->push_back(name.substr(2));
    }
    return true;
}

// Runs a content generator of scripts/ with its output sent to out and lists the files it made there, by
// their data paths; false when python3 is missing or the generator fails.
bool RunGenerator(const std::string& assets, const char* script, const std::string& out,
                  std::vector<std::string>* made)
{
    // The scripts folder lies beside the assets folder, hence the step up. The paths are quoted
    // for the shell, and the generator writes to out, so the committed files stay as they are.
    const std::string command = "python3 '" + assets + "/../scripts/" + script + "' --out '" + out + "'";
    // The folder is listed only after an exit status of 0; when the generator fails, made is left
    // as it was.
    return std::system(command.c_str()) == 0 && ListFiles(out, made);
}
} // namespace

TEST_F(ContentCheckTest, FontsLoadAndMeasureText)
{
    // The names the game asks for are checked against this list first, because the loop over the
    // files would pass without a word if one of them were gone.
    const std::vector<std::string> files = FindData("", "*.qfn");
    for (const char* name : kGameFonts)
    {
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    }
    for (const std::string& name : files)
    {
        SCOPED_TRACE(name);
        cv_font_t* font = CV_Graphics_LoadFont(name.c_str());
        ASSERT_NE(font, nullptr);
        // TakeProblems hands over the reports gathered since its last call, so asking right after
        // each load ties a warning to the file named in the trace.
        EXPECT_EQ(Join(TakeProblems()), "");
        EXPECT_EQ(font->utf8, 0);
        EXPECT_GE(font->size, 8);
        // The metrics have to nest: a line is at least as high as the font's size, and the
        // baseline lies below the top of the line and not under its bottom edge.
        EXPECT_GE(font->line_height, font->size);
        EXPECT_GT(font->baseline, 0);
        EXPECT_LE(font->baseline, font->line_height);
        // The string holds all 95 printable ASCII characters, the space included, so any plain
        // English text can be drawn without a gap.
        EXPECT_TRUE(CV_Graphics_FontHasGlyphsForText(font,
                                                     "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz "
                                                     "0123456789 .,:;!?'\"()[]{}<>+-*/=%&#@$_~^|\\`"));

        // A word is a few font sizes wide; wide letters take more room than narrow ones; a space adds room.
        const float word = Width(font, "Quillon");
        // The bounds scale with the font: at size 16 the word has to measure more than 24 and less
        // than 128. They catch glyph widths that are plainly off without fixing the exact design.
        EXPECT_GT(word, 1.5f * (float)font->size);
        EXPECT_LT(word, 8.0f * (float)font->size);
        const bool fixedWidth = name == "core/console.qfn";
        // One comparison serves both kinds: in a proportional font "WWWW" must be wider than
        // "iiii", and in the console font it must not be, since all its characters take the same
        // room.
        EXPECT_EQ(Width(font, "WWWW") > Width(font, "iiii"), !fixedWidth);
        EXPECT_GT(Width(font, "a b"), Width(font, "ab"));
        // Two words and a space, plus a correction for what pairs at the joint add or take away.
        // If "n Q" measures 1 less than n, space and Q apart, a word of 50 and a space of 5 must
        // give 104 and not 105.
        EXPECT_FLOAT_EQ(Width(font, "Quillon Quillon"),
                        2.0f * word + Width(font, " ") +
                            (Width(font, "n Q") - Width(font, "n") - Width(font, " ") - Width(font, "Q")));
        // Two lines are one line height taller than one.
        const float one = CV_Graphics_GetTextHeight(font, "Quillon");
        const float two = CV_Graphics_GetTextHeight(font, "Quillon\nQuillon");
        EXPECT_GE(one, (float)font->size);
        // The difference between two lines and one is the line height alone, so whatever the first
        // line adds at its top or bottom cancels out.
        EXPECT_FLOAT_EQ(two - one, (float)font->line_height);
        CV_Graphics_ReleaseFont(font);
    }
}

TEST_F(ContentCheckTest, TexturesLoad)
{
    const std::vector<std::string> files = FindData("", "*.png");
    // The default textures are looked for by name, since a missing file would merely make the loop
    // below one round shorter.
    for (const char* name : kDefaultTextures)
    {
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    }
    for (const std::string& name : files)
    {
        SCOPED_TRACE(name);
        cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap(name.c_str(), 4);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_GT(bitmap->pixel_width, 0);
        EXPECT_GT(bitmap->pixel_height, 0);
        // Taken inside the loop, so that a report from one picture is not blamed on the next.
        EXPECT_EQ(Join(TakeProblems()), "");
        CV_Graphics_ReleaseBitmap(bitmap);
    }
    // These names are loaded directly instead of being looked for in the list of PNG files: a
    // missing one fails as a null bitmap, and one of them is a JPEG that the list would not hold.
    for (const char* name : kBitmapsAskedFor)
    {
        SCOPED_TRACE(name);
        cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap(name, 4);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_GT(bitmap->pixel_width, 0);
        EXPECT_EQ(Join(TakeProblems()), "");
        CV_Graphics_ReleaseBitmap(bitmap);
    }
}

TEST_F(ContentCheckTest, ModelsLoadFromTheirContainersAsFromTheirXML)
{
    const std::vector<std::string> sources = FindData("models/", "*.xml");
    // A lower bound on the number found, so that a wrong folder or pattern cannot let the loop
    // pass without checking a single model.
    ASSERT_GE(sources.size(), 5u);
    for (const std::string& source : sources)
    {
        SCOPED_TRACE(source);
        Model fromXml;
        // The model is read twice, here from its XML and below from its container. The XML is what
        // the container is measured against, so a container that was not rebuilt after its XML
        // changed shows up as a difference.
        ASSERT_TRUE(fromXml.LoadFromXML(source.c_str()));
        // Actor types name the XML file; the loader reads the container beside it.
        const std::string container = source.substr(0, source.size() - 4) + ".model";
        // The container's name is made by cutting the 4 characters of ".xml" and adding ".model".
        // GetModel goes through the manager, which is why this model is given back with
        // ReleaseModel while fromXml ends with its scope.
        Model* model = ModelManager::GetInstance()->GetModel(container.c_str());
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(Join(TakeProblems()), "");
        EXPECT_GT(model->GetNumberOfTriangles(), 0);
        // Equal triangle and vertex counts and equal bounds on all three axes stand in for a full
        // comparison of the geometry.
        EXPECT_EQ(model->GetNumberOfTriangles(), fromXml.GetNumberOfTriangles());
        EXPECT_EQ(model->GetNumberOfVertices(), fromXml.GetNumberOfVertices());
        ASSERT_EQ(model->materials.Count(), 1);
        // A material whose picture failed to load would leave this slot empty, and the model would
        // then be drawn without its texture.
        EXPECT_NE(model->materials[0]->slots[ModelSurfaceMaterial::TEXTURE_SLOT_DIFFUSE].bitmap, nullptr);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(model->boundsMin[axis], fromXml.boundsMin[axis]);
            EXPECT_FLOAT_EQ(model->boundsMax[axis], fromXml.boundsMax[axis]);
        }
        // Standing on the ground: nothing below z = 0 (z grows downwards).
        EXPECT_LE(model->boundsMax[2], 0.0f);
        ModelManager::GetInstance()->ReleaseModel(model);
    }
}

TEST_F(ContentCheckTest, ActorTypesLoadWithTheirBrainRendererAndModel)
{
    const NamesUsed used = ReadNamesUsed();
    for (const std::string& brain : used.brains)
    {
        EXPECT_EQ(KnownBrainNames().count(brain), 1u) << "no brain is registered as '" << brain << "'";
    }
    for (const std::string& behavior : used.behaviors)
    {
        EXPECT_EQ(KnownBehaviorNames().count(behavior), 1u)
            << "no behaviour is registered as '" << behavior << "'";
    }
    FillActorRegistries();
    if (!standIns.empty())
    {
        std::string pending;
        for (const std::string& name : standIns)
        {
            pending += "; " + name;
        }
        std::cout << "[ NOTE     ] not registered by this build yet, stand-ins used" << pending << "\n";
    }
    // Looked up after the registries are filled. Further down, every actor type has to end up with
    // a friend group of its own, so the three basic groups are checked first to give a clearer
    // failure.
    ASSERT_NE(FindFriendGroup("PLAYERS"), nullptr);
    ASSERT_NE(FindFriendGroup("ENEMIES"), nullptr);
    ASSERT_NE(FindFriendGroup("PROJECTILES"), nullptr);

    const std::vector<std::string> files = FindData("actors/", "*.xml");
    ASSERT_GE(files.size(), 4u);
    // A sample from each main folder of actors: the loop below checks whatever files exist, so it
    // would not notice that the player's or the spawner's file had gone.
    for (const char* name : {"actors/player/quillon.xml", "actors/monsters/dagon.xml",
                             "actors/projectiles/quillon-projectile.xml", "actors/walls/stone-wall.xml",
                             "actors/weapons/quillon-blaster.xml", "actors/weapons/death-ray-gun.xml",
                             "actors/props/spawner.xml"})
    {
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    }
    for (const std::string& path : files)
    {
        SCOPED_TRACE(path);
        // The file is read as a plain database first, to learn what it asks for. The type loaded
        // from it afterwards is then held against these values.
        DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase(path.c_str());
        ASSERT_NE(database, nullptr);
        DMArray* rendering = database->GetArray("RENDERER_PARAMETERS");
        DMArray* brain = database->GetArray("AI_PARAMETERS");
        ASSERT_NE(rendering, nullptr);
        ASSERT_NE(brain, nullptr);
        // Copied into strings because the database that owns the characters is released before
        // they are compared.
        const std::string rendererName = rendering->GetNodeValue("renderer", "value");
        // A missing "ai" value becomes an empty name, which the loaded type's brain name then has
        // to match.
        const std::string brainName = brain->GetValue("ai") != nullptr ? brain->GetValue("ai") : "";
        DMArray* behaviors = database->GetArray("AI_BEHAVIORS");
        // A file without an AI_BEHAVIORS array counts as 0 behaviours, so the loaded type must
        // have none either.
        const int behaviorNodes = behaviors != nullptr ? behaviors->GetNumberOfNodes() : 0;
        DataManager::GetFrameworkInstance()->ReleaseDatabase(database);

        ActorType* type = ActorTypeRegistry::Global().GetActorType(path.c_str(), true);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(Join(TakeProblems()), "");
        EXPECT_EQ(type->GetLoadState(), 3u);
        ASSERT_TRUE(type->IsUsable());
        // The names prove that the type got the renderer and brain its file names and not some
        // fallback that would also make it usable.
        EXPECT_STREQ(type->renderer->name.CStr(), rendererName.c_str());
        EXPECT_STREQ(type->ai->name.CStr(), brainName.c_str());
        ASSERT_NE(type->model, nullptr);
        EXPECT_GT(type->model->GetNumberOfTriangles(), 0);
        // A type without a collider would load without a complaint and then take part in no
        // collision, so the kind is checked here.
        EXPECT_NE(type->collider.kind, COLLIDER_KIND_NULL);
        // One loaded behaviour per node in the file: a behaviour that was dropped while loading
        // makes the counts differ even if nothing was reported.
        EXPECT_EQ(type->properties.behaviors.Count(), behaviorNodes);
        EXPECT_NE(type->properties.friendGroup.group, nullptr);
    }
}

TEST_F(ContentCheckTest, GroundTileTypesAndTilesetsLoad)
{
    // The order is the same as for loading a stage: the registries and the stage come first, and
    // the ground tile types are loaded ahead of the tilesets.
    FillActorRegistries();
    MakeStage();
    GroundTileType::LoadGroundTileTypes();
    // At least one type has to exist, or the loop would check nothing and the test would still
    // pass.
    ASSERT_GE(GroundTileType::GetNumberOfTypes(), 1);
    for (int i = 0; i < GroundTileType::GetNumberOfTypes(); ++i)
    {
        GroundTileType* type = GroundTileType::GetByIndex(i);
        SCOPED_TRACE(type->id.CStr());
        ASSERT_NE(type->diffuse, nullptr);
        // The size is counted in cells; a width or height of 0 would describe a tile that covers
        // no ground.
        EXPECT_GE(type->widthCells, 1);
        EXPECT_GE(type->heightCells, 1);
    }
    EXPECT_NE(GroundTileType::Find("ground-tiles/stone"), nullptr);
    // Asked once after all types are loaded, as they are loaded in a single call; the tilesets are
    // checked apart from them just below.
    EXPECT_EQ(Join(TakeProblems()), "");

    TilesetManager& tilesets = TilesetManager::Get();
    tilesets.LoadTilesets();
    EXPECT_EQ(Join(TakeProblems()), "");
    ASSERT_GE(tilesets.entries.Count(), 1);
    for (TilesetManager::Entry* entry : tilesets.entries)
    {
        SCOPED_TRACE(entry->id.CStr());
        ASSERT_NE(entry->assembler, nullptr);
        ActorType* output = entry->assembler->GetDefaultOutput();
        ASSERT_NE(output, nullptr);
        EXPECT_TRUE(output->IsUsable());
        // The lookup has to lead back: from a tileset to its default actor type and from that type
        // to the same tileset. Two tilesets sharing one default output would break this for one of
        // them.
        EXPECT_EQ(tilesets.FindTilesetForActorType(output), entry->assembler);
    }
}

TEST_F(ContentCheckTest, StagesLoadWithTheirSpawnPoints)
{
    FillActorRegistries();
    GroundTileType::LoadGroundTileTypes();
    MakeStage();
    TilesetManager::Get().LoadTilesets();
    // Reports from the preparation are thrown away here, so that the check after each Load speaks
    // of that stage alone. Ground tiles and tilesets have a test of their own.
    TakeProblems();

    const std::vector<std::string> files = FindData("stages/", "*.xml");
    ASSERT_GE(files.size(), 1u);
    EXPECT_NE(std::find(files.begin(), files.end(), "stages/eldritch-land.xml"), files.end());
    for (const std::string& path : files)
    {
        // rfind with position 0 can only match at the very start, so this is a test for the
        // prefix.
        if (path.rfind("stages/prefabs/", 0) == 0)
        {
            continue; // pasted into a running stage, see PrefabsHoldTheStatueAndTheMonsterGroups
        }
        SCOPED_TRACE(path);
        DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase(path.c_str());
        ASSERT_NE(database, nullptr);
        DMArray* actorNodes = database->GetArray("ACTOR");
        // The number of actors the file lists, 0 when it has no ACTOR array. It is read before the
        // stage is loaded, and the loaded stage must hold exactly that many, so an actor whose
        // type failed to load is missed.
        const int actorsInFile = actorNodes != nullptr ? actorNodes->GetNumberOfNodes() : 0;
        DataManager::GetFrameworkInstance()->ReleaseDatabase(database);

        // One stage object is used for all files. The actor count below is compared with this
        // file's own count, so actors left from the stage loaded before would be noticed as well.
        stage.Load(path.c_str());
        EXPECT_EQ(Join(TakeProblems()), "");
        EXPECT_STREQ(stage.fileName.CStr(), path.c_str());
        EXPECT_EQ(stage.GetNumberOfActors(), actorsInFile);
        for (int y = 0; y < stage.GetHeight(); ++y)
        {
            for (int x = 0; x < stage.GetWidth(); ++x)
            {
                // Every cell needs a ground tile type; a null here means the file names a type
                // that was not found or leaves the cell out. The message gives the cell as x,y.
                EXPECT_NE(stage.GetCell(x, y)->tileType, nullptr) << x << "," << y;
            }
        }
        // The marker is found by its id, while the enemy spawn points below are counted by name,
        // since several of them share the name "spawn_enemies".
        StageObject* player = stage.GetMarkerById("player_1");
        ASSERT_NE(player, nullptr);
        float px = 0.0f;
        float py = 0.0f;
        player->transform.GetWorldPositionXY(&px, &py);
        EXPECT_GT(px, 0.0f);
        EXPECT_GT(py, 0.0f);
        // Cells are 60 units wide, so a stage of 20 cells ends at 1200. The comparisons are
        // strict: the player may not start on the border itself.
        EXPECT_LT(px, (float)(stage.GetWidth() * 60));
        EXPECT_LT(py, (float)(stage.GetHeight() * 60));
        int spawners = 0;
        for (int i = 0; i < stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER); ++i)
        {
            spawners += stage.GetObjectOfKind(SO_KIND_MARKER, i)->name == "spawn_enemies" ? 1 : 0;
        }
        // Two are the least a stage may have, so that enemies do not all arrive at the same spot.
        EXPECT_GE(spawners, 2);
    }
}

namespace
{
// A screen of a given name that holds nothing but its UI set.
class NamedScreen : public Screen
{
  public:
    // The name has to be set before LoadUISet, which is given just the folder "ui": for the name
    // "Stage" it loads ui/Stage.xml.
    explicit NamedScreen(const char* screenName) { SetName(screenName); }
    // The screen owns the set it loaded. The pointer is cleared after the delete because the base
    // class destructor runs next and still has the member.
    ~NamedScreen() override
    {
        delete uiSet;
        uiSet = nullptr;
    }
};

// The tutorial's 3 levels, 10 in each of chapters 1 to 3 and the final level.
const char* const kCampaignFiles[] = {"meta-game/tutorial.xml", "meta-game/chapter1.xml",
                                      "meta-game/chapter2.xml", "meta-game/chapter3.xml",
                                      "meta-game/chapter4.xml"};
// Runs parallel to kCampaignFiles: entry i is the number of levels in file i, so both lists have
// to be changed together.
const int kChapterLevels[] = {3, 10, 10, 10, 1};
// The sum 3 + 10 + 10 + 10 + 1. The world map needs this many level buttons per plane, and the
// campaign test compares it with the levels it really counted.
const int kCampaignLevels = 34;

// One lookup that a screen makes: the UI file without folder and extension, the component's name
// in it and the type the code relies on.
struct CompUse
{
    const char* file;
    const char* name;
    int type; // UICOMP_UNKNOWN: any type (the screen only shows, hides or places it)
};

// Every component the screens and the framework's own screens look up by name, with the type they need.
// clang-format off
const CompUse kCompsUsed[] = {
    {"Loading", "ButtonGroup", UICOMP_UNKNOWN},
    {"Loading", "Start", UICOMP_UNKNOWN},
    {"Loading", "MainMenu", UICOMP_BUTTON},
    {"PopupMessage", "Title", UICOMP_TEXTBOX},
    {"PopupMessage", "Text", UICOMP_TEXTBOX},
    {"PopupMessage", "Button_0", UICOMP_BUTTON},
    {"PopupMessage", "Button_1", UICOMP_BUTTON},
    {"PopupMessage", "Button_2", UICOMP_BUTTON},
    {"MainMenu", "version_text", UICOMP_TEXTBOX},
    {"MainMenu", "developer_aligner", UICOMP_UNKNOWN},
    {"MainMenu", "dlc_logo", UICOMP_IMAGE},
    {"MainMenu", "Play", UICOMP_BUTTON},
    {"MainMenu", "Options", UICOMP_BUTTON},
    {"MainMenu", "Credits", UICOMP_BUTTON},
    {"TimelineTransition", "fader", UICOMP_UNKNOWN},
    {"LoadingStage", "Loading", UICOMP_UNKNOWN},
    {"Timeline", "Events", UICOMP_LISTBOX},
    {"Timeline", "QuestName", UICOMP_TEXTBOX},
    {"Timeline", "QuestDesc", UICOMP_TEXTBOX},
    {"Collection", "collectible_icon_0", UICOMP_BUTTON},
    {"Collection", "collectible_aligner", UICOMP_ALIGNER},
    {"Collection", "panel", UICOMP_NINEPATCH},
    {"Collection", "item_title", UICOMP_TEXTBOX},
    {"Collection", "item_description", UICOMP_TEXTBOX},
    {"Collection", "item_level", UICOMP_TEXTBOX},
    {"Collection", "item_purchase", UICOMP_BUTTON},
    {"Collection", "collectible_icon", UICOMP_UNKNOWN},
    {"Collection", "button_purchase", UICOMP_BUTTON},
    {"Collection", "currency", UICOMP_TEXTBOX},
    // The close controls, by the names the automatic test player presses.
    {"Collection", "ok", UICOMP_BUTTON},
    {"Quests", "Close", UICOMP_BUTTON},
    {"Collection", "collectible_emitter", UICOMP_EMITTER},
    {"Unlocks", "unlock_0", UICOMP_BUTTON},
    {"Unlocks", "unlock_35", UICOMP_BUTTON},
    {"Unlocks", "aligner_4", UICOMP_ALIGNER},
    {"Unlocks", "show_weapons", UICOMP_BUTTON},
    {"Unlocks", "show_abilities", UICOMP_BUTTON},
    {"Unlocks", "show_perks", UICOMP_BUTTON},
    {"Unlocks", "unlock_name", UICOMP_TEXTBOX},
    {"Unlocks", "unlock_description", UICOMP_TEXTBOX},
    {"Unlocks", "unlock_description2", UICOMP_TEXTBOX},
    {"Unlocks", "unlock_flavor", UICOMP_TEXTBOX},
    {"Unlocks", "unlock_image", UICOMP_IMAGE},
    {"Unlocks", "selection_highlight", UICOMP_UNKNOWN},
    {"Unlocks", "unlocks_all", UICOMP_UNKNOWN},
    {"Leaderboards", "Scores", UICOMP_MARKER},
    {"Leaderboards", "TF", UICOMP_TOUCHFIELD},
    {"Leaderboards", "shaderfilter", UICOMP_UNKNOWN},
    {"Leaderboards", "level_title", UICOMP_TEXTBOX},
    {"Leaderboards", "cb_global", UICOMP_CHECKBOX},
    {"Leaderboards", "cb_friends", UICOMP_CHECKBOX},
    {"Leaderboards", "player_count_button", UICOMP_BUTTON},
    {"Leaderboards", "Play", UICOMP_BUTTON},
    {"Leaderboards", "Next", UICOMP_BUTTON},
    {"Leaderboards", "Prev", UICOMP_BUTTON},
    {"Leaderboards", "Close", UICOMP_BUTTON},
    {"WhatsNew", "tf", UICOMP_UNKNOWN},
    {"WhatsNew", "close", UICOMP_BUTTON},
    {"VexlorNews", "NewsImage", UICOMP_IMAGE},
    {"VexlorNews", "Close", UICOMP_BUTTON},
    {"Credits", "TF", UICOMP_TOUCHFIELD},
    {"Credits", "close", UICOMP_BUTTON},
    {"MainMenu", "GooglePlayGames", UICOMP_BUTTON},
    {"Achievements", "close", UICOMP_BUTTON},
    {"Achievements", "summary", UICOMP_TEXTBOX},
    {"Achievements", "name_0", UICOMP_TEXTBOX},
    {"Achievements", "desc_0", UICOMP_TEXTBOX},
    {"Achievements", "state_0", UICOMP_TEXTBOX},
    {"Achievements", "name_11", UICOMP_TEXTBOX},
    {"Achievements", "desc_11", UICOMP_TEXTBOX},
    {"Achievements", "state_11", UICOMP_TEXTBOX},
    {"Gameplay", "checkbox_show_gore", UICOMP_CHECKBOX},
    {"Gameplay", "checkbox_screen_shake", UICOMP_CHECKBOX},
    {"Gameplay", "slider_decay_delay", UICOMP_SLIDER},
    {"Gameplay", "slider_max_enemies", UICOMP_SLIDER},
    {"Gameplay", "slider_camera_distance", UICOMP_SLIDER},
    {"Gameplay", "textbox_max_enemies", UICOMP_TEXTBOX},
    {"Gameplay", "Ok", UICOMP_BUTTON},
    {"Gameplay", "reset", UICOMP_BUTTON},
    {"WorldMap", "map", UICOMP_UNKNOWN},
    {"WorldMap", "map_tf", UICOMP_TOUCHFIELD},
    {"WorldMap", "plane_normal", UICOMP_UNKNOWN},
    {"WorldMap", "plane_aether", UICOMP_UNKNOWN},
    {"WorldMap", "plane_eldritch", UICOMP_UNKNOWN},
    {"WorldMap", "plane_dreamlands", UICOMP_UNKNOWN},
    {"WorldMap", "plane_title", UICOMP_TEXTBOX},
    {"WorldMap", "avatar", UICOMP_UNKNOWN},
    {"WorldMap", "play_shortcut", UICOMP_BUTTON},
    {"WorldMap", "survival_shortcut", UICOMP_BUTTON},
    {"WorldMap", "collection", UICOMP_BUTTON},
    {"WorldMap", "monsterpedia", UICOMP_BUTTON},
    {"WorldMap", "daily_quests", UICOMP_BUTTON},
    {"WorldMap", "unlocks", UICOMP_BUTTON},
    {"WorldMap", "vcursor", UICOMP_UNKNOWN},
    {"WorldMap", "vcursor_tutorial", UICOMP_UNKNOWN},
    {"WorldMap", "bottom_panel", UICOMP_UNKNOWN},
    {"WorldMap", "close", UICOMP_UNKNOWN},
    {"WorldMap", "image_gamepad_lb", UICOMP_UNKNOWN},
    {"WorldMap", "image_gamepad_rb", UICOMP_UNKNOWN},
    {"WorldMap", "dev_tools", UICOMP_UNKNOWN},
    {"WorldMap", "cheat", UICOMP_UNKNOWN},
    {"WorldMap", "top_of_map", UICOMP_UNKNOWN},
    {"WorldMap", "lens_image", UICOMP_IMAGE},
    {"WorldMap", "lens_base_parent", UICOMP_UNKNOWN},
    {"WorldMap", "lens_frame", UICOMP_IMAGE},
    {"WorldMap", "lens_title", UICOMP_TEXTBOX},
    {"WorldMap", "lens_box", UICOMP_UNKNOWN},
    {"WorldMap", "lens_top_label", UICOMP_UNKNOWN},
    {"WorldMap", "lens_bottom_label", UICOMP_UNKNOWN},
    {"WorldMap", "crystal_info_top", UICOMP_TEXTBOX},
    {"WorldMap", "crystal_info_bottom", UICOMP_TEXTBOX},
    {"WorldMap", "elder_sign", UICOMP_UNKNOWN},
    {"TutorialOverlay", "ability_marker", UICOMP_MARKER},
    {"TutorialOverlay", "ABILITY_DESC", UICOMP_TEXTBOX},
    {"TutorialOverlay", "ABILITY_TEXT", UICOMP_TEXTBOX},
    {"TutorialOverlay", "ABILITY_ARROW", UICOMP_UNKNOWN},
    {"TutorialOverlay", "PROGRESS_ARROW", UICOMP_UNKNOWN},
    {"TutorialOverlay", "PROGRESS_TEXT", UICOMP_TEXTBOX},
    {"TutorialOverlay", "MECH_ARROW", UICOMP_UNKNOWN},
    {"TutorialOverlay", "MECH_TEXT", UICOMP_TEXTBOX},
    {"TutorialOverlay", "MECH_ARROW_GAMEPAD", UICOMP_UNKNOWN},
    {"TutorialOverlay", "MECH_TEXT_GAMEPAD", UICOMP_TEXTBOX},
    {"TutorialOverlay", "WEAPON_ARROW", UICOMP_UNKNOWN},
    {"TutorialOverlay", "WEAPON_TEXT", UICOMP_TEXTBOX},
    {"TutorialOverlay", "XP_ARROW", UICOMP_UNKNOWN},
    {"TutorialOverlay", "XP_TEXT", UICOMP_TEXTBOX},
    {"TutorialOverlay", "XP_DESC", UICOMP_TEXTBOX},
    {"TutorialOverlay", "powerup_marker", UICOMP_MARKER},
    {"TutorialOverlay", "POWERUP_TEXT", UICOMP_TEXTBOX},
    {"TutorialOverlay", "POWERUP_ARROW", UICOMP_UNKNOWN},
    {"TutorialOverlay", "POWERUP_DESC", UICOMP_TEXTBOX},
    {"TutorialOverlay", "ENERGY_ARROW", UICOMP_UNKNOWN},
    {"TutorialOverlay", "ENERGY_TEXT", UICOMP_TEXTBOX},
    {"TutorialOverlay", "ENERGY_DESC", UICOMP_TEXTBOX},
    {"TutorialOverlay", "ENERGY_ARROW_GAMEPAD", UICOMP_UNKNOWN},
    {"TutorialOverlay", "ENERGY_TEXT_GAMEPAD", UICOMP_TEXTBOX},
    {"TutorialOverlay", "ENERGY_DESC_GAMEPAD", UICOMP_TEXTBOX},
    {"Quests", "ItemMarker", UICOMP_MARKER},
    {"Quests", "ItemFrame", UICOMP_NINEPATCH},
    {"Quests", "ItemTitle", UICOMP_TEXTBOX},
    {"Quests", "ItemDescription", UICOMP_TEXTBOX},
    {"Quests", "ItemProgress", UICOMP_TEXTBOX},
    {"Quests", "ItemReward", UICOMP_TEXTBOX},
    {"Quests", "ItemImageFrame", UICOMP_NINEPATCH},
    {"Quests", "ItemImage", UICOMP_IMAGE},
    {"Quests", "ItemButton", UICOMP_BUTTON},
    {"Quests", "ItemAligner", UICOMP_ALIGNER},
    {"Quests", "ItemAligner2", UICOMP_ALIGNER},
    {"Quests", "next_quest_timer", UICOMP_TEXTBOX},
    {"Quests", "developer_add_quest", UICOMP_BUTTON},
    {"Stage", "Stage", UICOMP_UNKNOWN},
    {"Stage", "upper_hud_marker", UICOMP_MARKER},
    {"Stage", "crystal_helper", UICOMP_TEXTBOX},
    {"Stage", "battery_helper", UICOMP_UNKNOWN},
    {"Stage", "player_perks", UICOMP_MARKER},
    {"Stage", "mech_place", UICOMP_UNKNOWN},
    {"Stage", "mech_place_gamepad", UICOMP_UNKNOWN},
    {"Stage", "level_textbox", UICOMP_TEXTBOX},
    {"Stage", "level_bar", UICOMP_SLIDER},
    {"Stage", "level_up_desc", UICOMP_TEXTBOX},
    {"LevelEnded", "title", UICOMP_TEXTBOX},
    {"LevelEnded", "level_name", UICOMP_TEXTBOX},
    {"LevelEnded", "victory_marker", UICOMP_UNKNOWN},
    {"LevelEnded", "lose_marker", UICOMP_UNKNOWN},
    {"LevelEnded", "cthulhu", UICOMP_UNKNOWN},
    {"LevelEnded", "ok", UICOMP_BUTTON},
    {"LevelEnded", "retry", UICOMP_BUTTON},
    {"LevelEnded", "leaderboards", UICOMP_BUTTON},
    {"LevelEnded", "aligner_2", UICOMP_ALIGNER},
    {"LevelEnded", "title_xp", UICOMP_TEXTBOX},
    {"LevelEnded", "title_level", UICOMP_TEXTBOX},
    {"LevelEnded", "xp_gained", UICOMP_TEXTBOX},
    {"LevelEnded", "level_reached", UICOMP_TEXTBOX},
    {"LevelEnded", "crystal_amount", UICOMP_TEXTBOX},
    {"LevelEnded", "crystals_collected_title", UICOMP_TEXTBOX},
    {"LevelEnded", "title_high_score", UICOMP_TEXTBOX},
    {"LevelEnded", "high_score", UICOMP_TEXTBOX},
    {"LevelEnded", "time_elapsed", UICOMP_TEXTBOX},
    {"LevelEnded", "stats_1", UICOMP_UNKNOWN},
    {"LevelEnded", "unlock_parent", UICOMP_UNKNOWN},
    {"LevelEnded", "item_parent", UICOMP_UNKNOWN},
    {"LevelEnded", "trophy_parent", UICOMP_UNKNOWN},
    {"LevelEnded", "quests_parent", UICOMP_UNKNOWN},
    {"LevelEnded", "crystal_parent", UICOMP_UNKNOWN},
    {"LevelEnded", "elder_sign_parent", UICOMP_UNKNOWN},
    {"LevelEnded", "elder_sign_reward", UICOMP_TEXTBOX},
    {"LevelEnded", "perks_marker", UICOMP_UNKNOWN},
    {"LevelEnded", "stats_marker", UICOMP_UNKNOWN},
    {"LevelEnded", "feature_model", UICOMP_MODEL},
    {"LevelEnded", "feature_title", UICOMP_TEXTBOX},
    {"LevelEnded", "feature_name", UICOMP_TEXTBOX},
    {"LevelEnded", "feature_desc", UICOMP_TEXTBOX},
    {"LevelEnded", "feature_image", UICOMP_IMAGE},
    {"LevelEnded", "item_title", UICOMP_TEXTBOX},
    {"LevelEnded", "item_name", UICOMP_TEXTBOX},
    {"LevelEnded", "item_desc", UICOMP_TEXTBOX},
    {"LevelEnded", "item_image", UICOMP_UNKNOWN},
    {"LevelEnded", "trophy_aligner", UICOMP_ALIGNER},
    {"LevelEnded", "quests_aligner", UICOMP_ALIGNER},
    {"Controls", "Key_FIRE", UICOMP_BUTTON},
    {"Controls", "Key_ABILITY", UICOMP_BUTTON},
    {"Controls", "Key_WEAPONLOCK", UICOMP_BUTTON},
    {"Controls", "Key_LEVELUP", UICOMP_BUTTON},
    {"Controls", "Key_USE", UICOMP_BUTTON},
    {"Controls", "Key_TELEPORT", UICOMP_BUTTON},
    {"Controls", "Key_UP", UICOMP_BUTTON},
    {"Controls", "Key_DOWN", UICOMP_BUTTON},
    {"Controls", "Key_LEFT", UICOMP_BUTTON},
    {"Controls", "Key_RIGHT", UICOMP_BUTTON},
    {"Controls", "Pad_FIRE", UICOMP_BUTTON},
    {"Controls", "Pad_ABILITY", UICOMP_BUTTON},
    {"Controls", "Pad_WEAPONLOCK", UICOMP_BUTTON},
    {"Controls", "Pad_LEVELUP", UICOMP_BUTTON},
    {"Controls", "Pad_USE", UICOMP_BUTTON},
    {"Controls", "Pad_TELEPORT", UICOMP_BUTTON},
    {"Controls", "checkbox_lock_cursor_to_window", UICOMP_CHECKBOX},
    {"Controls", "checkbox_gamepad_vibra", UICOMP_CHECKBOX},
    {"Controls", "checkbox_enable_gamepad_autofire", UICOMP_CHECKBOX},
    {"Controls", "checkbox_use_aiming_direction_to_teleport", UICOMP_CHECKBOX},
    {"Controls", "checkbox_enable_weapon_lock", UICOMP_CHECKBOX},
    {"Controls", "checkbox_enable_virtual_teleport_button", UICOMP_CHECKBOX},
    {"Controls", "checkbox_enable_virtual_ability_button", UICOMP_CHECKBOX},
    {"Controls", "checkbox_move_virtual_sticks", UICOMP_CHECKBOX},
    {"Controls", "checkbox_show_virtual_controls", UICOMP_CHECKBOX},
    {"Controls", "Deadzone", UICOMP_SLIDER},
    {"Controls", "ButtonScale", UICOMP_SLIDER},
    {"Controls", "ResetDefaults", UICOMP_BUTTON},
    {"Controls", "Ok", UICOMP_BUTTON},
    {"KeepDisplaySettings", "Keep", UICOMP_BUTTON},
    {"KeepDisplaySettings", "Revert", UICOMP_BUTTON},
    {"KeepDisplaySettings", "Countdown", UICOMP_TEXTBOX},
    {"CharacterSelectionCoop", "Label_1", UICOMP_TEXTBOX},
    {"CharacterSelectionCoop", "Join_1", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "Accept_1", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "Leave_1", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "AcceptButton_1", UICOMP_BUTTON},
    {"CharacterSelectionCoop", "LeaveButton_1", UICOMP_BUTTON},
    {"CharacterSelectionCoop", "Player_1", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "Label_2", UICOMP_TEXTBOX},
    {"CharacterSelectionCoop", "Join_2", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "Accept_2", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "Leave_2", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "AcceptButton_2", UICOMP_BUTTON},
    {"CharacterSelectionCoop", "LeaveButton_2", UICOMP_BUTTON},
    {"CharacterSelectionCoop", "Player_2", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "Label_3", UICOMP_TEXTBOX},
    {"CharacterSelectionCoop", "Join_3", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "Accept_3", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "Leave_3", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "AcceptButton_3", UICOMP_BUTTON},
    {"CharacterSelectionCoop", "LeaveButton_3", UICOMP_BUTTON},
    {"CharacterSelectionCoop", "Player_3", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "Label_4", UICOMP_TEXTBOX},
    {"CharacterSelectionCoop", "Join_4", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "Accept_4", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "Leave_4", UICOMP_UNKNOWN},
    {"CharacterSelectionCoop", "AcceptButton_4", UICOMP_BUTTON},
    {"CharacterSelectionCoop", "LeaveButton_4", UICOMP_BUTTON},
    {"CharacterSelectionCoop", "Player_4", UICOMP_UNKNOWN},
    {"Performance", "checkbox_use_post_processing", UICOMP_CHECKBOX},
    {"Performance", "checkbox_use_bloom", UICOMP_CHECKBOX},
    {"Performance", "checkbox_use_fxaa", UICOMP_CHECKBOX},
    {"Performance", "checkbox_4k_textures", UICOMP_CHECKBOX},
    {"Performance", "checkbox_use_30fps_mode", UICOMP_CHECKBOX},
    {"Performance", "particle_details", UICOMP_DROPDOWNLIST},
    {"Performance", "resolution_detail", UICOMP_DROPDOWNLIST},
    {"Performance", "textbox_requires_restart", UICOMP_TEXTBOX},
    {"Performance", "reset", UICOMP_BUTTON},
    {"Performance", "Ok", UICOMP_BUTTON},
    {"DisplayOptions", "Resolutions", UICOMP_LISTBOX},
    {"DisplayOptions", "Windowed", UICOMP_CHECKBOX},
    {"DisplayOptions", "Apply", UICOMP_BUTTON},
    {"DisplayOptions", "HidingModesLargerThanDesktop", UICOMP_UNKNOWN},
    {"Planes", "plane_group_aligner", UICOMP_ALIGNER},
    {"Planes", "plane_button", UICOMP_BUTTON},
    {"Planes", "plane_title", UICOMP_TEXTBOX},
    {"Planes", "plane_signs", UICOMP_TEXTBOX},
    {"Planes", "plane_dummy_marker", UICOMP_MARKER},
    {"Planes", "plane_desc", UICOMP_TEXTBOX},
    {"Planes", "planes_aligner", UICOMP_ALIGNER},
    {"Planes", "slider", UICOMP_SLIDER},
    {"Planes", "tf", UICOMP_TOUCHFIELD},
    {"Planes", "selected_plane_indicator", UICOMP_UNKNOWN},
    {"Planes", "fader", UICOMP_UNKNOWN},
    {"Stage", "Pause", UICOMP_BUTTON},
    {"PauseMenu", "Resume", UICOMP_BUTTON},
    {"PauseMenu", "Options", UICOMP_BUTTON},
    {"PauseMenu", "Restart", UICOMP_BUTTON},
    {"PauseMenu", "Quit", UICOMP_BUTTON},
    {"ChooseGadget", "SelectGadget_1", UICOMP_BUTTON},
    {"ChooseGadget", "SelectGadget_2", UICOMP_BUTTON},
    {"ChooseGadget", "SelectGadget_3", UICOMP_BUTTON},
    {"ChooseGadget", "gadget_icon_1", UICOMP_IMAGE},
    {"ChooseGadget", "gadget_icon_2", UICOMP_IMAGE},
    {"ChooseGadget", "gadget_icon_3", UICOMP_IMAGE},
    {"ChooseGadget", "gadget_name_1", UICOMP_TEXTBOX},
    {"ChooseGadget", "gadget_name_2", UICOMP_TEXTBOX},
    {"ChooseGadget", "gadget_name_3", UICOMP_TEXTBOX},
    {"ChooseGadget", "gadget_desc_1", UICOMP_TEXTBOX},
    {"ChooseGadget", "gadget_desc_2", UICOMP_TEXTBOX},
    {"ChooseGadget", "gadget_desc_3", UICOMP_TEXTBOX},
    {"ChooseGadget", "Reroll", UICOMP_BUTTON},
    {"ChooseGadget", "rerolls_left", UICOMP_TEXTBOX},
    {"ChooseGadget", "levels", UICOMP_TEXTBOX},
    {"Profiles", "SelectSlot_0", UICOMP_BUTTON},
    {"Profiles", "SelectSlot_1", UICOMP_BUTTON},
    {"Profiles", "SelectSlot_2", UICOMP_BUTTON},
    {"Profiles", "SelectSlot_3", UICOMP_BUTTON},
    {"Profiles", "DeleteSlot_0", UICOMP_BUTTON},
    {"Profiles", "DeleteSlot_1", UICOMP_BUTTON},
    {"Profiles", "DeleteSlot_2", UICOMP_BUTTON},
    {"Profiles", "DeleteSlot_3", UICOMP_BUTTON},
    {"Profiles", "active_profile_marker", UICOMP_UNKNOWN},
};
// clang-format on
} // namespace

// Every UI file under ui/ loads on top of the templates without a report, its bitmaps and fonts included, and
// every component a screen looks up is there with the type the screen needs.
TEST_F(ContentCheckTest, UIFilesLoadWithTheComponentsTheScreensUse)
{
    // Both the manager and the UI context keep a pointer to the template set. They are cleared
    // first, so that the templates are loaded anew through the game's loaders instead of being
    // taken from an earlier test.
    ScreenManager& manager = GetScreenManager();
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    UISet* templates = manager.GetUISetForScreen("ui/templates.xml", nullptr);
    // Loading ui/templates.xml through the manager also has to install it as the template set. The
    // UI files loaded below build on it, so the test ends here if that did not happen.
    ASSERT_EQ(manager.templateSet, templates);
    EXPECT_EQ(Join(TakeProblems()), "");
    ASSERT_NE(manager.GetTemplate("DefaultTextbox"), nullptr);
    ASSERT_NE(manager.GetTemplate("MenuButton"), nullptr);

    // The English language file translates every text the UI files show to itself.
    DMDatabase* english = DataManager::GetFrameworkInstance()->GetDatabase("res://data-en/language.xml");
    ASSERT_NE(english, nullptr);
    DMArray* strings = english->GetArray("STRINGS");
    ASSERT_NE(strings, nullptr);

    // Keeps every screen alive under its name after its file has been loaded, as the checks
    // further down look components up in all of them. It also owns the screens, so a failed
    // assertion does not leak them.
    std::map<std::string, std::unique_ptr<NamedScreen>> screens;
    for (const std::string& file : FindData("ui/", "*.xml"))
    {
        // The templates are loaded already and are not a screen. Loading them again as one would
        // only repeat the same components.
        if (file == "ui/templates.xml")
        {
            continue;
        }
        SCOPED_TRACE(file);
        // Takes off the 3 characters of "ui/" and the 4 of ".xml": "ui/Stage.xml" has 12
        // characters, so 12 - 7 = 5 are taken from position 3, which gives "Stage".
        const std::string screenName = file.substr(3, file.size() - 7);
        NamedScreen* screen = new NamedScreen(screenName.c_str());
        // Handed to the map at once, before the first assertion that could leave the test.
        screens[screenName].reset(screen);
        ASSERT_TRUE(screen->LoadUISet("ui"));
        EXPECT_EQ(Join(TakeProblems()), "");
        ASSERT_GT(screen->uiSet->GetNumComps(), 0);
        for (int i = 0; i < screen->uiSet->GetNumComps(); ++i)
        {
            UIComp* comp = screen->uiSet->GetCompByIndex(i);
            EXPECT_TRUE(comp->loaded) << comp->name.CStr();
            // Looking a component up by its own name must lead back to the same object. If two
            // share a name, the lookup can give only one of them, and the other fails here.
            EXPECT_EQ(screen->uiSet->GetComp(comp->name.CStr()), comp)
                << "two components named " << comp->name.CStr();
            // A rectangle without a size draws nothing at all.
            if (comp->type == UICOMP_RECTANGLE)
            {
                // atof reads a missing or non-numeric property as 0, so a rectangle whose size was
                // left out fails just like one with a size of 0.
                EXPECT_GT(atof(comp->GetPropertyValueAsString("rectangle.width").CStr()), 0.0)
                    << comp->name.CStr();
                EXPECT_GT(atof(comp->GetPropertyValueAsString("rectangle.height").CStr()), 0.0)
                    << comp->name.CStr();
            }
            const String text = ScreenManager::GetCompText(comp);
            // Texts that are not to be translated, and empty ones, need no entry in the language
            // file.
            if (comp->localize && !text.IsEmpty())
            {
                const char* translation = strings->GetNodeValue(text.CStr(), "to");
                // A text without an entry is shown as "(none)" in the failure, which sets it apart
                // from an entry that translates to something else.
                EXPECT_STREQ(translation != nullptr ? translation : "(none)", text.CStr())
                    << comp->name.CStr();
            }
        }
    }
    for (const CompUse& use : kCompsUsed)
    {
        SCOPED_TRACE(std::string(use.file) + "/" + use.name);
        // Found with find and not with the index operator, which would put an empty entry into the
        // map for a file that does not exist.
        auto found = screens.find(use.file);
        ASSERT_NE(found, screens.end()) << "no UI file";
        UIComp* comp = found->second->GetComp(use.name);
        ASSERT_NE(comp, nullptr);
        if (use.type != UICOMP_UNKNOWN)
        {
            // The types are compared by their names, so a failure reads as two type names instead
            // of two numbers. UICOMP_UNKNOWN skips this and leaves only the check that the
            // component exists.
            EXPECT_STREQ(UICompTypeToString(comp->type), UICompTypeToString(use.type));
        }
    }
    // The option pages bind "checkbox_<key>" and "slider_<key>" to the options table by name: a node that
    // names no row would do nothing, and each stored flag has its checkbox.
    std::set<std::string> boundKeys;
    for (const char* page : {"Gameplay", "Controls", "Performance"})
    {
        ASSERT_EQ(screens.count(page), 1u) << page;
        UISet* set = screens[page]->uiSet;
        for (int i = 0; i < set->GetNumComps(); ++i)
        {
            const std::string name = set->GetCompByIndex(i)->name.CStr();
            for (const char* prefix : {"checkbox_", "slider_"})
            {
                // For "checkbox_show_gore" the prefix has 9 characters and the key that remains is
                // "show_gore". Names that do not begin with the prefix are passed over, so labels
                // and buttons on the page do not matter.
                const std::string start = prefix;
                // The enemy cap's slider starts at the device's cap; the volumes are the audio manager's.
                if (name.compare(0, start.size(), start) != 0 || name == "slider_max_enemies" ||
                    name == "slider_sound" || name == "slider_music")
                {
                    continue;
                }
                // Skips the prefix inside the component's own name; the rest up to the terminating
                // zero is the option's key.
                const GameOptionRow* row = GameOptions::Find(name.c_str() + start.size());
                ASSERT_NE(row, nullptr) << page << "/" << name << " names no option";
                // The kind of control has to fit the option: a flag needs a checkbox, and an
                // option that is not a flag needs a slider.
                EXPECT_EQ(IsFlag(row->type), start == "checkbox_") << page << "/" << name;
                // The key is stored as the table spells it, and the set takes an option that is
                // bound on two pages just once.
                boundKeys.insert(row->key);
            }
        }
    }
    for (int i = 0; i < GameOptions::Count(); ++i)
    {
        const GameOptionRow& row = GameOptions::Row((GameOption)i);
        if (IsFlag(row.type))
        {
            // Other options may go without a control on these pages; the flags may not, since the
            // player could then not switch them.
            EXPECT_EQ(boundKeys.count(row.key), 1u) << row.key << " has no checkbox";
        }
    }

    // The patterns the level-ended cards are cloned from.
    NamedScreen* ended = screens.count("LevelEnded") != 0 ? screens["LevelEnded"].get() : nullptr;
    ASSERT_NE(ended, nullptr);
    for (const char* prefix : {"trophy_", "quests_"})
    {
        // The trophy and the quest cards are built alike, so one list serves both prefixes:
        // "trophy_" with "marker" gives "trophy_marker", and 2 prefixes with 10 parts make 20
        // components.
        struct Part
        {
            const char* name;
            int type;
        } const parts[] = {{"marker", UICOMP_MARKER},       {"frame", UICOMP_NINEPATCH},
                           {"image", UICOMP_IMAGE},         {"name", UICOMP_TEXTBOX},
                           {"slider", UICOMP_SLIDER},       {"slider_shader", UICOMP_IMAGE},
                           {"slider_text", UICOMP_TEXTBOX}, {"reward_shader", UICOMP_IMAGE},
                           {"reward", UICOMP_TEXTBOX},      {"emitter", UICOMP_EMITTER}};
        for (const Part& part : parts)
        {
            const std::string name = std::string(prefix) + part.name;
            UIComp* comp = ended->GetComp(name.c_str());
            ASSERT_NE(comp, nullptr) << name;
            EXPECT_EQ(comp->type, part.type) << name;
        }
    }
    // The description belongs to the trophy card alone, which is why it is not in the list of
    // shared parts.
    EXPECT_NE(ended->GetComp("trophy_desc"), nullptr);
    // These templates are asked for by name in the code, so no UI file would show that one of them
    // is missing.
    for (const char* name : {"QuillonNinePatchSimple", "QuillonNinePatchTitle", "SmallSquareButton"})
    {
        EXPECT_NE(manager.GetTemplate(name), nullptr) << name;
    }

    // The four player panels of the HUD.
    NamedScreen* stage = screens.count("Stage") != 0 ? screens["Stage"].get() : nullptr;
    ASSERT_NE(stage, nullptr);
    for (int slot = 0; slot < 4; ++slot)
    {
        // The name is a format with the player's slot in it: "player_%d_weapon" gives
        // "player_0_weapon" to "player_3_weapon". The slots count from 0, and 4 slots with 7
        // components make 28 names.
        struct SlotComp
        {
            const char* format;
            int type;
        } const slotComps[] = {{"player_ui_%d", UICOMP_MARKER},
                               {"player_%d_weapon", UICOMP_IMAGE},
                               {"player_%d_weapon_lock", UICOMP_IMAGE},
                               {"player_%d_ability", UICOMP_IMAGE},
                               {"player_%d_ability_charges", UICOMP_TEXTBOX},
                               {"player_%d_skull", UICOMP_IMAGE},
                               {"player_%d_powerups", UICOMP_MARKER}};
        for (const SlotComp& slotComp : slotComps)
        {
            const String name = String::Format(slotComp.format, slot);
            UIComp* comp = stage->GetComp(name.CStr());
            ASSERT_NE(comp, nullptr) << name.CStr();
            EXPECT_EQ(comp->type, slotComp.type) << name.CStr();
        }
    }
    // One level button per campaign level on every plane, hung on the plane's container.
    NamedScreen* map = screens.count("WorldMap") != 0 ? screens["WorldMap"].get() : nullptr;
    ASSERT_NE(map, nullptr);
    // The short plane names serve twice: "plane_aether" is the container and "aether_level_0" to
    // "aether_level_33" are its buttons. With 4 planes and 34 levels that is 136 buttons.
    for (const char* plane : {"normal", "aether", "eldritch", "dreamlands"})
    {
        UIComp* container = map->GetComp((std::string("plane_") + plane).c_str());
        ASSERT_NE(container, nullptr);
        for (int index = 0; index < kCampaignLevels; ++index)
        {
            const std::string name = std::string(plane) + "_level_" + std::to_string(index);
            UIComp* button = map->GetComp(name.c_str());
            ASSERT_NE(button, nullptr) << name;
            EXPECT_EQ(button->type, UICOMP_BUTTON) << name;
            // The parent matters as well as the name: a button hung elsewhere would not be shown,
            // hidden or moved together with its plane.
            EXPECT_EQ(button->parent, container) << name;
        }
    }
    DataManager::GetFrameworkInstance()->ReleaseDatabase(english);
    // The order counts from here on: the screens go first, as their sets were loaded on top of the
    // templates, then both pointers to the template set are cleared, and only then is the set
    // itself deleted.
    screens.clear();
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    delete templates;
    // Asked once more after everything is gone, so that a report made while releasing the sets
    // does not pass unseen.
    EXPECT_EQ(Join(TakeProblems()), "");
}

// Every campaign file holds its levels in order, each naming a stage and monsters that exist; survival has
// its own file; the world map reads the same files.
// The profiles screen on its shipped UI file: every slot is found, the active slot carries the marker and the
// slot texts come from the language file.
TEST_F(ContentCheckTest, ProfilesScreenRunsOnItsUIFile)
{
    ScreenManager& manager = GetScreenManager();
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    UISet* templates = manager.GetUISetForScreen("ui/templates.xml", nullptr);
    ASSERT_NE(templates, nullptr);
    ProfileManager& profiles = ProfileManager::Get();
    // Puts the shared profile manager back to its start, whatever an earlier test left in it, so
    // that the switches are set before any profile is loaded.
    profiles.Shutdown();
    ProfileSwitches switches;
    // Saves then run on the calling thread, so no writer is still at work on the test's files when
    // the test goes on or ends.
    switches.threadedWrites = false;
    profiles.SetSwitches(switches);
    profiles.LoadAllProfiles();
    ASSERT_NE(profiles.GetActiveProfile(), nullptr);
    // What loading the profiles reported is not the matter here; the check after OnEnter is to see
    // the screen's own reports only.
    TakeProblems();

    ScreenProfiles* screen = ScreenProfiles_Register();
    // Preload has to make the UI set, which the next line confirms. The texts are put in by
    // UpdateLocalizations, and OnEnter comes after it, as it would on a running screen.
    ASSERT_TRUE(screen->Preload());
    ASSERT_NE(screen->uiSet, nullptr);
    screen->UpdateLocalizations();
    screen->OnEnter();
    EXPECT_EQ(Join(TakeProblems()), "");
    const int active = profiles.GetActiveProfile()->GetSlot();
    for (int n = 0; n < ProfileManager::SLOT_COUNT; ++n)
    {
        UIComp* select = screen->GetComp(String::Format("SelectSlot_%d", n).CStr());
        ASSERT_NE(select, nullptr);
        // Both sides are truth values: the active slot's text must begin with "Time played " and
        // the text of any other slot must not. The blank at the end belongs to the prefix, as the
        // time follows it.
        EXPECT_EQ(std::string(ScreenManager::GetCompText(select).CStr()).rfind("Time played ", 0) == 0,
                  n == active)
            << n;
        // Hidden on all slots, the active one included.
        EXPECT_FALSE(screen->GetComp(String::Format("DeleteSlot_%d", n).CStr())->visible) << n;
    }
    // The marker is not placed by coordinates; it becomes a child of the active slot's button and
    // so goes wherever the button goes.
    EXPECT_EQ(screen->GetComp("active_profile_marker")->parent,
              screen->GetComp(String::Format("SelectSlot_%d", active).CStr()));
    // The screen is destroyed before the templates its file was loaded on, and the manager gets
    // its default switches back so that later tests are not left with unthreaded writes.
    ScreenProfiles_Destroy();
    profiles.Shutdown();
    profiles.SetSwitches(ProfileSwitches());
    manager.templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    delete templates;
}

TEST_F(ContentCheckTest, CampaignFilesNameExistingStagesAndMonsters)
{
    DataManager* data = DataManager::GetFrameworkInstance();
    int total = 0;
    // The campaign files keep indices 0 to 4, which match kChapterLevels, and survival is put last
    // as index 5 so that it falls outside that table.
    std::vector<std::string> files(std::begin(kCampaignFiles), std::end(kCampaignFiles));
    files.push_back("meta-game/survival.xml");
    for (size_t f = 0; f < files.size(); ++f)
    {
        SCOPED_TRACE(files[f]);
        ASSERT_TRUE(CV_File_FileExists(files[f].c_str()));
        DMDatabase* database = data->GetDatabase(files[f].c_str());
        ASSERT_NE(database, nullptr);
        int levels = 0;
        // Levels count from 1 and the loop ends at the first number that is missing. If a chapter
        // of 10 lacked LEVEL_4, the loop would stop at 3 and the count below would fail.
        while (DMArray* level = database->GetArray(String::Format("LEVEL_%d", levels + 1).CStr()))
        {
            // Adds the level's number to the trace, so a failure names the file as well as the
            // level.
            SCOPED_TRACE(levels + 1);
            const char* stage = level->GetNodeValue("stage", "value");
            ASSERT_NE(stage, nullptr);
            EXPECT_TRUE(CV_File_FileExists(stage));
            const char* title = level->GetNodeValue("title", "value");
            ASSERT_NE(title, nullptr);
            EXPECT_GT(strlen(title), 0u);
            const char* preview = level->GetNodeValue("preview", "value");
            // The preview is optional; if there is one, its file has to exist.
            EXPECT_TRUE(preview == nullptr || CV_File_FileExists(preview));
            // At least one monster is required, otherwise the loop below would check nothing and a
            // level without enemies would pass.
            ASSERT_NE(level->GetNodeValue("monster_1", "actor_type"), nullptr);
            // Monsters are numbered without gaps from 1: the first number without an actor type
            // ends the list, so a monster placed after a gap would not be reached.
            for (int k = 1;
                 level->GetNodeValue(String::Format("monster_%d", k).CStr(), "actor_type") != nullptr; ++k)
            {
                const String id = String::Format("monster_%d", k);
                EXPECT_TRUE(CV_File_FileExists(level->GetNodeValue(id.CStr(), "actor_type"))) << id.CStr();
                const char* probability = level->GetNodeValue(id.CStr(), "probability");
                const char* power = level->GetNodeValue(id.CStr(), "power");
                // atoi gives 0 for a text that is no number, so one comparison rejects a missing
                // number, a zero and a negative one.
                EXPECT_TRUE(probability != nullptr && atoi(probability) > 0) << id.CStr();
                EXPECT_TRUE(power != nullptr && atoi(power) > 0) << id.CStr();
            }
            const char* tutorial = level->GetNodeValue("node_rules", "key_BOOLEAN_tutorial_level");
            // Both ways at once: the levels of the tutorial file must carry the flag, and those of
            // the other files must not. A missing rule or any text other than "true" counts as not
            // set.
            EXPECT_EQ(tutorial != nullptr && strcmp(tutorial, "true") == 0,
                      files[f] == "meta-game/tutorial.xml");
            ++levels;
        }
        data->ReleaseDatabase(database);
        // The campaign files have fixed sizes from the table; survival needs at least one level
        // and is left out of the total.
        if (f < std::size(kChapterLevels))
        {
            EXPECT_EQ(levels, kChapterLevels[f]);
            total += levels;
        }
        else
        {
            EXPECT_GE(levels, 1);
        }
    }
    EXPECT_EQ(total, kCampaignLevels);
    EXPECT_EQ(Join(TakeProblems()), "");
}

namespace
{
// The effects the director preloads and the ones the actors name.
const char* const kEffectsUsed[] = {
    "effects/explosion.xml",      "effects/spawn_marker.xml",    "effects/loot-teleport-appear.xml",
    "effects/critical-mass.xml",  "effects/dodged.xml",          "effects/spawn-enemy.xml",
    "effects/statue-appears.xml", "effects/timescope-center.xml"};

// The sounds the game plays by name, without an extension.
const char* const kSoundsUsed[] = {"sfx/mech/mech-powerdown",
                                   "sfx/mech/mech-powerup",
                                   "sfx/mech/mech-unmount",
                                   "sfx/mech/mech-hit",
                                   "sfx/pickup",
                                   "sfx/mech-piece-get",
                                   "sfx/big_hit",
                                   "sfx/scroll-bar",
                                   "sfx/invention_upgrade",
                                   "sfx/locked",
                                   "sfx/timescope-woosh",
                                   "sfx/achievement-unlock",
                                   "sfx/thumps",
                                   "sfx/ui/back",
                                   "sfx/ui/level-won",
                                   "sfx/ui/perk-choose",
                                   "sfx/ui/wave-start",
                                   "music/main_title"};

// The kinds a mission definition may name.
const char* const kMissionKinds[] = {"FINISH_LEVEL", "KILL_ENEMIES",      "USE_MECH",   "COLLECT_ITEMS",
                                     "REACH",        "RECEIVE_META_PERK", "CHOOSE_PERK"};

// The name comes without an extension, as the code and the content write it, and the first file
// found with one of the three extensions is enough. A name that already has an extension would get
// a second one and not be found.
bool SoundFileExists(const std::string& name)
{
    for (const char* extension : {".ogg", ".mp3", ".wav"})
    {
        if (CV_File_FileExists((name + extension).c_str()))
        {
            return true;
        }
    }
    return false;
}
} // namespace

TEST_F(ContentCheckTest, ParticleEffectsLoadWithTheirBitmapsAndFonts)
{
    // Effects that earlier loads left in the manager were made without the loaders; they are loaded afresh.
    ParticleEffectManager::GetInstance()->Shutdown();
    // Installed after the Shutdown and before the first GetEffect, since the bitmaps and fonts of
    // an effect are looked up while it is being loaded.
    ParticleEffect_InstallEngineLoaders(nullptr);
    const std::vector<std::string> files = FindData("effects/", "*.xml");
    for (const char* name : kEffectsUsed)
    {
        // Checked apart from the loop below, which loads whatever is in the folder and would not
        // miss an effect that was removed.
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    }
    ParticleEffectManager* manager = ParticleEffectManager::GetInstance();
    for (const std::string& name : files)
    {
        SCOPED_TRACE(name);
        ParticleEffect* effect = manager->GetEffect(name.c_str());
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(Join(TakeProblems()), "");
        // List 0 is the DEFAULT detail level. It has to exist and hold something, or an effect
        // that loads without a report would still show nothing.
        ASSERT_NE(effect->lists[0], nullptr) << "a DEFAULT detail level";
        ASSERT_GT(effect->lists[0]->Count(), 0);
        for (ParticleEffectComponent* component : *effect->lists[0])
        {
            // A text component draws with a font and the other classes with bitmaps, so which of
            // the two lists must be filled depends on the particle class.
            const bool text = component->particleClass->value == PARTICLE_CLASS_TEXT;
            ParticleEffectParameterList* resources = text ? component->font : component->bitmaps;
            ASSERT_GT(resources->entries.Count(), 0);
            for (const ParticleEffectParameterList::Entry& entry : resources->entries)
            {
                // The entry keeps the name from the file even when nothing was loaded for it; the
                // handle tells whether the resource is really there.
                EXPECT_NE(entry.handle, nullptr) << entry.name.CStr();
            }
        }
    }
    // Drops the effects again, so that later tests do not find effects loaded by these loaders,
    // and lets the last check cover the release as well.
    manager->Shutdown();
    EXPECT_EQ(Join(TakeProblems()), "");
}

// Effects are short 16-bit PCM waves; music is MP3, the one format the music decoder reads, a loop of a few
// seconds.
TEST_F(ContentCheckTest, SoundsAreShortPCMWavesAndMusicIsMP3)
{
    for (const char* name : kSoundsUsed)
    {
        EXPECT_TRUE(SoundFileExists(name)) << name;
    }
    const std::vector<std::string> files = FindData("sfx/", "*.wav");
    // Every sound the list names but the title music.
    ASSERT_GE(files.size(), std::size(kSoundsUsed) - 1);
    for (const std::string& name : files)
    {
        SCOPED_TRACE(name);
        // Read as raw bytes and parsed directly, so the file itself is tested without an audio
        // device.
        const std::string bytes = ReadBytes(DataPath(name));
        cv_sound_data_t data;
        ASSERT_TRUE(CVI_ParsePCMWave(&data, (const uint8_t*)bytes.data(), bytes.size(), name.c_str()));
        EXPECT_EQ(Join(TakeProblems()), "");
        EXPECT_EQ(data.channels, 1);
        EXPECT_EQ(data.bytes_per_sample, 2);
        ASSERT_GE(data.sample_rate, 11025);
        // samples holds bytes, 2 for each sample of the single channel, so 22050 bytes at 11025 Hz
        // are 1 second.
        const double seconds = (double)data.samples.size() / (2.0 * data.sample_rate);
        EXPECT_GT(seconds, 0.02);
        // An arena's ambient loop is long, so that its repeats are not heard.
        EXPECT_LT(seconds, name.rfind("sfx/ambience/", 0) == 0 ? 8.0 : 1.5);
    }
    EXPECT_TRUE(FindData("music/", "*.wav").empty()) << "music the decoder cannot play";
    const std::vector<std::string> music = FindData("music/", "*.mp3");
    // An exact count, so a track that is added or removed has to be entered here too.
    ASSERT_EQ(music.size(), 2u);
    for (const std::string& name : music)
    {
        SCOPED_TRACE(name);
        const std::string bytes = ReadBytes(DataPath(name));
        std::unique_ptr<MusicDecoder> decoder(CVI_CreateMusicDecoder());
        ASSERT_TRUE(decoder->Open((const uint8_t*)bytes.data(), bytes.size()));
        std::vector<uint8_t> chunk(65536);
        size_t total = 0;
        size_t got = 0;
        // Read returns 1 while there is more to come and 0 at the end of the track, so 1 is the
        // value that starts the loop.
        int result = 1;
        // The limit of 50 MiB ends the loop if a decoder never reports the end. The result is then
        // still 1, and the check after the loop fails instead of the test hanging.
        while (result == 1 && total < 50u * 1024u * 1024u)
        {
            result = decoder->Read(chunk.data(), chunk.size(), &got);
            // Adds up the bytes of every call, the last one included, as got tells how much was
            // really written to the chunk.
            total += got;
        }
        EXPECT_EQ(result, 0) << "the track ends cleanly";
        // Asserted and not merely expected, because both values are divisors in the next line but
        // one.
        ASSERT_GT(decoder->GetSampleRate(), 0);
        ASSERT_GT(decoder->GetChannels(), 0);
        // The decoder gives 2 bytes per sample and channel. At 44100 Hz in stereo that is 176400
        // bytes a second, so 882000 bytes are 5 seconds.
        const double seconds = (double)total / (2.0 * decoder->GetChannels() * decoder->GetSampleRate());
        EXPECT_GT(seconds, 2.0);
        EXPECT_LT(seconds, 30.0);
    }
}

// Every sound effect is made by scripts/make_sounds.py from its table: the shipped files are what it writes
// (each sample within one step, for a libm that rounds its last bit differently), none lacks an entry, and
// each stays below full scale (nothing clips) and loud enough to be heard.
TEST_F(ContentCheckTest, SoundEffectsAreWhatTheirGeneratorMakes)
{
    // Tries the module the generator needs and not just the program. Any exit status but 0 skips
    // the test, so a machine without python3 does not report a failure.
    if (std::system("python3 -c 'import wave' > /dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "python3 is not available";
    }
    // A folder below the test's own root, apart from the shipped files that the results are
    // compared with.
    const std::string out = root + "/generated-sounds";
    std::vector<std::string> generated;
    ASSERT_TRUE(RunGenerator(assets, "make_sounds.py", out, &generated));
    // Sets make the order in which the files were listed irrelevant, and the comparison fails for
    // a file that is on either side alone.
    std::set<std::string> shipped;
    for (const std::string& name : FindData("sfx/", "*.wav"))
    {
        shipped.insert(name);
    }
    const std::set<std::string> made(generated.begin(), generated.end());
    EXPECT_EQ(shipped, made) << "the shipped effects and the generator's table differ";
    // Goes over what was generated. A file that is missing among the shipped ones has already
    // failed above and then differs in size here.
    for (const std::string& name : made)
    {
        SCOPED_TRACE(name);
        const std::string built = ReadBytes(out + "/" + name);
        const std::string committed = ReadBytes(DataPath(name));
        // Equal sizes are asserted because the loop below uses one index for both files.
        ASSERT_EQ(built.size(), committed.size());
        ASSERT_GE(built.size(), 44u);
        // The first 44 bytes are the wave header. They hold the format and the lengths, so no
        // tolerance applies to them; the samples start after them.
        EXPECT_EQ(built.substr(0, 44), committed.substr(0, 44));
        int worst = 0;
        int peak = 0;
        for (size_t i = 44; i + 1 < built.size(); i += 2)
        {
            // Puts a sample together from its low and high byte. The casts to uint8_t stop a
            // negative char from filling the upper bits, and the cast to int16_t brings the sign
            // back: the bytes FE FF give 0xFFFE, which is -2.
            const int a = (int16_t)((uint8_t)built[i] | ((uint8_t)built[i + 1] << 8));
            const int b = (int16_t)((uint8_t)committed[i] | ((uint8_t)committed[i + 1] << 8));
            worst = std::max(worst, std::abs(a - b));
            // Measured on the shipped file, since that is the one the player hears.
            peak = std::max(peak, std::abs(b));
        }
        EXPECT_LE(worst, 1) << "the committed file is not the generator's";
        // In whole numbers the bounds are 32767 * 95 / 100 = 31128 and 32767 / 10 = 3276, so the
        // loudest sample has to lie between 3277 and 31127.
        EXPECT_LT(peak, 32767 * 95 / 100) << "at full scale";
        EXPECT_GT(peak, 32767 / 10) << "too quiet to be heard";
    }
}

// The arenas of scripts/make_arenas.py (their ground tiles, walls, decal pictures, effects, previews and stage
// files) are what it writes now, and each stage it writes has the lights, decals, particle emitters and ambient
// sound source that give it its look and sound.
TEST_F(ContentCheckTest, ArenasAreWhatTheirGeneratorMakes)
{
    // The zlib module is asked for here. A python3 built without it would make the generator fail,
    // and that should skip the test and not fail it.
    if (std::system("python3 -c 'import zlib' > /dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "python3 is not available";
    }
    const std::string out = root + "/generated-arenas";
    std::vector<std::string> made;
    ASSERT_TRUE(RunGenerator(assets, "make_arenas.py", out, &made));
    int stages = 0;
    for (const std::string& name : made)
    {
        SCOPED_TRACE(name);
        const std::string built = ReadBytes(out + "/" + name);
        // Compared inside EXPECT_TRUE on purpose: many of these files are pictures, and EXPECT_EQ
        // would print both contents in full when they differ.
        EXPECT_TRUE(built == ReadBytes(DataPath(name))) << "differs from what scripts/make_arenas.py makes now";
        // Previews and other files may share the folder, so the name must start with "stages/" and
        // hold ".xml" before its arrays are looked at.
        if (name.rfind("stages/", 0) == 0 && name.find(".xml") != std::string::npos)
        {
            ++stages;
            for (const char* array : {"LIGHT", "DECAL", "PARTICLE_EMITTER", "SOUND_SOURCE"})
            {
                // Searched as text, with the closing bracket in the pattern, so that "LIGHT" does
                // not match an array whose name merely begins with it.
                const size_t at = built.find(std::string("<array id=\"") + array + "\">");
                ASSERT_NE(at, std::string::npos) << array;
                // Looks at the 6 characters after the line that opens the array. A filled array
                // has a node there, indented by one space as the generator writes it; an empty one
                // has its closing tag.
                EXPECT_EQ(built.compare(built.find('\n', at) + 1, 6, " <node"), 0) << array << " is empty";
            }
        }
    }
    // Counts the stages that were really looked at, so the test cannot pass because no stage file
    // was generated.
    EXPECT_GE(stages, 4);
}

// Every generator of scripts/make_content.sh, run into a scratch folder, makes exactly the committed files:
// regenerating on a clean checkout changes nothing, so no generator rewrites a file edited by hand since.
// Sound samples may differ by one step (a libm that rounds its last bit differently); all else is byte for
// byte.
TEST_F(ContentCheckTest, GeneratorsMakeTheCommittedFiles)
{
    if (std::system("python3 -c 'import zlib' > /dev/null 2>&1") != 0)
    {
        GTEST_SKIP() << "python3 is not available";
    }
    const std::string out = root + "/generated";
    // The script is given the scratch folder as its output; run without it, it would have no
    // reason to stay away from the files it is to be compared with.
    const std::string command = "sh '" + assets + "/../scripts/make_content.sh' --out '" + out + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<std::string> made;
    ASSERT_TRUE(ListFiles(out, &made));
    // Guards against a run that ends well but writes little or nothing, which the loop below would
    // accept.
    EXPECT_GT(made.size(), 500u);
    for (const std::string& name : made)
    {
        SCOPED_TRACE(name);
        const std::string built = ReadBytes(out + "/" + name);
        // The names listed here begin with "data/", as the script fills a whole assets folder.
        // They are joined to assets directly and not passed through DataPath, which takes names
        // inside the data folder.
        const std::string committed = ReadBytes(assets + "/" + name);
        // The extension is compared from the end, and the size is checked first, as size() - 4
        // would wrap around for a shorter name.
        const bool sound = name.rfind("data/sfx/", 0) == 0 && name.size() > 4 &&
                           name.compare(name.size() - 4, 4, ".wav") == 0;
        // Everything but sound has to be equal byte for byte. Sounds of different size, or too
        // short for a header, are compared the same way, so the sample loop below can use one
        // index for both files.
        if (!sound || built.size() != committed.size() || built.size() < 44)
        {
            EXPECT_TRUE(built == committed) << "differs from what its generator makes now: run scripts/make_content.sh";
            continue;
        }
        EXPECT_EQ(built.substr(0, 44), committed.substr(0, 44));
        int worst = 0;
        // Steps over the samples two bytes at a time from the end of the header; i + 1 < size
        // keeps an odd last byte from being read as half a sample.
        for (size_t i = 44; i + 1 < built.size(); i += 2)
        {
            const int a = (int16_t)((uint8_t)built[i] | ((uint8_t)built[i + 1] << 8));
            const int b = (int16_t)((uint8_t)committed[i] | ((uint8_t)committed[i + 1] << 8));
            worst = std::max(worst, std::abs(a - b));
        }
        // A worst difference of 1 is what the last bit of a rounded sample can make; 2 or more
        // means the table or the script has changed.
        EXPECT_LE(worst, 1) << "differs from what scripts/make_sounds.py makes now";
    }
}

// Every sound that a content file names exists: the weapons' and other actor types' sound keys, the physics
// materials' reactions, the particle effects' and UI effects' sounds, the UI files' button sounds and the
// intro's.
TEST_F(ContentCheckTest, EverySoundTheContentNamesExists)
{
    // Pairs a place with the pattern that finds sound names in it; group 1 of each pattern is the
    // value between the quotes. The entry for ui/fxs/ has its own pattern because the sound is a
    // call argument in a script there and not an XML attribute.
    const std::vector<std::pair<std::string, std::regex>> sources = {
        {"actors/", std::regex("key_SOUND_[a-z_]+=\"([^\"]+)\"")},
        {"physics-materials.xml", std::regex("sound_[0-9]=\"([^\"]+)\"")},
        {"effects/", std::regex(" sounds=\"([^\"]+)\"")},
        {"ui/", std::regex("snd_(?:over|press|release)=\"([^\"]+)\"")},
        {"ui/fxs/", std::regex("PartFXParm\\(\"sound\", \"([^\"]+)\"\\)")},
        {"animated_intro.xml", std::regex(" sound=\"([^\"]+)\"")},
    };
    size_t named = 0;
    for (const auto& [where, pattern] : sources)
    {
        std::vector<std::string> files;
        // The slash at the end tells a folder, which is searched for files, from a single file,
        // which is taken as it stands.
        if (where.back() == '/')
        {
            files = FindData(where.c_str(), "*.xml;*.lua");
        }
        else
        {
            files.push_back(where);
        }
        for (const std::string& file : files)
        {
            // Has to be a named string that lives through the loop, because the regex iterator
            // keeps positions inside it.
            const std::string text = ReadBytes(DataPath(file));
            for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
            {
                std::string list = (*it)[1];
                // One attribute may name several sounds parted by semicolons. "sfx/a;sfx/b;" gives
                // sfx/a, sfx/b and an empty rest that is skipped. start may equal the size, which
                // substr accepts and answers with an empty string.
                for (size_t start = 0; start <= list.size();)
                {
                    size_t stop = list.find(';', start);
                    std::string name =
                        list.substr(start, stop == std::string::npos ? std::string::npos : stop - start);
                    if (!name.empty())
                    {
                        EXPECT_TRUE(SoundFileExists(name)) << name << " named in " << file;
                        // Only names that are not empty count, so the total shows whether the
                        // patterns still find anything at all. A changed attribute name would
                        // otherwise make this test pass by finding nothing.
                        ++named;
                    }
                    if (stop == std::string::npos)
                    {
                        break;
                    }
                    start = stop + 1;
                }
            }
        }
    }
    // The weapons, the materials, the death effects, the button templates, level-up and the intro.
    EXPECT_GE(named, 40u);
}

TEST_F(ContentCheckTest, BitmapSequencesAndJPEGsLoad)
{
    // The frame count is given here because a sequence that loaded with too few frames would still
    // be a valid bitmap.
    struct Sequence
    {
        const char* name;
        int frames;
    };
    // The HUD's bar draws frames 0 (back) and 1 (fill); the electric aura four rings.
    for (const Sequence& sequence :
         {Sequence{"ui/gfx/health-bar.bms", 2}, Sequence{"effects/gfx/lightning.bms", 4}})
    {
        SCOPED_TRACE(sequence.name);
        cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap(sequence.name, 4);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(Join(TakeProblems()), "");
        EXPECT_EQ(bitmap->frame_count, sequence.frames);
        for (int i = 0; i < bitmap->frame_count; ++i)
        {
            EXPECT_GT(bitmap->frames[i].pixel_width, 0);
            // A frame must cover some width of the texture it lies in; equal or swapped edges
            // would draw nothing or a mirrored picture.
            EXPECT_LT(bitmap->frames[i].uv_left, bitmap->frames[i].uv_right);
        }
        CV_Graphics_ReleaseBitmap(bitmap);
    }
    // The JPEG files are loaded in the same way as the PNG files of TexturesLoad, which looks for
    // another extension.
    for (const std::string& name : FindData("", "*.jpg"))
    {
        SCOPED_TRACE(name);
        cv_bitmap_t* bitmap = CV_Graphics_LoadBitmap(name.c_str(), 4);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(Join(TakeProblems()), "");
        EXPECT_GT(bitmap->pixel_width, 0);
        CV_Graphics_ReleaseBitmap(bitmap);
    }
}

TEST_F(ContentCheckTest, MetaGameFilesNameWhatExists)
{
    DataManager* data = DataManager::GetFrameworkInstance();
    // Achievements and quests: known kinds, existing icons, a name and a description.
    for (const char* file : {"achievements/achievements.xml", "quests/quests.xml"})
    {
        SCOPED_TRACE(file);
        DMDatabase* database = data->GetDatabase(file);
        ASSERT_NE(database, nullptr);
        // Both files have the same build and differ in two names: quests use the array QUESTS and
        // "description", achievements use ACHIEVEMENTS and "desc_pre".
        const bool quests = strcmp(file, "quests/quests.xml") == 0;
        DMArray* missions = database->GetArray(quests ? "QUESTS" : "ACHIEVEMENTS");
        ASSERT_NE(missions, nullptr);
        ASSERT_GE(missions->GetNumberOfNodes(), 6);
        for (int i = 0; i < missions->GetNumberOfNodes(); ++i)
        {
            DMNode* node = missions->GetNodeByIndex(i);
            SCOPED_TRACE(node->GetId());
            const char* type = node->GetValue("type");
            ASSERT_NE(type, nullptr);
            // strcmp is needed because the list holds plain character pointers; std::find would
            // compare addresses and not the texts.
            EXPECT_NE(std::find_if(std::begin(kMissionKinds), std::end(kMissionKinds),
                                   [&](const char* kind) { return strcmp(kind, type) == 0; }),
                      std::end(kMissionKinds));
            ASSERT_NE(node->GetValue("icon"), nullptr);
            EXPECT_TRUE(CV_File_FileExists(node->GetValue("icon")));
            EXPECT_NE(node->GetValue("name"), nullptr);
            EXPECT_NE(node->GetValue(quests ? "description" : "desc_pre"), nullptr);
        }
        data->ReleaseDatabase(database);
    }

    // The collection: every picture exists; the assembled items' pieces too.
    DMDatabase* collectibles = data->GetDatabase("meta-game/collectibles/collectibles.xml");
    ASSERT_NE(collectibles, nullptr);
    DMArray* descriptions = collectibles->GetArray("DESCRIPTIONS");
    ASSERT_NE(descriptions, nullptr);
    // Goes over all arrays, DESCRIPTIONS included, so an item in the overview needs a picture just
    // like its background and its pieces.
    for (int a = 0; a < collectibles->GetNumberOfArrays(); ++a)
    {
        DMArray* array = collectibles->GetArrayByIndex(a);
        for (int i = 0; i < array->GetNumberOfNodes(); ++i)
        {
            const char* bitmap = array->GetNodeByIndex(i)->GetValue("bitmap");
            // The message gives the array and the node, as the same piece name could occur in more
            // than one item.
            ASSERT_NE(bitmap, nullptr) << array->GetId() << "/" << array->GetNodeByIndex(i)->GetId();
            EXPECT_TRUE(CV_File_FileExists(bitmap)) << bitmap;
        }
    }

    // The unlock queue: weapons with a type file, abilities with a script, meta perks the collection describes.
    DMDatabase* queue = data->GetDatabase("unlock-queue.xml");
    ASSERT_NE(queue, nullptr);
    int entries = 0;
    for (const char* arrayName : {"DEFAULT", "UNLOCKS"})
    {
        DMArray* array = queue->GetArray(arrayName);
        ASSERT_NE(array, nullptr) << arrayName;
        // entries goes on counting across both arrays, while i starts anew in each.
        for (int i = 0; i < array->GetNumberOfNodes(); ++i, ++entries)
        {
            DMNode* node = array->GetNodeByIndex(i);
            const std::string id = node->GetId();
            // A node without a type becomes an empty string. It then falls through to the last
            // branch, where the comparison with "meta" fails and names the id.
            const std::string type = node->GetValue("type") != nullptr ? node->GetValue("type") : "";
            if (type == "weapon")
            {
                // The id of a weapon is its file name without folder and extension, the same bare
                // name that the unlock manager takes out of a weapon's path.
                EXPECT_TRUE(CV_File_FileExists(("actors/weapons/" + id + ".xml").c_str())) << id;
            }
            else if (type == "perk")
            {
                EXPECT_TRUE(CV_File_FileExists(("perks/" + id + ".nut").c_str())) << id;
            }
            else if (type == "ability")
            {
                // An ability's id is its script's file name.
                EXPECT_TRUE(CV_File_FileExists(id.c_str())) << id;
            }
            else
            {
                EXPECT_EQ(type, "meta") << id;
                // A meta perk has no file of its own; its title comes from the collection's
                // descriptions, so it has to have a node there.
                EXPECT_NE(descriptions->GetNode(id.c_str()), nullptr) << id;
            }
        }
    }
    EXPECT_GE(entries, 5);
    // A weapon of the loot list drops only once the queue has granted it: every one is in the queue.
    DMDatabase* loot = data->GetDatabase("loot-manager.xml");
    ASSERT_NE(loot, nullptr);
    DMArray* weapons = loot->GetArray("WEAPON_LIST");
    ASSERT_NE(weapons, nullptr);
    for (int i = 0; i < weapons->GetNumberOfNodes(); ++i)
    {
        std::string file = weapons->GetNodeByIndex(i)->GetValue("actor_type");
        // Takes the bare name from the path in two steps: "actors/weapons/rifle.xml" becomes
        // "rifle.xml" and then "rifle", which is the form the queue uses.
        std::string id = file.substr(file.rfind('/') + 1);
        id = id.substr(0, id.rfind('.'));
        bool granted = false;
        for (const char* arrayName : {"DEFAULT", "UNLOCKS"})
        {
            DMNode* node = queue->GetArray(arrayName)->GetNode(id.c_str());
            // Found in either array is enough, but the type has to be "weapon": a perk that
            // happens to have the same id does not grant the weapon.
            granted = granted || (node != nullptr && node->GetValue("type") != nullptr &&
                                  strcmp(node->GetValue("type"), "weapon") == 0);
        }
        EXPECT_TRUE(granted) << file << " is in the loot list but the unlock queue never grants it";
    }
    // Released only now, because the weapon loop still reads nodes of the queue and the queue
    // check reads the collection's descriptions.
    data->ReleaseDatabase(loot);
    data->ReleaseDatabase(queue);
    data->ReleaseDatabase(collectibles);

    // The playlist: every category the game asks for, each track a sound file named without extension.
    DMDatabase* playlist = data->GetDatabase("playlist.xml");
    ASSERT_NE(playlist, nullptr);
    for (const char* category :
         {"INTRO", "BATTLE", "MECH_BATTLE", "STORMHAVEN", "SURVIVAL", "LOADING", "MAP"})
    {
        DMArray* tracks = playlist->GetArray(category);
        ASSERT_NE(tracks, nullptr) << category;
        // A category that exists but is empty would leave the game with nothing to play, so one
        // track is the least.
        ASSERT_GE(tracks->GetNumberOfNodes(), 1) << category;
        for (int i = 0; i < tracks->GetNumberOfNodes(); ++i)
        {
            const char* track = tracks->GetNodeByIndex(i)->GetValue("file");
            ASSERT_NE(track, nullptr) << category;
            // A dot would mean that the extension was written into the name; SoundFileExists adds
            // one itself and would then look for a name with two.
            EXPECT_EQ(strchr(track, '.'), nullptr) << track;
            EXPECT_TRUE(SoundFileExists(track)) << track;
        }
    }
    data->ReleaseDatabase(playlist);

    // The encyclopedia: an entry with existing pictures and models for every monster type of the actor files.
    DMDatabase* monsterpedia = data->GetDatabase("monsterpedia.xml");
    ASSERT_NE(monsterpedia, nullptr);
    // Each array of this file is one monster, and the array's id is the monster type that the
    // actor files refer to.
    for (int a = 0; a < monsterpedia->GetNumberOfArrays(); ++a)
    {
        DMArray* monster = monsterpedia->GetArrayByIndex(a);
        SCOPED_TRACE(monster->GetId());
        for (const char* file : {"icon", "model", "actor"})
        {
            const char* name = monster->GetNodeValue(file, "value");
            ASSERT_NE(name, nullptr) << file;
            EXPECT_TRUE(CV_File_FileExists(name)) << name;
        }
        EXPECT_NE(monster->GetNodeValue("title", "value"), nullptr);
        EXPECT_GT(atoi(monster->GetNodeValue("base", "value")), 0);
    }
    // The other direction: starting from the actor files, each monster's monster_type has to be
    // the id of an array here. A new monster without an entry is found this way.
    for (const std::string& path : FindData("actors/monsters/", "*.xml"))
    {
        const char* type = data->GetValue(path.c_str(), "CUSTOM_KEY_VALUES", "monster_type", "value");
        ASSERT_NE(type, nullptr) << path;
        EXPECT_NE(monsterpedia->GetArray(type), nullptr) << path << ": " << type;
    }
    data->ReleaseDatabase(monsterpedia);

    // The news and the loading tips: every line has a text.
    for (const char* file : {"whatsnew.xml", "loading-tips.xml"})
    {
        DMDatabase* lines = data->GetDatabase(file);
        ASSERT_NE(lines, nullptr) << file;
        ASSERT_GE(lines->GetNumberOfArrays(), 1) << file;
        for (int a = 0; a < lines->GetNumberOfArrays(); ++a)
        {
            DMArray* array = lines->GetArrayByIndex(a);
            ASSERT_GE(array->GetNumberOfNodes(), 1) << file;
            for (int i = 0; i < array->GetNumberOfNodes(); ++i)
            {
                const char* text = array->GetNodeByIndex(i)->GetValue("text");
                // Refuses a missing text and an empty one alike. The message gives the file, the
                // array and the index, since these lines need not have ids.
                EXPECT_TRUE(text != nullptr && text[0] != 0) << file << " " << array->GetId() << " #" << i;
            }
        }
        data->ReleaseDatabase(lines);
    }

    // The HUD's target pointers: their pictures exist.
    DMDatabase* pointers = data->GetDatabase("pointers.xml");
    ASSERT_NE(pointers, nullptr);
    DMArray* styles = pointers->GetArray("POINTERS");
    ASSERT_NE(styles, nullptr);
    for (int i = 0; i < styles->GetNumberOfNodes(); ++i)
    {
        const char* icon = styles->GetNodeByIndex(i)->GetValue("icon");
        // A pointer style may do without an icon; if it names one, the file has to exist.
        EXPECT_TRUE(icon == nullptr || CV_File_FileExists(icon)) << icon;
    }
    data->ReleaseDatabase(pointers);
    EXPECT_EQ(Join(TakeProblems()), "");
}

TEST_F(ContentCheckTest, PhysicsMaterialsLoadWithEveryReaction)
{
    // Effects kept from an earlier test are dropped and the loaders installed before the materials
    // ask for their hit effects, so these come with their bitmaps.
    ParticleEffectManager::GetInstance()->Shutdown();
    ParticleEffect_InstallEngineLoaders(nullptr);
    // Static because the sound hook captures nothing and can reach only static storage. It keeps
    // its value when the test is repeated in one process, hence the assignment right after it.
    static int soundsAsked = 0;
    soundsAsked = 0;
    PhysicsMaterialHooks hooks = {};
    hooks.loadBitmap = [](const char* name) { return CV_Graphics_LoadBitmap(name, 4); };
    // Sounds are only looked up: the test has no audio layer to load them into.
    hooks.loadSound = [](const char* name) -> cv_sound_t*
    {
        // Counts the requests and checks the name on the spot. The null it returns must not be
        // reported as a problem, which the check after LoadAll makes sure of.
        ++soundsAsked;
        EXPECT_TRUE(SoundFileExists(name)) << name;
        return nullptr;
    };
    hooks.getEffect = [](const char* name) { return ParticleEffectManager::GetInstance()->GetEffect(name); };
    // The hooks have to be in place before LoadAll, since the bitmaps, sounds and effects are
    // asked for while the file is read.
    PhysicsMaterial::SetHooks(&hooks);
    PhysicsMaterial::LoadAll();
    EXPECT_EQ(Join(TakeProblems()), "");
    ASSERT_GE(PhysicsMaterial::GetNumberOfMaterials(), 2);
    int reactions = 0;
    for (int i = 0; i < PhysicsMaterial::GetNumberOfMaterials(); ++i)
    {
        PhysicsMaterial* material = PhysicsMaterial::GetByIndex(i);
        for (const PhysicsMaterialReaction* reaction : material->reactions)
        {
            ++reactions;
            // A reaction describes a contact between two materials, so the other one has to be
            // found; null would mean the file names a material that does not exist.
            EXPECT_NE(reaction->other, nullptr);
            // 0 answers every contact (a melee blow on the hero).
            EXPECT_GE(reaction->velocity_threshold, 0.0f);
            // A reaction may have no effect. If it has one, the DEFAULT detail level has to be
            // there, as this is the list an effect is drawn from.
            if (reaction->hit_effect != nullptr)
            {
                ASSERT_NE(reaction->hit_effect->lists[0], nullptr) << material->name.CStr();
            }
        }
    }
    EXPECT_GT(reactions, 0);
    // Together with the count of reactions, this shows that the loops and the sound hook had
    // something to check.
    EXPECT_GT(soundsAsked, 0);
    // The actor types name materials of the file.
    for (const std::string& path : FindData("actors/", "*.xml"))
    {
        const char* name = DataManager::GetFrameworkInstance()->GetValue(path.c_str(), "ATTRIBUTES",
                                                                         "physics_material", "value");
        // A type without a physics material is allowed; a name that is given has to be one of the
        // loaded materials. This is why the materials are freed after this loop and not before it.
        EXPECT_TRUE(name == nullptr || PhysicsMaterial::GetByName(name) != nullptr) << path << ": " << name;
    }
    // The materials go first, as their reactions point at effects that the effect manager frees.
    // The hooks are taken out as well, because the table they came from is local to this test.
    PhysicsMaterial::FreeAll();
    PhysicsMaterial::SetHooks(nullptr);
    ParticleEffectManager::GetInstance()->Shutdown();
}

TEST_F(ContentCheckTest, LootListNamesWeaponsThatLieOnTheGroundAndBoosters)
{
    FillActorRegistries();
    // The stage's actor services resolve the actor types the weapons' key values name.
    MakeStage();
    LootManager& loot = LootManager::Get();
    // Clear drops what an earlier test loaded, and Reset then reads the loot list anew with the
    // registries and the stage in place, so the reports checked below belong to this load.
    loot.Clear();
    loot.Reset();
    EXPECT_EQ(Join(TakeProblems()), "");
    // Read a second time as a plain database, to compare the number of listed types with the
    // entries the manager made of them.
    DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase("loot-manager.xml");
    ASSERT_NE(database, nullptr);
    DMArray* weapons = database->GetArray("WEAPON_LIST");
    DMArray* boosters = database->GetArray("BOOSTER_LIST");
    ASSERT_NE(weapons, nullptr);
    ASSERT_NE(boosters, nullptr);
    EXPECT_GE(weapons->GetNumberOfNodes(), 3);
    // Every listed type loaded: none was left out.
    ASSERT_EQ(loot.GetEntries().Count(), weapons->GetNumberOfNodes() + boosters->GetNumberOfNodes());
    EXPECT_GE(loot.GetHighestTier(), 2);
    // The tags are looked up once as numbers and then tested on each type's tag set.
    const uint32_t collectible = TagRegistry::Global().FindOrRegister("COLLECTIBLE");
    const uint32_t weapon = TagRegistry::Global().FindOrRegister("WEAPON");
    // The entries keep the order of the lists, first the weapons and then the boosters, so an
    // index below the number of weapons means a weapon.
    for (int i = 0; i < loot.GetEntries().Count(); ++i)
    {
        const LootEntry& entry = loot.GetEntries()[i];
        SCOPED_TRACE(entry.type->GetName());
        EXPECT_GE(entry.weight, 1);
        EXPECT_TRUE(entry.type->tags.Test(collectible));
        std::string kind;
        // Null means that the type has neither weapon behaviour, and an empty name means that it
        // has one that leads to no actor type. Null fails at the assertion below, the empty name
        // at the search for the file.
        const char* projectile = nullptr;
        for (AIBehavior* behavior : entry.type->properties.behaviors)
        {
            if (behavior->name.Equals("Collectible"))
            {
                // Stays empty for a type without the Collectible behaviour, which then fails the
                // comparison for weapons.
                kind = behavior->parameters.GetString("collectible_type", "");
            }
            if (behavior->name.Equals("ProjectileWeapon"))
            {
                // The parameter is resolved to an actor type and its name taken from there, so a
                // projectile whose type could not be loaded does not pass on its spelling alone.
                ActorType* shot = behavior->parameters.GetActorType("projectile_actor", nullptr);
                projectile = shot != nullptr ? shot->GetName() : "";
            }
            // A beam weapon fires its beam actor instead.
            if (behavior->name.Equals("BeamWeapon"))
            {
                ActorType* beam = behavior->parameters.GetActorType("beam_actor", nullptr);
                projectile = beam != nullptr ? beam->GetName() : "";
            }
        }
        if (i < weapons->GetNumberOfNodes())
        {
            // A weapon on the ground is the very type the hero then carries: it collects and it fires.
            EXPECT_EQ(kind, "WEAPON");
            EXPECT_TRUE(entry.type->tags.Test(weapon));
            // A tier below 0 would mean that no tier was given to the weapon; boosters are not
            // asked for one.
            EXPECT_GE(entry.tier, 0);
            ASSERT_NE(projectile, nullptr);
            EXPECT_TRUE(CV_File_FileExists(projectile)) << projectile;
            // The weapon has to have the gravity flag, since it drops to the ground as loot before
            // the hero picks it up.
            EXPECT_NE(entry.type->properties.flags & ACTOR_FLAG_AFFECTED_BY_GRAVITY, 0u);
        }
        else
        {
            // The lists must not mix: a weapon among the boosters would be taken as a booster here
            // and fail on its kind and on its tag.
            EXPECT_NE(kind, "WEAPON");
            EXPECT_FALSE(entry.type->tags.Test(weapon));
        }
    }
    // The ability pick-up is found by the scan of the pick-ups.
    bool repulse = false;
    // The map leads from an ability's script to the pick-up that gives it. No list names this
    // pair, so finding it shows that the scan of the folder ran and read the file's ability.
    for (const StringMapEntry& entry : loot.GetAbilityPickups())
    {
        repulse = repulse || (entry.key == "abilities/repulse.nut" &&
                              entry.value == "actors/pick-ups/ability-repulse.xml");
    }
    EXPECT_TRUE(repulse);
    DataManager::GetFrameworkInstance()->ReleaseDatabase(database);
    // Empties the shared manager before the last check, so that later tests start without these
    // entries and a report made while clearing is still seen.
    loot.Clear();
    EXPECT_EQ(Join(TakeProblems()), "");
}

TEST_F(ContentCheckTest, PrefabsHoldTheStatueAndTheMonsterGroups)
{
    FillActorRegistries();
    GroundTileType::LoadGroundTileTypes();
    MakeStage();
    TilesetManager::Get().LoadTilesets();
    // Throws away the reports of the preparation, so that the check after each paste speaks of
    // that prefab alone.
    TakeProblems();
    // Named by the statue behaviour and the waves mode.
    const char* const prefabs[] = {"stages/prefabs/cthulhu-altar.xml",     "stages/prefabs/3-dagons.xml",
                                   "stages/prefabs/5-dagons.xml",          "stages/prefabs/7-dagons.xml",
                                   "stages/prefabs/bullfish-4-dagons.xml", "stages/prefabs/3-bullfish.xml",
                                   "stages/prefabs/shoggoths.xml"};
    // A bare stage of 20 by 20 cells of 60 units, that is 1200 by 1200. The paste point 600, 600
    // is its middle, so the groups land well inside it.
    ASSERT_TRUE(stage.Init(20, 20, 60, 2));
    // The prefabs are all pasted into the same stage and stay there, so each count has to be
    // compared with the one before it: after 3 actors, a prefab with 5 must give 8.
    int before = 0;
    for (const char* path : prefabs)
    {
        SCOPED_TRACE(path);
        DMDatabase* database = DataManager::GetFrameworkInstance()->GetDatabase(path);
        ASSERT_NE(database, nullptr);
        DMArray* actors = database->GetArray("ACTOR");
        ASSERT_NE(actors, nullptr);
        // Every actor node of the file must turn into one actor on the stage; a node whose type is
        // unknown would leave the sum short.
        const int inFile = actors->GetNumberOfNodes();
        EXPECT_GE(inFile, 1);
        StageDefinition definition(&stage);
        definition.Paste(database, false, 600.0f, 600.0f, 0.0f);
        EXPECT_EQ(Join(TakeProblems()), "");
        EXPECT_EQ(stage.GetNumberOfActors(), before + inFile);
        // The array is the caller's to free, which the delete below does. The objects in it belong
        // to the stage and stay there.
        Array<StageObject*>* created = definition.GetCreatedStageObjects();
        bool statue = false;
        for (StageObject* object : *created)
        {
            ActorType* type = GetStageActorServices()->GetActorType(object);
            ASSERT_NE(type, nullptr);
            statue = statue || type->name.Equals("actors/props/cthulhu-statue.xml");
            float x = 0.0f;
            float y = 0.0f;
            object->transform.GetWorldPositionXY(&x, &y);
            // Around the point it was pasted at.
            EXPECT_LT(fabsf(x - 600.0f), 180.0f);
            EXPECT_LT(fabsf(y - 600.0f), 180.0f);
        }
        delete created;
        // Both ways: the altar must bring the statue, and none of the monster groups may bring
        // one.
        EXPECT_EQ(statue, strcmp(path, "stages/prefabs/cthulhu-altar.xml") == 0);
        before = stage.GetNumberOfActors();
        DataManager::GetFrameworkInstance()->ReleaseDatabase(database);
    }
}
