// The screen manager's frame: the UI clock and time steps, the stack update, removals and deletions, the UI
// area and its scales, drawing of the stack, the loading indicator and the developer overlays.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ScreenEngine.h"
#include "cv/Bitmap.h"
#include "cv/Input.h"
#include "cv/UnsetHook.h"
#include "cv/UserFiles.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "ui/UIContext.h"
#include "ui/UISet.h"

using namespace screens;

// Advances the stack of screens and draws it. UpdateFrame moves the UI clock, picks the time step
// (normal, slowed or many quick steps) and hands it to Update, which reads the mouse, updates the
// screens, takes out those that have left, moves the pointers and deletes queued components. Draw
// paints from the topmost covering screen upward, directly or through a render target, and lays
// the overlays on top. SetResolution computes the UI area with its offset and scales, and
// PublishArea passes the area on to the UI context. UpdateResizeMode and the measuring code use
// the mouse position that Update stored, so they run after it.
bool ScreenManager_ProductFeatureExists(const char* word);

namespace
{
const int kKeyShift = 16;
const int kKeyAlt = 18;
const int kKeyH = 72;
const int kKeyP = 80;
const int kKeyQ = 81;
const int kKeyX = 88;

float MoveTowards(float value, float target, float step)
{
    if (value < target)
    {
        value += step;
        return value > target ? target : value;
    }
    value -= step;
    return value < target ? target : value;
}

// Falls back separately for width and height when there is no program or its size is not positive.
// The callers pass the UI area itself as fallback, so an unknown display counts as exactly filled
// and centring gives offset 0.
void DisplaySize(int* w, int* h, int fallbackW, int fallbackH)
{
    cv_program_t* program = Framework_GetProgram();
    *w = program != nullptr && program->parameters.width > 0 ? program->parameters.width : fallbackW;
    *h = program != nullptr && program->parameters.height > 0 ? program->parameters.height : fallbackH;
}
} // namespace

// Runs in every Update and again inside SetResolution, because the context holds its own fields
// for these values. A setting changed on the manager therefore reaches the context at the next of
// these calls.
void ScreenManager::PublishArea()
{
    UI_SetArea(width, height, offsetX, offsetY, referenceWidth, referenceHeight);
    UIContext* context = UI_GetContext();
    context->templateSet = templateSet;
    context->bitmapCacheMode = bitmapCacheMode;
    context->secondCycle = secondCycle;
    context->resizeMode = resizeMode;
    // Only a script the initialisation chose replaces what the context holds.
    if (!defaultEventScript.IsEmpty())
    {
        context->defaultEventScript = defaultEventScript;
    }
}

