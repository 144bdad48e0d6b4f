// The screen manager's start and shutdown, screens made from templates, the component operations of UI
// files and the editor, the null-safe component accessors and the hooks through which other layers reach
// the manager.
#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "ScreenEngine.h"
#include "cv/AudioManager.h"
#include "cv/FeatureManager.h"
#include "cv/LocalizationManager.h"
#include "cv/Input.h"
#include "cv/Manager.h"
#include "cv/ShaderEffect.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "framework/FrameworkHooks.h"
#include "framework/screens/BracketUICompSelector.h"
#include "framework/screens/ScreenComponentPicker.h"
#include "framework/screens/ScreenComponentProperties.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UICompButton.h"
#include "ui/UICompCheckbox.h"
#include "ui/UICompEditbox.h"
#include "ui/UICompTextbox.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"
#include "ui/UIValue.h"
#include "ui/input/InputManager.h"
#include "cv/UnsetHook.h"

using namespace screens;

namespace
{
// Asks the installed service first and falls back to the feature manager when none is set. The
// service is looked up on each call, so one installed later answers from the next question on.
bool ProductFeature(const char* word)
{
    ScreenManagerServices& services = ScreenManager_Services();
    if (services.productFeatureExists != nullptr)
    {
        return services.productFeatureExists(word);
    }
    return GetFeatureManager().ProductFeatureExists(word);
}

// Same order of sources as ProductFeature. The result may be null, as Initialize allows for when
// it picks the loader bitmap.
const char* ProductValue(const char* valueName)
{
    ScreenManagerServices& services = ScreenManager_Services();
    if (services.getProductValue != nullptr)
    {
        return services.getProductValue(valueName);
    }
    return GetFeatureManager().GetProductValue(valueName);
}

// The text property of the classes that carry one.
const char* TextPropertyOf(int type)
{
    // A null result tells SetCompText and GetCompText that the class has no text, so a new class
    // with text needs a case here before either of them will touch it.
    switch (type)
    {
    case UICOMP_BUTTON:
        return "button.text";
    case UICOMP_CHECKBOX:
        return "checkbox.text";
    case UICOMP_EDITBOX:
        return "editbox.text";
    case UICOMP_TEXTBOX:
        return "textbox.text";
    default:
        return nullptr;
    }
}
} // namespace

bool ScreenManager_ProductFeatureExists(const char* word)
{
    return ProductFeature(word);
}

// The member is cleared before the manager forgets the screen, so nothing reached through this
// screen during that call finds the set about to be deleted. The local pointer keeps it for the
// delete at the end.
ScreenTemplate::~ScreenTemplate()
{
    UISet* set = uiSet;
    uiSet = nullptr;
    ScreenManager_ForgetScreen(this);
    ScreenManager& manager = GetScreenManager();
    // If this screen owns the template set, both the manager's and the UI context's pointers must
    // go before the delete, or later template lookups would read freed memory.
    if (set != nullptr && manager.templateSet == set)
    {
        manager.templateSet = nullptr;
        UI_GetContext()->templateSet = nullptr;
    }
    delete set;
}

bool ScreenTemplate::Preload()
{
    return LoadUISetFromFile(uiFileName.CStr());
}

