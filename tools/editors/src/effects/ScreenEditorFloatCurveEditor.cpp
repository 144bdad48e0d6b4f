/*
 * Edits a float curve as a graph of nodes and sends it back as text to the screen that asked for
 * it. Open parses the text and divides the values by a shared multiplier, so that nodes hold 0 to
 * 1 for the graph; selecting, saving and labelling multiply again to get real values. Pointer
 * events go through GraphPress and DragTo to change the nodes, and Draw paints them. Presets are
 * loaded in OnEnter, keep real values and a thumbnail each, and are released in OnLeave.
 */
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cv/BitmapTable.h"
#include "cv/Core.h"
#include "cv/DataManager.h"
#include "cv/File.h"
#include "cv/Font.h"
#include "cv/HighLevelRenderer.h"
#include "cv/Input.h"
#include "cv/MathUtil.h"
#include "editors/content/ContentEditorsCommon.h"
#include "editors/effects/EffectEditors.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIComp.h"
#include "ui/UICompListbox.h"

namespace
{
// The database that holds the presets; OnEnter reads its "curves" array and SavePreset writes to
// it.
const char* const kPresetFile = "editor/preset_curves.xml";
const float kOrange[3] = {1.0f, 0.5647059f, 0.0f};

// Rounds to the nearest tenth by adding a half before cutting: 0.26 becomes 2.6, then 3.1, then 3,
// and gives 0.3. Values below zero would round differently, but DragTo clamps to 0 to 1 first.
float SnapTenth(float value)
{
    return truncf(value * 10.0f + 0.5f) * 0.1f;
}

// Accepts letters, digits and underscores, and refuses null or empty. SavePreset uses the name as
// a node id in the presets file.
bool IsPresetName(const char* name)
{
    if (name == nullptr || name[0] == 0)
    {
        return false;
    }
    for (const char* c = name; *c != 0; ++c)
    {
        // The cast matters: isalnum has undefined behaviour for a negative char, which a non-ASCII
        // byte can be.
        if (!isalnum((unsigned char)*c) && *c != '_')
        {
            return false;
        }
    }
    return true;
}

// This and the next three helpers exist because the renderer takes its arguments by pointer; by
// passing values, callers can use literals and expressions.
void SetColor(float r, float g, float b)
{
    CV_Graphics_SetColor(&r, &g, &b);
}

void SetAlpha(float a)
{
    CV_Graphics_SetAlpha(&a);
}

void Line(float x0, float y0, float x1, float y1)
{
    CV_Graphics_DrawLine(&x0, &y0, &x1, &y1);
}

void Rect(float x, float y, float w, float h)
{
    CV_Graphics_DrawRect(&x, &y, &w, &h);
}
} // namespace

// Reads "t,v" pairs split by semicolons: "0,1;0.5,2;1,0" gives three nodes. The old nodes are
// dropped first, so null or empty text leaves an empty list. The order is kept as written, without
// sorting by t.
void FloatCurve_ParseText(const char* text, Array<FloatCurveNode>* nodes)
{
    nodes->Free();
    if (text == nullptr)
    {
        return;
    }
    const char* item = text;
    while (*item != 0)
    {
        const char* end = strchr(item, ';');
        size_t length = end != nullptr ? (size_t)(end - item) : strlen(item);
        // Empty pieces, as in "0,1;;1,0" or after a closing semicolon, add no node.
        if (length > 0)
        {
            String part;
            part.Assign(item, (int)length);
            const char* comma = strchr(part.CStr(), ',');
            FloatCurveNode node;
            // atof stops at the comma, so the whole piece can be passed for t. A piece without a
            // comma gets the value 0.
            node.t = (float)atof(part.CStr());
            node.v = comma != nullptr ? (float)atof(comma + 1) : 0.0f;
            nodes->Add(node);
        }
        if (end == nullptr)
        {
            break;
        }
        item = end + 1;
    }
}

