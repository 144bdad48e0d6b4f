// Helpers shared inside the audio layer.
#pragma once

// Reference-count and cache lines, printed only with PRINT_REFERENCE_COUNT_CHANGES.
void CVI_PrintReferenceChange(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Every record holding data reads it again (a real back end replaced the silent one).
void CVI_ReloadSoundData();
// The back end's buffers are gone (its shutdown): records forget them.
void CVI_ForgetBackEndBuffers();
// Frees every record (tests).
void CVI_ResetSoundTable();
