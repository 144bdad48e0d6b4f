// The game script API's HUD and UI drawing: HUD messages, component positions, the progress meter, perk icons
// with the epic look, component-relative drawing and the UI reference scale. Components are looked up on
// the top screen.
#include "GameScriptNatives.h"
#include "ScriptSupport.h"
#include "StageScriptSupport.h"
#include "cv/Array.h"
#include "cv/Bitmap.h"
#include "cv/String.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/modes/PerkManager.h"
#include "screens/level/Hud.h"
#include "ui/UIComp.h"

namespace
{
// Fetched anew at each use. The result may be null, and so may the single functions in it, which
// is why callers test both before a call.
cv_graphics_api_t* Graphics()
{
    cv_api_t* api = Scripting_GetEngineApi();
    return api != nullptr ? api->graphics : nullptr;
}

// Fonts named by HUD messages: loaded once each and kept, since a message may be drawn long after the call
// that showed it (a reference taken per call was never given back).
struct MessageFont
{
    String name;
    cv_font_t* font;
};
// Entries are added and never removed here, so the list grows with the number of different font
// names and not with the number of messages.
Array<MessageFont> s_messageFonts;

// Searches the list first and loads only on a miss. A font that could not be loaded is not
// remembered, so the next message that names it tries again. The list keeps the font, and callers
// must not release it.
cv_font_t* MessageFontByName(const char* name)
{
    for (const MessageFont& entry : s_messageFonts)
    {
        if (entry.name.Equals(name))
        {
            return entry.font;
        }
    }
    cv_graphics_api_t* graphics = Graphics();
    cv_font_t* font =
        graphics != nullptr && graphics->LoadFont != nullptr ? graphics->LoadFont(name) : nullptr;
    if (font != nullptr)
    {
        s_messageFonts.Add(MessageFont{String(name), font});
    }
    return font;
}

// Asks only the topmost screen, so a component of a screen beneath it is not found. A null name
// gives null, which lets callers pass on a name they could not read.
UIComp* FindTopComp(const char* name)
{
    Screen* top = GetScreenManager().PeekScreen(0);
    return top != nullptr && name != nullptr ? top->GetComp(name) : nullptr;
}

// A float at the position; a bad one is reported and counts as 0, and the call goes on.
float FloatOrZero(HSQUIRRELVM vm, SQInteger index, const char* badText)
{
    SQFloat value = 0.0f;
    if (!scriptargs::Float(vm, index, &value))
    {
        SCRIPT_REPORT(1, "%s", badText);
        return 0.0f;
    }
    return value;
}

// Serves both position functions, with y choosing the coordinate. For an unknown component nothing
// is pushed, so the script gets null and can tell this from a true position of 0.
SQInteger CompPosition(HSQUIRRELVM vm, bool y)
{
    const SQChar* name = nullptr;
    if (!scriptargs::String(vm, 2, &name))
    {
        SCRIPT_REPORT(1, "sqf_GetCompScreenPositionX - bad comp_name");
        return 0;
    }
    UIComp* comp = FindTopComp(name);
    if (comp == nullptr)
    {
        return 0;
    }
    UIPoint position = comp->GetPosition();
    sq_pushfloat(vm, y ? position.y : position.x);
    return 1;
}
} // namespace