void ScreenManager::UpdateFrame(float dt)
{
    if (localizationUpdatePending)
    {
        // Cleared before the call, so that a request raised while the localizations are being
        // updated stays pending for the next frame.
        localizationUpdatePending = false;
        UpdateAllLocalizations();
    }
    UpdateInputModes(dt);
    // The pair of clocks gives the UI time covered by the latest step. In the editor uiTimeMs
    // stands still, so both are equal and the elapsed time is zero.
    previousUiTimeMs = uiTimeMs;
    if (!editorMode)
    {
        uiTimeMs += (int64_t)(dt * 1000.0f);
    }
    ScreenManagerServices& services = ScreenManager_Services();
    if (CV_HookSet(services.tickProfiles, "ScreenManagerServices.tickProfiles"))
    {
        services.tickProfiles(dt);
    }
    if (editorMode && editorIsolated != nullptr)
    {
        // The component's resize follows the first pointer, in the coordinates of its own position.
        UIContext* context = UI_GetContext();
        context->cursorX = pointers[0].x;
        context->cursorY = pointers[0].y;
        editorIsolated->ResizeToCursor();
    }
    if (services.tickAudio != nullptr)
    {
        services.tickAudio(dt);
    }
    // At a rate of 3 per second a full fade takes a third of a second. Requests are counted, so
    // the indicator stays up until the count drops below one.
    loadingIndicatorAlpha =
        MoveTowards(loadingIndicatorAlpha, loadingIndicatorRequests >= 1 ? 1.0f : 0.0f, 3.0f * dt);
    if (allScreensPreloaded && CV_HookSet(services.tickNews, "ScreenManagerServices.tickNews"))
    {
        services.tickNews(dt);
    }
    // Slow motion scales only this step. The UI clock and the service ticks above have already
    // been given the full dt.
    float step = dt;
    if (IsDeveloperMode() || ScreenManager_ProductFeatureExists("FAST_FORWARD"))
    {
        bool shift = IsKeyHeld(kKeyShift);
        if (IsKeyHeld(kKeyP))
        {
            // Holding P runs at a fifth of normal speed, and with shift at a fiftieth: a dt of
            // 0.02 becomes 0.004 or 0.0004.
            step = dt * (shift ? 0.02f : 0.2f);
        }
        // Zero means that no resize animation runs, so whoever starts one must set a small
        // positive time. It lasts one second of step time and is slowed by P as well.
        if (resizeAnimTime > 0.0f)
        {
            resizeAnimTime += step;
            int w, h;
            if (resizeAnimTime >= 1.0f)
            {
                // The last step takes the target size itself instead of an interpolated one, so
                // rounding cannot leave the area a pixel short.
                resizeAnimTime = 0.0f;
                w = resizeTo[0];
                h = resizeTo[1];
            }
            else
            {
                float t = resizeAnimTime;
                // Smoothstep easing, slow at both ends: t = 0.25 gives 0.0625 * 2.5 = 0.156, so a
                // width going from 1000 to 2000 stands at 1156.
                float e = t * t * (3.0f - 2.0f * t);
                w = (int)(resizeFrom[0] + (resizeTo[0] - resizeFrom[0]) * e);
                h = (int)(resizeFrom[1] + (resizeTo[1] - resizeFrom[1]) * e);
            }
            SetResolution(w, h);
        }
        // Fast forward runs 64 whole updates within one frame, 2.56 seconds of UI time, or 0.64
        // with shift. Small steps are used instead of one large dt, so that screens pass through
        // their intermediate states.
        if (IsKeyHeld(kKeyQ))
        {
            float fast = shift ? 0.01f : 0.04f;
            for (int i = 0; i < 64; ++i)
            {
                // The clock pair moves with each simulated step, 40 ms or 10 ms, so that code
                // comparing the two sees the time of this step and not of the whole frame.
                previousUiTimeMs = uiTimeMs;
                if (!editorMode)
                {
                    uiTimeMs += (int64_t)(fast * 1000.0f);
                }
                Update(fast);
            }
            // Leaves before the cursor, measuring and resize handling below, which therefore pause
            // while Q is held. The random step mode returns in the same way.
            return;
        }
        if (randomStepMode)
        {
            float length = randomStepLength * (shift ? 0.2f : 1.0f);
            for (int64_t i = 0; i < randomStepCount; ++i)
            {
                float r = (float)rand() / 2147483647.0f;
                // Scales the length by 0.5 plus 0.6 times r, so that successive steps differ: a
                // length of 0.1 with r = 0.5 gives 0.08.
                float randomStep = length * (0.5f + 0.6f * r);
                previousUiTimeMs = uiTimeMs;
                if (!editorMode)
                {
                    uiTimeMs += (int64_t)(randomStep * 1000.0f);
                }
                Update(randomStep);
            }
            return;
        }
    }
    // Reset before Update, so that a cursor chosen during the update replaces the arrow. The later
    // choices overwrite it in turn: resize mode, then an interactive component under the pointer,
    // then the edges of the selected editor component. The last one to assign wins.
    cursorName.Assign("ARROW");
    Update(step);
    if (editorMode)
    {
        // Shift is needed only to begin measuring. It may be released afterwards, as only letting
        // go of the left button ends the measurement.
        if (!measuring && IsKeyHeld(kKeyShift) && IsKeyHeld(CV_INPUT_MOUSE_BUTTON_LEFT))
        {
            measuring = true;
            measureStart[0] = mouseX;
            measureStart[1] = mouseY;
        }
        else if (measuring && !IsKeyHeld(CV_INPUT_MOUSE_BUTTON_LEFT))
        {
            measuring = false;
        }
    }
    if (resizeMode)
    {
        UpdateResizeMode();
    }
    PointerState& p0 = pointers[0];
    if (!p0.isSelector && p0.hoveredComp != nullptr && p0.hoveredComp != GetPlaceholder() &&
        p0.hoveredComp->IsInteractive())
    {
        cursorName.Assign("FINGER_POINT");
    }
    if (editorMode && editorSelected != nullptr)
    {
        UIPoint tl = editorSelected->GetTopLeft();
        float px = p0.x, py = p0.y;
        float right = tl.x + editorSelected->width, bottom = tl.y + editorSelected->height;
        // Close to a corner on both axes neither resize cursor is shown, since the edge meant
        // would be ambiguous. With the top left at (100, 100), a pointer at (104, 103) is skipped,
        // while (104, 120) counts as the left edge and gets the horizontal cursor if the width can
        // be resized.
        bool nearCornerX = fabsf(px - tl.x) < 6.0f || fabsf(px - right) < 6.0f;
        bool nearCornerY = fabsf(py - tl.y) < 6.0f || fabsf(py - bottom) < 6.0f;
        bool insideY = py >= tl.y && py <= bottom;
        bool insideX = px >= tl.x && px <= right;
        if (editorSelected->CanResizeWidth() && insideY && !(nearCornerX && nearCornerY) &&
            (fabsf(px - tl.x) < 8.0f || fabsf(px - right) < 8.0f))
        {
            cursorName.Assign("SIZE_HORIZONTAL");
        }
        else if (editorSelected->CanResizeHeight() && insideX && !(nearCornerX && nearCornerY) &&
                 (fabsf(py - tl.y) < 8.0f || fabsf(py - bottom) < 8.0f))
        {
            cursorName.Assign("SIZE_VERTICAL");
        }
    }
    cv_api_t* api = Api();
    if (mouseCursorEnabled)
    {
        if (api != nullptr && api->SetMouseCursor != nullptr)
        {
            api->SetMouseCursor(cursorName.CStr());
        }
    }
    else
    {
        cursorName.Clear();
        if (api != nullptr && api->SetMouseCursor != nullptr)
        {
            // With the cursor disabled the platform is handed null on each frame, whatever name
            // was chosen above.
            api->SetMouseCursor(nullptr);
        }
    }
    (void)kKeyH;
}

