// Hits about to be applied: dodging players, general and typed resistances, the shield in front of the
// health, and the perks and powerups a projectile hands to what it hits.
#include <cstdlib>

#include "../RulesStageSupport.h"
#include "actors/collision/ActorPerks.h"
#include "actors/collision/ActorRulesHooks.h"
#include "actors/core/ActorRecords.h"
#include "actors/types/ActorFlags.h"
#include "rules/modes/ModifierHooks.h"

using namespace rulestest;

namespace
{
std::vector<std::string> s_words;

// Sends hits straight through Rules_ApplyDamageModifiers, with the set in "global" as the
// game-wide modifiers. A test changes that set and reads what is left of the damage.
class DamageModifiersTest : public LevelFixture
{
  protected:
    void SetUp() override
    {
        LevelFixture::SetUp();
        ActorRulesHooks hooks;
        // The hook gets the fixture's own set back as a void pointer and casts it. The set must
        // therefore live as long as the hooks are installed, which is why TearDown removes them
        // first.
        hooks.user = &global;
        hooks.getGlobalModifiers = [](void* user) -> const ModifierSet*
        { return static_cast<ModifierSet*>(user); };
        Actors_SetRulesHooks(&hooks);
        // Effects are written to the event list as "effect " plus their name, the form in which
        // EventCount looks for them.
        Director().Services().EmitEffect = [](Stage*, const char* name, const Vector3&, float)
        { Events().push_back(std::string("effect ") + name); };
        // A fixed seed makes the dodge rolls repeat from run to run.
        srand(5);
    }

    void TearDown() override
    {
        Actors_SetRulesHooks(nullptr);
        LevelFixture::TearDown();
    }

    // Returns what is left of the amount, which the rules change in place in the record. The
    // source may be null for a hit that comes from nobody.
    float Hit(SOActor* target, SOActor* source, int type, float amount)
    {
        ActorDamage damage;
        damage.target.Set(target);
        damage.source.Set(source);
        damage.type = type;
        damage.amount = amount;
        Rules_ApplyDamageModifiers(&damage);
        return damage.amount;
    }