void ScreenManager::Initialize(int referenceW, int referenceH)
{
    clickSource = nullptr;
    const char* loader = ProductValue("loader_bm");
    cv_graphics_api_t* g = Gfx();
    // A null graphics interface or missing GetBitmap entry leaves the indicator null instead of
    // failing the start. A product value overrides the default picture.
    loadingIndicatorBitmap = g != nullptr && g->GetBitmap != nullptr
                                 ? g->GetBitmap(loader != nullptr ? loader : "ui/gfx/windmill.png")
                                 : nullptr;
    if (ProductFeature("MOUSE_INTERFACE"))
    {
        UI_Report(1, "Deprecated feature MOUSE_INTERFACE is defined. Remove it and use "
                     "control_interfaces=\"MOUSE\" instead.");
    }
    if (ProductFeature("GAMEPAD_INTERFACE"))
    {
        UI_Report(1, "Deprecated feature GAMEPAD_INTERFACE is defined. Remove it and use "
                     "control_interfaces=\"GAMEPAD\" instead.");
    }
    // Called with a zero time step both before and after the cursor and selector flags are set:
    // the first call comes ahead of the reading of mouseSupported and touchSupported, the second
    // runs with the flags at their start values.
    UpdateInputModes(0.0f);
    mouseCursorEnabled = mouseSupported || touchSupported;
    selectorNavigationEnabled = !ProductFeature("HIDE_UI_SELECTOR_UNTIL_INPUT");
    UpdateInputModes(0.0f);
    // Zero or negative sizes fall back per axis, so a call with 0 and 720 gives 800 by 720.
    referenceWidth = referenceW > 0 ? referenceW : 800;
    referenceHeight = referenceH > 0 ? referenceH : 600;
    cv_program_t* program = Framework_GetProgram();
    // The running program's size wins over the reference size, which stands in when no program
    // exists yet.
    SetResolution(program != nullptr ? program->parameters.width : referenceWidth,
                  program != nullptr ? program->parameters.height : referenceHeight);
    resizeAnimTime = 0;
    ScreenManagerServices& services = ScreenManager_Services();
    RegisterUIScriptFunctions();
    if (services.registerUIScriptFunctions != nullptr)
    {
        services.registerUIScriptFunctions();
    }
    // Screens left from an earlier start are dropped without being popped or deleted. Their
    // inStack flags must be reset one by one, because emptying the array alone would leave them
    // marked as still stacked.
    for (Screen* screen : stack)
    {
        screen->inStack = false;
    }
    stack.count = 0;
    if (CV_HookSet(services.registerParticleLuaFunctions,
                   "ScreenManagerServices.registerParticleLuaFunctions"))
    {
        services.registerParticleLuaFunctions();
    }
    // Both pointers start empty so that no set from an earlier start survives. The template file
    // has to be loaded before the Lua state is created, since that receives templateSet, and
    // before the loops below that walk its components.
    templateSet = nullptr;
    UI_GetContext()->templateSet = nullptr;
    GetUISetForScreen("ui/templates.xml", nullptr);
    templateLuaState =
        CV_HookSet(services.createTemplateLuaState, "ScreenManagerServices.createTemplateLuaState")
            ? services.createTemplateLuaState(templateSet)
            : nullptr;
    if (ScreenManager_GetScriptCalls() != nullptr)
    {
        ScreenManager_GetScriptCalls()->ExecMainFile("autoexec.nut");
    }
    // Makes sure the template set holds a component called "Default" plus the type name for each
    // type that can be created. Names are compared without regard to case, so an entry from the
    // template file that differs just in case is kept and no second one is added.
    for (int type = 0; type < UICOMP_TYPE_COUNT; ++type)
    {
        String compName = String::Format("Default%s", UICompTypeToString(type));
        bool present = false;
        for (UIComp* comp : templateSet->comps)
        {
            present = present || comp->name.EqualsNoCase(compName.CStr());
        }
        if (!present)
        {
            UIComp* comp = CreateComponent(compName.CStr(), UICompTypeToString(type));
            // Types for which CreateComponent answers null are left without a default, and the
            // loop goes on.
            if (comp != nullptr)
            {
                templateSet->AddComp(comp);
            }
        }
    }
    // Runs after the defaults were added, so a textbox created just above can supply the font too.
    // The break sits outside the font check: the first textbox decides alone, and if it has no
    // usable font the default stays null.
    defaultTextFont = nullptr;
    for (UIComp* comp : templateSet->comps)
    {
        if (comp->type == UICOMP_TEXTBOX)
        {
            UIValue* font = comp->FindProperty("textbox.font");
            if (font != nullptr && font->kind == UIVALUE_FONT)
            {
                defaultTextFont =
                    (cv_font_t*)font->GetValuePointer(); // a resource value answers the resource
            }
            break;
        }
    }
    // Either of the two speed features turns random stepping on, but NORMAL_SPEED overrules both.
    if ((ProductFeature("AUTO_TESTING_MODE") || ProductFeature("FAST_FORWARD")) &&
        !ProductFeature("NORMAL_SPEED"))
    {
        randomStepMode = true;
        randomStepCount = 32;
        randomStepLength = 0.05f;
    }
}

void ScreenManager::ShutdownScreens()
{
    // Walks a copy because popping works on the stack itself, and indexes into a changing array
    // could skip screens.
    Array<Screen*> copy = stack;
    for (int i = 0; i < copy.count; ++i)
    {
        PopScreen(copy[i], false);
    }
    // Unloading comes before the queue is emptied, since sets may hand components over while they
    // are torn down; those would otherwise be left undeleted.
    Screen::UnloadAll();
    // No frame comes to delete what the sets handed over.
    for (UIComp* comp : deleteQueue)
    {
        delete comp;
    }
    // Resetting the count keeps the deleted pointers from being deleted again should shutdown run
    // twice.
    deleteQueue.count = 0;
}

