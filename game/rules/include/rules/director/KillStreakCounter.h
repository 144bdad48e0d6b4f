// Kills in quick succession: a chain rewarded at 30, 60, 90 and 120 kills each within the window.
#pragma once

#include <cstdint>

class SOActor;

class KillStreakCounter
{
  public:
    // Count 0, the window in ms, the last kill now (stage clock, 0 without a stage).
    void Reset(int32_t windowMs);
    // Breaks a chain of two or more kills whose last kill is older than the window.
    void Update();
    // Counts the kill and hands out the reward of the new count; the streak level reached (1..4), else 0.
    int OnKill(SOActor* killed);

    int32_t GetCount() const { return count; }
    int32_t GetWindow() const { return window; }
    int32_t GetLastKillTime() const { return lastKillTime; }
    void SetDisabled(bool value) { disabled = value; }

  private:
    int32_t count = 1;
    bool disabled = false;
    int32_t lastKillTime = -1000;
    int32_t window = 1000;
};
