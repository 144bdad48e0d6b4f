// State shared by the shell's units.
#pragma once

#include <cstdint>

#include "cv/String.h"

struct SDL_Window;

struct cv_platform_shell_state_t
{
    bool applicationActive = true;
    bool inBackground = false;
    int32_t orientation = 0;
    bool headless = false;
    bool popupsSuppressed = false;
    float contentScale = 1.0f;
    int32_t frameInterval = 1;
    int32_t drawableWidth = 0;
    int32_t drawableHeight = 0;
    // Headless: the off-screen drawable's size once a display mode asked for one (0: the first size), laid
    // out again by the shell when asked.
    int32_t headlessWidth = 0;
    int32_t headlessHeight = 0;
    bool layoutRequested = false;
    SDL_Window* window = nullptr;
    String bundlePath;
    String documentsPath;
};

cv_platform_shell_state_t& CVI_PlatformState();

// Message boxes still on screen (each on a thread of its own).
int CVI_PlatformOpenMessageBoxCount();

// Copy rule of the text getters: a text of L bytes fits when L < capacity; otherwise capacity - 2 bytes.
int32_t CVI_PlatformCopyText(char* buffer, int32_t capacity, const char* text);
