/*
 * Drives the program's own menus with mouse and key presses and gathers what goes wrong as text
 * findings. The work is a queue of small tasks: Step runs the front one once per call, and a task
 * can put others ahead of itself, so the recursion of Visit and TryButton through the screens
 * unfolds frame by frame without blocking the program. Each press is judged by comparing the
 * screen stack and the look of the top screen before and after it, then the walk returns to the
 * screen it came from, replaying its path of buttons when that is lost. Run sorts the findings
 * against the pending rules at the end. The geometry and drawing helpers serve the layout and
 * blank-button checks and can be called without a walk.
 */
#include "UiWalk.h"

#include <algorithm>
#include <memory>
#include <sstream>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "cv/ContextImpLinux.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/ProfileManager.h"
#include "cv/Bitmap.h"
#include "ui/UIComp.h"
#include "ui/UICompButton.h"
#include "ui/UIContext.h"
#include "ui/UICompTouchField.h"
#include "ui/UISet.h"
#include "world/Camera.h"

namespace programtest
{
namespace
{
const int kEscape = SDLK_ESCAPE;

// Screens of a running level (or of the way into one).
bool IsLevelScreen(const std::string& name)
{
    static const std::set<std::string> names = {"LoadingStage",       "Stage",       "TutorialOverlay",
                                                "QuillonGameIntro",   "Intro",       "Timeline",
                                                "TimelineTransition", "ChooseGadget"};
    // A screen with an unlisted name still counts while a stage lies below it, so a pause menu or
    // a message over a running level is treated as part of the level.
    return names.count(name) != 0 || ProgramRun::IsScreenInStack("Stage") ||
           ProgramRun::IsScreenInStack("LoadingStage");
}

// A rule names one thing, or with a trailing '*' everything that starts with it.
bool Matches(const std::string& rule, const std::string& text)
{
    if (!rule.empty() && rule.back() == '*')
    {
        return text.rfind(rule.substr(0, rule.size() - 1), 0) == 0;
    }
    return text == rule;
}

// Tries the rules one after another instead of looking the text up as a key, because a rule with a
// trailing '*' would not be found by a lookup. The reason stored with a rule plays no part in the
// match.
template <typename Map> bool AnyMatches(const Map& rules, const std::string& text)
{
    for (const auto& [rule, reason] : rules)
    {
        (void)reason;
        if (Matches(rule, text))
        {
            return true;
        }
    }
    return false;
}

Screen* Top()
{
    return GetScreenManager().PeekScreen(0);
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
    {
        text += (text.empty() ? "" : ",") + name;
    }
    return text;
}

// Decides which component types the checks treat as controls. Visit presses only the buttons and
// checkboxes among them; the sliders, lists and edit boxes still take part in the layout checks.
bool IsControl(const UIComp* comp)
{
    switch (comp->type)
    {
    case UICOMP_BUTTON:
    case UICOMP_CHECKBOX:
    case UICOMP_SLIDER:
    case UICOMP_DROPDOWNLIST:
    case UICOMP_EDITBOX:
    case UICOMP_LISTBOX:
        return true;
    default:
        return false;
    }
}

// The controls a player can press on the screen now.
std::vector<UIComp*> Controls(Screen* screen)
{
    std::vector<UIComp*> found;
    if (screen == nullptr || screen->uiSet == nullptr)
    {
        return found;
    }
    // The order of the UI set is kept, and with it the order in which a walk presses the buttons.
    // The size and alpha limits drop components that count as visible but are collapsed or nearly
    // faded out.
    for (int i = 0; i < screen->uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = screen->uiSet->GetCompByIndex(i);
        if (comp != nullptr && IsControl(comp) && comp->IsVisible() && comp->IsInteractive() &&
            comp->IsActive() && comp->GetEffectiveAlpha() > 0.05f && comp->width > 1.0f &&
            comp->height > 1.0f)
        {
            found.push_back(comp);
        }
    }
    return found;
}

// Searches only what can be pressed now, so null means absent, hidden, inactive or faded alike.
// With two controls of one name the first in the UI set wins.
UIComp* FindControl(Screen* screen, const std::string& name)
{
    for (UIComp* comp : Controls(screen))
    {
        if (comp->name.CStr() == name)
        {
            return comp;
        }
    }
    return nullptr;
}

// What a press can change on a screen: which components show, and their texts and values.
std::string Fingerprint(Screen* screen)
{
    std::string text;
    if (screen == nullptr || screen->uiSet == nullptr)
    {
        return text;
    }
    // Goes over the whole UI set and not just the controls, since a press may show a label or a
    // picture elsewhere. A visible, active component "ok" with a text property "OK" becomes
    // "ok+a|OK;", and a press that hides it turns the plus into a minus.
    for (int i = 0; i < screen->uiSet->GetNumComps(); ++i)
    {
        UIComp* comp = screen->uiSet->GetCompByIndex(i);
        if (comp == nullptr)
        {
            continue;
        }
        text += comp->name.CStr();
        text += comp->IsVisible() ? "+" : "-";
        text += comp->IsActive() ? "a" : "i";
        for (int p = 0; p < comp->GetNumProperties(); ++p)
        {
            UIValue* value = comp->GetPropertyByIndex(p);
            const char* name = value != nullptr ? value->name : nullptr;
            // The property is chosen by a part of its name, so one called "displaytext" would
            // count through "text". A change in any other property does not alter the fingerprint,
            // and the press would then be reported as changing nothing.
            if (name != nullptr && (strstr(name, "text") != nullptr || strstr(name, "checked") != nullptr ||
                                    strstr(name, "value") != nullptr || strstr(name, "selected") != nullptr ||
                                    strstr(name, "bitmap") != nullptr))
            {
                text += "|";
                text += value->ToString().CStr();
            }
        }
        text += ";";
    }
    return text;
}

// What a screen's own drawing of a custom-drawn component puts on it, counted through the graphics table:
// while the screen draws the component, the table's draw entries count what they are given (a picture, a
// text that is not empty, a shape) and its state entries change nothing, so the probe leaves no trace.
namespace probe
{
// Shared by the counting functions below, which have the plain signatures of the graphics table
// and so no other place to keep a count. CustomMarks sets it to zero before each drawing, so two
// probes cannot be nested.
int marks = 0;

void Bitmap(cv_bitmap_t* bitmap, const float*, const float*)
{
    marks += bitmap != nullptr ? 1 : 0;
}
void BitmapQuad(cv_bitmap_t* bitmap, const cv_quad_t*)
{
    marks += bitmap != nullptr ? 1 : 0;
}
void BitmapLine(cv_bitmap_t* bitmap, const float*, const float*, const float*, const float*, float, float)
{
    marks += bitmap != nullptr ? 1 : 0;
}
void BitmapRS(cv_bitmap_t* bitmap, const float*, const float*, const float*, const float*)
{
    marks += bitmap != nullptr ? 1 : 0;
}
void BitmapSection(cv_bitmap_t* bitmap, const float*, const float*, const float*, const float*, const float*,
                   const float*)
{
    marks += bitmap != nullptr ? 1 : 0;
}
void Line(const float*, const float*, const float*, const float*)
{
    ++marks;
}
void LineVertices(const cv_vertex_2d_t*)
{
    ++marks;
}
void Rect(const float*, const float*, const float*, const float*)
{
    ++marks;
}
float Text(cv_font_t*, const float*, const float*, const char* format, ...)
{
    // The text is formatted first because the format alone does not tell whether anything shows:
    // "%s" with an empty string must not count. Only the first character is looked at, so cutting
    // at 512 bytes does no harm.
    char text[512] = {};
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format != nullptr ? format : "", args);
    va_end(args);
    marks += text[0] != '\0' ? 1 : 0;
    return 0.0f;
}
void Triangles(cv_bitmap_t*, const cv_vertex_2d_t*, int vertices, const uint16_t*, int)
{
    marks += vertices > 0 ? 1 : 0;
}
void VertexBuffer(cv_vertex_buffer_t*, cv_index_buffer_t*)
{
    ++marks;
}
void TrianglesWithFormat(const cv_vertex_format_t*, const void*, int vertices, const uint16_t*, int)
{
    marks += vertices > 0 ? 1 : 0;
}
void VertexBufferEx(cv_vertex_buffer_t*, cv_index_buffer_t*, int)
{
    ++marks;
}
void VertexBufferRange(cv_vertex_buffer_t*, cv_index_buffer_t*, int, const int*)
{
    ++marks;
}
void Floats(const float*) {}
void ThreeFloats(const float*, const float*, const float*) {}
void Int(int) {}
void Ints(const int32_t*) {}
void Flag(bool) {}
void Matrix(const Matrix4*) {}
void Nothing() {}
void Scissor(int32_t, int32_t, int32_t, int32_t) {}
void Shader(cv_shader_t*) {}
void Texture(int, cv_bitmap_t*) {}

// How many marks the screen's own drawing of the component makes.
int CustomMarks(Screen* screen, UIComp* comp)
{
    cv_api_t* api = Framework_GetEngineApi();
    if (screen == nullptr || comp == nullptr || api == nullptr || api->graphics == nullptr)
    {
        return 0;
    }
    // A reference to the table itself, not a copy: the entries are replaced in place so that
    // drawing code which reaches graphics through this same table calls the counting functions.
    // Entries not replaced below keep their usual effect.
    cv_graphics_api_t& g = *api->graphics;
    const cv_graphics_api_t saved = g;
    g.DrawBitmap = Bitmap;
    g.DrawBitmapQuad = BitmapQuad;
    g.DrawBitmapLine = BitmapLine;
    g.DrawBitmapRS = BitmapRS;
    g.DrawBitmapSection = BitmapSection;
    g.DrawLine = Line;
    g.DrawLineVertices = LineVertices;
    g.DrawRect = Rect;
    g.DrawText = Text;
    g.DrawTriangles = Triangles;
    g.DrawVertexBuffer = VertexBuffer;
    g.DrawTrianglesWithVertexFormat = TrianglesWithFormat;
    g.DrawVertexBufferEx = VertexBufferEx;
    g.DrawVertexBufferRange = VertexBufferRange;
    g.SetAlpha = Floats;
    g.SetColorRGBA = Floats;
    g.SetDepth = Floats;
    g.SetColor = ThreeFloats;
    g.SetTextTransform = ThreeFloats;
    g.SetBlendMode = Int;
    g.SetTextAlign = Ints;
    g.SetTextWrapWidth = Floats;
    g.SetTextCharacterSpacing = Floats;
    g.SetTextLineSpacing = Floats;
    g.SetTextFixedWidth = Flag;
    g.SetTextMarkupDisabled = Flag;
    g.PushWorldTransform = Matrix;
    g.PushViewTransform = Matrix;
    g.PushProjectionTransform = Matrix;
    g.PopWorldTransform = Nothing;
    g.PopViewTransform = Nothing;
    g.PopProjectionTransform = Nothing;
    g.PushScissorRectangle = Scissor;
    g.PopScissorRectangle = Nothing;
    g.SetScissorRectangle = Scissor;
    g.PushShader = Shader;
    g.PopShader = Nothing;
    g.SetShader = Shader;
    g.SetTextShader = Shader;
    g.SetTextureBitmap = Texture;
    g.FlushBatch = Nothing;
    // Counting starts here, after the table is filled, so marks left from an earlier probe do not
    // make this component look drawn.
    marks = 0;
    // As the screen draws a custom-drawn component: its own code, then its UI file's script.
    screen->OnDrawComponent(comp);
    UIScriptRunner* runner = UI_GetScriptRunner();
    if (screen->uiSet != nullptr && screen->uiSet->hasOnDrawComp && runner != nullptr &&
        screen->uiSet->scriptVM != nullptr)
    {
        runner->CallFunctionWithString(screen->uiSet->scriptVM, "OnDrawComp", comp->name.CStr());
    }
    // Puts the real entries back. Nothing may return between the replacing of the entries and this
    // line, or the program would go on drawing nothing.
    g = saved;
    return marks;
}
} // namespace probe
// A rectangle in screen units with its top left corner at x, y. It is declared after the probe
// namespace, whose own Rect is a drawing function.
struct Rect
{
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
};

Rect RectOf(UIComp* comp)
{
    UIPoint p = comp->GetTopLeft();
    return {p.x, p.y, comp->width, comp->height};
}

Rect Intersection(const Rect& a, const Rect& b)
{
    Rect r;
    r.x = std::max(a.x, b.x);
    r.y = std::max(a.y, b.y);
    // The width is clamped to zero when the two lie apart: spans 0 to 10 and 20 to 30 give 10 - 20
    // = -10, hence 0. Callers must look at the size first, because the corner of an empty result
    // means nothing.
    r.w = std::max(0.0f, std::min(a.x + a.w, b.x + b.w) - r.x);
    r.h = std::max(0.0f, std::min(a.y + a.h, b.y + b.h) - r.y);
    return r;
}

// What a scrolling field that clips its children lets show of a component (nothing when scrolled out).
Rect ShownPart(UIComp* comp)
{
    Rect shown = RectOf(comp);
    // Fields can be nested, so the rectangle is cut by each clipping field on the way up. A
    // component in no such field comes back whole.
    for (UIComp* field = comp->FindClippingTouchField(); field != nullptr;
         field = field->FindClippingTouchField())
    {
        shown = Intersection(shown, RectOf(field));
    }
    return shown;
}

// Whether some scroll of the field along one axis brings [at, at + size) wholly inside its area
// [area, area + span): moving the scroll by d moves the field's children back by d times the field's scale.
bool ScrollsIntoView(const TouchFieldAxis& axis, float scale, float at, float size, float area, float span)
{
    // A disabled axis cannot move, so its range shrinks to the value it has now and the component
    // must already be in view along it.
    const float lowest = axis.enabled ? axis.min : axis.value;
    const float highest = axis.enabled ? axis.max : axis.value;
    // The scroll value must be at least "from" to bring the far end in and at most "to" to keep
    // the near end in. With value 0, scale 1, at 500, size 50, area 100 and span 300, they are 150
    // and 400. A range of 0 to 300 works as 150 <= 300 + 2; a range of 0 to 100 fails as 150 >
    // 102. A component larger than the area by more than the tolerance fails too, since "from"
    // then lies above "to".
    const float from = axis.value + (at + size - area - span) / scale;
    const float to = axis.value + (at - area) / scale;
    return std::max(lowest, from) <= std::min(highest, to) + 2.0f;
}

// Empty, or why no scrolling of the field that clips the component shows it whole.
std::string OutOfReach(UIComp* comp)
{
    // Only the nearest clipping field is judged, at the place where it stands now; whether an
    // outer field can bring that one into view is not asked.
    auto* field = static_cast<UICompTouchField*>(comp->FindClippingTouchField());
    if (field == nullptr)
    {
        return "";
    }
    // A scale of zero or less is taken as 1, because ScrollsIntoView divides by it.
    const float scale = field->totalScale > 0.0f ? field->totalScale : 1.0f;
    const Rect c = RectOf(comp);
    const Rect f = RectOf(field);
    // Both axes must succeed. A row that fits vertically but sticks out sideways of a field
    // without horizontal scrolling is reported.
    if (ScrollsIntoView(field->xAxis, scale, c.x, c.w, f.x, f.w) &&
        ScrollsIntoView(field->yAxis, scale, c.y, c.h, f.y, f.h))
    {
        return "";
    }
    return std::string(": no scrolling of ") + field->name.CStr() + " shows it";
}

bool Overlap(UIComp* a, UIComp* b)
{
    // Rows of one scrolling field must stand apart wherever it is scrolled; elsewhere only what shows counts.
    const bool oneField = a->FindClippingTouchField() == b->FindClippingTouchField();
    // Two components outside any clipping field also count as being in one field, both lookups
    // giving null, and their whole rectangles are compared. A shared strip of up to 2 units is
    // accepted, so neighbours that merely touch are not reported.
    Rect both = oneField ? Intersection(RectOf(a), RectOf(b)) : Intersection(ShownPart(a), ShownPart(b));
    return both.w > 2.0f && both.h > 2.0f;
}
} // namespace

