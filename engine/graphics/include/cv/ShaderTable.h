// The engine's shader table: shaders by Shader XML name, loaded once (pre-translated code under "shaders/"
// or run-time translation), their constants, textures, tags and user values, and queued program builds.
#pragma once

#include <cstdint>

#include "cv/Shader.h"
#include "cv/cv_api.h"

const int kCVShaderTableSize = 128;

cv_shader_t* CV_Graphics_GetShader(const char* name);
bool CV_Graphics_RefreshShader(cv_shader_t* shader);
bool CV_Graphics_IsShaderReady(cv_shader_t* shader);
void CV_Graphics_SetShader(cv_shader_t* shader);
int CV_Graphics_GetShaderConstantIndex(cv_shader_t* shader, const char* name);
int CV_Graphics_GetShaderPixelConstantIndex(cv_shader_t* shader, const char* name);
int CV_Graphics_GetShaderVertexConstantIndex(cv_shader_t* shader, const char* name);
void* CV_Graphics_GetShaderConstant(cv_shader_t* shader, int index);
void* CV_Graphics_GetShaderPixelConstant(cv_shader_t* shader, int index);
void* CV_Graphics_GetShaderVertexConstant(cv_shader_t* shader, int index);
void CV_Graphics_SetShaderConstant(cv_shader_t* shader, int index, int unused, const void* value);
void CV_Graphics_SetShaderPixelConstant(cv_shader_t* shader, int index, int unused, const void* value);
void CV_Graphics_SetShaderVertexConstant(cv_shader_t* shader, int index, int unused, const void* value);
int CV_Graphics_GetShaderTextureIndex(cv_shader_t* shader, const char* name);
const char* CV_Graphics_GetShaderTags(cv_shader_t* shader);
bool CV_Graphics_ShaderHasTag(cv_shader_t* shader, const char* tag);
const char* CV_Graphics_GetShaderUserValue(cv_shader_t* shader, const char* key);

// Loader results.
enum
{
    CV_SHADER_LOADED = 0,
    CV_SHADER_FAILED = 1,
    CV_SHADER_RETRY = 2,
};
int CVI_LoadShader(cv_shader_t* shader, bool fill, bool force);
// The record of a name (created empty when new; null when the table is full); found tells which.
cv_shader_t* CVI_LookUpShader(const char* name, bool* found);
// Number of records in use (the high-water mark).
int CVI_GetShaderCount();

// Frame work: programs queued by other threads built now (main thread).
void CVI_ProcessQueuedShaderLoads();
int CVI_GetQueuedShaderLoadCount();
// Renderer start and stop: every ".xml" record rebuilt; every table program released.
void CVI_ReloadShaders();
void CVI_ReleaseShaderPrograms();
// Frees every record (tests, program exit).
void CVI_ResetShaderTable();

void CVI_FillShaderApi(cv_graphics_api_t* graphics);
