// The draw-rate benchmark's pixel shader: a texture tinted by a constant.
cbuffer Tint : register(b0)
{
	float4 g_tint;
};

Texture2D g_texture : register(t0);
SamplerState g_sampler : register(s0);

float4 psBench(float4 pos : SV_Position, float4 col : COLOR0, float2 uv : TEXCOORD0) : SV_Target
{
	return g_texture.Sample(g_sampler, uv) * g_tint * col;
}
