// The game script API through scripts on a small stage with stand-in actors: damage and kills, queries by
// friend group, sector, id and tag, actor creation with and without a type or an owner, clones, emitters and
// the actor state functions, with the bad-argument messages of each.
#include <string>

#include "StageApiTestSupport.h"
#include "actors/behaviors/ExplosionManager.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "framework/EmberlineCore.h"
#include "scripting/GameScriptAPI.h"
#include "framework/EmberlineListener.h"
#include "world/SOLight.h"
#include "world/SOParticleEmitter.h"

using namespace scripttest;

namespace
{
class GameScriptAPITest : public StageApiFixture
{
  protected:
    void SetUp() override
    {
        StageApiFixture::SetUp();
        // Eval hands back text, so arrays need a readable form: three coordinates become
        // "[10,20,0]", an empty array "[]" and null "null". Keeping the last two apart matters,
        // since several queries answer one or the other. The index decides the comma, so there is
        // none before element 0.
        Run("function J(a) { if (a == null) return \"null\"; local s = \"\";"
            " foreach (i, x in a) s += (i ? \",\" : \"\") + x; return \"[\" + s + \"]\"; }");
    }

    // Sets a script global to the actor's handle.
    void Name(const char* global, const StageObject* object)
    {
        // The object must already exist. The slot operator creates the global or overwrites it,
        // and the number stays in it after the actor dies, so a test can still ask about a dead
        // actor.
        Run(std::string(global) + " <- " + HandleOf(object) + ";");
    }

    // Old reports are dropped first, so only this snippet counts. The number of reports is
    // asserted before the first is read, which also keeps an empty list from being indexed.
    void ExpectOneReport(const std::string& code, const char* text)
    {
        ClearCaptured();
        Run(code);
        ASSERT_EQ(Reports().size(), 1u) << code << "\n" << AllReports();
        EXPECT_EQ(Reports()[0], std::make_pair(1, std::string(text))) << code;
    }
};

TEST(GameScriptDamageTypes, NamesAndLookups)
{
    // The lookup is case-sensitive and falls back to 0: "FIRE" gives 4 while "fire", an empty text
    // and an unknown name all give 0. A result of 0 therefore does not tell NONE from a misspelt
    // name.
    struct Case
    {
        const char* name;
        int type;
    } cases[] = {{"NONE", 0},           {"FIRE", 4}, {"fire", 0}, {"DASH", 8},
                 {"SELF_DESTRUCT", 10}, {"", 0},     {"X", 0}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GameScript_DamageTypeFromString(c.name), c.type) << c.name;
    }
    EXPECT_EQ(GameScript_DamageTypeFromString(nullptr), 0);
    EXPECT_STREQ(GameScript_DamageTypeToString(7), "ELECTRIC");
    // Types just past both ends, 11 and -1, have to give an empty text and not a null pointer,
    // which EXPECT_STREQ would not accept as equal.
    EXPECT_STREQ(GameScript_DamageTypeToString(11), "");
    EXPECT_STREQ(GameScript_DamageTypeToString(-1), "");
}

TEST_F(GameScriptAPITest, DamageUpperCasesItsTypeAndKillsAtZero)
{
    SOActor* hero = CreateActor(kHero, Vector3{100, 100, 0});
    SOActor* monster = CreateActor(kMonster, Vector3{150, 100, 0});
    ASSERT_TRUE(hero && monster);
    Name("hero", hero);
    Name("monster", monster);
    // The lookup itself does not know "fire", so type 4 shows that the script function changes the
    // case first. The hero starts with 200 hit points: 200 - 30 = 170, then 160 after the next
    // call.
    Run("Game_DealDamage(monster, hero, 30, \"fire\");");
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 170.0f);
    EXPECT_EQ(hero->lastDamage.type, 4);
    Run("Game_DealDamage(0, hero, 10, \"dash\");");
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 160.0f) << "no source is needed";
    EXPECT_EQ(hero->lastDamage.type, 8);
    // The monster has exactly 100 hit points, so this is the edge case: reaching 0 already counts
    // as dead.
    Run("Game_DealDamage(hero, monster, 100, \"PROJECTILE\");");
    EXPECT_FALSE(monster->IsAlive());
    EXPECT_EQ(Eval("Game_IsActorAlive(monster)"), "false");
    EXPECT_EQ(Eval("Game_GetCurrentHealth(monster) <= 0"), "true") << "a dead actor still answers";
    EXPECT_TRUE(Reports().empty()) << AllReports();

    ExpectOneReport("Game_DealDamage(\"a\", hero, 1, \"FIRE\");",
                    "sqf_Stage_DealDamage - bad stage object index for source actor");
    ExpectOneReport("Game_DealDamage(hero, null, 1, \"FIRE\");",
                    "sqf_Stage_DealDamage - bad stage object index for target actor");
    ExpectOneReport("Game_DealDamage(monster, hero, \"1\", \"FIRE\");",
                    "sqf_Stage_DealDamage - bad float number for damage");
    ExpectOneReport("Game_DealDamage(monster, hero, 1);",
                    "sqf_Stage_DealDamage - bad string for damage type");
    // None of the four failed calls may have done part of its work, so the hero still has the 160
    // from before them.
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 160.0f);
}

