// Pixel shaders at the edges of what the kit binds: more than a GPU binds per stage, cube arrays,
// multisampled textures with and without layers.
struct VsOut
{
	float4 pos : SV_Position;
	float4 col : COLOR0;
	float2 uv : TEXCOORD0;
};

cbuffer C0 : register(b0) { float4 g_c0; };
cbuffer C1 : register(b1) { float4 g_c1; };
cbuffer C2 : register(b2) { float4 g_c2; };
cbuffer C3 : register(b3) { float4 g_c3; };
cbuffer C4 : register(b4) { float4 g_c4; };
cbuffer C5 : register(b5) { float4 g_c5; };
cbuffer C6 : register(b6) { float4 g_c6; };
cbuffer C7 : register(b7) { float4 g_c7; };
cbuffer C8 : register(b8) { float4 g_c8; };
cbuffer C9 : register(b9) { float4 g_c9; };
cbuffer C10 : register(b10) { float4 g_c10; };
cbuffer C11 : register(b11) { float4 g_c11; };
cbuffer C12 : register(b12) { float4 g_c12; };
cbuffer C13 : register(b13) { float4 g_c13; };
cbuffer C14 : register(b14) { float4 g_c14; };
cbuffer C15 : register(b15) { float4 g_c15; };

// Sixteen constant buffers: one more than some GPUs bind to a stage.
float4 psSixteenConstants(VsOut i) : SV_Target
{
	return g_c0 + g_c1 + g_c2 + g_c3 + g_c4 + g_c5 + g_c6 + g_c7 + g_c8 + g_c9 + g_c10 + g_c11 + g_c12 + g_c13
		+ g_c14 + g_c15;
}

TextureCubeArray g_cubes : register(t0);
SamplerState g_sampler : register(s0);

float4 psCubeArray(VsOut i) : SV_Target
{
	return g_cubes.Sample(g_sampler, float4(i.uv, 1, 0));
}

// Multisampled textures of one layer and of several, read as loads.
Texture2DMS<float4> g_ms : register(t0);
Texture2DMSArray<float4> g_msArray : register(t1);

float4 psMultisampled(VsOut i) : SV_Target
{
	return g_ms.Load(int2(0, 0), 0) + g_msArray.Load(int3(0, 0, 0), 0);
}
