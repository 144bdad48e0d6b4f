// The container saved player data is written in: a 22-byte header and the payload shifted byte by byte.
#pragma once

#include <cstdint>

// Profiles and local stores already written depend on these two texts: they never change.
#define CV_SCRAMBLE_SIGNATURE "CV_SAVE_DATA1"
constexpr int kScrambleSignatureLength = 13;
constexpr int kScrambleKeyLength = 13;
constexpr int kScrambleHeaderSize = 22;
extern const char kScrambleSignature[kScrambleSignatureLength + 1];
extern const uint8_t kScrambleKey[kScrambleKeyLength];

// A new buffer (free() it) of size + 22 bytes; null when it cannot be allocated.
uint8_t* ScrambleContainer(const void* plain, uint32_t size);
// A new buffer (free() it) with the payload and its size; null and 0 when the container is rejected.
uint8_t* UnscrambleContainer(const void* data, uint64_t length, uint32_t* size);
// True when the data is long enough for a container and begins with the signature and its zero byte.
bool IsScrambledContainer(const void* data, uint64_t length);
