// Filters a reflection map one mip level at a time: each texel averages the source over a cone
// around its direction that widens with "MipLevel", so rougher surfaces read higher levels.
// The source is on texture layer 1. Without USE_REFLECCUBE source and destination are lat-long
// maps; with it they are cube maps and "Face" names the face being drawn. With USE_SEAMLESS the
// source is the previous, already filtered level, so each level only widens the cone a little.
//[RYNO_BEGIN]
// title Reflection map filter
// float MipLevel : 0 : pixel
// float Face : 0 : pixel
//RYNO_PP:D:REFLECCUBE:// texture 1 : : cube clamp_to_edge linear
//RYNO_PP:U:REFLECCUBE:// texture 1 : : clamp_v linear
//[RYNO_END]

#include "RyUtilityQuad.fxh"

float MipLevel;
float Face;

#ifdef USE_REFLECCUBE
TextureCube g_source : register(t1);
#else
Texture2D g_source : register(t1);
#endif
SamplerState g_sourceSampler : register(s1);

float3 sampleSource(float3 direction, float level)
{
#ifdef USE_REFLECCUBE
	return g_source.SampleLevel(g_sourceSampler, direction, level).rgb;
#else
	float2 uv = float2(atan2(direction.x, direction.z) / (2.0 * RY_PI) + 0.5, acos(clamp(direction.y, -1.0, 1.0)) / RY_PI);
	return g_source.SampleLevel(g_sourceSampler, uv, level).rgb;
#endif
}

float4 ps_main(SRyQuadOut input) : SV_Target
{
#ifdef USE_REFLECCUBE
	float3 direction = ryCubeFaceDirection(Face, input.TexCoord);
#else
	float3 direction = ryLatLongDirection(input.TexCoord);
#endif
#ifdef USE_SEAMLESS
	float spread = 0.15;
	float level = 0.0;
#else
	float spread = 0.08 * MipLevel;
	float level = MipLevel;
#endif
	float3 up = abs(direction.y) < 0.99 ? float3(0.0, 1.0, 0.0) : float3(1.0, 0.0, 0.0);
	float3 side = normalize(cross(up, direction));
	up = cross(direction, side);
	float3 sum = sampleSource(direction, level);
	float weight = 1.0;
	[unroll] for (int i = 0; i < 8; ++i)
	{
		float angle = float(i) * (RY_PI / 4.0);
		float3 tilted = normalize(direction + spread * (cos(angle) * side + sin(angle) * up));
		sum += 0.5 * sampleSource(tilted, level);
		weight += 0.5;
	}
	return float4(sum / weight, 1.0);
}
