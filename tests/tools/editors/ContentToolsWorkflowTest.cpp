// The content tools as an author uses them on the game's own content, through their screens: the stage editor
// places, paints, moves and deletes objects of every kind, undoes and redoes, saves, reads back and compares,
// plays the stage and comes back, makes a new stage, and meets bad input that reports and loses nothing; the
// model viewer shows every model; actor types and particle effects are edited and saved into the author's
// applied mod, which the game then reads in place of its own read-only files.
#include <fstream>
#include <set>
#include <sstream>

#include "HeadlessScreensTestSupport.h"
#include "cv/Input.h"
#include "cv/KeyValue.h"
#include "cv/KeyValueStore.h"
#include "editors/EditorsRegistration.h"
#include "editors/ScreenFilePicker.h"
#include "editors/content/ActorTypeEditors.h"
#include "editors/effects/EffectEditors.h"
#include "editors/mods/ModManager.h"
#include "framework/EmberlineCore.h"
#include "framework/EmberlineTask.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenPopupMessage.h"
#include "scripting/SquirrelManager.h"
#include "scripting/StageScriptAPI.h"
#include "stage_editor/ScreenStageEditor.h"
#include "ui/UICompListbox.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "world/Pathfinding.h"
#include "world/StageFrameworkBridge.h"
#include "world/StageObject.h"
#include "world/StageParticles.h"

using namespace contenttest;

namespace
{
class ContentToolsWorkflowTest : public ContentFixture
{
  protected:
    void SetUp() override
    {
        ContentFixture::SetUp();
        if (IsSkipped())
        {
            return;
        }
        FillActorRegistries();
        // As the program: actors take their lighting again when a light near them changes.
        StageEditor_InstallRelightHooks();
        EmberlineCore::InternCommandWords();
        GetEmberlineCore().DeclareEngineSettings();
        GroundTileType::LoadGroundTileTypes();
        MakeStage();
        TilesetManager::Get().LoadTilesets();
        Framework_SetEngineApi(CVI_GetApi());
        // Background tasks run in the frame that takes them, so that a test sees them end.
        GetEmberlineTaskQueue().processInline = 1;
        ScreenManager& manager = GetScreenManager();
        manager.ResetState();
        manager.SetResolution(1280, 720);
        manager.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
        manager.GetUISetForScreen("ui/templates.xml", nullptr);
        // The text font the program's start takes from the templates (text decals are written in it).
        manager.defaultTextFont = CV_Graphics_GetFont("fonts/quillon_medium.qfn");
        ScreenPopupMessage::Register();
        // Key values that name bitmaps, sounds and effects, as the program's start installs them.
        World_InstallKeyValueResources();
        // The stage functions the brush scripts call.
        RegisterStageScriptAPI(&GetSquirrelManager());
        StageEditor_RegisterScreens();
        Editors_RegisterScreens();
        headlesstest::ResetScreens();
        Screen::PreloadAll(false);
        // The editor outlives each test's ground tile types and data: its palettes list them afresh.
        GetStageEditor().ReloadPalettes();
        GetEmberlineCore().GetConsole().Initialize();
        GetEmberlineCore().GetConsole().Clear();
        TakeProblems();
    }

    void TearDown() override
    {
        if (IsSkipped())
        {
            ContentFixture::TearDown();
            return;
        }
        // The editor is the program's singleton: it keeps no handle into this test's object pools.
        GetStageEditor().selection.Clear();
        GetStageEditor().undoStack.Clear();
        EmberlineTaskQueue& tasks = GetEmberlineTaskQueue();
        for (int i = 0; i < 100 && (tasks.GetPendingCount() > 0 || tasks.GetCurrentTask() != nullptr); ++i)
        {
            tasks.Update();
        }
        tasks.processInline = -1;
        // The framework's stage release does this for the stages it makes (a played stage has both).
        Stage_ReleasePathfinding(&stage);
        Stage_ReleaseParticleSystem(&stage);
        for (int kind :
             {KEY_VALUE_RESOURCE_BITMAP, KEY_VALUE_RESOURCE_SOUND, KEY_VALUE_RESOURCE_PARTICLE_EFFECT})
        {
            CVI_KeyValue_SetResourceHooks(kind, nullptr);
        }
        ScreenManager& manager = GetScreenManager();
        manager.ShutdownScreens();
        manager.ResetState();
        headlesstest::ResetScreens();
        GetEmberlineCore().GetConsole().Clear();
        UI_GetContext()->templateSet = nullptr;
        Framework_SetEngineApi(nullptr);
        ContentFixture::TearDown();
    }

