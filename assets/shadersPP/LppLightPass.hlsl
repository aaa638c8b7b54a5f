// Adds one light into "LightRTT" (additive blend): rgb the diffuse light, alpha a specular
// intensity. Reads the view-space normal from "NormalRTT" and the linear depth from
// "DepthRTT"; pixels without geometry stay 0. One of USE_DISTANT, USE_POINT, USE_SPOTLIGHT
// picks the light kind; USE_SHADOW with one of USE_SH0 to USE_SH32 compares against the
// light's shadow map with that many texels of softening. Drawn over a light volume or, with
// an identity "WorldViewProjection", over the whole screen.
//[RYNO_BEGIN]
// title Light pre-pass light
// config baseMaterial : transparent_one_one
// float4x4 WorldViewProjection : 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1 : vertex
// float4x4 CameraProjection : ProjectionTranspose : pixel
// float3 LightPosition : 0,0,0 : pixel
// int LightFalloff : 1 : pixel
// float LightRadius : 1 : pixel
// float LightRadius2 : 1 : pixel
// float3 LightDirection : 0,0,1 : pixel
// float2 SpotlightAngles : 1,0 : pixel
// float3 LightColor : 1,1,1 : pixel
// texture 0 : NormalRTT : preset clamp_to_edge filterPoint noMipMap
// texture 1 : DepthRTT : preset clamp_to_edge filterPoint noMipMap
//RYNO_PP:D:SHADOW:// float4x4 ShadowWorldViewProj : 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1 : pixel
//RYNO_PP:D:SHADOW:// float ShadowMaxD : 1 : pixel
//RYNO_PP:D:SHADOW:// float3 ShadowColor : 0,0,0 : pixel
//RYNO_PP:D:SHADOW:// float2 ShadowMapSize : 512,512 : pixel
//RYNO_PP:D:SHADOW:// float ShadowEpsilon : 0.00005 : pixel
//RYNO_PP:D:SHADOW:// texture 2 : ShadowMap : preset clamp_to_edge filterPoint noMipMap
//[RYNO_END]

#define RY_OWN_VERTEX_STAGE
#include "RyPostQuad.fxh"

float4x4 WorldViewProjection;
float4x4 CameraProjection;
float3 LightPosition;
int LightFalloff;
float LightRadius;
float LightRadius2;
float3 LightDirection;
float2 SpotlightAngles;
float3 LightColor;

Texture2D g_normal : register(t0);
SamplerState g_normalSampler : register(s0);
Texture2D g_depth : register(t1);
SamplerState g_depthSampler : register(s1);

#ifdef USE_SHADOW
float4x4 ShadowWorldViewProj;
float ShadowMaxD;
float3 ShadowColor;
float2 ShadowMapSize;
float ShadowEpsilon;
Texture2D g_shadow : register(t2);
SamplerState g_shadowSampler : register(s2);

#if defined(USE_SH1)
static const int SHADOW_TAPS = 4;
static const float SHADOW_SPREAD = 1.0;
#elif defined(USE_SH2)
static const int SHADOW_TAPS = 8;
static const float SHADOW_SPREAD = 2.0;
#elif defined(USE_SH4)
static const int SHADOW_TAPS = 12;
static const float SHADOW_SPREAD = 4.0;
#elif defined(USE_SH8)
static const int SHADOW_TAPS = 16;
static const float SHADOW_SPREAD = 8.0;
#elif defined(USE_SH16)
static const int SHADOW_TAPS = 24;
static const float SHADOW_SPREAD = 16.0;
#elif defined(USE_SH32)
static const int SHADOW_TAPS = 32;
static const float SHADOW_SPREAD = 32.0;
#else
static const int SHADOW_TAPS = 1;
static const float SHADOW_SPREAD = 0.0;
#endif
#endif

struct SLightOut
{
	float4 Position : SV_Position;
	float4 Clip : TEXCOORD0;
};

