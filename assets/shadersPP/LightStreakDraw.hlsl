// One pass of a light streak along "direction": four taps 4^(passn - 1) texels apart, each
// weighed by "attenuation" to the power of its distance, so four passes reach 256 texels.
// The first pass tints by "colorize".
//[RYNO_BEGIN]
// title Light streak pass
// float2 direction : 1,0 : pixel
// float3 colorize : 1,1,1 : pixel
// float attenuation : 0.95 : pixel
// float passn : 1 : pixel
// texture 0 : : clamp_to_border noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

float2 direction;
float3 colorize;
float attenuation;
float passn;

Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float width, height;
	g_source.GetDimensions(width, height);
	float spacing = pow(4.0, max(passn, 1.0) - 1.0);
	float2 stride = direction / float2(width, height) * spacing;
	float3 sum = float3(0.0, 0.0, 0.0);
	[unroll] for (int s = 0; s < 4; ++s)
	{
		float weight = pow(saturate(attenuation), spacing * float(s));
		sum += g_source.SampleLevel(g_sourceSampler, input.TexCoord + stride * float(s), 0).rgb * weight;
	}
	if (passn < 1.5)
		sum *= colorize;
	return float4(sum, 1.0);
}
