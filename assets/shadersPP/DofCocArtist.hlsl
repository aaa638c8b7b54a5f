// Circle of confusion from the artist's focal range: sharp at "DofFocalRangeFocused", fully
// blurred at "DofFocalRangeMin" and nearer and at "DofFocalRangeMax" and farther. Writes the
// colour of layer 0 with the circle (0 sharp to 1 widest) in alpha; layer 1 is the depth.
//[RYNO_BEGIN]
// title Depth of field, artist circle of confusion
// float DofFocalRangeMin : DofFocalRangeMin : pixel
// float DofFocalRangeFocused : DofFocalRangeFocused : pixel
// float DofFocalRangeMax : DofFocalRangeMax : pixel
// texture 0 : : clamp_to_edge noMipMap
// texture 1 : : clamp_to_edge filterPoint noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

float DofFocalRangeMin;
float DofFocalRangeFocused;
float DofFocalRangeMax;

Texture2D g_colour : register(t0);
SamplerState g_colourSampler : register(s0);
Texture2D g_depth : register(t1);
SamplerState g_depthSampler : register(s1);

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float3 colour = g_colour.SampleLevel(g_colourSampler, input.TexCoord, 0).rgb;
	float depth = g_depth.SampleLevel(g_depthSampler, input.TexCoord, 0).r;
	float coc;
	if (depth < DofFocalRangeFocused)
		coc = saturate((DofFocalRangeFocused - depth) / max(DofFocalRangeFocused - DofFocalRangeMin, 0.0001));
	else
		coc = saturate((depth - DofFocalRangeFocused) / max(DofFocalRangeMax - DofFocalRangeFocused, 0.0001));
	return float4(colour, coc);
}