TEST_F(GameScriptAPITest, DamageToAListSparesTheRootOwner)
{
    SOActor* hero = CreateActor(kHero, Vector3{100, 100, 0});
    SOActor* shot = CreateActor(kMonster, Vector3{110, 100, 0});
    SOActor* a = CreateActor(kMonster, Vector3{150, 100, 0});
    SOActor* b = CreateActor(kMonster, Vector3{160, 100, 0});
    ASSERT_TRUE(hero && shot && a && b);
    // This makes the hero the root owner of the shot, which is what spares him when the shot deals
    // damage to a list he is in.
    shot->owner.Set(hero);
    Name("hero", hero);
    Name("shot", shot);
    Name("a", a);
    Name("b", b);

    // Four arguments are one too few here. The message is about the damage type although "FIRE" is
    // a valid name, and the whole list is left untouched.
    ExpectOneReport("Game_DealDamageToActors(shot, [hero, a], 10, \"FIRE\");",
                    "sqf_Stage_DealDamage - bad string for damage type");
    EXPECT_FLOAT_EQ(a->GetHitPoints(), 100.0f) << "the dealer id is required";

    ClearCaptured();
    // The owner and the unknown handle 999 are passed over without a report, and the list goes on
    // behind them: b, the last entry, still drops from 100 to 90.
    Run("Game_DealDamageToActors(shot, [hero, a, 999, b], 10, \"dash\", \"grenade\");");
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 200.0f) << "the source's root owner";
    EXPECT_FLOAT_EQ(a->GetHitPoints(), 90.0f);
    EXPECT_FLOAT_EQ(b->GetHitPoints(), 90.0f);
    EXPECT_EQ(a->lastDamage.type, 0) << "this form does not know DASH";
    Run("Game_DealDamageToActors(shot, [a], 5, \"gas\", \"cloud\");");
    EXPECT_EQ(a->lastDamage.type, 5);
    // The dealer id is kept as a key value on the source actor while the damage is dealt.
    // Afterwards the entry still exists but holds an empty text, so code that looks for the id has
    // to test the value and not just the key.
    KeyValue* dealer = shot->keyValues.GetKeyValue("damage_dealer_id");
    ASSERT_NE(dealer, nullptr);
    EXPECT_STREQ(static_cast<KeyValueString*>(dealer)->value.CStr(), "") << "cleared after the damage";
    EXPECT_TRUE(Reports().empty()) << AllReports();
}

namespace
{
// Runs the stage script's death handler as the game's listener does; only while a test asks for it.
bool g_reapOnKill = false;
// Passes a kill on to the stage script, which may delete the actor during the damage call itself.
// The listener stays registered once added, so the flag keeps it idle unless a test asks for it.
class ReaperListener : public EmberlineListener
{
  public:
    const char* GetName() override { return "ScriptTestReaper"; }
    void OnActorKilled(SOActor* actor) override
    {
        Stage* stage = GetCurrentStage();
        if (g_reapOnKill && stage != nullptr)
        {
            stage->RunScriptActorDeath(actor);
        }
    }
};

// The static pointer makes sure the listener is created and added only once, however often this is
// called. It is never deleted, since the core goes on holding it. Activation goes by name, so the
// text must match what GetName returns.
void UseReaperListener()
{
    static ReaperListener* listener = nullptr;
    if (listener == nullptr)
    {
        listener = new ReaperListener();
        GetEmberlineCore().AddListener(listener);
    }
    GetEmberlineCore().SetActiveListener("ScriptTestReaper");
}
} // namespace

