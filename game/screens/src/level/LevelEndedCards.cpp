// The card base with its fade, and the two cards that fill progress bars: monster trophies and quests.
#include "screens/level/LevelEndedCards.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "LevelEndedClones.h"
#include "LevelEndedSupport.h"
#include "cv/DataManager.h"
#include "framework/screens/ScreenManager.h"
#include "rules/director/GameDirector.h"
#include "rules/progress/MetaGame.h"
#include "screens/level/ScreenLevelEnded.h"
#include "ui/UICompImage.h"
#include "cv/UnsetHook.h"

using namespace levelended;

namespace
{
constexpr float kHalfPi = 1.57079632679f;

// Quarter sine: quick at first, flat at the end. Input is clamped, so a timer running on past 1
// holds the result at its end value.
float Ease(float t)
{
    return sinf(Clamp01(t) * kHalfPi);
}

// Kill level reached with a given number of kills. The trophy code compares this value before and
// after the level to see whether a trophy was earned.
int L(const char* monster, int kills)
{
    return GameDirector::GetKillLevelForCount(monster, kills);
}

// Kills needed for a given level; two neighbouring levels give the two ends of a trophy bar.
int R(const char* monster, int level)
{
    return GameDirector::GetKillLevelRequirement(monster, level);
}

const char* MonsterpediaValue(const char* monster, const char* node)
{
    return DataManager::GetFrameworkInstance()->GetValue("monsterpedia.xml", monster, node, "value");
}

// Finds a per-entry component by its index. The format must hold exactly one integer placeholder,
// and a null screen gives null.
UIComp* Numbered(ScreenLevelEnded* screen, const char* format, int index)
{
    if (screen == nullptr)
    {
        return nullptr;
    }
    String name = String::Format(format, index);
    return screen->GetComp(name.CStr());
}

// Sets the slider and its text; true when the slider moved.
bool SetSlider(UIComp* slider, UIComp* text, float value, const char* caption)
{
    // Movement is judged from the values read back before and after, so a request that leaves the
    // slider where it was does not count and causes no tick sound.
    float before = ScreenManager::GetSliderValue(slider);
    ScreenManager::SetSliderValue(slider, value);
    SetText(text, caption);
    return fabsf(ScreenManager::GetSliderValue(slider) - before) > 0.000001f;
}

void RewardBurst(UIComp* emitter)
{
    if (emitter == nullptr)
    {
        return;
    }
    LevelEndedServices& services = LevelEnded_Services();
    // The effect hook is optional; without it the emitter is still made visible.
    if (CV_HookSet(services.SpawnEffect, "LevelEndedServices.SpawnEffect"))
    {
        services.SpawnEffect(emitter);
    }
    ScreenManager::SetCompVisible(emitter, true);
}
} // namespace

// ---------------------------------------------------------------------------------------------------------

void BaseDisplay::Reset()
{
    alpha = 0.0f;
    fadeInSpeed = 5.0f;
    fadeOutSpeed = 8.0f;
    shown = false;
    finished = false;
    built = false;
    closing = false;
}

// Runs the fade and tells the caller whether the card is more than half opaque, which the derived
// cards use to start their timers. Fading in takes priority: closing has no effect on alpha until
// the card has been fully shown once. At the speeds set in Reset, fading in takes 0.2 of dt's unit
// and fading out 0.125.
bool BaseDisplay::UpdateFade(float dt)
{
    if (!shown)
    {
        alpha += fadeInSpeed * dt;
        if (alpha >= 1.0f)
        {
            shown = true;
        }
        alpha = Clamp01(alpha);
    }
    else if (closing && alpha > 0.0f)
    {
        alpha = Clamp01(alpha - fadeOutSpeed * dt);
        if (alpha <= 0.0f)
        {
            // Set only when a closing card has faded out completely, so closing marks the start of
            // the exit and finished its end.
            finished = true;
        }
    }
    return alpha > 0.5f;
}

void BaseDisplay::Update(float dt)
{
    UpdateFade(dt);
}

// Limits the scroll sound to one per 100 ms however many bars move. The caller owns lastTick, so
// each card keeps its own pace.
void BaseDisplay::TickSound(bool moved, uint32_t* lastTick)
{
    if (!moved)
    {
        return;
    }
    uint32_t now = GetTimeMs();
    // Unsigned subtraction keeps the interval right even when the millisecond counter wraps round.
    if (now - *lastTick > 100)
    {
        *lastTick = now;
        PlaySound("sfx/scroll-bar");
    }
}

