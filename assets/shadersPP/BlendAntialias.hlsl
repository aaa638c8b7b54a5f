// Temporal antialias: the current frame (layer 0) mixed with the history (layer 1), "Blend"
// being the current frame's weight. USE_REPROJ_CAMERA finds each pixel's place in the history
// through its depth ("DepthRTT") and the previous camera; USE_VELOCITY_BUFFER through the
// velocity of layer 2 (texture coordinates, current minus previous). USE_VLIMIT keeps the
// history within the current 3 x 3 neighbourhood widened by "VLimit", so moving edges do not
// smear.
//[RYNO_BEGIN]
// title Temporal antialias blend
// float Blend : 1 : pixel
// float VLimit : 0 : pixel
// texture 0 : : clamp_to_edge filterPoint noMipMap
// texture 1 : : clamp_to_edge noMipMap
//RYNO_PP:D:VELOCITY_BUFFER:// texture 2 : : clamp_to_edge filterPoint noMipMap
//RYNO_PP:D:REPROJ_CAMERA:// texture 3 : DepthRTT : preset clamp_to_edge filterPoint noMipMap
//RYNO_PP:D:REPROJ_CAMERA:// float4x4 CameraProjection : ProjectionTranspose : pixel
//RYNO_PP:D:REPROJ_CAMERA:// float4x4 ViewToPrevClip : ViewInversePrevViewProjectionTranspose : pixel
//[RYNO_END]

#include "RyPostQuad.fxh"

float Blend;
float VLimit;

Texture2D g_current : register(t0);
SamplerState g_currentSampler : register(s0);
Texture2D g_history : register(t1);
SamplerState g_historySampler : register(s1);
#ifdef USE_VELOCITY_BUFFER
Texture2D g_velocity : register(t2);
SamplerState g_velocitySampler : register(s2);
#endif
#ifdef USE_REPROJ_CAMERA
Texture2D g_depth : register(t3);
SamplerState g_depthSampler : register(s3);
float4x4 CameraProjection;
float4x4 ViewToPrevClip;
#endif

float4 ps_main(SRyQuadOut input) : SV_Target
{
	float4 current = g_current.SampleLevel(g_currentSampler, input.TexCoord, 0);
	float2 historyCoord = input.TexCoord;
#ifdef USE_VELOCITY_BUFFER
	historyCoord -= g_velocity.SampleLevel(g_velocitySampler, input.TexCoord, 0).xy;
#endif
#ifdef USE_REPROJ_CAMERA
	float depth = g_depth.SampleLevel(g_depthSampler, input.TexCoord, 0).r;
	float2 ndc = float2(input.TexCoord.x * 2.0 - 1.0, 1.0 - input.TexCoord.y * 2.0);
	float3 view = ryViewPosition(ndc, depth, CameraProjection);
	float4 previous = mul(float4(view, 1.0), ViewToPrevClip);
	if (previous.w > 0.0)
		historyCoord = ryClipToTexCoord(previous);
#endif
	float4 history = g_history.SampleLevel(g_historySampler, historyCoord, 0);
	if (any(historyCoord < 0.0) || any(historyCoord > 1.0))
		history = current;
#ifdef USE_VLIMIT
	float width, height;
	g_current.GetDimensions(width, height);
	float2 texel = 1.0 / float2(width, height);
	float4 low = current;
	float4 high = current;
	[unroll] for (int y = -1; y <= 1; ++y)
		[unroll] for (int x = -1; x <= 1; ++x)
		{
			float4 neighbour = g_current.SampleLevel(g_currentSampler, input.TexCoord + texel * float2(x, y), 0);
			low = min(low, neighbour);
			high = max(high, neighbour);
		}
	float4 widen = (high - low) * VLimit;
	history = clamp(history, low - widen, high + widen);
#endif
	return lerp(history, current, saturate(Blend));
}
