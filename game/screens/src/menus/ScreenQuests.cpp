// The open quests and the daily countdown.
#include "screens/menus/ScreenQuests.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "MenuSupport.h"
#include "cv/Core.h"
#include "cv/LocalizationManager.h"
#include "cv/UnsetHook.h"
#include "framework/screens/ScreenManager.h"
#include "rules/missions/MissionManager.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/Profile.h"
#include "ui/UICompImage.h"
#include "ui/UISet.h"

using namespace menus;

namespace
{
ScreenQuests* s_screen = nullptr;
// The functions through which the screen reaches the quests. All start out null, so a call is made
// only after CV_HookSet has found the function set.
QuestsScreenServices s_services = {};

// A row component: made on the screen, the template's layout under the parent, the UI template, the name.
UIComp* MakeRowComp(Screen* screen, const char* typeName, UIComp* layout, UIComp* parent,
                    const char* uiTemplate, const char* format, int index)
{
    ScreenManager& manager = GetScreenManager();
    UIComp* comp = manager.CreateComponentAtPosition(screen, typeName, 0.0f, 0.0f);
    if (comp == nullptr)
    {
        return nullptr;
    }
    // The editor's selection and the pointer's focus stay where they were.
    if (manager.editorSelected == comp)
    {
        manager.editorSelected = nullptr;
    }
    // A new component that has become the focus of the first pointer gives it up again, so
    // rebuilding the rows does not draw the focus to one of them.
    if (manager.pointers[0].focusedComp == comp)
    {
        manager.pointers[0].focusedComp = nullptr;
    }
    comp->CopyLayoutFrom(layout, parent);
    if (uiTemplate != nullptr)
    {
        if (UIComp* templateComp = manager.GetTemplate(uiTemplate))
        {
            manager.ChangeComponentInheritTemplate(comp, templateComp);
        }
    }
    comp->save_to_ui_xml = false;
    comp->name = String::Format(format, index);
    return comp;
}
} // namespace

// Hands out the table itself and not a copy, so whatever the caller fills in is what the screen
// calls.
QuestsScreenServices& ScreenQuests_Services()
{
    return s_services;
}

ScreenQuests::ScreenQuests()
{
    SetName("Quests");
}

ScreenQuests::~ScreenQuests()
{
    delete uiSet;
    uiSet = nullptr;
}

// Loads even when the UI file is missing, with a warning in the log. RebuildRows then stops early
// because it finds no set or no patterns.
bool ScreenQuests::Preload()
{
    if (!LoadUISet("ui/"))
    {
        CV_Core_Log(CV_LOG_WARNING, "Quests: the screen's UI file could not be loaded.");
    }
    UpdateLocalizations();
    return true;
}

void ScreenQuests::UpdateLocalizations()
{
    countdownFormat.Assign(Translate("%s until next quest"));
    replaceText.Assign(Translate("Replace"));
}

void ScreenQuests::OnEnter()
{
    ScreenManager::SetCompVisible(GetComp("developer_add_quest"), GetScreenManager().IsDeveloperMode());
    if (Profile* profile = ActiveProfile())
    {
        // Once the screen has been opened, the profile's daily quest hint is switched off.
        profile->SetValue("UI_HINTS", "daily_quests", "show", "0");
    }
    RebuildRows();
}

void ScreenQuests::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

void ScreenQuests::OnScreenMessage(const char* key, const char*)
{
    if (key != nullptr && strcmp(key, "UpdateScreen") == 0)
    {
        RebuildRows();
    }
}

