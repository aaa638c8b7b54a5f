// One direction of a separable Gaussian blur of texture layer 0: 13 taps spread over
// "Radius" texels along "Direction" ((1, 0) or (0, 1)), scaled by "Intensity".
//[RYNO_BEGIN]
// title Gaussian blur
// float2 Direction : 1,0 : pixel
// float Radius : 1 : pixel
// float Intensity : 1 : pixel
// texture 0 : : clamp_to_edge noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

float2 Direction;
float Radius;
float Intensity;

Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float width, height;
	g_source.GetDimensions(width, height);
	float2 stride = Direction / float2(width, height) * max(Radius, 0.0) / 6.0;
	float4 sum = float4(0.0, 0.0, 0.0, 0.0);
	float weights = 0.0;
	[unroll] for (int i = -6; i <= 6; ++i)
	{
		// sigma is a third of the radius: the outer taps weigh about 1 %.
		float weight = exp(-float(i * i) / 8.0);
		sum += g_source.SampleLevel(g_sourceSampler, input.TexCoord + stride * float(i), 0) * weight;
		weights += weight;
	}
	return sum / weights * Intensity;
}
