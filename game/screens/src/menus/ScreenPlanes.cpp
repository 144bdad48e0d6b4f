// The planes screen.
#include "screens/menus/ScreenPlanes.h"

#include <cstdlib>
#include <cstring>

#include "MenuSupport.h"
#include "actors/collision/GameHelpers.h"
#include "cv/Core.h"
#include "cv/LocalizationManager.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/MetaGame.h"
#include "ui/UICompAligner.h"
#include "ui/UICompButton.h"
#include "ui/UICompTouchField.h"
#include "ui/UISet.h"

using namespace menus;

namespace
{
// The single instance of the screen, made by ScreenPlanes_Register and deleted by
// ScreenPlanes_Destroy. Null means that none exists.
ScreenPlanes* s_screen = nullptr;

// Indexed by the TEXT_ ids, so the order of the strings has to follow that enum. Each string is
// both the key given to the translator and the text shown when there is no translation.
const char* const kSourceTexts[ScreenPlanes::TEXT_COUNT] = {"Dreamlands",
                                                            "Normal",
                                                            "Aether",
                                                            "Eldritch",
                                                            "%d %s per Level",
                                                            "No Elite monsters",
                                                            "+%.0f%% Quest Rewards",
                                                            "+%.0f%% Monster Damage",
                                                            "+%.0f%% Monster Health"};
// Indices 0 to 2 belong to the planes of the same number; 3 and 4 are shared by all the higher
// planes, as worked out in BuildList.
const char* const kPictures[5] = {"achievements/normal-plane.png", "achievements/aether-plane.png",
                                  "achievements/eldritch-plane.png", "achievements/plane-dreamlands-1.png",
                                  "achievements/plane-dreamlands-2.png"};

// "%%" stands for one percent sign.
String CollapsePercents(const char* text)
{
    String out;
    for (const char* c = text; *c != '\0'; ++c)
    {
        // Reading c[1] stays inside the string: c[0] is not the terminator here, so c[1] is at
        // worst the terminator itself.
        if (c[0] == '%' && c[1] == '%')
        {
            // The first sign of the pair is stepped over and the second is appended below, so "%%"
            // gives "%" and "%%%" gives "%%".
            ++c;
        }
        out.Append(c, 1);
    }
    return out;
}

// One number into a translated line: the translation decides the text, never what printf reads, so a line
// whose conversions are not the source's own is shown as it stands.
String FormatNumber(const char* format, double value)
{
    // With "+%.0f%% Monster Damage" and 120 the head is "+", the number "120" and the rest "%
    // Monster Damage", which gives "+120% Monster Damage". The marker has to match letter for
    // letter.
    const char* percent = strstr(format, "%.0f");
    if (percent == nullptr)
    {
        return String(format);
    }
    String head;
    head.Assign(format, (int)(percent - format));
    String text = CollapsePercents(head.CStr());
    text.AppendFormat("%.0f", value);
    // The 4 is the length of "%.0f". Head and tail are collapsed separately because they never go
    // through printf, which would otherwise turn "%%" into "%".
    text.Append(CollapsePercents(percent + 4).CStr());
    return text;
}

// "%d %s per Level" with the crystals and the icon.
String FormatCrystals(const char* format, int crystals, const char* icon)
{
    String text;
    const char* number = strstr(format, "%d");
    const char* word = strstr(format, "%s");
    // The number has to come before the word: the middle piece is cut as word - number - 2
    // characters, which would be negative if the two were swapped.
    if (number == nullptr || word == nullptr || word < number)
    {
        text.Assign(format);
        return text;
    }
    text.Assign(format, (int)(number - format));
    text.AppendFormat("%d", crystals);
    // For "%d %s per Level" with 3 crystals the pieces are an empty head, "3", a space, the icon
    // and " per Level". Each 2 steps over a two-character marker.
    text.Append(number + 2, (int)(word - number - 2));
    text.Append(icon);
    text.Append(word + 2);
    return text;
}

// Makes one component for one plane, shaped like a pattern from the UI file and placed under the
// given parent. Returns null when the component cannot be created, and a null or unknown UI
// template is simply left out.
UIComp* MakeComp(Screen* screen, const char* typeName, const char* uiTemplate, UIComp* layout, UIComp* parent,
                 const char* format, int plane)
{
    ScreenManager& manager = GetScreenManager();
    UIComp* comp = manager.CreateComponentAtPosition(screen, typeName, 0.0f, 0.0f);
    if (comp == nullptr)
    {
        return nullptr;
    }
    if (manager.editorSelected == comp)
    {
        manager.editorSelected = nullptr;
    }
    if (uiTemplate != nullptr)
    {
        if (UIComp* templateComp = manager.GetTemplate(uiTemplate))
        {
            manager.ChangeComponentInheritTemplate(comp, templateComp);
        }
    }
    comp->CopyLayoutFrom(layout, parent);
    comp->save_to_ui_xml = false;
    // The number in the name is how the rest of the screen finds the plane again: OnEnter looks
    // for "plane_button_4" when plane 4 is active, and OnClick reads the 4 back. A change to the
    // name patterns has to be made in all these places.
    comp->name = String::Format(format, plane);
    return comp;
}

// The layout copy leaves an aligner made in code at its default area and grid: the group would squeeze its
// picture and texts into one small column. Each group takes its pattern's area and arrangement.
void CopyAlignerSettings(UIComp* to, UIComp* from)
{
    auto* target = dynamic_cast<UICompAligner*>(to);
    auto* source = dynamic_cast<UICompAligner*>(from);
    // The casts also give null for a null component or one that is not an aligner, and then
    // nothing is copied.
    if (target == nullptr || source == nullptr)
    {
        return;
    }
    target->layout = source->layout;
    target->areaWidth = source->areaWidth;
    target->areaHeight = source->areaHeight;
    target->automaticAreaWidth = source->automaticAreaWidth;
    target->automaticAreaHeight = source->automaticAreaHeight;
    target->minPadding = source->minPadding;
    target->fixedRows = source->fixedRows;
    target->fixedColumns = source->fixedColumns;
    target->centerLastRow = source->centerLastRow;
    target->alignX = source->alignX;
    target->alignY = source->alignY;
    // The layout is computed once, after all the settings are in place.
    target->UpdateLayout();
}

// The list grows with the planes reached: the field scrolls over it when it is taller than the field, and
// holds it in the middle otherwise.
void FitListInField(UIComp* list, UICompTouchField* field)
{
    // Writing the height test as a negated "greater than" also turns away a NaN. The height is a
    // divisor further down, so it must be above zero.
    if (list == nullptr || field == nullptr || list->parent != field || !(field->visibleHeight > 0.0f))
    {
        return;
    }
    float listHeight = list->height_before_scaling * list->scale;
    float visible = field->visibleHeight;
    // The content is never shorter than the visible part, so the scroll range that Update and
    // OnClick derive from the two heights does not go below zero.
    field->contentHeight = listHeight > visible ? listHeight : visible;
    field->UpdateLayout();
    field->SetValueY(0.0f);
    // The position is a fraction of the field's height, not a distance. A list 400 high in a field
    // of 600 gets (600 - 400) * 0.5 / 600, about 0.167, which leaves 100 above and 100 below.
    list->position.y = listHeight < visible ? (visible - listHeight) * 0.5f / visible : 0.0f;
}
} // namespace