// Makes one simulation step. UpdateFrame may call it many times in a frame, so work placed here is
// repeated under fast forward and random steps, while work that belongs to a frame goes into
// UpdateFrame.
void ScreenManager::Update(float dt)
{
    dt = dt < 200.0f ? dt : 200.0f;
    ScreenManagerServices& services = ScreenManager_Services();
    if (CV_HookSet(services.tickVirtualControls, "ScreenManagerServices.tickVirtualControls"))
    {
        services.tickVirtualControls(dt);
    }
    ++updateCount;
    mouseX = GetAxis(CV_INPUT_MOUSE_X);
    mouseY = GetAxis(CV_INPUT_MOUSE_Y);
    if (IsDeveloperMode() && IsKeyHeld(kKeyAlt) && IsKeyHeld(kKeyX))
    {
        cv_api_t* api = Api();
        if (api != nullptr && api->SignalShutdown != nullptr)
        {
            api->SignalShutdown();
        }
    }
    // Either flag turns this step into one of zero length, for instance to swallow the time a long
    // load took. The rest of the update still runs, and both flags are cleared together so that
    // one request skips one step.
    if (skipNextFrameTime || UI_GetContext()->skipNextFrameTime)
    {
        skipNextFrameTime = false;
        UI_GetContext()->skipNextFrameTime = false;
        dt = 0.0f;
    }
    if (CV_HookSet(services.isAchievementNotificationShowing,
                   "ScreenManagerServices.isAchievementNotificationShowing") &&
        services.isAchievementNotificationShowing() &&
        CV_HookSet(services.tickAchievementNotification, "ScreenManagerServices.tickAchievementNotification"))
    {
        services.tickAchievementNotification(dt);
    }
    secondCycle += dt;
    if (secondCycle > 1.0f)
    {
        secondCycle -= 1.0f;
    }
    hoverSoundTimer += dt;
    // Published after secondCycle has moved and before the screens update, so that components see
    // the values of this step.
    PublishArea();
    if (!editorMode)
    {
        if (CV_HookSet(services.isAutoPlayerActive, "ScreenManagerServices.isAutoPlayerActive") &&
            services.isAutoPlayerActive() &&
            CV_HookSet(services.tickAutoPlayer, "ScreenManagerServices.tickAutoPlayer"))
        {
            services.tickAutoPlayer(dt);
        }
        // Walks a separate array because a screen's update may change the stack. Screens pushed
        // during the loop are not in it and get their first update in the next step.
        Array<Screen*> copy = stack;
        for (int i = 0; i < copy.count; ++i)
        {
            // A screen destroyed by an earlier screen's update has left the stack.
            if (stack.IndexOf(copy[i]) >= 0)
            {
                UpdateScreen(copy[i], dt);
            }
        }
    }
    RemoveLeftScreens();
    // The player hears once of each cause that keeps his progress from being saved, and of a profile that
    // could not be read.
    String notice;
    // Notices stay untaken until the screens are preloaded. After that the loop drains them in one
    // step, with one popup for each.
    while (allScreensPreloaded && CV_File_TakePlayerNotice(&notice))
    {
        ShowPopup("Warning", notice.CStr(), "OK", nullptr, nullptr);
    }
    OpenQueuedPopupIfReady();
    if (!inputDisabled)
    {
        UpdatePointers(dt);
    }
    Screen* top = GetTopScreen();
    // Queued components wait until the top screen is fully opaque. With an empty stack, or during
    // a fade-in, the queue is kept for a later update.
    if (top != nullptr && top->alpha >= 1.0f && deleteQueue.count > 0)
    {
        // Before anything is deleted, every pointer to a queued component that the manager holds
        // here is cleared. A new member that remembers a component needs its own check in this
        // loop, or it would dangle after the delete below.
        for (UIComp* comp : deleteQueue)
        {
            if (editorSelected == comp)
            {
                editorSelected = nullptr;
            }
            if (editorIsolated == comp)
            {
                editorIsolated = nullptr;
            }
            if (editorPropertiesTarget == comp)
            {
                editorPropertiesTarget = nullptr;
            }
            for (PointerState& p : pointers)
            {
                if (p.hoveredComp == comp)
                {
                    p.hoveredComp = nullptr;
                }
                if (p.pressedComp == comp)
                {
                    p.pressedComp = nullptr;
                }
                if (p.focusedComp == comp)
                {
                    p.focusedComp = nullptr;
                }
                // Remembered only, but compared later: a new component could reuse the address.
                if (p.lastClickComp == comp)
                {
                    p.lastClickComp = nullptr;
                }
                if (p.lastSelectedComp == comp)
                {
                    p.lastSelectedComp = nullptr;
                }
            }
            // Handled separately from the pointers array, as the click source is reached through
            // its own pointer.
            if (clickSource != nullptr && clickSource->pressedComp == comp)
            {
                clickSource->pressedComp = nullptr;
            }
        }
        Array<UIComp*> doomed = deleteQueue;
        // The queue is emptied before the first delete and the loop runs over the second array, so
        // a destructor that queues further components does not disturb the iteration. Those wait
        // for the next pass.
        deleteQueue.count = 0;
        for (UIComp* comp : doomed)
        {
            delete comp;
        }
    }
}