    static void Run(int frames)
    {
        ScreenManager& manager = GetScreenManager();
        for (int i = 0; i < frames; ++i)
        {
            // The engine's tick runs the background tasks (actor types the palette loads) before the screens.
            GetEmberlineTaskQueue().Update();
            manager.UpdateFrame(1.0f / 30.0f);
            manager.Draw(1.0f / 30.0f);
        }
    }

    // The editor on the arena, entered as the editors menu enters it.
    ScreenStageEditor* OpenEditorOn(const char* stageFile)
    {
        stage.editing = true;
        if (stageFile != nullptr)
        {
            stage.Load(stageFile);
        }
        ScreenStageEditor* editor = static_cast<ScreenStageEditor*>(Screen::FindScreen("StageEditor"));
        GetScreenManager().PushScreenByName("StageEditor", 0);
        Run(20);
        return editor;
    }

    void Click(Screen* screen, const char* name)
    {
        UIComp* comp = screen->GetComp(name);
        ASSERT_NE(comp, nullptr) << name;
        screen->OnClick(comp);
    }

    std::string Native(const char* path) { return CV_ConvertStaticPathToNativeOSPath(path).CStr(); }

    // An author's mod in the mods folder, as the create-mod screen expects one: its folder with `dir` in it
    // and its info file.
    ::testing::AssertionResult MakeMod(const std::string& folder, const std::string& title,
                                       const std::string& dir)
    {
        if (!CV_File_CreateDirectory((folder + "/" + dir).c_str()))
        {
            return ::testing::AssertionFailure() << "no folder " << folder << "/" << dir;
        }
        WriteBytes(Native((folder + "/mod-info.xml").c_str()),
                   "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n<array id=\"INFO\">\n"
                   "<node id=\"title\" value=\"" +
                       title +
                       "\" />\n<node id=\"mod_version\" value=\"1.0.0\" />\n"
                       "<node id=\"required_program_id\" value=\"emberline\" />\n"
                       "<node id=\"required_mod_api_version\" value=\"1\" />\n</array>\n</root>\n");
        return ::testing::AssertionSuccess();
    }

    // The only mod in the folder, enabled and applied: its folder is searched before the game's content.
    static ::testing::AssertionResult ApplyTheOnlyMod()
    {
        ModManager& mods = GetModManager();
        mods.Reset();
        if (!mods.Load())
        {
            return ::testing::AssertionFailure() << "the mods do not load";
        }
        mods.RefreshModList();
        if (mods.GetModCount() != 1)
        {
            return ::testing::AssertionFailure() << mods.GetModCount() << " mods instead of 1";
        }
        mods.SetModEnabled(mods.GetMod(0)->folder.CStr(), true);
        mods.ApplySearchPaths();
        return ::testing::AssertionSuccess();
    }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The stage as its file says it: written to a scratch file and read back as text.
    std::string StageText()
    {
        EXPECT_TRUE(stage.SaveToFile("user://scratch.xml"));
        return ReadAll(Native("user://scratch.xml"));
    }

    std::vector<int> KindCounts()
    {
        std::vector<int> counts;
        for (uint32_t kind = 1; kind < SO_KIND_COUNT; ++kind)
        {
            counts.push_back(stage.GetNumberOfObjectsOfKind(kind));
        }
        return counts;
    }

