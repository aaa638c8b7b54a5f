// One direction of the depth-of-field blur: colour and circle of confusion (alpha) from layer
// 0, gathered along the direction at "angle" radians over up to 8 x "radiusScale" texels.
// A tap only counts as far as its own circle reaches, so sharp pixels never bleed into
// blurred ones. The circle is passed on in alpha for the next direction.
//[RYNO_BEGIN]
// title Depth of field blur
// float angle : 0 : pixel
// float radiusScale : 1 : pixel
// texture 0 : : clamp_to_edge noMipMap
// texture 1 : : clamp_to_edge filterPoint noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

float angle;
float radiusScale;

Texture2D g_colour : register(t0);
SamplerState g_colourSampler : register(s0);

static const int DOF_TAPS = 8;

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float width, height;
	g_colour.GetDimensions(width, height);
	float4 centre = g_colour.SampleLevel(g_colourSampler, input.TexCoord, 0);
	float reach = 8.0 * max(radiusScale, 0.0);
	float2 stride = float2(cos(angle), sin(angle)) / float2(width, height) * reach / float(DOF_TAPS);
	float3 sum = centre.rgb;
	float weights = 1.0;
	[unroll] for (int i = 1; i <= DOF_TAPS; ++i)
	{
		float tapReach = float(i) / float(DOF_TAPS);
		float4 a = g_colour.SampleLevel(g_colourSampler, input.TexCoord + stride * float(i), 0);
		float4 b = g_colour.SampleLevel(g_colourSampler, input.TexCoord - stride * float(i), 0);
		float wa = saturate((min(a.a, centre.a) - tapReach) * 8.0 + 1.0) * (centre.a > 0.0 ? 1.0 : 0.0);
		float wb = saturate((min(b.a, centre.a) - tapReach) * 8.0 + 1.0) * (centre.a > 0.0 ? 1.0 : 0.0);
		sum += a.rgb * wa + b.rgb * wb;
		weights += wa + wb;
	}
	return float4(sum / weights, centre.a);
}
