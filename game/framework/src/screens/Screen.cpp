// The screen base class, the ring of all screens and the base drawing of a screen's components.
#include "framework/screens/Screen.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ScreenEngine.h"
#include "cv/File.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "ui/UIValue.h"

using namespace screens;

namespace
{
// Links screens into a circular list and builds lookup by name, preloading, unloading and
// component drawing on it. The constructor adds a screen and the destructor takes it out, so
// s_head and s_count follow object lifetime. EnsurePreloaded and PreloadAll both load through
// PreloadOne, and DrawComponents passes what is visible to DrawComponent. A screen needs a uiSet
// from LoadUISet or LoadUISetFromFile first; without one, component lookups give null, player
// input is refused and nothing is drawn.
Screen* s_head = nullptr;
// Only the constructor reads this, so it has to be set before a tool screen is made; changing it
// later leaves existing screens as they are.
bool s_makingDeveloperTools = false;
int s_count = 0;
// Rises in PreloadOne and falls when a preloaded screen leaves the ring. The counter is atomic,
// but s_head, s_count and the next links are plain, so the ring must not change on one thread
// while another walks it.
std::atomic<int> s_preloaded{0};

// Components drawn after all others; kept for the whole run so that drawing rarely allocates.
Array<UIComp*> s_drawLast;

// Gives false alike for a null component, a missing property and a property of another kind. The
// kind is compared before the value pointer is read as a bool.
bool BoolProperty(UIComp* comp, const char* propertyName)
{
    UIValue* value = comp != nullptr ? comp->FindProperty(propertyName) : nullptr;
    return value != nullptr && value->kind == UIVALUE_BOOLEAN && *(bool*)value->GetValuePointer();
}

float FloatProperty(UIComp* comp, const char* propertyName, float fallback)
{
    UIValue* value = comp != nullptr ? comp->FindProperty(propertyName) : nullptr;
    return value != nullptr && value->kind == UIVALUE_FLOAT ? *(float*)value->GetValuePointer() : fallback;
}
} // namespace

// The name made from the object's address tells screens apart until SetName gives a real one. A
// new screen goes in directly behind the head, so making A, B and C in turn gives the ring A, C,
// B, which is the order FindScreen and PreloadAll follow.
Screen::Screen()
{
    developerTool = s_makingDeveloperTools;
    SetName(nullptr);
    char text[32];
    snprintf(text, sizeof(text), "Scr%lX", (unsigned long)(uintptr_t)this);
    SetName(text);
    if (s_head == nullptr)
    {
        s_head = this;
        next = this;
        s_count = 1;
        return;
    }
    // Linking a screen that is already in the ring would close a shorter loop that never comes
    // back to s_head, and the walks that stop there would not end.
    for (Screen* s = s_head->next; s != s_head; s = s->next)
    {
        if (s == this)
        {
            return;
        }
    }
    next = s_head->next;
    s_head->next = this;
    ++s_count;
}

Screen::~Screen()
{
    // Screens live until exit; one destroyed earlier (a test's, a tool's) leaves the ring so that no lookup
    // meets it again.
    if (s_head != nullptr && next != nullptr)
    {
        // The links go one way, so the predecessor has to be searched for. If this screen is not
        // linked, the walk ends at the last screen before the head and nothing is unlinked.
        Screen* before = s_head;
        while (before->next != this && before->next != s_head)
        {
            before = before->next;
        }
        if (before->next == this)
        {
            if (this == s_head)
            {
                s_head = next == this ? nullptr : next;
            }
            before->next = next;
            --s_count;
            if (preloaded)
            {
                --s_preloaded;
            }
        }
    }
    ScreenManager_ForgetScreen(this);
    free(name);
    name = nullptr;
}

// Here control_mask is compared as a number, not as bits. Components open to any player count as
// 0, so a highest value of 2 gives 3, a set with only such components gives 1 and an empty set
// gives 0.
int Screen::GetControllingPlayerCount()
{
    if (selectorDisabled || uiSet == nullptr)
    {
        return 0;
    }
    int largest = -1;
    for (UIComp* comp : uiSet->comps)
    {
        int mask = comp->control_mask == UIPLAYER_ANY ? 0 : comp->control_mask;
        largest = mask > largest ? mask : largest;
    }
    return largest + 1;
}

bool Screen::IsInputSourceEnabled(int source)
{
    return source >= 0 && source < 7 ? inputSourceEnabled[source] : false;
}

