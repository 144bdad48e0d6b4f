// The display options and the keep-settings countdown.
#include "screens/options/ScreenDisplayOptions.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "../menus/MenuSupport.h"
#include "cv/Core.h"
#include "cv/Input.h"
#include "cv/LocalizationManager.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UICompListbox.h"
#include "ui/UISet.h"

using namespace menus;

namespace
{
// Lets the player pick a window or full screen and a size, tries it, and goes back unless it is
// kept. Apply builds a parameter block from the mode in use and asks the engine for it; if
// accepted, the keep screen gets the new and the old block before it is pushed. Keep saves the new
// mode and sends "Refresh" to the page. Revert, or the end of the countdown, asks for the old one
// and sends "Reverted", after which the page watches for the change. Each screen is a single
// object made by its Register function.
ScreenDisplayOptions* s_options = nullptr;
ScreenKeepDisplaySettings* s_keep = nullptr;

constexpr float kPi = 3.14159265358979f;

int ExtensionInteger(const char* name, const char* parameter)
{
    const char* answer = CallExtension(name, parameter);
    // Without an answer the desktop counts as 1 by 1, and then FitsAWindow turns every listed size
    // down.
    return answer != nullptr ? atoi(answer) : 1;
}

// "1280x720" -> 1280, 720; false when the text is not a mode.
bool ParseMode(const char* text, int* width, int* height)
{
    if (text == nullptr)
    {
        return false;
    }
    // Only the "x" is looked for, and atoi stops at it. Text such as "axb" reads as 0 by 0 with
    // true, so callers that need a usable size test it themselves. On false the outputs are left
    // untouched.
    const char* cross = strchr(text, 'x');
    if (cross == nullptr)
    {
        return false;
    }
    *width = atoi(text);
    *height = atoi(cross + 1);
    return true;
}

// True when the engine took the request up (it applies it a frame later).
bool Reinitialize(cv_parameters_t* parameters)
{
    cv_api_t* api = Api();
    if (api == nullptr || api->ReinitializeWithParameters == nullptr)
    {
        // Having no engine call counts as a refusal, so Apply then leaves everything as it is.
        CV_Core_Log(CV_LOG_WARNING, "DisplayOptions: the display cannot be set up again here.");
        return false;
    }
    return api->ReinitializeWithParameters(parameters) != 0;
}

// Window sizes offered beside the display's own modes: a desktop often lists one mode only, and a window
// can take any size that fits.
const int kWindowSizes[][2] = {{640, 480},  {800, 600},  {1024, 576}, {1024, 768},  {1280, 720},
                               {1280, 800}, {1366, 768}, {1600, 900}, {1920, 1080}, {2560, 1440}};

// What the engine takes for a window: room left for the frame and the task bar.
bool FitsAWindow(int width, int height, int desktopWidth, int desktopHeight)
{
    // On a 1920x1080 desktop the limit is 1870 by 1010: 1600x900 fits, 1920x1080 does not.
    return width <= desktopWidth - 50 && height <= desktopHeight - 70;
}

const char* Translated(const char* text)
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated = localization != nullptr ? localization->Translate(text) : nullptr;
    // Without a manager or a translation the text given is shown as it stands.
    return translated != nullptr ? translated : text;
}
} // namespace

// Points into the running program, so a write through it changes the program's own parameters; the
// page works on copies from CurrentParameters. Null when there is no program.
cv_parameters_t* DisplayOptions_CurrentParameters()
{
    cv_program_t* program = Framework_GetProgram();
    return program != nullptr ? &program->parameters : nullptr;
}

namespace
{
// The program's parameters with the display mode in use: a program scaled into a window keeps its own size
// in its parameters, and the page speaks of the window's.
cv_parameters_t CurrentParameters()
{
    cv_parameters_t* current = DisplayOptions_CurrentParameters();
    // Zeroed first, so that without a program the fields are 0, not leftovers.
    cv_parameters_t copy{};
    if (current != nullptr)
    {
        copy = *current;
    }
    const char* width = CallExtension("PlatformInfo", "DisplayModeWidth");
    const char* height = CallExtension("PlatformInfo", "DisplayModeHeight");
    const int modeWidth = width != nullptr ? atoi(width) : 0;
    const int modeHeight = height != nullptr ? atoi(height) : 0;
    // Both or neither: a width from the platform is not mixed with a height from the parameters.
    if (modeWidth > 0 && modeHeight > 0)
    {
        copy.width = modeWidth;
        copy.height = modeHeight;
    }
    return copy;
}
} // namespace

