// The world's services as the program wires them, shown in the first campaign level on the shipped content:
// effects with their bitmaps, physics material reactions, relighting, the spatial index, the stage renderer's
// actor passes, the camera manager, the director's sounds, the audio update and the HUD's ability icon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ProgramRun.h"
#include "actors/behaviors/ExplosionManager.h"
#include "actors/brains/Player.h"
#include "actors/brains/PlayerServices.h"
#include "actors/core/SOActor.h"
#include "actors/types/ActorFlags.h"
#include "actors/types/ActorType.h"
#include "cv/Audio.h"
#include "cv/AudioManager.h"
#include "cv/KeyValue.h"
#include "content/ParticleEffect.h"
#include "content/ParticleSystem.h"
#include "framework/EmberlineCore.h"
#include "rules/director/GameDirector.h"
#include "screens/level/Hud.h"
#include "world/CameraManager.h"
#include "world/PhysicsMaterial.h"
#include "world/SOLight.h"
#include "world/SpatialDatabase.h"
#include "world/Stage.h"
#include "world/StageParticles.h"
#include "world/StageRenderer.h"
#include "world/StageServices.h"

using programtest::ProgramRun;

namespace
{
// Matches a piece of text anywhere inside a line, so callers need not know what the log puts
// around it. An empty list of lines gives false.
bool AnyLine(const std::vector<std::string>& lines, const char* text)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// Walks the pool's live list from its head, so a particle counts only while it is alive. The
// static cast relies on this pool holding nothing but BitmapParticle. Zero means either that no
// bitmap particle lives or that those alive have no bitmap.
int BitmapParticlesWithBitmap(ParticleSystem* particles)
{
    int count = 0;
    for (Particle* p = particles->bitmapPool->liveHead; p != nullptr; p = p->next)
    {
        count += static_cast<BitmapParticle*>(p)->bitmap != nullptr ? 1 : 0;
    }
    return count;
}

// The value goes in as text and the setting's entry parses it. The assertion returns from this
// helper alone, which keeps a null entry from being used; the calling test goes on with the
// failure recorded.
void SetSetting(int setting, const char* value)
{
    KeyValue* entry = GetEmberlineCore().GetSetting(setting);
    ASSERT_NE(entry, nullptr);
    entry->SetValueFromString(value);
}
} // namespace

// The callback's result steers the run: true asks for another frame, false ends it. Frame 1 sets
// off the explosion, and the frames after it look for its particles until one has a bitmap or
// frame 10 is reached.
TEST(ProgramWorld, AnExplosionInALevelShowsParticlesWithABitmap)
{
    ProgramRun run;
    int shown = 0;
    run.RunInLevel(
        [&](int frame)
        {
            ParticleSystem* particles = Stage_GetParticleSystem(GetCurrentStage());
            if (particles == nullptr)
            {
                // Ending here leaves the count at zero, so a missing particle system fails the
                // expectation below instead of being dereferenced.
                return false;
            }
            if (frame == 1)
            {
                ExplosionParameters explosion;
                explosion.radius = 100;
                explosion.effect = ParticleEffectManager::GetInstance()->GetEffect("effects/explosion.xml");
                // The blast is centred on the hero himself, so the three hurt flags are cleared
                // before it is created.
                explosion.hurtsPlayers = false;
                explosion.hurtsOwner = false;
                explosion.hurtsFriends = false;
                Vector3 at = ProgramRun::Hero()->transform.worldPosition;
                GameDirector::Get().GetExplosionManager().CreateExplosion(nullptr, at, explosion);
                return true;
            }
            // Keeps the best count of the frames sampled, since particles may appear later than
            // the frame that made the explosion.
            shown = std::max(shown, BitmapParticlesWithBitmap(particles));
            return frame < 10 && shown == 0;
        });
    EXPECT_GT(shown, 0) << "the explosion's particles have no bitmap";
}

