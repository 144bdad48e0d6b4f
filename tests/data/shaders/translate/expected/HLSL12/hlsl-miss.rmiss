Buffer<float4> _buf_vertices : register(t0, space1);
ByteAddressBuffer _buf_indices : register(t0, space2);

RWTexture2D<float4> _img_target : register(u0, space0);

SamplerState _smp_albedo : register(s0, space2);
Texture2D _tex_albedo : register(t0, space3);

RaytracingAccelerationStructure _acceleration_structure : register(t0, space0);

struct _Pay_radiance
{
	float4 radiance;
};

[shader("miss")]
void main(inout _Pay_radiance _pay_radiance)
{
	float t = 0.5f * (normalize(WorldRayDirection()).y + 1.0f);
	_pay_radiance.radiance = lerp(float4(1.0f, 1.0f, 1.0f, 1.0f), float4(0.5f, 0.7f, 1.0f, 1.0f), t);
}