// The inverse of FloatCurve_ParseText. Nodes (0, 0.5) and (1, 1) with a multiplier of 3 give
// "0,1.5;1,3".
String FloatCurve_FormatText(const Array<FloatCurveNode>& nodes, float multiplier)
{
    String text;
    for (int i = 0; i < nodes.Count(); ++i)
    {
        // The particle file's own form: an open and Select leaves the values as they were.
        String item = String::Format("%s%g,%g", i > 0 ? ";" : "", (double)nodes[i].t,
                                     (double)(nodes[i].v * multiplier));
        text.Append(item.CStr());
    }
    return text;
}

// Finds the whole number that the graph's top stands for. Values 0.5 and 2.3 give 3, so 2.3 is
// kept as about 0.77. The search starts from 1, so curves that stay below 1 and empty curves give
// 1, and dividing by the result is never a division by zero.
float FloatCurve_MultiplierFor(const Array<FloatCurveNode>& nodes)
{
    float multiplier = 1.0f;
    for (const FloatCurveNode& node : nodes)
    {
        if (node.v > multiplier)
        {
            multiplier = node.v;
        }
    }
    return ceilf(multiplier);
}

ScreenEditorFloatCurveEditor::ScreenEditorFloatCurveEditor()
{
    SetName("EditorFloatCurveEditor");
}

ScreenEditorFloatCurveEditor::~ScreenEditorFloatCurveEditor()
{
    FreePresets();
}

bool ScreenEditorFloatCurveEditor::Preload()
{
    Editor_PreloadScreen(this);
    press = EditorDoublePress();
    multiplier = 1.0f;
    return true;
}

// Prepares the whole state before the screen is pushed. The reply screen is kept as a plain
// pointer and is used when Select sends the result, so it has to live at least until then.
void ScreenEditorFloatCurveEditor::Open(const char* title, Screen* replyScreen, const char* replyKey,
                                        const char* curveText, bool limitedCurve)
{
    // Must come first: Preload sets the multiplier to 1, and the component lookups below need the
    // screen's components.
    Screen::EnsurePreloaded(this);
    UICompListbox* list = uiSet != nullptr ? GetComp<UICompListbox>("Values") : nullptr;
    if (list != nullptr)
    {
        list->ClearSelection();
    }
    // With -1 remembered, a click on any line loads its preset, even the line that was chosen the
    // last time the editor was open.
    last_selected_line = -1;
    ContentEditor_SetText(this, "Title", "%s", title != nullptr ? title : "");
    reply_screen = replyScreen;
    reply_key.Assign(replyKey != nullptr ? replyKey : "");
    UIComp* scaleEdit = uiSet != nullptr ? GetComp("scale_edit") : nullptr;
    if (scaleEdit != nullptr)
    {
        scaleEdit->SetVisible(!limitedCurve);
    }
    limited = limitedCurve;
    FloatCurve_ParseText(curveText, &nodes);
    // Taken from the real values, before the loop below scales them down.
    multiplier = FloatCurve_MultiplierFor(nodes);
    for (FloatCurveNode& node : nodes)
    {
        node.v /= multiplier;
    }
    dragged_node = -1;
    GetScreenManager().PushScreen(this, 0);
}

// The screen is found by the name its constructor sets. Nothing opens if that screen is not
// registered or is of another type.
void Editors_OpenFloatCurveEditor(const char* title, Screen* replyScreen, const char* replyKey,
                                  const char* curveText, bool limitedCurve)
{
    ScreenEditorFloatCurveEditor* editor =
        dynamic_cast<ScreenEditorFloatCurveEditor*>(Screen::FindScreen("EditorFloatCurveEditor"));
    if (editor != nullptr)
    {
        editor->Open(title, replyScreen, replyKey, curveText, limitedCurve);
    }
}

// Each thumbnail belongs to its preset record and is released here before the array drops the
// pointers. Calling it again on an empty array does nothing, so OnLeave and the destructor can
// both do so.
void ScreenEditorFloatCurveEditor::FreePresets()
{
    for (FloatCurvePreset& preset : presets)
    {
        if (preset.thumbnail != nullptr)
        {
            CV_Graphics_ReleaseBitmap(preset.thumbnail);
            preset.thumbnail = nullptr;
        }
    }
    presets.Free();
}

