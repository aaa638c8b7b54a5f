// HLSL to SPIR-V: macros, includes, error text, effect syntax and the Direct3D 9 semantics.
#include "RdShaderSourceStrip.h"
#include "RdSpirv.h"
#include "ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace irr::video;
using namespace rdkit::spirv;
using shadertest::compile;
using shadertest::disassemble;
using shadertest::validate;

namespace
{

// The smallest pixel shader the tests build on: it returns its COLOR0 input as the target, so when
// a test prepends text to it, a failure comes from that text.
const char* const SimplePixel = "float4 main(float4 c : COLOR0) : SV_Target { return c; }\n";

// Reads the interface of a compiled module and returns the variable with this storage class,
// semantic name and index, or null when the words can't be read or hold no such variable. The
// result points into one static interface, so it is valid only until the next call; tests that
// dereference it unchecked expect the variable to exist.
const SInterfaceVariable* find(const std::vector<uint32_t>& words, StorageClass storage, const char* semantic,
	uint32_t index = 0)
{
	// Static so the returned pointer outlives the call; every call passes it to readInterface
	// again.
	static SModuleInterface m;
	if (!readInterface(words.data(), words.size(), m))
		return nullptr;
	for (const SInterfaceVariable& v : m.variables)
		if (v.storage == storage && v.semanticName == semantic && v.semanticIndex == index)
			return &v;
	return nullptr;
}

//! Include files from a map; records every Open and Close.
class CMapIncludes : public IRyIncludeCallback
{
public:
	// Include name to contents; Open hands out the map's own buffer, so it stays valid as long as
	// this object.
	std::map<std::string, std::string> files;
	// Every name Open was asked for, in order, including names it did not find.
	std::vector<std::string> opened;
	// Pointers given out by Open and received by Close, compared after a compile to check that
	// each opened include was closed.
	std::vector<const void*> handedOut, closed;

	// Records the name before looking it up; an unknown name fails without writing data or size,
	// and nothing is added to handedOut.
	bool Open(const irr::c8* fileName, const void** data, irr::u32* size) override
	{
		opened.push_back(fileName);
		const auto it = files.find(fileName);
		if (it == files.end())
			return false;
		*data = it->second.data();
		*size = static_cast<irr::u32>(it->second.size());
		handedOut.push_back(*data);
		return true;
	}
	// Only records the pointer and always reports success.
	bool Close(const void* data) override
	{
		closed.push_back(data);
		return true;
	}
};

} // namespace

// Builds macros M0=0 to M39=39 plus the null terminator; the first 39 must compile and all 40 must
// be refused with a fixed message.
TEST(ShaderCompiler, AcceptsThirtyNineMacrosAndRefusesForty)
{
	std::vector<std::string> names, values;
	for (int i = 0; i < 40; ++i)
	{
		names.push_back("M" + std::to_string(i));
		values.push_back(std::to_string(i));
	}
	// Filled only after both string vectors are complete, so the c_str pointers it stores no
	// longer move.
	std::vector<SRyEffectMacro> macros;
	for (int i = 0; i < 40; ++i)
		macros.push_back({ names[i].c_str(), values[i].c_str() });
	macros.push_back({ nullptr, nullptr });
	// The guard checks M0 and M38, the first and last of the 39 that reach the preprocessor, so
	// losing either value turns into an #error.
	const std::string source = std::string("#if M38 != 38 || M0 != 0\n#error macro values lost\n#endif\n") + SimplePixel;

	// The copied range ends before the null entry, so the terminator is appended again.
	std::vector<SRyEffectMacro> thirtyNine(macros.begin(), macros.begin() + 39);
	thirtyNine.push_back({ nullptr, nullptr });
	std::string error;
	EXPECT_FALSE(compile(source, ERdShaderStage::Pixel, "main", thirtyNine.data(), nullptr, &error).empty()) << error;

	// The blob starts as 4 bytes of the source, so the test can see that a refused compile leaves
	// it as it was.
	SRdShaderBlob blob(source.data(), 4);
	EXPECT_FALSE(rdCompileShader(source.c_str(), "main", ERdShaderStage::Pixel, macros.data(), nullptr, blob, error));
	EXPECT_EQ("Shader compilation failed, too many defines", error);
	EXPECT_EQ(4u, blob.getSize()); // untouched on failure
}

