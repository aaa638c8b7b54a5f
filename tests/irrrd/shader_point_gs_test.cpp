// The point-sprite geometry shader generated for a vertex stage's output signature.
#include "RdShaderReflection.h"
#include "ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace irr::video;
using shadertest::compile;
using shadertest::validate;

namespace
{

// Collects warnings from rdBuildPointGeometryShader in the order they arrive.
struct SWarnings
{
	std::vector<std::string> lines;
	// Callback used with a context pointer: user must be the SWarnings passed next to it.
	static void collect(const char* message, void* user) { static_cast<SWarnings*>(user)->lines.push_back(message); }
};

//! A vertex stage with only an output signature.
SRdPointShaderSource build(std::initializer_list<SShaderIOParam> outputs, SWarnings* warnings = nullptr)
{
	// Only the outputs are filled. Every other member keeps its default, so the generator sees
	// nothing but the signature.
	SRdShaderReflection r;
	r.outputs = outputs;
	// When no collector is given, a null callback and a null context are passed together.
	return rdBuildPointGeometryShader(r, warnings ? &SWarnings::collect : nullptr, warnings);
}

// Builds one output from a semantic name, an index and a component mask (0x1 is one component, 0x3
// two, 0xf four). The third field is left at 0.
SShaderIOParam param(const char* name, uint32_t index, uint8_t mask) { return SShaderIOParam{ name, index, 0, mask }; }

// Every generated source starts with this struct and its position member, wherever the position
// sits in the signature. The tests append the members they expect after it.
const char* const StructPrefix = "struct VSSceneOut\n{\nfloat4 Position   : SV_Position;\n";

} // namespace

TEST(PointGeometryShader, MirrorsTheVertexOutputsAndCompiles)
{
	// The vertex stage declares TEXCOORD0 before the position: the position is still found.
	std::string error;
	// TEXCOORD0 is declared before SV_Position.
	const std::vector<uint32_t> vs = compile(R"(
struct O { float2 uv : TEXCOORD0; float4 pos : SV_Position; float4 colour : COLOR0; };
O main(float4 p : POSITION) { O o; o.uv = p.xy; o.pos = p; o.colour = p; return o; }
)", ERdShaderStage::Vertex, "main", nullptr, nullptr, &error);
	ASSERT_FALSE(vs.empty()) << error;
	std::unique_ptr<SRdShaderReflection> stage(rdReflectShader(vs.data(), vs.size() * 4, nullptr, error));
	ASSERT_NE(nullptr, stage);

	SWarnings warnings;
	const SRdPointShaderSource gs = rdBuildPointGeometryShader(*stage, &SWarnings::collect, &warnings);
	EXPECT_TRUE(warnings.lines.empty());
	// A signature that raises no warning gives a cacheable shader.
	EXPECT_TRUE(gs.cacheable);
	// A find result of 0 means the source starts with this exact text. TEXCOORD0 becomes T0 and
	// COLOR0 becomes C0. WITH_T0 is defined for this two-component TEXCOORD0, but not for the
	// one-component TEXCOORD0 in a later test.
	EXPECT_EQ(0u, gs.source.find(std::string(StructPrefix) +
		"float2 T0 : TEXCOORD0;\nfloat4 C0 : COLOR0;\n};\n#define WITH_T0\ncbuffer GlobalConstants : register(b0)"))
		<< gs.source;
	// There is no PSIZE output, so the point-size path stays off.
	EXPECT_EQ(std::string::npos, gs.source.find("#define WITH_PSIZE"));
	// Each input point is expanded into one quad of four vertices.
	EXPECT_NE(std::string::npos, gs.source.find("[maxvertexcount(4)]"));

	const std::vector<uint32_t> code = compile(gs.source, ERdShaderStage::Geometry, "GSmain", nullptr, nullptr, &error);
	ASSERT_FALSE(code.empty()) << error << "\n" << gs.source;
	// validate returns an empty string when the module has no validation error.
	EXPECT_EQ("", validate(code));
	std::unique_ptr<SRdShaderReflection> geometry(rdReflectShader(code.data(), code.size() * 4, nullptr, error));
	ASSERT_NE(nullptr, geometry);
	ASSERT_EQ(1u, geometry->buffers.size());
	EXPECT_EQ("GlobalConstants", geometry->buffers[0]->name);
	EXPECT_EQ(0u, geometry->buffers[0]->registerIndex);
	// g_size at 0, g_pixelsize at 4 and g_pointsprite at 12 all end within the first 16 bytes, so
	// the block is a single register.
	EXPECT_EQ(16, geometry->buffers[0]->size);
	EXPECT_EQ(0u, geometry->variables[geometry->findVariable("g_size")].offset);
	EXPECT_EQ(4u, geometry->variables[geometry->findVariable("g_pixelsize")].offset);
	EXPECT_EQ(12u, geometry->variables[geometry->findVariable("g_pointsprite")].offset);
	// It passes the same varyings on, position first.
	ASSERT_EQ(3u, geometry->outputs.size());
	// The index is 1 because the position takes output 0. The mask 0x3 shows TEXCOORD0 is still
	// two-component.
	EXPECT_EQ("TEXCOORD", geometry->outputs[1].semanticName);
	EXPECT_EQ(0x3, geometry->outputs[1].mask);
	EXPECT_EQ("COLOR", geometry->outputs[2].semanticName);
}

