// The developer console: the input line with its editing keys, the command history, autocompletion words,
// scrolling and copying over the log history, and the drop-down view drawn by the developer overlays.
#pragma once

#include <cstdint>

#include "cv/Array.h"
#include "cv/Input.h"
#include "cv/Log.h"
#include "cv/String.h"

// One autocompletion word and its help text (either may be empty).
struct cv_console_word_t
{
    String word;
    String help;
};

// The console's own fields beside the shared record of the log (cv_console_t).
struct cv_console_state_t
{
    float openness; // 0..1, animated by the developer overlays
    uint8_t ctrl;
    uint8_t shift;
    cv_font_t* font; // "core/console.qfn", fetched once on the first draw
    uint8_t font_fetched;
    Array<char*> commands; // owned heap texts; an entry may be null
    int command_cursor;
    uint8_t browsing;
    Array<cv_console_word_t> words;
    String suggestions;
    uint8_t last_open; // the open flag the input filter saw last
};

cv_console_state_t* CVI_GetConsoleState();

// Text and rectangle calls of the graphics layer; until it installs them nothing is drawn.
struct cv_console_draw_hooks_t
{
    cv_font_t* (*GetFont)(const char* name);
    float (*GetLineHeight)(cv_font_t* font);
    float (*GetFontSize)(cv_font_t* font); // pixels; 0 when the font does not say
    float (*GetTextWidth)(cv_font_t* font, const char* text);
    void (*DrawText)(cv_font_t* font, float x, float y, const char* text); // text taken as it is (mark-up)
    void (*DrawRect)(float x, float y, float width, float height);
    void (*SetColor)(float r, float g, float b);
    void (*SetAlpha)(float alpha);
    void (*SetBlendMode)(int mode);
    void (*SetTextAlign)(int flags);
    void (*SetTextWrapWidth)(float width);
    void (*SetTextTransform)(float x_scale, float y_scale, float angle);
};

// Null removes them. The font is fetched again on the next draw.
void CVI_SetConsoleDrawHooks(const cv_console_draw_hooks_t* hooks);
const cv_console_draw_hooks_t* CVI_GetConsoleDrawHooks();

// Root slot 0.
void CV_Core_RegisterAutocompletion(const char* word, const char* help);
void CVI_RegisterAutocompletion(cv_console_t* console, const char* word, const char* help);

// Start-up: forgets the previous run's console (history, words, keys held) and installs the input filter.
void CVI_InstallConsole();

// Non-zero when the console took the event. Event processing calls it while the console is open for every
// event except console commands.
int CVI_HandleConsoleInput(cv_console_t* console, cv_event_t* event);

// The developer overlays' step: openness and caret phase move on by dt, then the console is drawn.
void CVI_UpdateConsole(cv_console_t* console, float dt);
void CVI_DrawConsole(cv_console_t* console);

// Index in the log history of the line drawn at a height, or -1.
int CVI_GetConsoleLineAt(cv_console_t* console, float y);
// The completion word for an input; false when none.
bool CVI_FindConsoleCompletion(cv_console_t* console, const char* input, String* word);
void CVI_UpdateConsoleSuggestions(cv_console_t* console, const char* input);
// ASCII letters compared without case; both texts are cut at 4095 characters.
bool CVI_TextContainsNoCase(const char* text, const char* pattern);

// Frees the command history, the words and the suggestion text, and the log's lines once the log has closed
// (shutdown); also runs at process exit.
void CVI_DestroyConsole();
