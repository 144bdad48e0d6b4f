// The collection as a player uses it with the mouse: the details beside the grid show the card under the
// pointer, and the Buy button looks enabled exactly when the card shown can be bought, and then buys it.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "ProgramScript.h"
#include "framework/FrameworkApi.h"
#include "framework/screens/Screen.h"
#include "framework/screens/ScreenManager.h"
#include "rules/progress/MetaCrystals.h"
#include "rules/progress/Profile.h"
#include "rules/progress/ProfileManager.h"
#include "ui/UIComp.h"

using programtest::ProgramRun;
using programtest::Script;
using programtest::TopIs;

namespace
{
UIComp* TopComp(const char* name)
{
    Screen* top = GetScreenManager().PeekScreen(0);
    return top != nullptr ? top->GetComp(name) : nullptr;
}

std::string TopText(const char* name)
{
    UIComp* comp = TopComp(name);
    return comp != nullptr ? ScreenManager::GetCompText(comp).CStr() : "";
}

// What the details show with the pointer resting on a card.
struct Shown
{
    int card = -1;
    std::string title;
    bool priceShown = false; // the price line: levels left to buy
    bool affordable = false; // and the balance covers it
    bool buyActive = false;
};
} // namespace

TEST(ProgramCollection, TheDetailsFollowThePointerAndBuyLooksAsItActs)
{
    ProgramRun run;
    Script script(run);
    script.WaitFor("MainMenu");
    script.Do(
        []
        {
            Profile* profile = ProfileManager::Get().GetActiveProfile();
            profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
            profile->SetValue("INFO", "aether_crystals", "value", "1000");
        });
    script.Click("MainMenu", "Play");
    // The world map may open the collection by itself on a first visit; else its button does.
    script.Add(
        [&](int)
        {
            if (TopIs("Collection"))
            {
                return true;
            }
            float x = 0;
            float y = 0;
            if (TopIs("WorldMap") && ProgramRun::FindTopComp("collection", &x, &y))
            {
                run.MouseMove(x, y);
                run.MouseDown(x, y);
                run.MouseUp(x, y);
            }
            return false;
        });
    std::vector<int> cards;
    script.Do(
        [&]
        {
            for (int i = 0; i < 32; ++i)
            {
                char name[32];
                snprintf(name, sizeof(name), "collectible_icon_%d", i);
                float x = 0;
                float y = 0;
                if (ProgramRun::FindTopComp(name, &x, &y))
                {
                    cards.push_back(i);
                }
            }
        });
    std::vector<Shown> shown;
    // Rest the pointer on each card in turn (no button held), last to first.
    script.Add(
        [&](int frame)
        {
            static int restFrom = -1;
            size_t next = shown.size();
            if (next >= cards.size())
            {
                return true;
            }
            int card = cards[cards.size() - 1 - next];
            char name[32];
            snprintf(name, sizeof(name), "collectible_icon_%d", card);
            float x = 0;
            float y = 0;
            if (!ProgramRun::FindTopComp(name, &x, &y))
            {
                return false;
            }
            if (restFrom < 0)
            {
                run.MouseMove(x, y);
                restFrom = frame;
                return false;
            }
            if (frame < restFrom + 10)
            {
                return false;
            }
            restFrom = -1;
            Shown seen;
            seen.card = card;
            seen.title = TopText("item_title");
            UIComp* price = TopComp("item_purchase");
            seen.priceShown = price != nullptr && price->IsVisible();
            seen.affordable = price != nullptr && price->active;
            UIComp* buy = TopComp("button_purchase");
            seen.buyActive = buy != nullptr && buy->active;
            shown.push_back(seen);
            return false;
        });
    int before = -1;
    int after = -1;
    bool buyable = false;
    // Buy the last card that showed a price it can pay, with the Buy button.
    script.Add(
        [&](int frame)
        {
            static int pressedAt = -1;
            static float x = 0;
            static float y = 0;
            if (pressedAt < 0)
            {
                for (const Shown& seen : shown)
                {
                    if (seen.priceShown && seen.affordable)
                    {
                        char name[32];
                        snprintf(name, sizeof(name), "collectible_icon_%d", seen.card);
                        ProgramRun::FindTopComp(name, &x, &y);
                        buyable = true;
                    }
                }
                if (!buyable)
                {
                    return true;
                }
                run.MouseMove(x, y);
                if (!ProgramRun::FindTopComp("button_purchase", &x, &y))
                {
                    return true;
                }
                pressedAt = frame;
                return false;
            }
            if (frame == pressedAt + 10)
            {
                // Onto the Buy button: the card last rested on stays shown.
                UIComp* buy = TopComp("button_purchase");
                buyable = buy != nullptr && buy->active;
                before = MetaCrystals::Get().GetAetherCrystals();
                run.MouseMove(x, y);
                run.MouseDown(x, y);
            }
            if (frame == pressedAt + 13)
            {
                run.MouseUp(x, y);
            }
            if (frame < pressedAt + 20)
            {
                return false;
            }
            after = MetaCrystals::Get().GetAetherCrystals();
            return true;
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 4000), 0);
    ASSERT_TRUE(script.Done()) << "the collection was not reached; clicks: " << script.clicks.size();
    ASSERT_GE(cards.size(), 3u);
    ASSERT_EQ(shown.size(), cards.size());
    for (size_t i = 1; i < shown.size(); ++i)
    {
        SCOPED_TRACE(shown[i].card);
        EXPECT_NE(shown[i].title, shown[i - 1].title) << "the details did not follow the pointer";
    }
    bool anyAffordable = false;
    for (const Shown& seen : shown)
    {
        SCOPED_TRACE(seen.card);
        // A card of unlimited levels shows no price line; the others say whether the balance covers it.
        if (seen.priceShown)
        {
            EXPECT_EQ(seen.buyActive, seen.affordable) << seen.title;
        }
        anyAffordable = anyAffordable || (seen.priceShown && seen.affordable);
    }
    ASSERT_TRUE(anyAffordable) << "no card to buy with 1000 crystals";
    EXPECT_TRUE(buyable) << "Buy looked disabled on a card it can buy";
    EXPECT_LT(after, before) << "Buy did not buy";
}

