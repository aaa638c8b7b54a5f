// A Direct3D 9 style combined sampler: one binding for texture and sampler at register 2.
sampler2D g_combined : register(s2);

float4 psCombined(float4 pos : SV_Position, float4 col : COLOR0, float2 uv : TEXCOORD0) : SV_Target
{
	return tex2D(g_combined, uv);
}
