// The bright part of texture layer 0 that light streaks start from: the colour above
// "Threshold".
//[RYNO_BEGIN]
// title Light streak threshold
// float Threshold : 0 : pixel
// texture 0 : : clamp_to_edge noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

float Threshold;

Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float4 colour = g_source.SampleLevel(g_sourceSampler, input.TexCoord, 0);
	return float4(max(colour.rgb - Threshold, 0.0), 1.0);
}
