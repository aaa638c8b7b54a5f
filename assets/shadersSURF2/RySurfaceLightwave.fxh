// The shading of a LightWave surface shared by "Lpp.hlsl" (opaque, lit from "LightRTT") and
// "Forward.hlsl" (transparent, lit by the scene's lights itself). The surface macros pick the
// surface's textures and the vertex layout; USE_OUTDEPTH and USE_OUTVELOCITY add the linear
// depth and the screen velocity as the second and third outputs (see shadersPP/CONTRACT.md).
//
// Texture layers (eight at most): 0 "LightRTT" (opaque default technique only), 1 colour,
// 2 normal map, 3 reflection image, 4 specularity (else glossiness), 5 diffuse (else
// luminosity), 6 transparency (else translucency), 7 instance data (else reflectivity).
#ifndef RY_SURFACE_LIGHTWAVE_FXH
#define RY_SURFACE_LIGHTWAVE_FXH

#define RY_OWN_VERTEX_STAGE
#include "RyPostQuad.fxh"
#include "RyShadowDepth.fxh"

float4x4 WorldViewProjectionM;
float4x4 WorldViewM;
float4x4 WorldM;
float4x4 ProjectionM;
float4x4 PrevWorldViewProjectionM;
float4x4 ViewInverseM;
float3 LW_BaseColor;
float LW_Luminosity;
float LW_Diffuse;
float LW_Specularity;
float LW_Glossiness;
float LW_Reflectivity;
float LW_Transparency;
float LW_Translucency;
float LW_Bump;
float LW_GlowValue;
float LW_VertexColoring;
float LW_ReflectionMaxMip;
#ifdef USE_CUBEMAPAABB
// The node's cube map was taken at CubeMapPosition inside a box (centre, half extents).
float3 CubeMapPosition;
float3 CubeMapAABBPosition;
float3 CubeMapAABBScale;
#endif
#ifdef USE_INSTANCEDATAANIM
float TimeScene;
float InstanceDataStartTime;
float InstanceDataFps;
float InstanceDataFrames;
float InstanceCountM;
#endif

#if defined(USE_TECH_DEPTH) || defined(USE_TECH_SHADOW)
#define RY_GEOMETRY_ONLY
#endif

#if !defined(RY_GEOMETRY_ONLY) && !defined(RY_FORWARD)
Texture2D g_light : register(t0);
SamplerState g_lightSampler : register(s0);
#endif
#ifdef USE_TEX_COLOR
Texture2D g_colour : register(t1);
SamplerState g_colourSampler : register(s1);
#endif
#ifdef USE_TEX_NORMAL
Texture2D g_normalMap : register(t2);
SamplerState g_normalMapSampler : register(s2);
#endif
#ifdef USE_TEX_REFLECIMG
#if defined(USE_TEX_REFLECCUBE) || defined(USE_NODECUBEMAP)
TextureCube g_reflection : register(t3);
#else
Texture2D g_reflection : register(t3);
#endif
SamplerState g_reflectionSampler : register(s3);
#endif
#if defined(USE_TEX_SPECULAR) || defined(USE_TEX_GLOSSINESS)
Texture2D g_layer4 : register(t4);
SamplerState g_layer4Sampler : register(s4);
#endif
#if defined(USE_TEX_DIFFUSE) || defined(USE_TEX_LUMINOSITY)
Texture2D g_layer5 : register(t5);
SamplerState g_layer5Sampler : register(s5);
#endif
#if defined(USE_TEX_TRANSPARENCY) || defined(USE_TEX_TRANSLUCENCY)
Texture2D g_layer6 : register(t6);
SamplerState g_layer6Sampler : register(s6);
#endif
#if defined(USE_TEX_REFLECTIVITY) || defined(USE_INSTANCEDATA)
Texture2D g_layer7 : register(t7);
SamplerState g_layer7Sampler : register(s7);
#endif

#if defined(USE_UV2) || defined(USE_UV2INTEX2)
#define RY_HAS_UV2
#endif

struct SRySurfaceIn
{
	float3 Position : POSITION;
	float3 Normal : NORMAL;
	float4 Colour : COLOR;
	float2 TexCoord : TEXCOORD0;
#ifdef RY_HAS_UV2
	float2 TexCoord2 : TEXCOORD1;
#endif
#ifdef USE_TANGENT
	float3 Tangent : TANGENT;
	float3 Binormal : BINORMAL;
#endif
#ifdef USE_INSTANCEDATA
	uint Instance : SV_InstanceID;
#endif
};

