// What a shadow map holds: the caster's linear depth from the light, 0 at the light and 1 at
// its far plane, so that the white clear means "nothing in the way". A perspective light's
// far plane is read back from the projection; an orthographic light's clip depth is already
// linear. Every "shadow" technique of a scene shader writes this value too.
#ifndef RY_SHADOW_DEPTH_FXH
#define RY_SHADOW_DEPTH_FXH

float ryShadowDepth(float4 clip, float4x4 projection)
{
	float4 zAxis = mul(float4(0.0, 0.0, 1.0, 0.0), projection);
	float4 wAxis = mul(float4(0.0, 0.0, 0.0, 1.0), projection);
	if (zAxis.w > 0.5)
	{
		float farPlane = wAxis.z / (1.0 - zAxis.z);
		return clip.w / farPlane;
	}
	return clip.z;
}

#endif
