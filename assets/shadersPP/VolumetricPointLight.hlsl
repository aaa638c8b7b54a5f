// Light scattered by the air around a point light, added to the frame (additive blend):
// the ray from the camera to the geometry in "DepthRTT" is marched through the light's
// sphere of reach, each step adding density x colour with a quadratic fall-off.
//[RYNO_BEGIN]
// title Volumetric point light
// config baseMaterial : transparent_one_one
// float4x4 WorldViewProjection : 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1 : vertex
// float4x4 CameraProjection : ProjectionTranspose : pixel
// float4x4 CameraViewInverse : ViewInverseTranspose : pixel
// float3 CameraPosition : ViewPosition : pixel
// float3 LightPosition : 0,0,0 : pixel
// float3 LightColor : 1,1,1 : pixel
// float LightRadius : 1 : pixel
// float LightPower : 1 : pixel
// float IntensityClamp : 1000000 : pixel
// texture 0 : DepthRTT : preset clamp_to_edge filterPoint noMipMap
//[RYNO_END]

#include "RyVolumetric.fxh"

float4 ps_main(SVolumeOut input) : SV_Target
{
	float3 start = CameraPosition;
	float3 end = rySceneWorldPosition(input.Clip, 1000000.0);
	float3 ray = end - start;
	float rayLength = length(ray);
	float3 direction = ray / max(rayLength, 0.0001);
	// Only the part of the ray inside the sphere of reach is marched.
	float radius = max(LightRadius, 0.0001);
	float3 toCentre = LightPosition - start;
	float along = dot(toCentre, direction);
	float missSq = dot(toCentre, toCentre) - along * along;
	if (missSq >= radius * radius)
		return float4(0.0, 0.0, 0.0, 0.0);
	float halfChord = sqrt(radius * radius - missSq);
	float enter = max(along - halfChord, 0.0);
	float leave = min(along + halfChord, rayLength);
	if (leave <= enter)
		return float4(0.0, 0.0, 0.0, 0.0);
	float stride = (leave - enter) / float(VOLUME_STEPS);
	float sum = 0.0;
	[loop] for (int i = 0; i < VOLUME_STEPS; ++i)
	{
		float3 p = start + direction * (enter + (float(i) + 0.5) * stride);
		float fall = saturate(1.0 - length(p - LightPosition) / radius);
		sum += fall * fall * stride;
	}
	float3 colour = min(LightColor * sum * LightPower / radius, IntensityClamp);
	return float4(colour, 0.0);
}