ScreenPlanes::ScreenPlanes()
{
    SetName("Planes");
    crystalIcon.Assign("|img src='ui/gfx/crystal_shard.png' scale=0.3|");
}

ScreenPlanes::~ScreenPlanes()
{
    delete uiSet;
    // Cleared so that nothing running later in the destruction can reach the deleted set.
    uiSet = nullptr;
}

// A missing UI file or picture does not stop the screen from loading: the result is true either
// way, and BuildList returns early when the set or a needed pattern is absent.
bool ScreenPlanes::Preload()
{
    if (!LoadUISet("ui"))
    {
        CV_Core_Log(CV_LOG_WARNING, "Planes: the screen's UI file could not be loaded.");
    }
    crystalIcon.Assign("|img src='ui/gfx/crystal_shard.png' scale=0.3|");
    cv_graphics_api_t* graphics = Graphics();
    for (int i = 0; i < 5; ++i)
    {
        // A picture that is already held is not loaded again, so a repeated call fills in just the
        // ones still missing.
        if (graphics != nullptr && graphics->LoadBitmap != nullptr && pictures[i] == nullptr)
        {
            pictures[i] = graphics->LoadBitmap(kPictures[i], 4);
        }
    }
    return true;
}

// Refreshes the stored texts and nothing else. Entries already on the screen keep their wording
// until BuildList runs again, which happens in OnEnter.
void ScreenPlanes::UpdateLocalizations()
{
    LocalizationManager* localization = LocalizationManager::GetInstance();
    for (int i = 0; i < TEXT_COUNT; ++i)
    {
        const char* translated = localization != nullptr ? localization->Translate(kSourceTexts[i]) : nullptr;
        texts[i].Assign(translated != nullptr ? translated : kSourceTexts[i]);
    }
}