// The vertex, pixel and geometry stages must each see NO_HALFPIXEL defined and SHADER_TYPE set to
// 0, 1 and 2; a missing or wrong value becomes an #error.
TEST(ShaderCompiler, EveryStageSeesTheFixedMacros)
{
	const char* check = "#ifndef NO_HALFPIXEL\n#error no NO_HALFPIXEL\n#endif\n"
		"#if SHADER_TYPE != %d\n#error wrong SHADER_TYPE\n#endif\n";
	struct { ERdShaderStage stage; int digit; const char* body; } rows[] = {
		{ ERdShaderStage::Vertex, 0, "float4 main(float4 p : POSITION) : SV_Position { return p; }\n" },
		{ ERdShaderStage::Pixel, 1, SimplePixel },
		{ ERdShaderStage::Geometry, 2, "struct V { float4 p : SV_Position; };\n[maxvertexcount(1)]\n"
			"void main(point V i[1], inout PointStream<V> s) { s.Append(i[0]); }\n" },
	};
	for (const auto& row : rows)
	{
		char head[256];
		// Puts the stage's digit into the SHADER_TYPE check before the body is appended.
		std::snprintf(head, sizeof(head), check, row.digit);
		std::string error;
		const std::vector<uint32_t> words = compile(std::string(head) + row.body, row.stage, "main", nullptr, nullptr, &error);
		EXPECT_FALSE(words.empty()) << row.digit << ": " << error;
		// validate returns an empty string for a module it accepts.
		EXPECT_EQ("", validate(words));
	}
	// VPOS names the pixel position: it reaches the shader as the POSITION semantic.
	std::string error;
	// p.xyxy widens the float2 position to the float4 the target needs.
	const std::vector<uint32_t> words = compile("float4 main(float2 p : VPOS) : SV_Target { return p.xyxy; }\n",
		ERdShaderStage::Pixel, "main", nullptr, nullptr, &error);
	ASSERT_FALSE(words.empty()) << error;
	ASSERT_NE(nullptr, find(words, StorageClass::Input, "POSITION"));
}

// A caller's SHADER_TYPE=7 is overridden: the pixel stage still sees 1. A macro with a null value
// still counts as defined.
TEST(ShaderCompiler, CallerMacroOfTheSameNameDoesNotBreakTheBuild)
{
	const SRyEffectMacro macros[] = { { "SHADER_TYPE", "7" }, { "EMPTY", nullptr }, { nullptr, nullptr } };
	std::string error;
	const std::vector<uint32_t> words = compile(std::string("#if SHADER_TYPE != 1\n#error last definition wins\n#endif\n"
		"#ifndef EMPTY\n#error\n#endif\n") + SimplePixel, ERdShaderStage::Pixel, "main", macros, nullptr, &error);
	EXPECT_FALSE(words.empty()) << error;

	// A macro name with a space can't be defined, so the compile fails with the generic prefix in
	// the error.
	const SRyEffectMacro bad[] = { { "A B", "1" }, { nullptr, nullptr } };
	EXPECT_TRUE(compile(SimplePixel, ERdShaderStage::Pixel, "main", bad, nullptr, &error).empty());
	EXPECT_NE(std::string::npos, error.find("Shader compilation failed")) << error;
}

