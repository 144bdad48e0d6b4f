// The game's brain base and the action stack: the stack's push, pop and replace order, the switch and the
// line of sight flag, elite upgrades and perks through messages, auras, lifetimes with the blinking of
// collectibles, the delay before bodies sink, and the difficulty perk of enemies.
#include <gtest/gtest.h>

#include <functional>

#include <string>
#include <vector>

#include "../BrainTestSupport.h"
#include "actors/brains/AIAction.h"
#include "actors/brains/ActorAIBehavioral.h"
#include "actors/types/ActorFlags.h"

using namespace braintest;

namespace
{
// Writes every call into a shared log as "<name>:<call>".
class LoggingAction : public AIAction
{
  public:
    LoggingAction(const char* name, std::vector<std::string>* log) : name(name), log(log) {}
    // The destructor logs as well, so the log must outlive the action. A test that leaves an
    // action on an actor's stack has to clear that stack before its local log goes out of scope.
    ~LoggingAction() override { log->push_back(name + ":delete"); }
    void Update(SOActor*, ActorInput*, float) override
    {
        log->push_back(name + ":update");
        // The hook runs after the update is logged, so whatever it triggers appears later in the
        // log. An action without a hook just logs and stays on the stack.
        if (onUpdate)
        {
            onUpdate(this);
        }
    }
    void OnMessage(SOActor*, const StageMessage& m) override
    {
        log->push_back(name + ":message" + std::to_string(m.command));
    }
    void OnEnter(SOActor*) override { log->push_back(name + ":enter"); }
    void OnExit(SOActor*) override { log->push_back(name + ":exit"); }
    void OnResume(SOActor*) override { log->push_back(name + ":resume"); }

    std::string name;
    std::vector<std::string>* log;
    std::function<void(LoggingAction*)> onUpdate;
};
} // namespace

