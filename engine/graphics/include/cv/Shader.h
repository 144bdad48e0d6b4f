// The shader record: a named Shader XML program with its texture inputs, constant blocks, vertex inputs and
// the back end's linked program.
#pragma once

#include <cstdint>

#include "shadertool/ShaderDescription.h"

struct cv_bitmap_t;
namespace GL
{
struct Program;
}

enum
{
    CV_SHADER_FLAG_CONSTANTS_CLEAN = 1,
    CV_SHADER_FLAG_READY = 2,
};

struct cv_shader_texture_t
{
    char* name;
    cv_bitmap_t* bitmap; // default bitmap or null
    int32_t addressU;
    int32_t addressV;
    int32_t addressW;
    int32_t filterMag;
    int32_t filterMin;
    int32_t filterMip;
};

struct cv_shader_vertex_input_t
{
    int32_t offset;
    int32_t elementType; // 1 float, 2 unsigned byte
    int32_t semantic;
    int16_t components;
};

struct cv_shader_t
{
    char* name;
    int32_t resource_kind; // 4
    int32_t handle;
    int32_t source_stamp;
    cv_shader_texture_t textures[8];
    int16_t texture_count;
    ShaderConstantList pixel_constants;
    ShaderConstantList shared_constants;
    ShaderConstantList vertex_constants;
    GL::Program* program;
    char* tags;
    int16_t vertex_input_count;
    int32_t vertex_input_mask;
    cv_shader_vertex_input_t vertex_inputs[9];
    uint8_t flags;
};