TEST(ShaderCompiler, IncludesGoThroughTheCallbackAndAreClosed)
{
	CMapIncludes includes;
	// common.hlsl pulls in inner.hlsl with angle brackets, so both quoted and bracketed includes
	// reach the callback.
	includes.files["common.hlsl"] = "#include <inner.hlsl>\nfloat4 tint(float4 c) { return c * SCALE; }\n";
	includes.files["inner.hlsl"] = "#define SCALE 0.5\n";
	std::string error;
	const std::vector<uint32_t> words = compile("#include \"common.hlsl\"\n"
		"float4 main(float4 c : COLOR0) : SV_Target { return tint(c); }\n",
		ERdShaderStage::Pixel, "main", nullptr, &includes, &error);
	ASSERT_FALSE(words.empty()) << error;
	EXPECT_EQ((std::vector<std::string>{ "common.hlsl", "inner.hlsl" }), includes.opened);
	// Sorting both lists compares them regardless of the order in which the compiler closed the
	// buffers.
	std::vector<const void*> handed = includes.handedOut, closed = includes.closed;
	std::sort(handed.begin(), handed.end());
	std::sort(closed.begin(), closed.end());
	EXPECT_EQ(handed, closed);

	// An empty map: the missing file is asked for exactly once, nothing is closed because Open
	// failed, and the error names the file.
	CMapIncludes none;
	EXPECT_TRUE(compile("#include \"missing.hlsl\"\n" + std::string(SimplePixel), ERdShaderStage::Pixel, "main",
		nullptr, &none, &error).empty());
	EXPECT_EQ((std::vector<std::string>{ "missing.hlsl" }), none.opened); // asked once, not again as <...>
	EXPECT_TRUE(none.closed.empty());
	EXPECT_NE(std::string::npos, error.find("missing.hlsl")) << error;

	// No callback at all: the include fails as a compile error.
	EXPECT_TRUE(compile("#include \"common.hlsl\"\n" + std::string(SimplePixel), ERdShaderStage::Pixel, "main",
		nullptr, nullptr, &error).empty());
}

TEST(ShaderCompiler, ErrorsCarryTheCompilerMessage)
{
	std::string error;
	EXPECT_TRUE(compile("float4 main() : SV_Target\n{\n\treturn undefinedThing;\n}\n", ERdShaderStage::Pixel, "main",
		nullptr, nullptr, &error).empty());
	EXPECT_NE(std::string::npos, error.find("undefinedThing")) << error;
	EXPECT_NE(std::string::npos, error.find(":3:")) << error; // the line of the source, not of the preamble

	// An entry point that the source does not define fails with some message.
	EXPECT_TRUE(compile(SimplePixel, ERdShaderStage::Pixel, "notThere", nullptr, nullptr, &error).empty());
	EXPECT_FALSE(error.empty());

	SRdShaderBlob blob;
	// A null source is refused before compiling, with exactly the generic message.
	EXPECT_FALSE(rdCompileShader(nullptr, "main", ERdShaderStage::Pixel, nullptr, nullptr, blob, error));
	EXPECT_EQ("Shader compilation failed", error);

	// Any entry point name works.
	EXPECT_FALSE(compile("float4 PSmain(float4 c : COLOR0) : SV_Target { return c; }", ERdShaderStage::Pixel, "PSmain").empty());
}

