// The sample's camera shader: a warm grade that darkens towards the corners of the picture.
//[RYNO_BEGIN]
// title Grade
// texture 0 : : clamp_to_edge filterPoint noMipMap
//[RYNO_END]
#include "RyPostQuad.fxh"
Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);
float4 ps_main(SRyQuadOut input) : SV_Target
{
	float4 c = g_source.SampleLevel(g_sourceSampler, input.TexCoord, 0);
	float grey = ryLuminance(c.rgb);
	float3 warm = grey * float3(1.35, 1.0, 0.6);
	float2 fromCentre = input.TexCoord - 0.5;
	float vignette = saturate(1.0 - dot(fromCentre, fromCentre) * 2.2);
	return float4(lerp(c.rgb, warm, 0.75) * vignette, c.a);
}
