// The in-game UI editor: mouse selection and drags, key commands on the selected component, the undo
// history's keys, the picker and property sheet openers, the editor's marks and overlays, and screenshots.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ScreenEngine.h"
#include "UIEditorSupport.h"
#include "cv/Bitmap.h"
#include "cv/DataManager.h"
#include "cv/Input.h"
#include "cv/Memory.h"
#include "framework/EditedFiles.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/OnScreenConsole.h"
#include "cv/File.h"
#include "framework/screens/ScreenComponentPicker.h"
#include "framework/screens/ScreenComponentProperties.h"
#include "framework/screens/ScreenManager.h"
#include "framework/screens/ScreenTextPrompt.h"
#include "ui/UICompImage.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "ui/UIValue.h"

using namespace screens;

// SaveScreenshot asks this for the word GRAB_SPLASH; the answer decides between a png and a jpg
// file.
bool ScreenManager_ProductFeatureExists(const char* word);

namespace
{
// Where the UI editor's Save writes a UI file: where the game finds it unless that is the read-only content
// folder, then the first applied mod under the same name, or the content folder with --edit-content.
String UISaveTarget(const char* fileName)
{
    // An empty result means that there is nowhere to write. SaveEditedUI tests for it and tells
    // the user instead of saving.
    if (fileName == nullptr || fileName[0] == 0)
    {
        return String();
    }
    String found = FindFileInSearchPaths(fileName);
    if (!found.IsEmpty() && strncmp(found.CStr(), "res://", 6) != 0)
    {
        return found;
    }
    String mod = EditedFile_AppliedModFolder();
    // The leading "data/" is dropped because the mod folder takes its place: "data/ui/menu.ui"
    // with mod folder M becomes "M/ui/menu.ui". A name that still contains "://" cannot be
    // appended to a folder, so the mod is passed over for it.
    const char* relative = strncmp(fileName, "data/", 5) == 0 ? fileName + 5 : fileName;
    if (!mod.IsEmpty() && strstr(relative, "://") == nullptr)
    {
        String target = String::Format("%s/%s", mod.CStr(), relative);
        // The mod may not have this subfolder yet, so the folders are made before the path is
        // handed out for writing.
        EditedFile_CreateFoldersFor(target.CStr());
        return target;
    }
    if (CVI_IsContentWritable())
    {
        return found;
    }
    return String();
}

// The writer's text of each UI set when the editor first took it: a save changes in the file only what
// differs from it, so that what the game changes on a screen at run time (and what the writer leaves out) is
// not written over what the file says.
std::vector<std::pair<const UISet*, std::string>> s_takenTexts;

// Looks the set up by address. The result points into s_takenTexts, so it must not be kept across
// a TakeUISet call, which can replace the text or make the vector reallocate.
const std::string* TakenText(const UISet* set)
{
    for (const auto& taken : s_takenTexts)
    {
        if (taken.first == set)
        {
            return &taken.second;
        }
    }
    return nullptr;
}

// Takes the set's text now (again, with `again`).
void TakeUISet(UISet* set, bool again)
{
    // The input handler calls this for each event with `again` false, and only the first call for
    // a set stores anything. The baseline therefore stays the text from before the first edit
    // until a save or a reload passes `again`.
    if (set == nullptr || (!again && TakenText(set) != nullptr))
    {
        return;
    }
    // The caller owns the buffer that WriteToText returns. The text is copied by its length and
    // the buffer deleted before the list is touched.
    TextBuffer* text = set->WriteToText();
    std::string written(text->CStr(), (size_t)text->Length());
    delete text;
    for (auto& taken : s_takenTexts)
    {
        if (taken.first == set)
        {
            taken.second = written;
            return;
        }
    }
    s_takenTexts.emplace_back(set, written);
}

// Returns the first node whose "name" matches exactly, case included. A null array or a null name
// ends the loop at once and gives null, so callers can pass on the result of a failed lookup.
DMNode* ComponentNamed(const DMArray* array, const char* name)
{
    for (int i = 0; array != nullptr && name != nullptr && i < array->GetNumberOfNodes(); ++i)
    {
        DMNode* node = array->GetNodeByIndex(i);
        const char* own = node->GetValue("name");
        if (own != nullptr && strcmp(own, name) == 0)
        {
            return node;
        }
    }
    return nullptr;
}

// A missing value equals nothing, not even another missing value. ApplyUIEdits relies on that: an
// attribute that the taken text lacks counts as changed, and components without a name never match
// when removals are carried over.
bool SameValue(const char* a, const char* b)
{
    return a != nullptr && b != nullptr && strcmp(a, b) == 0;
}

// Carries into the file's components (`source`) what the writer's text now (`edited`) says differently from
// its text when the editor took the set (`taken`): attributes set or removed, components added or removed.
void ApplyUIEdits(DMArray* source, const DMArray* taken, const DMArray* edited)
{
    // First pass, for changed and added components. If the taken text has x="0.1", the edited text
    // x="0.2" and the file also has an attribute the writer never emits, only x is set in the file
    // and the other attribute stays.
    for (int n = 0; n < edited->GetNumberOfNodes(); ++n)
    {
        const DMNode* node = edited->GetNodeByIndex(n);
        const char* name = node->GetValue("name");
        const DMNode* before = ComponentNamed(taken, name);
        DMNode* into = before != nullptr ? ComponentNamed(source, name) : nullptr;
        // There is nothing to merge into when the component is new since the text was taken, or
        // when the file has no component of that name. It is then appended with every value the
        // writer gave. A renamed component takes this way too, and its old name is removed by the
        // last loop.
        if (into == nullptr)
        {
            into = source->AddNode();
            for (int v = 0; v < node->GetNumberOfValues(); ++v)
            {
                into->AppendValue(node->GetValueKeyByIndex(v), node->GetValueByIndex(v));
            }
            continue;
        }
        for (int v = 0; v < node->GetNumberOfValues(); ++v)
        {
            const char* key = node->GetValueKeyByIndex(v);
            // The comparison is with the taken text and not with the file, so a value that differs
            // from the file only because the game changed it before the editor took the set is
            // left alone.
            if (!SameValue(before->GetValue(key), node->GetValueByIndex(v)))
            {
                into->SetValue(key, node->GetValueByIndex(v));
            }
        }
        // An attribute that was in the taken text but is no longer written was removed by the
        // edit, so it has to leave the file as well. Attributes found only in the file are not
        // looked at.
        for (int v = 0; v < before->GetNumberOfValues(); ++v)
        {
            const char* key = before->GetValueKeyByIndex(v);
            if (node->GetValue(key) == nullptr)
            {
                into->RemoveValue(key);
            }
        }
    }
    // Second pass, for components that were in the taken text and are gone now. Components that
    // exist only in the file are not visited and so survive the save.
    for (int n = 0; n < taken->GetNumberOfNodes(); ++n)
    {
        const char* name = taken->GetNodeByIndex(n)->GetValue("name");
        if (ComponentNamed(edited, name) != nullptr)
        {
            continue;
        }
        // Counting down keeps the remaining indices right while nodes are being removed. The loop
        // does not stop at the first match, so duplicates of the name go too.
        for (int i = source->GetNumberOfNodes() - 1; i >= 0; --i)
        {
            if (SameValue(source->GetNodeByIndex(i)->GetValue("name"), name))
            {
                source->RemoveNodeByIndex(i);
            }
        }
    }
}

// Writes the set to `target`: the file the game read it from with the editor's edits, every attribute the
// editor did not touch as the file has it; the writer's whole text when there is no such file to start from.
bool WriteEditedUI(UISet* set, const char* target)
{
    const std::string* taken = TakenText(set);
    String found = FindFileInSearchPaths(set->fileName);
    DMDatabase source;
    DMDatabase before;
    DMDatabase after;
    TextBuffer* now = set->WriteToText();
    // The checks run from left to right and stop at the first failure, so the arrays are only
    // asked for once all three databases have loaded. Each of them needs a COMPONENTS array, or
    // the merge has nothing to work on.
    const bool merged = taken != nullptr && !found.IsEmpty() && source.Load(found.CStr()) &&
                        before.LoadFromMemory(taken->c_str(), (uint64_t)taken->size()) &&
                        after.LoadFromMemory(now->CStr(), (uint64_t)now->Length()) &&
                        source.GetArray("COMPONENTS") != nullptr && before.GetArray("COMPONENTS") != nullptr &&
                        after.GetArray("COMPONENTS") != nullptr;
    // Deleted only after the chain above, whose last load reads from this buffer.
    delete now;
    if (!merged)
    {
        // No usable baseline or source file, as for a set that is not on disk yet: the writer's
        // complete text is saved.
        return set->SaveTo(target);
    }
    ApplyUIEdits(source.GetArray("COMPONENTS"), before.GetArray("COMPONENTS"), after.GetArray("COMPONENTS"));
    // `found` is where the layout comes from and `target` is where the result goes. They differ
    // when the file was read from the content folder and the save goes into a mod.
    return source.SaveKeepingLayout(target, found.CStr());
}

// Save of the UI editor, said on screen: what was written, or why nothing was.
void SaveEditedUI(UISet* set)
{
    OnScreenConsole& console = GetEmberlineCore().GetConsole();
    String target = UISaveTarget(set->fileName);
    // Both early returns leave the taken text as it was, so the edits still count as unsaved and a
    // later save carries them.
    if (target.IsEmpty())
    {
        console.Printf(1, "UI '%s' NOT saved: the game's content folder is read-only. Apply a mod (Mods > Create "
                          "Mod) or start with --edit-content.",
                       set->fileName != nullptr ? set->fileName : "");
        return;
    }
    // The UI file is written whole: one that cannot be read would lose what it holds.
    String problem;
    if (EditedFile_IsUnreadable(target.CStr(), &problem))
    {
        console.Printf(1, "UI NOT saved: '%s' cannot be read.", target.CStr());
        GetEmberlineCore().ShowPopup(kEditedFileQuestionTitle,
                                     String::Format("UI file '%s' cannot be read:\n\n%s\n\nIt is not written "
                                                    "over: mend it in a text editor first.",
                                                    target.CStr(), problem.CStr())
                                         .CStr(),
                                     "OK", nullptr, nullptr);
        return;
    }
    // The baseline moves forward only after a successful write. After a failed one the next save
    // compares with the old text again and carries the same edits.
    if (WriteEditedUI(set, target.CStr()))
    {
        // What the file says now is what the set shows.
        TakeUISet(set, true);
        console.Printf(0, "UI saved to '%s'.", target.CStr());
    }
    else
    {
        console.Printf(1, "UI NOT saved: '%s' cannot be written.", target.CStr());
    }
}
} // namespace

