// Morphological antialias, pass 1: luma edges of texture layer 0 into a cleared target. Red
// marks an edge on a pixel's left side, green one on its top side. Pixels without an edge
// are discarded, so the stencil (replace with 1) marks exactly the edge pixels for pass 2.
//[RYNO_BEGIN]
// title Antialias edges
// texture 0 : : clamp_to_edge filterPoint noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

// A luma step below this is no edge (about 25 of 255).
static const float EDGE_THRESHOLD = 0.1;

Texture2D g_source : register(t0);
SamplerState g_sourceSampler : register(s0);

float lumaAt(float2 coord)
{
	return ryLuminance(g_source.SampleLevel(g_sourceSampler, coord, 0).rgb);
}

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float width, height;
	g_source.GetDimensions(width, height);
	float2 texel = 1.0 / float2(width, height);
	float centre = lumaAt(input.TexCoord);
	float left = lumaAt(input.TexCoord - float2(texel.x, 0.0));
	float top = lumaAt(input.TexCoord - float2(0.0, texel.y));
	float2 edges = step(EDGE_THRESHOLD, abs(float2(centre - left, centre - top)));
	if (edges.x + edges.y == 0.0)
		discard;
	return float4(edges, 0.0, 1.0);
}