// ---------------------------------------------------------------------------------------------------------

TrophyDisplay::TrophyDisplay()
{
    priority = 10;
    for (const MonsterKillTally& tally : GameDirector::Get().GetMonsterKillTally())
    {
        const char* monster = tally.monsterType.CStr();
        if (tally.killsThisLevel > 0)
        {
            Entry entry;
            entry.position = tally.position;
            entry.monsterType = tally.monsterType;
            entry.killsBefore = tally.killsBefore;
            entry.killsThisLevel = tally.killsThisLevel;
            entry.killLevel = tally.killLevel;
            entries.Add(entry);
        }
        // One step for the final bar plus one for each level gained: going from level 2 to level 4
        // gives 3. The largest value over all monsters decides how long the card runs.
        int steps = L(monster, tally.killsBefore + tally.killsThisLevel) - L(monster, tally.killsBefore) + 1;
        stepCount = steps > stepCount ? steps : stepCount;
    }
}

// The timer runs at twice dt and waits until the card is more than half faded in, so bars do not
// fill while it is still hard to see.
void TrophyDisplay::Update(float dt)
{
    if (UpdateFade(dt))
    {
        timer += 2.0f * dt;
    }
}

void TrophyDisplay::Build(ScreenLevelEnded* screen)
{
    // Set before the lookups, so a screen lacking the needed components is not searched again on
    // each update. The sliders are then not found and UpdateScreenComponents skips those entries.
    built = true;
    CloneSet set(screen, "trophy_");
    UIComp* image = set.Prototype("image");
    UIComp* desc = set.Prototype("desc");
    UIComp* marker = set.Prototype("marker");
    UIComp* aligner = screen->GetComp("trophy_aligner");
    if (image == nullptr || desc == nullptr || marker == nullptr || aligner == nullptr)
    {
        return;
    }
    // The prototypes are only templates for the numbered clones, so they are hidden themselves.
    for (const char* name : {"marker", "frame", "image", "desc", "name", "reward", "reward_shader",
                             "slider_shader", "slider_text", "slider", "emitter"})
    {
        ScreenManager::SetCompVisible(set.Prototype(name), false);
    }
    int count = entries.Count();
    for (int i = 0; i < count; ++i)
    {
        const Entry& entry = entries[i];
        const char* monster = entry.monsterType.CStr();
        int stored = GameDirector::GetKillLevel(monster);
        UIComp* group = set.Group(i, marker, aligner, count);
        if (group != nullptr)
        {
            // The table is indexed by count - 1 and its last used entry serves 8 or more. Inside
            // the loop count is at least 1, so the index cannot go below 0.
            group->scale = levelended::kTrophyScales[(count < 8 ? count : 8) - 1];
        }
        UIComp* frame = set.Make("frame", i, "NINEPATCH", "QuillonNinePatchSimple", group);
        UIComp* icon = set.Make("image", i, "IMAGE", "DefaultImage", frame);
        // The cast below is valid only for an image component, so the type is checked first.
        if (icon != nullptr && icon->type == UICOMP_IMAGE)
        {
            static_cast<UICompImage*>(icon)->SetBitmap(MonsterpediaValue(monster, "icon"));
        }
        SetText(set.Make("name", i, "TEXTBOX", "DefaultTextbox", group),
                Translate(MonsterpediaValue(monster, "title")));
        UIComp* slider = set.Make("slider", i, "SLIDER", "DefaultSlider", group);
        set.MakeImage("slider_shader", i, slider);
        set.Make("slider_text", i, "TEXTBOX", nullptr, slider);
        UIComp* rewardShader = set.MakeImage("reward_shader", i, slider);
        // The reward and the description stay hidden until Advance reveals them with their new
        // text.
        ScreenManager::SetCompVisible(rewardShader, false);
        UIComp* reward = set.Make("reward", i, "TEXTBOX", nullptr, rewardShader);
        SetText(reward, CrystalText(stored, false).CStr());
        set.Make("emitter", i, "EMITTER", "DefaultEmitter", reward);
        // Under the slider, in the card's small type: over the name it would overprint it.
        UIComp* description = set.Make("desc", i, "TEXTBOX", "SmallText", group);
        // The bonus is 10 for each stored kill level, so level 3 shows 30.
        String bonus = String::Format(screen->GetFormat(ScreenLevelEnded::TEXT_DAMAGE_BONUS), 10 * stored);
        SetText(description, bonus.CStr());
        ScreenManager::SetCompVisible(description, false);
        if (group != nullptr)
        {
            group->UpdateLayout();
        }
    }
    // An empty card takes one row, since count - 1 would index before the table.
    SetFloatProperty(aligner, "aligner.fixed_num_rows",
                     (float)(count == 0 ? 1 : levelended::kTrophyRows[(count < 8 ? count : 8) - 1]));
    aligner->UpdateLayout();
}