ScreenDisplayOptions::ScreenDisplayOptions()
{
    SetName("DisplayOptions");
}

ScreenDisplayOptions::~ScreenDisplayOptions()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenDisplayOptions::Preload()
{
    if (!LoadUISet("ui"))
    {
        // The screen opens even so; RefreshResolutions and UpdateApplyButton return early when
        // their nodes are missing.
        CV_Core_Log(CV_LOG_WARNING, "DisplayOptions: the screen's UI file could not be loaded.");
    }
    return true;
}

void ScreenDisplayOptions::UpdateLocalizations()
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    const char* translated = localization != nullptr ? localization->Translate("(active)") : nullptr;
    // The mark RefreshResolutions sets beside the size in use; it shows a new language from the
    // next rebuild of the list on.
    activeText.Assign(translated != nullptr ? translated : "(active)");
}

void ScreenDisplayOptions::Update(float)
{
    if (modeInUsePending > 0)
    {
        // The old mode comes back some frames after Revert asked for it; the page follows once it is in
        // use (or gives up waiting, and shows what is).
        cv_parameters_t current = CurrentParameters();
        bool back = current.width != revertedFrom.width || current.height != revertedFrom.height ||
                    current.windowed != revertedFrom.windowed;
        // Counted in updates, not seconds: 120 of them are two seconds at 60 a second. The count
        // drops only while the mode is unchanged, and reaching 0 ends the wait as well.
        if (back || --modeInUsePending == 0)
        {
            modeInUsePending = 0;
            ShowModeInUse();
        }
    }
    // OnClick has no branch for the list, so it is this check on every update that notices a newly
    // chosen size.
    UpdateApplyButton();
}

void ScreenDisplayOptions::OnEnter()
{
    ShowModeInUse();
}

void ScreenDisplayOptions::ShowModeInUse()
{
    cv_parameters_t current = CurrentParameters();
    UIComp* hint = GetComp("HidingModesLargerThanDesktop");
    ScreenManager::SetCompVisible(hint, current.windowed != 0);
    ScreenManager::SetCompVisibleWithAnimation(hint, current.windowed != 0);
    // The box must be set before the list is rebuilt, since RefreshResolutions reads it to decide
    // which sizes to offer.
    ScreenManager::SetChecked(GetComp("Windowed"), current.windowed != 0);
    RefreshResolutions();
    if (auto* list = GetComp<UICompListbox>("Resolutions"))
    {
        // SelectResolution leaves the selection alone when it finds nothing, so an old line number
        // could otherwise point at another size.
        list->ClearSelection();
    }
    SelectResolution(current.width, current.height);
}

void ScreenDisplayOptions::RefreshResolutions()
{
    auto* list = GetComp<UICompListbox>("Resolutions");
    if (list == nullptr)
    {
        return;
    }
    int desktopWidth = ExtensionInteger("PlatformInfo", "DesktopWidth");
    int desktopHeight = ExtensionInteger("PlatformInfo", "DesktopHeight");
    UIComp* windowedBox = GetComp("Windowed");
    // A screen without the box gets the list for windows.
    bool windowed = windowedBox == nullptr || ScreenManager::IsChecked(windowedBox);
    // Emptied before the modes are asked for, so no answer means an empty list, not the old one.
    list->RemoveAllLines();
    const char* modes = CallExtension("Renderer", "SupportedResolutions");
    if (modes == nullptr || modes[0] == '\0')
    {
        return;
    }
    std::vector<std::pair<int, int>> sizes;
    const char* entry = modes;
    // Takes the text apart at its commas: "1280x720,1920x1080" gives two entries, and the last,
    // having no comma after it, ends the loop. Entries that do not read as a mode are passed over.
    while (entry != nullptr && *entry != '\0')
    {
        const char* comma = strchr(entry, ',');
        size_t length = comma != nullptr ? (size_t)(comma - entry) : strlen(entry);
        String text;
        text.Assign(entry, (int)length);
        entry = comma != nullptr ? comma + 1 : nullptr;
        int width = 0;
        int height = 0;
        if (ParseMode(text.CStr(), &width, &height))
        {
            sizes.emplace_back(width, height);
        }
    }
    if (windowed)
    {
        for (const auto& size : kWindowSizes)
        {
            sizes.emplace_back(size[0], size[1]);
        }
    }
    // Sorting by width, then height, puts sizes that came from both sources side by side, as
    // std::unique needs. It also makes the last line the widest, which the Windowed click relies
    // on.
    std::sort(sizes.begin(), sizes.end());
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    cv_parameters_t current = CurrentParameters();
    // A desktop height of 0 is replaced by 1 to keep the division defined.
    float desktopAspect = (float)desktopWidth / (float)(desktopHeight != 0 ? desktopHeight : 1);
    for (const auto& [width, height] : sizes)
    {
        // Also sees to it that the height divided by below is not 0.
        if (width < 640 || height < 480)
        {
            continue;
        }
        // Only what the engine takes for a window: a window as large as the desktop is refused there.
        if (windowed && !FitsAWindow(width, height, desktopWidth, desktopHeight))
        {
            continue;
        }
        int line = list->AddLine(nullptr, "%dx%d", width, height);
        String second;
        if (width == current.width && height == current.height)
        {
            second.AppendFormat("%s ", activeText.CStr());
        }
        // Marks sizes of the desktop's shape. On a 1920x1080 desktop (1.778) both 1280x720 and
        // 1366x768 (1.779) are marked, the latter by the tolerance; 1280x800 (1.6) is not.
        if (fabsf((float)width / (float)height - desktopAspect) < 0.01f)
        {
            second.Append("|img src='editor/ui/gfx/checkbox-marker.png'| ");
        }
        list->SetLineSecondText(line, "%s", second.CStr());
    }
}