// Draws the preset into a 52 by 42 bitmap owned by the record. If the bitmap cannot be created the
// thumbnail stays null, and the preset is still listed.
void ScreenEditorFloatCurveEditor::MakeThumbnail(FloatCurvePreset& preset)
{
    cv_bitmap_desc_t desc{};
    desc.format = 8;
    desc.type = CV_TEXTURE_TYPE_2D;
    desc.mip_levels = 1;
    desc.width = 52;
    desc.height = 42;
    desc.depth = 1;
    desc.render_target = 1;
    preset.thumbnail = CV_Graphics_CreateBitmap(preset.name.CStr(), &desc);
    if (preset.thumbnail == nullptr)
    {
        return;
    }
    CV_Graphics_PushRenderTarget(preset.thumbnail);
    CV_Graphics_ClearRGB(0.225f, 0.225f, 0.225f);
    SetColor(kOrange[0], kOrange[1], kOrange[2]);
    for (int i = 1; i < preset.nodes.Count(); ++i)
    {
        // Stored real values: values above 1 leave the picture.
        float x0 = 1.0f + 50.0f * preset.nodes[i - 1].t, y0 = 41.0f - 40.0f * preset.nodes[i - 1].v;
        // The curve fills 50 by 40 pixels inside a one-pixel margin, with y turned over because it
        // grows downwards. A node at t=0.5, v=0.25 lands on x = 1 + 25 = 26, y = 41 - 10 = 31.
        float x1 = 1.0f + 50.0f * preset.nodes[i].t, y1 = 41.0f - 40.0f * preset.nodes[i].v;
        Line(x0, y0, x1, y1);
        // The segment is drawn twice more, one pixel to the right and one down, to make the line
        // thicker.
        Line(x0 + 1.0f, y0, x1 + 1.0f, y1);
        Line(x0, y0 + 1.0f, x1, y1 + 1.0f);
    }
    HighLevelRenderer::PopRenderTargets();
}

// Replaces all preset records with those of preset_array; a null array leaves the list empty.
void ScreenEditorFloatCurveEditor::RebuildPresets()
{
    FreePresets();
    if (preset_array == nullptr)
    {
        return;
    }
    for (int i = 0; i < preset_array->GetNumberOfNodes(); ++i)
    {
        const DMNode* node = preset_array->GetNodeByIndex(i);
        if (node == nullptr || node->GetId() == nullptr)
        {
            continue;
        }
        FloatCurvePreset preset;
        preset.name.Assign(node->GetId());
        // Nodes are stored as numbered keys t0, v0, t1, v1 and so on, without a count. Reading
        // ends at the first missing key, so a gap hides whatever follows it.
        for (int k = 0;; ++k)
        {
            const char* t = node->GetValue(String::Format("t%d", k).CStr());
            const char* v = node->GetValue(String::Format("v%d", k).CStr());
            if (t == nullptr || v == nullptr)
            {
                break;
            }
            preset.nodes.Add(FloatCurveNode{(float)atof(t), (float)atof(v)});
        }
        presets.Add(preset);
        // The thumbnail is made on the stored element, not on the local copy, so that the bitmap
        // pointer ends up in the record that FreePresets releases.
        MakeThumbnail(presets[presets.Count() - 1]);
    }
}

const FloatCurvePreset* ScreenEditorFloatCurveEditor::GetListedPreset(int line) const
{
    if (line < 0)
    {
        return nullptr;
    }
    int shown = 0;
    for (const FloatCurvePreset& preset : presets)
    {
        if (Editor_MatchesFilter(preset.name.CStr(), filter.CStr()))
        {
            if (shown == line)
            {
                return &preset;
            }
            ++shown;
        }
    }
    return nullptr;
}

// Shows the presets that pass the filter. It must run again whenever the presets or the filter
// change, since lines are matched to presets by position.
void ScreenEditorFloatCurveEditor::FillList()
{
    UICompListbox* list = uiSet != nullptr ? GetComp<UICompListbox>("Values") : nullptr;
    if (list == nullptr)
    {
        return;
    }
    list->RemoveAllLines();
    for (const FloatCurvePreset& preset : presets)
    {
        if (Editor_MatchesFilter(preset.name.CStr(), filter.CStr()))
        {
            list->AddLine(preset.thumbnail, "%s", preset.name.CStr());
        }
    }
    list->ScrollToSelectedLine();
}