TEST_F(GameScriptAPITest, ASourceDeletedByItsOwnDamageIsNotWrittenTo)
{
    UseReaperListener();
    g_reapOnKill = true;
    // The stage script deletes whatever dies, the damage's source included.
    std::string script =
        WriteUserFile("reaper.nut", "function OnActorDeath(h) { Stage_DeleteStageObject(h); }");
    // The handler runs only through the listener, so the script, the listener and the flag are all
    // needed for a kill to delete anything.
    stage.SetStageScript(script.c_str());
    SOActor* hero = CreateActor(kHero, Vector3{100, 100, 0});
    SOActor* shot = CreateActor(kMonster, Vector3{110, 100, 0});
    SOActor* other = CreateActor(kMonster, Vector3{150, 100, 0});
    ASSERT_TRUE(hero && shot && other);
    shot->owner.Set(hero);
    std::string handles = HandleOf(shot) + ", " + HandleOf(other);
    // The source is also the first target. Its 500 damage kills it and the script deletes it while
    // the call still has the second target to damage and the dealer id to clear, so the call must
    // not rely on the source being there after each hit.
    Run("Game_DealDamageToActors(" + HandleOf(shot) + ", [" + handles + "], 500, \"FIRE\", \"burn\");");
    EXPECT_FALSE(shot->IsLive()) << "the script deleted the source";
    EXPECT_FALSE(other->IsLive()) << "the rest of the list is still dealt with";
    EXPECT_TRUE(Reports().empty()) << AllReports();
    // Both the flag and the stage script are reset, so later kills no longer delete actors.
    g_reapOnKill = false;
    stage.SetStageScript(nullptr);
}

TEST_F(GameScriptAPITest, KillsExplosionsAndWeightsFailSafely)
{
    SOActor* monster = CreateActor(kMonster, Vector3{150, 100, 0});
    ASSERT_NE(monster, nullptr);
    Name("monster", monster);
    int before = monster->GetNumberOfQueuedMessages();
    // Killing an object does not act at once: it queues a self_destruct command that the actor
    // handles later. The text and the unknown handle are ignored without a report, so three calls
    // leave one message.
    Run("Game_KillObject(monster); Game_KillObject(\"monster\"); Game_KillObject(999);");
    ASSERT_EQ(monster->GetNumberOfQueuedMessages(), before + 1);
    EXPECT_EQ(monster->messages[before].command, CommandWordTable::Global().FindIndex("self_destruct"));
    EXPECT_TRUE(Reports().empty()) << AllReports();

    ExpectOneReport("Game_CreateExplosion(1, 2, \"r\", 50, \"e\", monster);",
                    "sqf_CreateExplosion - bad radius");
    ExpectOneReport("Game_CreateExplosion(1, 2, 3, 50, 5, monster);", "sqf_CreateExplosion - bad effect");
    ClearCaptured();
    Run("Game_CreateExplosion(1, 2, 3, 50, \"e\", \"owner\");");
    EXPECT_TRUE(Reports().empty()) << "a bad owner ends the call silently";
    ExpectOneReport("Game_DropWeight(\"m\", \"t\");", "sqf_DropWeight - bad stage object index");
    ExpectOneReport("Game_DropWeight(monster, 5);", "sqf_DropWeight - bad actor type");
    ExpectOneReport("Game_CreateProjectile(\"m\", \"t\");", "sqf_CreateProjectile - bad stage object index");
    ExpectOneReport("Game_CreateProjectile(monster);", "sqf_CreateProjectile - bad actor type");

    // Without a hostile actor around, the weight drops straight above the dropping actor.
    int actors = stage.GetNumberOfActors();
    Run("Game_DropWeight(monster, \"scripting/actors/wall.xml\");");
    ASSERT_EQ(stage.GetNumberOfActors(), actors + 1);
    // A new actor is appended to the list, so its index is the count taken before the drop.
    SOActor* weight = SOActor_From(stage.GetActorByIndex(actors));
    ASSERT_NE(weight, nullptr);
    EXPECT_FLOAT_EQ(weight->transform.position.x, 150.0f);
    // Height is negative here: the weight starts at z = -400 and its positive velocity of 1000
    // carries it down towards the monster at z = 0.
    EXPECT_FLOAT_EQ(weight->transform.position.z, -400.0f);
    EXPECT_EQ(weight->owner.Get(), monster);
    EXPECT_FLOAT_EQ(weight->velocity.z, 1000.0f);
}

