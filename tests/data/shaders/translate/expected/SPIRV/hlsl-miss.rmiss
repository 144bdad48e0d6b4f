#extension GL_NV_ray_tracing : require
#extension GL_EXT_shader_16bit_storage : require

layout(set = 1, binding = 0) buffer Buffer0
{
	vec4 data[];
} _buf_vertices;

layout(set = 1, binding = 1) buffer Buffer1
{
	uint16_t data[];
} _buf_indices;

layout(set = 0, binding = 2, rgba8) uniform image2D _img_target;

layout(set = 2, binding = 2) uniform sampler2D _tex_albedo;

layout(set = 0, binding = 1) uniform accelerationStructureNV _acceleration_structure;

layout(location = 0) rayPayloadInNV vec4 _pay_radiance;

void main()
{
	float t = 0.5f * (normalize(gl_WorldRayDirectionNV).y + 1.0f);
	_pay_radiance = mix(vec4(1.0f, 1.0f, 1.0f, 1.0f), vec4(0.5f, 0.7f, 1.0f, 1.0f), t);
}
