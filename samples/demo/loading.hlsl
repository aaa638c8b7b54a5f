// The sample's loading screen: a thin bar across the middle of a black screen that fills from
// the left with the load and fades out as the demo starts (progress 1 to 1.2). The engine hands
// "resolution" (pixels) and "progress" (0 to 1.2) to both stages, so both stages read both.
float2 resolution;
float progress;

struct SVertexOut
{
	float4 Position : POSITION;
	// The pixel position of the corner (xy) and the brightness of the whole screen (z).
	float3 Info : TEXCOORD0;
};

SVertexOut vs_main(float3 position : POSITION)
{
	SVertexOut output;
	output.Position = float4(position, 1.0);
	output.Info.xy = (position.xy * float2(0.5, -0.5) + 0.5) * resolution;
	output.Info.z = 1.0 - saturate((progress - 1.0) * 5.0);
	return output;
}

float4 ps_main(float3 info : TEXCOORD0) : COLOR0
{
	float2 q = info.xy / resolution - 0.5;
	float barHeight = 3.0 / resolution.y;
	bool inBar = abs(q.y) < barHeight && abs(q.x) < 0.3;
	float filled = (q.x + 0.3) / 0.6 <= saturate(progress) ? 1.0 : 0.25;
	float3 colour = inBar ? float3(0.45, 0.85, 1.0) * filled : float3(0.0, 0.0, 0.0);
	return float4(colour * info.z, 1.0);
}