int ScreenPlanes::GetPlaneCount(int highest)
{
    // Planes count from 0 and the highest one reached is listed too, hence the + 1: highest 5
    // gives six entries, 0 to 5. The first three are listed from the start, so highest 0, 1 and 2
    // all give 3.
    return highest < 3 ? 3 : highest + 1;
}

String ScreenPlanes::GetPlaneTitle(int plane) const
{
    // A text is empty until UpdateLocalizations has filled it, and the English source stands in
    // for it until then.
    auto text = [this](int id) { return texts[id].IsEmpty() ? String(kSourceTexts[id]) : texts[id]; };
    if (plane <= 0)
    {
        return text(TEXT_NORMAL);
    }
    if (plane == 1)
    {
        return text(TEXT_AETHER);
    }
    if (plane == 2)
    {
        return text(TEXT_ELDRITCH);
    }
    String title;
    // The numbering starts again after the three named planes: plane 3 gets the numeral for 1 and
    // plane 5 the numeral for 3.
    title.AssignFormat("%s %s", text(TEXT_DREAMLANDS).CStr(),
                       FormatRomanNumeral((uint32_t)(plane - 2)).CStr());
    return title;
}

String ScreenPlanes::GetPlaneDescription(int plane) const
{
    auto text = [this](int id) { return texts[id].IsEmpty() ? String(kSourceTexts[id]) : texts[id]; };
    // The lowest plane has its own text, one crystal and no elites, since the percentages below
    // all concern the planes above it.
    if (plane <= 0)
    {
        String description = FormatCrystals(text(TEXT_CRYSTALS_PER_LEVEL).CStr(), 1, crystalIcon.CStr());
        description.Append("\n");
        description.Append(text(TEXT_NO_ELITES).CStr());
        return description;
    }
    String description = FormatCrystals(text(TEXT_CRYSTALS_PER_LEVEL).CStr(), 3 * plane, crystalIcon.CStr());
    // Turns the multiplier into a percentage gained: 0.2 gives 0 and 0.5 gives 150.
    double rewards = (double)MetaGame::GetQuestRewardMultiplier(plane) * 500.0 - 100.0;
    // Damage and health grow in step with the plane. Plane 2 has 240.00002 and 40, and since
    // "%.0f" rounds to whole numbers they are shown as 240 and 40.
    const double values[] = {rewards, 120.00001 * plane, 20.0 * plane};
    // Runs parallel to the values above: entry i here is the line that receives values[i], so both
    // arrays have to be changed together.
    const int ids[] = {TEXT_QUEST_REWARDS, TEXT_MONSTER_DAMAGE, TEXT_MONSTER_HEALTH};
    for (int i = 0; i < 3; ++i)
    {
        description.Append("\n");
        description.Append(FormatNumber(text(ids[i]).CStr(), values[i]).CStr());
    }
    return description;
}