    std::vector<std::string> ConsoleLines()
    {
        std::vector<std::string> lines;
        OnScreenConsole& console = GetEmberlineCore().GetConsole();
        for (int i = 0; i < console.GetLineCount(); ++i)
        {
            lines.push_back(console.GetLineText(i).CStr());
        }
        return lines;
    }
};

const char* const kPlacingPalettes[] = {"ActorPalette",  "LightPalette", "SoundSourcePalette",
                                        "MarkerPalette", "DecalPalette", "ParticleEmitterPalette",
                                        "CameraPalette", "PrefabPalette"};
} // namespace

TEST_F(ContentToolsWorkflowTest, ObjectsOfEveryPaletteSurviveUndoRedoSaveAndReload)
{
    ScreenStageEditor* editor = OpenEditorOn("stages/ruined-ring.xml");
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(GetScreenManager().GetTopScreen(), editor);
    const std::string original = StageText();
    const int before = stage.GetNumberOfStageObjects();
    ASSERT_GT(before, 0);

    // One object of each palette, dropped away from the panel and moved a little.
    for (const char* name : kPlacingPalettes)
    {
        SCOPED_TRACE(name);
        EditorPalette* palette = editor->paletteSet.Find(name);
        ASSERT_NE(palette, nullptr);
        editor->SelectTab("AddStageObjects");
        editor->SelectObjectPalette(name);
        palette->Refresh("", 0);
        if (strcmp(name, "ActorPalette") == 0)
        {
            // The shown page loads its types in the background, one at a time.
            auto* actors = static_cast<EditorPaletteTemplate<ActorType*>*>(palette);
            for (int frame = 0; frame < 600 && actors->GetItem(0)->item->GetLoadState() != ACTOR_TYPE_DONE;
                 ++frame)
            {
                Run(1);
            }
            EXPECT_EQ(actors->GetItem(0)->item->GetLoadState(), ACTOR_TYPE_DONE) << "loaded while shown";
        }
        const int count = stage.GetNumberOfStageObjects();
        editor->PushUndoPoint();
        // The first item that is ready makes the object (actor types finish loading on their own).
        editor->selection.Clear();
        const int items = static_cast<EditorPaletteBase*>(palette)->GetItemCount();
        ASSERT_GT(items, 0);
        for (int item = 0; item < items && editor->selection.Count() == 0; ++item)
        {
            palette->SelectItem(item);
            editor->BeginPalettePlacement(&stage, palette);
        }
        ASSERT_GT(editor->selection.Count(), 0) << "the palette made something";
        editor->commands.MoveSelected(&stage, Vector3{300.0f, 320.0f, 0.0f});
        EXPECT_EQ(editor->EndPalettePlacement(&stage, false), 0);
        EXPECT_GT(stage.GetNumberOfStageObjects(), count);
        Run(2);
    }
    const int placed = stage.GetNumberOfStageObjects();
    const std::string edited = StageText();
    EXPECT_NE(edited, original);

    // Undo back to the arena as it was loaded, then redo to the edited one.
    int undos = 0;
    while (editor->commands.Undo(&stage) && undos < 40)
    {
        ++undos;
    }
    EXPECT_EQ(stage.GetNumberOfStageObjects(), before);
    EXPECT_EQ(StageText(), original);
    for (int i = 0; i < undos; ++i)
    {
        editor->commands.Redo(&stage);
    }
    EXPECT_EQ(stage.GetNumberOfStageObjects(), placed);
    EXPECT_EQ(StageText(), edited);

    // Saved under a writable name and read back: the same stage.
    stage.fileName.Assign("user://edited-ring.xml");
    GetEmberlineCore().GetConsole().Clear();
    Click(editor, "Save");
    ASSERT_TRUE(std::ifstream(Native("user://edited-ring.xml")).good());
    std::vector<int> counts = KindCounts();
    stage.Load("user://edited-ring.xml");
    EXPECT_EQ(KindCounts(), counts);
    EXPECT_EQ(StageText(), edited);

    // Delete the selection: the count falls, undo brings it back.
    StageObject* first = stage.GetStageObjectByIndex(0);
    ASSERT_NE(first, nullptr);
    editor->selection.Clear();
    editor->selection.Add(first);
    Click(editor, "StageObjectPropertiesDelete");
    EXPECT_EQ(stage.GetNumberOfStageObjects(), placed - 1);
    editor->commands.Undo(&stage);
    EXPECT_EQ(stage.GetNumberOfStageObjects(), placed);
    std::vector<std::string> problems = TakeProblems();
    for (const std::string& line : problems)
    {
        // Drawing calls the test process has no device for.
        if (line.find(": not available") == std::string::npos)
        {
            ADD_FAILURE() << line;
        }
    }
}