// Null actors and inputs are enough here, because LoggingAction ignores both. Three hand-overs are
// checked against one log: covering an action, replacing it, and popping the last one.
TEST(AIActionStackTest, PushPopAndReplaceRunInOrder)
{
    std::vector<std::string> log;
    AIActionStack stack;
    // An empty stack must accept both an update and a message. Neither has an action to go to, so
    // the expected log below starts with base:enter.
    stack.Update(nullptr, nullptr, 0.1f); // empty: nothing
    StageMessage message;
    message.command = 5;
    stack.SendMessage(nullptr, message);

    LoggingAction* base = new LoggingAction("base", &log);
    // Push enters the action at once: base:enter is logged before the first update. From here on
    // the stack owns the action and deletes it when it is popped or cleared.
    stack.Push(nullptr, base);
    // The base hands over to a new action while staying below it.
    base->onUpdate = [&](LoggingAction* self)
    {
        self->onUpdate = nullptr;
        LoggingAction* top = new LoggingAction("top", &log);
        top->onUpdate = [](LoggingAction* t) { t->FinishAndPop(); };
        // FinishWith alone puts the new action above this one. The base is neither exited nor
        // deleted, so the count goes to 2.
        self->FinishWith(top);
    };
    stack.Update(nullptr, nullptr, 0.1f);
    ASSERT_EQ(stack.Count(), 2);
    // Only the top action hears a message, so base logs no message5. The top has entered by now
    // but has not been updated, since its first update waits for the next stack update.
    stack.SendMessage(nullptr, message);
    stack.Update(nullptr, nullptr, 0.1f);
    EXPECT_EQ(stack.Count(), 1);
    EXPECT_EQ(stack.Top(), base);
    // On a pop the finished action exits and is deleted before the one below resumes. A resumed
    // action may therefore not rely on the popped one still existing.
    std::vector<std::string> expected = {"base:enter", "base:update", "top:enter",  "top:message5",
                                         "top:update", "top:exit",    "top:delete", "base:resume"};
    EXPECT_EQ(log, expected);

    // Popping and pushing a replacement: the replacement enters, nothing resumes.
    log.clear();
    base->onUpdate = [&](LoggingAction* self)
    {
        self->onUpdate = nullptr;
        self->FinishWith(new LoggingAction("next", &log));
        // Asking for both a next action and a pop makes a replacement. The base exits and is
        // deleted first, then next enters, so the count stays 1 and next is the only action left.
        self->FinishAndPop();
    };
    stack.Update(nullptr, nullptr, 0.1f);
    expected = {"base:update", "base:exit", "base:delete", "next:enter"};
    EXPECT_EQ(log, expected);
    ASSERT_EQ(stack.Count(), 1);

    // Popping the last action leaves the stack empty without a resume.
    log.clear();
    // The cast holds because the one action left is next, which this test created as a
    // LoggingAction.
    static_cast<LoggingAction*>(stack.Top())->onUpdate = [](LoggingAction* t) { t->FinishAndPop(); };
    stack.Update(nullptr, nullptr, 0.1f);
    expected = {"next:update", "next:exit", "next:delete"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(stack.Count(), 0);
}

TEST(AIActionStackTest, ADoneActionIsHandledBeforeItsNextUpdateAndReplacedNextActionsAreFreed)
{
    std::vector<std::string> log;
    AIActionStack stack;
    LoggingAction* base = new LoggingAction("base", &log);
    stack.Push(nullptr, base);
    // Marked done from a message: the next stack update acts on it without updating it first.
    base->FinishWith(new LoggingAction("dropped", &log));
    // The second FinishWith overrides the first. The action named dropped was waiting but never
    // entered, so it is deleted without an enter or an exit in the log. The null leaves base done
    // with nothing to follow it, and so still on the stack.
    base->FinishWith(nullptr);
    stack.Update(nullptr, nullptr, 0.1f);
    std::vector<std::string> expected = {"base:enter", "dropped:delete"};
    EXPECT_EQ(log, expected) << "a replaced next action is deleted and a done action is not updated";
    // The update before this one used up the done mark without logging an update. With the mark
    // gone, base is updated normally again.
    stack.Update(nullptr, nullptr, 0.1f);
    EXPECT_EQ(log.back(), "base:update");

    // Clear deletes without exits.
    log.clear();
    // A direct push also works above an action that is not done: more enters while base stays
    // below it. Clear then deletes from the bottom up, base before more.
    stack.Push(nullptr, new LoggingAction("more", &log));
    stack.Clear();
    EXPECT_EQ(stack.Count(), 0);
    expected = {"more:enter", "base:delete", "more:delete"};
    EXPECT_EQ(log, expected);
}

// The flags add up as bits: CHAMPION is 1, FLAMES is 2, and STATIC with FRENZIER makes 12, so all
// four give 15. Semicolons, commas and spaces separate words, and case matters. In "XCHAMPION
// CHAMPION" the first hit is only part of a word, so the search has to go on to find the second
// and return 1.
TEST(GameActorAIAuraTest, WholeWordsSetTheirBits)
{
    struct Case
    {
        const char* text;
        uint32_t flags;
    } cases[] = {
        {"CHAMPION;FLAMES", 3},
        {"XCHAMPION", 0},
        {"CHAMPIONS", 0},
        {"XCHAMPION CHAMPION", 1},
        {"STATIC,FRENZIER", 12},
        {" FLAMES ", 2},
        {"champion", 0},
        {"", 0},
        {"FRENZIER;STATIC;FLAMES,CHAMPION", 15},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(GameActorAI::ParseAuraFlags(c.text), c.flags) << c.text;
    }
    // A null text counts as no words, just like an empty one.
    EXPECT_EQ(GameActorAI::ParseAuraFlags(nullptr), 0u);
}

class GameActorAITest : public BrainFixture
{
};

TEST_F(GameActorAITest, TheSwitchAndTheLineOfSightFollowTheirWordsAndEveryWordReachesTheStack)
{
    SOActor* hero = Hero(100, 100);
    GameActorAI* brain = GameActorAI::From(hero);
    ASSERT_NE(brain, nullptr);
    // Each actor needs its own brain, because the switch, the sight flag and the action stack are
    // state of one actor. The type's brain must not be the one in use.
    EXPECT_NE(brain, hero->GetActorType()->ai) << "never shared";
    EXPECT_TRUE(brain->enabled);
    EXPECT_FALSE(brain->has_line_of_sight);
    std::vector<std::string> log;
    brain->actionStack.Push(hero, new LoggingAction("a", &log));

    brain->OnMessage(hero, Word(g_commandWords.disable));
    EXPECT_FALSE(brain->enabled);
    // The brain is disabled at this point, yet it still takes the sight flag and still passes the
    // word on to the stack. The count of four log entries below depends on that.
    brain->OnMessage(hero, Word(g_commandWords.line_of_sight_to_target, true));
    EXPECT_TRUE(brain->has_line_of_sight);
    brain->OnMessage(hero, Word(g_commandWords.enable));
    EXPECT_TRUE(brain->enabled);
    StageMessage sink = Word(g_commandWords.death_slide_body_underground);
    // The sinking word carries its own time, and the delay is added to it: 500 + 2000 = 2500.
    sink.time = 500;
    brain->OnMessage(hero, sink);
    EXPECT_EQ(log.size(), 4u) << "enter and three words; the sinking word never reaches the stack";
    EXPECT_EQ(log.back(), "a:message" + std::to_string(g_commandWords.enable));
    EXPECT_EQ(hero->lifeState, ACTOR_LIFE_DYING);
    EXPECT_EQ(hero->properties.dyingTime, 2500) << "the default delay of 2000 ms";

    brain->Reset();
    EXPECT_TRUE(brain->enabled);
    EXPECT_FALSE(brain->has_line_of_sight);
    // The logging action writes into this test's log: it goes first.
    brain->actionStack.Clear();
}

// The option is text and is read as whole milliseconds: "250.9" counts as 250, so 1000 + 250 =
// 1250. Text without a number counts as 0 and not as the default delay, so "soon" leaves 1000.
TEST_F(GameActorAITest, TheProfilesDecayDelayPostponesTheSinking)
{
    struct Case
    {
        const char* value;
        int32_t expected;
    } cases[] = {{"500", 1500}, {"250.9", 1250}, {"soon", 1000}};
    for (const Case& c : cases)
    {
        GameOptions::SetText(GameOption::DecayDelay, c.value);
        SOActor* hero = Hero(100, 100);
        StageMessage sink = Word(g_commandWords.death_slide_body_underground);
        sink.time = 1000;
        hero->ai->OnMessage(hero, sink);
        EXPECT_EQ(hero->properties.dyingTime, c.expected) << c.value;
        EXPECT_EQ(hero->properties.dyingCommand, g_commandWords.death_slide_body_underground);
        // Already dying: the state stays, the time is taken again.
        hero->stateProgress = 0.5f;
        sink.time = 2000;
        hero->ai->OnMessage(hero, sink);
        EXPECT_EQ(hero->stateProgress, 0.5f);
        EXPECT_EQ(hero->properties.dyingTime, c.expected + 1000);
        // The next case makes its hero at the same place, so this one has to go first.
        stage.DeleteStageObject(hero);
    }
}

TEST_F(GameActorAITest, ElitePerksOfTheTypeAreAddedAtSetUpAndLifetimesRunOut)
{
    // The perk must be known before the pickup is made, because the brain looks up the type's
    // elite perks while it is set up. A name that is not found then is skipped without an error.
    rules.AddPerk(2, "TOUGH", "health_increase", 1.0f);
    SOActor* pickup = Make("actors/ai/pickup.xml", 100, 100);
    GameActorAI* brain = GameActorAI::From(pickup);
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->perks.GetNumberOfPerks(), 1) << "TOUGH found, NO_SUCH_PERK skipped";
    EXPECT_TRUE(brain->perks.HasPerk("TOUGH"));
    EXPECT_EQ(pickup->keyValues.GetInteger("time_to_live", 0), 8000);
    EXPECT_EQ(brain->spawn_time, 0);

    ActorInput input;
    // The lifetime is 8000 ms from spawn time 0. At 3000 exactly 5000 are left, which is not yet
    // inside the blinking window. At 3101 there are 4899 left, modulo 200 is 99, so hidden. At
    // 3201 there are 4799 left, modulo 200 is 199, so shown.
    struct Step
    {
        int32_t now;
        bool hidden;
        bool destruct;
    } steps[] = {
        // Visible until 5 s are left, then shown and hidden by turns of 100 ms (hidden while the time left
        // modulo 200 is 99 or less), hidden once the time is over.
        {2999, false, false}, {3000, false, false}, {3050, false, false},
        {3101, true, false},  {3200, true, false},  {3201, false, false},
        {7950, true, false},  {8001, true, true},   {8200, true, true}};
    for (const Step& s : steps)
    {
        // Steps of one millisecond let the clock stop exactly on the wanted time. A coarser step
        // could jump over edges such as 3200 and 3201.
        while ((int32_t)stage.GetTime() < s.now)
        {
            stage.AdvanceClock(0.001f);
        }
        ASSERT_EQ((int32_t)stage.GetTime(), s.now);
        // Emptying the queue makes each step see only its own messages. The steps at 8001 and 8200
        // both expect self_destruct, so the word is sent at each think after the end, not just
        // once.
        pickup->messages.Empty();
        brain->OnThink(pickup, &input, 0.0f, 1.0f);
        EXPECT_EQ(pickup->HasFlags(ACTOR_FLAG_ONLY_VISIBLE_IN_EDITOR), s.hidden) << s.now;
        bool destruct = false;
        for (const StageMessage& m : pickup->messages)
        {
            destruct = destruct || m.command == g_commandWords.self_destruct;
        }
        EXPECT_EQ(destruct, s.destruct) << s.now;
    }

    // Unlimited lives: zero, negative, or the EPIC tag.
    for (int32_t lifetime : {0, -5})
    {
        pickup->keyValues.SetInteger("time_to_live", lifetime);
        pickup->messages.Empty();
        brain->OnThink(pickup, &input, 0.0f, 1.0f);
        EXPECT_EQ(pickup->GetNumberOfQueuedMessages(), 0);
    }
    // A lifetime of 1 ms is long over, so only the EPIC tag can keep the pickup from being told to
    // destroy itself.
    pickup->keyValues.SetInteger("time_to_live", 1);
    pickup->tags.Set(Actors_TagIndex("EPIC"));
    brain->OnThink(pickup, &input, 0.0f, 1.0f);
    EXPECT_EQ(pickup->GetNumberOfQueuedMessages(), 0);
}