TEST(ProgramWorld, AMatchingMaterialReactionSpawnsItsHitEffect)
{
    ProgramRun run;
    const PhysicsMaterialReaction* played = nullptr;
    // Both counts start equal, so the final comparison holds only if both were really taken.
    int before = -1;
    int after = -1;
    SOActor* mover = nullptr;
    bool withEffect = false;
    run.RunInLevel(
        [&](int frame)
        {
            ParticleSystem* particles = Stage_GetParticleSystem(GetCurrentStage());
            if (frame == 1)
            {
                // Metal hitting stone sparks (physics-materials.xml); the hero is made of metal here.
                mover = ProgramRun::Hero();
                // The hero keeps his own actor type; just the material in his properties is
                // swapped. Both materials are looked up by name, and a missing one ends the run
                // with no reaction recorded, which the first assertion after the run catches.
                mover->properties.physicsMaterial = PhysicsMaterial::GetByName("metal");
                PhysicsMaterial* stone = PhysicsMaterial::GetByName("stone");
                if (stone == nullptr || mover->properties.physicsMaterial == nullptr)
                {
                    return false;
                }
                // Tests the wired hook by itself, ahead of the reaction: it must hand back the
                // very material object just assigned, so a broken hook can be told from a reaction
                // that does not match.
                EXPECT_EQ(PhysicsMaterial::GetHooks().getMaterial(mover),
                          PhysicsMaterial::GetByName("metal"));
                // The count is taken right before the reaction and again on the next frame, so the
                // difference covers what the effect spawned in between, less any particles that
                // died.
                before = particles->GetLiveCount();
                played = stone->React(mover, mover, Vector3{400, 0, 0}, mover->transform.worldPosition,
                                      Vector3{-1, 0, 0});
                // A reaction can match and still carry no hit effect, so the two cases are
                // recorded apart.
                withEffect = played != nullptr && played->hit_effect != nullptr;
                return true;
            }
            after = particles->GetLiveCount();
            return false;
        });
    ASSERT_NE(played, nullptr) << "no reaction matched the moving actor's material";
    EXPECT_TRUE(withEffect);
    EXPECT_GT(after, before) << "the hit effect spawned no particles";
}

// The shipped metal actor (the mech) thrown into a shipped stone one (the statue) in a level: the stage's
// move meets the statue, and stone's reaction to metal in physics-materials.xml throws its sparks.
TEST(ProgramWorld, AMetalActorThrownIntoStoneThrowsTheMaterialsSparks)
{
    // The steps are spread over frames: frame 1 creates both actors, frame 2 passes idle, frame 3
    // makes the move and frame 4 reads the particle count.
    ProgramRun run;
    int before = -1;
    int after = -1;
    bool made = false;
    bool stopped = false;
    SOActor* mech = nullptr;
    float statueX = 0.0f;
    run.RunInLevel(
        [&](int frame)
        {
            Stage* stage = GetCurrentStage();
            ParticleSystem* particles = Stage_GetParticleSystem(stage);
            if (frame == 1)
            {
                SOActor* hero = ProgramRun::Hero();
                ActorTypeRegistry& types = ActorTypeRegistry::Global();
                ActorType* mechType = types.GetActorType("actors/player/mech.xml", true);
                ActorType* statueType = types.GetActorType("actors/props/cthulhu-statue.xml", true);
                if (hero == nullptr || mechType == nullptr || statueType == nullptr)
                {
                    return false;
                }
                // Beside the hero, where the level is open.
                const Vector3 at = hero->transform.worldPosition;
                // The statue stands 150 to the right of the hero and the mech 40, which leaves 110
                // between their centres for the throw on frame 3.
                statueX = at.x + 150;
                SOActor* statue =
                    SOActor_From(stage->CreateActor(statueType, Vector3{statueX, at.y, at.z}, true, 0));
                mech = SOActor_From(stage->CreateActor(mechType, Vector3{at.x + 40, at.y, at.z}, true, 0));
                // Creation alone is not enough: the reaction pairs two materials, so an actor
                // without one counts as not made and ends the run here.
                made = statue != nullptr && mech != nullptr &&
                       statue->properties.physicsMaterial != nullptr &&
                       mech->properties.physicsMaterial != nullptr;
                return made;
            }
            if (frame == 3)
            {
                // The stage has filed both; the mech is thrown at the statue as a body (a walker slides
                // along static shapes by its edge push-out instead, which records no contact).
                mech->SetFlags(mech->GetFlags() & ~ACTOR_FLAG_COLLIDE_AGAINST_STATIC_EDGES);
                before = particles->GetLiveCount();
                // Brings the previous transform level with the current one, so no displacement
                // from the earlier frames is left between them when the move begins.
                mech->previousTransform = mech->transform;
                mech->velocity = Vector3{600, 0, 0};
                // The distance is passed directly and does not come from the velocity. From 40
                // right of the hero, an unhindered move of 200 would end at 240, which is 90
                // beyond the statue's centre at 150.
                stage->MoveActor(mech, 200, 0, 0);
                // Being still left of the statue's centre therefore shows that something cut the
                // move short.
                stopped = mech->transform.worldPosition.x < statueX;
                return true;
            }
            if (frame < 3)
            {
                return true;
            }
            after = particles->GetLiveCount();
            return false;
        });
    ASSERT_TRUE(made) << "the mech and the statue are shipped with their materials";
    EXPECT_TRUE(stopped) << "the mech did not meet the statue";
    EXPECT_GT(after, before) << "no hit effect followed the contact";
}