// Rebuilds the whole list from scratch. The components in the UI file are patterns: each plane
// gets a group of its own under the list, filled with copies of them. Without a UI set or one of
// the required patterns it stops early and adds no entries.
void ScreenPlanes::BuildList()
{
    if (uiSet == nullptr)
    {
        return;
    }
    // The entries of the previous build go first, otherwise the new ones would share their names
    // and GetComp could not tell them apart.
    uiSet->RemoveDynamicComps();
    UIComp* groupTemplate = GetComp("plane_group_aligner");
    UIComp* buttonTemplate = GetComp("plane_button");
    UIComp* markerTemplate = GetComp("plane_dummy_marker");
    UIComp* titleTemplate = GetComp("plane_title");
    UIComp* descTemplate = GetComp("plane_desc");
    UIComp* signsTemplate = GetComp("plane_signs");
    UIComp* slider = GetComp("slider");
    // The signs pattern is left out of this check because it is optional: without it the entries
    // are built with no sign count.
    if (groupTemplate == nullptr || buttonTemplate == nullptr || markerTemplate == nullptr ||
        titleTemplate == nullptr || descTemplate == nullptr || slider == nullptr)
    {
        return;
    }
    // These patterns are not entries themselves, so they are hidden, and their copies are made
    // visible one by one below.
    ScreenManager::SetCompVisible(titleTemplate, false);
    ScreenManager::SetCompVisible(descTemplate, false);
    ScreenManager::SetCompVisible(buttonTemplate, false);
    int highest = MetaGame::Get().GetHighestDifficulty();
    int count = GetPlaneCount(highest);
    UIComp* list = GetComp("planes_aligner");
    for (int plane = 0; plane < count; ++plane)
    {
        UIComp* group =
            MakeComp(this, "ALIGNER", nullptr, groupTemplate, list, "plane_group_aligner_%d", plane);
        if (group == nullptr)
        {
            continue;
        }
        CopyAlignerSettings(group, groupTemplate);
        // The cast relies on the type name "BUTTON" given here. A null result stays null through
        // it and skips the block.
        if (auto* button = static_cast<UICompButton*>(
                MakeComp(this, "BUTTON", "ImageButton", buttonTemplate, group, "plane_button_%d", plane)))
        {
            // From plane 3 on the last two pictures take turns: plane 3 uses index 3, plane 4
            // index 4, plane 5 index 3 again. All four button states get the same picture, so the
            // button looks alike in each of them.
            cv_bitmap_t* picture = pictures[plane < 3 ? plane : 3 + (plane - 3) % 2];
            button->SetBitmapIdle(picture);
            button->SetBitmapDisabled(picture);
            button->SetBitmapOver(picture);
            button->SetBitmapPressed(picture);
            ScreenManager::SetCompVisible(button, true);
        }
        if (UIComp* title =
                MakeComp(this, "TEXTBOX", "DefaultTextbox", titleTemplate, group, "plane_title_%d", plane))
        {
            ScreenManager::SetCompText(title, "%s", GetPlaneTitle(plane).CStr());
            ScreenManager::SetCompVisible(title, true);
        }
        if (signsTemplate != nullptr)
        {
            if (UIComp* signs = MakeComp(this, "TEXTBOX", "DefaultTextbox", signsTemplate, group,
                                         "plane_signs_%d", plane))
            {
                ScreenManager::SetCompText(signs, "%d/%d|img src='ui/gfx/elder_sign.png' scale=0.3|",
                                           MetaCrystals::Get().GetElderSignCount(plane), kElderSignTotal);
            }
        }
        MakeComp(this, "MARKER", "DefaultMarker", markerTemplate, group, "plane_dummy_marker_%d", plane);
        if (UIComp* desc =
                MakeComp(this, "TEXTBOX", "DefaultTextbox", descTemplate, group, "plane_desc_%d", plane))
        {
            ScreenManager::SetCompText(desc, "%s", GetPlaneDescription(plane).CStr());
            ScreenManager::SetCompVisible(desc, true);
        }
        // Layout goes from the inside out: each group once its parts and texts are in, then the
        // list, and last the field, which needs the finished height of the list.
        group->UpdateLayout();
    }
    // The slider appears from five entries on: highest 3 still means four planes and no slider,
    // highest 4 means five.
    ScreenManager::SetCompVisible(slider, highest > 3);
    if (list != nullptr)
    {
        list->UpdateLayout();
        FitListInField(list, GetComp<UICompTouchField>("tf"));
    }
    uiSet->RefreshComps();
}