// The first argument of AddPerk picks the table a word searches: 0 for add_perk_upgrade, 1 for
// add_powerup_upgrade and 2 for add_elite_upgrade. A perk put in the wrong table would not be
// found.
TEST_F(GameActorAITest, PerkWordsChangeThePerksOfLivingCombatantsOnly)
{
    rules.AddPerk(0, "FAST", "speed_increase", 0.5f);
    PerkDefinition* rush = rules.AddPerk(1, "RUSH", "speed_increase", 1.0f);
    rush->duration = 10.0f;
    rules.AddPerk(2, "CHAMP");
    rules.perks[2]["CHAMP"]->modifiers.SetString("aura", "CHAMPION FLAMES");
    SOActor* monster = Monster(100, 100);
    GameActorAI* brain = GameActorAI::From(monster);
    // The speed is taken before any perk, so the same value serves for the raised speed (0.5 more
    // gives 1.5 times) and for the return to normal at the end.
    float speed = monster->properties.maxMoveSpeed;

    brain->OnMessage(monster, Word(g_commandWords.add_perk_upgrade, true, "FAST"));
    EXPECT_TRUE(brain->perks.HasPerk("FAST"));
    EXPECT_FLOAT_EQ(monster->properties.maxMoveSpeed, speed * 1.5f);
    brain->OnMessage(monster, Word(g_commandWords.add_perk_upgrade, true, "UNKNOWN"));
    EXPECT_EQ(brain->perks.GetNumberOfPerks(), 1);

    StageMessage powerup = Word(g_commandWords.add_powerup_upgrade, false, "RUSH");
    // The amount of a powerup word is the seconds already used. 2.5 moves the start 2500 ms back
    // from now, so 7.5 of the 10 seconds remain. The clock is advanced first so that this start
    // does not fall before zero.
    powerup.amount = 2.5f;
    while (stage.GetTime() < 5000)
    {
        stage.AdvanceClock(0.1f);
    }
    brain->OnMessage(monster, powerup);
    ASSERT_EQ(brain->perks.GetNumberOfPowerups(), 1);
    EXPECT_EQ(brain->perks.GetPowerup(0)->start_ms, (int32_t)stage.GetTime() - 2500);

    brain->OnMessage(monster, Word(g_commandWords.add_elite_upgrade, true, "CHAMP"));
    // The elite perk's aura text "CHAMPION FLAMES" is parsed into 1 + 2 = 3.
    EXPECT_EQ(brain->aura_flags, 3u);

    brain->OnMessage(monster, Word(g_commandWords.remove_perk_upgrade, true, "FAST"));
    EXPECT_FALSE(brain->perks.HasPerk("FAST"));
    brain->OnMessage(monster, Word(g_commandWords.remove_powerups, true));
    EXPECT_EQ(brain->perks.GetNumberOfPowerups(), 0);
    EXPECT_FLOAT_EQ(monster->properties.maxMoveSpeed, speed);

    // Not a combatant: the words are ignored.
    monster->SetFlags(monster->GetFlags() & ~(uint32_t)ACTOR_FLAG_FRIEND_OR_FOE);
    brain->OnMessage(monster, Word(g_commandWords.add_perk_upgrade, true, "FAST"));
    EXPECT_FALSE(brain->perks.HasPerk("FAST"));
}