TEST(ShaderCompiler, EffectSyntaxIsStrippedKeepingLines)
{
	// Mixes an annotation with a semicolon inside a string, a sampler_state block, a technique11
	// whose annotation string holds a closing brace, and an older Technique block.
	const std::string source =
		"// technique in a comment stays\n"
		"texture DiffuseMap < string ResourceName = \"a;b.png\"; >;\n"
		"sampler2D DiffuseSampler = sampler_state\n"
		"{\n"
		"\tTexture = <DiffuseMap>;\n"
		"\tMinFilter = Linear;\n"
		"};\n"
		"float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(DiffuseSampler, uv); }\n"
		"technique11 Main <string x = \"}\";>\n"
		"{\n"
		"\tpass P0 { SetPixelShader(CompileShader(ps_5_0, main())); }\n"
		"}\n"
		"Technique Old { pass { PixelShader = compile ps_2_0 main(); } }\n";
	const std::string stripped = rdStripEffectSyntax(source);
	// Stripping must keep the byte count and every newline, so compiler line numbers still match
	// the caller's text.
	ASSERT_EQ(source.size(), stripped.size());
	EXPECT_EQ(std::count(source.begin(), source.end(), '\n'), std::count(stripped.begin(), stripped.end(), '\n'));
	EXPECT_EQ(0u, stripped.find("// technique in a comment stays\n"));
	EXPECT_EQ(std::string::npos, stripped.find("DiffuseMap"));
	EXPECT_EQ(std::string::npos, stripped.find("sampler_state"));
	EXPECT_EQ(std::string::npos, stripped.find("MinFilter"));
	EXPECT_EQ(std::string::npos, stripped.find("pass"));
	// The search starts at 40, past the 32-character first line, whose comment keeps its
	// "technique"; "echnique" matches both the technique11 block and the Technique block.
	EXPECT_EQ(std::string::npos, stripped.find("echnique", 40));
	// The sampler declaration keeps its type and name; only the sampler_state initializer is
	// removed.
	EXPECT_NE(std::string::npos, stripped.find("sampler2D DiffuseSampler"));
	EXPECT_NE(std::string::npos, stripped.find("float4 main(float2 uv : TEXCOORD0) : COLOR0"));

	std::string error;
	// The original text, effect syntax included, compiles and validates.
	const std::vector<uint32_t> words = compile(source, ERdShaderStage::Pixel, "main", nullptr, nullptr, &error);
	ASSERT_FALSE(words.empty()) << error;
	EXPECT_EQ("", validate(words));

	// Every truncation of it (unclosed blocks, strings, comments, annotations) keeps size and lines.
	for (size_t cut = 0; cut <= source.size(); ++cut)
	{
		// Each prefix, from empty to the whole source, cuts blocks, strings, comments or
		// annotations at some point.
		const std::string part = source.substr(0, cut);
		const std::string out = rdStripEffectSyntax(part);
		ASSERT_EQ(part.size(), out.size()) << cut;
		ASSERT_EQ(std::count(part.begin(), part.end(), '\n'), std::count(out.begin(), out.end(), '\n')) << cut;
	}

	// Code that merely looks similar is left alone.
	const std::string plain = "Texture2D texture0;\nfloat techniqueCount;\n/* texture T; */\n";
	// Keywords inside longer identifiers or inside a block comment must survive unchanged.
	EXPECT_EQ(plain, rdStripEffectSyntax(plain));
}