// Lists the names from the top of the stack down, so element 0 is the screen that takes input. A
// screen without a name keeps its place as an empty string, which leaves the size equal to the
// depth; TryButton relies on that when it compares stacks.
std::vector<std::string> ScreenStack()
{
    std::vector<std::string> names;
    // PeekScreen clamps a depth beyond the bottom to the bottom screen.
    const ScreenManager& manager = GetScreenManager();
    for (int depth = 0; depth < manager.stack.count; ++depth)
    {
        Screen* screen = manager.PeekScreen(depth);
        names.push_back(screen != nullptr && screen->GetName() != nullptr ? screen->GetName() : "");
    }
    return names;
}

// Presses the mouse and keeps the point and the frame, so that Step can release at the same place
// a few frames later. The pointer is moved there before the button goes down.
void HeldClick::Begin(ProgramRun& run, float atX, float atY, int frame)
{
    x = atX;
    y = atY;
    run.MouseMove(x, y);
    run.MouseDown(x, y);
    pressedAt = frame;
}

// Call it each frame after Begin. It returns true while the click occupies the mouse, the frame of
// the release included, and false when no click is under way. A press at frame 100 is released at
// the first call with frame 103 or later; the caller's rest counter then starts again from 0.
bool HeldClick::Step(ProgramRun& run, int frame, int* rest, bool* released)
{
    if (pressedAt < 0)
    {
        return false;
    }
    if (frame >= pressedAt + 3)
    {
        run.MouseUp(x, y);
        pressedAt = -1;
        *rest = 0;
        if (released != nullptr)
        {
            *released = true;
        }
    }
    return true;
}