// The single place that changes the area. Order matters: size first, then the offsets and scales
// derived from it, then PublishArea, and only then the layouts and screen callbacks that use them.
void ScreenManager::SetResolution(int w, int h)
{
    // Keeps both sides at 16 or more, so that a drag or animation cannot produce an empty or
    // negative area.
    width = w < 17 ? 16 : w;
    height = h < 17 ? 16 : h;
    depthRange = (float)(width < height ? width : height);
    offsetX = 0;
    offsetY = 0;
    if (centreInDisplay)
    {
        int displayW, displayH;
        DisplaySize(&displayW, &displayH, width, height);
        // Splits the spare space evenly: a 1280 wide area in a 1920 wide display starts at 320. An
        // area larger than the display gets a negative offset and overhangs on both sides.
        offsetX = (float)((displayW - width) / 2);
        offsetY = (float)((displayH - height) / 2);
    }
    if (width == referenceWidth && height == referenceHeight)
    {
        uiScale = scaleX = scaleY = minScale = 1.0f;
    }
    else
    {
        // uiScale takes the larger ratio, so content scaled by it covers the whole area, and the
        // two added pixels leave a slight overlap at the edges. For reference 1000 x 500 and area
        // 1500 x 600 the ratios are 1.502 and 1.204, so uiScale is 1.502, while minScale is the
        // smaller plain ratio, 1.2.
        float a = (float)(width + 2) / (float)referenceWidth;
        float b = (float)(height + 2) / (float)referenceHeight;
        uiScale = a > b ? a : b;
        scaleX = (float)width / (float)referenceWidth;
        scaleY = (float)height / (float)referenceHeight;
        minScale = scaleX < scaleY ? scaleX : scaleY;
    }
    PublishArea();
    // Layouts are refreshed before the callbacks, so that OnResolutionChanged finds components
    // already in their new places, and once more afterwards to take in whatever the callbacks
    // changed.
    RefreshComponentLayouts();
    Array<Screen*> copy = stack;
    for (Screen* screen : copy)
    {
        if (screen->preloaded && screen->inStack)
        {
            screen->OnResolutionChanged(width, height);
        }
    }
    RefreshComponentLayouts();
}

// Iterates over the live stack and component lists, so UpdateLayout and UpdateScale must not add
// or remove screens or components.
void ScreenManager::RefreshComponentLayouts()
{
    for (Screen* screen : stack)
    {
        if (!screen->preloaded || !screen->inStack || screen->uiSet == nullptr)
        {
            continue;
        }
        for (UIComp* comp : screen->uiSet->comps)
        {
            comp->UpdateLayout();
            comp->UpdateScale();
        }
    }
}

// The same depth that Draw sets before the screens and again before the overlays, for code that
// has changed the depth and wants to return to it.
void ScreenManager::SetDefaultDrawDepth()
{
    SetDepth(0.3f * depthRange);
}

// The name lasts until UpdateFrame resets it to the arrow, so a caller that wants to keep a cursor
// must set it again during each update.
void ScreenManager::SetMouseCursor(const char* cursor)
{
    cursorName.Assign(cursor);
}

