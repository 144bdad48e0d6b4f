// The ground, wall and script brushes of the Ground, Walls and Scripting tabs, run through Squirrel.
#include <cstdlib>
#include <cstring>

#include "cv/Core.h"
#include "cv/Input.h"
#include "framework/screens/ScreenManager.h"
#include "scripting/SquirrelManager.h"
#include "stage_editor/EditorBrushes.h"
#include "stage_editor/ScreenStageEditor.h"
#include "ui/UISet.h"
#include "world/GroundTileType.h"
#include "world/Stage.h"

namespace
{
bool Is(const char* a, const char* b)
{
    return a != nullptr && strcmp(a, b) == 0;
}

// Truncated toward zero; points near the horizon lie far out, beyond what an int holds.
int Truncate(float value)
{
    // Written as a negated comparison so that NaN lands here too and gives 0. Converting a float
    // outside the int range is undefined in C++, hence the limits on both sides.
    if (!(value > -2.0e9f))
    {
        return value != value ? 0 : -2000000000;
    }
    return value < 2.0e9f ? (int)value : 2000000000;
}

bool KeyHeld(int key)
{
    return CV_Core_GetKeyState(key) != 0;
}

HSQUIRRELVM AsVM(void* vm)
{
    return static_cast<HSQUIRRELVM>(vm);
}

// A whole number from an edit box of the screen; the fallback when the box is missing or empty.
int BoxInteger(Screen* screen, const char* name, int fallback)
{
    // The fallback covers only a missing or empty box. Text that does not start with a number
    // reads as 0 through atoi, which Paint then refuses as a span.
    UIComp* box = screen != nullptr && screen->uiSet != nullptr ? screen->GetComp(name) : nullptr;
    String text = box != nullptr ? ScreenManager::GetCompText(box) : String();
    return text.IsEmpty() ? fallback : atoi(text.CStr());
}

// Carries the brush and the stage through the untyped user pointer of FloodFill. It lives on the
// stack of Fill, which is enough because the callbacks run before FloodFill returns.
struct FillContext
{
    GroundTileBrush* brush;
    Stage* stage;
};

void ApplyFromFill(void* user, int column, int row, GroundTileType* type)
{
    FillContext* context = static_cast<FillContext*>(user);
    context->brush->ApplyToCell(context->stage, column, row, type);
}

// The root-table integer a script brush reads its size from.
void SetRootInteger(HSQUIRRELVM vm, const char* name, int value)
{
    // The slot call takes the name and the value off the stack but leaves the root table, so the
    // saved top is restored to keep the stack balanced. Index -3 is the table, lying below the
    // name and the value.
    SQInteger top = sq_gettop(vm);
    sq_pushroottable(vm);
    sq_pushstring(vm, name, -1);
    sq_pushinteger(vm, value);
    sq_newslot(vm, -3, SQFalse);
    sq_settop(vm, top);
}

// Call this for pointer events only; both input handlers check the event type before they rely on
// the result.
Vector3 PointerGround(Stage* stage, cv_event_t* event)
{
    float x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    float y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    return stage->ScreenToGroundPosition(x, y);
}

bool IsPointerEvent(const cv_event_t* event)
{
    return event->type == CV_EVENT_POINTER_MOVED || event->type == CV_EVENT_POINTER_PRESSED ||
           event->type == CV_EVENT_POINTER_RELEASED;
}

bool IsLeftPress(cv_event_t* event)
{
    return event->type == CV_EVENT_POINTER_PRESSED &&
           CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON) == EDITOR_KEY_MOUSE_LEFT;
}
} // namespace

// Release runs first because storing the new VM overwrites the old handle. The VM then stays with
// the brush, so what the script sets up at load is still there for later SetGroundTile calls. On
// failure the result is false, but the path and any VM that was created stay set.
bool GroundTileBrush::SetScript(const char* path)
{
    Release();
    scriptPath.Assign(path != nullptr ? path : "");
    vm = GetSquirrelManager().CreateVM();
    return vm != nullptr && GetSquirrelManager().ExecFile(AsVM(vm), scriptPath.CStr());
}

// The edit boxes are the only store of the spans: SetSpans writes them and each paint reads them
// again. A missing or empty box counts as a span of 1.
int GroundTileBrush::GetSpanX() const
{
    return BoxInteger(screen, "GroundTileBrush_span_x", 1);
}

int GroundTileBrush::GetSpanY() const
{
    return BoxInteger(screen, "GroundTileBrush_span_y", 1);
}

void GroundTileBrush::SetSpans(int spanX, int spanY)
{
    if (screen != nullptr && screen->uiSet != nullptr)
    {
        ScreenManager::SetCompText(screen->GetComp("GroundTileBrush_span_x"), "%d", spanX);
        ScreenManager::SetCompText(screen->GetComp("GroundTileBrush_span_y"), "%d", spanY);
    }
}

