// Helpers shared by the service implementations.
#pragma once

#include "cv/Input.h"
#include "cv/OnlineServices.h"

// A copy made with CV_Core_Allocate; null for null.
char* CVI_OnlineCopyText(const char* text);

// Fields of a leaderboards result event (type 19).
struct cv_scores_result_t
{
    int32_t succeeded;
    char* reason;   // CV_Core_Allocate
    char* category; // CV_Core_Allocate
    int32_t total;
    int32_t filter;
    int32_t first;
    int32_t count;
    cv_leaderboard_score_t* scores; // CV_Core_Allocate, null when count is 0
};

// Builds the event (the texts and array pass to the engine, which frees them after dispatch) and posts it.
void CVI_PostScoresResult(const cv_scores_result_t* result);
// The developer line that goes with a result about to be sent.
void CVI_LogScoresResult(const cv_scores_result_t* result);
