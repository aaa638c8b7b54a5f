// The glow source from the frame in texture layer 0: colour x alpha x "GlowSurfaceIntensity"
// (surfaces mark their glow in alpha), plus the bloom: the colour above "BloomThreshold"
// times "BloomIntensity".
//[RYNO_BEGIN]
// title Glow mask
// float GlowSurfaceIntensity : GlowSurfaceIntensity : pixel
// float BloomThreshold : BloomThreshold : pixel
// float BloomIntensity : BloomIntensity : pixel
// texture 0 : : clamp_to_edge noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

float GlowSurfaceIntensity;
float BloomThreshold;
float BloomIntensity;

Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float4 colour = g_source.SampleLevel(g_sourceSampler, input.TexCoord, 0);
	float3 glow = colour.rgb * saturate(colour.a) * GlowSurfaceIntensity;
	float3 bloom = max(colour.rgb - BloomThreshold, 0.0) * BloomIntensity;
	return float4(glow + bloom, 1.0);
}