// Lets the script decide how a cell changes. For a null type the script's RemoveGroundTile is used
// if it has one; otherwise the tile is cleared directly, after a bounds check. The script may
// leave the cell as it was, so FloodFill looks at the tile again after each call.
void GroundTileBrush::ApplyToCell(Stage* stage, int column, int row, GroundTileType* type)
{
    SquirrelManager& scripts = GetSquirrelManager();
    if (type != nullptr)
    {
        scripts.CallFunctionWithIntegersAndString(AsVM(vm), "SetGroundTile", column, row, type->id.CStr());
    }
    else if (scripts.FunctionExists(AsVM(vm), "RemoveGroundTile"))
    {
        scripts.CallFunctionWithIntegers(AsVM(vm), "RemoveGroundTile", column, row);
    }
    else if (stage != nullptr && stage->HasCells() && !stage->IsCellOutOfBounds(column, row))
    {
        stage->GetCell(column, row)->tileType = nullptr;
    }
}

int GroundTileBrush::Paint(Stage* stage, float groundX, float groundY, bool snap, GroundTileType* type,
                           bool eraser)
{
    if (stage == nullptr || !stage->HasCells())
    {
        return 0;
    }
    // A number typed into a box could keep the editor painting for hours; the drag and the wheel never
    // go beyond this either.
    int spanX = GetSpanX();
    int spanY = GetSpanY();
    if (spanX < 1 || spanY < 1)
    {
        return 0;
    }
    spanX = spanX > EditorBrushes::kMaxSpan ? EditorBrushes::kMaxSpan : spanX;
    spanY = spanY > EditorBrushes::kMaxSpan ? EditorBrushes::kMaxSpan : spanY;
    int cellSize = stage->GetCellSize();
    // Without snapping, the footprint starts at the pointer and extends from there toward larger x
    // and y; it is not centred on the pointer.
    float x0 = EditorBrushes::FootprintStart(groundX, cellSize, spanX, snap);
    float y0 = EditorBrushes::FootprintStart(groundY, cellSize, spanY, snap);
    int painted = 0;
    for (int j = 0; j < spanY; ++j)
    {
        for (int i = 0; i < spanX; ++i)
        {
            int column = 0;
            int row = 0;
            stage->GetCellIndexAtPosition(x0 + EditorBrushes::kStandardCellSize * (float)i,
                                          y0 + EditorBrushes::kStandardCellSize * (float)j, &column, &row);
            if (eraser)
            {
                // Erasing bypasses the script and also resets angle, scale and colour, so a tile
                // painted here later does not inherit the old look.
                StageCellTile* cell = stage->GetCell(column, row);
                cell->tileType = nullptr;
                cell->angle = 0.0f;
                cell->scale = 1.0f;
                cell->color = Color{1.0f, 1.0f, 1.0f, 1.0f};
            }
            else
            {
                GetSquirrelManager().CallFunctionWithIntegersAndString(
                    AsVM(vm), "SetGroundTile", column, row, type != nullptr ? type->id.CStr() : "");
            }
            ++painted;
        }
    }
    return painted;
}

// Fills the connected area around the ground point and returns how many cells were applied. The
// point becomes a cell index by division: with cells of 100, x 250 gives column 2. The check on
// the cell size keeps that division from being by zero.
int GroundTileBrush::Fill(Stage* stage, float groundX, float groundY, GroundTileType* type)
{
    if (stage == nullptr || !stage->HasCells() || stage->GetCellSize() <= 0)
    {
        return 0;
    }
    int cellSize = stage->GetCellSize();
    FillContext context{this, stage};
    return EditorBrushes::FloodFill(stage, Truncate(groundX / (float)cellSize),
                                    Truncate(groundY / (float)cellSize), type, &ApplyFromFill, &context);
}

// Resizes the brush with SHIFT held, by dragging or by the wheel. True means the event is used up
// and must not paint. Wheel events are used up even without SHIFT, though the spans then stay as
// they are.
bool GroundTileBrush::HandleSpanInput(cv_event_t* event, const Vector3& ground)
{
    bool shift = KeyHeld(EDITOR_KEY_SHIFT);
    if (IsPointerEvent(event))
    {
        if (!shift)
        {
            // Letting go of SHIFT in mid-drag ends the drag at the next pointer event, and that
            // event may paint again.
            spanDragActive = false;
            return false;
        }
        if (event->type == CV_EVENT_POINTER_PRESSED && !spanDragActive)
        {
            spanDragActive = true;
            spanDragStart[0] = ground.x;
            spanDragStart[1] = ground.y;
        }
        if (event->type == CV_EVENT_POINTER_RELEASED)
        {
            spanDragActive = false;
            return true;
        }
        // SHIFT is held but no drag has begun, so the movement is swallowed rather than painted.
        if (!spanDragActive)
        {
            return true;
        }
        SetSpans(EditorBrushes::SpanFromDrag(spanDragStart[0], ground.x),
                 EditorBrushes::SpanFromDrag(spanDragStart[1], ground.y));
        return true;
    }
    if (event->type == CV_EVENT_MOUSE_WHEEL)
    {
        if (shift)
        {
            int16_t delta = CV_EventGet<int16_t>(event, CV_EVENT_AT_WHEEL_DELTA);
            SetSpans(EditorBrushes::SpanFromWheel(GetSpanX(), delta),
                     EditorBrushes::SpanFromWheel(GetSpanY(), delta));
        }
        return true;
    }
    return false;
}

