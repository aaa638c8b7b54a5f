// The shadow caster of materials without a "shadow" technique: linear depth from the light
// into the R32F shadow map (see RyShadowDepth.fxh).
//[RYNO_BEGIN]
// title Shadow map depth
// float4x4 ShadowWorldViewProjection : WorldViewProjectionTranspose : vertex
// float4x4 ShadowProjection : ProjectionTranspose : vertex
//[RYNO_END]

#include "RyShadowDepth.fxh"

float4x4 ShadowWorldViewProjection;
float4x4 ShadowProjection;

struct SShadowOut
{
	float4 Position : SV_Position;
	float Depth : TEXCOORD0;
};

SShadowOut vs_main(float3 position : POSITION)
{
	SShadowOut output;
	output.Position = mul(float4(position, 1.0), ShadowWorldViewProjection);
	output.Depth = ryShadowDepth(output.Position, ShadowProjection);
	return output;
}

float4 ps_main(SShadowOut input) : SV_Target
{
	return float4(input.Depth, input.Depth, input.Depth, 1.0);
}
