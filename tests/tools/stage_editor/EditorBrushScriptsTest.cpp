// The brushes through the real Squirrel machine: ground brush scripts painting footprints and fills, the
// eraser, missing and broken scripts reported, a script failing half way through a stroke, script brushes
// with their radius and undo points, and the brush scripts the game ships.
#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../game/world/StageFileTestSupport.h"
#include "cv/File.h"
#include "cv/Input.h"
#include "framework/screens/ScreenManager.h"
#include "scripting/ScriptEngine.h"
#include "scripting/SquirrelManager.h"
#include "scripting/StageScriptAPI.h"
#include "stage_editor/EditorBrushes.h"
#include "stage_editor/ScreenStageEditor.h"
#include "ui/UISet.h"

namespace
{
// The report hook is a plain function with no object to hand, so the lines are gathered in a
// global. SetUp clears it, and so do tests that look at one step alone.
std::vector<std::string> g_reports;

// Stands in for the engine's report function: formats the line, cut at 4095 characters, and keeps
// it for Reported. The first argument is not recorded.
int CaptureReport(int, const char* format, ...)
{
    char text[4096];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    g_reports.push_back(text);
    return 0;
}

// Only the boxes the brushes read their numbers from: the two spans of the ground brush and the
// radius of the script brushes.
const char* const kUI = "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root><array id=\"COMPONENTS\">"
                        "<node name=\"GroundTileBrush_span_x\" type=\"EDITBOX\" />"
                        "<node name=\"GroundTileBrush_span_y\" type=\"EDITBOX\" />"
                        "<node name=\"ScriptBrush_radius\" type=\"EDITBOX\" />"
                        "</array></root>\n";

// Records every call in the root table and paints like the shipped brush.
const char* const kCountingBrush = "calls <- 0;\n"
                                   "function SetGroundTile(column, row, type)\n"
                                   "{\n"
                                   "    calls++;\n"
                                   "    Stage_SetGroundTile(column, row, type, 0.0, 1.0);\n"
                                   "}\n";

// Lends this test's stage, interface and script functions to the editor, which is shared and
// outlives the test. Whatever SetUp hooks into it must therefore be unhooked in TearDown.
class EditorBrushScriptsTest : public StageFileFixture
{
  protected:
    void SetUp() override
    {
        StageFileFixture::SetUp();
        // Eight columns and six rows of cells 60 wide. The positions in the tests are divided by
        // 60 to get the cell: x 70 is column 1, y 250 is row 4.
        ASSERT_TRUE(stage.Init(8, 6, 60, 2));
        g_reports.clear();
        // A copy of the engine's functions with just the report replaced. It is a member because
        // the scripting side is given its address and must find it there until TearDown.
        scriptApi = api;
        scriptApi.Report = &CaptureReport;
        Scripting_SetEngineApi(&scriptApi);
        RegisterStageScriptAPI(&GetSquirrelManager());
        CV_File_AddSearchPath("docs://", true);
        ui = new UISet("StageEditor.xml");
        ASSERT_TRUE(ui->LoadFromText(kUI));
        editor.uiSet = ui;
        editor.enterMode = STAGE_EDITOR_ENTER_NONE;
        editor.undoStack.Clear();
        brush().screen = &editor;
        // A span of one by one, so that a stroke covers a single cell unless a test asks for more.
        SetBox("GroundTileBrush_span_x", "1");
        SetBox("GroundTileBrush_span_y", "1");
    }
    void TearDown() override
    {
        // The brush's machine goes first, while the script functions are still in place. The
        // editor's pointer to the interface is cleared before the interface is deleted, so the
        // shared editor is not left with a dangling one.
        brush().Release();
        brush().screen = nullptr;
        editor.uiSet = nullptr;
        delete ui;
        editor.undoStack.Clear();
        CV_File_RemoveSearchPath("docs://");
        Scripting_SetEngineApi(nullptr);
        StageFileFixture::TearDown();
    }
    GroundTileBrush& brush() { return editor.groundTileBrush; }
    // The text goes through "%s", so a percent sign in it is not taken for a format.
    void SetBox(const char* name, const char* text)
    {
        ScreenManager::SetCompText(editor.GetComp(name), "%s", text);
    }
    // Writes a script under docs:// and answers the path the editor uses for it.
    std::string Write(const std::string& path, const std::string& text)
    {
        std::string native = CV_ConvertStaticPathToNativeOSPath(("docs://" + path).c_str()).CStr();
        (void)!system(("mkdir -p '" + native.substr(0, native.rfind('/')) + "'").c_str());
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the path is handed on.
        std::ofstream(native) << text;
        return path;
    }
    // A script the game ships, under the same relative path.
    std::string Shipped(const std::string& path)
    {
        // A missing file fails the test but does not end it; the script is then written empty, and
        // the later checks fail as well.
        std::ifstream in(std::string(CV_TEST_DATA_DIR) + "/../../assets/data/" + path);
        EXPECT_TRUE(in.good()) << path;
        std::stringstream text;
        text << in.rdbuf();
        return Write(path, text.str());
    }
    // Looks for a part of a line, so the tests do not depend on the full wording of a report.
    bool Reported(const std::string& part) const
    {
        for (const std::string& line : g_reports)
        {
            if (line.find(part) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    }
    // Draws the stage as text, row 0 first: a dot for a cell without a type, otherwise the first
    // letter of the type's id. Each row takes nine characters with its line break, so substr(0, 9)
    // is the first row.
    std::string Types()
    {
        std::string out;
        for (int row = 0; row < stage.GetHeight(); ++row)
        {
            for (int column = 0; column < stage.GetWidth(); ++column)
            {
                GroundTileType* type = stage.GetCell(column, row)->tileType;
                out += type == nullptr ? '.' : type->id.CStr()[0];
            }
            out += '\n';
        }
        return out;
    }
    // Reads a global of the script the brush holds now. The answer is -1 if the name is missing or
    // holds no integer, which the counters, starting at 0, do not reach by themselves.
    int64_t RootInteger(const char* name)
    {
        HSQUIRRELVM vm = static_cast<HSQUIRRELVM>(brush().vm);
        // The stack's height differs after a found and a missing name, so it is noted here and put
        // back at the end instead of popping a fixed number.
        SQInteger top = sq_gettop(vm);
        sq_pushroottable(vm);
        sq_pushstring(vm, name, -1);
        SQInteger value = -1;
        // With the name on top, the root table is the second entry from the top, hence -2.
        if (SQ_SUCCEEDED(sq_get(vm, -2)))
        {
            sq_getinteger(vm, -1, &value);
        }
        sq_settop(vm, top);
        return value;
    }

    ScreenStageEditor& editor = GetStageEditor();
    UISet* ui = nullptr;
    cv_api_t scriptApi{};
};
} // namespace

TEST_F(EditorBrushScriptsTest, MissingAndBrokenScriptsAreReportedAndPaintNothing)
{
    // The path is kept although the script could not be loaded, so the brush goes on naming what
    // was asked for.
    EXPECT_FALSE(brush().SetScript("scripts/ground-tile-brushes/no-such-brush.nut"));
    EXPECT_TRUE(Reported("not found"));
    EXPECT_STREQ(brush().scriptPath.CStr(), "scripts/ground-tile-brushes/no-such-brush.nut");
    g_reports.clear();
    // Paint answers how many cells it offered to the script, not how many changed, so this is 1
    // with nothing painted.
    EXPECT_EQ(brush().Paint(&stage, 10, 10, false, grass, false), 1) << "the cell is offered to the script";
    EXPECT_EQ(stage.GetCell(0, 0)->tileType, nullptr);
    EXPECT_FALSE(g_reports.empty()) << "the missing function is reported";

    g_reports.clear();
    Write("scripts/ground-tile-brushes/broken.nut",
          "function SetGroundTile(column, row, type) {\n  Stage_(\n");
    // A script that does not compile is refused as a missing one is.
    EXPECT_FALSE(brush().SetScript("scripts/ground-tile-brushes/broken.nut"));
    EXPECT_TRUE(Reported("compiler error"));
    // The refused script must not leave an earlier or half-read function behind that could still
    // paint.
    brush().Paint(&stage, 10, 10, false, grass, false);
    EXPECT_EQ(stage.GetCell(0, 0)->tileType, nullptr);
}

TEST_F(EditorBrushScriptsTest, PaintCallsTheScriptOncePerFootprintCell)
{
    ASSERT_TRUE(brush().SetScript(Write("scripts/ground-tile-brushes/count.nut", kCountingBrush).c_str()));
    SetBox("GroundTileBrush_span_x", "2");
    SetBox("GroundTileBrush_span_y", "3");
    // x 70 and y 10 lie in column 1 of row 0. Two columns by three rows make six cells, columns 1
    // and 2 in rows 0 to 2, as the drawing below shows.
    EXPECT_EQ(brush().Paint(&stage, 70, 10, false, grass, false), 6);
    EXPECT_EQ(RootInteger("calls"), 6);
    EXPECT_EQ(Types(), ".gg.....\n.gg.....\n.gg.....\n........\n........\n........\n");

    // CONTROL snaps the footprint to its own grid: x 130 with span 2 starts at 120.
    SetBox("GroundTileBrush_span_y", "1");
    // The grid is two cells, or 120 units, wide, so the footprint covers columns 2 and 3. Y 250
    // falls in row 4, and column 4 must stay bare.
    brush().Paint(&stage, 130, 250, true, sand, false);
    EXPECT_EQ(stage.GetCell(2, 4)->tileType, sand);
    EXPECT_EQ(stage.GetCell(3, 4)->tileType, sand);
    EXPECT_EQ(stage.GetCell(4, 4)->tileType, nullptr);
    // Off the stage's edge the edge cell is painted.
    SetBox("GroundTileBrush_span_x", "1");
    // x 5000 is pulled back to the last column, 7, and y -400 up to row 0.
    brush().Paint(&stage, 5000, -400, false, sand, false);
    EXPECT_EQ(stage.GetCell(7, 0)->tileType, sand);
    // Text that is no number reads as 0 and paints nothing.
    SetBox("GroundTileBrush_span_x", "wide");
    // A span of 0 by 1 makes no cells, so the script is not called and the count is 0.
    EXPECT_EQ(brush().Paint(&stage, 10, 300, false, sand, false), 0);
}

TEST_F(EditorBrushScriptsTest, ThePaintEraserResetsTheCellTheFillEraserOnlyItsType)
{
    ASSERT_TRUE(brush().SetScript(Write("scripts/ground-tile-brushes/count.nut", kCountingBrush).c_str()));
    for (int column = 0; column < 3; ++column)
    {
        // The angle, scale and colour all differ from a fresh cell's, so a full reset can be told
        // from a mere change of type.
        stage.SetCell(column, 0, grass, 1.0f, 2.0f, Color{0.5f, 0.5f, 0.5f, 1.0f});
    }
    brush().Paint(&stage, 10, 10, false, nullptr, true);
    StageCellTile* erased = stage.GetCell(0, 0);
    EXPECT_EQ(erased->tileType, nullptr);
    EXPECT_FLOAT_EQ(erased->angle, 0.0f);
    EXPECT_FLOAT_EQ(erased->scale, 1.0f);
    EXPECT_FLOAT_EQ(erased->color.r, 1.0f);
    EXPECT_EQ(RootInteger("calls"), 0) << "the eraser writes the cell itself";

    // A script without RemoveGroundTile: the fill only takes the type away.
    EXPECT_EQ(brush().Fill(&stage, 70, 10, nullptr), 2);
    EXPECT_EQ(stage.GetCell(1, 0)->tileType, nullptr);
    EXPECT_FLOAT_EQ(stage.GetCell(1, 0)->scale, 2.0f);
    // With it, the script is called once per cell.
    brush().SetScript(
        Write("scripts/ground-tile-brushes/remover.nut",
              "removed <- 0;\nfunction SetGroundTile(c, r, t) { Stage_SetGroundTile(c, r, t, 0.0, 1.0); }\n"
              "function RemoveGroundTile(c, r) { removed++; Stage_RemoveGroundTile(c, r); }\n")
            .c_str());
    // All cells are without a type by now, so the region is the whole stage: 8 times 6 is 48. The
    // same 48 are then removed one by one through the script.
    EXPECT_EQ(brush().Fill(&stage, 10, 10, grass), 48);
    EXPECT_EQ(brush().Fill(&stage, 10, 10, nullptr), 48);
    EXPECT_EQ(RootInteger("removed"), 48);
    EXPECT_EQ(brush().Fill(&stage, 10, 10, nullptr), 0) << "a cell that already has the type calls nothing";
}

TEST_F(EditorBrushScriptsTest, AScriptIgnoringTheTypeStopsTheFillWhereItDidNotPaint)
{
    // Paints sand whatever it is asked, so the fill with grass gives up after its first cell.
    brush().SetScript(
        Write("scripts/ground-tile-brushes/stubborn.nut",
              "function SetGroundTile(c, r, t) { Stage_SetGroundTile(c, r, \"sand\", 0.0, 1.0); }\n")
            .c_str());
    // The start is column 1 of row 1. The answer counts the call made there, even though the cell
    // took sand and not the grass asked for; its neighbours are not tried.
    EXPECT_EQ(brush().Fill(&stage, 70, 70, grass), 1);
    EXPECT_EQ(Types(), "........\n.s......\n........\n........\n........\n........\n");
}

TEST_F(EditorBrushScriptsTest, AScriptErrorHalfWayLeavesTheStageConsistentAndUndoable)
{
    // Fails in column 1 only, so each stroke below has cells before and after the failing one.
    brush().SetScript(Write("scripts/ground-tile-brushes/flaky.nut",
                            "function SetGroundTile(c, r, t)\n{\n    if (c == 1) throw \"cracked tile\";\n"
                            "    Stage_SetGroundTile(c, r, t, 0.0, 1.0);\n}\n")
                          .c_str());
    // The stage before the stroke, still bare, is recorded here; undo returns to it at the end.
    ASSERT_TRUE(editor.undoStack.Push(&stage));
    SetBox("GroundTileBrush_span_x", "3");
    // Columns 0 to 2 are offered and all three count, although the middle one throws.
    EXPECT_EQ(brush().Paint(&stage, 10, 10, false, grass, false), 3);
    EXPECT_TRUE(Reported("cracked tile"));
    EXPECT_EQ(Types().substr(0, 9), "g.g.....\n") << "the stroke goes on past the failing cell";
    // The fill stops at the failing cell's branch but finishes the others.
    g_reports.clear();
    // Starts in column 0 of row 1. Column 1 throws in each row and is a wall to the fill, so the
    // sand can only run down column 0 to row 5.
    EXPECT_GT(brush().Fill(&stage, 10, 70, sand), 1);
    EXPECT_EQ(stage.GetCell(1, 1)->tileType, nullptr);
    EXPECT_EQ(stage.GetCell(0, 5)->tileType, sand);
    // The release's undo point records the result; undo gives back the stage before the stroke.
    ASSERT_TRUE(editor.undoStack.Push(&stage));
    ASSERT_TRUE(editor.undoStack.Pop(&stage));
    EXPECT_EQ(Types(), "........\n........\n........\n........\n........\n........\n");
    ASSERT_TRUE(editor.undoStack.Redo(&stage));
    EXPECT_EQ(stage.GetCell(0, 0)->tileType, grass);
    EXPECT_EQ(stage.GetCell(0, 5)->tileType, sand);
}

TEST_F(EditorBrushScriptsTest, ScriptBrushesGetTheRadiusAndPushUndoAtBothEnds)
{
    // The radius picks the column, the callback the type: down grass, move sand, up grass again.
    std::string script =
        Write("scripts/script-brushes/marks.nut",
              "function Mark(x, y, t) { Stage_SetGroundTile(BRUSH_RADIUS / 5, y / 60, t, 0.0, 1.0); }\n"
              "function OnMouseDownAtGroundPosition(x, y) { Mark(x, y, \"grass\"); }\n"
              "function OnMouseMoveAtGroundPosition(x, y) { Mark(x, y, \"sand\"); }\n"
              "function OnMouseUpAtGroundPosition(x, y) { Mark(x, y, \"grass\"); }\n");
    SetBox("ScriptBrush_radius", "");
    // The editor and the script manager are shared with other tests, so the counts are noted here
    // and only differences are checked.
    uint32_t pushes = editor.undoStack.GetPushCount();
    int machines = GetSquirrelManager().GetLiveVMCount();
    // Kind 0 is the press, 1 the move and 2 the release. Radius 10 divided by 5 gives column 2,
    // and y 70 divided by 60 gives row 1.
    editor.RunScriptBrush(script.c_str(), 0, 10, 70);
    EXPECT_EQ(stage.GetCell(2, 1)->tileType, grass) << "an empty box gives radius 10";
    EXPECT_EQ(editor.undoStack.GetPushCount(), pushes + 1);
    SetBox("ScriptBrush_radius", "15");
    // Radius 15 gives column 3, which shows that the box is read anew for each event.
    editor.RunScriptBrush(script.c_str(), 1, 10, 70);
    EXPECT_EQ(stage.GetCell(3, 1)->tileType, sand);
    EXPECT_EQ(editor.undoStack.GetPushCount(), pushes + 1) << "moves push nothing";
    editor.RunScriptBrush(script.c_str(), 2, 10, 130);
    EXPECT_EQ(stage.GetCell(3, 2)->tileType, grass);
    EXPECT_EQ(editor.undoStack.GetPushCount(), pushes + 2);
    EXPECT_EQ(GetSquirrelManager().GetLiveVMCount(), machines) << "every event's machine is released";

    // A missing brush file is reported, and so is the callback it cannot find.
    g_reports.clear();
    editor.RunScriptBrush("scripts/script-brushes/gone.nut", 0, 10, 10);
    EXPECT_TRUE(Reported("not found"));
    // One report for the file and at least one more for the callback: the call is still tried
    // after the file failed to load.
    EXPECT_GE(g_reports.size(), 2u);
}

TEST_F(EditorBrushScriptsTest, TheShippedBrushScriptsRunAndDefineTheirCallbacks)
{
    ASSERT_TRUE(brush().SetScript(Shipped("scripts/ground-tile-brushes/brush-paint.nut").c_str()));
    EXPECT_TRUE(brush().SetScript(Shipped("scripts/ground-tile-brushes/brush-random-rotation.nut").c_str()));
    SetBox("GroundTileBrush_span_x", "2");
    // A span of two from x 10 covers columns 0 and 1 of row 1. Two cells are needed to see that
    // their angles differ.
    brush().Paint(&stage, 10, 70, false, grass, false);
    EXPECT_EQ(stage.GetCell(0, 1)->tileType, grass);
    EXPECT_EQ(stage.GetCell(1, 1)->tileType, grass);
    EXPECT_NE(stage.GetCell(0, 1)->angle, stage.GetCell(1, 1)->angle) << "neighbours are turned differently";
    ASSERT_TRUE(brush().SetScript("scripts/ground-tile-brushes/brush-paint.nut"));
    // The stage has 48 cells and two hold grass, so 46 are left to fill. Erasing the sand gives 46
    // again and must leave the grass alone.
    EXPECT_EQ(brush().Fill(&stage, 10, 10, sand), 46);
    EXPECT_EQ(brush().Fill(&stage, 10, 10, nullptr), 46);
    EXPECT_EQ(stage.GetCell(0, 1)->tileType, grass);

    SquirrelManager& scripts = GetSquirrelManager();
    struct Case
    {
        const char* path;
        std::vector<const char*> functions;
    };
    // Each shipped script has to run to its end without a report and leave the callbacks the
    // editor calls by name.
    for (const Case& c :
         {Case{"scripts/wall-tile-brushes/brush-stone-wall.nut", {"SetWallTile"}},
          Case{"scripts/wall-tile-brushes/brush-stone-posts.nut", {"SetWallTile"}},
          Case{"scripts/script-brushes/raise-ground.nut",
               {"OnMouseDownAtGroundPosition", "OnMouseMoveAtGroundPosition", "OnMouseUpAtGroundPosition"}},
          Case{"scripts/script-brushes/lower-ground.nut",
               {"OnMouseDownAtGroundPosition", "OnMouseMoveAtGroundPosition", "OnMouseUpAtGroundPosition"}},
          Case{"scripts/script-brushes/flatten-ground.nut",
               {"OnMouseDownAtGroundPosition", "OnMouseMoveAtGroundPosition", "OnMouseUpAtGroundPosition"}}})
    {
        SCOPED_TRACE(c.path);
        g_reports.clear();
        HSQUIRRELVM vm = scripts.CreateVM();
        // A fresh machine for each file, so a function defined by one script cannot stand in for
        // one that is missing in the next.
        ASSERT_TRUE(scripts.ExecFile(vm, Shipped(c.path).c_str()));
        for (const char* function : c.functions)
        {
            EXPECT_TRUE(scripts.FunctionExists(vm, function)) << function;
        }
        scripts.ReleaseVM(vm);
        // The message is built only when the check fails, that is when there is a first report, so
        // the index is not used on an empty list.
        EXPECT_TRUE(g_reports.empty()) << g_reports[0];
    }
    // A script brush from the game runs a whole stroke without a report.
    g_reports.clear();
    for (int kind = 0; kind < 3; ++kind)
    {
        editor.RunScriptBrush("scripts/script-brushes/raise-ground.nut", kind, 100, 100);
    }
    EXPECT_TRUE(g_reports.empty()) << g_reports[0];
}

namespace
{
// Builds a pointer event from zeroed fields. The widths must match what the editor reads back: 32
// bits for the position and 16 for the button.
cv_event_t Pointer(uint32_t type, int x, int y, uint16_t button)
{
    cv_event_t event{};
    event.type = type;
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_X, x);
    CV_EventSet<int32_t>(&event, CV_EVENT_AT_POINTER_Y, y);
    CV_EventSet<uint16_t>(&event, CV_EVENT_AT_POINTER_BUTTON, button);
    return event;
}

// The editor's brush tabs with their palettes, left as the other tests expect them.
class EditorBrushTabsTest : public EditorBrushScriptsTest
{
  protected:
    void TearDown() override
    {
        // Key states, palettes and the current tab outlive the test. They are put back here so
        // that this also happens when an assertion ends a test with a key still held.
        for (int key : {16, 17, 510})
        {
            CV_Core_SetKeyState(key, 0);
        }
        editor.paletteSet.groundTile.ClearItems();
        editor.paletteSet.scriptBrush.ClearItems();
        editor.currentTab.Assign("");
        EditorBrushScriptsTest::TearDown();
    }
    bool Send(uint32_t type, int x, int y, uint16_t button = 0)
    {
        cv_event_t event = Pointer(type, x, y, button);
        return editor.OnInputEvent(&event);
    }
    // Takes the same way from screen to cell as the stage does, so the tests need not know where
    // the view puts the cells.
    void CellUnder(int x, int y, int* column, int* row)
    {
        Vector3 ground = stage.ScreenToGroundPosition((float)x, (float)y);
        stage.GetCellIndexAtPosition(ground.x, ground.y, column, row);
    }
};
} // namespace

TEST_F(EditorBrushTabsTest, TheGroundTabPaintsUnderThePointerAndShiftSetsTheSpan)
{
    ASSERT_TRUE(brush().SetScript(Write("scripts/ground-tile-brushes/count.nut", kCountingBrush).c_str()));
    EditorGroundTilePalette& palette = editor.paletteSet.groundTile;
    palette.ClearItems();
    // Entry 0 holds no type and entry 1 is grass, hence the selected index of 1.
    palette.AddItem(nullptr);
    palette.AddItem(grass);
    palette.selectedIndex = 1;
    editor.currentTab.Assign("Ground");
    editor.SetGroundTileBrushMode("Paint");
    int column = 0, row = 0;
    CellUnder(300, 200, &column, &row);

    EXPECT_TRUE(Send(CV_EVENT_POINTER_PRESSED, 300, 200, EDITOR_KEY_MOUSE_LEFT));
    EXPECT_EQ(stage.GetCell(column, row)->tileType, grass);
    EXPECT_EQ(RootInteger("calls"), 1);
    EXPECT_TRUE(Send(CV_EVENT_POINTER_MOVED, 300, 200)) << "the tab takes moves without the button too";
    EXPECT_EQ(RootInteger("calls"), 1);
    // Whether the button is held is read from the key state and not from the move event. The move
    // before this had no held button and left the count at 1.
    CV_Core_SetKeyState(EDITOR_KEY_MOUSE_LEFT, 1);
    Send(CV_EVENT_POINTER_MOVED, 300, 200);
    // The pointer has not left the cell and the script runs all the same; a move is not skipped
    // because its cell is already painted.
    EXPECT_EQ(RootInteger("calls"), 2) << "a stroke paints on every move";
    CV_Core_SetKeyState(EDITOR_KEY_MOUSE_LEFT, 0);
    uint32_t pushes = editor.undoStack.GetPushCount();
    Send(CV_EVENT_POINTER_RELEASED, 300, 200, EDITOR_KEY_MOUSE_LEFT);
    EXPECT_EQ(editor.undoStack.GetPushCount(), pushes + 1) << "the release records the stroke";

    // A SHIFT drag sets the span from the ground distance and paints nothing.
    CV_Core_SetKeyState(EDITOR_KEY_SHIFT, 1);
    Vector3 from = stage.ScreenToGroundPosition(300, 200);
    Vector3 to = stage.ScreenToGroundPosition(420, 260);
    Send(CV_EVENT_POINTER_PRESSED, 300, 200, EDITOR_KEY_MOUSE_LEFT);
    Send(CV_EVENT_POINTER_MOVED, 420, 260);
    // The expected spans come from the ground positions of both ends, since a distance on the
    // screen is not the same distance on the ground.
    EXPECT_EQ(brush().GetSpanX(), EditorBrushes::SpanFromDrag(from.x, to.x));
    EXPECT_EQ(brush().GetSpanY(), EditorBrushes::SpanFromDrag(from.y, to.y));
    EXPECT_EQ(RootInteger("calls"), 2);
    cv_event_t wheel{};
    wheel.type = CV_EVENT_MOUSE_WHEEL;
    CV_EventSet<int16_t>(&wheel, CV_EVENT_AT_WHEEL_DELTA, 120);
    SetBox("GroundTileBrush_span_x", "1");
    SetBox("GroundTileBrush_span_y", "4");
    // One notch of the wheel with SHIFT held adds one to both spans: 1 becomes 2 and 4 becomes 5.
    EXPECT_TRUE(editor.OnInputEvent(&wheel));
    EXPECT_EQ(brush().GetSpanX(), 2);
    EXPECT_EQ(brush().GetSpanY(), 5);
    // Let go before the next press, which would otherwise begin another span drag instead of
    // filling.
    CV_Core_SetKeyState(EDITOR_KEY_SHIFT, 0);

    // Fill without a palette selection erases the region under the pointer.
    palette.selectedIndex = 7;
    editor.SetGroundTileBrushMode("Fill");
    Send(CV_EVENT_POINTER_PRESSED, 300, 200, EDITOR_KEY_MOUSE_LEFT);
    EXPECT_EQ(stage.GetCell(column, row)->tileType, nullptr);
}

TEST_F(EditorBrushTabsTest, TheScriptingTabRunsTheSelectedBrush)
{
    std::string script =
        Write("scripts/script-brushes/mark.nut",
              "function OnMouseDownAtGroundPosition(x, y) { Stage_SetGroundTile(0, 0, \"grass\", 0.0, "
              "1.0); }\n"
              "function OnMouseUpAtGroundPosition(x, y) { Stage_SetGroundTile(1, 0, \"sand\", 0.0, "
              "1.0); }\n");
    editor.currentTab.Assign("Scripting");
    // The tab takes the press even when it has no brush to run, and the stage stays untouched.
    EXPECT_TRUE(Send(CV_EVENT_POINTER_PRESSED, 300, 200, EDITOR_KEY_MOUSE_LEFT)) << "no brush selected";
    EXPECT_EQ(stage.GetCell(0, 0)->tileType, nullptr);
    editor.paletteSet.scriptBrush.ClearItems();
    editor.paletteSet.scriptBrush.AddBrush(script.c_str());
    editor.paletteSet.scriptBrush.selectedIndex = 0;
    Send(CV_EVENT_POINTER_PRESSED, 300, 200, EDITOR_KEY_MOUSE_LEFT);
    EXPECT_EQ(stage.GetCell(0, 0)->tileType, grass);
    // Counted after the press, which pushes for itself, so the two pushes expected below belong to
    // the release alone.
    uint32_t pushes = editor.undoStack.GetPushCount();
    Send(CV_EVENT_POINTER_RELEASED, 300, 200, EDITOR_KEY_MOUSE_LEFT);
    EXPECT_EQ(stage.GetCell(1, 0)->tileType, sand);
    // The brush's push before its end (a script failing half way is undone whole) and the release's push
    // after it (the top of the stack holds the finished stroke).
    EXPECT_EQ(editor.undoStack.GetPushCount(), pushes + 2);
}

TEST_F(EditorBrushTabsTest, AWallBrushScriptGetsTheCellHalfACellOnInAFreshMachine)
{
    // Each event runs the file again: a counter in the script never passes 1.
    std::string script =
        Write("scripts/wall-tile-brushes/brush-mark.nut",
              "count <- 0;\n"
              "function SetWallTile(column, row) { count++; Stage_SetGroundTile(column, row, count == 1 "
              "? \"grass\" : \"sand\", 0.0, 1.0); }\n");
    EditorWallTilePalette& walls = editor.paletteSet.wallTile;
    walls.ClearItems();
    walls.AddTile("", script.c_str());
    walls.selectedIndex = 0;
    Vector3 ground = stage.ScreenToGroundPosition(300, 200);
    int column = 0, row = 0;
    // Cells are 60 wide, so 30 is half a cell on both axes. The wall brush looks up its cell from
    // this shifted point, not from the one right under the pointer.
    stage.GetCellIndexAtPosition(ground.x + 30.0f, ground.y + 30.0f, &column, &row);
    int machines = GetSquirrelManager().GetLiveVMCount();
    cv_event_t press = Pointer(CV_EVENT_POINTER_PRESSED, 300, 200, EDITOR_KEY_MOUSE_LEFT);
    // The wall handler is called directly, so no tab has to be chosen for this.
    EXPECT_TRUE(editor.HandleWallInput(&stage, &press));
    EXPECT_EQ(stage.GetCell(column, row)->tileType, grass);
    CV_Core_SetKeyState(EDITOR_KEY_MOUSE_LEFT, 1);
    // Takes the grass away so that the second run can be seen. Grass again means the counter
    // started from 0; a machine kept from the press would have reached 2 and painted sand.
    stage.GetCell(column, row)->tileType = nullptr;
    cv_event_t move = Pointer(CV_EVENT_POINTER_MOVED, 300, 200, 0);
    EXPECT_TRUE(editor.HandleWallInput(&stage, &move));
    EXPECT_EQ(stage.GetCell(column, row)->tileType, grass) << "the script kept no state";
    EXPECT_EQ(GetSquirrelManager().GetLiveVMCount(), machines);
    // TearDown empties the ground and script palettes but not this one.
    walls.ClearItems();
}

TEST_F(EditorBrushScriptsTest, BrushButtonsAndTheFilePickerLoadTheScriptInANewMachine)
{
    Write("scripts/ground-tile-brushes/stripes.nut", kCountingBrush);
    // Leaves a script in the brush whose variable must disappear when the next script is loaded.
    brush().SetScript(Write("scripts/ground-tile-brushes/old.nut", "old <- 1;\n").c_str());
    UIComp button;
    // The button's name carries the script: of "stripes_wide" after the prefix, the part up to the
    // next underscore is used, which gives stripes.nut.
    button.name.Assign("SetGroundTileBrush_stripes_wide");
    editor.OnClick(&button);
    EXPECT_STREQ(brush().scriptPath.CStr(), "scripts/ground-tile-brushes/stripes.nut")
        << "the first word only";
    // 0 and not -1: the new script has run and set its counter, and no cell has been painted with
    // it yet.
    EXPECT_EQ(RootInteger("calls"), 0);
    EXPECT_EQ(RootInteger("old"), -1) << "the old script's state went with its machine";

    // The file picker's answer arrives as a screen message carrying the path, and goes through the
    // same change of machine as the button.
    editor.OnScreenMessage("FilePickerBrushScript", "scripts/ground-tile-brushes/old.nut");
    EXPECT_STREQ(brush().scriptPath.CStr(), "scripts/ground-tile-brushes/old.nut");
    EXPECT_EQ(RootInteger("old"), 1);
    EXPECT_EQ(RootInteger("calls"), -1);
}