// Two tests must agree: playerMask has the player's bit (player 2 needs the bit of value 4) and at
// least one component accepts that player. UIPLAYER_ANY skips both, but still needs a uiSet and an
// enabled selector.
bool Screen::AcceptsPlayerInput(int player)
{
    if (selectorDisabled || uiSet == nullptr)
    {
        return false;
    }
    if (player == UIPLAYER_ANY)
    {
        return true;
    }
    if (player < 0 || player > 3 || (playerMask & (1 << player)) == 0)
    {
        return false;
    }
    for (UIComp* comp : uiSet->comps)
    {
        if (comp->AcceptsPlayer(player))
        {
            return true;
        }
    }
    return false;
}

void Screen::OnDeveloperModeChanged(bool hide)
{
    if (!Framework_IsDeveloperMode() || uiSet == nullptr)
    {
        return;
    }
    for (UIComp* comp : uiSet->comps)
    {
        if (strstr(comp->required_features.CStr(), "DEVELOPER_MODE") != nullptr)
        {
            comp->SetVisible(!hide);
        }
    }
}

// Null is stored as an empty string, so FindScreen can compare names without a null test. The old
// name is freed before the new text is copied, so newName must not point into the current name.
void Screen::SetName(const char* newName)
{
    free(name);
    name = strdup(newName != nullptr ? newName : "");
}

Screen* Screen::FindScreen(const char* screenName)
{
    if (screenName == nullptr || s_head == nullptr)
    {
        return nullptr;
    }
    Screen* s = s_head;
    do
    {
        if (strcmp(s->GetName(), screenName) == 0)
        {
            return s;
        }
        s = s->next;
    } while (s != s_head);
    return nullptr;
}

namespace
{
void WriteGeneratedUIFile(const char* path, const char* screenName)
{
    cv_file_t* file = CV_File_OpenFile(path, "wb");
    if (file == nullptr)
    {
        // The screen is made all the same; the developer should know why its file is missing.
        UI_Report(1, "Writing UI file '%s' failed.", path);
        return;
    }
    String text;
    text.Append("<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\n<root>\n\t<array id=\"COMPONENTS\">\n");
    text.Append("\t\t<node name=\"fader\" type=\"RECTANGLE\" inherit=\"FaderRectangle\" color=\"0, 0, 0, "
                "0.55\" />\n");
    text.Append("\t\t<node name=\"panel\" type=\"NINEPATCH\" inherit=\"DefaultNinePatch\" position.x=\"0.5\" "
                "position.y=\"0.5\" align=\"VCENTER,HCENTER\" ninepatch.rectangle_width=\"640\" "
                "ninepatch.rectangle_height=\"400\" />\n");
    text.AppendFormat("\t\t<node name=\"Title\" type=\"TEXTBOX\" inherit=\"DefaultTextbox\" parent=\"panel\" "
                      "position.x=\"0.0\" position.y=\"-0.25\" align=\"VCENTER,HCENTER\" "
                      "textbox.text=\"Screen %s generated UI.\" />\n",
                      screenName);
    text.Append("\t</array>\n</root>\n");
    CV_File_WriteFile(text.CStr(), text.Length(), file);
    CV_File_CloseFile(file);
}
} // namespace

// Outside developer mode this is just FindScreen. In developer mode a missing screen leads to a
// question, and only the answer 5 goes on to write a layout and build a screen from it; without a
// Report function the answer is 0 and the result is null.
Screen* Screen::GetScreen(const char* screenName)
{
    if (screenName == nullptr)
    {
        return nullptr;
    }
    Screen* found = FindScreen(screenName);
    if (found != nullptr)
    {
        return found;
    }
    if (!Framework_IsDeveloperMode())
    {
        return nullptr;
    }
    String xml = String::Format("res://data/ui/%s.xml", screenName);
    String nut = String::Format("res://data/ui/%s.nut", screenName);
    cv_api_t* api = Api();
    int answer =
        api != nullptr && api->Report != nullptr
            ? api->Report(3,
                          "Screen::GetScreen ('%s') -- screen not found.\n\nCreate files:\n-'%s'\n-'%s'"
                          "\n\nand register screen?",
                          screenName, xml.CStr(), nut.CStr())
            : 0;
    if (answer != 5)
    {
        return nullptr;
    }
    if (CV_File_FileExists(xml.CStr()) || CV_File_FileExists(nut.CStr()))
    {
        UI_Report(
            0,
            "One of the UI files %s and %s already exists. Not overwriting anything. Register the screen "
            "in the program's code or in the file ui/autoexec.lua.",
            xml.CStr(), nut.CStr());
        return nullptr;
    }
    WriteGeneratedUIFile(xml.CStr(), screenName);
    String uiFile = String::Format("ui/%s.xml", screenName);
    ScreenManager& manager = GetScreenManager();
    ScreenTemplate* screen = manager.CreateScreenFromTemplate(screenName, uiFile.CStr());
    manager.PreloadScreen(screen);
    return screen;
}