// Runs the quest services, brings the daily quests up to date when one is due, and writes the
// countdown.
void ScreenQuests::Update(float dt)
{
    // Stands before the editor check, so the services keep running while the screen is being
    // edited or resized.
    if (CV_HookSet(s_services.Update, "QuestsScreenServices.Update"))
    {
        s_services.Update(dt);
    }
    ScreenManager& manager = GetScreenManager();
    if (manager.resizeMode || manager.editorMode)
    {
        return;
    }
    float seconds =
        CV_HookSet(s_services.GetSecondsUntilNextQuest, "QuestsScreenServices.GetSecondsUntilNextQuest")
            ? s_services.GetSecondsUntilNextQuest()
            : 0.0f;
    // Due, or further off than one step (a stored time ahead of the clock): the daily step sets it right.
    if ((seconds < 0.0f || seconds > (float)MissionManager::QUEST_INTERVAL) &&
        CV_HookSet(s_services.UpdateDailyQuests, "QuestsScreenServices.UpdateDailyQuests"))
    {
        s_services.UpdateDailyQuests();
        // The function needs no second check: seconds can differ from 0 only if it was set above.
        seconds = s_services.GetSecondsUntilNextQuest();
    }
    LocalizationManager* localization = LocalizationManager::GetInstance();
    // The limit keeps the product inside an int: 2000000 seconds make 2000000000 milliseconds,
    // just under the largest int of 2147483647. Times outside the limits are shown as 0, while
    // 90.5 seconds become 90500.
    int milliseconds = seconds > 0.0f && seconds < 2000000.0f ? (int)(seconds * 1000.0f) : 0;
    const char* time = localization != nullptr ? localization->FormatTime(milliseconds) : nullptr;
    String text = FormatOneText(countdownFormat.CStr(), time != nullptr ? time : "");
    ScreenManager::SetCompText(GetComp("next_quest_timer"), "%s", text.CStr());
}

// Takes the part between the first underscore and the next one, or the end of the name:
// "replace_3" and "replace_3_x" both give 3, while "replace_3x" and "replace_" give -1.
int ScreenQuests::ReplaceIndex(const char* name)
{
    const char* start = name != nullptr ? strchr(name, '_') : nullptr;
    if (start == nullptr)
    {
        return -1;
    }
    start++;
    size_t length = strcspn(start, "_");
    // 1022 characters and the closing zero fill the buffer exactly.
    if (length == 0 || length > 1022)
    {
        return -1;
    }
    char digits[1023];
    memcpy(digits, start, length);
    digits[length] = 0;
    char* end = nullptr;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise be taken for its own.
    errno = 0;
    long value = strtol(digits, &end, 10);
    // Only a whole number names a row.
    if (end == digits || *end != 0 || errno != 0 || value < 0 || value > 1000000)
    {
        return -1;
    }
    return (int)value;
}

bool ScreenQuests::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    const char* name = comp->name.CStr();
    if (strcmp(name, "developer_add_quest") == 0)
    {
        String id = CV_HookSet(s_services.PickRandomQuest, "QuestsScreenServices.PickRandomQuest")
                        ? s_services.PickRandomQuest()
                        : String();
        // An empty id means that no quest was picked, or that there is nothing to pick with, and
        // then none is added.
        if (!id.IsEmpty() && CV_HookSet(s_services.AddMissionById, "QuestsScreenServices.AddMissionById"))
        {
            s_services.AddMissionById(id.CStr());
        }
        if (CV_HookSet(s_services.SaveQuests, "QuestsScreenServices.SaveQuests"))
        {
            s_services.SaveQuests();
        }
        RebuildRows();
    }
    else if (strncmp(name, "replace_", 8) == 0)
    {
        int index = ReplaceIndex(name);
        if (index >= 0)
        {
            if (CV_HookSet(s_services.ReplaceQuest, "QuestsScreenServices.ReplaceQuest"))
            {
                s_services.ReplaceQuest(index);
            }
            // Rows are numbered by quest index, so after a replacement all of them are built again
            // from the current quests.
            RebuildRows();
        }
    }
    return true;
}