TEST_F(GameScriptAPITest, ExplosionSparesItsOwnerAndHisFriends)
{
    // The query below is a lambda without captures, so the manager has to be static to be reached.
    // Init is called in the test itself, which ties the manager to this test's stage.
    static ExplosionManager explosions;
    explosions.Init(&stage);
    GameScript_SetExplosionManagerQuery([] { return &explosions; });
    SOActor* hero = CreateActor(kHero, Vector3{100, 100, 0});
    SOActor* friendly = CreateActor(kHero, Vector3{140, 100, 0});
    SOActor* monster = CreateActor(kMonster, Vector3{150, 100, 0});
    ASSERT_TRUE(hero && friendly && monster);
    Name("hero", hero);
    // All three actors are within the radius of 220 around the hero, at 0, 40 and 50 units, so
    // only their side decides who is hurt. The monster loses the full 90 and keeps 100 - 90 = 10.
    Run("Game_CreateExplosion(100, 100, 220, 90, \"e\", hero);");
    // The explosion acts while the manager is updated, so it is stepped through 60 x 1/30 = 2
    // seconds before the hit points are read.
    for (int i = 0; i < 60; ++i)
    {
        explosions.Update(1.0f / 30.0f);
    }
    // The query is global, so it is removed as soon as the explosion is over.
    GameScript_SetExplosionManagerQuery(nullptr);
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 200.0f) << "the caster";
    EXPECT_FLOAT_EQ(friendly->GetHitPoints(), 200.0f) << "the caster's side";
    EXPECT_FLOAT_EQ(monster->GetHitPoints(), 10.0f) << "an enemy in reach";
}

TEST_F(GameScriptAPITest, RadiusAndSectorQueries)
{
    // Seen from the hero at x = 100, the monsters stand 30 units ahead, 15 behind and 25 behind,
    // and the friend 20 to the side. A radius of 60 takes in all of them, so the group and the
    // angle alone make the difference.
    SOActor* hero = CreateActor(kHero, Vector3{100, 100, 0});
    SOActor* ahead = CreateActor(kMonster, Vector3{130, 100, 0});
    SOActor* close = CreateActor(kMonster, Vector3{85, 100, 0});
    SOActor* behind = CreateActor(kMonster, Vector3{75, 100, 0});
    SOActor* friendly = CreateActor(kHero, Vector3{100, 120, 0});
    ASSERT_TRUE(hero && ahead && close && behind && friendly);
    Name("hero", hero);
    // Writes the handles in the same form as J, so the two texts can be compared directly.
    auto handles = [](std::initializer_list<const StageObject*> objects)
    {
        std::string text;
        for (const StageObject* object : objects)
        {
            text += (text.empty() ? "" : ",") + std::to_string(object->GetHandle());
        }
        return "[" + text + "]";
    };
    // The order in which a query returns actors is not part of the test, so the array is sorted by
    // handle first. Squirrel's sort works in place, hence the wrapper that returns the array.
    // Expected lists have to be given in rising handle order, which here is the order of creation.
    auto sorted = [this](const std::string& expression)
    { return Eval("J((function(a) { a.sort(); return a; })(" + expression + "))"); };

    EXPECT_EQ(sorted("Game_QueryActorsInRadiusNotInFriendGroup(60, hero)"), handles({ahead, close, behind}));
    EXPECT_EQ(sorted("Game_QueryActorsInRadiusInFriendGroup(60, hero)"), handles({hero, friendly}))
        << "the querying actor is one of its own group";
    EXPECT_EQ(sorted("Game_QueryActorsInSectorNotInFriendGroup(60, 90, 0, hero)"), handles({ahead, close}))
        << "15 units behind is in whatever the angle, 25 is not";
    // Turned to 180 degrees, the sector swaps sides: the monster 25 units behind is now in, and
    // the one 30 units ahead is out.
    EXPECT_EQ(sorted("Game_QueryActorsInSectorNotInFriendGroup(60, 90, 180, hero)"),
              handles({close, behind}));
    // Half the bounding radius counts: 15 units away is within a radius of 1 for a monster of radius 28.
    EXPECT_EQ(Eval("J(Game_QueryActorsInRadiusNotInFriendGroup(1, hero))"), handles({close}));
    // The new actor stands well clear of the others: the nearest monster, at 130, 100, is 150
    // units away, so a radius of 1 finds nothing.
    Run("far <- Game_CreateOwnedActor(\"scripting/actors/hero.xml\", 220, 220, 0);");
    EXPECT_EQ(Eval("J(Game_QueryActorsInRadiusNotInFriendGroup(1, far))"), "[]")
        << "an empty array, not null";
    // More arguments than documented: the last ones are read.
    EXPECT_EQ(sorted("Game_QueryActorsInRadiusNotInFriendGroup(\"x\", 60, hero)"),
              handles({ahead, close, behind}));

    // A dead actor the stage still returns: out of the radius query, still in the sector.
    close->properties.hitPoints = 0.0f;
    EXPECT_EQ(sorted("Game_QueryActorsInRadiusNotInFriendGroup(60, hero)"), handles({ahead, behind}));
    EXPECT_EQ(sorted("Game_QueryActorsInSectorNotInFriendGroup(60, 90, 0, hero)"), handles({ahead, close}));

    EXPECT_TRUE(Reports().empty()) << AllReports();
    ExpectOneReport("Game_QueryActorsInRadiusNotInFriendGroup(60, \"hero\");",
                    "sqf_Stage_DealDamage - bad stage object index for source actor");
    // An unknown actor gives null, while a known one with nobody around gives an empty array, so a
    // script has to check for null before it loops over the result.
    EXPECT_EQ(Eval("Game_QueryActorsInRadiusInFriendGroup(60, 999)"), "null");
}