// Compares the numbers read from each line, not the text. False leaves the selection as it was, so
// callers that want none clear it first.
bool ScreenDisplayOptions::SelectResolution(int width, int height)
{
    auto* list = GetComp<UICompListbox>("Resolutions");
    if (list == nullptr)
    {
        return false;
    }
    for (int i = 0; UIListboxLine* line = list->GetLine(i); ++i)
    {
        int lineWidth = 0;
        int lineHeight = 0;
        if (ParseMode(line->text, &lineWidth, &lineHeight) && lineWidth == width && lineHeight == height)
        {
            list->selectedLine = i;
            return true;
        }
    }
    return false;
}

void ScreenDisplayOptions::UpdateApplyButton()
{
    UIComp* apply = GetComp("Apply");
    if (apply == nullptr)
    {
        return;
    }
    cv_parameters_t current = CurrentParameters();
    bool changed = ScreenManager::IsChecked(GetComp("Windowed")) != (current.windowed != 0);
    auto* list = GetComp<UICompListbox>("Resolutions");
    UIListboxLine* line = list != nullptr ? list->GetSelectedLine() : nullptr;
    if (line != nullptr)
    {
        // Two ints of at most 11 characters, the "x" and the end mark take 24, so the text fits.
        char currentText[32];
        snprintf(currentText, sizeof currentText, "%dx%d", current.width, current.height);
        // Compares text with text, so this format must match the one RefreshResolutions gives
        // AddLine; otherwise Apply would stay lit. With no line chosen only the box counts.
        changed = changed || strcmp(line->text != nullptr ? line->text : "", currentText) != 0;
    }
    ScreenManager::SetCompActive(apply, changed);
}

void ScreenDisplayOptions::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

