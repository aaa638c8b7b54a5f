// The transparent LightWave surface: lit here by the scene's lights (the light binds' block of
// up to five lights, distant ones first) and drawn over the frame with its opacity. Its depth
// and velocity outputs carry the opacity in alpha, so they blend like its colour.
//[RYNO_BEGIN]
// title LightWave surface, forward lit
// config techniques : depth shadow
// float4x4 WorldViewProjectionM : WorldViewProjectionTranspose : vertex
// float4x4 WorldViewM : WorldViewTranspose : vertex
// float4x4 WorldM : WorldTranspose : vertex
// float4x4 ProjectionM : ProjectionTranspose : vertex
// float4x4 PrevWorldViewProjectionM : PrevWorldViewProjectionTranspose : vertex
// float4x4 ViewInverseM : ViewInverseTranspose : pixel
// float3 LW_BaseColor : LW_BaseColor : pixel
// float LW_Luminosity : LW_Luminosity : pixel
// float LW_Diffuse : LW_Diffuse : pixel
// float LW_Specularity : LW_Specularity : pixel
// float LW_Glossiness : LW_Glossiness : pixel
// float LW_Reflectivity : LW_Reflectivity : pixel
// float LW_Transparency : LW_Transparency : pixel
// float LW_Translucency : LW_Translucency : pixel
// float LW_Bump : LW_Bump : pixel
// float LW_GlowValue : LW_GlowValue : pixel
// float LW_VertexColoring : LW_VertexColoring : pixel
// float LW_ReflectionMaxMip : LW_ReflectionMaxMip : pixel
//RYNO_PP:D:CUBEMAPAABB:// float3 CubeMapPosition : CubeMapPosition : pixel
//RYNO_PP:D:CUBEMAPAABB:// float3 CubeMapAABBPosition : CubeMapAABBPosition : pixel
//RYNO_PP:D:CUBEMAPAABB:// float3 CubeMapAABBScale : CubeMapAABBScale : pixel
//RYNO_PP:D:INSTANCEDATAANIM:// float TimeScene : TimeScene : vertex
//RYNO_PP:D:INSTANCEDATAANIM:// float InstanceDataStartTime : InstanceDataStartTime : vertex
//RYNO_PP:D:INSTANCEDATAANIM:// float InstanceDataFps : InstanceDataFps : vertex
//RYNO_PP:D:INSTANCEDATAANIM:// float InstanceDataFrames : InstanceDataFrames : vertex
//RYNO_PP:D:INSTANCEDATAANIM:// float InstanceCountM : 1 : vertex instancecount
//RYNO_PP:D:TEX_COLOR:// texture 1 : BaseColor : repeat linear
//RYNO_PP:D:TEX_NORMAL:// texture 2 : Bump : repeat linear
//RYNO_PP:D:TEX_REFLECIMG://RYNO_PP:D:TEX_REFLECCUBE:// texture 3 : ReflectionImage : cube clamp_to_edge linear
//RYNO_PP:D:TEX_REFLECIMG://RYNO_PP:U:TEX_REFLECCUBE://RYNO_PP:D:NODECUBEMAP:// texture 3 : ReflectionImage : cube clamp_to_edge linear
//RYNO_PP:D:TEX_REFLECIMG://RYNO_PP:U:TEX_REFLECCUBE://RYNO_PP:U:NODECUBEMAP:// texture 3 : ReflectionImage : clamp_v linear
//RYNO_PP:D:TEX_SPECULAR:// texture 4 : Specularity : repeat linear
//RYNO_PP:U:TEX_SPECULAR://RYNO_PP:D:TEX_GLOSSINESS:// texture 4 : Glossiness : repeat linear
//RYNO_PP:D:TEX_DIFFUSE:// texture 5 : Diffuse : repeat linear
//RYNO_PP:U:TEX_DIFFUSE://RYNO_PP:D:TEX_LUMINOSITY:// texture 5 : Luminosity : repeat linear
//RYNO_PP:D:TEX_TRANSPARENCY:// texture 6 : Transparency : repeat linear
//RYNO_PP:U:TEX_TRANSPARENCY://RYNO_PP:D:TEX_TRANSLUCENCY:// texture 6 : Translucency : repeat linear
//RYNO_PP:D:INSTANCEDATA:// texture 7 : InstanceData : clamp_to_edge filterPoint noMipMap
//RYNO_PP:U:INSTANCEDATA://RYNO_PP:D:TEX_REFLECTIVITY:// texture 7 : Reflectivity : repeat linear
// float LightsNum : LightsNum : pixel
// float4 LightParams : LightParams : pixel
// float4 LightAmbient : LightAmbient : pixel
//[RYNO_END]