    ModifierSet global;
};

TEST_F(DamageModifiersTest, ResistancesScaleTheDamageByType)
{
    struct Case
    {
        int type;
        float expected;
    };
    // General 0.2 and fire 0.3: fire hits take 1 - 0.2 - 0.3; contact (8), none and self-destruct only
    // the general part.
    const Case cases[] = {{4, 50.0f}, {1, 80.0f}, {8, 80.0f}, {0, 80.0f}, {10, 80.0f}, {9, 80.0f}};
    // The two parts are added before they are applied: 100 x (1 - 0.2 - 0.3) = 50 for type 4.
    // Applied one after the other they would give 100 x 0.8 x 0.7 = 56.
    global.SetFloat("damage_resistance_increase", 0.2f);
    global.SetFloat("fire_resistance_increase", 0.3f);
    SOActor* imp = AddActor("actors/rules/imp.xml", 100.0f, 100.0f);
    ASSERT_NE(imp, nullptr);
    for (const Case& c : cases)
    {
        EXPECT_NEAR(Hit(imp, nullptr, c.type, 100.0f), c.expected, 1e-3f) << "type " << c.type;
    }
    // A target that is gone changes nothing.
    ActorDamage gone;
    // Neither target nor source is set in this record, so the amount has to come back as it went
    // in, even with both resistances active.
    gone.amount = 100.0f;
    Rules_ApplyDamageModifiers(&gone);
    EXPECT_FLOAT_EQ(gone.amount, 100.0f);
}

TEST_F(DamageModifiersTest, ShieldTakesTheHitFirst)
{
    SOActor* hero = AddActor("actors/rules/hero.xml", 100.0f, 100.0f);
    ASSERT_NE(hero, nullptr);
    KeyValueStore* store = hero->properties.customKeyValues;
    ASSERT_NE(store, nullptr);
    store->SetFloat("shield_left", 20.0f);
    store->SetFloat("shield_timer", 5.0f);
    // 30 against a shield of 20: the shield falls to 0 and 10 goes through. The hit also sets the
    // timer back from 5 to 0.
    EXPECT_FLOAT_EQ(Hit(hero, nullptr, 1, 30.0f), 10.0f);
    EXPECT_FLOAT_EQ(store->GetFloat("shield_left", -1.0f), 0.0f);
    EXPECT_FLOAT_EQ(store->GetFloat("shield_timer", -1.0f), 0.0f);
    store->SetFloat("shield_left", 50.0f);
    // 30 against 50: nothing goes through, and the 20 left in the shield is what the next hit
    // meets.
    EXPECT_FLOAT_EQ(Hit(hero, nullptr, 1, 30.0f), 0.0f);
    EXPECT_FLOAT_EQ(store->GetFloat("shield_left", -1.0f), 20.0f);

    // Resistance comes before the shield: 100 halved, 20 of it absorbed.
    global.SetFloat("damage_resistance_increase", 0.5f);
    // 100 x 0.5 = 50, less the 20 still in the shield, leaves 30. With the shield first it would
    // be (100 - 20) x 0.5 = 40.
    EXPECT_FLOAT_EQ(Hit(hero, nullptr, 3, 100.0f), 30.0f);
    EXPECT_FLOAT_EQ(store->GetFloat("shield_left", -1.0f), 0.0f);
}

TEST_F(DamageModifiersTest, OnlyPlayersDodge)
{
    // The dodge chance is given in percent, unlike the resistances, which are fractions: 25 means
    // one hit in four.
    global.SetFloat("dodge_chance_increase", 25.0f);
    SOActor* hero = AddActor("actors/rules/hero.xml", 100.0f, 100.0f);
    SOActor* imp = AddActor("actors/rules/imp.xml", 300.0f, 100.0f);
    ASSERT_TRUE(hero != nullptr && imp != nullptr);
    int dodged = 0;
    const int hits = 4000;
    for (int i = 0; i < hits; ++i)
    {
        // No resistance or shield is set here, so an amount of 0 can only come from a dodge.
        dodged += Hit(hero, nullptr, 3, 10.0f) == 0.0f ? 1 : 0;
        // The imp is hit under the same modifiers, so it is the kind of target that decides.
        EXPECT_FLOAT_EQ(Hit(imp, nullptr, 3, 10.0f), 10.0f);
    }
    // With 4000 hits the standard deviation is about 0.007, so the tolerance of 0.03 is more than
    // four of them.
    EXPECT_NEAR(dodged / (double)hits, 0.25, 0.03);
    // No player is known to the director: the effect has nobody to play at.
    EXPECT_EQ(EventCount("effect effects/dodged.xml"), 0);
}

TEST_F(DamageModifiersTest, ProjectilesHandTheirPerksToWhatTheyHit)
{
    SOActor* imp = AddActor("actors/rules/imp.xml", 100.0f, 100.0f);
    SOActor* bullet = AddActor("actors/rules/rock.xml", 140.0f, 100.0f);
    ASSERT_TRUE(imp != nullptr && bullet != nullptr);
    bullet->SetFlags(bullet->GetFlags() | ACTOR_FLAG_PROJECTILE);
    // A store is created only when the actor came without one; replacing an existing one would
    // lose its values.
    if (bullet->properties.customKeyValues == nullptr)
    {
        bullet->properties.customKeyValues = new KeyValueStore();
    }
    // The leading and the doubled comma give empty items, which must not turn into messages.
    bullet->properties.customKeyValues->SetString("bullet_hit_perk", ",burn,,slow");
    bullet->properties.customKeyValues->SetString("bullet_hit_powerup", "haste");
    // Messages may be queued already, so the test compares the difference and not the total.
    int before = imp->GetNumberOfQueuedMessages();
    EXPECT_FLOAT_EQ(Hit(imp, bullet, 1, 10.0f), 10.0f);
    EXPECT_EQ(imp->GetNumberOfQueuedMessages() - before, 3)
        << "haste, then burn and slow; empty items skipped";

    // Nothing passes when the hit is absorbed.
    imp->properties.customKeyValues->SetFloat("shield_left", 100.0f);
    before = imp->GetNumberOfQueuedMessages();
    // The shield of 100 takes the whole 10, so the damage comes to 0 and the perks stay with the
    // bullet.
    Hit(imp, bullet, 1, 10.0f);
    EXPECT_EQ(imp->GetNumberOfQueuedMessages(), before);
}
} // namespace
