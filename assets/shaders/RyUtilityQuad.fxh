// The full-screen quad of the engine's utility effects: positions already in clip space,
// texture coordinates from (0, 0) at the top left to (1, 1) at the bottom right.
#ifndef RY_UTILITY_QUAD_FXH
#define RY_UTILITY_QUAD_FXH

static const float RY_PI = 3.14159265358979;

struct SRyQuadOut
{
	float4 Position : SV_Position;
	float2 TexCoord : TEXCOORD0;
};

SRyQuadOut vs_main(float3 position : POSITION, float2 texCoord : TEXCOORD0)
{
	SRyQuadOut output;
	output.Position = float4(position.xy, 0.0, 1.0);
	output.TexCoord = texCoord;
	return output;
}

// The direction a lat-long texel looks at (see cubemaptolatlong.hlsl for the layout).
float3 ryLatLongDirection(float2 uv)
{
	float longitude = (uv.x - 0.5) * 2.0 * RY_PI;
	float latitude = uv.y * RY_PI;
	return float3(sin(latitude) * sin(longitude), cos(latitude), sin(latitude) * cos(longitude));
}

// The direction a texel of a cube face looks at, faces in the order +X, -X, +Y, -Y, +Z, -Z.
float3 ryCubeFaceDirection(float face, float2 uv)
{
	float2 p = uv * 2.0 - 1.0;
	if (face < 0.5)
		return normalize(float3(1.0, -p.y, -p.x));
	if (face < 1.5)
		return normalize(float3(-1.0, -p.y, p.x));
	if (face < 2.5)
		return normalize(float3(p.x, 1.0, p.y));
	if (face < 3.5)
		return normalize(float3(p.x, -1.0, -p.y));
	if (face < 4.5)
		return normalize(float3(p.x, -p.y, 1.0));
	return normalize(float3(-p.x, -p.y, -1.0));
}

#endif