// Builds the clones on the first call, then moves each bar and caption to the point given by timer
// and step. It also remembers the screen as owner, which Advance needs to reach the clones and to
// add crystals.
void TrophyDisplay::UpdateScreenComponents(ScreenLevelEnded* screen)
{
    if (screen == nullptr)
    {
        return;
    }
    owner = screen;
    if (!built)
    {
        Build(screen);
    }
    UIComp* area = screen->GetComp("trophy_parent");
    // The area's alpha follows the fade only during the first step; after that just the animated
    // visibility call at the end acts on it.
    if (step == 0)
    {
        FadeArea(area, alpha);
    }
    bool moved = false;
    for (int i = 0; i < entries.Count(); ++i)
    {
        UIComp* slider = Numbered(screen, "trophy_slider_%d", i);
        UIComp* text = Numbered(screen, "trophy_slider_text_%d", i);
        if (slider == nullptr || text == nullptr)
        {
            continue;
        }
        const Entry& entry = entries[i];
        const char* monster = entry.monsterType.CStr();
        int total = entry.killsBefore + entry.killsThisLevel;
        int b = L(monster, entry.killsBefore);
        int a = L(monster, total);
        int lo = R(monster, b);
        int hi = R(monster, b + 1);
        int span = hi - lo;
        // Without a positive distance between the two levels there is nothing to divide by, so the
        // bar is left as it is.
        if (span <= 0)
        {
            continue;
        }
        int start = entry.killsBefore - lo;
        // The bar stops at full when the kills pass the next level. With limits 10 and 20 and 12
        // kills before, a total of 17 runs from 2/10 to 7/10, while a total of 25 runs to 10/10.
        int target = hi < total ? span : total - lo;
        float e = Ease(step > a - entry.killLevel ? 1.0f : timer);
        String caption = String::Format("%.0f/%d", (double)(start + e * (float)(target - start)), span);
        float from = (float)start / (float)span;
        float value = from + e * ((float)target / (float)span - from);
        // SetSlider must come first in the expression; the other way round, one moved bar would
        // short-circuit the calls for the rest.
        moved = SetSlider(slider, text, value, caption.CStr()) || moved;
    }
    TickSound(moved, &lastTick);
    // Leaves a pause after the bars stop at timer 1. This automatic call ends once step reaches
    // stepCount, so closing the card takes a further call to Advance.
    if (timer > 1.5f && step < stepCount)
    {
        Advance();
    }
    ScreenManager::SetCompVisibleWithAnimation(area, !closing);
}

// While steps remain, restarts the timer and pays out monsters that gained a level. Once they are
// used up, it starts the fade-out and stores the totals instead.
void TrophyDisplay::Advance()
{
    if (step >= stepCount)
    {
        closing = true;
        StoreKillTotals();
        return;
    }
    timer = 0.0f;
    step++;
    for (int i = 0; i < entries.Count(); ++i)
    {
        Entry& entry = entries[i];
        const char* monster = entry.monsterType.CStr();
        int total = entry.killsBefore + entry.killsThisLevel;
        int n = L(monster, total);
        // No level was gained since the last rebase, so there is no reward for this monster.
        if (L(monster, entry.killsBefore) == n)
        {
            continue;
        }
        RewardBurst(Numbered(owner, "trophy_emitter_%d", i));
        ScreenManager::SetCompVisibleWithAnimation(Numbered(owner, "trophy_reward_shader_%d", i), true);
        SetText(Numbered(owner, "trophy_reward_%d", i), CrystalText(n, true).CStr());
        if (owner != nullptr)
        {
            owner->AddCrystals(n);
            UIComp* desc = Numbered(owner, "trophy_desc_%d", i);
            ScreenManager::SetCompVisibleWithAnimation(desc, true);
            String damage = String::Format(owner->GetFormat(ScreenLevelEnded::TEXT_DAMAGE_PLUS), 10 * n);
            SetText(desc, damage.CStr());
        }
        int threshold = R(monster, n);
        // Moves the start of the bar to the level just reached while keeping the sum. With a
        // threshold of 50, 40 + 23 kills become 50 + 13. The next step then fills the bar from
        // there, and StoreKillTotals still finds the full 63.
        entry.killsThisLevel = total - threshold;
        entry.killsBefore = threshold;
        ChangeCrystals(n, true);
        String event = String::Format("MonsterTrophy:%s:level_%d", monster, n);
        LogPlayEvent(event.CStr());
        const char* keys[] = {"Level", "MonsterType"};
        int values[] = {n, entry.position};
        SendAnalytics("MonsterTrophy", keys, values, 2);
    }
}