TEST_F(ContentToolsWorkflowTest, ANewStageIsSavedAndReopened)
{
    ScreenStageEditor* editor = OpenEditorOn("stages/moss-gate.xml");
    ASSERT_NE(editor, nullptr);
    Click(editor, "NewStage");
    Run(10);
    Screen* newStage = Screen::FindScreen("StageEditorNewStage");
    ASSERT_EQ(GetScreenManager().GetTopScreen(), newStage);
    ScreenManager::SetCompText(newStage->GetComp("StageWidth"), "%d", 6);
    ScreenManager::SetCompText(newStage->GetComp("StageHeight"), "%d", 5);
    Click(newStage, "Create");
    Run(20);
    ASSERT_EQ(GetScreenManager().GetTopScreen(), editor);
    EXPECT_EQ(stage.GetWidth(), 6);
    EXPECT_EQ(stage.GetHeight(), 5);
    EXPECT_EQ(stage.GetNumberOfActors(), 0);
    EXPECT_TRUE(stage.fileName.IsEmpty()) << "a new stage never writes over the arena it replaced";
    // Without a desktop dialog the unnamed stage is named in the game's own file picker, in the documents
    // folder's stages (which Open lists; it used to be left unsaved: "NOT saved: no file name was chosen"). The picker is pushed through
    // the framework's screen hooks, as in the program.
    ScreenManager_InstallHooks();
    Click(editor, "Save");
    Run(10);
    auto* picker = dynamic_cast<ScreenFilePicker*>(GetScreenManager().GetTopScreen());
    ASSERT_NE(picker, nullptr);
    EXPECT_STREQ(ScreenManager::GetCompText(picker->GetComp("Filter")).CStr(), "new-stage.xml");
    ScreenManager::SetCompText(picker->GetComp("Filter"), "%s", "named.xml");
    ASSERT_TRUE(picker->Choose());
    Run(20);
    ASSERT_EQ(GetScreenManager().GetTopScreen(), editor);
    EXPECT_STREQ(stage.fileName.CStr(), "docs://stages/named.xml");
    EXPECT_FALSE(ReadAll(Native("docs://stages/named.xml")).empty());
    // Named where the user folder is: saved and reopened as it was.
    editor->commands.CreateObject(&stage, SO_KIND_MARKER, Vector3{90.0f, 90.0f, 0.0f});
    stage.fileName.Assign("user://fresh.xml");
    Click(editor, "Save");
    const std::string saved = ReadAll(Native("user://fresh.xml"));
    ASSERT_FALSE(saved.empty());
    stage.Init(3, 3, 60, 2);
    stage.Load("user://fresh.xml");
    EXPECT_EQ(stage.GetWidth(), 6);
    EXPECT_EQ(stage.GetHeight(), 5);
    EXPECT_EQ(stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER), 1);
    EXPECT_EQ(StageText(), saved);
    TakeProblems();
}

TEST_F(ContentToolsWorkflowTest, SavingAnArenaOfTheReadOnlyContentFolderSaysItWroteNothing)
{
    ScreenStageEditor* editor = OpenEditorOn("stages/ruined-ring.xml");
    ASSERT_NE(editor, nullptr);
    const std::string before = ReadAll(DataPath("stages/ruined-ring.xml"));
    GetEmberlineCore().GetConsole().Clear();
    TakeProblems();
    Click(editor, "Save");
    EXPECT_EQ(ReadAll(DataPath("stages/ruined-ring.xml")), before);
    std::vector<std::string> lines = ConsoleLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Saving stage 'Ruined Ring'...");
    EXPECT_NE(lines[1].find("NOT saved"), std::string::npos) << lines[1];
    // One report, the writer's, not a second one lying over it.
    const std::string problems = Join(TakeProblems());
    EXPECT_NE(problems.find("Can't open stage file"), std::string::npos) << problems;
    EXPECT_EQ(problems.find("could not be saved"), std::string::npos) << problems;
}