// Tells in one look whether the top screen can take a click: it is fully faded in, not leaving,
// and no transition lies over it. WaitStable asks the same things over several frames and also
// wants the stack unchanged.
bool TopAtRest()
{
    std::vector<std::string> stack = ScreenStack();
    Screen* top = Top();
    return top != nullptr && !stack.empty() && stack[0] != "TimelineTransition" && top->alpha >= 1.0f &&
           !top->leaving;
}

// Leaves x and y untouched when it returns false, which happens when the named control is missing
// from the top screen or cannot be pressed now.
bool ControlCentre(const std::string& name, float* x, float* y)
{
    UIComp* comp = FindControl(Top(), name);
    if (comp == nullptr)
    {
        return false;
    }
    UIPoint corner = comp->GetTopLeft();
    *x = corner.x + comp->width * 0.5f;
    *y = corner.y + comp->height * 0.5f;
    return true;
}

// Counts the pixels of an area whose mean of red, green and blue is above the level; alpha is
// ignored. It returns -1 when nothing could be read, which callers must keep apart from 0, an area
// that was read and is dark.
int BrightPixels(float x, float y, float w, float h, int level)
{
    int width = 0;
    int height = 0;
    SOCamera_GetScreenSize(&width, &height);
    const int pw = (int)w;
    const int ph = (int)h;
    if (pw < 1 || ph < 1)
    {
        return -1;
    }
    std::vector<uint8_t> pixels((size_t)pw * ph * 4);
    // Rows count from the bottom.
    if (!programtest::FramesDrawnInFull() ||
        !CVI_GetContextImpLinux()->ReadPixels((int)x, height - (int)y - ph, pw, ph, pixels.data()))
    {
        return -1;
    }
    int bright = 0;
    for (size_t i = 0; i < pixels.size(); i += 4)
    {
        bright += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3 > level;
    }
    return bright;
}

