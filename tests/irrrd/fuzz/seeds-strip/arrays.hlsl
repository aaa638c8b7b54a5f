// A pixel shader with constant-buffer arrays, whose sizes a test patches into ones that add up
// past 32 bits.
struct VsOut
{
	float4 pos : SV_Position;
	float4 col : COLOR0;
	float2 uv : TEXCOORD0;
};

struct SBlock
{
	float4 v;
};
ConstantBuffer<SBlock> g_first[2] : register(b0);
ConstantBuffer<SBlock> g_second[3] : register(b4);

float4 psConstantArrays(VsOut i) : SV_Target
{
	return g_first[0].v + g_second[0].v;
}