ScreenTemplate* ScreenManager::CreateScreenFromTemplate(const char* screenName, const char* uiFileName)
{
    UI_DeveloperPrint("Creating Screen '%s' ('%s').", screenName != nullptr ? screenName : "",
                      uiFileName != nullptr ? uiFileName : "");
    // Screen names are unique: if a screen of that name is already registered, the caller gets
    // null, not the existing screen.
    if (Screen::FindScreen(screenName) != nullptr)
    {
        UI_Log(0, "Screen with name '%s' already has implementation. Not creating new one.", screenName);
        return nullptr;
    }
    ScreenTemplate* screen = new ScreenTemplate();
    screen->SetName(screenName);
    screen->uiFileName.Assign(uiFileName != nullptr ? uiFileName : "");
    // When all other screens were already preloaded, this late one has to catch up here. Otherwise
    // it is returned without its UI file loaded. It is not pushed on the stack in either case.
    if (allScreensPreloaded)
    {
        Screen::EnsurePreloaded(screen);
    }
    return screen;
}

bool ScreenManager::PreloadScreen(Screen* screen)
{
    return Screen::EnsurePreloaded(screen);
}

UIComp* ScreenManager::GetTemplate(const char* templateName)
{
    if (templateName == nullptr || templateSet == nullptr)
    {
        return nullptr;
    }
    // The first match wins and case is ignored, so of two templates named "Title" and "title" the
    // later one can't be reached by name.
    for (UIComp* comp : templateSet->comps)
    {
        if (comp->name.EqualsNoCase(templateName))
        {
            return comp;
        }
    }
    return nullptr;
}

UIComp* ScreenManager::GetTemplateForType(int componentType)
{
    if (templateSet == nullptr)
    {
        return nullptr;
    }
    // Answers the first component of the type, whatever its name, so the order within the set
    // decides which template stands for a type. It need not be the "Default" one.
    for (UIComp* comp : templateSet->comps)
    {
        if (comp->type == componentType)
        {
            return comp;
        }
    }
    return nullptr;
}

void ScreenManager::ChangeComponentInheritTemplate(UIComp* comp, UIComp* templateComp)
{
    UI_ChangeComponentInheritTemplate(comp, templateComp);
}

void ScreenManager::ChangeComponentParent(UIComp* comp, UIComp* parent)
{
    UI_ChangeComponentParent(comp, parent);
}

UIComp* ScreenManager::CreateComponent(const char* compName, const char* typeName)
{
    return UI_CreateComponent(compName, typeName);
}

UIComp* ScreenManager::CreateComponentAtPosition(Screen* screen, const char* typeName, float x, float y)
{
    // The type is checked first, which also means typeName is known to be a valid type name when
    // it is copied and lowered below.
    if (UICompTypeFromString(typeName) == UICOMP_UNKNOWN)
    {
        UI_Report(1, "ScreenManager::CreateComponentAtPosition: Unknown component type '%s'.",
                  typeName != nullptr ? typeName : "");
        return nullptr;
    }
    // Components can be added just to a screen whose set came from a named file; a set without a
    // file name is refused silently.
    if (screen == nullptr || screen->uiSet == nullptr || screen->uiSet->fileName == nullptr ||
        screen->uiSet->fileName[0] == 0)
    {
        return nullptr;
    }
    char lower[48];
    snprintf(lower, sizeof(lower), "%s", typeName);
    // The cast to unsigned char is needed because tolower is undefined for negative char values.
    for (char* c = lower; *c != 0; ++c)
    {
        *c = (char)tolower((unsigned char)*c);
    }
    char compName[64];
    // Takes the first free number. For a type spelled "Button" with button_1 and button_2 already
    // in the set, the loop stops at n = 3 and the new component becomes button_3.
    for (int n = 1; n <= 256; ++n)
    {
        snprintf(compName, sizeof(compName), "%s_%d", lower, n);
        if (screen->uiSet->GetComp(compName) == nullptr)
        {
            break;
        }
    }
    UIComp* comp = CreateComponent(compName, typeName);
    if (comp == nullptr)
    {
        UI_Report(1, "Creating component '%s' failed.", compName);
        return nullptr;
    }
    // The order matters: the component joins the set and gets its owner screen before Initialize,
    // and the pixel position is converted last, when the component has its place on the screen to
    // be measured against.
    screen->uiSet->AddComp(comp);
    comp->ownerScreen = screen;
    comp->Initialize();
    UIPoint relative = comp->PixelsToRelative(x, y);
    comp->position.x = relative.x;
    comp->position.y = relative.y;
    comp->ApplyCacheMode(2);
    // The new component becomes the editor's selection and the first pointer's focus, so that the
    // next editing step applies to it.
    editorSelected = comp;
    pointers[0].focusedComp = comp;
    return comp;
}

UIComp* ScreenManager::CreateComponentOnTopScreen(const char* typeName, float x, float y)
{
    return CreateComponentAtPosition(GetTopScreen(), typeName, x, y);
}