TEST_F(ContentToolsWorkflowTest, BadStageFilesReportAndTheEditedStageComesBackWithUndo)
{
    ScreenStageEditor* editor = OpenEditorOn("stages/ruined-ring.xml");
    ASSERT_NE(editor, nullptr);
    const std::string original = StageText();
    // A file that does not parse leaves the stage as it was.
    WriteBytes(Native("user://broken.xml"), "<?xml version=\"1.0\"?><root><array id=\"INFO\"><node id=");
    TakeProblems();
    editor->PushUndoPoint();
    editor->OnScreenMessage("FilePickerLoadStage", "user://broken.xml");
    Run(2);
    EXPECT_NE(Join(TakeProblems()), "");
    EXPECT_EQ(StageText(), original);
    // A missing file empties the stage; the undo point the Load button pushed brings it back.
    editor->PushUndoPoint();
    editor->OnScreenMessage("FilePickerLoadStage", "user://missing.xml");
    Run(2);
    EXPECT_NE(Join(TakeProblems()), "");
    editor->commands.Undo(&stage);
    EXPECT_EQ(StageText(), original);
    // An actor of a type nobody has: reported, the rest of the stage loads.
    std::string text = original;
    size_t at = text.find("actors/props/timescope.xml");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, strlen("actors/props/timescope.xml"), "actors/props/no-such-thing.xml");
    WriteBytes(Native("user://unknown.xml"), text);
    const int actors = stage.GetNumberOfActors();
    editor->OnScreenMessage("FilePickerLoadStage", "user://unknown.xml");
    Run(2);
    EXPECT_NE(Join(TakeProblems()).find("no-such-thing"), std::string::npos);
    EXPECT_EQ(stage.GetNumberOfActors(), actors - 1);
}

TEST_F(ContentToolsWorkflowTest, PlayingTheStageFromTheEditorAndComingBackRestoresTheEditedStage)
{
    stage.editing = true;
    stage.Load("stages/ruined-ring.xml");
    ScreenManager& manager = GetScreenManager();
    ScreenStageEditor* editor = static_cast<ScreenStageEditor*>(Screen::FindScreen("StageEditor"));
    // As the level's "Editor" button enters it.
    manager.SendScreenMessage(editor, "EnterMode", "RESTART_STAGE");
    manager.PushScreenByName("StageEditor", 0);
    Run(20);
    ASSERT_EQ(manager.GetTopScreen(), editor);
    editor->PushUndoPoint();
    editor->commands.CreateObject(&stage, SO_KIND_MARKER, Vector3{420.0f, 420.0f, 0.0f});
    const std::string edited = StageText();

    Click(editor, "ToolTestStage");
    Run(20);
    EXPECT_FALSE(manager.IsScreenInStack(editor)) << "the editor makes way for the game";
    EXPECT_FALSE(stage.editing);
    EXPECT_TRUE(stage.testingFromEditor);
    // What play does to the stage is not kept: the marker goes.
    StageObject* marker =
        stage.GetObjectOfKind(SO_KIND_MARKER, stage.GetNumberOfObjectsOfKind(SO_KIND_MARKER) - 1);
    ASSERT_NE(marker, nullptr);
    stage.DeleteStageObject(marker);

    manager.SendScreenMessage(editor, "EnterMode", "RESTART_STAGE");
    manager.PushScreenByName("StageEditor", 0);
    Run(20);
    ASSERT_EQ(manager.GetTopScreen(), editor);
    EXPECT_TRUE(stage.editing);
    EXPECT_EQ(StageText(), edited) << "back in the editor, the stage is the one that was edited";
    TakeProblems();
}