bool ScreenDisplayOptions::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    const char* name = comp->name.CStr();
    if (strcmp(name, "Back") == 0)
    {
        OnBackAction();
        return true;
    }
    if (strcmp(name, "Windowed") == 0)
    {
        bool windowed = !ScreenManager::IsChecked(comp);
        // Set before the list is rebuilt below, which reads the box.
        ScreenManager::SetChecked(comp, windowed);
        ScreenManager::SetCompVisibleWithAnimation(GetComp("HidingModesLargerThanDesktop"), windowed);
        auto* list = GetComp<UICompListbox>("Resolutions");
        int chosenWidth = 0;
        int chosenHeight = 0;
        UIListboxLine* chosen = list != nullptr ? list->GetSelectedLine() : nullptr;
        // The size is read out now because RefreshResolutions removes the lines, and the chosen
        // one with them.
        bool hadChoice = chosen != nullptr && ParseMode(chosen->text, &chosenWidth, &chosenHeight);
        RefreshResolutions();
        if (list != nullptr)
        {
            // The same size stays chosen where the new list has it, else the screen's; a desktop-sized
            // screen cannot be a window, and then the largest window is, so that Apply gives one. A window's
            // size is no full-screen mode: the full screen is then the desktop's.
            cv_parameters_t current = CurrentParameters();
            list->ClearSelection();
            if (!(hadChoice && SelectResolution(chosenWidth, chosenHeight)) &&
                !SelectResolution(current.width, current.height) && !windowed)
            {
                SelectResolution(ExtensionInteger("PlatformInfo", "DesktopWidth"),
                                 ExtensionInteger("PlatformInfo", "DesktopHeight"));
            }
            // Going from a 1920x1080 full screen to a window, neither the old choice nor the
            // screen's size is in the new list. The last line is then taken: 1600x900, unless the
            // display lists a wider size that fits.
            if (list->GetSelectedLine() == nullptr && windowed && list->GetLine(0) != nullptr)
            {
                int last = 0;
                while (list->GetLine(last + 1) != nullptr)
                {
                    ++last;
                }
                list->selectedLine = last;
            }
        }
        UpdateApplyButton();
    }
    else if (strcmp(name, "Apply") == 0)
    {
        // Taken before the engine is asked, since this is the mode that Revert goes back to.
        cv_parameters_t current = CurrentParameters();
        // Starts as a copy, so everything but the size and the window flag is passed on unchanged.
        cv_parameters_t block = current;
        auto* list = GetComp<UICompListbox>("Resolutions");
        // When the list's features are not satisfied its selection is ignored and the size stays;
        // the box still counts.
        UIListboxLine* line = list != nullptr && list->featuresSatisfied ? list->GetSelectedLine() : nullptr;
        int width = 0;
        int height = 0;
        // A line that does not read as a sensible size keeps the current one.
        if (line != nullptr && ParseMode(line->text, &width, &height) && width >= 11 && height >= 11)
        {
            block.width = width;
            block.height = height;
        }
        block.windowed = ScreenManager::IsChecked(GetComp("Windowed")) ? 1 : 0;
        if (!Reinitialize(&block))
        {
            // Refused (a window as large as this desktop, a mode it cannot show): nothing changes, so there
            // is nothing to keep, and the boxes show the mode that stays.
            CV_Core_Log(CV_LOG_INFO, "DisplayOptions: %dx%d (windowed=%d) was refused; the display stays.",
                        block.width, block.height, block.windowed);
            GetScreenManager().ShowPopup(Translated("Display"),
                                         Translated("This display cannot show that mode. Nothing was changed."),
                                         "OK", this, "mode_refused");
            OnEnter();
            return true;
        }
        ScreenKeepDisplaySettings* keep = ScreenKeepDisplaySettings_Register();
        // Needed on both ways below, as SaveSettings writes this block and not the mode in use.
        keep->applied = block;
        if (ProductFeatureExists("DISPLAY_OPTIONS_NO_RESOLUTION"))
        {
            // With this feature the mode is saved at once, without a countdown or a way back.
            keep->SaveSettings();
        }
        else
        {
            // Must be filled before the push: the countdown ends in Revert, which asks for this
            // block.
            keep->previous = current;
            GetScreenManager().PushScreen(keep, 0);
        }
    }
    return true;
}

bool ScreenDisplayOptions::OnInputEvent(cv_event_t* event)
{
    if (event != nullptr && event->type == CV_EVENT_DISPLAY_REINITIALIZE)
    {
        // Brings the box in line with the mode the engine reports, whoever asked for it; the list
        // is not rebuilt here.
        ScreenManager::SetChecked(GetComp("Windowed"), CurrentParameters().windowed != 0);
    }
    return true;
}

void ScreenDisplayOptions::OnScreenMessage(const char* key, const char*)
{
    if (key != nullptr && strcmp(key, "Refresh") == 0)
    {
        // Sent after Keep: the rebuild moves the "(active)" mark to the new size.
        RefreshResolutions();
    }
    else if (key != nullptr && strcmp(key, "Reverted") == 0)
    {
        // The engine applies a request a frame later, so this is normally still the mode being
        // left, and Update waits for anything that differs from it. Had the switch already
        // happened, the count would end the wait.
        revertedFrom = CurrentParameters();
        modeInUsePending = 120;
    }
}

ScreenKeepDisplaySettings::ScreenKeepDisplaySettings()
{
    SetName("KeepDisplaySettings");
}

