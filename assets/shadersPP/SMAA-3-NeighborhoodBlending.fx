// Morphological antialias, pass 3: each pixel of the source (layer 0) mixes in its neighbours
// by the weights of pass 2 (layer 1): its own for the top and left edges, the lower and right
// neighbours' for its bottom and right edges; the stronger direction wins.
//[RYNO_BEGIN]
// title Antialias neighbourhood blend
// texture 0 : : clamp_to_edge filterPoint noMipMap
// texture 1 : : clamp_to_edge filterPoint noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);
Texture2D g_weights : register(t1);
SamplerState g_weightsSampler : register(s1);

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float width, height;
	g_source.GetDimensions(width, height);
	float2 texel = 1.0 / float2(width, height);
	float2 coord = input.TexCoord;
	float4 own = g_weights.SampleLevel(g_weightsSampler, coord, 0);
	float takeTop = own.r;
	float takeLeft = own.b;
	float takeBottom = g_weights.SampleLevel(g_weightsSampler, coord + float2(0.0, texel.y), 0).g;
	float takeRight = g_weights.SampleLevel(g_weightsSampler, coord + float2(texel.x, 0.0), 0).a;
	float4 centre = g_source.SampleLevel(g_sourceSampler, coord, 0);
	if (max(takeTop, takeBottom) >= max(takeLeft, takeRight))
	{
		float4 top = g_source.SampleLevel(g_sourceSampler, coord - float2(0.0, texel.y), 0);
		float4 bottom = g_source.SampleLevel(g_sourceSampler, coord + float2(0.0, texel.y), 0);
		return centre * (1.0 - takeTop - takeBottom) + top * takeTop + bottom * takeBottom;
	}
	float4 left = g_source.SampleLevel(g_sourceSampler, coord - float2(texel.x, 0.0), 0);
	float4 right = g_source.SampleLevel(g_sourceSampler, coord + float2(texel.x, 0.0), 0);
	return centre * (1.0 - takeLeft - takeRight) + left * takeLeft + right * takeRight;
}