void ScreenEditorFloatCurveEditor::OnEnter()
{
    preset_array = DataManager::GetFrameworkInstance()->GetArray(kPresetFile, "curves");
    dragged_node = -1;
    // The stored filter and its box are emptied together, before the list is filled, so each visit
    // starts with all presets shown.
    filter.Assign("");
    ContentEditor_SetText(this, "Filter", "%s", "");
    RebuildPresets();
    FillList();
}

void ScreenEditorFloatCurveEditor::OnLeave()
{
    FreePresets();
}

void ScreenEditorFloatCurveEditor::Update(float dt)
{
    if (Editor_UpdateFilterFromBox(uiSet != nullptr ? GetComp("Filter") : nullptr, filter))
    {
        FillList();
    }
    // Undoes the plus button for a limited curve: the multiplier returns to 1 on each update,
    // before the texts below are written from it.
    if (limited)
    {
        multiplier = 1.0f;
    }
    ContentEditor_SetText(this, "value_mul", "%g", (double)multiplier);
    // The value axis reads in real values: the graph's top is the multiplier.
    ContentEditor_SetText(this, "ValueAxisTop", "%g", (double)multiplier);
    ContentEditor_SetText(this, "ValueAxisMiddle", "%g", (double)(multiplier * 0.5f));
    ContentEditor_SetText(this, "ValueAxisBottom", "%g", 0.0);
    press.Tick(dt);
    Editor_UpdateHidesScreensBelow(this);
}

// Shows the message and returns false, so a check can report and leave in a single statement.
bool ScreenEditorFloatCurveEditor::Fail(const char* title, const char* text)
{
    ContentEditors_Requests().showPopup(title, text, nullptr, nullptr, nullptr);
    return false;
}

// Checks the curve, sends it to the reply screen and closes. After a failed check it returns false
// and the editor stays open with its nodes unchanged.
bool ScreenEditorFloatCurveEditor::Select()
{
    if (uiSet == nullptr || GetComp("Values") == nullptr)
    {
        return true;
    }
    if (nodes.Count() < 2)
    {
        return Fail("Invalid curve", "Must have at least 2 nodes.");
    }
    // The first and last nodes are enough to test the range, because inserting and dragging keep
    // the nodes in order of t. This needs the count check above, which rules out an empty list.
    if (nodes[0].t > 0.0f || nodes[nodes.Count() - 1].t < 1.0f)
    {
        return Fail("Invalid curve", "Must start from t=0 and end at t=1.");
    }
    // The text carries real values, so the receiver does not need to know the multiplier.
    String text = FloatCurve_FormatText(nodes, multiplier);
    if (reply_screen != nullptr)
    {
        CV_Core_DeveloperPrint("Sending selection message to screen %s: %s = %s", reply_screen->GetName(),
                               reply_key.CStr(), text.CStr());
        GetScreenManager().SendScreenMessage(reply_screen, reply_key.CStr(), text.CStr());
    }
    else
    {
        CV_Core_DeveloperPrint("Failed sending selection message");
    }
    ContentEditors_Requests().popScreen(this);
    return true;
}

void ScreenEditorFloatCurveEditor::Cancel()
{
    CV_Core_DeveloperPrint("Canceling selection...");
    ContentEditors_Requests().popScreen(this);
}