TEST(ProgramWorld, ALightAddedNearAnActorRelightsIt)
{
    ProgramRun run;
    bool dirty = false;
    run.RunInLevel(
        [&](int)
        {
            Stage* stage = GetCurrentStage();
            SOActor* hero = ProgramRun::Hero();
            // The flag is cleared just before the light is made and read in the same callback, so
            // a true value comes from the calls in between and not from an earlier relight or a
            // later frame.
            hero->lightingDirty = false;
            StageObject* light = stage->CreateLight(0, Color{1, 0, 0, 1}, hero->transform.worldPosition);
            stage->RelightAroundLight(light);
            dirty = hero->lightingDirty;
            return false;
        });
    EXPECT_TRUE(dirty);
}

// The shadow test pass and the collider drawing are developer settings.
TEST(ProgramWorld, StageRendererAndSpatialIndexReachTheActors)
{
    ProgramRun run({"--developer"});
    int shadowGeneration = 0;
    int shadowTest = 0;
    // The two radii start at different values, so the equality check below cannot pass when the
    // callback never reads them.
    float alternative = -1;
    float horizontal = -2;
    bool friendOrFoe = false;
    SOLight* light = nullptr;
    // The hook is a plain function pointer, and a lambda converts to one only if it captures
    // nothing, so its state has to be static. The counter pointers are assigned in separate
    // statements because a static's initialiser runs once, while a repeated test has new counters.
    static void (*s_draw)(StageObject*, const char*, const Matrix4*) = nullptr;
    static int* s_generation = nullptr;
    static int* s_test = nullptr;
    s_generation = &shadowGeneration;
    s_test = &shadowTest;
    run.RunInLevel(
        [&](int frame)
        {
            SOActor* hero = ProgramRun::Hero();
            if (frame == 1)
            {
                friendOrFoe = hero->HasFlags(ACTOR_FLAG_FRIEND_OR_FOE);
                alternative = SpatialDatabase_GetHooks().getActorAlternativeRadius(hero);
                horizontal = GetStageActorServices()->GetHorizontalRadius(hero);
                // A light the camera sees, made a shadow-casting directional one, with the shadow pass on.
                const Array<StageObject*>& lights =
                    GetCurrentStage()->GetRenderer()->GetVisibleObjects(SO_KIND_LIGHT);
                // The list holds plain stage objects, so the cast checks that the first one really
                // is an SOLight. With no visible light the run ends and the assertion on the light
                // reports it.
                light = lights.Count() > 0 ? dynamic_cast<SOLight*>(lights[0]) : nullptr;
                if (light == nullptr)
                {
                    return false;
                }
                light->lightType = SO_LIGHT_TYPE_DIRECTIONAL;
                light->castShadows = true;
                SetSetting(SETTING_DRAW_DYNAMIC_SHADOWS_TEST, "true");
                SetSetting(SETTING_DRAW_COLLIDERS, "true");
                SetSetting(SETTING_DRAW_VELOCITY_VECTORS, "true");
                // Takes a copy of the whole table, changes one member and installs the copy, so
                // the other hooks stay as the program wired them.
                StageRendererHooks hooks = StageRenderer_GetHooks();
                s_draw = hooks.drawActorWithShadowTag;
                hooks.drawActorWithShadowTag = [](StageObject* actor, const char* tag, const Matrix4* lvp)
                {
                    // Any tag other than SHADOW_GENERATION is counted as the shadow test. The
                    // saved function is still called afterwards, so the actors go on being drawn.
                    ++*(strcmp(tag, "SHADOW_GENERATION") == 0 ? s_generation : s_test);
                    s_draw(actor, tag, lvp);
                };
                StageRenderer_SetHooks(&hooks);
                return true;
            }
            // Lets several more frames go by with the counting hook and the new settings in place;
            // the run ends on frame 5.
            return frame < 5;
        });
    EXPECT_TRUE(friendOrFoe);
    EXPECT_GT(horizontal, 0.0f);
    // The values are compared exactly, without a tolerance, because both services are expected to
    // return the same radius and not two separate calculations of it.
    EXPECT_EQ(alternative, horizontal) << "a combatant is filed by its collision radius";
    ASSERT_NE(light, nullptr) << "the camera sees no light";
    ASSERT_NE(s_draw, nullptr);
    EXPECT_GT(shadowGeneration, 0) << "no actor took part in shadow generation";
    EXPECT_GT(shadowTest, 0) << "no actor took part in the shadow test";
    const StageRendererHooks& hooks = StageRenderer_GetHooks();
    // These three are checked only for being filled; unlike the shadow draws, their calls are not
    // counted.
    EXPECT_NE(hooks.getActorVelocity, nullptr);
    EXPECT_NE(hooks.drawActorCollider, nullptr);
    EXPECT_NE(hooks.restoreDefaultDrawDepth, nullptr);
}

