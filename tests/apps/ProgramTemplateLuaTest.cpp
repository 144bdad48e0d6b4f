// The UI template set's Lua state, made at the screen manager's start: a script run in it reaches the
// program's Lua functions (the feature words the program was started with, the games registry), and the state
// answers the template set as its owner.
#include <gtest/gtest.h>

extern "C"
{
#include <lauxlib.h>
#include <lua.h>
}

#include <cstring>
#include <string>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "scripting/LuaManager.h"
#include "ui/UISet.h"

using programtest::ProgramRun;

namespace
{
// Runs the chunk in the state and answers the string it returns, or the error text.
std::string RunChunk(lua_State* state, const char* chunk)
{
    int top = lua_gettop(state);
    std::string answer;
    if (luaL_loadstring(state, chunk) != 0 || lua_pcall(state, 0, 1, 0) != 0)
    {
        answer =
            std::string("error: ") + (lua_tostring(state, -1) != nullptr ? lua_tostring(state, -1) : "?");
    }
    else
    {
        answer = lua_tostring(state, -1) != nullptr ? lua_tostring(state, -1) : "nil";
    }
    lua_settop(state, top);
    return answer;
}
} // namespace

TEST(ProgramTemplateLua, TheTemplateSetsStateRunsScriptsWithTheProgramsFunctions)
{
    ProgramRun run({"--features", "SMALL_UI"});
    bool atMenu = false;
    void* owner = nullptr;
    void* templates = nullptr;
    bool ownState = false;
    std::string answers[6];
    run.Run(
        [&](int frame)
        {
            programtest::SkipIntro();
            Screen* top = GetScreenManager().PeekScreen(0);
            if (top == nullptr || strcmp(top->GetName(), "MainMenu") != 0 || !ProgramRun::TopScreenReady())
            {
                return frame < 4000;
            }
            atMenu = true;
            ScreenManager& manager = GetScreenManager();
            lua_State* state = static_cast<lua_State*>(manager.templateLuaState);
            if (state == nullptr)
            {
                return false;
            }
            templates = manager.templateSet;
            owner = LuaManager::GetStateUserPointer(state);
            ownState = state != GetLuaManager().GetMainState();
            // Functions the feature manager and the game manager registered, some after the state was made.
            answers[0] = RunChunk(state, "return tostring(FM_ProductFeatureExists('SMALL_UI'))");
            answers[1] = RunChunk(state, "return tostring(FM_ProductFeatureExists('HIDE_COOP'))");
            answers[2] = RunChunk(state, "return type(GetNumberOfGames)");
            answers[3] = RunChunk(state, "return tostring(GetNumberOfGames() >= 1)");
            // Its globals are its own: what a template script sets does not reach the main state.
            answers[4] = RunChunk(state, "templateMark = 'set'; return templateMark");
            answers[5] = RunChunk(GetLuaManager().GetMainState(), "return tostring(templateMark)");
            return false;
        });
    ASSERT_TRUE(atMenu) << "the main menu never came up";
    ASSERT_NE(owner, nullptr) << "the screen manager's start made no Lua state for the templates";
    EXPECT_EQ(owner, templates);
    EXPECT_TRUE(ownState);
    EXPECT_EQ(answers[0], "true");
    EXPECT_EQ(answers[1], "false");
    EXPECT_EQ(answers[2], "function");
    EXPECT_EQ(answers[3], "true");
    EXPECT_EQ(answers[4], "set");
    EXPECT_EQ(answers[5], "nil");
    // The program's end let the state go with its set.
    EXPECT_EQ(GetScreenManager().templateLuaState, nullptr);
}
