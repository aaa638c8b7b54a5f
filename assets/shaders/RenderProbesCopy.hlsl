// Copies one rendered cube face (texture layer 0) into the probe texture: probe "Probe" owns a
// row of six face tiles, "Face" picks the tile, and "ProbeCount" rows fill the target's height.
// The numbers are set as integers and arrive in the shader as floats.
//[RYNO_BEGIN]
// title Probe face copy
// int Probe : 0 : both
// int Face : 0 : both
// int ProbeCount : 1 : vertex
// texture : : clamp_to_edge linear
//[RYNO_END]

float Probe;
float Face;
float ProbeCount;

Texture2D g_face : register(t0);
SamplerState g_faceSampler : register(s0);

struct SCopyOut
{
	float4 Position : SV_Position;
	float2 TexCoord : TEXCOORD0;
};

SCopyOut vs_main(float3 position : POSITION, float2 texCoord : TEXCOORD0)
{
	SCopyOut output;
	float rows = max(ProbeCount, 1.0);
	float2 tile = float2((Face + texCoord.x) / 6.0, (Probe + texCoord.y) / rows);
	output.Position = float4(tile.x * 2.0 - 1.0, 1.0 - tile.y * 2.0, 0.0, 1.0);
	output.TexCoord = texCoord;
	return output;
}

float4 ps_main(SCopyOut input) : SV_Target
{
	return g_face.SampleLevel(g_faceSampler, input.TexCoord, 0);
}