// Builds one row for each quest from the nine patterns in the UI file. The old rows are removed
// before the patterns are checked, so a missing pattern leaves the screen without rows.
void ScreenQuests::RebuildRows()
{
    if (uiSet == nullptr)
    {
        return;
    }
    uiSet->RemoveDynamicComps();
    // The code below uses these by position, t[0] for the marker up to t[8] for the button, so a
    // change of order here has to be carried through there.
    const char* const templates[] = {"ItemMarker",      "ItemFrame",    "ItemTitle",
                                     "ItemDescription", "ItemProgress", "ItemReward",
                                     "ItemImageFrame",  "ItemImage",    "ItemButton"};
    UIComp* t[9] = {};
    for (int k = 0; k < 9; ++k)
    {
        t[k] = GetComp(templates[k]);
        if (t[k] == nullptr)
        {
            return;
        }
    }
    // Either aligner may be missing; the final loop checks for that.
    UIComp* aligners[2] = {GetComp("ItemAligner"), GetComp("ItemAligner2")};
    for (UIComp* comp : t)
    {
        ScreenManager::SetCompVisible(comp, false);
    }
    int count = CV_HookSet(s_services.GetNumberOfQuests, "QuestsScreenServices.GetNumberOfQuests")
                    ? s_services.GetNumberOfQuests()
                    : 0;
    // The countdown is shown with up to five quests and disappears from the sixth on.
    ScreenManager::SetCompVisible(GetComp("next_quest_timer"), count < 6);
    UIComp* marker = t[0];
    for (int i = 0; i < count; ++i)
    {
        QuestRow row;
        // A quest that cannot be read is skipped, but its index is still used up: if quest 1
        // fails, the next row is still "group_2" and its button still refers to quest 2.
        if (!CV_HookSet(s_services.GetQuest, "QuestsScreenServices.GetQuest") ||
            !s_services.GetQuest(i, &row))
        {
            continue;
        }
        // The rows alternate between the two aligners: 0, 2 and 4 go to the first, 1, 3 and 5 to
        // the second.
        UIComp* aligner = aligners[i % 2];
        UIComp* group = MakeRowComp(this, "MARKER", marker, aligner, nullptr, "group_%d", i);
        // Without the group the other parts would have no parent, so the whole row is left out.
        if (group == nullptr)
        {
            continue;
        }
        group->SetSize(marker->width_before_scaling, marker->height_before_scaling);
        UIComp* frame = MakeRowComp(this, "NINEPATCH", t[1], group, "QuillonNinePatchTitle", "frame_%d", i);
        if (frame != nullptr)
        {
            // The frame takes its size from the group, which has just taken its own from the
            // marker pattern, so it covers the whole row.
            frame->SetSize(group->width_before_scaling, group->height_before_scaling);
        }
        UIComp* title = MakeRowComp(this, "TEXTBOX", t[2], group, "DefaultTextbox", "title_%d", i);
        ScreenManager::SetCompText(title, "%s", row.name.IsEmpty() ? "" : Translate(row.name.CStr()));
        UIComp* desc = MakeRowComp(this, "TEXTBOX", t[3], group, "DefaultTextbox", "desc_%d", i);
        ScreenManager::SetCompText(desc, "%s", row.description.CStr());
        UIComp* reward = MakeRowComp(this, "TEXTBOX", t[5], group, "DefaultTextbox", "reward_%d", i);
        // The quest holds a base reward; the amount shown is the one MetaGame works out from it
        // for the difficulty.
        ScreenManager::SetCompText(reward, "%d |img scale=0.4 src='ui/gfx/crystal_shard.png'|",
                                   MetaGame::Get().GetMissionRewardForDifficulty(row.reward));
        if (reward != nullptr)
        {
            reward->SetPropertyValueFromString("textbox.text_align", "HCENTER");
        }
        UIComp* progress = MakeRowComp(this, "TEXTBOX", t[4], group, "DefaultTextbox", "progress_%d", i);
        ScreenManager::SetCompText(progress, "%s", row.progressText.CStr());
        if (progress != nullptr)
        {
            progress->UpdateLayout();
        }
        UIComp* imageFrame =
            MakeRowComp(this, "NINEPATCH", t[6], group, "QuillonNinePatchSimple", "image_frame_%d", i);
        if (imageFrame != nullptr)
        {
            imageFrame->SetSize(80.0f, 80.0f);
        }
        // The picture hangs under its frame and not directly under the group, so it is placed
        // relative to the frame.
        UIComp* image = MakeRowComp(this, "IMAGE", t[7], imageFrame, "DefaultImage", "image_%d", i);
        // The type is checked before the cast, because static_cast itself would not notice a
        // component of another kind.
        if (image != nullptr && image->type == UICOMP_IMAGE && !row.icon.IsEmpty())
        {
            static_cast<UICompImage*>(image)->SetBitmap(row.icon.CStr());
        }
        UIComp* button = MakeRowComp(this, "BUTTON", t[8], group, "SmallSquareButton", "replace_%d", i);
        ScreenManager::SetCompText(button, "%s", replaceText.CStr());
        ScreenManager::SetCompVisible(button, false);
        // The group is laid out once all its parts exist, and the aligners only after the loop,
        // when all their rows are in.
        group->UpdateLayout();
    }
    for (UIComp* aligner : aligners)
    {
        if (aligner != nullptr)
        {
            aligner->UpdateLayout();
        }
    }
    uiSet->RefreshComps();
}

// Makes the screen on the first call and returns the same one afterwards, until
// ScreenQuests_Destroy deletes it.
ScreenQuests* ScreenQuests_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenQuests();
    }
    return s_screen;
}

void ScreenQuests_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
