// Feature words: a feature is on when any of the application, variant or command-line lists holds it as a
// whole word (separated by spaces, commas or semicolons).
#pragma once

#include "cv/TextBuffer.h"

enum
{
    CV_FEATURE_LEVEL_APPLICATION = 0,  // APPLICATION features of the configuration
    CV_FEATURE_LEVEL_COMMAND_LINE = 1, // words after "--features"
    CV_FEATURE_LEVEL_DEVELOPER = 2,    // DEVELOPER features (joined to the application list)
    CV_FEATURE_LEVEL_VARIANT = 3,      // the chosen platform variant's features
};

// Work record while the configuration is read: the three lists joined at ','.
struct cv_feature_lists_t
{
    TextBuffer application;
    TextBuffer command_line;
    TextBuffer variant;
    bool check_application = false; // developer mode: refuse service words meant for the variant level
};

bool CVI_HasFeature(const char* word);
bool CV_Core_IsFeatureEnabled(const char* word);
// Splits text at ',' and appends each word to the list of the level.
void CVI_AddFeatureWords(cv_feature_lists_t* lists, const char* text, int level);
// Copies the three lists of the work record into the engine state.
void CVI_StoreFeatureLists(const cv_feature_lists_t* lists);
// Replaces one list of the engine state (null clears it).
void CVI_SetFeatureList(int level, const char* list);
// Words the device adds to the variant's list (a touch screen turns its on-screen controls on); the platform
// sets them before the configuration is read. Null or empty adds nothing.
void CVI_SetDeviceFeatureWords(const char* words);
const char* CVI_GetDeviceFeatureWords();
