// Whole campaign levels played through the program on the shipped content by one of three players: a plain
// scripted one on the keyboard and mouse (walks in a circle, holds fire at the nearest monster), the
// automatic player input alone on player 0, and the AI player as its manager runs it. The engine runs once
// per process, so a caller plays each level in a child process of its own (ChildRun.h).
#pragma once

class SOActor;

namespace programtest
{
// The nearest live hostile monster of an actor inside the camera's reach (700 units), or null.
SOActor* NearestMonster(SOActor* from);

enum class PlayerKind
{
    Scripted,
    Auto,
    AI
};

const char* KindName(PlayerKind kind);

// Plain data: it crosses a pipe from the child that played.
struct Outcome
{
    int won = 0;
    int lost = 0;
    // Level clock.
    float seconds = 0.0f;
    int killed = 0;
    float healthLeft = 0.0f;
    // The hero's most health over his character's: the AI player gives its heroes a random 1 to 101 times.
    float healthScale = 0.0f;
    // Level-ups reached (each opens the perk choice when taken).
    int levelUps = 0;
    int perksTaken = 0;
    // Perk choices that offered nothing, left with the back key.
    int choicesLeftEmpty = 0;
    // The hero held this weapon (actor type file) when the level began.
    char weapon[64] = {};
    char title[48] = {};
};

struct LevelToPlay
{
    int chapter = 0;
    int level = 0;
    // Active difficulty: 0 Normal, 1 Aether, 2 Eldritch.
    int plane = 0;
    // Unlocks as a player who won every earlier level has them (off: a fresh profile's).
    bool progressed = false;
    // A survival run (as the leaderboards' Play starts it) instead of the campaign level; its arena is the one
    // the seed draws, and the outcome's title is the arena's name.
    bool survival = false;
    // Quick Play, as the main menu's button starts it (plane and chapter are Quick Play's own).
    bool quickPlay = false;
};

// A level neither won nor lost by then counts as not won.
constexpr float kStageSecondsLimit = 300.0f;

// Plays one level with one seed in this process; the outcome goes to `out`. frameInterval: display refreshes
// (of 60 a second) per frame, 3 plays at 20 frames a second.
void PlayLevel(PlayerKind kind, const LevelToPlay& level, unsigned seed, int frameInterval, Outcome* out);
} // namespace programtest