bool ScreenStageEditor::HandleGroundInput(Stage* stage, cv_event_t* event)
{
    if (stage == nullptr || event == nullptr)
    {
        return true;
    }
    groundTileBrush.screen = this;
    Vector3 ground = IsPointerEvent(event) ? PointerGround(stage, event) : Vector3{};
    // The span input goes first, before the side panel test, so a resize drag that ends over the
    // panel still sees its release and stops.
    if (groundTileBrush.HandleSpanInput(event, ground) || !IsPointerEvent(event) || IsOverSidePanel())
    {
        return true;
    }
    EditorGroundTilePalette& palette = paletteSet.groundTile;
    auto* entry = palette.GetSelectedItem();
    if (Is(groundTileBrushMode.CStr(), "Paint"))
    {
        // A press paints once and every move with the left button held paints again, which makes a
        // stroke. A selected entry without a type acts as the eraser; with no entry selected
        // nothing is painted.
        bool stroke = event->type == CV_EVENT_POINTER_MOVED && KeyHeld(EDITOR_KEY_MOUSE_LEFT);
        if ((IsLeftPress(event) || stroke) && entry != nullptr &&
            groundTileBrush.Paint(stage, ground.x, ground.y, KeyHeld(EDITOR_KEY_CONTROL), entry->item,
                                  entry->item == nullptr) > 0)
        {
            // Baked once after the whole footprint has changed, and not at all when Paint reports
            // no cells.
            stage->BakeGroundDecals();
        }
    }
    else if (Is(groundTileBrushMode.CStr(), "Fill") && IsLeftPress(event))
    {
        groundTileBrush.Fill(stage, ground.x, ground.y, entry != nullptr ? entry->item : nullptr);
        stage->BakeGroundDecals();
    }
    return true;
}

// Runs one step of a script brush: kind 0 is a press, 1 a move and 2 a release, matching the order
// of the callback names. Each call loads the script into a VM of its own and releases it
// afterwards, so script variables do not survive from the press to the moves that follow.
void ScreenStageEditor::RunScriptBrush(const char* script, int kind, int x, int y)
{
    static const char* const kCallbacks[] = {"OnMouseDownAtGroundPosition", "OnMouseMoveAtGroundPosition",
                                             "OnMouseUpAtGroundPosition"};
    if (script == nullptr || kind < 0 || kind > 2)
    {
        return;
    }
    SquirrelManager& scripts = GetSquirrelManager();
    HSQUIRRELVM vm = scripts.CreateVM();
    if (vm == nullptr)
    {
        return;
    }
    scripts.ExecFile(vm, script);
    // Set after the script has run, so the box's value replaces one the script assigns itself; the
    // script's top-level code cannot read it yet, only the callback can.
    SetRootInteger(vm, "BRUSH_RADIUS", BoxInteger(this, "ScriptBrush_radius", 10));
    // Both ends of a stroke are undo points, so a script that fails half way can be undone whole.
    if (kind != 1)
    {
        PushUndoPoint();
    }
    scripts.CallFunctionWithIntegers(vm, kCallbacks[kind], x, y);
    scripts.ReleaseVM(vm);
}

bool ScreenStageEditor::HandleScriptBrushInput(Stage* stage, cv_event_t* event)
{
    if (stage == nullptr || event == nullptr)
    {
        return true;
    }
    int kind = event->type == CV_EVENT_POINTER_PRESSED                                   ? 0
               : event->type == CV_EVENT_POINTER_RELEASED                                ? 2
               : event->type == CV_EVENT_POINTER_MOVED && KeyHeld(EDITOR_KEY_MOUSE_LEFT) ? 1
                                                                                         : -1;
    auto* entry = paletteSet.scriptBrush.GetSelectedItem();
    // A move without the left button has kind -1 and ends here, before the pointer is projected or
    // a VM is created.
    if (kind < 0 || IsOverSidePanel() || entry == nullptr)
    {
        return true;
    }
    Vector3 ground = PointerGround(stage, event);
    RunScriptBrush(entry->item.script.CStr(), kind, Truncate(ground.x), Truncate(ground.y));
    return true;
}