#define RY_FORWARD
#include "RySurfaceLightwave.fxh"

struct SRyLightParams
{
	float LightType;
	float LightFalloff;
	float3 LightColor;
	float3 LightPosition;
	float3 LightDirection;
	float LightRadius;
	float LightRadius2;
	float2 SpotlightAngles;
};
float LightsNum;
SRyLightParams LightParams[5];
float4 LightAmbient;

float ryFalloff(SRyLightParams light, float d)
{
	float inside = d < light.LightRadius2 ? 1.0 : 0.0;
	float radius = max(light.LightRadius, 0.0001);
	d = max(d, 0.0001);
	if (light.LightFalloff == 1.0)
		return saturate(1.0 - d / max(light.LightRadius2, 0.0001));
	if (light.LightFalloff == 4.0)
		return min(1.0, radius / d) * inside;
	if (light.LightFalloff == 5.0)
		return min(1.0, (radius * radius) / (d * d)) * inside;
	return 1.0;
}

// "shadow" takes the shared pixel stage.
#if !defined(USE_TECH_SHADOW)
SRyTargets ps_main(SRySurfaceOut input)
{
	SRyTargets output;
	float3 viewNormal = rySurfaceNormal(input);
#if defined(USE_TECH_DEPTH)
	output.Colour = ryEncodeNormal(viewNormal);
	float opacity = 1.0;
#else
	SRySurface s = rySurface(input, viewNormal);
	// Lights live in world space: the normal goes there with the inverse view.
	float3 normal = normalize(mul(float4(viewNormal, 0.0), ViewInverseM).xyz);
	float3 eye = mul(float4(0.0, 0.0, 0.0, 1.0), ViewInverseM).xyz;
	float3 toEye = normalize(eye - input.WorldPosition);
	float3 diffuse = LightAmbient.rgb;
	float specular = 0.0;
	[loop] for (int i = 0; i < 5; ++i)
	{
		if (float(i) >= LightsNum)
			break;
		SRyLightParams light = LightParams[i];
		float3 toLight = -light.LightDirection;
		float attenuation = 1.0;
		if (light.LightType != 0.0)
		{
			float3 offset = light.LightPosition - input.WorldPosition;
			float d = length(offset);
			toLight = offset / max(d, 0.0001);
			attenuation = ryFalloff(light, d);
			if (light.LightType == 2.0)
			{
				float cosine = dot(-toLight, normalize(light.LightDirection));
				attenuation *= smoothstep(light.SpotlightAngles.y, light.SpotlightAngles.x, cosine);
			}
		}
		toLight = normalize(toLight);
		// Translucent surfaces also pass light arriving from behind.
		float facing = dot(normal, toLight);
		float lambert = saturate(facing) + s.Translucency * saturate(-facing);
		diffuse += light.LightColor * lambert * attenuation;
		float3 halfway = normalize(toLight + toEye);
		specular += pow(saturate(dot(normal, halfway)), 16.0) * ryLuminance(light.LightColor) * attenuation
			* (facing > 0.0 ? 1.0 : 0.0);
	}
	float3 colour = s.Albedo * diffuse + s.Specular * specular + s.Emissive;
	colour = lerp(colour, ryReflection(input, viewNormal, s.Glossiness), s.Reflectivity);
	float opacity = s.Opacity;
	output.Colour = float4(colour, opacity);
#endif
	ryWriteDepthVelocity(output, input, opacity);
	return output;
}
#endif
