// Draws a mesh in its texture space: each triangle lands where its first texture coordinates
// put it, and writes its world-space position, so the probes can be placed on the surface.
//[RYNO_BEGIN]
// title Texture-space position write
// float4x4 world : World : vertex
//[RYNO_END]

float4x4 world;

struct SUVOut
{
	float4 Position : SV_Position;
	float3 WorldPosition : TEXCOORD0;
};

SUVOut vs_main(float3 position : POSITION, float2 texCoord : TEXCOORD0)
{
	SUVOut output;
	output.Position = float4(texCoord.x * 2.0 - 1.0, 1.0 - texCoord.y * 2.0, 0.0, 1.0);
	output.WorldPosition = mul(float4(position, 1.0), world).xyz;
	return output;
}

float4 ps_main(SUVOut input) : SV_Target
{
	return float4(input.WorldPosition, 1.0);
}