// Writes the level and total of each monster killed in this level to the profile. Advance can be
// called again while the card is closing, so the flag keeps this to a single write.
void TrophyDisplay::StoreKillTotals()
{
    if (totalsStored)
    {
        return;
    }
    totalsStored = true;
    for (const Entry& entry : entries)
    {
        const char* monster = entry.monsterType.CStr();
        int total = entry.killsBefore + entry.killsThisLevel;
        String level = String::Format("%d", L(monster, total));
        String kills = String::Format("%d", total);
        SetProfileValue("KILLCOUNT", monster, "kill_level", level.CStr());
        SetProfileValue("KILLCOUNT", monster, "kills", kills.CStr());
    }
}

// ---------------------------------------------------------------------------------------------------------

QuestsDisplay::QuestsDisplay()
{
    priority = 5;
    LevelEndedServices& services = LevelEnded_Services();
    // Both hooks are needed to list quests; if either is unset the card stays without entries.
    if (!CV_HookSet(services.GetNumberOfQuests, "LevelEndedServices.GetNumberOfQuests") ||
        !CV_HookSet(services.GetQuest, "LevelEndedServices.GetQuest"))
    {
        return;
    }
    int count = services.GetNumberOfQuests();
    for (int i = 0; i < count; ++i)
    {
        LevelEndedQuest quest;
        if (!services.GetQuest(i, &quest))
        {
            continue;
        }
        // Progress is capped at the target before comparing. Going from 12 to 15 with a target of
        // 10 counts as no change, so such a quest is listed only if it is marked completed.
        int before = quest.progressAtStart < quest.target ? quest.progressAtStart : quest.target;
        int now = quest.progress < quest.target ? quest.progress : quest.target;
        if (before < now || quest.completed)
        {
            quests.Add(quest);
        }
    }
}

void QuestsDisplay::Update(float dt)
{
    if (UpdateFade(dt))
    {
        timer += 2.0f * dt;
    }
}

// A quest without a definition has no difficulty to look up and is worth 0.
static int QuestReward(const LevelEndedQuest& quest)
{
    return quest.hasDefinition ? MetaGame::Get().GetMissionRewardForDifficulty(quest.reward) : 0;
}

void QuestsDisplay::Build(ScreenLevelEnded* screen)
{
    built = true;
    CloneSet set(screen, "quests_");
    UIComp* image = set.Prototype("image");
    UIComp* marker = set.Prototype("marker");
    UIComp* aligner = screen->GetComp("quests_aligner");
    if (image == nullptr || marker == nullptr || aligner == nullptr)
    {
        return;
    }
    for (const char* name : {"marker", "frame", "image", "name", "reward", "reward_shader", "slider_text",
                             "slider_shader", "slider", "emitter"})
    {
        ScreenManager::SetCompVisible(set.Prototype(name), false);
    }
    int count = quests.Count();
    for (int i = 0; i < count; ++i)
    {
        const LevelEndedQuest& quest = quests[i];
        UIComp* group = set.Group(i, marker, aligner, count > 6 ? 9 : count);
        if (group != nullptr)
        {
            // The quest cards share the trophy cards' aligner size, so they take their rows and scales.
            group->scale = levelended::kTrophyScales[(count < 8 ? count : 8) - 1];
        }
        UIComp* frame = set.Make("frame", i, "NINEPATCH", "QuillonNinePatchSimple", group);
        UIComp* icon = set.Make("image", i, "IMAGE", "DefaultImage", frame);
        if (icon != nullptr && icon->type == UICOMP_IMAGE && quest.hasDefinition)
        {
            static_cast<UICompImage*>(icon)->SetBitmap(quest.icon.CStr());
        }
        SetText(set.Make("name", i, "TEXTBOX", "DefaultTextbox", group),
                quest.hasDefinition ? Translate(quest.name.CStr()) : "");
        UIComp* slider = set.Make("slider", i, "SLIDER", "DefaultSlider", group);
        // Starts full. UpdateScreenComponents overwrites this for quests with a positive target,
        // and the rest keep the full bar.
        ScreenManager::SetSliderValue(slider, 1.0f);
        set.MakeImage("slider_shader", i, slider);
        set.Make("slider_text", i, "TEXTBOX", nullptr, slider);
        UIComp* rewardShader = set.MakeImage("reward_shader", i, slider);
        ScreenManager::SetCompVisible(rewardShader, false);
        UIComp* reward = set.Make("reward", i, "TEXTBOX", nullptr, rewardShader);
        SetText(reward, CrystalText(QuestReward(quest), false).CStr());
        set.Make("emitter", i, "EMITTER", "DefaultEmitter", reward);
        if (group != nullptr)
        {
            group->UpdateLayout();
        }
    }
    SetFloatProperty(aligner, "aligner.fixed_num_rows",
                     (float)(count == 0 ? 1 : levelended::kTrophyRows[(count < 8 ? count : 8) - 1]));
    aligner->UpdateLayout();
}