namespace
{
// Key codes are compared with the key index of an event; they agree with the Windows virtual-key
// numbers. Letter keys are compared with their capital character, whether SHIFT is held or not.
const int kKeyTab = 9;
const int kKeyShift = 16;
const int kKeyControl = 17;
const int kKeyAlt = 18;
const int kKeyEscape = 27;
const int kKeySpace = 32;
const int kKeyPageUp = 33;
const int kKeyPageDown = 34;
const int kKeyLeft = 37;
const int kKeyUp = 38;
const int kKeyRight = 39;
const int kKeyDown = 40;
const int kKeyDelete = 46;
// The numpad digits must stay one unbroken range: EditComponentKey subtracts the first code from
// the key to index a table of nine alignments.
const int kKeyNumpad1 = 97;
const int kKeyNumpad9 = 105;
const int kKeyF1 = 112;
const int kKeyF2 = 113;
const int kKeyF3 = 114;
const int kKeyF4 = 115;
const int kRightButton = 511;
const float kPi = 3.14159265f;

int KeyOf(const cv_event_t* event)
{
    return CV_EventGet<int32_t>(event, CV_EVENT_AT_KEY_INDEX);
}

// Rotates about the origin, in radians. As y grows downwards on screen, a positive angle turns
// clockwise: (1, 0) turned by a quarter turn becomes (0, 1), which lies below.
UIPoint Rotate(float x, float y, float angle)
{
    float c = cosf(angle), s = sinf(angle);
    return UIPoint{c * x - s * y, s * x + c * y};
}

EditorBox BoxOf(UIComp* comp)
{
    EditorBox box;
    UIPoint pivot = comp->GetPosition();
    UIPoint topLeft = comp->GetTopLeft();
    box.pivot[0] = pivot.x;
    box.pivot[1] = pivot.y;
    box.width = (int)comp->width;
    box.height = (int)comp->height;
    // The centre comes from the unrotated frame while the angle is stored beside it, so Compute
    // has to run last, when all the fields are filled. Width and height lose their fractions here.
    box.centre[0] = topLeft.x + box.width * 0.5f;
    box.centre[1] = topLeft.y + box.height * 0.5f;
    box.angle = comp->GetTotalAngle();
    EditorBox::Compute(&box);
    return box;
}

// The point in the component's unrotated frame (the frame of GetTopLeft and its size).
UIPoint Unrotated(UIComp* comp, float x, float y)
{
    // Turns the point about the component's anchor by the negative of its total angle, so the hit
    // tests can use plain upright rectangles. With the anchor at (100, 100) and a quarter turn,
    // the display point (100, 150) becomes (150, 100).
    UIPoint pivot = comp->GetPosition();
    UIPoint d = Rotate(x - pivot.x, y - pivot.y, -comp->GetTotalAngle());
    return UIPoint{pivot.x + d.x, pivot.y + d.y};
}

bool NearCorner(UIComp* comp, float x, float y, float reach)
{
    // The reach is measured along the component's own axes, which makes each corner's zone a
    // square of twice the reach, limits included. It turns with the component.
    UIPoint p = Unrotated(comp, x, y);
    UIPoint tl = comp->GetTopLeft();
    const float xs[2] = {tl.x, tl.x + comp->width};
    const float ys[2] = {tl.y, tl.y + comp->height};
    for (float cx : xs)
    {
        for (float cy : ys)
        {
            if (fabsf(p.x - cx) <= reach && fabsf(p.y - cy) <= reach)
            {
                return true;
            }
        }
    }
    return false;
}

// 1: near the left or right edge, 2: near the top or bottom edge, 0: neither.
int NearEdge(UIComp* comp, float x, float y, float reach)
{
    UIPoint p = Unrotated(comp, x, y);
    UIPoint tl = comp->GetTopLeft();
    float right = tl.x + comp->width, bottom = tl.y + comp->height;
    // A side counts only along its own length, but the point may lie up to `reach` outside or
    // inside of it.
    bool insideY = p.y >= tl.y && p.y <= bottom;
    bool insideX = p.x >= tl.x && p.x <= right;
    // The left and right edges are tested first, so a point near both kinds of edge gives 1.
    // UpdateEditorPointers asks NearCorner before this, which takes most such points away.
    if (insideY && (fabsf(p.x - tl.x) <= reach || fabsf(p.x - right) <= reach))
    {
        return 1;
    }
    if (insideX && (fabsf(p.y - tl.y) <= reach || fabsf(p.y - bottom) <= reach))
    {
        return 2;
    }
    return 0;
}

// Layout of the edited set after a change (screens are not updated while the editor is on).
void RefreshSet(Screen* screen)
{
    if (screen == nullptr || screen->uiSet == nullptr)
    {
        return;
    }
    // Every component is laid out again, not just the edited one, because others may hang on it as
    // their parent.
    for (UIComp* comp : screen->uiSet->comps)
    {
        comp->UpdateScale();
        comp->UpdateLayout();
    }
}

// The component's anchor moved to a display point, whatever its parent and scroll.
void MoveAnchorTo(UIComp* comp, float x, float y)
{
    const UIContext* ui = UI_GetContext();
    UIPoint current = comp->GetPosition();
    // Only the difference from the present position is applied, so whatever else adds to
    // GetPosition, such as scroll, stays out of the sum.
    float dx = x - current.x, dy = y - current.y;
    float w = (float)ui->width, h = (float)ui->height;
    if (comp->parent != nullptr)
    {
        if (comp->inherit_angle)
        {
            // The stored position is in the parent's frame. If the component turns with its
            // parent, the display movement has to be turned back by the parent's angle first.
            UIPoint back = Rotate(dx, dy, -comp->parent->GetTotalAngle());
            dx = back.x;
            dy = back.y;
        }
        w = comp->parent->width;
        h = comp->parent->height;
    }
    // Positions are fractions of the parent's size, or of the UI's size without a parent: 20
    // pixels to the right in a parent 400 wide adds 0.05. An axis of zero size is left unchanged,
    // since there is nothing to divide by.
    if (w != 0.0f)
    {
        comp->position.x += dx / w;
    }
    if (h != 0.0f)
    {
        comp->position.y += dy / h;
    }
}

void EditorColor(float r, float g, float b, float a)
{
    SetColor(r, g, b);
    SetAlpha(a);
}

// Draws in the current colour and world matrix. DrawEditorMarks uses that to get a frame that
// follows a component's transform.
void DrawFrame(float x, float y, float w, float h)
{
    DrawLine(x, y, x + w, y);
    DrawLine(x + w, y, x + w, y + h);
    DrawLine(x + w, y + h, x, y + h);
    DrawLine(x, y + h, x, y);
}

// A file for the selected component: the desktop's dialog (`filters`) or the game's picker (`wildcard`, all
// content folders).
void BrowseFile(const char* filters, const char* wildcard, FileAnswer chosen)
{
    // The answer may arrive long after this returns, so the callback has to check that what it
    // captured still exists.
    Screens_AskFile(filters, "", wildcard, std::move(chosen));
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Shared helpers of the editor screens.

namespace uieditor
{
cv_font_t* Font()
{
    // Gives null when graphics or its font call is not available. The text helpers below accept a
    // null font, so callers pass the result on untested.
    cv_graphics_api_t* g = Gfx();
    return g != nullptr && g->GetFont != nullptr ? g->GetFont("core/console.qfn") : nullptr;
}

float LineHeight(cv_font_t* font)
{
    cv_graphics_api_t* g = Gfx();
    // "Ag" has both a tall letter and one that reaches below the line. The result is never zero or
    // negative, because 16 replaces a failed measurement; rows stepped by it therefore always
    // advance.
    float h = font != nullptr && g != nullptr && g->GetTextHeight != nullptr
                  ? g->GetTextHeight(font, "%s", "Ag")
                  : 0.0f;
    return h > 0.0f ? h : 16.0f;
}

float TextWidth(cv_font_t* font, const char* text)
{
    cv_graphics_api_t* g = Gfx();
    if (font != nullptr && g != nullptr && g->GetTextWidth != nullptr)
    {
        // The text goes in as an argument of "%s", so a percent sign in a component name is not
        // read as a format.
        return g->GetTextWidth(font, "%s", text);
    }
    // Without a font the width is estimated at 8 pixels for each byte.
    return 8.0f * (float)strlen(text);
}

void DrawText(cv_font_t* font, float x, float y, const char* text)
{
    cv_graphics_api_t* g = Gfx();
    if (font != nullptr && g != nullptr && g->DrawText != nullptr)
    {
        // The graphics call takes the coordinates by address. These are this function's own
        // copies, so the caller's values cannot change.
        g->DrawText(font, &x, &y, "%s", text);
    }
}

void SetColor(float r, float g, float b, float a)
{
    // Inside this namespace the name SetColor finds this function and hides the outer one with
    // three arguments, hence the way through EditorColor.
    EditorColor(r, g, b, a);
}

bool IsStillThere(Screen* owner, UIComp* comp)
{
    // The component is compared by address and not read, so the test works for one that has been
    // deleted. The owner is read, so it must still exist. A component without an owner cannot be
    // looked up and counts as present.
    return owner == nullptr || (owner->uiSet != nullptr && owner->uiSet->comps.IndexOf(comp) >= 0);
}

bool RelativeToSearchPath(const char* path, String* relative)
{
    cv_api_t* api = Api();
    if (path == nullptr || api == nullptr || api->file == nullptr || api->file->GetSearchPaths == nullptr)
    {
        return false;
    }
    // The list belongs to the caller and is freed below whether or not a path matched.
    cv_string_list_t* paths = api->file->GetSearchPaths();
    bool found = false;
    for (int i = 0; paths != nullptr && i < paths->count && !found; ++i)
    {
        const char* searchPath = paths->items[i];
        size_t length = searchPath != nullptr ? strlen(searchPath) : 0;
        // The first search path that is an exact prefix wins. With search path "C:/game/data/" the
        // path "C:/game/data/ui/a.png" gives "ui/a.png". If none matches, `relative` is not
        // touched. Empty search paths are passed over because they would match everything.
        if (length > 0 && strncmp(path, searchPath, length) == 0)
        {
            relative->Assign(path + length);
            found = true;
        }
    }
    if (paths != nullptr && api->FreeStringList != nullptr)
    {
        api->FreeStringList(paths);
    }
    return found;
}
} // namespace uieditor

// ---------------------------------------------------------------------------------------------------------
// Input.

int ScreenManager::HandleEditorInputEvent(cv_event_t* event)
{
    if (event == nullptr)
    {
        return 0;
    }
    // Events go through two stages: the branches below serve commands that can work without a
    // selection, then a remaining key press goes to EditComponentKey if a component is selected.
    // `keyUsed` keeps a key from acting in both. The result is 1 only after the save key or after
    // a dropped image whose component could not be created.
    uint32_t type = event->type;
    Screen* top = GetTopScreen();
    // Before the editor changes anything in the set.
    TakeUISet(top != nullptr ? top->uiSet : nullptr, false);
    UIComp* placeholder = GetPlaceholder();
    int handled = 0;
    bool keyUsed = false;
    if (type == CV_EVENT_POINTER_PRESSED)
    {
        // Snapshots at the press and at the release enclose a mouse drag, so one undo step can
        // take back the whole movement.
        undoHistory.AddSnapshot(top);
        float mx = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_X);
        float my = (float)CV_EventGet<int32_t>(event, CV_EVENT_AT_POINTER_Y);
        UIComp* pressed = pointers[0].pressedComp;
        // The right button opens something only while the pointer holds no real component, so a
        // drag in progress is not interrupted.
        if (CV_EventGet<uint16_t>(event, CV_EVENT_AT_POINTER_BUTTON) == kRightButton &&
            (pressed == nullptr || pressed == placeholder))
        {
            UIComp* under = FindComponentAtPoint(UIPoint{mx, my}, IsKeyHeld(kKeyShift));
            // A right click on the selected component opens its property sheet. On any other
            // place, another component included, it offers to add a new one there.
            if (editorSelected != nullptr && editorSelected != placeholder && under == editorSelected)
            {
                OpenComponentProperties(mx, my);
            }
            else
            {
                // OpenAddComponentPicker wants the position without the screen's offset in the
                // display, and adds the offset again itself to place the picker.
                OpenAddComponentPicker(mx - offsetX, my - offsetY);
            }
        }
    }
    else if (type == CV_EVENT_POINTER_RELEASED)
    {
        undoHistory.AddSnapshot(top);
    }
    else if (type == CV_EVENT_KEY_DOWN)
    {
        int key = KeyOf(event);
        bool control = IsKeyHeld(kKeyControl);
        if (key == kKeyTab && top != nullptr && top->uiSet != nullptr && editorSelected == nullptr)
        {
            // The first TAB selects the first component; it does not also step on to the second.
            editorSelected = top->uiSet->GetCompByIndex(0);
            keyUsed = editorSelected != nullptr;
        }
        else if (key == kKeySpace && editorSelected != nullptr && editorSelected != placeholder)
        {
            UIComp* comp = editorSelected;
            // Resets the transform to that of the inherited component, or to scale 1 and no
            // rotation without one. The x and y position stay, while depth, angle offset and scale
            // multiplier are cleared in both cases.
            UIComp* t = comp->inherit;
            comp->scale = t != nullptr ? t->scale : 1.0f;
            comp->angle.x = t != nullptr ? t->angle.x : 0.0f;
            comp->angle.y = t != nullptr ? t->angle.y : 0.0f;
            comp->angle.z = t != nullptr ? t->angle.z : 0.0f;
            comp->position.z = 0;
            comp->angle_offset = Vector3();
            comp->scale_multiplier = 1;
            RefreshSet(top);
        }
        else if (key == 'L' && top != nullptr)
        {
            // Unsaved edits are dropped by the reload. The update with no elapsed time comes
            // before the text is taken again, so what it changes in the set does not count as an
            // edit at the next save.
            ReloadScreenUI(top);
            UpdateScreen(top, 0.0f);
            TakeUISet(top->uiSet, true);
        }
        else if (key == 'O' && !control && editorSelected != nullptr && editorSelected != placeholder)
        {
            OpenComponentProperties(mouseX, mouseY);
        }
        else if (key == 'S' && top != nullptr && top->uiSet != nullptr)
        {
            SaveEditedUI(top->uiSet);
            ResetPointerStates();
            handled = 1;
        }
        else if (key == 'D')
        {
            OpenComponentPicker("select", editorSelected, !control, 5, 5);
        }
        else if (key == 'Z' && control)
        {
            // Returns at once: CONTROL+Z must not reach EditComponentKey, where Z changes the Z
            // order, and the history step may have changed what `top` and the selection refer to.
            UndoEditorChange(IsKeyHeld(kKeyShift));
            return 0;
        }
        // CONTROL+E is the editor's own switch, not the text edit of the selected component.
        keyUsed = keyUsed || (key == 'E' && control);
    }
    else if (type == CV_EVENT_NAMED_MESSAGE)
    {
        // A named message carries three strings. For FILE_DRAGGED the second is the drop point as
        // "x,y" and the third the file's path. A set without a file name takes no dropped files.
        const char* message = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_1);
        const char* where = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_2);
        const char* path = CV_EventGet<const char*>(event, CV_EVENT_AT_POINTER_3);
        if (message != nullptr && strcmp(message, "FILE_DRAGGED") == 0 && top != nullptr &&
            top->uiSet != nullptr && top->uiSet->fileName != nullptr && top->uiSet->fileName[0] != 0 &&
            where != nullptr && path != nullptr)
        {
            // Two integers before and after the first comma, each piece at most 511 characters.
            const char* comma = strchr(where, ',');
            size_t firstLength = comma != nullptr ? (size_t)(comma - where) : strlen(where);
            // "120,45" gives 120 and 45. Without a comma the whole text is x and y is 0. A piece
            // that is too long or is no number also gives 0.
            int dropX = firstLength < 512 ? atoi(where) : 0;
            int dropY = comma != nullptr && strlen(comma + 1) < 512 ? atoi(comma + 1) : 0;
            char compName[64];
            snprintf(compName, sizeof(compName), "dragged_%d", rand());
            UIComp* comp = CreateComponent(compName, "Image");
            // The type is checked because the component is cast to UICompImage further down. Until
            // AddComp the component belongs to this function, so a wrong one is deleted here;
            // deleting null does nothing.
            if (comp == nullptr || comp->type != UICOMP_IMAGE)
            {
                delete comp;
                UI_Report(1, "Creating component '%s' failed.", compName);
                return 1;
            }
            top->uiSet->AddComp(comp);
            comp->ownerScreen = top;
            comp->Initialize();
            // The drop point is in display pixels. The screen's offset is taken off before it is
            // turned into the fractions that `position` holds.
            UIPoint relative = comp->PixelsToRelative((float)dropX - offsetX, (float)dropY - offsetY);
            comp->position.x = relative.x;
            comp->position.y = relative.y;
            // The bitmap is named from the data folder on; a path without one is taken as it stands.
            const char* data = strstr(path, "data");
            const char* bitmapName = path;
            if (data != nullptr)
            {
                // "C:/game/data/images/a.png" becomes "images/a.png". The search takes the first
                // "data" anywhere in the path, and then the text after the next slash.
                const char* slash = strchr(data, '/');
                bitmapName = slash != nullptr ? slash + 1 : data + 4;
            }
            static_cast<UICompImage*>(comp)->SetBitmap(bitmapName);
            comp->ApplyCacheMode(2);
            SetCursorFocus(&pointers[0], comp);
            editorSelected = comp;
            RefreshSet(top);
        }
    }
    if (editorSelected != nullptr)
    {
        if (type == CV_EVENT_KEY_DOWN && !keyUsed)
        {
            EditComponentKey(KeyOf(event));
        }
        else if (type == CV_EVENT_KEY_UP)
        {
            // Taken when the key comes up and not at each key down, so a held arrow key that
            // repeats moves the component many times for one snapshot.
            undoHistory.AddSnapshot(GetTopScreen());
        }
    }
    return handled;
}

