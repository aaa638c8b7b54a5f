// Morphological antialias, pass 2 (edge pixels only, through the stencil): for each edge of a
// pixel, the distances to the edge's two ends (up to 16 pixels each way) and the edges that
// cross it there pick the share of the pixel and its neighbour that the true outline covers,
// read from the area table (layer 1); the crossing edges are decoded through the search table
// (layer 2). Both tables come from tools/smaa_tables.py. Layer 0 holds the edges.
// Output: r the share this pixel takes from the one above, g the share the one above takes
// from this one, b and a the same towards the left neighbour.
//[RYNO_BEGIN]
// title Antialias blending weights
// texture 0 : : clamp_to_edge filterPoint noMipMap
// texture 1 : : clamp_to_edge filterPoint noMipMap
// texture 2 : : clamp_to_edge filterPoint noMipMap
//[RYNO_END]

#include "RyPostQuad.fxh"

// The area table: 4 x 4 tiles of 17 x 17 texels; tile (e1, e2) by the crossing codes at the
// two ends, texel (d1, d2) within it by the distances to them.
static const int MAX_SEARCH = 16;
static const float AREA_TILE = 17.0;
static const float AREA_SIZE = 68.0;

Texture2D g_edges : register(t0);
SamplerState g_edgesSampler : register(s0);
Texture2D g_area : register(t1);
SamplerState g_areaSampler : register(s1);
Texture2D g_search : register(t2);
SamplerState g_searchSampler : register(s2);

float2 edgesAt(float2 coord, float2 texel, float2 offset)
{
	return g_edges.SampleLevel(g_edgesSampler, coord + offset * texel, 0).rg;
}

// Crossing code: 1 when the crossing edge lies on the neighbour's side, 2 on this side.
float crossing(float neighbourSide, float ownSide)
{
	float2 texel = float2(neighbourSide > 0.5 ? 1.0 : 0.0, ownSide > 0.5 ? 1.0 : 0.0);
	return round(g_search.SampleLevel(g_searchSampler, (texel + 0.5) / 2.0, 0).r * 3.0);
}

float2 areaOf(float e1, float e2, float d1, float d2)
{
	float2 texelCoord = float2(e1 * AREA_TILE + d1, e2 * AREA_TILE + d2) + 0.5;
	return g_area.SampleLevel(g_areaSampler, texelCoord / AREA_SIZE, 0).rg;
}

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float width, height;
	g_edges.GetDimensions(width, height);
	float2 texel = 1.0 / float2(width, height);
	float2 coord = input.TexCoord;
	float2 here = edgesAt(coord, texel, float2(0.0, 0.0));
	float4 weights = float4(0.0, 0.0, 0.0, 0.0);

	if (here.g > 0.5)
	{
		// Edge on the top side: walk along the row.
		float d1 = 0.0;
		[loop] for (int i = 1; i <= MAX_SEARCH; ++i)
		{
			if (edgesAt(coord, texel, float2(-float(i), 0.0)).g < 0.5)
				break;
			d1 = float(i);
		}
		float d2 = 0.0;
		[loop] for (int j = 1; j <= MAX_SEARCH; ++j)
		{
			if (edgesAt(coord, texel, float2(float(j), 0.0)).g < 0.5)
				break;
			d2 = float(j);
		}
		float e1 = crossing(edgesAt(coord, texel, float2(-d1, -1.0)).r, edgesAt(coord, texel, float2(-d1, 0.0)).r);
		float e2 = crossing(edgesAt(coord, texel, float2(d2 + 1.0, -1.0)).r, edgesAt(coord, texel, float2(d2 + 1.0, 0.0)).r);
		float2 area = areaOf(e1, e2, d1, d2);
		weights.r = area.g;
		weights.g = area.r;
	}
	if (here.r > 0.5)
	{
		// Edge on the left side: walk along the column.
		float d1 = 0.0;
		[loop] for (int i = 1; i <= MAX_SEARCH; ++i)
		{
			if (edgesAt(coord, texel, float2(0.0, -float(i))).r < 0.5)
				break;
			d1 = float(i);
		}
		float d2 = 0.0;
		[loop] for (int j = 1; j <= MAX_SEARCH; ++j)
		{
			if (edgesAt(coord, texel, float2(0.0, float(j))).r < 0.5)
				break;
			d2 = float(j);
		}
		float e1 = crossing(edgesAt(coord, texel, float2(-1.0, -d1)).g, edgesAt(coord, texel, float2(0.0, -d1)).g);
		float e2 = crossing(edgesAt(coord, texel, float2(-1.0, d2 + 1.0)).g, edgesAt(coord, texel, float2(0.0, d2 + 1.0)).g);
		float2 area = areaOf(e1, e2, d1, d2);
		weights.b = area.g;
		weights.a = area.r;
	}
	return weights;
}