void QuestsDisplay::UpdateScreenComponents(ScreenLevelEnded* screen)
{
    if (screen == nullptr)
    {
        return;
    }
    owner = screen;
    if (!built)
    {
        Build(screen);
    }
    UIComp* area = screen->GetComp("quests_parent");
    FadeArea(area, alpha);
    bool moved = false;
    // The caption counts linearly while the bar is eased. From 2 to 6 of 10 at timer 0.5, the text
    // shows 4 while the bar already stands at about 0.48.
    float g = Clamp01(timer);
    float e = Ease(timer);
    for (int i = 0; i < quests.Count(); ++i)
    {
        UIComp* slider = Numbered(screen, "quests_slider_%d", i);
        UIComp* text = Numbered(screen, "quests_slider_text_%d", i);
        const LevelEndedQuest& quest = quests[i];
        // A target of zero or less cannot be divided by, so such a quest is skipped.
        if (slider == nullptr || text == nullptr || quest.target <= 0)
        {
            continue;
        }
        int s = quest.progressAtStart < quest.target ? quest.progressAtStart : quest.target;
        int p = quest.progress < quest.target ? quest.progress : quest.target;
        int shown = (int)((float)s + (float)(p - s) * g);
        const char* format = Translate(quest.textId.CStr());
        // The format comes from translated text, so it is used only if it takes two integers;
        // otherwise the text id itself is shown.
        String caption = FormatMatches(format, "dd", true) ? String::Format(format, shown, quest.target)
                                                           : String(quest.textId.CStr());
        float from = (float)s / (float)quest.target;
        float value = from + e * ((float)p / (float)quest.target - from);
        moved = SetSlider(slider, text, value, caption.CStr()) || moved;
    }
    TickSound(moved, &lastTick);
    // Pays out by itself once the filled bars have stood for a moment. The rewarded flag keeps
    // this from calling Advance again and closing the card at once.
    if (timer > 1.5f && !rewarded)
    {
        Advance();
    }
    ScreenManager::SetCompVisibleWithAnimation(area, !closing);
}

// Works in two calls: the first that comes after the bars are full pays the rewards, and the next
// one closes the card.
void QuestsDisplay::Advance()
{
    if (rewarded)
    {
        closing = true;
        return;
    }
    // Calls that arrive while the bars are still filling are ignored, so rewards do not appear
    // before their bar is full.
    if (timer < 1.0f)
    {
        return;
    }
    rewarded = true;
    LevelEndedServices& services = LevelEnded_Services();
    for (int i = 0; i < quests.Count(); ++i)
    {
        const LevelEndedQuest& quest = quests[i];
        // The list also holds quests that merely advanced in this level; those show their bar but
        // earn nothing yet.
        if (quest.progress < quest.target)
        {
            continue;
        }
        RewardBurst(Numbered(owner, "quests_emitter_%d", i));
        int reward = QuestReward(quest);
        SetText(Numbered(owner, "quests_reward_%d", i), CrystalText(reward, true).CStr());
        ScreenManager::SetCompVisibleWithAnimation(Numbered(owner, "quests_reward_shader_%d", i), true);
        if (owner != nullptr)
        {
            owner->AddCrystals(reward);
        }
        String event = String::Format("Quest:Completed:%s", quest.id.CStr());
        LogPlayEvent(event.CStr());
        // The reward is shown and added even without this hook; only the report of the completed
        // quest is left out.
        if (CV_HookSet(services.CompleteQuest, "LevelEndedServices.CompleteQuest"))
        {
            services.CompleteQuest(quest.id.CStr());
        }
    }
}