TEST_F(ContentToolsWorkflowTest, WallsAndGroundTilesPaintedWithThePointerAreSavedAndReadBack)
{
    ScreenStageEditor* editor = OpenEditorOn("stages/ruined-ring.xml");
    ASSERT_NE(editor, nullptr);
    ScreenManager& manager = GetScreenManager();
    // A left press in the stage view, left of the side panel.
    auto press = [&](float x, float y)
    {
        manager.pointers[0].x = x;
        manager.pointers[0].y = y;
        cv_event_t event = {};
        event.type = CV_EVENT_POINTER_PRESSED;
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_X, (int32_t)x);
        CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, (int32_t)y);
        CV_EventSet<uint16_t>(&event, CV_EVENT_AT_POINTER_BUTTON, EDITOR_KEY_MOUSE_LEFT);
        return editor->OnInputEvent(&event);
    };

    // A wall of the first tileset the Walls tab offers.
    Click(editor, "Tab_Walls");
    Run(5);
    EditorWallTilePalette& walls = editor->paletteSet.wallTile;
    int wall = -1;
    for (int i = 0; i < walls.GetItemCount() && wall < 0; ++i)
    {
        wall = walls.GetItem(i)->item.tilesetId.IsEmpty() ? -1 : i;
    }
    ASSERT_GE(wall, 0) << "the Walls tab offers a tileset";
    walls.SelectItem(wall);
    const int actors = stage.GetNumberOfActors();
    EXPECT_TRUE(press(300.0f, 330.0f));
    EXPECT_GT(stage.GetNumberOfActors(), actors) << "the press built a wall";

    // A ground tile of the second type the Ground tab offers.
    Click(editor, "Tab_Ground");
    Run(5);
    EditorGroundTilePalette& ground = editor->paletteSet.groundTile;
    ASSERT_GT(ground.GetItemCount(), 1);
    ground.SelectItem(1);
    GroundTileType* type = ground.GetSelectedItem()->item;
    ASSERT_NE(type, nullptr);
    // A point of the view over a cell of another ground, away from the panel.
    float screenX = -1.0f, screenY = -1.0f;
    Vector3 point;
    for (float y = 40.0f; y < 700.0f && screenX < 0.0f; y += 40.0f)
    {
        for (float x = 40.0f; x < 800.0f && screenX < 0.0f; x += 40.0f)
        {
            point = stage.ScreenToGroundPosition(x, y);
            if (stage.IsPositionInside(point.x, point.y) &&
                stage.GetCellAtPosition(point.x, point.y)->tileType != type)
            {
                screenX = x;
                screenY = y;
            }
        }
    }
    ASSERT_GE(screenX, 0.0f) << "the view shows the stage";
    EXPECT_TRUE(press(screenX, screenY));
    StageCellTile* cell = stage.GetCellAtPosition(point.x, point.y);
    EXPECT_EQ(cell->tileType, type) << "the press painted the cell";

    const std::string edited = StageText();
    stage.fileName.Assign("user://walled.xml");
    Click(editor, "Save");
    stage.Load("user://walled.xml");
    EXPECT_EQ(StageText(), edited);
    EXPECT_EQ(stage.GetCellAtPosition(point.x, point.y)->tileType, type);
    TakeProblems();
}

TEST_F(ContentToolsWorkflowTest, TheModelViewerShowsEveryShippedModel)
{
    ScreenManager& manager = GetScreenManager();
    Screen* viewer = Screen::FindScreen("ModelViewer");
    ASSERT_NE(viewer, nullptr);
    manager.PushScreenByName("ModelViewer", 0);
    Run(10);
    ASSERT_EQ(manager.GetTopScreen(), viewer);
    std::vector<std::string> models = FindData("models/", "*.model");
    ASSERT_FALSE(models.empty());
    TakeProblems();
    for (const std::string& name : models)
    {
        SCOPED_TRACE(name);
        manager.SendScreenMessage(viewer, "LoadModel", name.c_str());
        Run(3);
        ScreenModelViewer* shown = static_cast<ScreenModelViewer*>(viewer);
        ASSERT_NE(shown->model, nullptr);
        EXPECT_STREQ(shown->model->name.CStr(), name.c_str());
        for (const std::string& line : TakeProblems())
        {
            if (line.find(": not available") == std::string::npos)
            {
                ADD_FAILURE() << line;
            }
        }
    }
    manager.PopScreen(viewer, false);
    Run(5);
}