// Compares the shorter and longer side, so orientation does not matter: 1280 x 720 and 720 x 1280
// both give "720p". An unlisted size gives an empty string, not null. The text is static and must
// not be freed.
const char* ScreenManager::GetResolutionName(int w, int h)
{
    struct Entry
    {
        int small, large;
        const char* text;
    };
    static const Entry kNames[] = {
        {1536, 2048, "iPad (Retina)"},
        {768, 1024, "iPad, PC/Mac default"},
        {640, 1494, "21:9 ultra wide"},
        {640, 1384, "iPhone X"},
        {640, 1136, "iPhone 5"},
        {640, 960, "iPhone 4"},
        {640, 854, "4:3 in 640p"},
        {640, 640, "1:1 square"},
        {320, 480, "HVGA: iPhone 3G/S"},
        {544, 960, "Sony PS Vita"},
        {272, 480, "Sony PSP"},
        {1080, 1920, "1080p"},
        {720, 1280, "720p"},
        {480, 800, "WVGA"},
        {480, 640, "VGA"},
        {240, 320, "QVGA"},
    };
    int small = w < h ? w : h;
    int large = w < h ? h : w;
    for (const Entry& e : kNames)
    {
        if (e.small == small && e.large == large)
        {
            return e.text;
        }
    }
    return "";
}

// Sizes are given for the reference height and multiplied by scaleY, so the bars keep their
// proportion to the height of the area.
void ScreenManager::DrawNotchMarkers(float w, float h)
{
    const float bar = 64.0f * scaleY;
    const float middle = 360.0f * scaleY;
    const float corner = 30.0f * scaleY;
    SetBlendMode(1);
    SetColor(1, 0, 1);
    SetAlpha(0.2f);
    DrawRect(offsetX, offsetY, bar, h);
    DrawRect(offsetX + w - bar, offsetY, bar, h);
    SetAlpha(0.4f);
    DrawRect(offsetX, offsetY + 0.5f * (h - middle), bar, middle);
    DrawRect(offsetX + w - bar, offsetY + 0.5f * (h - middle), bar, middle);
    DrawRect(offsetX, offsetY, corner, corner);
    DrawRect(offsetX + w - corner, offsetY, corner, corner);
    DrawRect(offsetX, offsetY + h - corner, corner, corner);
    DrawRect(offsetX + w - corner, offsetY + h - corner, corner, corner);
    cv_graphics_api_t* g = Gfx();
    if (g == nullptr || g->GetFont == nullptr || g->DrawText == nullptr || g->SetTextTransform == nullptr)
    {
        return;
    }
    cv_font_t* font = g->GetFont("core/console.qfn");
    const char* const text = "iPhone X Notch";
    const float textScale = 1.5f * scaleY;
    // Without a width function the length counts as 0, and the text then starts at the middle of
    // the side instead of being centred on it.
    const float length = g->GetTextWidth != nullptr ? g->GetTextWidth(font, "%s", text) * textScale : 0.0f;
    SetAlpha(0.8f);
    // Read upward along the left bar and downward along the right one.
    const float up = -0.5f * (float)M_PI;
    const float down = 0.5f * (float)M_PI;
    float x = offsetX + 0.5f * bar - 8.0f * textScale;
    // Text turned upward starts at its lower end: with h = 640 and a length of 200 it runs from
    // 420 up to 220. The one on the right starts at 220 and runs down to 420.
    float y = offsetY + 0.5f * (h + length);
    g->SetTextTransform(&textScale, &textScale, &up);
    g->DrawText(font, &x, &y, "%s", text);
    x = offsetX + w - 0.5f * bar + 8.0f * textScale;
    y = offsetY + 0.5f * (h - length);
    g->SetTextTransform(&textScale, &textScale, &down);
    g->DrawText(font, &x, &y, "%s", text);
    const float one = 1.0f;
    const float none = 0.0f;
    // The text transform stays in force after a draw, so it is put back to plain scale and no
    // rotation for the text drawn next.
    g->SetTextTransform(&one, &one, &none);
}