TEST_F(GameScriptAPITest, MarkersAndObjectsById)
{
    // Two markers share an id and the light has none, which covers both a repeated id and a
    // missing one.
    Run("Stage_CreateMarker(\"spawn\", 10, 20, 0); Stage_CreateMarker(\"spawn\", 30, 40, 0);"
        "Stage_CreateLight(LIGHT_TYPE_POINT, 0, 0, 0);");
    EXPECT_EQ(Eval("Game_QueryMarkersById(\"spawn\").len()"), "2");
    // With two markers of the same id, the position is that of the one created first.
    EXPECT_EQ(Eval("J(Game_GetMarkerPosition(\"spawn\"))"), "[10,20,0]");
    EXPECT_EQ(Eval("Game_GetMarkerPosition(\"nowhere\")"), "null");
    EXPECT_EQ(Eval("StageObject_GetArrayById(\"spawn\").len()"), "2");
    EXPECT_EQ(Eval("J(StageObject_GetArrayById(\"nobody\"))"), "[]");
    EXPECT_EQ(Eval("J(StageObject_GetArrayById(\"\"))"), "[]") << "objects without an id never match";
    ExpectOneReport("StageObject_GetArrayById(3);", "sqf_StageObject_GetArrayById - bad id");
}

TEST_F(GameScriptAPITest, CreatesOwnedActorsClonesAndPrefabs)
{
    SOActor* hero = CreateActor(kHero, Vector3{100, 100, 0});
    ASSERT_NE(hero, nullptr);
    Name("hero", hero);
    // A missing actor file and a missing coordinate both give null without a report, so a script
    // learns of the failure only from the result.
    EXPECT_EQ(Eval("Game_CreateOwnedActor(\"scripting/actors/missing.xml\", 1, 2, 3)"), "null");
    EXPECT_EQ(Eval("Game_CreateOwnedActor(\"scripting/actors/monster.xml\", 1, 2)"), "null");
    // The owner is an optional first argument: the first call leaves it out and the actor has no
    // owner, the second puts the hero there.
    Run("a <- Game_CreateOwnedActor(\"scripting/actors/monster.xml\", 50, 60, 0);"
        "b <- Game_CreateOwnedActor(hero, \"scripting/actors/monster.xml\", 70, 80, 0);");
    EXPECT_EQ(Eval("typeof a"), "integer");
    SOActor* a = SOActor_From(stage.GetStageObject((so_handle)std::stoi(Eval("a"))));
    SOActor* b = SOActor_From(stage.GetStageObject((so_handle)std::stoi(Eval("b"))));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->owner.Get(), nullptr);
    EXPECT_EQ(b->owner.Get(), hero);
    EXPECT_TRUE(Reports().empty()) << AllReports();

    ClearCaptured();
    // Without coordinates the clone is still made. Each missing one gives its own report, three in
    // all, and counts as 0, which puts the clone at 0, 0, 0 and not at the place of a.
    Run("c <- Game_CloneStageObject(a);");
    ASSERT_EQ(Reports().size(), 3u) << AllReports();
    EXPECT_EQ(Reports()[0].second, "GetVector3 - bad x float");
    EXPECT_EQ(Reports()[2].second, "GetVector3 - bad z float");
    EXPECT_EQ(Eval("typeof c"), "float") << "the clone's handle comes back as a float";
    EXPECT_EQ(Eval("J(StageObject_GetPosition(c.tointeger()))"), "[0,0,0]");
    ExpectOneReport("Game_CloneStageObject(\"a\", 1, 2, 3);", "GetStageObject - bad stage object index");

    // Counting the objects before the two failing calls shows that a rejected prefab leaves
    // nothing behind on the stage.
    int objects = stage.GetNumberOfStageObjects();
    ExpectOneReport("Game_AddPrefab(\"prefabs/none.xml\", 1, 2);", "sqf_AddPrefab - z");
    ExpectOneReport("Game_AddPrefab(5, 1, 2, 3, 0);", "sqf_AddPrefab - bad file name");
    EXPECT_EQ(stage.GetNumberOfStageObjects(), objects);
}