void ScreenManager::UndoEditorChange(bool redo)
{
    Screen* top = GetTopScreen();
    // Only a set with a file name takes part in undo and redo; for any other screen the call does
    // nothing.
    bool named = top != nullptr && top->uiSet != nullptr && top->uiSet->fileName != nullptr &&
                 top->uiSet->fileName[0] != 0;
    if (!named)
    {
        return;
    }
    // The screen is restarted on both sides of the history step, with a different mode before and
    // after. The two calls belong together.
    RestartScreen(top, 3);
    if (redo)
    {
        undoHistory.Redo();
    }
    else
    {
        undoHistory.Undo();
    }
    RestartScreen(top, 2);
}

void ScreenManager::EditComponentKey(int key)
{
    Screen* top = GetTopScreen();
    PointerState& p0 = pointers[0];
    // Adding stands before the selection test because it needs no existing component; it works
    // with the placeholder selected too.
    if (key == 'A')
    {
        OpenAddComponentPicker(mouseX - offsetX, mouseY - offsetY);
        return;
    }
    UIComp* comp = editorSelected;
    if (comp == nullptr || comp == GetPlaceholder())
    {
        return;
    }
    // Escape ends the isolation and then goes on. No case below uses the key, so nothing else
    // changes.
    if (key == kKeyEscape)
    {
        editorIsolated = nullptr;
    }
    if (key == 'W')
    {
        // W switches isolation: a second press always ends it, but only warp grids and paths can
        // enter it.
        if (editorIsolated != nullptr)
        {
            editorIsolated = nullptr;
        }
        else if (comp->type == UICOMP_WARPGRID || comp->type == UICOMP_PATH)
        {
            editorIsolated = comp;
        }
        return;
    }
    // While a component is isolated, the keys below are ignored, so it cannot be moved, deleted or
    // deselected from here.
    if (editorIsolated != nullptr)
    {
        return;
    }
    bool shift = IsKeyHeld(kKeyShift);
    bool control = IsKeyHeld(kKeyControl);
    float w = comp->parent != nullptr ? comp->parent->width : (float)width;
    float h = comp->parent != nullptr ? comp->parent->height : (float)height;
    // One pixel, or ten with SHIFT, expressed as a fraction of the parent's or the screen's size:
    // in a parent 800 wide that is 0.00125 or 0.0125. A size of zero is replaced by 1 to avoid the
    // division by zero.
    float stepX = (shift ? 10.0f : 1.0f) / (w != 0.0f ? w : 1.0f);
    float stepY = (shift ? 10.0f : 1.0f) / (h != 0.0f ? h : 1.0f);
    UISet* set = top != nullptr ? top->uiSet : nullptr;
    if (shift)
    {
        static const char kLetters[] = "BCDEFGRTV";
        // Runs parallel to kLetters: the letter's position picks the alignment, so SHIFT+B gives 1
        // and SHIFT+V gives 8. Both lists must keep the same length and order.
        static const int kAligns[] = {1, 0, 4, 2, 12, 5, 10, 3, 8};
        // strchr also finds the terminating zero, so a key of 0 is kept out. Keys from 128 on are
        // not letters.
        const char* letter = key > 0 && key < 128 ? strchr(kLetters, key) : nullptr;
        if (letter != nullptr && *letter != 0)
        {
            comp->align = kAligns[letter - kLetters];
            RefreshSet(top);
            // Leaves before the switch, so with SHIFT held B, C and E set the alignment and do not
            // browse, clone or edit text.
            return;
        }
    }
    switch (key)
    {
    case kKeyTab:
    {
        int index = set != nullptr ? set->comps.IndexOf(comp) : -1;
        if (index < 0)
        {
            break;
        }
        int next = index + (shift ? -1 : 1);
        // The selection does not wrap round: at either end it stays where it is and the log says
        // which end was reached.
        if (next < 0 || next >= set->comps.count)
        {
            UI_Log(0, "Component '%s'..", comp->name.CStr());
            UI_Log(0, shift ? "front." : "back.");
            break;
        }
        editorSelected = set->comps[next];
        UI_Log(0, "Component '%s'..", editorSelected->name.CStr());
        SetCursorFocus(&p0, editorSelected);
        break;
    }
    case kKeyPageUp:
        // Depth uses the vertical step, so its size also depends on the height of the parent or
        // screen.
        comp->position.z += stepY;
        break;
    case kKeyPageDown:
        comp->position.z -= stepY;
        break;
    case kKeyLeft:
        comp->position.x -= stepX;
        break;
    case kKeyRight:
        comp->position.x += stepX;
        break;
    case kKeyUp:
        comp->position.y -= stepY;
        break;
    case kKeyDown:
        comp->position.y += stepY;
        break;
    case kKeyDelete:
    {
        int index = set != nullptr ? set->comps.IndexOf(comp) : -1;
        if (index < 0)
        {
            break;
        }
        UI_Log(0, "Deleting component '%s'..", comp->name.CStr());
        // The component is told that it leaves before the set deletes it; after DeleteComp `comp`
        // must not be used any more.
        comp->OnLeave(top);
        comp->ApplyCacheMode(3);
        set->DeleteComp(comp);
        // The selection moves to the component that slid into the freed index, or to the last one:
        // deleting index 2 of three components selects index 1. An empty set leaves nothing
        // selected.
        editorSelected = set->comps.count == 0
                             ? nullptr
                             : set->comps[index < set->comps.count ? index : set->comps.count - 1];
        // The pointers and the screen may still refer to the deleted component as pressed, hovered
        // or selected, so these references are cleared at once.
        ResetPointerStates();
        top->selectedComp = nullptr;
        break;
    }
    case 'I':
        OpenComponentPickerAt(comp, "inherit", comp->inherit);
        break;
    case 'K':
        comp->localize = !comp->localize;
        comp->UpdateLocalization();
        break;
    case 'N':
    {
        Screens_AskText("EditValue: Component Name", comp->name.CStr(),
                        [owner = comp->ownerScreen, comp](const char* answer)
                        {
                            if (!uieditor::IsStillThere(owner, comp))
                            {
                                return;
                            }
                            UI_Log(0, "Got value '%s'", answer);
                            comp->name.Assign(answer);
                        });
        break;
    }
    case 'P':
        OpenComponentPickerAt(comp, "parent", comp->parent);
        break;
    case 'Z':
        // Plain Z moves the component towards the end of the set's list, SHIFT+Z towards its
        // start.
        ChangeComponentZOrder(comp, shift ? -1 : 1);
        break;
    case 'B':
    {
        const char* filters = nullptr;
        const char* wildcard = nullptr;
        const char* fontProperty = nullptr;
        if (comp->type == UICOMP_IMAGE)
        {
            UI_Log(0, "Browsing for component image..");
            filters = "All (*.*);Portable Network Graphics (*.PNG);JPEG Image (*.JPG)";
            wildcard = "*.png;*.jpg";
        }
        else if (comp->type == UICOMP_BUTTON)
        {
            UI_Log(0, "Browsing for button component image..");
            filters = "All (*.*);Portable Network Graphics (*.PNG);JPEG Image (*.JPG);Targa Image (*.TGA)";
            wildcard = "*.png;*.jpg;*.tga";
        }
        else if (comp->type == UICOMP_CHECKBOX || comp->type == UICOMP_EDITBOX ||
                 comp->type == UICOMP_EMITTER || comp->type == UICOMP_LISTBOX || comp->type == UICOMP_TEXTBOX)
        {
            UI_Log(0, "Browsing for component font or fx..");
            filters = comp->type == UICOMP_EMITTER ? "All (*.*);FX scripts (*.lua)"
                                                   : "All (*.*);Tamsin/Corvid Font File (*.QFN)";
            wildcard = comp->type == UICOMP_EMITTER ? "*.lua" : "*.qfn";
            fontProperty = comp->type == UICOMP_CHECKBOX  ? "checkbox.font"
                           : comp->type == UICOMP_EDITBOX ? "editbox.font"
                           : comp->type == UICOMP_LISTBOX ? "listbox.font"
                           : comp->type == UICOMP_EMITTER ? "emitter.fx"
                                                          : nullptr;
        }
        // No filter was chosen, so this type has no file to browse for.
        if (filters == nullptr)
        {
            break;
        }
        // The game's own picker answers later: the component must still be there then.
        BrowseFile(filters, wildcard,
                   [owner = comp->ownerScreen, comp, fontProperty](const char* relative)
                   {
                       if (!uieditor::IsStillThere(owner, comp))
                       {
                           return;
                       }
                       if (comp->type == UICOMP_IMAGE)
                       {
                           static_cast<UICompImage*>(comp)->SetBitmap(relative);
                           comp->Initialize();
                       }
                       else if (comp->type != UICOMP_BUTTON)
                       {
                           // The property is looked up first because the component need not have
                           // it. Initialize follows the assignment so that it works with the new
                           // value.
                           if (fontProperty != nullptr && comp->FindProperty(fontProperty) != nullptr)
                           {
                               comp->SetPropertyValueFromString(fontProperty, relative);
                           }
                           comp->Initialize();
                       }
                   });
        break;
    }
    case 'C':
    {
        if (set == nullptr)
        {
            break;
        }
        int index = set->comps.IndexOf(comp);
        String base(comp->name);
        int end = (int)base.Length();
        // Walks back over the digits at the end of the name, so `end` is the length of the part
        // before them.
        while (end > 0 && isdigit((unsigned char)base.CStr()[end - 1]))
        {
            --end;
        }
        // "button9" is split into "button" and 9 and gives "button10"; "title" has no number and
        // gives "title2". Leading zeros are lost: "item007" gives "item8".
        int number = end < (int)base.Length() ? atoi(base.CStr() + end) + 1 : 2;
        String stem = String::Format("%.*s", end, base.CStr());
        String cloneName = String::Format("%s%d", stem.CStr(), number);
        // Counts on until no component of the set has the name, since lookups and the merge at
        // saving go by name.
        while (set->GetComp(cloneName.CStr()) != nullptr)
        {
            cloneName = String::Format("%s%d", stem.CStr(), ++number);
        }
        UIComp* clone = comp->Clone(cloneName.CStr());
        if (clone == nullptr)
        {
            break;
        }
        // The owner must be set: ChangeComponentZOrder and the checks of delayed answers find the
        // set through it.
        clone->ownerScreen = top;
        // The shift of 0.05, a fraction of the parent's size, keeps the clone from covering its
        // original exactly.
        clone->position.x = comp->position.x + 0.05f;
        clone->position.y = comp->position.y + 0.05f;
        clone->angle = comp->angle;
        clone->scale = comp->scale;
        if (index >= 0)
        {
            // Placed directly after the original, so it takes the neighbouring place in the list
            // order that Tab and the Z order keys walk through.
            set->comps.Insert(index + 1, clone);
        }
        else
        {
            set->AddComp(clone);
        }
        clone->Initialize();
        editorSelected = clone;
        clone->ApplyCacheMode(2);
        break;
    }
    case 'E':
    {
        // Only these three types have a text that is edited here; for the others the key does
        // nothing.
        if (comp->type != UICOMP_BUTTON && comp->type != UICOMP_CHECKBOX && comp->type != UICOMP_TEXTBOX)
        {
            break;
        }
        Screens_AskText("EditValue: Component Text", GetCompText(comp).CStr(),
                        [owner = comp->ownerScreen, comp](const char* answer)
                        {
                            if (!uieditor::IsStillThere(owner, comp))
                            {
                                return;
                            }
                            UI_Log(0, "Got value '%s'", answer);
                            // The answer is passed as an argument of "%s", so percent signs typed
                            // by the user stay text.
                            SetCompText(comp, "%s", answer);
                        });
        break;
    }
    default:
        if (key >= kKeyNumpad1 && key <= kKeyNumpad9)
        {
            // Indexed by the digit minus one: key 7 reads index 6 and gets 3, which the help
            // screen calls top left, and key 5 gets 12, the centre.
            static const int kNumpadAligns[9] = {1, 8, 0, 5, 12, 4, 3, 10, 2};
            int value = kNumpadAligns[key - kKeyNumpad1];
            if (!control)
            {
                comp->align = value;
            }
            else if (comp->type == UICOMP_TEXTBOX && comp->FindProperty("textbox.text_align") != nullptr)
            {
                UIValue* textAlign = comp->FindProperty("textbox.text_align");
                // The value is written straight through its pointer as an int, so its kind is
                // checked first. Initialize then lets the text box take up the new alignment.
                if (textAlign->kind == UIVALUE_FLAGS)
                {
                    *(int*)textAlign->GetValuePointer() = value;
                }
                comp->Initialize();
            }
        }
        break;
    }
    RefreshSet(top);
}