UiWalk::UiWalk(ProgramRun& run, Options options) : run(run), options(std::move(options)) {}

bool UiWalk::Run(int maxFrames)
{
    // The return value of Run tells whether the walk came to its end, not whether it found
    // nothing: reaching maxFrames or never reaching the menu leaves done unset, while a walk with
    // findings still returns true.
    run.Run([this](int frame) { return Step(frame); }, maxFrames);
    // The key of a finding is what stands before its first colon, normally "screen/control".
    // Layout findings have the same form, so a pending rule for a button covers its layout
    // findings as well as those of its press.
    auto keyOf = [](const std::string& line) { return line.substr(0, line.find(':')); };
    for (const auto& [rule, reason] : options.pending)
    {
        (void)reason;
        // A rule with '*' covers several controls, so one of them working says nothing about the
        // whole rule, and it is not listed as working.
        if (rule.back() == '*')
        {
            continue;
        }
        bool failed = std::any_of(findings.begin(), findings.end(),
                                  [&](const std::string& line) { return keyOf(line) == rule; });
        // A line in presses starts with the key and a space, so the space added here keeps a rule
        // for "Menu/Play" from being met by "Menu/PlayAgain". This comparison must come before the
        // pending findings are taken out of the list below, or each pressed rule would seem to
        // work.
        bool pressed = std::any_of(presses.begin(), presses.end(),
                                   [&](const std::string& line) { return line.rfind(rule + " ", 0) == 0; });
        if (pressed && !failed)
        {
            pendingThatWork.push_back(rule);
        }
    }
    // A pending press's failures are expected; the rest are findings.
    for (const std::string& line : findings)
    {
        if (AnyMatches(options.pending, keyOf(line)))
        {
            pendingFindings.push_back(line);
        }
    }
    findings.erase(std::remove_if(findings.begin(), findings.end(),
                                  [&](const std::string& line)
                                  { return AnyMatches(options.pending, keyOf(line)); }),
                   findings.end());
    return done;
}

