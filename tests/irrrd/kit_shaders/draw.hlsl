// Shaders of the kit's draw tests. Vertices: POSITION float3, COLOR (B8G8R8A8), TEXCOORD0 float2.
struct VsOut
{
	float4 pos : SV_Position;
	float4 col : COLOR0;
	float2 uv : TEXCOORD0;
};

VsOut vsBasic(float3 p : POSITION, float4 c : COLOR, float2 uv : TEXCOORD0)
{
	VsOut o;
	o.pos = float4(p, 1);
	o.col = c;
	o.uv = uv;
	return o;
}

// Every instance one unit further right.
VsOut vsInstanced(float3 p : POSITION, float4 c : COLOR, uint instance : SV_InstanceID)
{
	VsOut o;
	o.pos = float4(p.x + instance, p.y, p.z, 1);
	o.col = c;
	o.uv = float2(0, 0);
	return o;
}

// Green for the first vertex of the draw, red for any other.
VsOut vsVertexId(float3 p : POSITION, uint id : SV_VertexID)
{
	VsOut o;
	o.pos = float4(p, 1);
	o.col = id == 0 ? float4(0, 1, 0, 1) : float4(1, 0, 0, 1);
	o.uv = float2(0, 0);
	return o;
}

float4 psColor(VsOut i) : SV_Target
{
	return i.col;
}

// Its inputs in another order than the vertex shader's outputs.
float4 psSwapped(float2 uv : TEXCOORD0, float4 col : COLOR0) : SV_Target
{
	return float4(col.r, col.g, uv.x, uv.y);
}

cbuffer Colour : register(b1)
{
	float4 g_colour;
};

float4 psConstant(VsOut i) : SV_Target
{
	return g_colour;
}

// A block of which the shader reads the second half only.
cbuffer Pair : register(b2)
{
	float4 g_unread;
	float4 g_read;
};

float4 psConstantPart(VsOut i) : SV_Target
{
	return g_read;
}

Texture2D g_texture : register(t0);
SamplerState g_sampler : register(s0);

float4 psTexture(VsOut i) : SV_Target
{
	return g_texture.Sample(g_sampler, i.uv);
}

Texture2D<float> g_depth : register(t1);
SamplerState g_linear : register(s1);

float4 psDepth(VsOut i) : SV_Target
{
	return float4(g_depth.Sample(g_linear, i.uv), 0, 0, 1);
}

// A geometry stage between them, with its inputs and its outputs declared in other orders than
// the stages around it.
struct GsIn
{
	float4 pos : SV_Position;
	float2 uv : TEXCOORD0;
	float4 col : COLOR0;
};

[maxvertexcount(3)]
void gsSwapped(triangle GsIn input[3], inout TriangleStream<VsOut> stream)
{
	for (int i = 0; i < 3; ++i)
	{
		VsOut o;
		o.pos = input[i].pos;
		o.col = input[i].col;
		o.uv = input[i].uv;
		stream.Append(o);
	}
}

// Passes points on, without a point size of its own.
[maxvertexcount(1)]
void gsPoints(point VsOut input[1], inout PointStream<VsOut> stream)
{
	stream.Append(input[0]);
}

// A shadow-map look-up: the vertex colour's red is the reference depth.
Texture2D<float> g_shadow : register(t1);
SamplerComparisonState g_compare : register(s1);

float4 psShadow(VsOut i) : SV_Target
{
	return float4(g_shadow.SampleCmpLevelZero(g_compare, i.uv, i.col.r), 0, 0, 1);
}

// Two render targets: the vertex colour, and blue.
struct Targets
{
	float4 first : SV_Target0;
	float4 second : SV_Target1;
};

Targets psTwoTargets(VsOut i)
{
	Targets t;
	t.first = i.col;
	t.second = float4(0, 0, 1, 1);
	return t;
}
