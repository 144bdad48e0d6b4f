// Helpers shared by the service implementations.
#pragma once

#include "cv/Input.h"
#include "cv/OnlineServices.h"

class DMArray;

// The first array "CATEGORIES" of "leaderboards/leaderboards.xml", or null.
DMArray* CVI_GetLeaderboardCategories();

// Field k of a list separated by the character: false when the text holds fewer than k separators or the
// field is longer than the limit. out holds limit + 1 bytes.
bool CVI_ListField(const char* text, char separator, int k, size_t limit, char* out);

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

// The positions first .. first + count - 1 that lie inside 1 .. size: the first of them in *start and how
// many there are (0 when none).
inline int CVI_ScoreWindow(int first, int count, int size, int* start)
{
    const long long lo = first < 1 ? 1 : first;
    long long hi = (long long)first + count - 1;
    hi = hi > size ? size : hi;
    *start = (int)lo;
    return hi >= lo ? (int)(hi - lo + 1) : 0;
}
