/*
 * Builds a fixed set of menu screens from XML templates and hands the same name table to callers,
 * so a name added to the table is both registered and listed.
 */
#include "screens/menus/TemplateScreens.h"

#include "cv/String.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"

namespace
{
const char* const kNames[] = {"SurvivalNote", "DifficultyInfo",     "Monsterpedia",    "WelcomeTester",
                              "ExitConfirm",  "CharacterSelection", "QuitLevelConfirm"};
} // namespace

const char* const* TemplateScreens_GetNames(int* count)
{
    if (count != nullptr)
    {
        *count = (int)(sizeof(kNames) / sizeof(kNames[0]));
    }
    return kNames;
}

int TemplateScreens_Register()
{
    int made = 0;
    for (const char* name : kNames)
    {
        // A second start-up (tests, a reload) finds them registered already.
        if (Screen::FindScreen(name) != nullptr)
        {
            continue;
        }
        String file = String::Format("ui/%s.xml", name);
        made += GetScreenManager().CreateScreenFromTemplate(name, file.CStr()) != nullptr ? 1 : 0;
    }
    // Counts the screens made by this call: 0 is normal on a repeated start-up, and a failed
    // creation adds nothing.
    return made;
}