namespace gamenatives
{
SQInteger Game_AddUIMessage(HSQUIRRELVM vm)
{
    const SQChar* message = nullptr;
    if (!scriptargs::String(vm, 2, &message))
    {
        SCRIPT_REPORT(1, "sqf_AddUIMessage - bad message");
        return 0;
    }
    const SQChar* fontName = nullptr;
    // The screen manager's default font serves when position 3 holds no string, which makes the
    // font argument optional.
    cv_font_t* font = GetScreenManager().defaultTextFont;
    if (scriptargs::String(vm, 3, &fontName))
    {
        font = MessageFontByName(fontName);
    }
    Hud::Get().ShowMessage(message, 5, font, 1.0f, 1.0f, 1.0f, 1.0f, 4.0f);
    return 0;
}

SQInteger Game_GetCompScreenPositionX(HSQUIRRELVM vm)
{
    return CompPosition(vm, false);
}

SQInteger Game_GetCompScreenPositionY(HSQUIRRELVM vm)
{
    return CompPosition(vm, true);
}

// No bad argument ends the call: a bad number is reported and counts as 0, and a bad colour is
// only reported. The meter is then drawn with what was read, and the progress is handed on without
// being clamped here.
SQInteger UI_DrawProgressMeter(HSQUIRRELVM vm)
{
    const char* bad = "sqf_DrawProgressMeter - bad value";
    float x = FloatOrZero(vm, 2, bad);
    float y = FloatOrZero(vm, 3, bad);
    float progress = FloatOrZero(vm, 4, bad);
    // Alpha, colour and size are checked but do not change the meter.
    FloatOrZero(vm, 5, bad);
    const SQChar* colour = nullptr;
    if (!scriptargs::String(vm, 6, &colour))
    {
        SCRIPT_REPORT(1, "bmp_bar_empty - bad comp name");
    }
    FloatOrZero(vm, 7, bad);
    FloatOrZero(vm, 8, bad);
    cv_graphics_api_t* graphics = Graphics();
    // Tested once for both bitmaps below, which are asked for by path at each call and not kept
    // here.
    if (graphics == nullptr || graphics->GetBitmap == nullptr)
    {
        return 0;
    }
    cv_bitmap_t* panel = graphics->GetBitmap("ui/gfx/slider-panel.png");
    cv_bitmap_t* full = graphics->GetBitmap("ui/gfx/slider-full.png");
    Hud::Get().DrawProgressMeter(panel, full, x, y, progress);
    return 0;
}

// A bad argument is reported without returning, so a call with two bad ones gets both reports. The
// null tests before the drawing then stop it.
SQInteger UI_DrawEpicPerkComp(HSQUIRRELVM vm)
{
    const SQChar* compName = nullptr;
    const SQChar* perkId = nullptr;
    if (!scriptargs::String(vm, 2, &compName))
    {
        SCRIPT_REPORT(1, "sqf_DrawEpicPerk - bad comp name");
    }
    if (!scriptargs::String(vm, 3, &perkId))
    {
        SCRIPT_REPORT(1, "sqf_DrawEpicPerk - bad perk_id");
    }
    UIComp* comp = FindTopComp(compName);
    if (comp != nullptr && perkId != nullptr)
    {
        Hud::Get().DrawEpicPerkIcon(comp, perkId);
    }
    return 0;
}

SQInteger UI_DrawEpicPerk(HSQUIRRELVM vm)
{
    const SQChar* perkId = nullptr;
    if (!scriptargs::String(vm, 2, &perkId))
    {
        SCRIPT_REPORT(1, "sqf_DrawEpicPerk - bad perk_id");
    }
    float x = FloatOrZero(vm, 3, "sqf_DrawEpicPerk - bad x coordinate");
    float y = FloatOrZero(vm, 4, "sqf_DrawEpicPerk - bad y coordinate");
    float scale = FloatOrZero(vm, 5, "sqf_DrawEpicPerk - bad scale");
    float alpha = FloatOrZero(vm, 6, "sqf_DrawEpicPerk - bad alpha");
    // An id that could not be read skips the lookup and leaves perk null, although the remaining
    // arguments have been read and reported by then.
    PerkDefinition* perk = perkId != nullptr ? PerkManager::Get().FindPerk(perkId, 0) : nullptr;
    // The icon belongs to scripted perks only. The cast gives null for a perk of another kind and
    // also for a null perk, so the test below covers unread ids, unknown ids and other perks
    // alike.
    const ScriptedPerkDefinition* scripted = dynamic_cast<const ScriptedPerkDefinition*>(perk);
    if (scripted != nullptr && scripted->icon != nullptr)
    {
        Hud::Get().DrawEpicIcon(scripted->icon, x, y, scale, alpha);
    }
    return 0;
}

// Pushes the component's content matrix, so that what the script draws next is placed relative to
// the component. A push has to be matched by one UI_PopComponentTransform, or the transform stays
// in force for later drawing. If the component is not found, nothing is pushed.
SQInteger UI_SetComponentTransform(HSQUIRRELVM vm)
{
    const SQChar* name = nullptr;
    if (!scriptargs::String(vm, 2, &name))
    {
        return 0;
    }
    if (UIComp* comp = FindTopComp(name))
    {
        cv_graphics_api_t* graphics = Graphics();
        Matrix4 matrix = comp->GetContentMatrix();
        if (graphics != nullptr && graphics->PushWorldTransform != nullptr)
        {
            graphics->PushWorldTransform(&matrix);
        }
    }
    return 0;
}

SQInteger UI_PopComponentTransform(HSQUIRRELVM vm)
{
    (void)vm;
    // Unconditional: the script pairs it with a successful push.
    cv_graphics_api_t* graphics = Graphics();
    if (graphics != nullptr && graphics->PopWorldTransform != nullptr)
    {
        graphics->PopWorldTransform();
    }
    return 0;
}

// Hands out the screen manager's own value at the time of the call, so a script that keeps the
// number does not notice a later change.
SQInteger UI_GetUIScale(HSQUIRRELVM vm)
{
    sq_pushfloat(vm, GetScreenManager().uiScale);
    return 1;
}
} // namespace gamenatives
