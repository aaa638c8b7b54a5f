// The full-screen quad every post pass draws, and the encodings the renderer's passes share
// (see CONTRACT.md beside this file).
#ifndef RY_POST_QUAD_FXH
#define RY_POST_QUAD_FXH

static const float RY_PI = 3.14159265358979;
// "DepthRTT" where no geometry was drawn: far enough for every light range and focal plane.
static const float RY_NO_GEOMETRY_DEPTH = 100000000.0;

struct SRyQuadOut
{
	float4 Position : SV_Position;
	float2 TexCoord : TEXCOORD0;
};

// Shaders with a vertex stage of their own define RY_OWN_VERTEX_STAGE before the include.
#ifndef RY_OWN_VERTEX_STAGE
SRyQuadOut vs_main(float3 position : POSITION, float2 texCoord : TEXCOORD0)
{
	SRyQuadOut output;
	output.Position = float4(position.xy, 0.0, 1.0);
	output.TexCoord = texCoord;
	return output;
}
#endif

float ryLuminance(float3 colour)
{
	return dot(colour, float3(0.2126, 0.7152, 0.0722));
}

// "NormalRTT" holds the view-space normal as n * 0.5 + 0.5 and alpha 1 where geometry was drawn.
bool ryHasGeometry(float4 encoded)
{
	return encoded.a > 0.5;
}

float3 ryDecodeNormal(float4 encoded)
{
	return normalize(encoded.xyz * 2.0 - 1.0);
}

float4 ryEncodeNormal(float3 normal)
{
	return float4(normalize(normal) * 0.5 + 0.5, 1.0);
}

// The view-space position of a pixel from its normalised device coordinates and its linear
// depth, for a perspective projection (row-vector matrices, w = view z). The projection's
// third row carries the sub-pixel jitter, so it is read back rather than assumed zero.
float3 ryViewPosition(float2 ndc, float depth, float4x4 projection)
{
	float4 xAxis = mul(float4(1.0, 0.0, 0.0, 0.0), projection);
	float4 yAxis = mul(float4(0.0, 1.0, 0.0, 0.0), projection);
	float4 zAxis = mul(float4(0.0, 0.0, 1.0, 0.0), projection);
	return float3((ndc.x - zAxis.x) * depth / xAxis.x, (ndc.y - zAxis.y) * depth / yAxis.y, depth);
}

// Texture coordinates of a clip-space position.
float2 ryClipToTexCoord(float4 clip)
{
	return clip.xy / clip.w * float2(0.5, -0.5) + 0.5;
}

#endif
