,void main()
{
    float t = 0.5 * (normalize(input.world_ray_direction).y + 1.0);
    ray_payloads.radiance = lerp(float4(1.0, 1.0, 1.0, 1.0), float4(0.5, 0.7, 1.0, 1.0), t);
}
