// Input settings from a profile: arbitrary bytes split into the values of the "KEYS" and "!INFO" nodes,
// loaded by the input manager, queried, rebound with codes taken from the bytes and saved back.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "options/GameOptions.h"
#include "ui/input/InputManager.h"

namespace
{
// Keeps an in-memory profile that the option hooks read and write, so the input manager loads and
// saves without a real one. Each input refills the map, sets up two players, queries them, rebinds
// keys, then saves and loads again through the same hooks. The hooks are put back to their
// defaults at the end.
std::map<std::string, std::string> s_profile;

std::string Key(const char* array, const char* node, const char* key)
{
    return std::string(array) + "/" + node + "/" + key;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ProfileValueHooks& profileValues = Options_ProfileValueHooks();
    profileValues.getProfileValue = [](const char* a, const char* n, const char* k) -> const char*
    {
        auto it = s_profile.find(Key(a, n, k));
        // The pointer refers to the string inside the map, so it holds until that entry is changed
        // or erased.
        return it != s_profile.end() ? it->second.c_str() : nullptr;
    };
    profileValues.setProfileValue = [](const char* a, const char* n, const char* k, const char* v)
    { s_profile[Key(a, n, k)] = v; };
    InputHooks hooks;
    hooks.productFeatureExists = [](const char*) { return false; };
    hooks.isPlayerAlive = [](int32_t) { return true; };
    hooks.callExtension = [](const char*, const char*) -> const char* { return nullptr; };
    Input_Hooks() = hooks;

    s_profile.clear();
    // Starts with one empty string, so even an empty input leaves a value and the modulo in take
    // never divides by zero.
    std::vector<std::string> values(1);
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == '\n')
        {
            values.emplace_back();
        }
        else if (data[i] != 0)
        {
            values.back() += (char)data[i];
        }
    }
    size_t next = 0;
    // Values are reused in turn when they run out: with two, the third setting gets the first one
    // again.
    auto take = [&]() -> const std::string& { return values[next++ % values.size()]; };
    s_profile[Key("KEYS", "deadzone", "value")] = take();
    s_profile[Key("KEYS", "button_scale", "value")] = take();
    s_profile[Key("!INFO", "gamepad_vibra", "value")] = take();
    for (int action = 0; action < INPUT_ACTION_COUNT; ++action)
    {
        for (int kind = 0; kind < kInputKindCount; ++kind)
        {
            s_profile[Key("KEYS", InputActionNames[action], InputSchemeNames[kind])] = take();
        }
    }

    InputManager input;
    input.SetupPlayers(2);
    input.ResetPlayerSources(0);
    input.AssignPlayerSources(1, 1, 1, 0, 0);
    // Players -1 and 2 lie outside the two set up, and the action loop likewise steps one past
    // each end.
    for (int player = -1; player < 3; ++player)
    {
        for (int action = -1; action <= INPUT_ACTION_COUNT; ++action)
        {
            input.IsActionPressed(player, action);
            input.GetActionPrompt(player, action);
        }
        float x, y;
        bool valid;
        input.GetMoveDirection(player, &x, &y);
        input.GetAimDirection(player, &valid, &x, &y);
        input.GetMouseAimPoint(player, &valid, &x, &y);
    }
    for (size_t i = 0; i + 4 <= size && i < 64; i += 4)
    {
        // Low byte first: 0x41 then 0x01 gives 321. At most 16 groups of four bytes are used.
        int code = (int)(data[i] | (data[i + 1] << 8));
        input.BindKeyToAction(data[i + 2] % 4, data[i + 3] % 18, code);
        input.GetKeyPrompt(code);
        input.GetKeyPrompt(-code);
    }
    input.Vibrate(4, 1, 0.5f, 0.1f);
    input.UpdateVibration(0.05f);
    input.UpdateVibration(0.1f);
    input.SaveSettings();
    input.LoadSettings();
    Input_Hooks() = InputHooks();
    Options_ProfileValueHooks() = ProfileValueHooks();
    return 0;
}
