// Timed developer text lines drawn over the game. Lines may be added from the loader thread; the named
// lock "EB_Console" guards them.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/cv_api.h"

class OnScreenConsole
{
  public:
    OnScreenConsole() = default;
    OnScreenConsole(const OnScreenConsole&) = delete;
    OnScreenConsole& operator=(const OnScreenConsole&) = delete;

    void Initialize();
    // Shows the text for the given seconds.
    void AddLine(const char* text, float seconds = 2.0f);
    // Ages the lines; those whose time ran out go.
    void Update(float dt);
    void Draw();
    void Clear();

    int GetLineCount() const { return lines.Count(); }
    const char* GetLineText(int index) const;

    struct Line
    {
        String text;
        float secondsLeft = 0.0f;
    };

  private:
    void Lock();
    void Unlock();

    cv_mutex_t* mutex = nullptr;
    cv_font_t* font = nullptr;
    bool fontRequested = false;
    Array<Line> lines;
};
