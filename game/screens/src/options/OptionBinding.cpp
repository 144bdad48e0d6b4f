// The option screens' nodes bound to the options table.
#include "OptionBinding.h"

#include <cstring>

#include "cv/MathUtil.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/DeviceTierSettings.h"
#include "ui/UIComp.h"

namespace optionbinding
{
namespace
{
// Ties checkbox and slider nodes to option rows purely by name, prefix plus key, in both
// directions. NodeOfRow goes from a row to its node and RowOfNode from a node's name to its row,
// and both demand that prefix and row type agree. ForEachBoundNode drives the showing and storing
// of a whole screen. Reads go through FlagValue and NumberValue, which hand the table a fallback
// that may come from the device tier. No state is kept here: values live in the table and in the
// nodes.
const char* const kCheckboxPrefix = "checkbox_";
const char* const kSliderPrefix = "slider_";

// The strict comparison also keeps SliderPosition from dividing by zero: a Number row with equal
// or reversed ends gets no slider at all.
bool HasRange(const GameOptionRow& row)
{
    return row.type == OptionType::Number && row.low < row.high;
}

// The node of a row on a screen; null when the screen has none.
UIComp* NodeOfRow(const Screen& screen, const GameOptionRow& row)
{
    String name;
    if (IsFlag(row.type))
    {
        name.AssignFormat("%s%s", kCheckboxPrefix, row.key);
    }
    else if (HasRange(row))
    {
        name.AssignFormat("%s%s", kSliderPrefix, row.key);
    }
    else
    {
        return nullptr;
    }
    return screen.GetComp(name.CStr());
}

float SliderPosition(const GameOptionRow& row, double value)
{
    // With a range of 10 to 30, the value 15 stands at 0.25. A value of 40 is held at 1, which
    // ValueOfSlider reads back as 30, so storing the screen brings it into the range.
    return Clamp01((float)((value - row.low) / (row.high - row.low)));
}

double ValueOfSlider(const GameOptionRow& row, UIComp* node)
{
    // Worked out in single precision, as the sliders are.
    return (double)(row.low + (row.high - row.low) * ScreenManager::GetSliderValue(node));
}

void ShowRow(UIComp* node, const GameOptionRow& row, bool defaults)
{
    if (IsFlag(row.type))
    {
        ScreenManager::SetChecked(node, defaults ? MissingFlag(row.option) : FlagValue(row.option));
    }
    else
    {
        ScreenManager::SetSliderValue(
            node, SliderPosition(row, defaults ? MissingNumber(row.option) : NumberValue(row.option)));
    }
}

// Walks the table, not the screen, so the cast needs the GameOption values to run from 0 without
// gaps. The visitor gets a non-null node and a row that is either a flag or a ranged number, which
// is why callers may treat "not a flag" as a slider.
template <typename Visit> void ForEachBoundNode(const Screen& screen, Visit visit)
{
    for (int i = 0; i < GameOptions::Count(); ++i)
    {
        const GameOptionRow& row = GameOptions::Row((GameOption)i);
        if (UIComp* node = NodeOfRow(screen, row))
        {
            visit(node, row);
        }
    }
}
} // namespace

const GameOptionRow* RowOfNode(const char* nodeName)
{
    if (nodeName == nullptr)
    {
        return nullptr;
    }
    if (strncmp(nodeName, kCheckboxPrefix, strlen(kCheckboxPrefix)) == 0)
    {
        const GameOptionRow* row = GameOptions::Find(nodeName + strlen(kCheckboxPrefix));
        // A "checkbox_" name whose key belongs to a Number row is bound to nothing.
        return row != nullptr && IsFlag(row->type) ? row : nullptr;
    }
    if (strncmp(nodeName, kSliderPrefix, strlen(kSliderPrefix)) == 0)
    {
        const GameOptionRow* row = GameOptions::Find(nodeName + strlen(kSliderPrefix));
        return row != nullptr && HasRange(*row) ? row : nullptr;
    }
    return nullptr;
}

bool MissingFlag(GameOption option)
{
    const DeviceTierSettings& tier = DeviceTierSettings::Get();
    switch (option)
    {
    case GameOption::PostProcessing:
        return tier.postProcessing;
    case GameOption::Bloom:
        return tier.bloom;
    case GameOption::Fxaa:
        return tier.fxaa;
    default:
        return GameOptions::MissingFlag(option);
    }
}

double MissingNumber(GameOption option)
{
    switch (option)
    {
    case GameOption::DecayDelay:
        return DeviceTierSettings::Get().decayDefault;
    case GameOption::MaxEnemies:
        return DeviceTierSettings::Get().maxEnemies;
    case GameOption::ParticleDetailLevel:
        return DeviceTierSettings::Get().particleDetailLevel;
    default:
        return GameOptions::MissingNumber(option);
    }
}

bool FlagValue(GameOption option)
{
    // The fallback is worked out on every call, even when a value is stored.
    return GameOptions::Flag(option, MissingFlag(option));
}

double NumberValue(GameOption option)
{
    return GameOptions::Number(option, MissingNumber(option));
}

bool CheckboxValue(const Screen& screen, GameOption option)
{
    const GameOptionRow& row = GameOptions::Row(option);
    UIComp* node = NodeOfRow(screen, row);
    // A Number row may have a node too, its slider; the type test keeps that from being read as a
    // checkbox.
    return node != nullptr && IsFlag(row.type) ? ScreenManager::IsChecked(node) : FlagValue(option);
}

double SliderValue(const Screen& screen, GameOption option)
{
    const GameOptionRow& row = GameOptions::Row(option);
    UIComp* node = NodeOfRow(screen, row);
    return node != nullptr && row.type == OptionType::Number ? ValueOfSlider(row, node) : NumberValue(option);
}

void ShowBoundOptions(const Screen& screen)
{
    ForEachBoundNode(screen, [](UIComp* node, const GameOptionRow& row) { ShowRow(node, row, false); });
}

void ShowBoundDefaults(const Screen& screen)
{
    ForEachBoundNode(screen, [](UIComp* node, const GameOptionRow& row) { ShowRow(node, row, true); });
}

// Rows without a node on this screen keep what they have. After ShowBoundDefaults this turns the
// defaults shown into stored values.
void StoreBoundOptions(const Screen& screen)
{
    ForEachBoundNode(screen,
                     [](UIComp* node, const GameOptionRow& row)
                     {
                         if (IsFlag(row.type))
                         {
                             GameOptions::SetFlag(row.option, ScreenManager::IsChecked(node));
                             return;
                         }
                         GameOptions::SetNumber(row.option, ValueOfSlider(row, node));
                     });
}

bool FlipBoundCheckbox(UIComp* comp)
{
    const GameOptionRow* row = comp != nullptr ? RowOfNode(comp->name.CStr()) : nullptr;
    // RowOfNode also answers for sliders, so the flag test is what turns those away.
    if (row == nullptr || !IsFlag(row->type))
    {
        return false;
    }
    bool on = !ScreenManager::IsChecked(comp);
    ScreenManager::SetChecked(comp, on);
    GameOptions::SetFlag(row->option, on);
    return true;
}
} // namespace optionbinding