TEST(ShaderCompiler, Dx9SemanticsBecomeBuiltIns)
{
	std::string error;
	// Vertex outputs POSITION and PSIZE must become built-ins, while the POSITION input and the
	// TEXCOORD output keep builtIn -1.
	const std::vector<uint32_t> vs = compile(R"(
struct O { float4 p : POSITION; float2 t : TEXCOORD0; float s : PSIZE; };
O main(float4 p : POSITION, float2 t : TEXCOORD0) { O o; o.p = p; o.t = t; o.s = 3; return o; }
)", ERdShaderStage::Vertex, "main", nullptr, nullptr, &error);
	ASSERT_FALSE(vs.empty()) << error;
	EXPECT_EQ("", validate(vs));
	EXPECT_EQ(0, find(vs, StorageClass::Output, "POSITION")->builtIn);
	EXPECT_EQ(1, find(vs, StorageClass::Output, "PSIZE")->builtIn);
	EXPECT_EQ(-1, find(vs, StorageClass::Input, "POSITION")->builtIn); // inputs stay attributes
	EXPECT_EQ(-1, find(vs, StorageClass::Output, "TEXCOORD")->builtIn);

	// VPOS is declared float2 here, COLOR0 is an out parameter and COLOR1 is the return value.
	const std::vector<uint32_t> ps = compile(R"(
float4 main(float2 vp : VPOS, float4 c : COLOR0, out float d : DEPTH, out float4 second : COLOR0) : COLOR1
{
	d = 0.25;
	second = c;
	return float4(vp, 0, 1);
}
)", ERdShaderStage::Pixel, "main", nullptr, nullptr, &error);
	ASSERT_FALSE(ps.empty()) << error;
	EXPECT_EQ("", validate(ps));
	const SInterfaceVariable* position = find(ps, StorageClass::Input, "POSITION");
	ASSERT_NE(nullptr, position);
	EXPECT_EQ(15, position->builtIn); // FragCoord, declared float4 as Vulkan requires
	// Four components although the shader declared a float2.
	EXPECT_EQ(4u, position->componentCount);
	EXPECT_EQ(22, find(ps, StorageClass::Output, "DEPTH")->builtIn);
	// The COLOR index sets the output location: COLOR1 gets location 1 and COLOR0 gets location 0.
	EXPECT_EQ(1, find(ps, StorageClass::Output, "COLOR", 1)->location);
	EXPECT_EQ(0, find(ps, StorageClass::Output, "COLOR", 0)->location);
	// Writing DEPTH marks the entry point DepthReplacing.
	EXPECT_NE(std::string::npos, disassemble(ps).find("DepthReplacing"));

	// Modern semantics pass through unchanged.
	const std::vector<uint32_t> modern = compile("float4 main(float4 p : SV_Position) : SV_Target1 { return p; }",
		ERdShaderStage::Pixel, "main", nullptr, nullptr, &error);
	ASSERT_FALSE(modern.empty()) << error;
	// Semantic names come back uppercase, as SV_POSITION and SV_TARGET.
	EXPECT_EQ(15, find(modern, StorageClass::Input, "SV_POSITION")->builtIn);
	EXPECT_EQ(1, find(modern, StorageClass::Output, "SV_TARGET", 1)->location);
}

TEST(ShaderCompiler, ScalarAndVectorVposReadTheirComponents)
{
	// A float and a float3 VPOS must both compile and validate, with the input still the FragCoord
	// built-in.
	for (const char* type : { "float", "float3" })
	{
		std::string error;
		const std::string source = std::string("float4 main(") + type + " vp : VPOS) : SV_Target { return vp.xxxx; }";
		const std::vector<uint32_t> words = compile(source, ERdShaderStage::Pixel, "main", nullptr, nullptr, &error);
		ASSERT_FALSE(words.empty()) << error;
		EXPECT_EQ("", validate(words)) << type;
		EXPECT_EQ(15, find(words, StorageClass::Input, "POSITION")->builtIn);
	}
}

TEST(ShaderCompiler, ResourcesKeepTheirRegistersPerClassAndStage)
{
	std::string error;
	// a has an explicit t register, b has none, and s and K each have an explicit register of
	// another class.
	const std::string source = R"(
Texture2D a : register(t5);
Texture2D b;
SamplerState s : register(s2);
cbuffer K : register(b3) { float4 k; };
float4 main(float2 uv : TEXCOORD0) : SV_Target { return a.Sample(s, uv) + b.Sample(s, uv) + k; }
)";
	const std::vector<uint32_t> ps = compile(source, ERdShaderStage::Pixel, "main", nullptr, nullptr, &error);
	ASSERT_FALSE(ps.empty()) << error;
	const std::string text = disassemble(ps);
	// A texture's binding is its t register; the texture without one gets binding 0.
	EXPECT_NE(std::string::npos, text.find("OpDecorate %a Binding 5\n"));
	EXPECT_NE(std::string::npos, text.find("OpDecorate %b Binding 0\n"));
	EXPECT_NE(std::string::npos, text.find("OpDecorate %s Binding 34\n"));
	// Only the binding number is checked for the cbuffer.
	EXPECT_NE(std::string::npos, text.find("Binding 51\n"));
	// The pixel stage's resources go to descriptor set 2, and no resource here uses set 0.
	EXPECT_NE(std::string::npos, text.find("OpDecorate %a DescriptorSet 2\n"));
	EXPECT_EQ(std::string::npos, text.find("DescriptorSet 0\n"));
}
