// Light scattered by the air inside a spot light's cone, added to the frame (additive
// blend). "invConeTransform" takes world space into the cone's own space (apex at 0, axis
// +Z); the ray from the camera to the geometry in "DepthRTT" is marched where it is inside
// the cone, each step adding density x colour fading along the axis and towards the soft
// edge. USE_SHADOW reads the light's shadow map (layer 1) so occluded steps add nothing;
// USE_PROJIMAGE tints each step by the light's projection image (the next layer).
//[RYNO_BEGIN]
// title Volumetric spot light
// config baseMaterial : transparent_one_one
// float4x4 WorldViewProjection : 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1 : vertex
// float4x4 CameraProjection : ProjectionTranspose : pixel
// float4x4 CameraViewInverse : ViewInverseTranspose : pixel
// float3 CameraPosition : ViewPosition : pixel
// float3 LightPosition : 0,0,0 : pixel
// float3 LightColor : 1,1,1 : pixel
// float LightRadius : 1 : pixel
// float LightPower : 1 : pixel
// float LightTanThetaSqr : 1 : pixel
// float LightConeBase : 0 : pixel
// float SoftEdgeRatio : 0 : pixel
// float IntensityClamp : 1000000 : pixel
// float4x4 invConeTransform : 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1 : pixel
// texture 0 : DepthRTT : preset clamp_to_edge filterPoint noMipMap
//RYNO_PP:D:SHADOW:// float4x4 LightWorldViewProj : 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1 : pixel
//RYNO_PP:U:SHADOW://RYNO_PP:D:PROJIMAGE:// float4x4 LightWorldViewProj : 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1 : pixel
//RYNO_PP:D:SHADOW:// texture 1 : : clamp_to_edge filterPoint noMipMap
//RYNO_PP:D:SHADOW://RYNO_PP:D:PROJIMAGE:// texture 2 : : clamp_to_border
//RYNO_PP:U:SHADOW://RYNO_PP:D:PROJIMAGE:// texture 1 : : clamp_to_border
//[RYNO_END]

#include "RyVolumetric.fxh"
#include "RyShadowDepth.fxh"

float LightTanThetaSqr;
float LightConeBase;
float SoftEdgeRatio;
float4x4 invConeTransform;

#if defined(USE_SHADOW) || defined(USE_PROJIMAGE)
float4x4 LightWorldViewProj;
#endif
#ifdef USE_SHADOW
Texture2D g_shadow : register(t1);
SamplerState g_shadowSampler : register(s1);
#ifdef USE_PROJIMAGE
Texture2D g_image : register(t2);
SamplerState g_imageSampler : register(s2);
#endif
#elif defined(USE_PROJIMAGE)
Texture2D g_image : register(t1);
SamplerState g_imageSampler : register(s1);
#endif

float3 stepLight(float3 world, float3 local)
{
	float3 tint = float3(1.0, 1.0, 1.0);
#if defined(USE_SHADOW) || defined(USE_PROJIMAGE)
	float4 lightClip = mul(float4(world, 1.0), LightWorldViewProj);
	float2 uv = ryClipToTexCoord(lightClip);
#endif
#ifdef USE_SHADOW
	float depth = lightClip.w / clamp(LightRadius, 0.0001, 5000.0);
	if (all(uv >= 0.0) && all(uv <= 1.0))
	{
		float stored = g_shadow.SampleLevel(g_shadowSampler, uv, 0).r;
		if (depth - 0.002 > stored)
			return float3(0.0, 0.0, 0.0);
	}
#endif
#ifdef USE_PROJIMAGE
	tint = g_image.SampleLevel(g_imageSampler, uv, 0).rgb;
#endif
	return tint;
}

float4 ps_main(SVolumeOut input) : SV_Target
{
	float radius = max(LightRadius, 0.0001);
	float3 start = CameraPosition;
	float3 end = rySceneWorldPosition(input.Clip, 1000000.0);
	float3 localStart = mul(float4(start, 1.0), invConeTransform).xyz;
	float3 localEnd = mul(float4(end, 1.0), invConeTransform).xyz;
	// Only the stretch of the ray inside the box around the cone is marched.
	float3 ray = localEnd - localStart;
	float spread = radius * sqrt(max(LightTanThetaSqr, 0.0));
	float3 low = float3(-spread, -spread, 0.0);
	float3 high = float3(spread, spread, radius);
	float enter = 0.0;
	float leave = 1.0;
	[unroll] for (int axis = 0; axis < 3; ++axis)
	{
		if (abs(ray[axis]) > 0.000001)
		{
			float a = (low[axis] - localStart[axis]) / ray[axis];
			float b = (high[axis] - localStart[axis]) / ray[axis];
			enter = max(enter, min(a, b));
			leave = min(leave, max(a, b));
		}
		else if (localStart[axis] < low[axis] || localStart[axis] > high[axis])
			return float4(0.0, 0.0, 0.0, 0.0);
	}
	if (leave <= enter)
		return float4(0.0, 0.0, 0.0, 0.0);
	float stride = (leave - enter) / float(VOLUME_STEPS);
	float worldStep = length(end - start) * stride;
	float3 sum = float3(0.0, 0.0, 0.0);
	[loop] for (int i = 0; i < VOLUME_STEPS; ++i)
	{
		float t = enter + (float(i) + 0.5) * stride;
		float3 local = localStart + ray * t;
		float coneSq = local.z * local.z * LightTanThetaSqr;
		float offAxisSq = dot(local.xy, local.xy);
		if (offAxisSq >= coneSq)
			continue;
		float edge = 1.0 - sqrt(offAxisSq / max(coneSq, 0.000001));
		float soft = SoftEdgeRatio > 0.0001 ? saturate(edge / SoftEdgeRatio) : 1.0;
		float fall = saturate(1.0 - local.z / radius) + LightConeBase;
		sum += stepLight(lerp(start, end, t), local) * fall * soft * worldStep;
	}
	float3 colour = min(LightColor * sum * LightPower / radius, IntensityClamp);
	return float4(colour, 0.0);
}