bool ScreenManager::ChangeComponentZOrder(UIComp* comp, int step)
{
    if (comp == nullptr || step == 0)
    {
        return false;
    }
    UI_DeveloperPrint("Changing component '%s' Z order by %d..", comp->name.CStr(), step);
    Screen* owner = comp->ownerScreen;
    // The order changed is that of the component's own screen, which need not be the top one.
    // Without a set that contains the component the answer is false.
    UISet* set = owner != nullptr ? owner->uiSet : nullptr;
    int index = set != nullptr ? set->comps.IndexOf(comp) : -1;
    if (index < 0)
    {
        return false;
    }
    Array<UIComp*>& comps = set->comps;
    if (step < 0)
    {
        // Swaps with one neighbour after another until it has passed a visible one, because
        // passing hidden ones alone would show no change. With A, hidden H, B and C, moving B back
        // gives B, A, H, C. Only the sign of `step` matters.
        while (index > 0)
        {
            UIComp* before = comps[index - 1];
            // A component may not come before its parent in the list, so the parent stops the move
            // even when it is hidden.
            if (before == comp->parent)
            {
                UI_Log(0, "Component '%s' is '%s's parent. Can't move past that one.", before->name.CStr(),
                       comp->name.CStr());
                break;
            }
            comps[index - 1] = comp;
            comps[index] = before;
            --index;
            if (before->IsVisible())
            {
                break;
            }
        }
    }
    else
    {
        while (index < comps.count - 1)
        {
            UIComp* after = comps[index + 1];
            comps[index + 1] = comp;
            comps[index] = after;
            ++index;
            if (after->IsVisible())
            {
                break;
            }
        }
    }
    // True means that the component was found in its set. It is also returned when the component
    // already stood at the end or was stopped by its parent.
    return true;
}

