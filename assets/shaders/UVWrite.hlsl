// Draws a mesh in its texture space: each triangle lands where its first texture coordinates
// put it, and writes its world-space position, so the probes can be placed on the surface.
// Its "uv" technique makes the technique known to the engine; a material whose own effect has
// none is drawn with this effect's first technique, the same code.
//[RYNO_BEGIN]
// title Texture-space position write
// float4x4 world : World : vertex
// config techniques : uv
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
	output.WorldPosition = mul(world, float4(position, 1.0)).xyz;
	return output;
}

float4 ps_main(SUVOut input) : SV_Target
{
	return float4(input.WorldPosition, 1.0);
}