TEST(PointGeometryShader, PointSizeOutputFeedsTheQuadSize)
{
	SWarnings warnings;
	const SRdPointShaderSource gs =
		build({ param("SV_POSITION", 0, 0xf), param("PSIZE", 0, 0x1), param("TEXCOORD", 1, 0x3) }, &warnings);
	EXPECT_TRUE(warnings.lines.empty());
	EXPECT_EQ(0u, gs.source.find(std::string(StructPrefix) +
		"[[vk::builtin(\"PointSize\")]] float PSize : PSIZE;\nfloat2 T1 : TEXCOORD1;\n};\n#define WITH_PSIZE\ncbuffer"))
		<< gs.source;
	std::string error;
	EXPECT_FALSE(compile(gs.source, ERdShaderStage::Geometry, "GSmain", nullptr, nullptr, &error).empty()) << error;
}

TEST(PointGeometryShader, ScalarTexcoordZeroGetsNoSpriteCoordinates)
{
	// A one-component TEXCOORD0 is kept as float1 and defines no WITH_T0, so the cbuffer follows
	// the struct directly.
	const SRdPointShaderSource gs = build({ param("SV_POSITION", 0, 0xf), param("TEXCOORD", 0, 0x1) });
	EXPECT_EQ(0u, gs.source.find(std::string(StructPrefix) + "float1 T0 : TEXCOORD0;\n};\ncbuffer")) << gs.source;
	std::string error;
	EXPECT_FALSE(compile(gs.source, ERdShaderStage::Geometry, "GSmain", nullptr, nullptr, &error).empty()) << error;
}

// TANGENT0 and TEXCOORD0 share a first letter and index; the generated structure must still
// have members of distinct names so that the shader compiles.
TEST(PointGeometryShader, OtherSemanticsKeepTheirWholeName)
{
	SWarnings warnings;
	const SRdPointShaderSource gs = build(
		{ param("SV_POSITION", 0, 0xf), param("TANGENT", 0, 0x7), param("TEXCOORD", 0, 0x3) }, &warnings);
	// The TANGENT output makes the result uncacheable, even though the source still compiles.
	EXPECT_FALSE(gs.cacheable);
	// An unknown semantic keeps its whole name and index behind a U_ prefix, so U_TANGENT0 cannot
	// clash with T0.
	EXPECT_EQ(0u, gs.source.find(std::string(StructPrefix) +
		"float3 U_TANGENT0 : TANGENT0;\nfloat2 T0 : TEXCOORD0;\n};\n#define WITH_T0\n")) << gs.source;
	std::string error;
	EXPECT_FALSE(compile(gs.source, ERdShaderStage::Geometry, "GSmain", nullptr, nullptr, &error).empty()) << error;
}

