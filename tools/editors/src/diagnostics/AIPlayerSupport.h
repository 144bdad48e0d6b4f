// The engine calls of the automatic players, through the game's root table; missing members answer 0.
#pragma once

#include <cstdint>

#include "cv/Input.h"
#include "cv/cv_api.h"

namespace aip
{
cv_api_t* Api();
bool FeatureExists(const char* word);
uint32_t GetKey(int index);
// Index 0 (an unbound action) is left alone.
void SetKey(int index, uint32_t state);
float GetAxis(int index);
void SetAxis(int index, float value);
void InitEvent(cv_event_t* event, uint32_t type);
int64_t EpochSeconds();
// A developer console line through the game's table.
void DeveloperPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
} // namespace aip