struct SRySurfaceOut
{
	float4 Position : SV_Position;
	float3 ViewPosition : TEXCOORD0;
	float3 ViewNormal : TEXCOORD1;
	float4 TexCoords : TEXCOORD2;
	float4 Colour : TEXCOORD3;
	float4 Clip : TEXCOORD4;
	float4 PrevClip : TEXCOORD5;
	float ShadowDepth : TEXCOORD6;
	float3 WorldPosition : TEXCOORD7;
	float3 ViewTangent : TEXCOORD8;
	float3 ViewBinormal : TEXCOORD9;
};

// Texture coordinates of a channel: the second set when its USE_UV2_TEX_ macro is on.
#ifdef RY_HAS_UV2
#define RY_UV(input, second) ((second) ? (input).TexCoords.zw : (input).TexCoords.xy)
#else
#define RY_UV(input, second) ((input).TexCoords.xy)
#endif
#ifdef USE_UV2_TEX_COLOR
#define RY_UV2_COLOR true
#else
#define RY_UV2_COLOR false
#endif
#ifdef USE_UV2_TEX_LUMINOSITY
#define RY_UV2_LUMINOSITY true
#else
#define RY_UV2_LUMINOSITY false
#endif
#ifdef USE_UV2_TEX_DIFFUSE
#define RY_UV2_DIFFUSE true
#else
#define RY_UV2_DIFFUSE false
#endif
#ifdef USE_UV2_TEX_SPECULAR
#define RY_UV2_SPECULAR true
#else
#define RY_UV2_SPECULAR false
#endif
#ifdef USE_UV2_TEX_GLOSSINESS
#define RY_UV2_GLOSSINESS true
#else
#define RY_UV2_GLOSSINESS false
#endif
#ifdef USE_UV2_TEX_REFLECTIVITY
#define RY_UV2_REFLECTIVITY true
#else
#define RY_UV2_REFLECTIVITY false
#endif
#ifdef USE_UV2_TEX_TRANSPARENCY
#define RY_UV2_TRANSPARENCY true
#else
#define RY_UV2_TRANSPARENCY false
#endif
#ifdef USE_UV2_TEX_TRANSLUCENCY
#define RY_UV2_TRANSLUCENCY true
#else
#define RY_UV2_TRANSLUCENCY false
#endif
#ifdef USE_UV2_TEX_NORMAL
#define RY_UV2_NORMAL true
#else
#define RY_UV2_NORMAL false
#endif

SRySurfaceOut vs_main(SRySurfaceIn input)
{
	SRySurfaceOut output;
	float3 position = input.Position;
	float3 normalIn = input.Normal;
#ifdef USE_INSTANCEDATA
	// Four texels per instance and frame: the position (and the time it appeared), then the
	// three rows of its scaled rotation. Animated data keeps the frames one after another.
	uint width, height;
	g_layer7.GetDimensions(width, height);
	uint entry = input.Instance;
#ifdef USE_INSTANCEDATAANIM
	float frame = floor(max(TimeScene - InstanceDataStartTime, 0.0) * InstanceDataFps);
	entry += uint(clamp(frame, 0.0, max(InstanceDataFrames - 1.0, 0.0))) * uint(max(InstanceCountM, 1.0));
#endif
	uint t = entry * 4;
	float4 placed = g_layer7.Load(int3(int(t % width), int(t / width), 0));
	float3 row0 = g_layer7.Load(int3(int((t + 1) % width), int((t + 1) / width), 0)).xyz;
	float3 row1 = g_layer7.Load(int3(int((t + 2) % width), int((t + 2) / width), 0)).xyz;
	float3 row2 = g_layer7.Load(int3(int((t + 3) % width), int((t + 3) / width), 0)).xyz;
	position = position.x * row0 + position.y * row1 + position.z * row2 + placed.xyz;
	normalIn = normalIn.x * row0 + normalIn.y * row1 + normalIn.z * row2;
#endif
	output.Position = mul(float4(position, 1.0), WorldViewProjectionM);
	output.ViewPosition = mul(float4(position, 1.0), WorldViewM).xyz;
	output.ViewNormal = mul(float4(normalIn, 0.0), WorldViewM).xyz;
	output.WorldPosition = mul(float4(position, 1.0), WorldM).xyz;
	output.TexCoords = float4(input.TexCoord, input.TexCoord);
#ifdef RY_HAS_UV2
	output.TexCoords.zw = input.TexCoord2;
#endif
	output.Colour = input.Colour;
	output.Clip = output.Position;
#ifdef USE_TECH_SHADOW
	// A shadow map has no motion: the camera's last frame must not make it look changed.
	output.PrevClip = output.Position;
#else
	output.PrevClip = mul(float4(position, 1.0), PrevWorldViewProjectionM);
#endif
	output.ShadowDepth = ryShadowDepth(output.Position, ProjectionM);
#ifdef USE_TANGENT
	output.ViewTangent = mul(float4(input.Tangent, 0.0), WorldViewM).xyz;
	output.ViewBinormal = mul(float4(input.Binormal, 0.0), WorldViewM).xyz;
#else
	output.ViewTangent = float3(1.0, 0.0, 0.0);
	output.ViewBinormal = float3(0.0, 1.0, 0.0);
#endif
	return output;
}

