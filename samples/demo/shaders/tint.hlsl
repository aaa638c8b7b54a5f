// The sample's camera shader: a green wash over the picture for a moment of the intro.
//[RYNO_BEGIN]
// title Tint
// texture 0 : : clamp_to_edge filterPoint noMipMap
//[RYNO_END]
#include "RyPostQuad.fxh"
Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);
float4 ps_main(SRyQuadOut input) : SV_Target
{
	float4 c = g_source.SampleLevel(g_sourceSampler, input.TexCoord, 0);
	return float4(c.r * 0.5, c.g * 0.5 + 0.5, c.b * 0.5, c.a);
}