// Stores the current curve as a new preset, in the file and in the list. All checks on name and
// curve come before the database is touched, so a refused preset changes nothing.
bool ScreenEditorFloatCurveEditor::SavePreset()
{
    String name = ScreenManager::GetCompText(uiSet != nullptr ? GetComp("name") : nullptr);
    if (!IsPresetName(name.CStr()))
    {
        return Fail("Invalid name", "only use letters, numbers and underscores.");
    }
    for (const FloatCurvePreset& preset : presets)
    {
        if (preset.name.Equals(name.CStr()))
        {
            return Fail("Invalid name", "Name already in use.");
        }
    }
    if (nodes.Count() < 2)
    {
        return Fail("Invalid curve", "Must have at least 2 nodes.");
    }
    if (nodes[0].t > 0.0f || nodes[nodes.Count() - 1].t < 1.0f)
    {
        return Fail("Invalid curve", "Must start from t=0 and end at t=1.");
    }
    for (const FloatCurvePreset& preset : presets)
    {
        if (preset.nodes.Count() != nodes.Count())
        {
            continue;
        }
        bool same = true;
        for (int i = 0; i < nodes.Count() && same; ++i)
        {
            // Presets hold real values, so the edited value is multiplied before comparing. The
            // match is exact, and t must agree as well as v.
            same = preset.nodes[i].t == nodes[i].t && preset.nodes[i].v == nodes[i].v * multiplier;
        }
        if (same)
        {
            String text =
                String::Format("Identical curve preset already exists with name: %s", preset.name.CStr());
            return Fail("Duplicate curve", text.CStr());
        }
    }
    // The presets file is written whole: one that cannot be read would lose every preset it holds.
    String path = ContentEditor_SaveTarget(kPresetFile);
    if (!ContentEditor_MayWriteOver("Curve presets file", path.CStr(), false, nullptr))
    {
        return false;
    }
    DataManager* manager = DataManager::GetFrameworkInstance();
    DMDatabase* database = manager->GetDatabase(kPresetFile);
    if (database == nullptr)
    {
        return false;
    }
    // The array is created when the file does not have it yet, as with a first preset.
    DMArray* array = database->GetArray("curves");
    if (array == nullptr)
    {
        array = database->CreateArray("curves");
    }
    DMNode* node = array->GetOrCreateNode(name.CStr());
    FloatCurvePreset preset;
    preset.name = name;
    for (int i = 0; i < nodes.Count(); ++i)
    {
        const float value = nodes[i].v * multiplier;
        node->SetValueFormatted(String::Format("t%d", i).CStr(), "%g", (double)nodes[i].t);
        node->SetValueFormatted(String::Format("v%d", i).CStr(), "%g", (double)value);
        // The record holds what the file now says.
        preset.nodes.Add(FloatCurveNode{(float)atof(node->GetValue(String::Format("t%d", i).CStr())),
                                        (float)atof(node->GetValue(String::Format("v%d", i).CStr()))});
    }
    preset_array = array;
    // Written back where the tools save content files (a writable folder that holds the file, the applied
    // mod, or the content folder with --edit-content), and said on screen either way.
    const bool saved = !path.IsEmpty() && database->Save(path.CStr());
    manager->ReleaseDatabase(database);
    ContentEditor_ReportSave("Curve presets", path.CStr(), saved);
    presets.Add(preset);
    MakeThumbnail(presets[presets.Count() - 1]);
    FillList();
    return saved;
}

// Copies the preset into the edited curve, so later changes to nodes leave the preset as it was.
// The real values are scaled down exactly as in Open.
void ScreenEditorFloatCurveEditor::LoadPreset(const FloatCurvePreset& preset)
{
    preset_name = preset.name;
    nodes.Free();
    for (const FloatCurveNode& node : preset.nodes)
    {
        nodes.Add(node);
    }
    multiplier = FloatCurve_MultiplierFor(nodes);
    for (FloatCurveNode& node : nodes)
    {
        node.v /= multiplier;
    }
    dragged_node = -1;
}

void ScreenEditorFloatCurveEditor::OnListboxSelectionChanged(UIComp* list, int)
{
    UICompListbox* values = uiSet != nullptr ? GetComp<UICompListbox>("Values") : nullptr;
    if (list == nullptr || list != values)
    {
        return;
    }
    const int line = values->GetSelectedLineIndex();
    // A repeated notice for the same line is ignored; otherwise it would load the preset again and
    // wipe out changes made to the curve since.
    if (line == last_selected_line)
    {
        return;
    }
    last_selected_line = line;
    const FloatCurvePreset* preset = GetListedPreset(line);
    if (preset != nullptr)
    {
        LoadPreset(*preset);
    }
}

// Gives the graph's rectangle, worked out from the centre and size of "Visual". On false the
// outputs are not written, so callers must test the result before using them.
bool ScreenEditorFloatCurveEditor::GetGraph(float* left, float* top, float* width, float* height) const
{
    UIComp* visual = uiSet != nullptr ? GetComp("Visual") : nullptr;
    if (visual == nullptr)
    {
        return false;
    }
    UIPoint centre = visual->GetCenter();
    *width = visual->width;
    *height = visual->height;
    *left = centre.x - *width * 0.5f;
    *top = centre.y - *height * 0.5f;
    return true;
}