// The view-space normal, bent by the normal map when there is one.
float3 rySurfaceNormal(SRySurfaceOut input)
{
	float3 normal = normalize(input.ViewNormal);
#ifdef USE_TEX_NORMAL
	float3 bent = g_normalMap.Sample(g_normalMapSampler, RY_UV(input, RY_UV2_NORMAL)).xyz * 2.0 - 1.0;
	bent.xy *= LW_Bump;
#ifdef USE_TANGENT
	float3 tangent = normalize(input.ViewTangent);
	float3 binormal = normalize(input.ViewBinormal);
#else
	// Without tangents the frame comes from the screen-space derivatives of the position and uv.
	float3 dpx = ddx(input.ViewPosition);
	float3 dpy = ddy(input.ViewPosition);
	float2 dux = ddx(input.TexCoords.xy);
	float2 duy = ddy(input.TexCoords.xy);
	float3 tangent = normalize(dpx * duy.y - dpy * dux.y + 1e-6);
	float3 binormal = normalize(cross(normal, tangent));
#endif
	normal = normalize(bent.x * tangent + bent.y * binormal + bent.z * normal);
#endif
	return normal;
}

struct SRySurface
{
	float3 Albedo;
	float3 Emissive;
	float Specular;
	float Reflectivity;
	float Opacity;
	float Translucency;
	float Glossiness;
};

SRySurface rySurface(SRySurfaceOut input, float3 viewNormal)
{
	SRySurface s;
	float3 base = LW_BaseColor;
#ifdef USE_TEX_COLOR
	float4 texel = g_colour.Sample(g_colourSampler, RY_UV(input, RY_UV2_COLOR));
	base *= texel.rgb;
#else
	float4 texel = float4(1.0, 1.0, 1.0, 1.0);
#endif
	if (LW_VertexColoring != 0.0)
		base *= input.Colour.rgb;
	float diffuse = LW_Diffuse;
	float luminosity = LW_Luminosity;
#if defined(USE_TEX_DIFFUSE)
	diffuse *= g_layer5.Sample(g_layer5Sampler, RY_UV(input, RY_UV2_DIFFUSE)).r;
#elif defined(USE_TEX_LUMINOSITY)
	luminosity *= g_layer5.Sample(g_layer5Sampler, RY_UV(input, RY_UV2_LUMINOSITY)).r;
#endif
	float specular = LW_Specularity;
	float glossiness = LW_Glossiness;
#if defined(USE_TEX_SPECULAR)
	specular *= g_layer4.Sample(g_layer4Sampler, RY_UV(input, RY_UV2_SPECULAR)).r;
#elif defined(USE_TEX_GLOSSINESS)
	glossiness *= g_layer4.Sample(g_layer4Sampler, RY_UV(input, RY_UV2_GLOSSINESS)).r;
#endif
	float reflectivity = LW_Reflectivity;
#if defined(USE_TEX_REFLECTIVITY) && !defined(USE_INSTANCEDATA)
	reflectivity *= g_layer7.Sample(g_layer7Sampler, RY_UV(input, RY_UV2_REFLECTIVITY)).r;
#endif
	float transparency = 0.0;
#ifdef USE_TRANSPARENT
	transparency = LW_Transparency;
#endif
	float translucency = 0.0;
#ifdef USE_TRANSLUCENCY
	translucency = LW_Translucency;
#endif
#if defined(USE_TEX_TRANSPARENCY)
	transparency = g_layer6.Sample(g_layer6Sampler, RY_UV(input, RY_UV2_TRANSPARENCY)).r;
#elif defined(USE_TEX_TRANSLUCENCY)
	translucency *= g_layer6.Sample(g_layer6Sampler, RY_UV(input, RY_UV2_TRANSLUCENCY)).r;
#endif
	s.Albedo = base * diffuse;
	s.Emissive = base * luminosity;
	s.Specular = specular;
	s.Reflectivity = saturate(reflectivity);
	s.Glossiness = glossiness;
	// The colour texture's alpha makes the surface see-through as well.
	s.Opacity = saturate((1.0 - transparency) * texel.a);
	s.Translucency = saturate(translucency);
	return s;
}