void ScreenManager::Draw(float dt)
{
    cv_graphics_api_t* g = Gfx();
    bool renderTarget = false;
    // One component that needs the render target is enough to send the whole stack through it,
    // even if its screen turns out to be covered below.
    for (int i = 0; i < stack.count && !renderTarget; ++i)
    {
        UISet* set = stack[i]->uiSet;
        for (int j = 0; set != nullptr && j < set->comps.count; ++j)
        {
            if (set->comps[j]->NeedsScreenRenderTarget())
            {
                renderTarget = true;
                break;
            }
        }
    }
    float savedOffsetX = offsetX, savedOffsetY = offsetY;
    if (renderTarget && g != nullptr && g->CreateBitmap != nullptr)
    {
        if (rtColor == nullptr)
        {
            cv_bitmap_desc_t desc = {};
            desc.width = width;
            desc.height = height;
            desc.format = 8;
            desc.type = CV_TEXTURE_TYPE_2D;
            desc.mip_levels = 1;
            desc.depth = 1;
            desc.render_target = 1;
            rtColor = g->CreateBitmap("SMAN_RT_COLOR", &desc);
            // The depth target takes over everything else from the colour description, so the two
            // match in size.
            desc.format = 3;
            rtDepth = g->CreateBitmap("SMAN_RT_DEPTH", &desc);
        }
        else if (g->ResizeBitmap != nullptr)
        {
            g->ResizeBitmap(rtColor, width, height);
            if (rtDepth != nullptr)
            {
                g->ResizeBitmap(rtDepth, width, height);
            }
        }
        // The target is only as large as the UI area, so the screens are drawn from its origin.
        // The saved offsets return before the finished picture is placed in the display.
        offsetX = offsetY = 0;
        if (g->PushRenderTargetEx != nullptr)
        {
            g->PushRenderTargetEx(rtColor, rtDepth);
        }
    }
    else
    {
        // From here on renderTarget means that the target is really in use, which also guarantees
        // that g is not null in the closing block below.
        renderTarget = false;
    }
    ClearRGB(0, 0, 0);
    ++drawCount;
    // The planes follow the shorter side of the area: for a depthRange of 720 the near plane is
    // 14.9, the default depth 216 and the far plane 576.
    nearPlane = 0.02f * depthRange + 0.5f;
    farPlane = 0.8f * depthRange;
    SetDepth(0.3f * depthRange);
    if (g != nullptr)
    {
        if (g->SetProjectionDepthRange != nullptr)
        {
            g->SetProjectionDepthRange(nearPlane, 0.3f * depthRange, farPlane);
        }
        if (g->SetRenderStateEnabled != nullptr)
        {
            g->SetRenderStateEnabled(4, 1);
        }
        if (g->ClearDepth != nullptr)
        {
            g->ClearDepth(1.0f);
        }
        if (g->SetRenderStateEnabled != nullptr)
        {
            g->SetRenderStateEnabled(4, 0);
        }
    }
    blinkClockMs += (int)(dt * 1000.0f);
    int displayW, displayH;
    DisplaySize(&displayW, &displayH, width, height);
    if (IsDeveloperMode())
    {
        // In developer mode the background changes between red, green and blue, so places that no
        // screen paints stand out. The colour changes every 750 units of GetTime: 1600 / 750 = 2
        // selects blue.
        int phase = (int)((GetTime() / 750) % 3);
        float r = phase == 0 ? 1.0f : 0.0f, gr = phase == 1 ? 1.0f : 0.0f, b = phase == 2 ? 1.0f : 0.0f;
        if (displayW == width && displayH == height)
        {
            ClearRGB(r, gr, b);
        }
        else
        {
            SetAlpha(1.0f);
            SetBlendMode(1);
            SetColor(r, gr, b);
            DrawRect(offsetX, offsetY, (float)width, (float)height);
            SetColor(1, 1, 1);
        }
    }
    // Searches from the top for the first screen that hides those below. In a stack A, B, C where
    // only B hides, drawing starts at B and A is skipped. Without such a screen everything is
    // drawn over black, which also replaces the developer colours.
    int first = -1;
    for (int i = stack.count - 1; i >= 0; --i)
    {
        if (stack[i]->hidesScreensBelow)
        {
            first = i;
            break;
        }
    }
    if (first < 0)
    {
        ClearRGB(0, 0, 0);
        first = 0;
    }
    UIScriptRunner* runner = UI_GetScriptRunner();
    for (int i = first; i < stack.count; ++i)
    {
        Screen* screen = stack[i];
        if (!screen->preloaded || !screen->inStack)
        {
            continue;
        }
        // Refreshes are carried out right before drawing, the screen first and then its
        // components, so this frame already shows the result. A screen that is covered or not
        // preloaded keeps its request.
        if (screen->refreshRequested)
        {
            screen->OnRefreshRequested();
            if (screen->uiSet != nullptr)
            {
                for (UIComp* comp : screen->uiSet->comps)
                {
                    comp->OnRefreshRequested();
                }
            }
            screen->refreshRequested = false;
        }
        screen->Draw();
        UISet* set = screen->uiSet;
        if (set != nullptr && set->hasOnDraw && runner != nullptr && set->scriptVM != nullptr)
        {
            // Runs after the screen's own Draw, so what the script paints lies over this screen
            // but under the next one.
            runner->CallFunction(set->scriptVM, "OnDraw");
        }
    }
    if (renderTarget)
    {
        if (g->PopRenderTargets != nullptr)
        {
            g->PopRenderTargets();
        }
        if (g->SetProjectionDepthRange != nullptr)
        {
            g->SetProjectionDepthRange(nearPlane, 0.3f * depthRange, farPlane);
        }
        offsetX = savedOffsetX;
        offsetY = savedOffsetY;
        if (g->DrawBitmap != nullptr)
        {
            g->DrawBitmap(rtColor, &offsetX, &offsetY);
        }
    }
    SetDepth(0.3f * depthRange);
    ScreenManagerServices& services = ScreenManager_Services();
    if (!editorMode &&
        CV_HookSet(services.isAchievementNotificationShowing,
                   "ScreenManagerServices.isAchievementNotificationShowing") &&
        services.isAchievementNotificationShowing() &&
        CV_HookSet(services.drawAchievementNotification, "ScreenManagerServices.drawAchievementNotification"))
    {
        services.drawAchievementNotification();
    }
    if (CV_HookSet(services.drawVirtualControls, "ScreenManagerServices.drawVirtualControls"))
    {
        services.drawVirtualControls();
    }
    DrawLoadingIndicator();
    if (editorMode && stack.count > 0)
    {
        DrawEditorMarks();
    }
    // Shows where the UI area ends when it differs from the display: a white frame 7 pixels wide
    // outside the area, then black beyond it. In the editor the black is partly transparent, so
    // content outside the area stays visible.
    if (IsDeveloperMode() && (displayW != width || displayH != height || resizeMode))
    {
        float w = (float)width, h = (float)height;
        SetAlpha(1.0f);
        SetBlendMode(1);
        SetColor(1, 1, 1);
        DrawRect(offsetX, offsetY - 7, w + 7, 7);
        DrawRect(offsetX - 7, offsetY - 7, 7, h + 14);
        DrawRect(offsetX + w, offsetY, 7, h + 7);
        DrawRect(offsetX, offsetY + h, w, 7);
        SetColor(0, 0, 0);
        SetAlpha(editorMode ? 0.75f : 1.0f);
        float top = offsetY - 7 > 0 ? offsetY - 7 : 0;
        DrawRect(0, 0, (float)displayW, offsetY - 7);
        DrawRect(0, top, offsetX - 7, (float)displayH);
        DrawRect(offsetX + 7 + w, top, (float)displayW, (float)displayH);
        DrawRect(offsetX - 7, offsetY + 7 + h, w + 14, (float)displayH);
        SetAlpha(1.0f);
        if (resizeMode && editorMode)
        {
            SetColor(0, 1, 1);
            float x0 = offsetX + 0.05f * w, y0 = offsetY + 0.05f * h;
            float x1 = offsetX + 0.95f * w, y1 = offsetY + 0.95f * h;
            DrawLine(x0, y0, x1, y0);
            DrawLine(x1, y0, x1, y1);
            DrawLine(x1, y1, x0, y1);
            DrawLine(x0, y1, x0, y0);
        }
        // Only areas more than twice as wide as high get the markers: 1494 x 640 does, 1136 x 640
        // does not.
        if (resizeMode && w > 2.0f * h)
        {
            DrawNotchMarkers(w, h);
        }
        SetColor(1, 1, 1);
        SetAlpha(1.0f);
        if (g != nullptr && g->GetFont != nullptr && g->DrawText != nullptr)
        {
            cv_font_t* font = g->GetFont("core/console.qfn");
            float lx = offsetX + 3, ly = offsetY + h + 10;
            g->DrawText(font, &lx, &ly, "%d x %d (%s)", width, height, GetResolutionName(width, height));
        }
    }
    if (CV_HookSet(services.isAutoPlayerActive, "ScreenManagerServices.isAutoPlayerActive") &&
        services.isAutoPlayerActive() &&
        CV_HookSet(services.drawAutoPlayerOverlay, "ScreenManagerServices.drawAutoPlayerOverlay"))
    {
        services.drawAutoPlayerOverlay();
    }
    if (editorMode)
    {
        DrawEditorOverlay(dt);
    }
    // Uses the one-second cycle to blink, half a second on and half a second off.
    if (resizeMode && secondCycle < 0.5f)
    {
        DrawEditorLabel(displayW - 94, 10, "Resize Mode", 0);
    }
}