// A left press grabs a node or adds one, and another button removes the node under the pointer.
// The position is compared in screen pixels, not in curve units.
void ScreenEditorFloatCurveEditor::GraphPress(float x, float y, bool left)
{
    float gl, gt, w, h;
    if (!GetGraph(&gl, &gt, &w, &h) || w <= 0.0f || h <= 0.0f)
    {
        return;
    }
    const float bottom = gt + h;
    for (int i = 0; i < nodes.Count(); ++i)
    {
        const float dx = gl + nodes[i].t * w - x;
        const float dy = bottom - nodes[i].v * h - y;
        // Compares squared distances, so the reach is 10 pixels. The first node within reach wins,
        // even if a later one is nearer.
        if (dx * dx + dy * dy <= 100.0f)
        {
            if (left)
            {
                dragged_node = i;
            }
            else
            {
                nodes.RemoveAt(i);
                // Removing a node shifts the indices behind it, so a remembered drag index could
                // point at another node.
                dragged_node = -1;
            }
            return;
        }
    }
    if (!left)
    {
        return;
    }
    // Clamping is needed because OnInputEvent lets presses through from a margin around the graph.
    FloatCurveNode added{Clamp01((x - gl) / w), Clamp01((bottom - y) / h)};
    int at = -1;
    bool decided = false;
    for (int j = 0; j < nodes.Count(); ++j)
    {
        if (nodes[j].t > added.t)
        {
            // A new node must be more than 0.02 away from both neighbours. Between nodes at 0 and
            // 1, t=0.5 is inserted at index 1, while t=0.01 is too close and adds nothing. The
            // -0.1 stands in for a missing left neighbour, so that t=0 can still go in front.
            const float previous = j > 0 ? nodes[j - 1].t : -0.1f;
            if (added.t > previous + 0.02f && added.t < nodes[j].t - 0.02f)
            {
                at = j;
            }
            decided = true;
            break;
        }
    }
    // Reached when no node lies to the right of the new one: it goes to the end if it clears the
    // last node by more than 0.02.
    if (!decided && nodes.Count() > 0 && added.t > nodes[nodes.Count() - 1].t + 0.02f)
    {
        at = nodes.Count();
        decided = true;
    }
    // Lets an empty graph take its first node, and a graph with one node take a second even when
    // it falls within 0.02 of it.
    if (at < 0 && !decided && nodes.Count() < 2)
    {
        at = nodes.Count();
    }
    if (at < 0)
    {
        return;
    }
    nodes.Insert(at, added);
    // The new node is grabbed at once, so the same press can go on to drag it into place.
    dragged_node = at;
}

// Moves the grabbed node to the pointer. The steps run in a set order: clamp, snap, keep off the
// neighbours, then pin the ends, and each later rule overrides the earlier ones.
void ScreenEditorFloatCurveEditor::DragTo(float x, float y)
{
    float gl, gt, w, h;
    if (dragged_node < 0 || dragged_node >= nodes.Count() || !GetGraph(&gl, &gt, &w, &h) || w <= 0.0f ||
        h <= 0.0f)
    {
        return;
    }
    FloatCurveNode& node = nodes[dragged_node];
    node.t = Clamp01((x - gl) / w);
    node.v = Clamp01((gt + h - y) / h);
    if (CV_Core_GetKeyState(16) != 0)
    {
        node.v = SnapTenth(node.v);
        node.t = SnapTenth(node.t);
    }
    // Neighbours are never passed, which keeps the nodes ordered by t. Dragged onto a left
    // neighbour at 0.3, the node stops at 0.301.
    if (dragged_node > 0 && nodes[dragged_node - 1].t >= node.t)
    {
        node.t = nodes[dragged_node - 1].t + 0.001f;
    }
    if (dragged_node + 1 < nodes.Count() && nodes[dragged_node + 1].t <= node.t)
    {
        node.t = nodes[dragged_node + 1].t - 0.001f;
    }
    // The ends stay at t=0 and t=1, which Select asks of a curve, when they are dragged up or down.
    if (nodes.Count() >= 2 && (dragged_node == 0 || dragged_node == nodes.Count() - 1))
    {
        node.t = dragged_node == 0 ? 0.0f : 1.0f;
    }
}