// The reflection image seen along the reflected view ray (world space).
float3 ryReflection(SRySurfaceOut input, float3 viewNormal, float glossiness)
{
#ifdef USE_TEX_REFLECIMG
	float3 toSurface = normalize(input.ViewPosition);
	float3 reflected = mul(float4(reflect(toSurface, viewNormal), 0.0), ViewInverseM).xyz;
	float mip = (1.0 - saturate(glossiness)) * LW_ReflectionMaxMip;
#ifdef USE_CUBEMAPAABB
	// Where the reflected ray leaves the box, seen from where the cube map was taken.
	float3 safe = sign(reflected) * max(abs(reflected), 1e-5) + (reflected == 0.0 ? 1e-5 : 0.0);
	float3 toFar = ((CubeMapAABBPosition + sign(safe) * CubeMapAABBScale) - input.WorldPosition) / safe;
	float along = max(min(min(toFar.x, toFar.y), toFar.z), 0.0);
	reflected = input.WorldPosition + reflected * along - CubeMapPosition;
#endif
#if defined(USE_TEX_REFLECCUBE) || defined(USE_NODECUBEMAP)
	return g_reflection.SampleLevel(g_reflectionSampler, reflected, mip).rgb;
#else
	float2 latLong = float2(atan2(reflected.x, reflected.z) / (2.0 * RY_PI) + 0.5,
		acos(clamp(reflected.y, -1.0, 1.0)) / RY_PI);
	return g_reflection.SampleLevel(g_reflectionSampler, latLong, mip).rgb;
#endif
#else
	return float3(0.0, 0.0, 0.0);
#endif
}

// The second and third outputs of every technique but "shadow"; under a transparent blend
// the alpha decides how much they replace what lies behind.
float4 ryOutDepth(SRySurfaceOut input, float alpha)
{
	return float4(input.ViewPosition.z, 0.0, 0.0, alpha);
}

float4 ryOutVelocity(SRySurfaceOut input, float alpha)
{
	float2 now = ryClipToTexCoord(input.Clip);
	float2 before = ryClipToTexCoord(input.PrevClip);
	return float4(now - before, 0.0, alpha);
}

#if defined(USE_TECH_SHADOW)
// "shadow": the shadow-map depth alone, the same for every surface.
float4 ps_main(SRySurfaceOut input) : SV_Target
{
	return float4(input.ShadowDepth, input.ShadowDepth, input.ShadowDepth, 1.0);
}
#else
// The outputs of the other techniques: the colour, then depth and velocity when asked for;
// ryWriteDepthVelocity fills the last two with alpha deciding how much they replace.
struct SRyTargets
{
	float4 Colour : SV_Target0;
#ifdef USE_OUTDEPTH
	float4 Depth : SV_Target1;
#ifdef USE_OUTVELOCITY
	float4 Velocity : SV_Target2;
#endif
#endif
};

void ryWriteDepthVelocity(inout SRyTargets output, SRySurfaceOut input, float alpha)
{
#ifdef USE_OUTDEPTH
	output.Depth = ryOutDepth(input, alpha);
#ifdef USE_OUTVELOCITY
	output.Velocity = ryOutVelocity(input, alpha);
#endif
#endif
}
#endif

#endif
