// The opaque LightWave surface of the light pre-pass renderer. Default technique: the surface
// shaded from the light buffer ("LightRTT": rgb diffuse light, alpha specular intensity) plus
// its own glow, luminosity and reflection; "depth": view-space normal and linear depth (and
// velocity) for the light pass; "shadow": the shadow-map depth. Glow strength goes to alpha.
//[RYNO_BEGIN]
// title LightWave surface, light pre-pass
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
//RYNO_PP:U:TECH_NDFLT:// texture 0 : LightRTT : preset clamp_to_edge filterPoint noMipMap
//[RYNO_END]

#include "RySurfaceLightwave.fxh"

// "shadow" takes the shared pixel stage.
#if !defined(USE_TECH_SHADOW)
SRyTargets ps_main(SRySurfaceOut input)
{
	SRyTargets output;
	float3 normal = rySurfaceNormal(input);
#if defined(USE_TECH_DEPTH)
	output.Colour = ryEncodeNormal(normal);
#else
	SRySurface s = rySurface(input, normal);
	float4 light = g_light.Sample(g_lightSampler, ryClipToTexCoord(input.Clip));
	float3 colour = s.Albedo * light.rgb + s.Specular * light.a + s.Emissive;
	colour = lerp(colour, ryReflection(input, normal, s.Glossiness), s.Reflectivity);
	output.Colour = float4(colour, LW_GlowValue);
#endif
	ryWriteDepthVelocity(output, input, 1.0);
	return output;
}
#endif