SLightOut vs_main(float3 position : POSITION)
{
	SLightOut output;
	output.Position = mul(float4(position, 1.0), WorldViewProjection);
	output.Clip = output.Position;
	return output;
}

float rangeAttenuation(float lightDistance)
{
	float inside = lightDistance < LightRadius2 ? 1.0 : 0.0;
	float radius = max(LightRadius, 0.0001);
	float d = max(lightDistance, 0.0001);
	if (LightFalloff == 1)
		return saturate(1.0 - lightDistance / max(LightRadius2, 0.0001));
	if (LightFalloff == 4)
		return min(1.0, radius / d) * inside;
	if (LightFalloff == 5)
		return min(1.0, (radius * radius) / (d * d)) * inside;
	return 1.0;
}

#ifdef USE_SHADOW
// The fraction of the light reaching a view-space position: 1 outside the shadow map.
float shadowLit(float3 viewPosition)
{
	float4 lightClip = mul(float4(viewPosition, 1.0), ShadowWorldViewProj);
	if (lightClip.w <= 0.0)
		return 1.0;
#ifdef USE_DISTANT
	float depth = lightClip.z;
#else
	float depth = lightClip.w / max(ShadowMaxD, 0.0001);
#endif
	float2 uv = ryClipToTexCoord(lightClip);
	if (any(uv < 0.0) || any(uv > 1.0) || depth >= 1.0)
		return 1.0;
	float2 texel = 1.0 / max(ShadowMapSize, float2(1.0, 1.0));
	float bias = ShadowEpsilon + 0.002;
	float lit = 0.0;
	[loop] for (int i = 0; i < SHADOW_TAPS; ++i)
	{
		// Taps on a spiral with golden-angle steps, spreading out to SHADOW_SPREAD texels.
		float radius = SHADOW_TAPS > 1 ? SHADOW_SPREAD * sqrt((float(i) + 0.5) / float(SHADOW_TAPS)) : 0.0;
		float angle = float(i) * 2.39996323;
		float2 offset = float2(cos(angle), sin(angle)) * radius * texel;
		float stored = g_shadow.SampleLevel(g_shadowSampler, uv + offset, 0).r;
		lit += depth - bias <= stored ? 1.0 : 0.0;
	}
	return lit / float(SHADOW_TAPS);
}
#endif

float4 ps_main(SLightOut input) : SV_Target
{
	float2 uv = ryClipToTexCoord(input.Clip);
	float4 encoded = g_normal.SampleLevel(g_normalSampler, uv, 0);
	if (!ryHasGeometry(encoded))
		return float4(0.0, 0.0, 0.0, 0.0);
	float depth = g_depth.SampleLevel(g_depthSampler, uv, 0).r;
	float3 position = ryViewPosition(input.Clip.xy / input.Clip.w, depth, CameraProjection);
	float3 normal = ryDecodeNormal(encoded);

#ifdef USE_DISTANT
	float3 toLight = -normalize(LightDirection);
	float attenuation = 1.0;
#else
	float3 offset = LightPosition - position;
	float lightDistance = length(offset);
	float3 toLight = offset / max(lightDistance, 0.0001);
	float attenuation = rangeAttenuation(lightDistance);
#endif
#ifdef USE_SPOTLIGHT
	float cosAngle = dot(-toLight, normalize(LightDirection));
	attenuation *= smoothstep(SpotlightAngles.y, max(SpotlightAngles.x, SpotlightAngles.y + 0.0001), cosAngle);
#endif
#ifdef USE_SHADOW
	float lit = shadowLit(position);
	float3 shadowTint = lerp(ShadowColor, float3(1.0, 1.0, 1.0), lit);
#else
	float3 shadowTint = float3(1.0, 1.0, 1.0);
#endif
	float diffuse = saturate(dot(normal, toLight)) * attenuation;
	float3 halfway = normalize(toLight + normalize(-position));
	float specular = pow(saturate(dot(normal, halfway)), 16.0) * diffuse;
	return float4(LightColor * diffuse * shadowTint, specular * ryLuminance(LightColor * shadowTint));
}