TEST_F(ContentToolsWorkflowTest, KeyValuesNamingABitmapAndAnEffectSurviveTheStageFile)
{
    ScreenStageEditor* editor = OpenEditorOn("stages/ruined-ring.xml");
    ASSERT_NE(editor, nullptr);
    StageObject* marker =
        editor->commands.CreateObject(&stage, SO_KIND_MARKER, Vector3{200.0f, 200.0f, 0.0f});
    ASSERT_NE(marker, nullptr);
    // As the key-value store editor adds them: kept with the stage.
    marker->keyValues.Add("glow", KEY_VALUE_TYPE_BITMAP, "effects/gfx/spark.png")
        ->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    marker->keyValues.Add("burst", KEY_VALUE_TYPE_PARTICLE_EFFECT, "effects/explosion.xml")
        ->SetFlag(KEY_VALUE_FLAG_PERSISTENT, true);
    ASSERT_NE(marker->keyValues.GetKeyValueBitmap("glow")->value, nullptr);
    ASSERT_NE(marker->keyValues.GetKeyValueParticleEffect("burst")->value, nullptr);
    stage.fileName.Assign("user://keyed.xml");
    Click(editor, "Save");
    const std::string saved = ReadAll(Native("user://keyed.xml"));
    EXPECT_NE(saved.find("effects/gfx/spark.png"), std::string::npos);
    EXPECT_NE(saved.find("effects/explosion.xml"), std::string::npos);
    stage.Load("user://keyed.xml");
    EXPECT_EQ(StageText(), saved);
    TakeProblems();
}

TEST_F(ContentToolsWorkflowTest, AnArenaSavedIntoAnAppliedModIsFoundByTheGame)
{
    // The author's mod, as the create-mod screen expects one in the mods folder.
    const std::string folder = "docs://Emberline Mods/Ruins Pack";
    ASSERT_TRUE(MakeMod(folder, "Ruins Pack", "stages"));
    // An arena edited and saved into the mod.
    ScreenStageEditor* editor = OpenEditorOn("stages/ruined-ring.xml");
    ASSERT_NE(editor, nullptr);
    editor->commands.CreateObject(&stage, SO_KIND_MARKER, Vector3{330.0f, 330.0f, 0.0f});
    stage.fileName.Assign((folder + "/stages/ruins-plus.xml").c_str());
    Click(editor, "Save");
    const std::string saved = StageText();
    ASSERT_TRUE(CV_File_FileExists((folder + "/stages/ruins-plus.xml").c_str()));
    GetScreenManager().PopScreen(editor, false);
    Run(5);

    // Enabled and applied: its folder is searched before the game's content.
    ASSERT_TRUE(ApplyTheOnlyMod());
    ModManager& mods = GetModManager();
    EXPECT_FALSE(FindFileInSearchPaths("stages/ruins-plus.xml").IsEmpty());
    bool listed = false;
    for (const std::string& name : FindData("stages", "*.xml"))
    {
        listed = listed || name.find("ruins-plus.xml") != std::string::npos;
    }
    EXPECT_TRUE(listed) << "the stage picker lists the mod's arena";
    stage.Init(4, 4, 60, 2);
    stage.Load("stages/ruins-plus.xml");
    EXPECT_EQ(StageText(), saved);
    mods.RemoveSearchPaths();
    mods.Reset();
    TakeProblems();
}

