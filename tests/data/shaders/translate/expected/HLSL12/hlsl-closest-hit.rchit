Buffer<float4> _buf_vertices : register(t0, space1);
ByteAddressBuffer _buf_indices : register(t0, space2);

RWTexture2D<float4> _img_target : register(u0, space0);

SamplerState _smp_albedo : register(s0, space2);
Texture2D _tex_albedo : register(t0, space3);

RaytracingAccelerationStructure _acceleration_structure : register(t0, space0);

uint3 _loadIndices(ByteAddressBuffer buffer, uint offset)
{
	const uint aligned_offset = offset & ~3;
	const uint2 packed_indices = buffer.Load2(aligned_offset);
	uint3 indices;

	if (offset == aligned_offset)
	{
		indices.x = packed_indices.x & 0xFFFF;
		indices.y = packed_indices.x >> 16;
		indices.z = packed_indices.y & 0xFFFF;
	}
	else
	{
		indices.x = packed_indices.x >> 16;
		indices.y = packed_indices.y & 0xFFFF;
		indices.z = packed_indices.y >> 16;
	}

	return indices;	
}

struct _Pay_radiance
{
	float4 radiance;
};

float3 Barycentrics(float2 hit)
{
	return float3(1.0f - hit.x - hit.y, hit.x, hit.y);
}

[shader("closesthit")]
void main(inout _Pay_radiance _pay_radiance, BuiltInTriangleIntersectionAttributes _hit_attributes)
{
	uint3 corners = _loadIndices(_buf_indices, (PrimitiveIndex()) * 6u);
	float4 a = _buf_vertices[corners.x];
	float4 b = _buf_vertices[corners.y];
	float4 c = _buf_vertices[corners.z];
	float3 w = Barycentrics(_hit_attributes.barycentrics);
	float4 position = a * w.x + b * w.y + c * w.z;
	float3 world = mul(ObjectToWorld3x4(), (position));
	float shade = max(dot(normalize(world), -WorldRayDirection()), 0.0f);
	_pay_radiance.radiance = float4(shade, shade, shade, 1.0f) * _tex_albedo.SampleLevel(_smp_albedo, w.xy, 0.0f);
}