void ScreenManager::DrawLoadingIndicator()
{
    float a = loadingIndicatorAlpha;
    if (a <= 0.0f)
    {
        return;
    }
    cv_graphics_api_t* g = Gfx();
    if (g == nullptr || g->DrawBitmapRS == nullptr || loadingIndicatorBitmap == nullptr)
    {
        return;
    }
    // One full turn takes 1500 units of GetTime. The remainder is taken on the integer, before the
    // conversion to float, so precision does not fade as the time grows.
    float angle = (float)(GetTime() % 1500) * 6.2831853f / 1500.0f;
    // The size eases in while the opacity below rises twice as fast: at a = 0.5 the bitmap is
    // already fully opaque but drawn at half its size.
    float scale = a * a * (3.0f - 2.0f * a) * uiScale;
    // By default the centre sits in the lower right corner, half the bitmap plus 16 scaled pixels
    // from each edge: 952 for a width of 1000, a 64 pixel bitmap, scale 1 and no offset. A
    // component named LoadingIndicator on the top screen overrides this.
    float x = offsetX + width - uiScale * (loadingIndicatorBitmap->width / 2.0f + 16.0f);
    float y = offsetY + height - uiScale * (loadingIndicatorBitmap->height / 2.0f + 16.0f);
    Screen* top = GetTopScreen();
    if (top != nullptr && top->preloaded)
    {
        UIComp* marker = top->GetComp("LoadingIndicator");
        if (marker != nullptr)
        {
            UIPoint p = marker->GetPosition();
            x = p.x;
            y = p.y;
        }
    }
    SetAlpha(a * 2.0f < 1.0f ? a * 2.0f : 1.0f);
    SetColor(1, 1, 1);
    SetBlendMode(1);
    g->DrawBitmapRS(loadingIndicatorBitmap, &x, &y, &angle, &scale);
    SetAlpha(1.0f);
}

