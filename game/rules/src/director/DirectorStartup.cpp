// The director's preparation at framework start.
#include <cstring>

#include "actors/types/TagRegistry.h"
#include "cv/FeatureManager.h"
#include "framework/EmberlineCore.h"
#include "framework/FrameworkApi.h"
#include "rules/director/DeviceTierSettings.h"
#include "rules/director/GameDirector.h"
#include "ui/input/VirtualControls.h"
#include "rules/progress/MetaGame.h"
#include "rules/progress/MusicManager.h"

namespace
{
// Pairs the exact word a pad may answer with the colour it stands for.
struct NamedColour
{
    const char* name;
    Color colour;
};

// The order also serves as the default: when the pads do not supply four colours, player 0 gets
// blue, then red, green and pink follow.
const NamedColour kColours[4] = {
    {"BLUE", {0.2f, 0.8f, 1.0f, 1.0f}},
    {"RED", {0.85f, 0.2f, 0.2f, 1.0f}},
    {"GREEN", {0.2f, 0.85f, 0.2f, 1.0f}},
    {"PINK", {0.85f, 0.4f, 0.8f, 1.0f}},
};

// Registration order of the tags; new names take the next indices in this order.
const struct
{
    // The position to fill in tagIds, kept separate from the row number, so rows can be ordered
    // for registration without regard to the tag values. A table with too few rows would still
    // compile, with tag 0 and a null name in the rest.
    int tag;
    const char* name;
} kTagRegistration[DIRECTOR_TAG_COUNT] = {
    {TAG_WEAPON_PROJECTILE, "WEAPON_PROJECTILE"},
    {TAG_ABILITY_PROJECTILE, "ABILITY_PROJECTILE"},
    {TAG_USABLE, "USABLE"},
    {TAG_MECH, "MECH"},
    {TAG_PLAYER, "PLAYER"},
    {TAG_MECH_DESTRUCTIBLE, "MECH_DESTRUCTIBLE"},
    {TAG_FLYING, "FLYING"},
    {TAG_LOW_HEIGHT, "LOW_HEIGHT"},
    {TAG_STATUE, "STATUE"},
    {TAG_COLLECTIBLE, "COLLECTIBLE"},
    {TAG_NORMAL, "NORMAL"},
    {TAG_PARTIAL, "PARTIAL"},
    {TAG_FULL, "FULL"},
    {TAG_SELF_DESTRUCT, "SELF_DESTRUCT"},
    {TAG_ONE_HANDED, "ONE_HANDED"},
    {TAG_PLAYER_CLONE, "PLAYER_CLONE"},
    {TAG_WEAPON, "WEAPON"},
    {TAG_POWERUP, "POWERUP"},
    {TAG_CRYSTAL, "CRYSTAL"},
    {TAG_BOSS, "BOSS"},
    {TAG_END_ON_DEATH, "END_ON_DEATH"},
    {TAG_SHOOTER, "SHOOTER"},
    {TAG_SUMMONING_PROTECTION, "SUMMONING_PROTECTION"},
    {TAG_EPIC, "EPIC"},
    {TAG_IMMUNE_TO_IMPULSE, "IMMUNE_TO_IMPULSE"},
};

// Asks the engine extension for one pad, passing the pad number as decimal text. Null means no
// extension is available, and ChoosePlayerColours treats that like an unknown word.
const char* GamepadColourAnswer(int pad)
{
    cv_api_t* api = Framework_GetEngineApi();
    if (api == nullptr || api->CallExtension == nullptr)
    {
        return nullptr;
    }
    char text[16];
    snprintf(text, sizeof(text), "%d", pad);
    return api->CallExtension("GamepadColor", text);
}
} // namespace

// All or nothing: only four recognised answers are kept. If pads 0 to 2 answer and pad 3 does not,
// the count is 3 and all four players get the default colours. A null function leads straight to
// the defaults. Two pads naming the same colour are both accepted.
void GameDirector::ChoosePlayerColours(const char* (*answer)(int pad))
{
    playerColourCount = 0;
    for (int pad = 0; pad < 4 && answer != nullptr; ++pad)
    {
        const char* word = answer(pad);
        for (const NamedColour& known : kColours)
        {
            // The match is exact and case-sensitive. The null test has to come before strcmp.
            if (word != nullptr && strcmp(word, known.name) == 0 && playerColourCount < 4)
            {
                playerColours[playerColourCount++] = known.colour;
                break;
            }
        }
    }
    if (playerColourCount != 4)
    {
        for (int i = 0; i < 4; ++i)
        {
            playerColours[i] = kColours[i].colour;
        }
        playerColourCount = 4;
    }
}

void GameDirector::Initialize()
{
    DeviceTierSettings::Get().Detect();
    // The level-up and use controls pulse to be seen; the profile's options set up the rest.
    GetVirtualControls().Initialize();
    GetVirtualControls().SetControlHighlighted("LEVEL_UP", true);
    GetVirtualControls().SetControlHighlighted("USE", true);
    // Runs after the controls have been initialised, since it resets them and applies the options
    // to them.
    ApplyVirtualControlSettings();
    KeyValueStore& settings = GetEmberlineCore().GetEngineSettings();
    // Sets these switches afresh at every start. Update reads the first two each frame, so turning
    // one off later stops that part from the next frame on.
    settings.SetBoolean("update_game_mode", true);
    settings.SetBoolean("update_supply_manager", true);
    settings.SetBoolean("third_person_mode", false);
    for (const auto& entry : kTagRegistration)
    {
        // The registry either finds the name or registers it, so the id need not equal the row.
        // Code that tests tags has to go through this table and cannot use the TAG constants
        // directly.
        tagIds[entry.tag] = (int32_t)TagRegistry::Global().FindOrRegister(entry.name);
    }
    MusicManager::Get().LoadPlaylist("playlist.xml");
    ChoosePlayerColours(GamepadColourAnswer);
    heroColour = kHeroColour;
    testerVersion = GetFeatureManager().ProductFeatureExists("TESTER_VERSION");
    // Zeroed first, so a hook that is not assigned below is null. The lambdas capture nothing,
    // which lets them serve as plain function pointers, and they fetch the director when called.
    DifficultyDirectorHooks hooks = {};
    hooks.GetNumberOfPlayers = [] { return GameDirector::Get().GetNumberOfPlayers(); };
    hooks.SetupDifficultyPerk = [] { GameDirector::Get().SetupDifficultyPerk(); };
    MetaGame::Get().SetDirectorHooks(hooks);
}