UIComp* ScreenManager::GetCompAtPosition(Screen* screen, float x, float y)
{
    if (screen == nullptr || screen->uiSet == nullptr)
    {
        return nullptr;
    }
    // Searches from the back, so where components overlap the one later in the set wins.
    // Visibility and active state are not looked at here, just the point test.
    for (int i = screen->uiSet->comps.count - 1; i >= 0; --i)
    {
        UIComp* comp = screen->uiSet->comps[i];
        if (comp->ContainsPoint(UIPoint{x, y}))
        {
            return comp;
        }
    }
    return nullptr;
}

void ScreenManager::RestartScreen(Screen* screen, int mode)
{
    // Only a stacked screen with a file-based set can be restarted; anything else is ignored
    // without a message.
    if (screen == nullptr || !IsScreenInStack(screen) || screen->uiSet == nullptr ||
        screen->uiSet->fileName == nullptr || screen->uiSet->fileName[0] == 0)
    {
        return;
    }
    // Mode 3 makes the screen leave, mode 2 enters it again in place. Other values do nothing.
    if (mode == 3)
    {
        LeaveScreen(screen);
    }
    else if (mode == 2)
    {
        // Pointer states and the selection are dropped first so that nothing from before the
        // restart carries over into the entered screen. Setting alpha to 1 after EnterScreen shows
        // it at once, and the zero-length update brings it up to date without advancing time.
        ResetPointerStates();
        screen->selectedComp = nullptr;
        EnterScreen(screen);
        screen->alpha = 1.0f;
        UpdateScreen(screen, 0.0f);
    }
}

void ScreenManager::OnScreenPreloaded(Screen* screen)
{
    if (screen == nullptr)
    {
        return;
    }
    // The set's components are refreshed before the screen's own handler, so the handler already
    // sees the new texts.
    if (screen->uiSet != nullptr)
    {
        screen->uiSet->UpdateLocalizations();
    }
    screen->UpdateLocalizations();
}

void ScreenManager::UpdateAllLocalizations()
{
    // Screens are walked here only once all of them are preloaded.
    if (allScreensPreloaded)
    {
        Screen* head = Screen::GetFirstScreen();
        Screen* s = head;
        // The list is circular, so the walk ends on reaching the head again; the null tests cover
        // an empty list.
        while (s != nullptr)
        {
            if (s->preloaded)
            {
                OnScreenPreloaded(s);
            }
            s = s->next;
            if (s == head)
            {
                break;
            }
        }
    }
    // Set even when no screen was refreshed, so the time spent on a language change does not count
    // as one long frame.
    skipNextFrameTime = true;
}

bool ScreenManager::IsIntervalElapsed(float seconds) const
{
    int32_t interval = (int32_t)(seconds * 1000.0f);
    // Anything under a millisecond truncates to zero and answers false, which also keeps the
    // divisions below from dividing by zero.
    if (interval == 0)
    {
        return false;
    }
    // True in the frame in which the UI time crosses a multiple of the interval. With 0.5 seconds
    // the interval is 500: going from 990 to 1010 changes the quotient from 1 to 2 and answers
    // true, while 1010 to 1030 stays at 2. A long frame that crosses several multiples still
    // answers true just once.
    return (int32_t)(previousUiTimeMs / interval) != (int32_t)(uiTimeMs / interval);
}

void ScreenManager::SetCompVisible(UIComp* comp, bool value)
{
    if (comp != nullptr)
    {
        comp->SetVisible(value);
    }
}

void ScreenManager::SetCompVisibleWithAnimation(UIComp* comp, bool value)
{
    if (comp != nullptr)
    {
        comp->SetVisibleWithAnimation(value);
    }
}

void ScreenManager::SetCompActive(UIComp* comp, bool value)
{
    if (comp != nullptr)
    {
        // Goes through the property by name, as a UI file would set it, instead of through a
        // dedicated setter.
        comp->SetPropertyValueFromString("active", value ? "1" : "0");
    }
}