TEST(ProgramWorld, TheCameraFollowsTheSettingAndTheMoveInput)
{
    ProgramRun run;
    float multiplier = 0;
    float moveX = 0;
    float moveY = 0;
    run.RunInLevel(
        [&](int frame)
        {
            if (frame == 1)
            {
                SetSetting(SETTING_CAMERA_VIEW_DISTANCE_MULTIPLIER, "0.9");
                // The key goes down on frame 1 and the direction is read on frame 2, which gives
                // the program a frame to take in the input and the changed setting.
                run.KeyDown(SDLK_d);
                return true;
            }
            const CameraManagerServices& services = CameraManager_GetServices();
            multiplier = services.getViewDistanceMultiplier();
            services.getMoveDirection(&moveX, &moveY);
            // Releases the key after the reading, since letting go earlier could clear the
            // direction being tested.
            run.KeyUp(SDLK_d);
            return false;
        });
    EXPECT_FLOAT_EQ(multiplier, 0.9f);
    EXPECT_GT(moveX, 0.5f) << "the camera's lead does not see the move input";
    EXPECT_FLOAT_EQ(moveY, 0.0f);
}

// The hero walks into the first level's north wall, then its south wall: the camera keeps him in the
// middle half of the 1280 x 720 view (clear of the HUD), however close the wall.
TEST(ProgramWorld, TheHeroStaysInTheMiddleOfTheViewAtTheNorthAndSouthWalls)
{
    ProgramRun run;
    // Eight seconds at 60 frames each make 480 frames a leg: north until frame 480, south until
    // frame 960. The comparison positions are taken at frames 420 and 900.
    const int kLeg = 8 * 60;
    float northY = 0.0f;
    float southY = 0.0f;
    // Where the hero stood a second before the end of each leg.
    float beforeNorth = 0.0f;
    float beforeSouth = 0.0f;
    // Screen y grows downwards, so each extreme starts at the opposite edge and the first sample
    // replaces both.
    float highest = 720.0f;
    float lowest = 0.0f;
    run.RunInLevel(
        [&](int frame)
        {
            SOActor* hero = ProgramRun::Hero();
            if (hero == nullptr || hero->stage == nullptr)
            {
                // Losing the hero ends the run early; unless both legs were walked, the distance
                // assertion below fails before the view limits are judged.
                return false;
            }
            if (frame == 1)
            {
                run.KeyDown(SDLK_w);
            }
            else if (frame == kLeg - 60)
            {
                beforeNorth = hero->transform.worldPosition.y;
            }
            else if (frame == 2 * kLeg - 60)
            {
                beforeSouth = hero->transform.worldPosition.y;
            }
            else if (frame == kLeg)
            {
                northY = hero->transform.worldPosition.y;
                // One key is released in the same frame as the other is pressed, so the two
                // opposite directions are not held together.
                run.KeyUp(SDLK_w);
                run.KeyDown(SDLK_s);
            }
            else if (frame == 2 * kLeg)
            {
                southY = hero->transform.worldPosition.y;
                run.KeyUp(SDLK_s);
                return false;
            }
            const Vector3& at = hero->transform.worldPosition;
            // Height is set to zero, so the projected point is the hero's place on the ground,
            // whatever his own z is.
            float y = hero->stage->WorldToScreen(Vector3{at.x, at.y, 0.0f}).y;
            highest = std::min(highest, y);
            lowest = std::max(lowest, y);
            return true;
        },
        2 * kLeg + 2000);
    // Eight seconds at the hero's pace cross the arena: he stood still at both walls for the last second.
    ASSERT_GT(southY - northY, 400.0f);
    // A hero still walking would have moved more than 2 units in the last second of a leg, so
    // these two assertions establish that he had reached a wall before the view limits are
    // checked.
    ASSERT_NEAR(northY, beforeNorth, 2.0f);
    ASSERT_NEAR(southY, beforeSouth, 2.0f);
    // The middle half of 720 runs from 180 to 540, and 4 pixels of slack are allowed at either
    // end.
    EXPECT_GT(highest, 180.0f - 4.0f) << "the hero came near the top of the view";
    EXPECT_LT(lowest, 540.0f + 4.0f) << "the hero came near the bottom of the view";
}