// Puts the tasks at the front in the order given, ahead of what was already queued. With X
// waiting, Then({A, B}) gives A, B, X, so a task's follow-up is finished before the walk goes on.
void UiWalk::Then(std::vector<Task> next)
{
    tasks.insert(tasks.begin(), next.begin(), next.end());
}

UiWalk::Task UiWalk::Wait(int frames)
{
    // The count sits behind a shared pointer because tasks are copied when they pass through lists
    // and vectors, and the copies must go on with the same count. Wait(3) ends on its third turn;
    // zero or less still takes one turn.
    auto left = std::make_shared<int>(frames);
    return [left](int) { return --*left <= 0; };
}

UiWalk::Task UiWalk::WaitStable()
{
    struct State
    {
        std::string last;
        int same = 0;
        int total = 0;
    };
    auto state = std::make_shared<State>();
    return [state](int)
    {
        std::vector<std::string> stack = ScreenStack();
        std::string now = Joined(stack);
        // A screen change plays a transition screen over the stack; input waits for its end.
        // A screen takes clicks once it has faded in.
        Screen* top = Top();
        bool moving = (!stack.empty() && stack[0] == "TimelineTransition") ||
                      (top != nullptr && (top->alpha < 1.0f || top->leaving));
        // One differing name or one frame of fading sets the count back to 0, so the calm must be
        // unbroken.
        state->same = now == state->last && !moving ? state->same + 1 : 0;
        state->last = now;
        ++state->total;
        // A non-empty stack that is still from the start has same = 0 on the first turn and 10 on
        // the eleventh, and the wait ends on the twelfth. After 1500 turns it gives up without a
        // finding; the task that follows then reports the state it meets.
        return (state->same >= 10 && state->total >= 12) || state->total > 1500;
    };
}

// Clicks the centre of a control over four turns: down on the first, held for two, up on the
// fourth. The phase and the point are kept for one click, so a second click needs a new task. When
// the control is not there it adds a finding and ends, and the tasks queued behind it still run.
UiWalk::Task UiWalk::Press(const std::string& screen, const std::string& button)
{
    auto phase = std::make_shared<int>(0);
    auto at = std::make_shared<UIPoint>();
    return [this, screen, button, phase, at](int)
    {
        if (*phase == 0)
        {
            Screen* top = Top();
            // The screen name is checked too, because another screen may have a control of the
            // same name and pressing that one would lead the walk astray.
            UIComp* comp = top != nullptr && top->GetName() == screen ? FindControl(top, button) : nullptr;
            if (comp == nullptr)
            {
                findings.push_back(screen + "/" + button +
                                   ": not on the top screen to press (top: " + Joined(ScreenStack()) + ")");
                return true;
            }
            UIPoint corner = comp->GetTopLeft();
            *at = UIPoint{corner.x + comp->width * 0.5f, corner.y + comp->height * 0.5f};
            run.MouseMove(at->x, at->y);
            run.MouseDown(at->x, at->y);
            *phase = 1;
            return false;
        }
        if (*phase < 3)
        {
            ++*phase;
            return false;
        }
        run.MouseUp(at->x, at->y);
        return true;
    };
}

// Holds the key down from one turn to the next instead of sending both events at once, so the
// program has a frame in which the key is down.
UiWalk::Task UiWalk::Key(int key)
{
    auto phase = std::make_shared<int>(0);
    return [this, key, phase](int)
    {
        if (*phase == 0)
        {
            run.KeyDown(key);
            *phase = 1;
            return false;
        }
        run.KeyUp(key);
        return true;
    };
}

// " (x,y wxh)" when what shows of the component reaches past the 1280x720 screen, else empty.
static std::string OffScreen(UIComp* comp)
{
    const Rect p = ShownPart(comp);
    // A component scrolled wholly out of its field has no shown part and passes here; OutOfReach
    // decides whether it can be brought back. One unit past an edge is accepted, so a right edge
    // at 1281 passes and one at 1282 does not.
    if (p.w <= 0.0f || p.h <= 0.0f ||
        (p.x >= -1.0f && p.y >= -1.0f && p.x + p.w <= 1281.0f && p.y + p.h <= 721.0f))
    {
        return "";
    }
    std::ostringstream text;
    text << " (" << p.x << "," << p.y << " " << p.w << "x" << p.h << ")";
    return text.str();
}

std::vector<std::string> LayoutFaults(Screen* screen)
{
    std::vector<std::string> faults;
    std::vector<UIComp*> controls = Controls(screen);
    for (size_t i = 0; i < controls.size(); ++i)
    {
        // Each fault begins with the control's name and a colon. CheckLayout puts the screen name
        // and a slash before it, which gives the key that Run compares with the pending rules.
        UIComp* a = controls[i];
        const std::string off = OffScreen(a);
        if (!off.empty())
        {
            faults.push_back(std::string(a->name.CStr()) + ": leaves the screen" + off);
        }
        const std::string reach = OutOfReach(a);
        if (!reach.empty())
        {
            faults.push_back(a->name.CStr() + reach);
        }
        for (size_t j = i + 1; j < controls.size(); ++j)
        {
            UIComp* b = controls[j];
            // A control inside another covers it by design, so such pairs are left out. As j
            // starts after i, a pair is reported once, under the control that comes first in the
            // UI set.
            if (a->IsAncestorOf(b) || b->IsAncestorOf(a) || !Overlap(a, b))
            {
                continue;
            }
            std::ostringstream text;
            const Rect p = RectOf(a), q = RectOf(b);
            text << a->name.CStr() << ": overlaps " << b->name.CStr() << " (" << p.x << "," << p.y << " "
                 << p.w << "x" << p.h << " and " << q.x << "," << q.y << " " << q.w << "x" << q.h << ")";
            faults.push_back(text.str());
        }
    }
    return faults;
}