// Lets the area be resized by dragging the 20 pixel bands just outside its edges. Bits 1, 2, 4 and
// 8 stand for left, right, top and bottom, and a corner sets two of them: 10 pixels left of and
// above the area gives 1 | 4 = 5.
void ScreenManager::UpdateResizeMode()
{
    float mx = mouseX, my = mouseY;
    int bands = 0;
    float w = (float)width, h = (float)height;
    if (my >= offsetY - 20 && my <= offsetY + h + 20)
    {
        if (mx >= offsetX - 20 && mx < offsetX)
        {
            bands |= 1;
        }
        if (mx > offsetX + w && mx <= offsetX + w + 20)
        {
            bands |= 2;
        }
    }
    if (mx >= offsetX - 20 && mx <= offsetX + w + 20)
    {
        if (my >= offsetY - 20 && my < offsetY)
        {
            bands |= 4;
        }
        if (my > offsetY + h && my <= offsetY + h + 20)
        {
            bands |= 8;
        }
    }
    bool down = IsKeyHeld(CV_INPUT_MOUSE_BUTTON_LEFT);
    if (!resizeDragging && down && bands != 0)
    {
        resizeDragging = true;
        // The bands are fixed at the press, so the drag goes on with the same edges when the
        // pointer leaves them.
        resizeBands = bands;
        resizeLastMouse[0] = mx;
        resizeLastMouse[1] = my;
    }
    else if (resizeDragging && !down)
    {
        resizeDragging = false;
    }
    int shown = resizeDragging ? resizeBands : bands;
    if (resizeDragging)
    {
        float dx = mx - resizeLastMouse[0];
        float dy = my - resizeLastMouse[1];
        if (centreInDisplay)
        {
            // A centred area grows on both sides, so an edge moves by only half the change in
            // size. Doubling keeps it under the pointer: 10 pixels to the right at the right edge
            // adds 20 to the width, and 10 of them appear on that side.
            dx *= 2;
            dy *= 2;
        }
        int nw = width, nh = height;
        if (resizeBands & 1)
        {
            nw -= (int)dx;
        }
        else if (resizeBands & 2)
        {
            nw += (int)dx;
        }
        if (resizeBands & 4)
        {
            nh -= (int)dy;
        }
        else if (resizeBands & 8)
        {
            nh += (int)dy;
        }
        resizeLastMouse[0] = mx;
        resizeLastMouse[1] = my;
        // SetResolution refreshes the layouts and notifies the screens, so it is called only when
        // the size really changes.
        if (nw != width || nh != height)
        {
            SetResolution(nw, nh);
        }
    }
    if (shown == (1 | 4) || shown == (2 | 8))
    {
        cursorName.Assign("SIZE_DIAGONAL_DOWN");
    }
    else if (shown == (2 | 4) || shown == (1 | 8))
    {
        cursorName.Assign("SIZE_DIAGONAL_UP");
    }
    else if (shown == 4 || shown == 8)
    {
        cursorName.Assign("SIZE_VERTICAL");
    }
    else if (shown == 1 || shown == 2)
    {
        cursorName.Assign("SIZE_HORIZONTAL");
    }
}
