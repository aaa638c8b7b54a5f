// The geometry shader that draws point lists as screen-aligned quads (point sprites): its
// vertex structure repeats the vertex stage's outputs, so it fits any vertex shader.
#include "RdShaderReflection.h"

#include <cctype>
#include <cstdio>

namespace irr
{
namespace video
{
namespace
{

const char* const PointShaderTemplate =
	"cbuffer GlobalConstants : register(b0)\n"
	"{\n"
	"\tfloat g_size;\n"
	"\tfloat2 g_pixelsize;\n"
	"\tbool g_pointsprite;\n"
	"};\n"
	"\n"
	"static const float4 g_corners[4] =\n"
	"{\n"
	"\tfloat4(-1.0, 1.0, 0.0, 0.0),\n"
	"\tfloat4(1.0, 1.0, 0.0, 0.0),\n"
	"\tfloat4(-1.0, -1.0, 0.0, 0.0),\n"
	"\tfloat4(1.0, -1.0, 0.0, 0.0)\n"
	"};\n"
	"\n"
	"[maxvertexcount(4)]\n"
	"void GSmain(point VSSceneOut input[1], inout TriangleStream<VSSceneOut> stream)\n"
	"{\n"
	"#ifdef WITH_PSIZE\n"
	"\tfloat4 size = input[0].PSize * float4(g_pixelsize, 0.0, 0.0);\n"
	"#else\n"
	"\tfloat4 size = g_size * float4(g_pixelsize, 0.0, 0.0);\n"
	"#endif\n"
	"\t[unroll] for (int i = 0; i < 4; ++i)\n"
	"\t{\n"
	"\t\tVSSceneOut v = input[0];\n"
	"\t\tv.Position = input[0].Position + g_corners[i] * size * input[0].Position.w;\n"
	"#ifdef WITH_T0\n"
	"\t\tif (g_pointsprite)\n"
	"\t\t\tv.T0.xy = g_corners[i].xy * 0.5 + 0.5;\n"
	"#endif\n"
	"\t\tstream.Append(v);\n"
	"\t}\n"
	"}\n";

bool equalsNoCase(const std::string& a, const char* b)
{
	size_t i = 0;
	for (; i < a.size() && b[i]; ++i)
		if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
			return false;
	return i == a.size() && !b[i];
}

int countBits(uint8_t mask)
{
	int n = 0;
	for (; mask; mask &= static_cast<uint8_t>(mask - 1))
		++n;
	return n;
}

} // namespace

SRdPointShaderSource rdBuildPointGeometryShader(const SRdShaderReflection& vertexStage, RdShaderWarning warn, void* user)
{
	SRdPointShaderSource result;
	char text[1024];
	auto warning = [&](const char* message) {
		result.cacheable = false;
		if (warn)
			warn(message, user);
	};

	const std::vector<SShaderIOParam>& outputs = vertexStage.outputs;
	// The position is found by its semantic: Direct3D puts whichever output was declared first
	// at the front of the signature.
	size_t position = 0;
	for (size_t i = 0; i < outputs.size(); ++i)
		if ((equalsNoCase(outputs[i].semanticName, "SV_POSITION") || equalsNoCase(outputs[i].semanticName, "POSITION")) &&
			outputs[i].semanticIndex == 0)
		{
			position = i;
			break;
		}

	bool withPointSize = false, withT0 = false;
	for (size_t n = outputs.size(); n-- > 0;)
	{
		if (n == position)
			continue;
		const SShaderIOParam& p = outputs[n];
		const int index = static_cast<int>(p.semanticIndex);
		if (equalsNoCase(p.semanticName, "TEXCOORD"))
		{
			if (index >= 10)
			{
				std::snprintf(text, sizeof(text), "getPointGeometryShader: TexCoord Index %d > 9 ", index);
				warning(text);
			}
			// The template writes T0.xy: a one-component TEXCOORD0 keeps its value instead of
			// failing to compile.
			withT0 = withT0 || (index == 0 && countBits(p.mask) >= 2);
		}
		else if (equalsNoCase(p.semanticName, "COLOR"))
		{
			if (index >= 5)
			{
				std::snprintf(text, sizeof(text), "getPointGeometryShader: COLOR Index %d > 4 ", index);
				warning(text);
			}
		}
		else if (equalsNoCase(p.semanticName, "PSIZE"))
		{
			if (index != 0)
			{
				std::snprintf(text, sizeof(text), "getPointGeometryShader: PISZE Index %d != 0 ", index);
				warning(text);
			}
			withPointSize = true;
		}
		else
		{
			std::snprintf(text, sizeof(text), "getPointGeometryShader: unknown semanticName = %s", p.semanticName.c_str());
			warning(text);
		}
		const int components = countBits(p.mask);
		if (components > 4)
		{
			std::snprintf(text, sizeof(text), "getPointGeometryShader: varSize %d > 4 ", components);
			warning(text);
		}
	}
	if (outputs.size() > 11)
	{
		std::snprintf(text, sizeof(text), "getPointGeometryShader: too much params %d > 11", static_cast<int>(outputs.size()));
		warning(text);
	}

	std::string& source = result.source;
	source = "struct VSSceneOut\n{\n";
	source += "float4 Position   : SV_Position;\n";
	for (size_t n = 0; n < outputs.size(); ++n)
	{
		if (n == position)
			continue;
		const SShaderIOParam& p = outputs[n];
		// The vertex stage's PSIZE output is the built-in point size, so the sprite reads that.
		if (equalsNoCase(p.semanticName, "PSIZE"))
			source += "[[vk::builtin(\"PointSize\")]] float PSize : PSIZE;\n";
		else
		{
			const int index = static_cast<int>(p.semanticIndex);
			if (equalsNoCase(p.semanticName, "TEXCOORD") || equalsNoCase(p.semanticName, "COLOR"))
			{
				std::snprintf(text, sizeof(text), "float%d %c%d : %s%d;\n", countBits(p.mask), p.semanticName[0],
					index, p.semanticName.c_str(), index);
			}
			else
			{
				// Other semantics keep their whole name: a first letter and index could repeat
				// one of the members above (TANGENT0 and TEXCOORD0 both T0) and fail to compile.
				std::snprintf(text, sizeof(text), "float%d U_%s%d : %s%d;\n", countBits(p.mask),
					p.semanticName.c_str(), index, p.semanticName.c_str(), index);
			}
			source += text;
		}
	}
	source += "};\n";
	if (withPointSize)
		source += "#define WITH_PSIZE\n";
	if (withT0)
		source += "#define WITH_T0\n";
	// Everything before the fixed template describes the signature completely.
	result.key = source;
	source += PointShaderTemplate;
	return result;
}

} // namespace video
} // namespace irr