TEST_F(ContentToolsWorkflowTest, AnActorTypeEditedInTheEditorIsSavedIntoTheAuthorsModAndReloaded)
{
    // The author's mod holds a copy of the type to change; applied, it is the file the game reads.
    const std::string folder = "docs://Emberline Mods/Tuning";
    ASSERT_TRUE(MakeMod(folder, "Tuning", "actors/props"));
    const std::string shipped = ReadAll(DataPath("actors/props/timescope.xml"));
    const std::string copy = Native((folder + "/actors/props/timescope.xml").c_str());
    WriteBytes(copy, shipped);
    ASSERT_TRUE(ApplyTheOnlyMod());
    ModManager& mods = GetModManager();

    ScreenManager& manager = GetScreenManager();
    auto* editor = static_cast<ScreenActorTypeEditor*>(Screen::FindScreen("ActorTypeEditor"));
    ASSERT_NE(editor, nullptr);
    manager.PushScreenByName("ActorTypeEditor", 0);
    Run(10);
    manager.SendScreenMessage(editor, "ActorType", "actors/props/timescope.xml");
    Run(5);
    ASSERT_NE(editor->actor_type, nullptr);
    EXPECT_FLOAT_EQ(editor->actor_type->properties.mass, 5000.0f);
    ScreenManager::SetCompText(editor->GetComp("Actor_mass"), "%s", "321");
    editor->ApplyFields();
    EXPECT_TRUE(editor->HasUnsavedChanges());
    Click(editor, "SaveActorType");
    EXPECT_FALSE(editor->HasUnsavedChanges()) << "the file now holds what the editor shows";
    EXPECT_NE(ReadAll(copy).find("\"321\""), std::string::npos);
    EXPECT_EQ(ReadAll(DataPath("actors/props/timescope.xml")), shipped) << "the game's own file is untouched";
    // A change not saved goes with a reload; the saved one stays.
    editor->actor_type->properties.mass = 1.0f;
    Click(editor, "ReloadActorType");
    Run(5);
    EXPECT_FLOAT_EQ(editor->actor_type->properties.mass, 321.0f);
    manager.PopScreen(editor, false);
    Run(5);
    mods.RemoveSearchPaths();
    mods.Reset();
    TakeProblems();
}

TEST_F(ContentToolsWorkflowTest, AParticleEffectEditedInTheEditorIsSavedIntoTheAuthorsMod)
{
    const std::string folder = "docs://Emberline Mods/Sparks";
    ASSERT_TRUE(MakeMod(folder, "Sparks", "effects"));
    const std::string shipped = ReadAll(DataPath("effects/explosion.xml"));
    const std::string copy = Native((folder + "/effects/explosion.xml").c_str());
    WriteBytes(copy, shipped);
    ASSERT_TRUE(ApplyTheOnlyMod());
    ModManager& mods = GetModManager();

    ScreenManager& manager = GetScreenManager();
    auto* editor = static_cast<ScreenParticleEffectEditor*>(Screen::FindScreen("ParticleEffectEditor"));
    ASSERT_NE(editor, nullptr);
    manager.PushScreenByName("ParticleEffectEditor", 0);
    Run(10);
    manager.SendScreenMessage(editor, "SelectEffect", "effects/explosion.xml");
    Run(5);
    ASSERT_NE(editor->edited_effect, nullptr);
    auto* components = static_cast<UICompListbox*>(editor->GetComp("EffectComponents"));
    ASSERT_NE(components, nullptr);
    components->selectedLine = 0;
    Click(editor, "EffectComponents");
    Run(2);
    UIComp* speed = editor->GetComp("VALUE_move_speed");
    ASSERT_NE(speed, nullptr);
    ScreenManager::SetCompText(speed, "%s", "4;6");
    editor->OnEditboxInput(speed, 13);
    Click(editor, "SaveEffect");
    EXPECT_NE(ReadAll(copy).find("move_speed=\"4;6\""), std::string::npos);
    EXPECT_EQ(ReadAll(DataPath("effects/explosion.xml")), shipped) << "the game's own file is untouched";
    manager.PopScreen(editor, false);
    Run(5);
    mods.RemoveSearchPaths();
    mods.Reset();
    TakeProblems();
}