TEST_F(GameScriptAPITest, EmittersTakeTheHandleLast)
{
    Run("e <- Stage_CreateParticleEmitter(\"effects/none.xml\", 0, 0, 0, 1);"
        "l <- Stage_CreateLight(LIGHT_TYPE_POINT, 0, 0, 0);");
    StageObject* emitter = stage.GetStageObject((so_handle)std::stoi(Eval("e")));
    ASSERT_NE(emitter, nullptr);
    // The flag comes first and the handle last, the reverse of the interval function below.
    Run("StageObject_SetEmitting(false, e);");
    EXPECT_FALSE(emitter->IsEnabled());
    // A light is a valid object but no emitter. Both functions ignore it without a report, unlike
    // a text in place of the handle.
    Run("StageObject_SetEmitting(true, l); StageObject_SetEmitInterval(l, 2);");
    EXPECT_TRUE(Reports().empty()) << AllReports();
    ClearCaptured();
    // In the parameter text's order the flag is read as the handle and the handle as the flag.
    Run("StageObject_SetEmitting(e, true);");
    // The swapped call must not switch the emitter on: it stays off from the call before, and
    // there is one report.
    EXPECT_FALSE(emitter->IsEnabled());
    EXPECT_EQ(Reports().size(), 1u) << AllReports();
    ExpectOneReport("StageObject_SetEmitInterval(\"e\", 2);", "sqf_StageObject_SetEmitInterval - bad id");
    ExpectOneReport("StageObject_SetEmitInterval(e, \"2\");",
                    "sqf_StageObject_SetEmitInterval - bad interval");
}