// Callers test preloaded first, because each success adds one to s_preloaded. The flag is set
// before OnScreenPreloaded, so the manager finds the screen marked as ready. A failure sets
// preloadFailed, which only the stepped PreloadAll heeds.
bool Screen::PreloadOne(Screen* screen)
{
    UI_DeveloperPrint("..Preloading Screen '%s'..", screen->GetName());
    if (!screen->Preload())
    {
        UI_Report(1, "Preloading screen '%s' failed.", screen->GetName());
        screen->preloadFailed = true;
        return false;
    }
    screen->preloadFailed = false;
    screen->preloaded = true;
    GetScreenManager().OnScreenPreloaded(screen);
    ++s_preloaded;
    return true;
}

bool Screen::EnsurePreloaded(Screen* screen)
{
    if (screen == nullptr)
    {
        return false;
    }
    if (screen->preloaded)
    {
        return true;
    }
    return PreloadOne(screen);
}

void Screen::SetMakingDeveloperTools(bool on)
{
    s_makingDeveloperTools = on;
}

bool Screen::IsPreloadedWithAll(const Screen* screen)
{
    return !screen->developerTool || Framework_IsDeveloperMode();
}

// A true result means that nothing is left to try, not that each screen loaded. In stepped mode
// the caller repeats the call until it gets true; otherwise one pass goes round the whole ring and
// also retries screens that failed before.
bool Screen::PreloadAll(bool stepped)
{
    if (s_head == nullptr)
    {
        return true;
    }
    ScreenManager& manager = GetScreenManager();
    if (stepped)
    {
        // One screen per call. A screen that failed is not tried again here (the loading screen would wait
        // for it forever); EnsurePreloaded still retries it when it is pushed.
        Screen* s = s_head;
        do
        {
            if (!s->preloaded && !s->preloadFailed && IsPreloadedWithAll(s))
            {
                PreloadOne(s);
                // Looking from the next screen to the end of the ring is enough, since the search
                // has already passed the screens before s. This way the call that loads the last
                // screen also reports completion.
                Screen* rest = s->next;
                bool remaining = false;
                while (rest != s_head && !remaining)
                {
                    remaining = !rest->preloaded && !rest->preloadFailed && IsPreloadedWithAll(rest);
                    rest = rest->next;
                }
                manager.allScreensPreloaded = !remaining;
                return manager.allScreensPreloaded;
            }
            s = s->next;
        } while (s != s_head);
        manager.allScreensPreloaded = true;
        return true;
    }
    Screen* s = s_head;
    do
    {
        if (!s->preloaded && IsPreloadedWithAll(s))
        {
            PreloadOne(s);
        }
        s = s->next;
    } while (s != s_head);
    manager.allScreensPreloaded = true;
    return true;
}

void Screen::UnloadAll()
{
    UI_DeveloperPrint("Unloading all screens..");
    if (s_head == nullptr)
    {
        return;
    }
    Screen* s = s_head;
    do
    {
        UI_DeveloperPrint("..Screen '%s'..", s->GetName());
        // The next link is read after Unload, so Unload must not destroy its own screen.
        s->Unload();
        s = s->next;
    } while (s != s_head);
}

Screen* Screen::GetFirstScreen()
{
    return s_head;
}

int Screen::GetScreenCount()
{
    return s_count;
}

int Screen::GetPreloadedCount()
{
    return s_preloaded;
}

// A null and an empty folder both give "/Name.xml", while "ui" and "ui/" both give "ui/Name.xml".
// The file name comes from the screen's name, so SetName has to come first.
bool Screen::LoadUISet(const char* folder)
{
    String file;
    if (folder == nullptr)
    {
        file.AssignFormat("/%s.xml", GetName());
    }
    else
    {
        size_t length = strlen(folder);
        bool slash = length > 0 && folder[length - 1] == '/';
        file.AssignFormat("%s%s%s.xml", folder, slash ? "" : "/", GetName());
    }
    return LoadUISetFromFile(file.CStr());
}

bool Screen::LoadUISetFromFile(const char* fileName)
{
    uiSet = GetScreenManager().GetUISetForScreen(fileName, this);
    return uiSet != nullptr;
}

UIComp* Screen::GetComp(const char* compName) const
{
    return uiSet != nullptr ? uiSet->GetComp(compName) : nullptr;
}

UIComp* Screen::GetCompOfType(const char* compName, int expectedType, const char* className) const
{
    UIComp* comp = GetComp(compName);
    if (comp != nullptr && comp->type != expectedType)
    {
        UI_Report(1, "Screen::GetComp %s : component '%s' type is not '%s'", className, compName,
                  UICompTypeToString(expectedType));
        return nullptr;
    }
    return comp;
}