// The tag and the projectile flag must be set before the game starts, since the start is when the
// brain decides about the perk. Statue and shot are ordinary monsters otherwise, so only these
// marks can make the difference.
TEST_F(GameActorAITest, EnemiesGetOneDifficultyPerkAtGameStartButStatuesAndProjectilesNone)
{
    rules.AddPerk(0, "DIFFICULTY_PERK", "health_increase", 0.0f);
    SOActor* monster = Monster(100, 100);
    SOActor* statue = Monster(200, 100);
    statue->tags.Set(Actors_TagIndex("STATUE"));
    SOActor* shot = Monster(300, 100);
    shot->SetFlags(shot->GetFlags() | ACTOR_FLAG_PROJECTILE);
    SOActor* hero = Hero(100, 300);
    stage.StartGame();
    for (SOActor* actor : {monster, statue, shot, hero})
    {
        // Starting the game only queues the word. The perk is added when the actor's messages are
        // delivered.
        Deliver(actor);
    }
    EXPECT_EQ(GameActorAI::From(monster)->perks.GetNumberOfPerks(), 1);
    EXPECT_TRUE(GameActorAI::From(monster)->perks.HasPerk("DIFFICULTY_PERK"));
    EXPECT_EQ(GameActorAI::From(statue)->perks.GetNumberOfPerks(), 0);
    EXPECT_EQ(GameActorAI::From(shot)->perks.GetNumberOfPerks(), 0);
    EXPECT_EQ(GameActorAI::From(hero)->perks.GetNumberOfPerks(), 0) << "players are no enemies";
    EXPECT_TRUE(monster->IsAwake());
}

TEST_F(GameActorAITest, ThePerksLookupFindsAGameActorsPerks)
{
    SOActor* monster = Monster(100, 100);
    // The lookups must return the brain's own members, not copies, so that a change made through
    // them reaches the actor.
    EXPECT_EQ(Actors_GetPerks(monster), &GameActorAI::From(monster)->perks);
    EXPECT_EQ(Actors_GetActionStack(monster), &GameActorAI::From(monster)->actionStack);
    SOActor* wall = Wall(300, 300);
    EXPECT_EQ(GameActorAI::From(wall), nullptr) << "the null brain is no game brain";
    EXPECT_EQ(Actors_GetPerks(wall), nullptr);
    EXPECT_EQ(Actors_GetActionStack(wall), nullptr);
}