std::vector<std::string> BlankButtons(Screen* screen)
{
    // The frames the button templates draw under a text or an icon; alone they show a blank button.
    auto plainFrame = [](const cv_bitmap_t* bitmap)
    {
        if (bitmap == nullptr || bitmap->name == nullptr)
        {
            // A button without an idle picture, or with one that has no name, counts as plain: the
            // picture gives no ground to believe that it shows anything of its own.
            return true;
        }
        const std::string name = bitmap->name;
        return name.find("ui/gfx/button.png") != std::string::npos ||
               name.find("ui/gfx/button-round.png") != std::string::npos ||
               name.find("ui/gfx/empty.png") != std::string::npos;
    };
    std::vector<std::string> blank;
    for (UIComp* comp : Controls(screen))
    {
        if (comp->type != UICOMP_BUTTON)
        {
            continue;
        }
        auto* button = static_cast<UICompButton*>(comp);
        const bool hasText = button->displayText.Length() > 0 || button->text.Length() > 0;
        if (hasText || button->bmIcon != nullptr || !plainFrame(button->bmIdle))
        {
            continue;
        }
        // A custom-drawn button (a card of the collection) shows what the screen draws on it.
        if (!comp->custom_draw || probe::CustomMarks(screen, comp) == 0)
        {
            blank.push_back(comp->name.CStr());
        }
    }
    return blank;
}

void UiWalk::CheckLayout(const std::string& screen)
{
    // The layout is checked once per screen name, at the first visit. The top screen must be the
    // one named, because its controls are the ones examined.
    if (!laidOut.insert(screen).second)
    {
        return;
    }
    for (const std::string& fault : LayoutFaults(Top()))
    {
        findings.push_back(screen + "/" + fault);
    }
}

void UiWalk::CheckShown(const std::string& key)
{
    Screen* top = Top();
    for (const std::string& name : options.onScreen)
    {
        // These names are looked up among the screen's components at large, not just the controls,
        // and after each press instead of once per screen, since a press can bring up or move a
        // panel. A name that this screen lacks or does not show is passed over.
        UIComp* comp = top != nullptr ? top->GetComp(name.c_str()) : nullptr;
        if (comp == nullptr || !comp->IsVisible() || comp->GetEffectiveAlpha() <= 0.05f)
        {
            continue;
        }
        const std::string off = OffScreen(comp);
        if (!off.empty())
        {
            findings.push_back(key + ": " + name + " leaves the screen" + off);
        }
    }
}

void UiWalk::CheckLog(const std::string& where)
{
    std::vector<std::string> lines = run.LogLines();
    for (size_t i = logLinesSeen; i < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        if (line.find("doesn't exist") != std::string::npos || line.find("not found") != std::string::npos ||
            line.find("[POPUP]") != std::string::npos)
        {
            findings.push_back(where + ": log: " + line);
        }
    }
    // Moves the mark past the lines read, so that a log line is charged to one press only. The
    // larger value is kept so that a shorter list would not make old lines count again.
    logLinesSeen = std::max(logLinesSeen, lines.size());
}

UiWalk::Task UiWalk::Restore(const std::vector<std::string>& path)
{
    return [this, path](int)
    {
        std::vector<Task> steps;
        // The stack must be exactly the main menu, because the path is a list of buttons to press
        // from there. A walk already standing there is not switched.
        if (ScreenStack() != std::vector<std::string>{"MainMenu"})
        {
            // The walk lost its way (a finding says why): back to the menu the way the program goes there.
            GetScreenManager().SwitchScreen("MainMenu");
            steps.push_back(WaitStable());
        }
        for (const std::string& button : path)
        {
            steps.push_back(
                [this, button](int)
                {
                    // The name of the top screen is read when this step runs, not when it is
                    // queued: for the second button of a path, the screen is open only after the
                    // first has been pressed. Pressing and waiting go ahead of the next button's
                    // step.
                    Screen* top = Top();
                    Then({Press(top != nullptr ? top->GetName() : "", button), WaitStable()});
                    return true;
                });
        }
        Then(steps);
        return true;
    };
}