ScreenKeepDisplaySettings::~ScreenKeepDisplaySettings()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenKeepDisplaySettings::Preload()
{
    if (!LoadUISet("ui"))
    {
        // Without its nodes the screen still counts down, so the old mode comes back by itself.
        CV_Core_Log(CV_LOG_WARNING, "KeepDisplaySettings: the screen's UI file could not be loaded.");
    }
    return true;
}

void ScreenKeepDisplaySettings::OnEnter()
{
    // The object is reused, so each visit must start the time anew.
    countdown = kCountdown;
}

void ScreenKeepDisplaySettings::Update(float dt)
{
    countdown -= dt;
    // The time goes on falling below 0 while the screen closes; the second test keeps later
    // updates from reverting again, also after Keep.
    if (countdown <= 0.0f && !leaving)
    {
        // Reverted directly: a click on "Revert" would be refused by the screen manager once this screen
        // is leaving (or not yet fully shown, or under a popup), and the new mode would then stay unasked.
        Revert();
    }
    UIComp* text = GetComp("Countdown");
    if (text == nullptr)
    {
        return;
    }
    // Cut, not rounded: 9.7 shows as 9, and the last second shows as 0.
    int seconds = (int)countdown;
    ScreenManager::SetCompText(text, "%d", seconds < 0 ? 0 : seconds);
    // The fraction of the current second, falling from 1 to 0. In the last half second it is fixed
    // at 0.5, which gives angle 0, so the text rests.
    float c = countdown < 0.5f ? 0.5f : countdown - floorf(countdown);
    float angle = 0.0f;
    if (c < 0.2f)
    {
        // Turns the number away at the end of its second and the next one in at the start of its
        // own. At 7.1 the angle is minus an eighth of a turn, at 7.9 plus an eighth. The digit
        // changes at a quarter turn, edge-on, which hides both the change and the jump from minus
        // to plus.
        angle = (5.0f * c - 1.0f) * kPi * 0.5f;
    }
    else if (c > 0.8f)
    {
        angle = (5.0f * c - 4.0f) * kPi * 0.5f;
    }
    text->angle.y = angle;
}

bool ScreenKeepDisplaySettings::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    const char* name = comp->name.CStr();
    if (strcmp(name, "Keep") == 0)
    {
        // Saves the block given by Apply; the message after the pop lets the page below move its
        // mark.
        SaveSettings();
        GetScreenManager().PopScreen(this, true);
        GetScreenManager().SendScreenMessage(ScreenDisplayOptions_Register(), "Refresh", "");
    }
    else if (strcmp(name, "Revert") == 0)
    {
        Revert();
    }
    return true;
}

void ScreenKeepDisplaySettings::Revert()
{
    // Nothing is saved on this way, so the stored values remain those from before the trial.
    Reinitialize(&previous);
    GetScreenManager().PopScreen(this, true);
    // The page below still shows the mode reverted from, with Apply lit for it.
    GetScreenManager().SendScreenMessage(ScreenDisplayOptions_Register(), "Reverted", "");
}

void ScreenKeepDisplaySettings::SaveSettings()
{
    ProfileManager& profiles = ProfileManager::Get();
    // Room for any int: 11 characters and the end mark.
    char text[16];
    snprintf(text, sizeof text, "%d", applied.width);
    profiles.SetGlobalValue("DISPLAY_WIDTH", text);
    snprintf(text, sizeof text, "%d", applied.height);
    profiles.SetGlobalValue("DISPLAY_HEIGHT", text);
    profiles.SetGlobalValue("WINDOWED", applied.windowed != 0 ? "1" : "0");
    // Called once, after all three values are set, so size and window flag are saved together.
    profiles.SaveGlobalValues();
}

ScreenDisplayOptions* ScreenDisplayOptions_Register()
{
    if (s_options == nullptr)
    {
        s_options = new ScreenDisplayOptions();
    }
    return s_options;
}

// Apply may be the first to ask for this screen, so it goes through here and not to the pointer,
// which can still be null.
ScreenKeepDisplaySettings* ScreenKeepDisplaySettings_Register()
{
    if (s_keep == nullptr)
    {
        s_keep = new ScreenKeepDisplaySettings();
    }
    return s_keep;
}

// Frees both screens. With the pointers set to null a second call does nothing, and a later
// Register makes new objects.
void ScreenDisplayOptions_Destroy()
{
    delete s_options;
    s_options = nullptr;
    delete s_keep;
    s_keep = nullptr;
}
