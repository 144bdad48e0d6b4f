// The achievements screen.
#include "screens/menus/ScreenAchievements.h"

#include <cstdio>
#include <cstring>
#include <ctime>

#include "cv/Core.h"
#include "framework/screens/ScreenManager.h"
#include "rules/missions/AchievementManager.h"
#include "ui/UICompTextbox.h"
#include "ui/UISet.h"

namespace
{
// The one instance, owned here: ScreenAchievements_Register creates it on the first call and
// ScreenAchievements_Destroy deletes it.
ScreenAchievements* s_screen = nullptr;
constexpr int kRows = 12;

// Fills one cell of the table. The kind and row make the component's name, so "state" and row 3
// address "state_3". A null text hides the box and empties it, and a box the layout does not have
// is skipped.
void SetRow(Screen* screen, const char* kind, int row, const char* text)
{
    char name[32];
    snprintf(name, sizeof(name), "%s_%d", kind, row);
    UICompTextbox* box = screen->GetComp<UICompTextbox>(name);
    if (box == nullptr)
    {
        return;
    }
    box->SetVisible(text != nullptr);
    // The text goes through "%s" so that a percent sign in it, as in "45%", is not read as a
    // conversion.
    box->SetText("%s", text != nullptr ? text : "");
}
} // namespace

ScreenAchievements::ScreenAchievements()
{
    SetName("Achievements");
}

ScreenAchievements::~ScreenAchievements()
{
    delete uiSet;
    uiSet = nullptr;
}

bool ScreenAchievements::Preload()
{
    // A failed load is only logged: Preload still returns true, so the caller gets no sign of it.
    if (!LoadUISet("ui/"))
    {
        CV_Core_Log(CV_LOG_WARNING, "Achievements: the screen's UI file could not be loaded.");
    }
    return true;
}

void ScreenAchievements::OnEnter()
{
    Refresh();
}

void ScreenAchievements::Refresh()
{
    Array<AchievementDashboardEntry> entries;
    AchievementManager::Get().GetDashboardEntries(&entries);
    int unlocked = 0;
    for (int row = 0; row < kRows; ++row)
    {
        // Rows past the last entry are cleared on every refresh, so nothing from an earlier,
        // longer list stays on show.
        if (row >= entries.Count())
        {
            SetRow(this, "name", row, nullptr);
            SetRow(this, "desc", row, nullptr);
            SetRow(this, "state", row, nullptr);
            continue;
        }
        const AchievementDashboardEntry& entry = entries[row];
        char state[64];
        if (entry.unlocked && entry.unlockedAt > 0)
        {
            const time_t when = (time_t)entry.unlockedAt;
            struct tm local;
            char date[32] = "";
            // The date starts as an empty string, so a time that cannot be converted still gives a
            // valid text.
            if (localtime_r(&when, &local) != nullptr)
            {
                strftime(date, sizeof(date), "%Y-%m-%d %H:%M", &local);
            }
            snprintf(state, sizeof(state), "Unlocked %s", date);
        }
        else if (entry.unlocked)
        {
            snprintf(state, sizeof(state), "Unlocked");
        }
        else
        {
            snprintf(state, sizeof(state), "%d%%", (int)entry.percent);
        }
        unlocked += entry.unlocked ? 1 : 0;
        SetRow(this, "name", row, entry.name.CStr());
        SetRow(this, "desc", row, entry.description.CStr());
        SetRow(this, "state", row, state);
    }
    if (UICompTextbox* summary = GetComp<UICompTextbox>("summary"))
    {
        summary->SetText("%d of %d unlocked", unlocked, entries.Count());
    }
}

void ScreenAchievements::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

bool ScreenAchievements::OnClick(UIComp* comp)
{
    if (comp != nullptr && strcmp(comp->name.CStr(), "close") == 0)
    {
        OnBackAction();
    }
    return true;
}

void ScreenAchievements::Draw()
{
    // Worked out anew on each draw: the flag is true only at full opacity and while not leaving,
    // so a half-faded screen does not claim to cover those below.
    hidesScreensBelow = !leaving && alpha >= 1.0f;
    DrawComponents();
}

ScreenAchievements* ScreenAchievements_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenAchievements();
    }
    return s_screen;
}

void ScreenAchievements_Destroy()
{
    delete s_screen;
    // Clearing the pointer lets a later Register call build a new screen instead of returning a
    // deleted one.
    s_screen = nullptr;
}