bool ScreenManager::SetCompText(UIComp* comp, const char* format, ...)
{
    if (comp == nullptr)
    {
        return false;
    }
    const char* property = TextPropertyOf(comp->type);
    // False means the text was not applied: the class has no text property, or this component
    // lacks it.
    if (property == nullptr || comp->FindProperty(property) == nullptr)
    {
        return false;
    }
    // Holds 2048 characters and the terminator; vsnprintf cuts longer text. A null format sets an
    // empty text.
    char text[2049];
    text[0] = 0;
    if (format != nullptr)
    {
        va_list args;
        va_start(args, format);
        vsnprintf(text, sizeof(text), format, args);
        va_end(args);
    }
    // The classes' own setters also refresh what is drawn (the translated text and the size).
    UICompButton* button = comp->type == UICOMP_BUTTON ? dynamic_cast<UICompButton*>(comp) : nullptr;
    // The cast is tried only when the type tag matches, and it may still give null for a component
    // that carries the tag but is of another class. Such a component ends in the generic property
    // path below.
    UICompCheckbox* checkbox = comp->type == UICOMP_CHECKBOX ? dynamic_cast<UICompCheckbox*>(comp) : nullptr;
    UICompEditbox* editbox = comp->type == UICOMP_EDITBOX ? dynamic_cast<UICompEditbox*>(comp) : nullptr;
    UICompTextbox* textbox = comp->type == UICOMP_TEXTBOX ? dynamic_cast<UICompTextbox*>(comp) : nullptr;
    if (button != nullptr)
    {
        // The finished text is passed as an argument, not as the format. Otherwise a percent sign
        // in it, as in "50% off", would be read as a format specifier a second time.
        button->SetText("%s", text);
    }
    else if (checkbox != nullptr)
    {
        checkbox->SetText("%s", text);
    }
    else if (editbox != nullptr)
    {
        editbox->SetText("%s", text);
    }
    else if (textbox != nullptr)
    {
        textbox->SetText("%s", text);
    }
    else
    {
        comp->SetPropertyValueFromString(property, text);
    }
    return true;
}

String ScreenManager::GetCompText(UIComp* comp)
{
    if (comp == nullptr)
    {
        return String();
    }
    // An empty string therefore has two meanings: the text is empty, or the component has none.
    const char* property = TextPropertyOf(comp->type);
    if (property != nullptr && comp->FindProperty(property) != nullptr)
    {
        return comp->GetPropertyValueAsString(property);
    }
    return String();
}

float ScreenManager::GetSliderValue(UIComp* comp)
{
    UIValue* value =
        comp != nullptr && comp->type == UICOMP_SLIDER ? comp->FindProperty("slider.value") : nullptr;
    // The kind is checked before the pointer is read as a float, because GetValuePointer doesn't
    // say what it points to. Anything but a float slider value reads as 0.
    return value != nullptr && value->kind == UIVALUE_FLOAT ? *(float*)value->GetValuePointer() : 0.0f;
}

void ScreenManager::SetSliderValue(UIComp* comp, float value)
{
    if (comp != nullptr && comp->type == UICOMP_SLIDER && comp->FindProperty("slider.value") != nullptr)
    {
        // The value travels as text with six significant digits, so 0.1234567 is passed on as
        // 0.123457.
        comp->SetPropertyValueFromString("slider.value", String::Format("%g", (double)value).CStr());
    }
}

bool ScreenManager::IsChecked(UIComp* comp)
{
    UIValue* value =
        comp != nullptr && comp->type == UICOMP_CHECKBOX ? comp->FindProperty("checkbox.value") : nullptr;
    // Any nonzero integer counts as checked. A missing property, or one of another kind, reads as
    // unchecked.
    return value != nullptr && value->kind == UIVALUE_INTEGER && *(int*)value->GetValuePointer() != 0;
}

void ScreenManager::SetChecked(UIComp* comp, bool value)
{
    if (comp != nullptr && comp->type == UICOMP_CHECKBOX && comp->FindProperty("checkbox.value") != nullptr)
    {
        comp->SetPropertyValueFromString("checkbox.value", value ? "1" : "0");
    }
}

// Derives corners and outward normals from centre, size, pivot and angle (in radians). It has to
// run again after any of these change, as DrawOutline reads just the stored corners.
void EditorBox::Compute(EditorBox* box)
{
    float c = cosf(box->angle);
    float s = sinf(box->angle);
    float hw = box->width * 0.5f;
    float hh = box->height * 0.5f;
    const float local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    // Each corner is taken relative to the pivot, rotated and moved back, so the whole box swings
    // around the pivot, not its own centre. With centre (10, 0), size 2 by 2 and pivot (0, 0),
    // corner 0 is (9, -1) at angle 0 and (1, 9) after a quarter turn.
    for (int i = 0; i < 4; ++i)
    {
        float x = box->centre[0] + local[i][0] - box->pivot[0];
        float y = box->centre[1] + local[i][1] - box->pivot[1];
        box->corners[i][0] = box->pivot[0] + c * x - s * y;
        box->corners[i][1] = box->pivot[1] + s * x + c * y;
    }
    for (int i = 0; i < 4; ++i)
    {
        const float* a = box->corners[i];
        const float* b = box->corners[(i + 1) % 4];
        // Corners run clockwise on screen (y down), so (dy, -dx) points out of the box.
        float nx = b[1] - a[1];
        // Normal i belongs to the edge from corner i to the next one. For a top edge from (9, -1)
        // to (11, -1) this gives (0, -2), which becomes (0, -1) below: straight up, out of the
        // box.
        float ny = -(b[0] - a[0]);
        float length = sqrtf(nx * nx + ny * ny);
        // A box without width or height has edges of length zero; their normals stay zero instead
        // of turning into NaN.
        if (length > 0.0f)
        {
            nx /= length;
            ny /= length;
        }
        box->normals[i][0] = nx;
        box->normals[i][1] = ny;
    }
}