// Returns true for the names it knows, whether or not the action succeeded, and false for others
// so the caller can tell they were not used.
bool ScreenEditorFloatCurveEditor::OnClick(UIComp* comp)
{
    const char* name = comp != nullptr ? comp->name.CStr() : nullptr;
    if (Editor_Is(name, "Select"))
    {
        Select();
    }
    else if (Editor_Is(name, "Cancel") || Editor_Is(name, "fader"))
    {
        Cancel();
    }
    else if (Editor_Is(name, "save"))
    {
        SavePreset();
    }
    else if (Editor_Is(name, "minus"))
    {
        // The multiplier starts as a whole number of at least 1 and moves in steps of 1, so this
        // test stops it at 1. The nodes keep their graph positions, so their real values scale
        // along: 0.5 means 1 at a multiplier of 2, and 1.5 at 3.
        if (multiplier > 1.0f)
        {
            multiplier -= 1.0f;
        }
    }
    else if (Editor_Is(name, "plus"))
    {
        multiplier += 1.0f;
    }
    else
    {
        return false;
    }
    return true;
}

// Reports every event as handled, including null. Key presses return early, so the pointer
// position is read for the remaining events.
bool ScreenEditorFloatCurveEditor::OnInputEvent(cv_event_t* event)
{
    if (event == nullptr)
    {
        return true;
    }
    if (event->type == CV_EVENT_KEY_DOWN)
    {
        const int key = CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
        if (key == 27)
        {
            ContentEditors_Requests().popScreen(this);
        }
        else if (uiSet != nullptr && GetComp("Values") != nullptr)
        {
            GetComp("Values")->OnKeyDown(key);
        }
        return true;
    }
    const float x = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
    const float y = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
    if (event->type == CV_EVENT_POINTER_MOVED)
    {
        DragTo(x, y);
    }
    else if (event->type == CV_EVENT_POINTER_RELEASED)
    {
        dragged_node = -1;
    }
    else if (event->type == CV_EVENT_POINTER_PRESSED)
    {
        UICompListbox* list = uiSet != nullptr ? GetComp<UICompListbox>("Values") : nullptr;
        if (list != nullptr)
        {
            UIPoint point;
            point.x = x;
            point.y = y;
            const int line = list->GetLineAtPosition(point);
            const bool overList = GetScreenManager().GetCompAtPosition(this, x, y) == list;
            // A double press on a list line acts as choosing that preset and pressing Select.
            if (press.Press(x, y, line, overList))
            {
                // The line's preset is the curve once the selection has moved onto it.
                if (list->GetSelectedLineIndex() != line)
                {
                    list->selectedLine = line;
                    // Called directly because the selection was set by hand here; without it,
                    // Select would send the curve that was there before.
                    OnListboxSelectionChanged(list, -1);
                }
                Select();
                return true;
            }
        }
        float gl, gt, w, h;
        // The 10-pixel margin matches the reach in GraphPress, so a node on the graph's edge can
        // be grabbed from just outside: 8 pixels to the left of a node at t=0 still hits it.
        if (GetGraph(&gl, &gt, &w, &h) && x >= gl - 10.0f && x <= gl + w + 10.0f && y >= gt - 10.0f &&
            y <= gt + h + 10.0f)
        {
            GraphPress(x, y, CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON) == 510);
        }
    }
    return true;
}