// Takes a started level through pause, quit and confirmation to the main menu. The task stays in
// the queue through its phases: it asks for tasks with Then and returns false, so it is resumed
// only after they have finished. A step that goes wrong adds a finding and ends it; TryButton
// queues Restore behind it to recover.
UiWalk::Task UiWalk::LeaveLevel(const std::string& where)
{
    struct State
    {
        int frames = 0;
        int phase = 0;
    };
    auto state = std::make_shared<State>();
    return [this, where, state](int)
    {
        // Counts the turns of this task, not frames of the program: while the tasks it asked for
        // are running it is not called.
        ++state->frames;
        std::string top = ScreenStack().empty() ? "" : ScreenStack()[0];
        if (state->phase == 0)
        {
            // Into the level: intros are skipped with Esc, as a player may.
            if (top == "QuillonGameIntro" || top == "Intro")
            {
                if (state->frames % 30 == 0)
                {
                    Then({Key(kEscape)});
                }
                return false;
            }
            // The hero must exist as well, since a stage can be on top before it is in play, and
            // an Esc sent then would not test the pause.
            if ((top == "Stage" || top == "TutorialOverlay") && ProgramRun::Hero() != nullptr)
            {
                state->phase = 1;
                Then({Key(kEscape), WaitStable()});
                return false;
            }
            if (state->frames > 3000)
            {
                findings.push_back(where + ": the level never started (stack " + Joined(ScreenStack()) + ")");
                return true;
            }
            return false;
        }
        if (state->phase == 1)
        {
            if (top != "PauseMenu")
            {
                findings.push_back(where + ": the first Esc in the level does not pause (top " + top + ")");
                return true;
            }
            state->phase = 2;
            Then({Press("PauseMenu", "Quit"), WaitStable()});
            return false;
        }
        if (state->phase == 2)
        {
            if (top != "QuitLevelConfirm")
            {
                findings.push_back(where + ": \"Quit level\" does not ask first (top " + top + ")");
                return true;
            }
            state->phase = 3;
            Then({Press("QuitLevelConfirm", "button_1"), WaitStable()});
            return false;
        }
        if (top != "MainMenu")
        {
            findings.push_back(where + ": quitting the level does not reach the main menu (" +
                               Joined(ScreenStack()) + ")");
        }
        return true;
    };
}

UiWalk::Task UiWalk::Visit(const std::vector<std::string>& path, int depth)
{
    return [this, path, depth](int)
    {
        Screen* top = Top();
        if (top == nullptr || top->GetName() == nullptr)
        {
            findings.push_back(Joined(path) + ": no screen to walk");
            return true;
        }
        std::string screen = top->GetName();
        // The name is noted before any button is tried, so that a screen which leads back to
        // itself through others is not walked again from below.
        screensSeen.insert(screen);
        // emplace keeps the path of the first visit if the screen is reached again another way.
        pathTo.emplace(screen, path);
        CheckLayout(screen);
        std::vector<Task> steps;
        for (UIComp* comp : Controls(top))
        {
            if (comp->type == UICOMP_BUTTON || comp->type == UICOMP_CHECKBOX)
            {
                // The button is handed on by name, not by pointer: the presses before it can close
                // and reopen the screen, and TryButton looks the control up again when its turn
                // comes.
                steps.push_back(TryButton(path, screen, comp->name.CStr(), depth));
            }
        }
        Then(steps);
        return true;
    };
}

UiWalk::Task UiWalk::TryButton(const std::vector<std::string>& path, const std::string& screen,
                               const std::string& button, int depth)
{
    return [this, path, screen, button, depth](int)
    {
        // The form used by the skip and pending rules, and the start of this press's findings and
        // of its line in presses.
        const std::string key = screen + "/" + button;
        for (const auto& [rule, reason] : options.skip)
        {
            if (Matches(rule, key))
            {
                presses.push_back(key + " -> not pressed: " + reason);
                return true;
            }
        }
        Screen* top = Top();
        if (top == nullptr || top->GetName() != screen)
        {
            findings.push_back(key + ": the walk is not on its screen (" + Joined(ScreenStack()) + ")");
            Then({Restore(path)});
            return true;
        }
        UIComp* comp = FindControl(top, button);
        if (comp == nullptr)
        {
            // An earlier press hid it.
            return true;
        }
        const bool checkbox = comp->type == UICOMP_CHECKBOX;
        const std::vector<std::string> before = ScreenStack();
        const std::string look = Fingerprint(top);
        // Log lines that came before the press are taken now and marked "(before)", so that the
        // press is not blamed for them.
        CheckLog(key + " (before)");
        // The third task runs after the click and the wait and sorts the result in a fixed order:
        // popup, same stack, level, closed screen, opened screen. The state from before the press
        // is captured by value, as the components may be gone by then.
        Then({Press(screen, button), WaitStable(),
              [this, path, screen, button, depth, key, before, look, checkbox](int)
              {
                  CheckLog(key);
                  CheckShown(key);
                  std::vector<std::string> after = ScreenStack();
                  const std::string now = after.empty() ? "" : after[0];
                  if (now == "PopupMessage")
                  {
                      findings.push_back(key + ": a popup opens");
                      presses.push_back(key + " -> popup");
                      Then({Key(kEscape), WaitStable(), Restore(path)});
                      return true;
                  }
                  if (after == before)
                  {
                      // An unchanged look is a finding unless the button is listed as quiet. Quiet
                      // rules are compared with the button's name alone, unlike the skip and
                      // pending rules, which include the screen.
                      if (Fingerprint(Top()) == look && !AnyMatches(options.quiet, button))
                      {
                          findings.push_back(key + ": pressing it changes nothing");
                      }
                      presses.push_back(key + " -> changes the screen");
                      if (checkbox)
                      {
                          // Back as it was, for the presses that follow.
                          Then({Press(screen, button), WaitStable()});
                      }
                      return true;
                  }
                  if (IsLevelScreen(now))
                  {
                      presses.push_back(key + " -> starts a level");
                      Then({LeaveLevel(key), Restore(path)});
                      return true;
                  }
                  // A press that closes its screen (Back, OK, Cancel, the map's close control): the walk
                  // opens it again for the rest.
                  if ((now == "MainMenu" && after.size() == 1 && screen != "MainMenu") ||
                      (after.size() < before.size() &&
                       std::equal(after.rbegin(), after.rend(), before.rbegin())))
                  {
                      presses.push_back(key + " -> back to " + now);
                      Then({Restore(path)});
                      return true;
                  }
                  presses.push_back(key + " -> opens " + now);
                  std::vector<std::string> deeper = path;
                  deeper.push_back(button);
                  std::vector<Task> steps;
                  // Goes deeper only into a screen not yet seen that was stacked on top of the old
                  // one. A screen that took the place of the old one is left again without being
                  // walked, and depth 0 ends the descent.
                  if (depth > 0 && screensSeen.count(now) == 0 && after.size() > before.size())
                  {
                      steps.push_back(Visit(deeper, depth - 1));
                  }
                  // Leave it: Esc, else the screen's own way back.
                  steps.push_back(
                      [this, key, now, before, path](int)
                      {
                          // The walk below may already have come back by itself, for example
                          // through a button that closed the screen. An Esc now would go to the
                          // screen the walk wants to keep.
                          if (ScreenStack() == before)
                          {
                              return true;
                          }
                          Screen* over = Top();
                          if (over == nullptr || over->GetName() != now)
                          {
                              findings.push_back(key + ": the walk below " + now +
                                                 " did not come back to it (" + Joined(ScreenStack()) + ")");
                              Then({Restore(path)});
                              return true;
                          }
                          Then({Key(kEscape), WaitStable(),
                                [this, key, now, before, path](int)
                                {
                                    if (ScreenStack() == before)
                                    {
                                        return true;
                                    }
                                    findings.push_back(key + ": Esc does not leave " + now + " (" +
                                                       Joined(ScreenStack()) + ")");
                                    // Esc has failed and been reported; now the first control
                                    // found under one of these names is pressed, so that the walk
                                    // can go on without a full restore. The order matters where a
                                    // screen has several of them: "Cancel" is tried before "Ok".
                                    Screen* still = Top();
                                    for (const char* name :
                                         {"Back", "back", "close", "Close", "Cancel", "cancel", "button_2",
                                          "Ok", "OK", "ok", "Leave", "Keep"})
                                    {
                                        if (still != nullptr && still->GetName() == now &&
                                            FindControl(still, name) != nullptr)
                                        {
                                            Then({Press(now, name), WaitStable(),
                                                  [this, key, now, before, path](int)
                                                  {
                                                      if (ScreenStack() != before)
                                                      {
                                                          findings.push_back(key + ": " + now +
                                                                             " cannot be left back (" +
                                                                             Joined(ScreenStack()) + ")");
                                                          Then({Restore(path)});
                                                      }
                                                      return true;
                                                  }});
                                            return true;
                                        }
                                    }
                                    findings.push_back(key + ": " + now + " has no way back");
                                    Then({Restore(path)});
                                    return true;
                                }});
                          return true;
                      });
                  Then(steps);
                  return true;
              }});
        return true;
    };
}

