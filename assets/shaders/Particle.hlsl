// The default particle look: each particle a quad facing the camera, expanded here from the
// corner the particle node gives every vertex, tinted by the particle surface's colour and
// shaped by its clip image (its colour too when the surface asks for it). The colour and size
// gradients run over the particle's age, from 0 at birth to 100 at death.
//
// Vertex data from the particle node: position in world space, (birth, death) in seconds in the
// normal, the corner in the texture coordinates (u right, v down).

float4x4 g_view;
float4x4 g_projection;
float g_time;
float4 g_color;
float g_size;
float g_rotation;
int g_colorKeys;
float g_colorParams[9];
float4 g_colorValues[9];
int g_sizeKeys;
float g_sizeParams[9];
float g_sizeValues[9];
Texture2D g_clip : register(t0);
SamplerState g_clipSampler : register(s0);

struct SParticleOut
{
	float4 Position : SV_Position;
	float2 Corner : TEXCOORD0;
	float Age : TEXCOORD1;
};

// A gradient's value at the parameter: clamped to its first and last keys, linear between.
float4 colorAt(float param)
{
	float4 value = g_colorValues[0];
	for (int k = 1; k < g_colorKeys + 1 && k < 9; ++k)
	{
		if (param >= g_colorParams[k - 1])
		{
			float span = max(g_colorParams[k] - g_colorParams[k - 1], 1e-6);
			value = lerp(g_colorValues[k - 1], g_colorValues[k], saturate((param - g_colorParams[k - 1]) / span));
		}
	}
	return value;
}

float sizeAt(float param)
{
	float value = g_sizeValues[0];
	for (int k = 1; k < g_sizeKeys + 1 && k < 9; ++k)
	{
		if (param >= g_sizeParams[k - 1])
		{
			float span = max(g_sizeParams[k] - g_sizeParams[k - 1], 1e-6);
			value = lerp(g_sizeValues[k - 1], g_sizeValues[k], saturate((param - g_sizeParams[k - 1]) / span));
		}
	}
	return value;
}

SParticleOut vs_main(float3 position : POSITION, float3 times : NORMAL, float2 corner : TEXCOORD0)
{
	SParticleOut output;
	float life = max(times.y - times.x, 1e-6);
	output.Age = saturate((g_time - times.x) / life) * 100.0;
	float size = g_size;
#ifdef USE_SIZE_GRADIENT
	size *= sizeAt(output.Age);
#endif
	float2 offset = float2(corner.x - 0.5, 0.5 - corner.y) * size;
#ifdef USE_ROTATION
	float angle = g_rotation * output.Age / 100.0;
	float s = sin(angle);
	float c = cos(angle);
	offset = float2(offset.x * c - offset.y * s, offset.x * s + offset.y * c);
#endif
	float4 viewPosition = mul(float4(position, 1.0), g_view);
	viewPosition.xy += offset;
	output.Position = mul(viewPosition, g_projection);
	output.Corner = corner;
	return output;
}

float4 ps_main(SParticleOut input) : SV_Target
{
	float4 clip = g_clip.Sample(g_clipSampler, input.Corner);
	float4 color = g_color;
#ifdef USE_COLOR_GRADIENT
	color *= colorAt(input.Age);
#endif
#ifdef USE_TEX_COLOR
	color *= clip;
#else
	color.a *= clip.a;
#endif
#ifdef USE_BLEND_ADD
	// Added light: the clip image's shape fades the colour itself.
	color.rgb *= color.a;
#endif
	return color;
}
