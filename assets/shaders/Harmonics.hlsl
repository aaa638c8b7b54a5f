// Projects each probe of a probe atlas (texture layer 0) onto the nine second-order
// spherical-harmonics basis functions. The atlas holds one row of six face tiles per probe,
// faces +X, -X, +Y, -Y, +Z, -Z, tile (face, probe) at (face, probe) face sizes; the target has one
// row per probe, its width cut into nine columns, column i holding coefficient i (RGB) in the
// order Y00, Y1-1, Y10, Y11, Y2-2, Y2-1, Y20, Y21, Y22.
//[RYNO_BEGIN]
// title Spherical harmonics of probes
// texture : : clamp_to_edge linear
//[RYNO_END]

#include "RyUtilityQuad.fxh"

Texture2D g_atlas : register(t0);
SamplerState g_atlasSampler : register(s0);

float basis(int i, float3 d)
{
	if (i == 0) return 0.282095;
	if (i == 1) return 0.488603 * d.y;
	if (i == 2) return 0.488603 * d.z;
	if (i == 3) return 0.488603 * d.x;
	if (i == 4) return 1.092548 * d.x * d.y;
	if (i == 5) return 1.092548 * d.y * d.z;
	if (i == 6) return 0.315392 * (3.0 * d.z * d.z - 1.0);
	if (i == 7) return 1.092548 * d.x * d.z;
	return 0.546274 * (d.x * d.x - d.y * d.y);
}

float4 ps_main(SRyQuadOut input) : SV_Target
{
	uint width, height;
	g_atlas.GetDimensions(width, height);
	// The atlas is six faces wide; its height in face sizes is the number of probes.
	float faceSize = max(float(width) / 6.0, 1.0);
	float rows = max(floor(float(height) / faceSize + 0.5), 1.0);
	float probe = min(floor(input.TexCoord.y * rows), rows - 1.0);
	int coefficient = min(int(input.TexCoord.x * 9.0), 8);
	float3 sum = 0.0;
	float weight = 0.0;
	for (int face = 0; face < 6; ++face)
	{
		for (int y = 0; y < 8; ++y)
		{
			for (int x = 0; x < 8; ++x)
			{
				float2 uv = (float2(x, y) + 0.5) / 8.0;
				float2 p = uv * 2.0 - 1.0;
				// The solid angle a texel of the face covers.
				float texelWeight = pow(1.0 + dot(p, p), -1.5);
				float3 d = ryCubeFaceDirection(float(face), uv);
				float2 tile = float2((float(face) + uv.x) / 6.0, (probe + uv.y) / rows);
				sum += g_atlas.SampleLevel(g_atlasSampler, tile, 0).rgb * basis(coefficient, d) * texelWeight;
				weight += texelWeight;
			}
		}
	}
	return float4(sum * (4.0 * RY_PI / weight), 1.0);
}
