// A profile held in a map, product features from a word list and living players from a flag list, served
// to the input manager through its hooks; key and axis tables cleared around each test.
#pragma once

#include <map>
#include <set>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "cv/Input.h"
#include "options/GameOptions.h"
#include "ui/UIContext.h"
#include "ui/input/InputManager.h"
#include "ui/input/VirtualControls.h"

// Stands in for the game around the input manager: a test fills profile, features and alive, then
// runs the code that asks for them. The hooks are lambdas that capture nothing, so they reach the
// running fixture through the static self, and one fixture can be live at a time. SetUp points
// self at the test before installing them, and TearDown puts default hooks back before clearing
// it.
class InputFixture : public ::testing::Test
{
  protected:
    using Key = std::tuple<std::string, std::string, std::string>;

    void SetUp() override
    {
        self = this;
        CVI_ResetInputState();
        UI_SetArea(1024, 768, 0, 0, 1024, 768);
        GetVirtualControls().Clear();
        GetVirtualControls().Reset();
        GetVirtualControls().SetInputEnabled(true);
        GetVirtualControls().SetMovableSticks(true);
        ProfileValueHooks& values = Options_ProfileValueHooks();
        // The returned text belongs to the map entry, so it is good only until that entry is
        // overwritten or erased. None of the three names may be null, as each becomes a
        // std::string.
        values.getProfileValue = [](const char* a, const char* n, const char* k) -> const char*
        {
            auto it = self->profile.find(Key(a, n, k));
            return it != self->profile.end() ? it->second.c_str() : nullptr;
        };
        values.setProfileValue = [](const char* a, const char* n, const char* k, const char* v)
        { self->profile[Key(a, n, k)] = v; };
        InputHooks hooks;
        hooks.removeProfileNode = [](const char* a, const char* n)
        {
            // erase returns the following entry, so the iterator is advanced by hand only when
            // nothing was removed. Every key k under the pair (a, n) goes.
            for (auto it = self->profile.begin(); it != self->profile.end();)
            {
                it = std::get<0>(it->first) == a && std::get<1>(it->first) == n ? self->profile.erase(it)
                                                                                : std::next(it);
            }
        };
        hooks.productFeatureExists = [](const char* word) { return self->features.count(word) > 0; };
        hooks.isPlayerAlive = [](int32_t player) { return self->alive.count(player) > 0; };
        hooks.callExtension = [](const char* name, const char*) -> const char*
        {
            // Keeps the name alone; the second argument is dropped and the caller gets null.
            self->extensionCalls.push_back(name);
            return nullptr;
        };
        // Assigning the whole struct also puts hooks not set above back to their defaults.
        Input_Hooks() = hooks;
    }
    void TearDown() override
    {
        Input_Hooks() = InputHooks();
        Options_ProfileValueHooks() = ProfileValueHooks();
        GetVirtualControls().Clear();
        VirtualControls_SetClock(nullptr);
        CVI_ResetInputState();
        self = nullptr;
    }

    const char* Value(const char* a, const char* n, const char* k) const
    {
        auto it = profile.find(Key(a, n, k));
        return it != profile.end() ? it->second.c_str() : nullptr;
    }
    static void Hold(int code, bool down = true) { CV_Core_SetKeyState(code, down ? CV_KEY_DOWN : 0); }

    std::map<Key, std::string> profile;
    std::set<std::string> features;
    std::set<int> alive;
    std::vector<std::string> extensionCalls;
    static inline InputFixture* self = nullptr;
};