// Paints the graph from back to front: background, frame, grid, then the nodes with their lines
// and labels.
void ScreenEditorFloatCurveEditor::Draw()
{
    Editor_DrawCoveringScreen(this);
    float gl, gt, w, h;
    if (!GetGraph(&gl, &gt, &w, &h))
    {
        return;
    }
    const float a = alpha;
    const float bottom = gt + h;
    CV_Graphics_SetBlendMode(CV_BLEND_MODE_NORMAL);
    SetColor(1.0f, 1.0f, 1.0f);
    SetAlpha(a);
    SetColor(0.3f, 0.3f, 0.3f);
    Rect(gl, gt, w, h);
    SetColor(0.75f, 0.75f, 0.75f);
    SetAlpha(a * 0.5f);
    Line(gl, gt, gl + w, gt);
    Line(gl, bottom, gl + w, bottom);
    Line(gl, gt, gl, bottom);
    Line(gl + w, gt, gl + w, bottom);
    SetAlpha(a * 0.3f);
    // Nine lines each way mark the tenths, the same steps that SnapTenth rounds to.
    for (int i = 1; i <= 9; ++i)
    {
        const float f = (float)i * 0.1f;
        Line(gl + w * f, gt, gl + w * f, bottom);
        Line(gl, bottom - h * f, gl + w, bottom - h * f);
    }
    // Cannot be null here, since GetGraph has just found the same component.
    UIComp* visual = GetComp("Visual");
    const float scale = visual->GetScale();
    cv_font_t* font = CV_Graphics_LoadFont("editor/ui/fonts/small.qfn");
    SetAlpha(a);
    for (int i = 0; i < nodes.Count(); ++i)
    {
        const float x = gl + nodes[i].t * w;
        const float y = bottom - nodes[i].v * h;
        // Set again for each node, because the label of the node before it leaves the colour grey.
        SetColor(kOrange[0], kOrange[1], kOrange[2]);
        const float radius = 4.0f * scale;
        // At a scale of 1 the radius is 4, so 4 * 0.2 + 9 = 9.8 is cut to 9 segments. Each segment
        // is a separate triangle, which makes 27 vertices and as many indices.
        const int segments = (int)truncf(radius * 0.2f + 9.0f);
        Array<cv_vertex_2d_t> disc;
        for (int s = 0; s < segments; ++s)
        {
            const float a0 = 6.2831853f * (float)s / (float)segments;
            const float a1 = 6.2831853f * (float)(s + 1) / (float)segments;
            const uint32_t colour = PackModelColor(kOrange[0], kOrange[1], kOrange[2], a);
            disc.Add(cv_vertex_2d_t{x, y, 0.0f, colour, 0.0f, 0.0f});
            disc.Add(cv_vertex_2d_t{x + cosf(a0) * radius, y + sinf(a0) * radius, 0.0f, colour, 0.0f, 0.0f});
            disc.Add(cv_vertex_2d_t{x + cosf(a1) * radius, y + sinf(a1) * radius, 0.0f, colour, 0.0f, 0.0f});
        }
        const float depth = CV_Graphics_GetDepth();
        for (cv_vertex_2d_t& v : disc)
        {
            v.z = depth;
        }
        Array<uint16_t> indices;
        for (int k = 0; k < disc.Count(); ++k)
        {
            indices.Add((uint16_t)k);
        }
        BatchRenderer::DrawTriangles(nullptr, &disc[0], disc.Count(), &indices[0], indices.Count());
        if (i > 0)
        {
            // Joins this node to the one before it; the first node has none, hence the test.
            Line(gl + nodes[i - 1].t * w, bottom - nodes[i - 1].v * h, x, y);
        }
        if (font != nullptr)
        {
            SetColor(0.9f, 0.9f, 0.9f);
            const int32_t centred = 12;
            CV_Graphics_SetTextAlign(&centred);
            const float textScale = 0.75f * scale, angle = 0.0f;
            CV_Graphics_SetTextTransform(&textScale, &textScale, &angle);
            const float ly = y - 25.0f;
            // The label shows the real value, though the node is placed by its scaled one.
            CV_Graphics_DrawText(font, &x, &ly, "(%.2g, %.2g)", (double)nodes[i].t,
                                 (double)(nodes[i].v * multiplier));
            const int32_t plain = 0;
            // Alignment and transform are set back after each label, so text drawn later does not
            // take them over.
            CV_Graphics_SetTextAlign(&plain);
            const float one = 1.0f;
            CV_Graphics_SetTextTransform(&one, &one, &angle);
        }
    }
}

// Goes through the Cancel component instead of closing the screen itself, so back and the button
// share one path.
void ScreenEditorFloatCurveEditor::OnBackAction()
{
    Editor_ClickComp(this, "Cancel");
}
