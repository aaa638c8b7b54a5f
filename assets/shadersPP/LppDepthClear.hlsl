// Resets "NormalRTT" and "DepthRTT" to "no geometry" before the depth pass: normal alpha 0
// (the light pass leaves such pixels unlit) and a depth beyond every light and focal range.
//[RYNO_BEGIN]
// title Light pre-pass depth clear
//[RYNO_END]

#include "RyPostQuad.fxh"

struct SDepthClearOut
{
	float4 Normal : SV_Target0;
	float4 Depth : SV_Target1;
};

SDepthClearOut ps_main(SRyQuadOut input)
{
	SDepthClearOut output;
	output.Normal = float4(0.0, 0.0, 0.0, 0.0);
	output.Depth = float4(RY_NO_GEOMETRY_DEPTH, 0.0, 0.0, 0.0);
	return output;
}