void ScreenManager::UpdateEditorPointers(float dt)
{
    // The editor works with the first pointer only. A call either waits out a cancelled drag,
    // continues the drag of a pressed component, or looks for something under the pointer and
    // starts a press that later calls carry on.
    PointerState& p = pointers[0];
    p.inputSource = 1;
    p.isSelector = false;
    p.active = true;
    UpdatePointerPosition(&p, p.x, p.y, dt);
    pointerCount = 1;
    Screen* top = GetTopScreen();
    // Nothing can be picked while the top screen is leaving or not fully opaque, nor while a
    // component is isolated.
    if (top == nullptr || top->leaving || top->alpha < 1.0f || editorIsolated != nullptr)
    {
        return;
    }
    UIComp* placeholder = GetPlaceholder();
    UIComp* pressed = p.pressedComp;
    // The placeholder is pressed after Escape has cancelled a drag. Holding it until the button is
    // released keeps the same press from grabbing a component again.
    if (pressed == placeholder)
    {
        if (!p.buttonDown)
        {
            p.EndPress();
        }
        return;
    }
    if (pressed != nullptr)
    {
        editorSelected = pressed;
        if (!p.buttonDown)
        {
            p.EndPress();
            return;
        }
        if (IsKeyHeld(kKeyEscape))
        {
            // Escape during a drag puts back the position, angles, scale and size saved in the
            // pointer. A side that cannot be resized is passed as 0, as the resize modes below do
            // for the side they do not set.
            pressed->position.x = p.savedPosition[0];
            pressed->position.y = p.savedPosition[1];
            pressed->angle.x = p.savedTilt[0];
            pressed->angle.y = p.savedTilt[1];
            pressed->angle.z = p.savedAngle;
            pressed->scale = p.savedScale;
            pressed->SetSize(pressed->CanResizeWidth() ? p.savedSize[0] : 0.0f,
                             pressed->CanResizeHeight() ? p.savedSize[1] : 0.0f);
            PressComponent(&p, placeholder);
            RefreshSet(top);
            return;
        }
        UIPoint q = pressed->GetPosition();
        // Drags are measured from where the press began and added to the saved values, not from
        // call to call, so rounding errors do not add up and moving back restores the start.
        float dx = p.x - p.pressStart[0];
        float dy = p.y - p.pressStart[1];
        switch (p.editorDragMode)
        {
        case 2:
            // Move: the anchor keeps the distance from the pointer that dragOffset holds, so it
            // does not jump to the cursor.
            MoveAnchorTo(pressed, p.x - p.dragOffset[0], p.y - p.dragOffset[1]);
            break;
        case 3:
        {
            float now = hypotf(p.x - q.x, p.y - q.y);
            float then = hypotf(p.pressStart[0] - q.x, p.pressStart[1] - q.y);
            // Scale follows the ratio of the distances from the anchor: starting 50 pixels away
            // and now at 75, a scale of 2 becomes 3. Within 5 pixels of the anchor the ratio would
            // be wild or divide by zero, so the scale is left as it was.
            if (now > 5.0f && then > 5.0f)
            {
                pressed->scale = p.savedScale * (now / then);
            }
            break;
        }
        case 4:
            // Tilt: vertical movement turns about x and horizontal movement about y. A drag across
            // the whole height or width is 4 pi, two full turns.
            pressed->angle.x = p.savedTilt[0] + dy * 4.0f * kPi / (float)height;
            pressed->angle.y = p.savedTilt[1] + dx * 4.0f * kPi / (float)width;
            break;
        case 5:
            // With x given first, atan2f measures from the y axis, so the start angle minus the
            // current one gives the sign that Rotate uses. From right of the anchor (pi/2) to
            // below it (0) the result is a quarter turn clockwise.
            pressed->angle.z = atan2f(p.pressStart[0] - q.x, p.pressStart[1] - q.y) -
                               atan2f(p.x - q.x, p.y - q.y) + p.savedAngle;
            break;
        case 6:
        case 7:
        {
            bool horizontal = p.editorDragMode == 6;
            // The movement is turned into the component's own frame, so that a rotated component
            // is resized along its own width or height.
            UIPoint local = Rotate(dx, dy, -pressed->GetTotalAngle());
            float move = horizontal ? local.x : local.y;
            int centred = horizontal ? UIALIGN_HCENTER : UIALIGN_VCENTER;
            int farSide = horizontal ? UIALIGN_RIGHT : UIALIGN_BOTTOM;
            // A centred component grows on both sides of its anchor, so the size must change by
            // twice the movement for the edge to stay under the pointer. Dragging the left edge 10
            // pixels to the left gives -10 * 2 * -1, which is 20 wider.
            if (pressed->align & centred)
            {
                UIPoint start = Unrotated(pressed, p.pressStart[0], p.pressStart[1]);
                bool before = horizontal ? start.x < q.x : start.y < q.y;
                move = 2.0f * move * (before ? -1.0f : 1.0f);
            }
            else if (pressed->align & farSide)
            {
                // Anchored at its right or bottom side, the component grows when the pointer moves
                // left or up, hence the reversed sign.
                move = -move;
            }
            float scale = pressed->GetScale();
            // The size is stored before scaling, so the movement on screen is divided by the
            // scale: 20 pixels at scale 2 add 10. A zero scale is treated as 1.
            float size =
                (horizontal ? p.savedSize[0] : p.savedSize[1]) + move / (scale != 0.0f ? scale : 1.0f);
            pressed->SetSize(horizontal ? size : 0.0f, horizontal ? 0.0f : size);
            break;
        }
        default:
            break;
        }
        RefreshSet(top);
        return;
    }
    p.editorDragMode = 0;
    UIComp* hovered = FindComponentAtPoint(UIPoint{p.x, p.y}, IsKeyHeld(kKeyShift));
    p.hoveredComp = hovered;
    if (!p.buttonDown)
    {
        return;
    }
    // With ALT the selected component is grabbed whatever lies under the pointer, which lets
    // ALT+CONTROL move one that is covered by others.
    if (IsKeyHeld(kKeyAlt) && editorSelected != nullptr)
    {
        hovered = editorSelected;
    }
    UIComp* selected = editorSelected != placeholder ? editorSelected : nullptr;
    int mode = 0;
    if (selected != nullptr)
    {
        // Corners go before edges because their zones overlap. A corner scales, with ALT it
        // rotates and with ALT+SHIFT it tilts.
        if (NearCorner(selected, p.x, p.y, 6.0f))
        {
            bool alt = IsKeyHeld(kKeyAlt);
            mode = alt && IsKeyHeld(kKeyShift) ? 4 : (alt ? 5 : 3);
            hovered = selected;
        }
        else
        {
            int edge = NearEdge(selected, p.x, p.y, 8.0f);
            // An edge is grabbed only if the component can be resized in that direction. Otherwise
            // the press falls through to moving or selecting.
            if ((edge == 1 && selected->CanResizeWidth()) || (edge == 2 && selected->CanResizeHeight()))
            {
                mode = edge == 1 ? 6 : 7;
                hovered = selected;
            }
        }
    }
    // Moving needs CONTROL and comes last, so a corner or edge of the selected component wins over
    // it.
    if (mode == 0 && IsKeyHeld(kKeyControl) && hovered != nullptr)
    {
        mode = 2;
    }
    if (mode != 0)
    {
        p.editorDragMode = mode;
        editorSelected = hovered;
        PressComponent(&p, hovered);
        return;
    }
    // A plain press has no drag mode, so it only selects: the next call finds the component
    // pressed and makes it the selected one, and the drag switch does nothing.
    if (hovered != nullptr)
    {
        PressComponent(&p, hovered);
        SetCursorFocus(&p, hovered);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Openers of the editor screens.

void ScreenManager::OpenComponentProperties(float x, float y)
{
    // One editor screen is open at a time; while the list has an entry, another request is dropped
    // without a message.
    if (editorSelected == nullptr || editorSelected == GetPlaceholder() || editorSubScreens.count > 0)
    {
        return;
    }
    ScreenComponentProperties* sheet = ScreenComponentProperties::Register();
    Screen::EnsurePreloaded(sheet);
    sheet->font = uieditor::Font();
    sheet->comp = editorSelected;
    // DrawEditorMarks draws this component in orange for as long as it is the target.
    editorPropertiesTarget = editorSelected;
    sheet->scroll = 0;
    // Measure needs the font and the component set above, and gives the total size that the
    // placing below depends on.
    sheet->Measure();
    int displayW = width, displayH = height;
    cv_program_t* program = Framework_GetProgram();
    // The program's own size is preferred because the sheet lies on the whole display, which may
    // be larger than the screens' area. The manager's size is used when no valid one is known.
    if (program != nullptr && program->parameters.width > 0 && program->parameters.height > 0)
    {
        displayW = program->parameters.width;
        displayH = program->parameters.height;
    }
    // Moves the sheet up just enough to fit: at 600 with a height of 300 on a display 720 high it
    // opens at 420. The clamp to 0 comes afterwards, so a sheet taller than the display shows its
    // top.
    if (y + sheet->totalHeight > displayH)
    {
        y = (float)(displayH - sheet->totalHeight);
    }
    y = y < 0.0f ? 0.0f : y;
    if (x + sheet->totalWidth > displayW)
    {
        x = (float)(displayW - sheet->totalWidth);
    }
    x = x < 0.0f ? 0.0f : x;
    sheet->x = x;
    sheet->y = y;
    sheet->enterDone = false;
    EnterScreen(sheet);
    editorSubScreens.Add(sheet);
}

void ScreenManager::OpenComponentPicker(const char* kind, UIComp* comp, bool visibleOnly, float x, float y)
{
    if (editorSubScreens.count > 0)
    {
        return;
    }
    ScreenComponentPicker* picker = ScreenComponentPicker::Register();
    Screen::EnsurePreloaded(picker);
    // The picker's state is set anew at each opening, so that the list, result or drag of an
    // earlier use does not show up again.
    picker->mode.Assign(kind != nullptr ? kind : "");
    picker->target = comp;
    picker->reference = nullptr;
    picker->visibleOnly = visibleOnly;
    // The position is cut to whole pixels before the shift away from the requested point.
    picker->picker.x = (float)(int)x + 20.0f;
    picker->picker.y = (float)(int)y + 50.0f;
    picker->picker.entries.count = 0;
    picker->picker.result = ValuePicker::kOpen;
    picker->picker.dragging = false;
    picker->inStack = true;
    picker->fullyShown = false;
    picker->enterDone = false;
    EnterScreen(picker);
    editorSubScreens.Add(picker);
}

void ScreenManager::OpenAddComponentPicker(float x, float y)
{
    // Tested here as well as in OpenComponentPicker, which returns silently. Without this, the
    // lines below would change the position in a picker that was opened for something else.
    if (editorSubScreens.count > 0)
    {
        return;
    }
    OpenComponentPicker("add", nullptr, false, offsetX + x, offsetY + y);
    ScreenComponentPicker* picker = ScreenComponentPicker::Find();
    if (picker != nullptr)
    {
        // The new component's position is kept without the display offset, while the picker itself
        // was placed with it.
        picker->addPosition[0] = x;
        picker->addPosition[1] = y;
    }
}

void ScreenManager::OpenComponentPickerAt(UIComp* comp, const char* kind, UIComp* current)
{
    // As in OpenAddComponentPicker, this keeps the reference of an already open picker from being
    // replaced.
    if (editorSubScreens.count > 0 || comp == nullptr)
    {
        return;
    }
    UIPoint at = comp->GetPosition();
    OpenComponentPicker(kind, comp, !IsKeyHeld(kKeyControl), at.x, at.y);
    ScreenComponentPicker* picker = ScreenComponentPicker::Find();
    if (picker != nullptr)
    {
        picker->reference = current;
        // The list marks the reference, so it is built again now that it is known.
        picker->BuildList();
    }
}

// ---------------------------------------------------------------------------------------------------------
// Drawing.

void ScreenManager::DrawEditorLabel(int x, int y, const char* text, int flags)
{
    cv_font_t* font = uieditor::Font();
    const char* shown = text != nullptr ? text : "";
    float w = uieditor::TextWidth(font, shown) + 4.0f;
    float h = uieditor::LineHeight(font) + 4.0f;
    float fx = (float)x, fy = (float)y;
    // The flags move the box relative to the point: 1 puts it to the left, 8 centres it across, 2
    // puts it above and 4 centres it in height. With 10, a box 100 wide at x 400 starts from 350
    // and lies above y.
    if (flags & 1)
    {
        fx -= w;
    }
    if (flags & 8)
    {
        fx -= w * 0.5f;
    }
    if (flags & 2)
    {
        fy -= h;
    }
    if (flags & 4)
    {
        fy -= h * 0.5f;
    }
    SetBlendMode(1);
    EditorColor(0, 0, 0, 0.75f);
    DrawRect(fx - 2, fy - 2, w, h);
    EditorColor(1, 1, 1, 1);
    DrawFrame(fx - 2, fy - 2, w, h);
    uieditor::DrawText(font, fx + 1, fy + 3, shown);
}

void ScreenManager::DrawEditorHelp()
{
    static const char* const kRows[][2] = {
        {"Ctrl+LMB", "Hold down to move component under cursor."},
        {"Alt+Ctrl+LMB", "Hold down to move current selected component."},
        {"Tab", "Select next component. Shift+Tab selects the previous one."},
        {"Z/z", "Move component back/forth in Z order."},
        {"NumPad", "Align comp. (eg. 7 is topleft, 8 is top, 5 is center and so on. Try it.)"},
        {"L", "Load/Reload ui file."},
        {"S", "Save ui file."},
        {"K", "Localize comp on/off (affects components with text)"},
        {"C", "Clone selected comp"},
        {"Del", "Delete selected comp"},
        {"E", "Edit component Text (if applicaple)"},
        {"N", "Edit component Name"},
        {"P", "Edit component Parent"},
        {"I", "Edit component Inherit value"},
        {"B", "Browse for component bitmap image. (For Labels)"},
        {"A", "Add new component at mouse cursor."},
        {"W", "Isolate selected component for editing."},
        {"O", "Open selected component properties."},
    };
    SetBlendMode(1);
    EditorColor(0, 0, 0, 0.85f);
    // The box has a fixed size that does not follow the rows. At a line height of 16 the 18 rows
    // end near y 344, well above the bottom at 540; longer lists or larger fonts need it checked.
    DrawRect(40, 40, 760, 500);
    EditorColor(1, 1, 1, 1);
    DrawFrame(40, 40, 760, 500);
    cv_font_t* font = uieditor::Font();
    float line = uieditor::LineHeight(font);
    uieditor::DrawText(font, 54, 54, "Commands:   (LMB is left mouse button, RMB is the right one)");
    float y = 54 + line + 4;
    for (const auto& row : kRows)
    {
        uieditor::DrawText(font, 54, y, row[0]);
        uieditor::DrawText(font, 154, y, row[1]);
        y += line - 1;
    }
}

void ScreenManager::DrawEditorMarks()
{
    Screen* top = GetTopScreen();
    if (top == nullptr || top->uiSet == nullptr)
    {
        return;
    }
    cv_graphics_api_t* g = Gfx();
    SetBlendMode(1);
    for (UIComp* comp : top->uiSet->comps)
    {
        bool target = comp == editorPropertiesTarget;
        bool selected = comp == editorSelected;
        float r = 0.4f, gr = 0.6f, b = 0.4f;
        // The target of the property sheet goes before the selection, so a component that is both
        // is shown in orange.
        if (target)
        {
            r = 1.0f;
            gr = 0.65f;
            b = 0.0f;
        }
        else if (selected)
        {
            r = 0.0f;
            gr = 1.0f;
            b = 0.0f;
        }
        // Hidden components are still marked, only fainter, so they can be found in the editor.
        float a = comp->IsVisible() ? 1.0f : 0.2f;
        EditorColor(r, gr, b, a);
        if (target || selected)
        {
            // Through the component's world matrix this frame follows its full transform, so it
            // takes the size before scaling. The outline drawn after PopWorld is the flat box in
            // display coordinates instead.
            PushWorld(comp->GetWorldMatrix());
            SetDepth(0);
            DrawFrame(0, 0, comp->width_before_scaling, comp->height_before_scaling);
            PopWorld();
            SetDefaultDrawDepth();
        }
        EditorBox box = BoxOf(comp);
        EditorBox::DrawOutline(&box, target);
        if (selected)
        {
            for (const float* corner : box.corners)
            {
                // The 6 pixels are the reach within which UpdateEditorPointers grabs a corner, so
                // a handle lights up about where a press would take it.
                bool near = fabsf(mouseX - corner[0]) <= 6.0f && fabsf(mouseY - corner[1]) <= 6.0f;
                EditorColor(near ? 0.5f : 0.9f, 0.9f, 0.5f, a);
                DrawRect(corner[0] - 4.5f, corner[1] - 4.5f, 9, 9);
            }
            // The handles have changed the colour, so the component's own is set again for the
            // anchor dot below.
            EditorColor(r, gr, b, a);
        }
        UIPoint position = comp->GetPosition();
        DrawRect(position.x - 1.5f, position.y - 1.5f, 3, 3);
        UIPoint topLeft = comp->GetTopLeft();
        if (comp->IsVisible() && !comp->localize && g != nullptr && g->GetBitmap != nullptr &&
            g->DrawBitmap != nullptr)
        {
            cv_bitmap_t* icon = g->GetBitmap("core/icon-not-localized.png");
            if (icon != nullptr)
            {
                SetColor(1, 1, 1);
                // Blinks between an opacity of 0.15 and 1, changing every 400 milliseconds.
                SetAlpha(0.15f + 0.85f * (float)((blinkClockMs / 400) % 2));
                g->DrawBitmap(icon, &topLeft.x, &topLeft.y);
            }
        }
        if (IsKeyHeld(kKeyF2))
        {
            DrawEditorLabel((int)topLeft.x, (int)topLeft.y, comp->name.CStr(), 0);
        }
        if (IsKeyHeld(kKeyF3) && (comp->type == UICOMP_BUTTON || comp->type == UICOMP_IMAGE))
        {
            // The property's name depends on the type, and only buttons and images are asked for
            // one. The label shares its place with the name label of F2.
            const char* bitmapProperty = comp->type == UICOMP_BUTTON ? "button.bitmap" : "image.bitmap";
            if (comp->FindProperty(bitmapProperty) != nullptr)
            {
                String bitmapName = comp->GetPropertyValueAsString(bitmapProperty);
                DrawEditorLabel((int)topLeft.x, (int)topLeft.y, bitmapName.CStr(), 0);
            }
        }
        if (IsKeyHeld(kKeyF4) && comp->parent != nullptr)
        {
            UIPoint to = comp->parent->GetPosition();
            EditorColor(0, 1, 0, 0.25f);
            DrawLine(position.x, position.y, to.x, to.y);
        }
    }
    EditorColor(1, 1, 1, 1);
}

void ScreenManager::DrawEditorOverlay(float dt)
{
    SetBlendMode(1);
    EditorColor(1, 1, 1, 0.5f);
    // The cross marks the middle of the screens' area, which begins at the offset and not at the
    // display's corner.
    float cx = offsetX + width * 0.5f, cy = offsetY + height * 0.5f;
    DrawLine(offsetX, cy, offsetX + width, cy);
    DrawLine(cx, offsetY, cx, offsetY + height);
    if (editorIsolated != nullptr)
    {
        UIComp* comp = editorIsolated;
        int displayW = width, displayH = height;
        cv_program_t* program = Framework_GetProgram();
        if (program != nullptr && program->parameters.width > 0 && program->parameters.height > 0)
        {
            displayW = program->parameters.width;
            displayH = program->parameters.height;
        }
        EditorColor(0, 0, 0, 0.75f);
        // Everything drawn so far is darkened over the whole display, and then only the isolated
        // component is drawn again on top.
        DrawRect(0, 0, (float)displayW, (float)displayH);
        EditorColor(1, 1, 1, 1);
        // The component is drawn at half opacity for this one call. Its own value is put back
        // afterwards, so that it does not end up in a saved file.
        float kept = comp->alpha;
        comp->alpha = 0.5f;
        PushWorld(comp->GetWorldMatrix());
        SetDepth(0);
        comp->Draw();
        PopWorld();
        SetDefaultDrawDepth();
        comp->alpha = kept;
        UIValue* clip =
            comp->type == UICOMP_MARKER ? comp->FindProperty("marker.enables_scissor_rectangle") : nullptr;
        // Balances the scissor rectangle that a marker with this property on leaves behind when it
        // is drawn; otherwise it would clip what follows.
        if (clip != nullptr && clip->kind == UIVALUE_BOOLEAN && *(bool*)clip->GetValuePointer())
        {
            PopScissor();
        }
        UIPoint tl = comp->GetTopLeft();
        EditorColor(0.4f, 0.6f, 0.4f, 1);
        DrawFrame(tl.x, tl.y, comp->width, comp->height);
        String label = String::Format("Component '%s' Edit Isolated", comp->name.CStr());
        DrawEditorLabel((int)cx, (int)(offsetY - 20), label.CStr(), 10);
        EditorColor(1, 1, 1, 1);
        // In isolation the editor's sub screens, the measuring line and the help are not drawn.
        return;
    }
    // Works on a copy because an Update or Draw can close a screen and change the list. Membership
    // is tested again before each call, so a screen closed by its own Update is not drawn.
    Array<Screen*> subs = editorSubScreens;
    for (Screen* sub : subs)
    {
        if (editorSubScreens.IndexOf(sub) >= 0)
        {
            sub->Update(dt);
        }
        if (editorSubScreens.IndexOf(sub) >= 0)
        {
            sub->Draw();
        }
    }
    if (measuring)
    {
        float mx = mouseX - measureStart[0], my = mouseY - measureStart[1];
        // Width and height are signed and count from the start of the measurement. A movement of
        // 30 by 40 shows a length of 50.
        String label = String::Format("X:%d Y:%d W:%d H:%d Length:%d", (int)mouseX, (int)mouseY, (int)mx,
                                      (int)my, (int)sqrtf(mx * mx + my * my));
        DrawEditorLabel(10, 10, label.CStr(), 0);
        EditorColor(1, 1, 1, 1);
        DrawLine(measureStart[0], measureStart[1], mouseX, mouseY);
    }
    if (IsKeyHeld(kKeyF1))
    {
        DrawEditorHelp();
    }
    EditorColor(1, 1, 1, 1);
}

// ---------------------------------------------------------------------------------------------------------
// Screenshots.

void ScreenManager::SaveScreenshot(int w, int h)
{
    UI_DeveloperPrint("Saving screenshot %dx%d.", w, h);
    if (w < 1 || h < 1)
    {
        UI_DeveloperPrint("Invalid size %dx%d.", w, h);
        return;
    }
    cv_graphics_api_t* g = Gfx();
    if (g == nullptr || g->CreateBitmap == nullptr)
    {
        return;
    }
    cv_bitmap_desc_t desc = {};
    desc.width = w;
    desc.height = h;
    desc.format = 8;
    desc.type = CV_TEXTURE_TYPE_2D;
    desc.mip_levels = 1;
    desc.depth = 1;
    desc.render_target = 1;
    String colorName = String::Format("SCREENSHOT_%dx%d", w, h);
    String depthName = String::Format("SCREENSHOT_DEPTH_%dx%d", w, h);
    cv_bitmap_t* color = g->CreateBitmap(colorName.CStr(), &desc);
    // The same description serves for the depth bitmap; only the format changes, so both have the
    // same size.
    desc.format = 3;
    cv_bitmap_t* depth = g->CreateBitmap(depthName.CStr(), &desc);
    if (color == nullptr)
    {
        return;
    }
    // Kept because the screens are laid out and drawn at the picture's size for one frame and then
    // have to return to the display's.
    int keptW = width, keptH = height;
    bool keptCentre = centreInDisplay;
    if (g->PushRenderTargetEx != nullptr)
    {
        g->PushRenderTargetEx(color, depth);
    }
    // Centring is off so that the picture starts at the target's corner. The update with no
    // elapsed time arranges the screens for the new size without moving their animations on.
    centreInDisplay = false;
    SetResolution(w, h);
    Update(0.0f);
    Draw(0.0f);
    if (g->PopRenderTargets != nullptr)
    {
        g->PopRenderTargets();
    }
    // Centring comes back before the resolution, so that the old size is set under the same
    // setting as before.
    centreInDisplay = keptCentre;
    SetResolution(keptW, keptH);
    // Making the picture takes real time; without this the next frame would count it as elapsed
    // time.
    skipNextFrameTime = true;
    if (g->RefreshBitmap != nullptr)
    {
        g->RefreshBitmap(color);
    }
    bool png = ScreenManager_ProductFeatureExists("GRAB_SPLASH");
    cv_api_t* api = Api();
    for (int i = 1; i <= 256; ++i)
    {
        String file = String::Format("user://screenshot-%.3d-%dx%d.%s", i, w, h, png ? "png" : "jpg");
        bool exists = api != nullptr && api->file != nullptr && api->file->FileExists != nullptr &&
                      api->file->FileExists(file.CStr());
        if (exists)
        {
            continue;
        }
        if (png && color->pixels != nullptr)
        {
            // The splash keeps no transparency.
            int64_t count = (int64_t)color->pixel_width * color->pixel_height;
            // Four bytes make a pixel and the last of them is its opacity. The count is 64 bits
            // wide so that the product of a large size does not overflow.
            for (int64_t p = 0; p < count; ++p)
            {
                color->pixels[p * 4 + 3] = 255;
            }
        }
        if (g->SaveBitmap != nullptr)
        {
            g->SaveBitmap(color, file.CStr(), 100);
        }
        return;
    }
}