namespace
{
// The card labels the collection draws, with the text alignment in force at each draw.
std::vector<std::string> s_labels;
float (*s_drawText)(cv_font_t*, const float*, const float*, const char*, ...) = nullptr;
int (*s_getTextAlign)() = nullptr;

float RecordingDrawText(cv_font_t* font, const float* x, const float* y, const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    const std::string t = text;
    if (t == "Found" || t.rfind("Found: ", 0) == 0 || t == "Maxed out" ||
        t.find("crystal_shard.png' scale=0.4|") != std::string::npos)
    {
        const int align = s_getTextAlign != nullptr ? s_getTextAlign() : -1;
        s_labels.push_back(t + ((align >= 0 && (align & 8) != 0) ? " centred" : " not centred"));
    }
    return s_drawText(font, x, y, "%s", text);
}
} // namespace

// The labels under the cards ("Found", "Maxed out", prices) stand centred on their cards from the first
// frame of the first opening after a start, whatever text alignment the screens drawn before left behind.
TEST(ProgramCollection, TheCardLabelsAreCentredOnTheFirstOpening)
{
    ProgramRun run;
    Script script(run);
    script.WaitFor("MainMenu");
    script.Do(
        []
        {
            Profile* profile = ProfileManager::Get().GetActiveProfile();
            profile->SetValue("LEVEL_COMPLETED", "LEVEL_0_0", "completed", "1");
        });
    script.Click("MainMenu", "Play");
    script.Click("WorldMap", "collection");
    cv_graphics_api_t* g = nullptr;
    int frames = 0;
    script.Add(
        [&](int)
        {
            if (g == nullptr)
            {
                cv_api_t* api = Framework_GetEngineApi();
                g = api != nullptr ? api->graphics : nullptr;
                if (g == nullptr || g->DrawText == nullptr)
                {
                    return true;
                }
                s_drawText = g->DrawText;
                s_getTextAlign = g->GetTextAlign;
                g->DrawText = RecordingDrawText;
            }
            if (!TopIs("Collection") && ++frames < 300)
            {
                return false;
            }
            if (++frames < 310 && s_labels.empty())
            {
                return false;
            }
            g->DrawText = s_drawText;
            return true;
        });
    ASSERT_EQ(run.Run([&](int frame) { return script.Step(frame); }, 4000), 0);
    ASSERT_TRUE(script.Done()) << "the collection was not reached; clicks: " << script.clicks.size();
    ASSERT_FALSE(s_labels.empty()) << "no card label was drawn";
    std::string off;
    for (const std::string& label : s_labels)
    {
        if (label.find("not centred") != std::string::npos)
        {
            off += "\n  " + label;
        }
    }
    EXPECT_TRUE(off.empty()) << off;
}
