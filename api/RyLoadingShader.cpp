// The built-in loading screen: a cross of two hollow bars at +45 and -45 degrees whose middles
// fill outward with the progress, turn white towards the end, fade in with the first percent and
// fade to black from 100 to 120 percent (the closing frames).
#include "RyLoadingScreen.h"

const char* const RyBuiltInLoadingShader = R"(
float2 resolution;
float progress;

struct SVertexOut
{
	float4 Position : POSITION;
	// The brightness of the whole screen (x) and the height-to-width ratio (y).
	float2 Info : TEXCOORD0;
};

// The engine hands both constants to both stages, so the vertex stage reads them too: it works
// out what is the same for every pixel.
SVertexOut vs_main(float3 position : POSITION)
{
	SVertexOut output;
	output.Position = float4(position, 1.0);
	output.Info.x = min(1.0, progress) * (1.0 - min(max((progress - 1.0) * 5.0, 0.0), 1.0));
	output.Info.y = resolution.y / resolution.x;
	return output;
}

// The hollow bar with a gap in its middle.
float outline(float2 r)
{
	float2 a = abs(r);
	bool outer = a.x < 0.255 && a.y < 0.04;
	bool inner = a.x < 0.245 && a.y < 0.03;
	bool gap = a.x < 0.03;
	return (outer && !inner && !gap) ? 1.0 : 0.0;
}

// The fill, reaching out to t from the middle.
float fill(float2 r, float t)
{
	float2 a = abs(r);
	return (a.x > 0.0 && a.x < 0.235 && a.x < t && a.y < 0.02) ? 1.0 : 0.0;
}

float4 ps_main(float2 pixel : VPOS, float2 info : TEXCOORD0) : COLOR0
{
	float2 q = pixel / resolution - 0.5;
	q.y *= info.y;
	q *= 1.5;
	float t = progress * 0.224 + 0.018;

	float bars = 0.0;
	float fills = 0.0;
	const float c = 0.70710678;
	// Row vector times [[cos, -sin], [sin, cos]] at +45 degrees, then at -45.
	float2x2 plus45 = float2x2(c, -c, c, c);
	float2x2 minus45 = float2x2(c, c, -c, c);
	float2 r = mul(q, plus45);
	bars += outline(r);
	fills += fill(r, t);
	r = mul(q, minus45);
	bars += outline(r);
	fills += fill(r, t);

	float4 colour = bars > 0.0 ? float4(1.0, 1.0, 1.0, 1.0) : float4(0.0, 0.0, 0.0, 0.0);
	if (fills > 0.0)
		colour += lerp(float4(0.95, 0.04, 0.3, 1.0), float4(1.0, 1.0, 1.0, 1.0), saturate(pow(progress, 5.0)));
	return colour * info.x;
}
)";
