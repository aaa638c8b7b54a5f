// Adds texture layer 0, scaled by "Intensity", onto the bound target (additive blend),
// stretched to the target's size.
//[RYNO_BEGIN]
// title Compose and up-sample
// config baseMaterial : transparent_one_one
// float Intensity : 1 : pixel
// texture 0 : : clamp_to_edge noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

float Intensity;

Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);

float4 ps_main(SRyQuadOut input) : SV_Target
{
	return g_source.SampleLevel(g_sourceSampler, input.TexCoord, 0) * Intensity;
}
