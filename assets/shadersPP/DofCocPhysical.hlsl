// Circle of confusion of a thin lens focused at "FocalDistance" with aperture "FStop": the
// blur grows with |depth - focus| / depth and shrinks with the f-number. Writes the colour of
// layer 0 with the circle (0 sharp to 1 widest) in alpha; layer 1 is the depth.
//[RYNO_BEGIN]
// title Depth of field, physical circle of confusion
// float FocalDistance : FocalDistance : pixel
// float FStop : FStop : pixel
// texture 0 : : clamp_to_edge noMipMap
// texture 1 : : clamp_to_edge filterPoint noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

float FocalDistance;
float FStop;

Texture2D g_colour : register(t0);
SamplerState g_colourSampler : register(s0);
Texture2D g_depth : register(t1);
SamplerState g_depthSampler : register(s1);

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float3 colour = g_colour.SampleLevel(g_colourSampler, input.TexCoord, 0).rgb;
	float depth = max(g_depth.SampleLevel(g_depthSampler, input.TexCoord, 0).r, 0.0001);
	// An f-number of 1 blurs fully at twice or half the focal distance.
	float coc = saturate(abs(depth - FocalDistance) / depth * 2.0 / max(FStop, 0.1));
	return float4(colour, coc);
}
