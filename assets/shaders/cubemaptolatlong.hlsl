// Copies a cube map (texture layer 0) into a latitude-longitude map: the top row looks
// straight up (+Y), the bottom row straight down; across a row the longitude runs from -Z
// (left edge) through -X, +Z (centre) and +X back to -Z.
//[RYNO_BEGIN]
// title Cube map to lat-long
// texture : : cube clamp_to_edge linear
//[RYNO_END]

#include "RyUtilityQuad.fxh"

TextureCube g_cube : register(t0);
SamplerState g_cubeSampler : register(s0);

float4 ps_main(SRyQuadOut input) : SV_Target
{
	return g_cube.SampleLevel(g_cubeSampler, ryLatLongDirection(input.TexCoord), 0);
}