TEST(PointGeometryShader, UnusualSignaturesWarnAndAreNotCached)
{
	// Each row is a title, a signature and the exact warnings it must raise.
	struct
	{
		const char* title;
		std::vector<SShaderIOParam> outputs;
		std::vector<std::string> warnings;
	} rows[] = {
		{ "texcoord index", { param("SV_POSITION", 0, 0xf), param("TEXCOORD", 10, 0x3) },
			{ "getPointGeometryShader: TexCoord Index 10 > 9 " } },
		{ "colour index", { param("SV_POSITION", 0, 0xf), param("COLOR", 5, 0xf) },
			{ "getPointGeometryShader: COLOR Index 5 > 4 " } },
		{ "point size index", { param("SV_POSITION", 0, 0xf), param("PSIZE", 1, 0x1) },
			{ "getPointGeometryShader: PISZE Index 1 != 0 " } },
		{ "unknown semantic, reported from the last output back",
			{ param("SV_POSITION", 0, 0xf), param("NORMAL", 0, 0x7), param("TANGENT", 0, 0x7) },
			{ "getPointGeometryShader: unknown semanticName = TANGENT", "getPointGeometryShader: unknown semanticName = NORMAL" } },
		{ "wide mask", { param("SV_POSITION", 0, 0xf), param("TEXCOORD", 0, 0x1f) },
			{ "getPointGeometryShader: varSize 5 > 4 " } },
	};
	for (const auto& row : rows)
	{
		// A fresh reflection for each row, so no outputs carry over from the row before.
		SRdShaderReflection r;
		r.outputs = row.outputs;
		SWarnings warnings;
		const SRdPointShaderSource gs = rdBuildPointGeometryShader(r, &SWarnings::collect, &warnings);
		// Warnings must match exactly and in order. The NORMAL/TANGENT row expects TANGENT first
		// because outputs are reported from the last one back.
		EXPECT_EQ(row.warnings, warnings.lines) << row.title;
		EXPECT_FALSE(gs.cacheable) << row.title;
		EXPECT_EQ(0u, gs.source.find(StructPrefix)) << row.title; // generated all the same
	}

	// A TEXCOORD10 output still gives a shader that compiles.
	const SRdPointShaderSource gs = build({ param("SV_POSITION", 0, 0xf), param("TEXCOORD", 10, 0x3) });
	// Index 10 is still emitted as T10 after the warning.
	EXPECT_NE(std::string::npos, gs.source.find("float2 T10 : TEXCOORD10;\n"));
	std::string error;
	EXPECT_FALSE(compile(gs.source, ERdShaderStage::Geometry, "GSmain", nullptr, nullptr, &error).empty()) << error;

	// SV_POSITION, nine TEXCOORDs and two COLORs make 12 outputs, one more than the 11 named in
	// the warning.
	SRdShaderReflection twelve;
	twelve.outputs.push_back(param("SV_POSITION", 0, 0xf));
	for (uint32_t i = 0; i < 9; ++i)
		twelve.outputs.push_back(param("TEXCOORD", i, 0x3));
	twelve.outputs.push_back(param("COLOR", 0, 0xf));
	twelve.outputs.push_back(param("COLOR", 1, 0xf));
	SWarnings warnings;
	EXPECT_FALSE(rdBuildPointGeometryShader(twelve, &SWarnings::collect, &warnings).cacheable);
	EXPECT_EQ(std::vector<std::string>{ "getPointGeometryShader: too much params 12 > 11" }, warnings.lines);
	// Removing the second COLOR leaves 11 outputs, which is within the limit and cacheable again.
	twelve.outputs.pop_back();
	// A null callback is accepted when no warning is expected.
	EXPECT_TRUE(rdBuildPointGeometryShader(twelve, nullptr, nullptr).cacheable);
}

TEST(PointGeometryShader, KeysTellApartSignaturesThatPackedKeysConfuse)
{
	// Only the key of each generated shader is compared.
	auto key = [](std::initializer_list<SShaderIOParam> outputs) { return build(outputs).key; };
	const SShaderIOParam pos = param("SV_POSITION", 0, 0xf);
	// A one-component TEXCOORD0 packs to 0: [pos] and [pos, TEXCOORD0 float] shared a key.
	EXPECT_NE(key({ pos }), key({ pos, param("TEXCOORD", 0, 0x1) }));
	// Adding a trailing one-component TEXCOORD0 must change the key.
	EXPECT_NE(key({ pos, param("COLOR", 0, 0xf), param("TEXCOORD", 0, 0x1) }), key({ pos, param("COLOR", 0, 0xf) }));
	// A two-component and a three-component TEXCOORD0 must have different keys.
	EXPECT_NE(key({ pos, param("TEXCOORD", 0, 0x3) }), key({ pos, param("TEXCOORD", 0, 0x7) }));
	// The order of the non-position outputs is part of the key.
	EXPECT_NE(key({ pos, param("TEXCOORD", 0, 0x3), param("COLOR", 0, 0xf) }),
		key({ pos, param("COLOR", 0, 0xf), param("TEXCOORD", 0, 0x3) }));
	// The same signature gives the same key, whatever the position's place.
	EXPECT_EQ(key({ pos, param("TEXCOORD", 0, 0x3), param("COLOR", 0, 0xf) }),
		key({ param("TEXCOORD", 0, 0x3), pos, param("COLOR", 0, 0xf) }));
}