bool UiWalk::Step(int frame)
{
    if (getenv("UIWALK_TRACE") != nullptr && frame % 50 == 0)
    {
        fprintf(stderr, "frame %d ready %d tasks %zu stack %s findings %zu\n", frame, ready ? 1 : 0,
                tasks.size(), Joined(ScreenStack()).c_str(), findings.size());
    }
    if (!ready)
    {
        // The shipped build is a player's: a walk of the developer's items starts the run with --developer.
        if (cv_program_t* program = Framework_GetProgram())
        {
            // The mode is compared at each step until the menu is reached. A mismatch ends the
            // walk as done with a finding, since the menus of the wrong mode would yield
            // misleading results.
            if ((program->parameters.developer_mode != 0) != options.developerMode)
            {
                findings.push_back(std::string("the run is ") +
                                   (options.developerMode ? "not in developer mode (start it with --developer)"
                                                          : "in developer mode, but the walk is a player's"));
                done = true;
                return false;
            }
        }
        std::vector<std::string> stack = ScreenStack();
        const std::string top = stack.empty() ? "" : stack[0];
        if ((top == "QuillonGameIntro" || top == "Intro") && frame % 30 == 0)
        {
            run.KeyDown(kEscape);
            run.KeyUp(kEscape);
        }
        if (stack == std::vector<std::string>{"MainMenu"})
        {
            // The profile the menu shows is the one played on (the start may load or replace the first one).
            if (options.prepare && ProfileManager::Get().GetActiveProfile() != nullptr)
            {
                // Called once and then cleared. It runs before the first task is queued, so the
                // screens the walk opens meet the profile already prepared.
                options.prepare();
                options.prepare = nullptr;
            }
            ready = true;
            // Log lines of the start are skipped; the checks begin with what the walk itself
            // causes.
            logLinesSeen = run.LogLines().size();
            Then({WaitStable(), Restore(options.path), WaitStable(), Visit(options.path, options.depth)});
        }
        // Gives up after 20000 frames without the main menu. As done stays false, Run returns
        // false.
        return frame < 20000;
    }
    if (tasks.empty())
    {
        done = true;
        return false;
    }
    // The task is moved out and removed before it runs, because it may call Then, which inserts
    // into the same queue and would disturb a function still stored there.
    Task task = std::move(tasks.front());
    tasks.pop_front();
    const size_t left = tasks.size();
    if (!task(frame))
    {
        // After what it asked for first.
        tasks.insert(tasks.begin() + (long)(tasks.size() - left), std::move(task));
    }
    return true;
}
} // namespace programtest
