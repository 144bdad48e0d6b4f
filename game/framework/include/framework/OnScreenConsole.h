// Short notices drawn over everything else: each line stays for its time and fades out during its last
// quarter second. Lines may be added from loader threads; the named lock "EB_Console" guards them.
#pragma once

#include "cv/Array.h"
#include "cv/String.h"
#include "cv/cv_api.h"

struct OnScreenConsoleLine
{
    // 0 information (white), 1 errors and developer prints (yellow).
    int level = 0;
    String text;
    // Engine clock in milliseconds when added, and how long the line stays.
    int created = 0;
    int duration = 0;
};

class OnScreenConsole
{
  public:
    OnScreenConsole() = default;
    ~OnScreenConsole();
    OnScreenConsole(const OnScreenConsole&) = delete;
    OnScreenConsole& operator=(const OnScreenConsole&) = delete;

    // Takes the named mutex; until then nothing is added, updated or drawn.
    void Initialize();
    bool IsInitialized() const { return initialised; }
    // The new line (owned by the console), or null before Initialize. A line of more than 0 seconds is also
    // written to the engine log.
    OnScreenConsoleLine* AddLine(int level, const char* text, float seconds = 2.0f);
    // An information line (level 0).
    OnScreenConsoleLine* AddLine(const char* text, float seconds = 2.0f) { return AddLine(0, text, seconds); }
    // Formatted (cut at 2048 characters), for 2 seconds.
    void Printf(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // Removes the lines whose time is over (by the engine clock; the frame time is not needed).
    void Update(float dt = 0.0f);
    void Draw();
    void Clear();

    // Read under the lock, and copied out: a loader thread may add a line (and grow the list) at any time.
    int GetLineCount() const;
    // The text of a line (empty when there is none).
    String GetLineText(int index) const;
    // A copy of a line; false when there is none.
    bool GetLine(int index, OnScreenConsoleLine* copy) const;
    // Where the first line is drawn: below the band at the top where screens put their titles (a notice
    // drawn there, as a tool's "saved" line, covered the tool's title).
    static float NoticesTop(int displayHeight);
    // The alpha a line is drawn with at the time (milliseconds).
    static float GetLineAlpha(const OnScreenConsoleLine& line, int now);

  private:
    void Lock() const;
    void Unlock() const;

    bool initialised = false;
    cv_mutex_t* mutex = nullptr;
    // Asked once: a missing font would otherwise be reported every frame.
    cv_font_t* font = nullptr;
    bool fontRequested = false;
    Array<OnScreenConsoleLine*> lines;
};
