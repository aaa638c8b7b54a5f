// Shared by the volumetric lights: the world-space ray of a pixel up to the geometry in
// "DepthRTT" (texture layer 0), marched in steps that grow with the quality macro.
#ifndef RY_VOLUMETRIC_FXH
#define RY_VOLUMETRIC_FXH

#define RY_OWN_VERTEX_STAGE
#include "RyPostQuad.fxh"

#if defined(QUALITY_4) || defined(USE_QUALITY_4)
static const int VOLUME_STEPS = 48;
#elif defined(QUALITY_3) || defined(USE_QUALITY_3)
static const int VOLUME_STEPS = 32;
#elif defined(QUALITY_2) || defined(USE_QUALITY_2)
static const int VOLUME_STEPS = 24;
#else
static const int VOLUME_STEPS = 16;
#endif

float4x4 WorldViewProjection;
float4x4 CameraProjection;
float4x4 CameraViewInverse;
float3 CameraPosition;
float3 LightPosition;
float3 LightColor;
float LightRadius;
float LightPower;
float IntensityClamp;

Texture2D g_depth : register(t0);
SamplerState g_depthSampler : register(s0);

struct SVolumeOut
{
	float4 Position : SV_Position;
	float4 Clip : TEXCOORD0;
};

SVolumeOut vs_main(float3 position : POSITION)
{
	SVolumeOut output;
	output.Position = mul(float4(position, 1.0), WorldViewProjection);
	output.Clip = output.Position;
	return output;
}

// The world-space end of the pixel's ray: the geometry, or the light's reach behind it.
float3 rySceneWorldPosition(float4 clip, float maxDistance)
{
	float2 uv = ryClipToTexCoord(clip);
	float depth = g_depth.SampleLevel(g_depthSampler, uv, 0).r;
	float3 view = ryViewPosition(clip.xy / clip.w, min(depth, maxDistance), CameraProjection);
	return mul(float4(view, 1.0), CameraViewInverse).xyz;
}

#endif
