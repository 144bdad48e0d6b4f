// The option screens' nodes bound to the options table by name: a node "checkbox_<key>" shows and writes
// the Flag row of that key, a node "slider_<key>" the Number row (the slider's ends are the row's range).
// A stored toggle is then its table row and its node.
#pragma once

#include "options/GameOptions.h"

class Screen;
class UIComp;

namespace optionbinding
{
// The row a node stands for ("checkbox_screen_shake": screen_shake); null for a node bound to none.
const GameOptionRow* RowOfNode(const char* nodeName);

// What a missing value of the row means: its own, or the device tier's where the row leaves it open.
bool MissingFlag(GameOption option);
double MissingNumber(GameOption option);

// A flag or number as stored, the missing value read as above.
bool FlagValue(GameOption option);
double NumberValue(GameOption option);

// What a row's node on the screen shows (a checkbox's state, the value a slider stands for), stored or
// not; without the node, the row's value.
bool CheckboxValue(const Screen& screen, GameOption option);
double SliderValue(const Screen& screen, GameOption option);

// Every bound node of the screen shows its row's stored value.
void ShowBoundOptions(const Screen& screen);
// Every bound node of the screen shows its row's missing value (the Defaults button); nothing is stored.
void ShowBoundDefaults(const Screen& screen);
// Every bound node of the screen writes its value into its row.
void StoreBoundOptions(const Screen& screen);
// A click on a bound checkbox turns it over and stores it; false (nothing done) for other nodes.
bool FlipBoundCheckbox(UIComp* comp);
} // namespace optionbinding
