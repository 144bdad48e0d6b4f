// The rules layer's way to the engine: the game's root table, and its report, log and developer lines.
#pragma once

#include "cv/cv_api.h"

cv_api_t* RulesApi();

void RulesReport(int severity, const char* format, ...) __attribute__((format(printf, 2, 3)));
void RulesLog(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void RulesDeveloperPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