TEST_F(GameScriptAPITest, ActorState)
{
    SOActor* hero = CreateActor(kHero, Vector3{100, 100, 0});
    ASSERT_NE(hero, nullptr);
    Name("hero", hero);
    EXPECT_EQ(Eval("Game_GetMaxHealth(hero)"), "200");
    EXPECT_EQ(Eval("Game_GetCurrentHealth(999)"), "null");
    EXPECT_EQ(Eval("Game_IsActorAlive()"), "false") << "false, not null";
    EXPECT_EQ(Eval("Game_IsActorAlive(hero)"), "true");
    EXPECT_EQ(Eval("Game_ActorHasTag(hero, \"PLAYER\")"), "true");
    EXPECT_EQ(Eval("Game_ActorHasTag(hero, \"MECH\")"), "false");
    EXPECT_EQ(Eval("Game_ActorHasTag(999, \"PLAYER\")"), "null");

    // From 200 hit points, 50 damage leaves 150 and healing 20 gives 170. The damage needs no
    // source, so 0 is passed for it.
    Run("Game_DealDamage(0, hero, 50, \"MELEE\"); Game_HealActor(hero, 20);");
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 170.0f);
    Run("Game_HealActor(hero, 500);");
    EXPECT_FLOAT_EQ(hero->GetHitPoints(), 200.0f) << "capped at the maximum";

    uint32_t flags = hero->GetFlags();
    // The state comes first and the handle last, with several flag names in one text separated by
    // commas. Both named bits are set by one call and cleared by one call.
    Run("Game_SetActorFlag(true, \"SOLID,WALL\", hero);");
    EXPECT_EQ(hero->GetFlags(), flags | ACTOR_FLAG_SOLID | ACTOR_FLAG_WALL);
    EXPECT_EQ(Eval("Game_GetActorFlag(\"WALL\", hero)"), "true");
    Run("Game_SetActorFlag(false, \"SOLID,WALL\", hero);");
    EXPECT_EQ(hero->GetFlags(), flags & ~(ACTOR_FLAG_SOLID | ACTOR_FLAG_WALL));
    // WALL has just been cleared and the other name is unknown, so the answer is false. Neither
    // the unknown name nor the empty text below is reported.
    EXPECT_EQ(Eval("Game_GetActorFlag(\"WALL,NOT_A_FLAG\", hero)"), "false");
    EXPECT_EQ(Eval("Game_GetActorFlag(\"\", hero)"), "false");
    EXPECT_TRUE(Reports().empty()) << AllReports();
    // With the handle first, the function finds an integer where it wants the state, reports that
    // and leaves the flags as they were.
    ExpectOneReport("Game_SetActorFlag(hero, \"SOLID\", true);", "sqf_SetActorFlag - bad state");
    EXPECT_EQ(hero->GetFlags(), flags & ~(ACTOR_FLAG_SOLID | ACTOR_FLAG_WALL));

    // For an actor that does not exist the answer is 1, not the null that the health query gives,
    // so it cannot be used to test whether an actor is there.
    EXPECT_EQ(Eval("Game_GetModifier(999, \"damage\")"), "1");
    ExpectOneReport("Game_GetModifier(hero, 3);", "sqf_GetModifier - bad string for modifier id");

    Run("Game_InitializeShield(hero, 50); Game_InitializeShield(hero, 50);");
    EXPECT_EQ(Eval("StageObject_GetKeyValue(hero, \"shield_left\")"), "100") << "added, not assigned";
    // Both arguments are wrong, but only the shield value is reported.
    ExpectOneReport("Game_InitializeShield(\"hero\", \"x\");",
                    "sqf_Game_InitializeShield - new_shield_value");

    Run("Game_SetActorAwake(hero, false);");
    EXPECT_FALSE(hero->IsAwake());
    ExpectOneReport("Game_SetActorAwake(hero, 1);", "sqf_SetActorAwake - bad bool");

    int before = hero->GetNumberOfQueuedMessages();
    // The function takes no handle and reaches the hero through his message queue, so modifiers
    // are not applied within the call itself.
    Run("Game_ForceModifierUpdates();");
    ASSERT_EQ(hero->GetNumberOfQueuedMessages(), before + 1);
    EXPECT_EQ(hero->messages[before].command, CommandWordTable::Global().FindIndex("apply_modifiers"));

    Run("Game_DealDamage(0, hero, 500, \"MELEE\"); Game_HealActor(hero, 20);");
    EXPECT_LE(hero->GetHitPoints(), 0.0f) << "the dead are not healed";
}

TEST_F(GameScriptAPITest, RegisteredWithTheirTexts)
{
    const ScriptFunctionRegistration* health = manager.FindFunction("Game_GetCurrentHealth");
    ASSERT_NE(health, nullptr);
    // These texts are matched word for word. They are the wording of the listing and do not decide
    // what a call hands back to a script.
    EXPECT_STREQ(health->returnType, "void");
    EXPECT_STREQ(health->parameters, "so_handle actor");
    EXPECT_STREQ(health->help, "Get SOActor's current Health");
    const ScriptFunctionRegistration* flag = manager.FindFunction("Game_GetActorFlag");
    ASSERT_NE(flag, nullptr);
    EXPECT_STREQ(flag->returnType, "bool state");
    // The listing keeps the API's order: the combat functions first.
    const ScriptFunctionRegistration* projectile = manager.FindFunction("Game_CreateProjectile");
    const ScriptFunctionRegistration* deal = manager.FindFunction("Game_DealDamage");
    ASSERT_TRUE(projectile && deal);
    int p = -1;
    int d = -1;
    // One pass finds both positions by comparing registration pointers, and each variable keeps
    // its value where the pointer differs. Only the distance is checked: if the first is at 40,
    // the second has to be at 41, wherever the API starts in the listing.
    for (int i = 0; i < manager.GetFunctionCount(); ++i)
    {
        p = manager.GetFunction(i) == projectile ? i : p;
        d = manager.GetFunction(i) == deal ? i : d;
    }
    EXPECT_EQ(d, p + 1);
}
} // namespace
