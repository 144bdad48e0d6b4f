// The framework's hook table and its copy of the engine's root table.
#include "framework/FrameworkHooks.h"

#include "cv/Core.h"
#include "cv/String.h"
#include "framework/FrameworkApi.h"

namespace
{
// Stays null until Framework_SetEngineApi stores a table. While it is null, Framework_GetEngineApi
// asks CVI_GetApi on each call, so passing null to the setter brings that fallback back.
cv_api_t* s_api = nullptr;
} // namespace

EmberlineHooks& GetEmberlineHooks()
{
    static EmberlineHooks hooks;
    return hooks;
}

void Framework_SetEngineApi(cv_api_t* api)
{
    s_api = api;
}

cv_api_t* Framework_GetEngineApi()
{
    return s_api != nullptr ? s_api : CVI_GetApi();
}

void Framework_SendStatisticEvent(const char* name)
{
    cv_api_t* api = Framework_GetEngineApi();
    // The table, its statistic part and SendEvent are tested in turn, so an event is dropped
    // silently when one of them, or the name, is null.
    cv_statistic_api_t* statistic = api != nullptr ? api->statistic : nullptr;
    if (name != nullptr && statistic != nullptr && statistic->SendEvent != nullptr)
    {
        String text(name);
        statistic->SendEvent(0, 0, &text, nullptr);
    }
}

bool Framework_IsQuitSignalled()
{
    cv_program_t* program = Framework_GetProgram();
    return program != nullptr && program->parameters.quit != 0;
}

bool Framework_IsDeveloperMode()
{
    cv_program_t* program = Framework_GetProgram();
    return program != nullptr && program->parameters.developer_mode != 0;
}