void ScreenPlanes::OnEnter()
{
    // Off the last entry's button first: removing that button would hand the mark to the list, whose layout
    // would then place it like a group and leave it off the picture it is moved onto.
    UIComp* indicator = GetComp("selected_plane_indicator");
    SetParent(indicator, nullptr);
    BuildList();
    // Looked up only after BuildList, because the button does not exist before it. An active plane
    // beyond the listed ones finds no button, and the mark is then hidden.
    String name = String::Format("plane_button_%d", MetaGame::Get().GetActiveDifficulty());
    UIComp* button = GetComp(name.CStr());
    if (indicator != nullptr && button != nullptr)
    {
        SetParent(indicator, button);
    }
    // Without the button of the plane in play there is nothing to mark.
    ScreenManager::SetCompVisible(indicator, button != nullptr);
}

// Makes the slider follow the field, however it was scrolled. OnClick does the reverse when the
// slider itself is used.
void ScreenPlanes::Update(float)
{
    auto* field = GetComp<UICompTouchField>("tf");
    UIComp* slider = GetComp("slider");
    if (field == nullptr || slider == nullptr)
    {
        return;
    }
    float range = field->contentHeight - field->visibleHeight;
    // The divisor is at least 1, so a list that fits the field does not lead to a division by
    // zero.
    float position = field->GetValueY() / (range > 1.0f ? range : 1.0f);
    position = position < 0.0f ? 0.0f : (position > 1.0f ? 1.0f : position);
    // The slider runs against the scroll value: it stands at 1 when the field is at 0. With a
    // content of 900, a visible height of 600 and a scroll value of 75, the position is 0.25 and
    // the slider 0.75.
    ScreenManager::SetSliderValue(slider, 1.0f - position);
}

void ScreenPlanes::OnBackAction()
{
    GetScreenManager().PopScreen(this, true);
}

// Tells clicks apart by the component's name and returns true in every case, also for names it
// does not know.
bool ScreenPlanes::OnClick(UIComp* comp)
{
    if (comp == nullptr)
    {
        return true;
    }
    const char* name = comp->name.CStr();
    // The 13 and 20 are the lengths of the two prefixes. Picture and group both choose the plane,
    // so a click beside the picture counts too.
    if (strncmp(name, "plane_button_", 13) == 0 || strncmp(name, "plane_group_aligner_", 20) == 0)
    {
        // The search cannot fail, since both prefixes contain an underscore. The last one is taken
        // because the number follows it.
        const char* last = strrchr(name, '_') + 1;
        // With nothing after the underscore atoi would return 0 and choose the lowest plane.
        if (*last == '\0')
        {
            return true;
        }
        int plane = atoi(last);
        if (plane >= 0)
        {
            if (Screen* map = Screen::FindScreen("WorldMap"))
            {
                // The plane is not switched here but by the world map, which receives the number
                // as text. If there is no such screen, this one just closes.
                String value = String::Format("%d", plane);
                GetScreenManager().SendScreenMessage(map, "change_plane", value.CStr());
            }
            GetScreenManager().PopScreen(this, true);
        }
    }
    else if (strcmp(name, "fader") == 0)
    {
        GetScreenManager().PopScreen(this, true);
    }
    else if (strcmp(name, "slider") == 0)
    {
        if (auto* field = GetComp<UICompTouchField>("tf"))
        {
            float range = field->contentHeight - field->visibleHeight;
            // The reverse of the sum in Update: a slider at 0.75 with a range of 300 scrolls to
            // 75.
            field->SetValueY(range * (1.0f - ScreenManager::GetSliderValue(comp)));
        }
    }
    return true;
}

// The first call makes the screen and later calls return the same one. After ScreenPlanes_Destroy
// the next call makes a new one.
ScreenPlanes* ScreenPlanes_Register()
{
    if (s_screen == nullptr)
    {
        s_screen = new ScreenPlanes();
    }
    return s_screen;
}

void ScreenPlanes_Destroy()
{
    delete s_screen;
    s_screen = nullptr;
}
