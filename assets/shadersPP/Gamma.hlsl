// Linear colour of texture layer 0 to display colour with the sRGB curve (a linear toe below
// 0.0031308, then 1.055 x c^(1/2.4) - 0.055). Alpha is passed on.
//[RYNO_BEGIN]
// title Gamma
// texture 0 : : clamp_to_edge noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);

float3 toDisplay(float3 linearColour)
{
	float3 c = saturate(linearColour);
	float3 low = c * 12.92;
	float3 high = 1.055 * pow(c, 1.0 / 2.4) - 0.055;
	return float3(c.r <= 0.0031308 ? low.r : high.r, c.g <= 0.0031308 ? low.g : high.g,
		c.b <= 0.0031308 ? low.b : high.b);
}

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float4 colour = g_source.SampleLevel(g_sourceSampler, input.TexCoord, 0);
	return float4(toDisplay(colour.rgb), colour.a);
}
