*float3 Barycentrics(float2 hit)
{
    return float3(1.0 - hit.x - hit.y, hit.x, hit.y);
}

void main()
{
    uint3 corners = loadIndices(buffers.indices, input.primitive_id);
    float4 a = buffers.vertices[corners.x];
    float4 b = buffers.vertices[corners.y];
    float4 c = buffers.vertices[corners.z];
    float3 w = Barycentrics(input.hit_attribute);
    float4 position = a * w.x + b * w.y + c * w.z;
    float3 world = objectSpaceToWorld(position);
    float shade = max(dot(normalize(world), -input.world_ray_direction), 0.0);
    ray_payloads.radiance = float4(shade, shade, shade, 1.0) * sampleTextureLod(texture.albedo, w.xy, 0);
}