// Draws in two passes. Hidden and fully transparent components drop out; the others are drawn in
// set order, except that on-top components and opened drop-down lists wait for the second pass, so
// that later components don't cover them.
void Screen::DrawComponents()
{
    if (uiSet == nullptr || uiSet->comps.count == 0)
    {
        return;
    }
    ScreenManager& manager = GetScreenManager();
    bool withSelector = manager.ShowsSelectors();
    bool drawAll = manager.resolutionChanged;
    // One list serves all screens, so DrawComponents must not be entered again before its second
    // pass is over.
    s_drawLast.count = 0;
    for (int i = 0; i < uiSet->comps.count; ++i)
    {
        UIComp* comp = uiSet->comps[i];
        if (!comp->IsVisible() || comp->GetEffectiveAlpha() <= 0.0f)
        {
            continue;
        }
        comp->UpdateLayout();
        bool openList = comp->type == UICOMP_DROPDOWNLIST &&
                        FloatProperty(comp, "drop_down_list.open_amount", 0.0f) > 0.0f;
        if (comp->DrawsOnTop() || openList)
        {
            s_drawLast.Add(comp);
        }
        else
        {
            DrawComponent(comp, drawAll, withSelector);
        }
    }
    for (int i = 0; i < s_drawLast.count; ++i)
    {
        DrawComponent(s_drawLast[i], drawAll, withSelector);
    }
    SetAlpha(1.0f);
    SetColor(1.0f, 1.0f, 1.0f);
    SetBlendMode(1);
}

void Screen::DrawComponent(UIComp* comp, bool drawAll, bool withSelector)
{
    ScreenManager& manager = GetScreenManager();
    bool scissor = false;
    UIComp* field = comp->FindParentOfType(UICOMP_TOUCHFIELD);
    // Children of a clipping touch field are cut to its area. An area 400 wide at zoom 2 and scale
    // 1.5 gives a scissor 400 / 2 * 1.5 = 300 wide. A zoom of zero or less counts as 1, which
    // keeps the division valid.
    if (field != nullptr && BoolProperty(field, "touchfield.clip_children"))
    {
        float zoom = FloatProperty(field, "touchfield.zoom_factor", 1.0f);
        zoom = zoom > 0.0f ? zoom : 1.0f;
        float scale = field->GetScale();
        UIPoint topLeft = field->GetTopLeft();
        float w = FloatProperty(field, "touchfield.area_width", field->width_before_scaling) / zoom;
        float h = FloatProperty(field, "touchfield.area_height", field->height_before_scaling) / zoom;
        PushScissor((int32_t)topLeft.x, (int32_t)topLeft.y, (int32_t)(w * scale), (int32_t)(h * scale));
        scissor = true;
    }
    if (drawAll || comp->type == UICOMP_EMITTER || comp->IsInsideVisibleArea())
    {
        if (withSelector)
        {
            manager.DrawComponentSelector(comp, 0);
        }
        if (comp->UsesTransformMatrix())
        {
            Matrix4 world = comp->GetWorldMatrix();
            PushWorld(world);
            SetDepth(0.0f);
            comp->Draw();
            PopWorld();
            SetDepth(0.3f * manager.depthRange);
        }
        else
        {
            comp->Draw();
        }
        if (comp->custom_draw)
        {
            OnDrawComponent(comp);
            UIScriptRunner* runner = UI_GetScriptRunner();
            if (uiSet != nullptr && uiSet->hasOnDrawComp && runner != nullptr && uiSet->scriptVM != nullptr)
            {
                runner->CallFunctionWithString(uiSet->scriptVM, "OnDrawComp", comp->name.CStr());
            }
        }
        if (withSelector)
        {
            manager.DrawComponentSelector(comp, 1);
        }
    }
    // The pop stands outside the visibility test because the push does; a skipped component must
    // not leave its scissor behind.
    if (scissor)
    {
        PopScissor();
    }
}

// Eases timeScale along t * t * (3 - 2t), which starts and ends gently. Going from 1 to 0, a
// progress of 0.25 gives 0.0625 * 2.5 = 0.15625 and so a timeScale of 0.84375. At full progress
// the exact target is stored.
void Screen::UpdateFade(float dt)
{
    timeScaleProgress += timeScaleSpeed * dt;
    if (timeScaleProgress >= 1.0f)
    {
        timeScaleProgress = 1.0f;
        timeScale = timeScaleTarget;
        return;
    }
    float t = timeScaleProgress;
    timeScale = timeScaleStart + (timeScaleTarget - timeScaleStart) * t * t * (3.0f - 2.0f * t);
}
