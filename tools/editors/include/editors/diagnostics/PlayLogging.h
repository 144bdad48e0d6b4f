// Two small loggers of what happens in play. PlayLogger is the game's analytics hook: every call passes its
// gate and ends there, as this platform has no analytics sink. Analyst is the play-event log: a named event
// with key/value pairs becomes one CSV line for the platform's "LogEvent" extension and, with the product
// feature ANALYST_LOCAL_STORE, for "user://logs/playlog-<profile slot>.csv". Both stay silent while the
// automatic AI player runs. Main thread only.
#pragma once

#include "cv/String.h"
#include "cv/StringMap.h"

// What the loggers ask of other parts; tests replace them. Null members give the default answer.
struct PlayLogServices
{
    bool (*productFeatureExists)(const char* word); // the feature manager
    bool (*isAIPlayerEnabled)();                    // false without an AI player
    bool (*isDeveloperMode)();                      // the program descriptor's flag
    int (*getActiveProfileSlot)();                  // -1 without an active profile
};
PlayLogServices& PlayLog_Services();

class PlayLogger
{
  public:
    static PlayLogger& Get();

    void AddGenericEvent(const char* eventId);
    void AddGenericEventI(const char* eventId, int value);
    void StartLevel(const char* text);
    void EndLevel(const char*) {}
    void SetUserProperty(int index, const char* text);
    void Update(float) {}
    void Shutdown();
    void RegisterScriptFunctions();

    // The gate of every gated operation: false while the AI player runs or in developer mode, otherwise
    // the answer of the feature test of GAME_ANALYTICS (which has no sink behind it here).
    bool PassesGate();
};

class Analyst
{
  public:
    static Analyst& Get();

    static void RegisterLuaFunctions();
    void Enable() { enabled = true; }
    void Shutdown() { enabled = false; }
    void LogEvent(const char* eventId);
    void LogEventLevelTime(const char* level, int time);
    void LogEventWithKeyValue(const char* eventId, const char* key, const char* value);
    void LogEventWithValues(const char* eventId, const StringMap& values);

    // The event id, then each key and value, as CSV fields: a field holding a comma, a quote or a line
    // break is quoted with its quotes doubled.
    static String FormatEventLine(const char* eventId, const StringMap& values);
    static String EscapeField(const char* text);
    // "user://logs/playlog-%d.csv" of the slot.
    static String GetLogFileName(int slot);

    bool enabled = false;
};

// Installs the analyst's start, enable and shutdown steps into the game manager and the achievement log.
void PlayLogging_Install();