// Uses the general run instead of RunInLevel because the sound service must be wrapped before the
// level starts; a level already running could have played its start sound unheard.
TEST(ProgramWorld, TheLevelStartSoundPlaysAndTheAudioUpdateRuns)
{
    ProgramRun run;
    // The replacement service is also a captureless lambda, so the original function and the list
    // it fills are reached through statics.
    static void (*s_play)(const char*) = nullptr;
    static std::vector<std::string>* s_sounds = nullptr;
    std::vector<std::string> sounds;
    s_sounds = &sounds;
    float level = 0;
    bool started = false;
    int waited = 0;
    run.Run(
        [&](int)
        {
            if (!started)
            {
                std::string top = ProgramRun::TopScreenName();
                if (top != "MainMenu" && top != "Intro")
                {
                    return true;
                }
                // The director's sounds as the program plays them, noted on the way.
                DirectorServices& services = GameDirector::Get().Services();
                // The original is saved before it is replaced, so the wrapper can note the name
                // and still play the sound. A null one ends the run, and the assertion below
                // reports it.
                s_play = services.PlaySound;
                if (s_play == nullptr)
                {
                    return false;
                }
                services.PlaySound = [](const char* name)
                {
                    s_sounds->push_back(name);
                    s_play(name);
                };
                // Comes after the wrapper is in place, so sounds played from the very start of the
                // level are noted.
                ProgramRun::StartCampaignLevel(0, 0);
                started = true;
                return true;
            }
            // The hero can stand in the stage before the game starts (the loading screen waits for its
            // thread), so the level-start sound is awaited, for a bounded number of frames.
            if (ProgramRun::Hero() == nullptr ||
                (std::find(sounds.begin(), sounds.end(), "sfx/big_hit") == sounds.end() && ++waited < 600))
            {
                return true;
            }
            // The variable doubles as a step marker: 0 means the master level has yet to be
            // zeroed, -1 that it was zeroed on the previous call. The next call then reads
            // whatever the audio update has made of it.
            if (level == 0)
            {
                AudioManager::Get()->masterLevel = 0.0f;
                level = -1;
                return true;
            }
            level = AudioManager::Get()->masterLevel;
            return false;
        });
    ASSERT_NE(s_play, nullptr) << "the director's sounds are not wired";
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "sfx/big_hit"), sounds.end()) << "no level-start sound";
    EXPECT_GT(level, 0.0f) << "the audio manager's frame update did not run";
}

