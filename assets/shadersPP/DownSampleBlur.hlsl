// Halves texture layer 0: four bilinear taps cover the 4 x 4 source texels around each
// target texel.
//[RYNO_BEGIN]
// title Down-sample
// texture 0 : : clamp_to_edge noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float width, height;
	g_source.GetDimensions(width, height);
	float2 texel = 1.0 / float2(width, height);
	float4 sum = g_source.SampleLevel(g_sourceSampler, input.TexCoord + texel * float2(-1.0, -1.0), 0);
	sum += g_source.SampleLevel(g_sourceSampler, input.TexCoord + texel * float2(1.0, -1.0), 0);
	sum += g_source.SampleLevel(g_sourceSampler, input.TexCoord + texel * float2(-1.0, 1.0), 0);
	sum += g_source.SampleLevel(g_sourceSampler, input.TexCoord + texel * float2(1.0, 1.0), 0);
	return sum * 0.25;
}
