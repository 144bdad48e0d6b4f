// The engine's global state record and the text helpers used with it: the field tokenizer and the
// scratch ring.
#pragma once

#include <cstdint>

#include "cv/String.h"
#include "cv/cv_api.h"

// One static instance, g_cvState. Each group is owned and guarded by the module named beside it; state of
// the layers above the runtime (bitmap, font and sound tables, renderer queues) and of the threading and
// input modules lives with those modules.
struct cv_state_t
{
    // 1. Configuration texts (program configuration).
    String addon_packages;
    String control_interfaces;
    String developer_packages;
    String gfx_packages;
    char* locale;
    String packages;
    String music_package;
    String sfx_package;

    // 2. Configuration numbers and switches.
    int32_t base_package_height;
    int32_t byte_order_mark;
    int32_t console_toggle_key;
    int32_t logging_verbose_level;
    uint8_t allow_multiple_instances;
    uint8_t autoscale;
    uint8_t console;
    uint8_t developer_mode;
    uint8_t logging;
    uint8_t no_popups;
    uint8_t reference_counting;
    uint8_t vsync;
    uint8_t hide_cursor;
    uint8_t unlimited_memory;

    // 3. The descriptor in use, identity of the run, feature lists (owned copies, null until set).
    cv_program_t* program;
    String variant_id;
    String launch_uri;
    char* application_features;
    char* command_line_features;
    char* variant_features;
    char* supported_resolutions;
    char* input_implementations;
    char* command_line;
    uint8_t allow_all_resolutions;
    cv_parameters_t reinitialize_parameters;
};

extern cv_state_t g_cvState;

// Resets the runtime's part of the record to its start values (used at pre-initialisation and by tests).
void CVI_ResetState();
// Frees the owned texts of the record (at exit).
void CVI_DestroyState();
// Replaces an owned text field with a copy of text (null clears it).
void CVI_SetStateText(char** field, const char* text);

// ---------------------------------------------------------------------------------------------------------
// Field tokenizer: splits a text at a separator character (or, when that is 0, a separator text). Fields
// longer than 511 characters are refused. Each call hands out the next of the tokenizer's 8 buffers, so a
// field stays valid for eight further calls.

struct cv_tokenizer_t
{
    char buffers[8][512];
    int rotation;
    int position;
    String text;
    const char* separator_text;
    int separator;
};

// Copies the text; separator character, or 0 to use separator_text.
void CVI_TokenizerInit(cv_tokenizer_t* tokenizer, const char* text, int separator,
                       const char* separator_text);
const char* CVI_TokenizerNext(cv_tokenizer_t* tokenizer);
const char* CVI_TokenizerGetField(cv_tokenizer_t* tokenizer, int field);

// A 512-byte scratch buffer from a ring of 8 of the calling thread; valid until eight further uses.
char* CVI_NextScratchBuffer();