void EditorBox::DrawOutline(const EditorBox* box, bool thick)
{
    // A thick outline is the same box drawn five times: shifted one unit to each side, then
    // unshifted. The order ends with the true position, and a thin outline makes one unshifted
    // pass.
    static const float offsets[5][2] = {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {0, 0}};
    int passes = thick ? 5 : 1;
    for (int p = 0; p < passes; ++p)
    {
        float ox = thick ? offsets[p][0] : 0.0f;
        float oy = thick ? offsets[p][1] : 0.0f;
        for (int i = 0; i < 4; ++i)
        {
            const float* a = box->corners[i];
            const float* b = box->corners[(i + 1) % 4];
            DrawLine(a[0] + ox, a[1] + oy, b[0] + ox, b[1] + oy);
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Hooks.

namespace
{
ScreenManager& M()
{
    return GetScreenManager();
}

float TransitionValue(UIComp* comp)
{
    // A component with no owner screen, such as one in the template set, counts as fully shown.
    return comp != nullptr && comp->ownerScreen != nullptr ? comp->ownerScreen->alpha : 1.0f;
}

bool PointerRefersTo(UIComp* comp)
{
    ScreenManager& m = M();
    // Covers the remembered components (last click, last selection) as well as the live ones. A
    // null comp would match any empty slot, so the question makes sense for a real component only.
    for (const PointerState& p : m.pointers)
    {
        if (p.hoveredComp == comp || p.pressedComp == comp || p.focusedComp == comp ||
            p.lastClickComp == comp || p.lastSelectedComp == comp)
        {
            return true;
        }
    }
    return false;
}

void ClearEditorReferences(UIComp* comp)
{
    // Drops the plain pointers that editor and pointer records hold to a component, so that none
    // outlives it. Each is compared first, so references to other components stay as they are.
    ScreenManager& m = M();
    if (m.editorSelected == comp)
    {
        m.editorSelected = nullptr;
    }
    if (m.editorIsolated == comp)
    {
        m.editorIsolated = nullptr;
    }
    if (m.editorPropertiesTarget == comp)
    {
        m.editorPropertiesTarget = nullptr;
    }
    // The editor's open screens must not keep it either.
    ScreenComponentProperties* sheet = ScreenComponentProperties::Find();
    if (sheet != nullptr && sheet->comp == comp)
    {
        sheet->comp = nullptr;
    }
    ScreenComponentPicker* picker = ScreenComponentPicker::Find();
    if (picker != nullptr)
    {
        picker->target = picker->target == comp ? nullptr : picker->target;
        picker->reference = picker->reference == comp ? nullptr : picker->reference;
        for (ValuePicker::Entry& entry : picker->picker.entries)
        {
            entry.comp = entry.comp == comp ? nullptr : entry.comp;
        }
    }
    // Records that only remember the component (last click, last selection) must not keep it either.
    for (PointerState& p : m.pointers)
    {
        if (p.lastClickComp == comp)
        {
            p.lastClickComp = nullptr;
        }
        if (p.lastSelectedComp == comp)
        {
            p.lastSelectedComp = nullptr;
        }
    }
}

void ClearScreenSelection(Screen* screen, UIComp* comp)
{
    // The screen must not be null. The initial selection is cleared too, or entering the screen
    // later could select a component that is gone.
    if (screen->selectedComp == comp)
    {
        screen->selectedComp = nullptr;
    }
    if (screen->initialSelectedComp == comp)
    {
        screen->initialSelectedComp = nullptr;
    }
}

void GetShaderScreenState(ShaderEffectScreenState* state)
{
    ScreenManager& m = M();
    state->secondCycle = m.secondCycle;
    state->uiTimeMs = m.uiTimeMs;
    // The first pointer stands for the cursor. Its position is stored without the screen offset,
    // so the offset is added for the shaders: x = 100 with offsetX = 20 gives cursorX = 120.
    state->cursorX = m.pointers[0].x + m.offsetX;
    state->cursorY = m.pointers[0].y + m.offsetY;
    state->offsetX = m.offsetX;
    state->offsetY = m.offsetY;
    state->width = (float)m.width;
    state->height = (float)m.height;
}

const char* TopScreenName()
{
    Screen* top = M().GetTopScreen();
    // Null here means that no screen is stacked, unlike the getScreenName hook below, which
    // answers an empty string for a null screen.
    return top != nullptr ? top->GetName() : nullptr;
}
} // namespace

namespace
{
// The last entry of the translators' list as the screen manager reads its notes: a comment's text, "" for a
// break, null for a recorded text. Screens load on the loading thread too, so each thread keeps its copy.
const char* LastMissingTextContext()
{
    // The returned pointer points into this string, so it holds until the same thread asks again.
    // A plain static would let the loading thread change the text while another thread reads it.
    thread_local String comment;
    return LocalizationManager::GetInstance()->GetLastContextComment(&comment) ? comment.CStr() : nullptr;
}

// The screen manager's own services: button sounds at the player's effect volume, the console's state and
// the translators' notes of which UI file a missing text came from.
void InstallScreenServices()
{
    ScreenManagerServices& screens = ScreenManager_Services();
    screens.playSound = [](cv_sound_t* sound) { AudioManager::Get()->PlaySound(sound, 1.0f, 0.0f, 1.0f); };
    screens.isConsoleOpen = []
    {
        cv_program_t* program = Framework_GetProgram();
        // Without a program the console counts as closed.
        return program != nullptr && program->parameters.console_open;
    };
    screens.addMissingTextContext = [](const char* comment)
    {
        LocalizationManager* texts = LocalizationManager::GetInstance();
        // Null and empty comments both record a break, matching the empty string that
        // LastMissingTextContext reads back for one.
        if (comment == nullptr || comment[0] == '\0')
        {
            texts->AddContextBreak();
        }
        else
        {
            texts->AddContextComment(comment);
        }
    };
    screens.getMissingTextCount = [] { return LocalizationManager::GetInstance()->GetEntryCount(); };
    screens.getLastMissingTextContext = LastMissingTextContext;
    screens.removeLastMissingTextContext = [] { LocalizationManager::GetInstance()->RemoveLastEntry(); };
    // The layers chain their answer handlers behind this one at every install: a later start in the same
    // process chains them anew instead of onto the previous start's chain (which then ran in a circle).
    screens.serviceResultEvent = nullptr;
}
} // namespace

void ScreenManager_InstallHooks()
{
    // Services go first so that the serviceResultEvent chain is already reset when this function
    // returns and the layers add their handlers.
    InstallScreenServices();
    // Works on a copy of the current hooks and hands it back whole at the end, so hooks not
    // assigned here keep their earlier values.
    UIHooks ui = UI_GetHooks();
    ui.getCompText = [](UIComp* comp) { return ScreenManager::GetCompText(comp); };
    // The fixed format keeps percent signs in the text from being interpreted.
    ui.setCompText = [](UIComp* comp, const char* text) { ScreenManager::SetCompText(comp, "%s", text); };
    ui.pointerRefersTo = PointerRefersTo;
    ui.resetPointerStates = []() { M().ResetPointerStates(); };
    ui.clearEditorReferences = ClearEditorReferences;
    ui.queueDelete = [](UIComp* comp) { M().QueueDelete(comp); };
    ui.getScreenUISet = [](Screen* screen) { return screen != nullptr ? screen->uiSet : nullptr; };
    ui.getScreenName = [](Screen* screen) { return screen != nullptr ? screen->GetName() : ""; };
    ui.clearScreenSelection = ClearScreenSelection;
    ui.getTransitionValue = TransitionValue;
    // The components' questions about pointers and screens, and the chains they start.
    ui.focusAndClickComponent = [](UIComp* comp, PointerState* pointer)
    {
        ScreenManager& m = M();
        // With a pointer given, the component's own screen is used; without one the top screen is,
        // and the first pointer stands in for the click.
        Screen* screen = pointer != nullptr && comp != nullptr ? comp->ownerScreen : m.GetTopScreen();
        if (comp == nullptr || screen == nullptr || screen->uiSet == nullptr)
        {
            return;
        }
        m.FocusAndClickComponent(comp, screen->uiSet, pointer != nullptr ? pointer : &m.pointers[0]);
    };
    ui.isPointerButtonDown = [](PointerState* pointer) { return pointer != nullptr && pointer->buttonDown; };
    ui.isCompPressed = [](UIComp* comp)
    {
        for (const PointerState& p : M().pointers)
        {
            // Inactive pointers are skipped because their records may still name a component from
            // an earlier touch. The null test keeps a null comp from matching an empty slot.
            if (p.active && comp != nullptr && p.pressedComp == comp)
            {
                return true;
            }
        }
        return false;
    };
    ui.isCompFocused = [](UIComp* comp)
    {
        for (const PointerState& p : M().pointers)
        {
            if (p.active && comp != nullptr && p.focusedComp == comp)
            {
                return true;
            }
        }
        return false;
    };
    ui.listboxSelectionChanged = [](Screen* screen, UIComp* listbox, int previous)
    {
        if (screen != nullptr)
        {
            screen->OnListboxSelectionChanged(listbox, previous);
        }
    };
    ui.dropDownListSelectionChanged = [](Screen* screen, UIComp* list, int previous)
    {
        if (screen != nullptr)
        {
            screen->OnDropDownListSelectionChanged(list, previous);
        }
    };
    // Depth 0 is the top of the stack; a null screen never counts as the top one, even when the
    // stack is empty.
    ui.isTopScreen = [](Screen* screen) { return screen != nullptr && M().PeekScreen(0) == screen; };
    ui.getCompAtPosition = [](Screen* screen, float x, float y)
    { return M().GetCompAtPosition(screen, x, y); };
    ui.touchFieldTap = [](Screen* screen, UIComp* field, float x, float y) {
        return screen != nullptr && screen->OnTouchFieldTap(field, UIPoint{x, y});
    };
    ui.cancelPointerPresses = []()
    {
        ScreenManager& m = M();
        // The reset comes first, since it would otherwise wipe the placeholder again. Afterwards
        // each active pointer presses the placeholder, so isCompPressed answers false for the
        // component that was held before.
        m.ResetPointerStates();
        for (PointerState& p : m.pointers)
        {
            if (p.active)
            {
                p.pressedComp = m.GetPlaceholder();
            }
        }
    };
    UI_SetHooks(&ui);

    // Same pattern as for the UI hooks: copy, change, and set, which leaves other effect hooks in
    // place.
    ShaderEffectHooks effects = ShaderEffect_Hooks();
    effects.getScreenState = GetShaderScreenState;
    effects.setDefaultDrawDepth = []() { M().SetDefaultDrawDepth(); };
    // The effects read the quality settings (reflections, shadows, bloom) the player chose.
    effects.getEngineSettings = []() -> KeyValueStore* { return &GetEmberlineCore().GetEngineSettings(); };
    ShaderEffect_SetHooks(&effects);

    // This table is a reference and is changed in place, so unlike the other tables it needs no
    // call to set it afterwards.
    EmberlineScreenHooks& screens = GetEmberlineHooks().screens;
    screens.Update = [](float dt) { M().UpdateFrame(dt); };
    screens.Draw = [](float dt) { M().Draw(dt); };
    screens.HandleInputEvent = [](cv_event_t* event) { return M().HandleInputEvent(event); };
    screens.IsIntervalElapsed = [](float seconds) { return M().IsIntervalElapsed(seconds); };
    // The flag is read with an explicit atomic load, since screens are also loaded on the loading
    // thread.
    screens.AreAllScreensPreloaded = []() { return M().allScreensPreloaded.load(); };
    screens.IsScreenInStack = [](const char* screenName) { return M().IsScreenInStackByName(screenName); };
    screens.GetTopScreenName = TopScreenName;
    screens.SendScreenMessage = [](const char* screenName, const char* key, const char* value)
    { M().SendScreenMessage(Screen::FindScreen(screenName), key, value); };
    screens.PushScreen = [](const char* screenName, int depth) { M().PushScreenByName(screenName, depth); };
    screens.SwitchScreen = [](const char* names) { M().SwitchScreen(names); };
    screens.RemoveAllScreens = []()
    {
        // Popped screens are removed in the same call instead of waiting for a later frame.
        M().PopAllScreens(false);
        M().RemoveLeftScreens();
    };
    screens.InstallSelector = []() { M().SetSelector(new BracketUICompSelector("bracket")); };
    screens.UpdateCloseButtons = [](bool consoleControls) { M().UpdateCloseButtons(consoleControls); };
    screens.IsEditorMode = []() { return M().editorMode; };
    screens.IsResizeMode = []() { return M().resizeMode; };
    screens.GetScreenSize = [](float* w, float* h)
    {
        *w = (float)M().width;
        *h = (float)M().height;
    };
    // A fixed share of the manager's depth range: a range of 100 gives 30.
    screens.GetDefaultDepth = []() { return 0.3f * M().depthRange; };

    // Copied from the current table so that the game manager's other hooks survive; Initialize and
    // ShutdownScreens are reached through the entries set here.
    cv_game_manager_hooks_t game = *CVI_GetGameManagerHooks();
    game.InitializeScreenManager = [](int w, int h) { M().Initialize(w, h); };
    game.GetScreenManagerSize = [](float* w, float* h)
    {
        *w = (float)M().width;
        *h = (float)M().height;
    };
    game.ShutdownScreenManager = []() { M().ShutdownScreens(); };
    CVI_SetGameManagerHooks(&game);
    // Lets the input layer ask whether a text field currently takes the keyboard and whether a key
    // is bound, without depending on the screen or input manager itself.
    CVI_SetInputTextFocusQuery([] { return M().TextFieldHasKeyboard(); });
    CVI_SetInputBoundKeyQuery([](int key) { return GetInputManager().IsKeyboardCodeBound(key); });
}