TEST(ProgramWorld, TheHudFindsTheAbilityIcon)
{
    ProgramRun run;
    std::string path;
    bool found = false;
    run.RunInLevel(
        [&](int frame)
        {
            // The ability as the character file names it: a script path.
            actors::Player* record = PlayerRules_FindPlayerByActor(ProgramRun::Hero());
            if (record == nullptr)
            {
                // The player record may appear later than the hero, so the search goes on for up
                // to 300 frames.
                return frame < 300;
            }
            // Fills in an ability only when the record has none; one already chosen is left alone.
            if (record->abilityId.IsEmpty())
            {
                record->abilityId.Assign("abilities/nova.nut");
            }
            HudGame* game = Hud::Get().GetGame();
            const char* icon = game != nullptr ? game->GetAbilityIconPath(0) : nullptr;
            // A string cannot be built from a null pointer, so a missing icon path becomes an
            // empty one, which also keeps the loop below waiting.
            path = icon != nullptr ? icon : "";
            // Evaluated again on each pass, so the final value belongs to the same frame as the
            // final path.
            found = game != nullptr && game->GetAbilityIcon(0) != nullptr;
            return path.empty() && frame < 300;
        });
    EXPECT_EQ(path, "abilities/icons/nova.png");
    EXPECT_TRUE(found);
    std::vector<std::string> lines = run.LogLines();
    // The script path abilities/nova.nut has to become abilities/icons/nova.png. Appending the
    // picture's extension without dropping the script's would give nova.nut.png, so the log must
    // not mention that name.
    EXPECT_FALSE(AnyLine(lines, "nova.nut.png"));
    EXPECT_FALSE(AnyLine(lines, "reference count less than zero"));
}

TEST(ProgramWorld, TheListenerPreloadsTheLevelsResources)
{
    ProgramRun run;
    bool pickUps = false;
    bool weapons = false;
    run.RunInLevel(
        [&](int)
        {
            ActorTypeRegistry& types = ActorTypeRegistry::Global();
            // The last argument is false here, while the thrown mech's types are fetched with
            // true. The lookup is meant to find what the level start has already put in the
            // registry.
            pickUps = types.GetActorType("actors/pick-ups/instant-nuke.xml", false) != nullptr;
            weapons = types.GetActorType("actors/weapons/death-ray-gun.xml", false) != nullptr;
            return false;
        });
    EXPECT_TRUE(pickUps);
    EXPECT_TRUE(weapons);
}

TEST(ProgramWorld, StaticPropsAreFiledAndDrawnThroughTheCombinedModels)
{
    ProgramRun run;
    int members = 0;
    int groups = 0;
    int stamped = 0;
    run.RunInLevel(
        [&](int frame)
        {
            // Lets the first frames pass, so the stage has drawn before the stamps are compared
            // with its draw counter.
            if (frame < 3)
            {
                return true;
            }
            Stage* stage = GetCurrentStage();
            groups = stage->GetRenderer()->GetCombinedModels()->groups.Count();
            for (int i = 0; i < stage->GetNumberOfStageObjects(); ++i)
            {
                StageObject* object = stage->GetStageObjectByIndex(i);
                // The kind is checked before the conversion, because the stage's list holds other
                // objects, such as lights, and may hold null entries.
                SOActor* actor =
                    object != nullptr && object->IsType(SO_KIND_ACTOR) ? SOActor_From(object) : nullptr;
                CombinedModel* group = actor != nullptr ? actor->modelInstance.combinedModel : nullptr;
                if (group != nullptr)
                {
                    ++members;
                    // The last drawn frame's number: the group of a member the camera sees draws.
                    stamped += group->drawnStamp >= stage->drawCounter - 1 ? 1 : 0;
                }
            }
            return false;
        });
    EXPECT_GT(groups, 0);
    // More members than groups means that at least one group holds two or more actors; ten props
    // in ten groups of one would not pass.
    EXPECT_GT(members, groups) << "the level's walls are not merged";
    EXPECT_GT(stamped, 0) << "no combined model was stamped for drawing";
}

// The program started a second time in one process (as a test binary does with several runs): nothing of the
// first run's level, such as the director's players and their actor handles, is read once its pools are gone.
// (The second start lays out the HUD over the director's players as its display comes up.)
TEST(ProgramWorld, ASecondStartInOneProcessReadsNothingOfTheFirstLevel)
{
    {
        // The inner block ends the first program's lifetime before the second is constructed, so
        // the two never overlap.
        ProgramRun first;
        bool hero = false;
        first.RunInLevel(
            [&](int)
            {
                hero = ProgramRun::Hero() != nullptr;
                return false;
            });
        // Without a hero in a level the first start would leave nothing behind for the second to
        // stumble over, so the test stops here.
        ASSERT_TRUE(hero) << "the first start never reached a level";
    }
    ProgramRun second;
    int frames = 0;
    // The callback stores the frame number as it compares it, and ends the run at frame 120.
    EXPECT_EQ(second.Run([&](int frame) { return (frames = frame) < 120; }), 0);
    // An exit code of 0 alone would also fit a run that ended early, so the frame count shows that
    // the second start kept going.
    EXPECT_GE(frames, 120);
}
