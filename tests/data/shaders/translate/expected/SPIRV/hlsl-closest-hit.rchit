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
hitAttributeNV vec2 _hit_attribute;

layout(location = 0) rayPayloadInNV vec4 _pay_radiance;

vec3 Barycentrics(vec2 hit)
{
	return vec3(1.0f - hit.x - hit.y, hit.x, hit.y);
}

void main()
{
	uvec3 corners = uvec3(_buf_indices.data[(gl_PrimitiveID) * 3u + 0u], _buf_indices.data[(gl_PrimitiveID) * 3u + 1u], _buf_indices.data[(gl_PrimitiveID) * 3u + 2u]);
	vec4 a = _buf_vertices.data[corners.x];
	vec4 b = _buf_vertices.data[corners.y];
	vec4 c = _buf_vertices.data[corners.z];
	vec3 w = Barycentrics(_hit_attribute);
	vec4 position = a * w.x + b * w.y + c * w.z;
	vec3 world = (gl_ObjectToWorldNV * (position));
	float shade = max(dot(normalize(world), -gl_WorldRayDirectionNV), 0.0f);
	_pay_radiance = vec4(shade, shade, shade, 1.0f) * textureLod(_tex_albedo, w.xy, 0.0f);
}
