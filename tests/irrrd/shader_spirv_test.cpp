// Reading and patching the stage interface of compiled modules.
#include "RdSpirv.h"
#include "ShaderTestSupport.h"

#include <gtest/gtest.h>

using namespace irr::video;
using namespace rdkit::spirv;
using shadertest::compile;
using shadertest::disassemble;
using shadertest::validate;

namespace
{

// TEXCOORD3 is declared before SV_Position, and there are two return statements, so a patch has to
// reach every return. The inputs have known widths of 3, 2 and 4.
const char* const VertexSource = R"(
struct VSOut { float2 uv : TEXCOORD3; float4 pos : SV_Position; float4 colour : COLOR; };
VSOut main(float3 p : POSITION, float2 uv : TEXCOORD0, float4 c : COLOR0)
{
	VSOut o;
	o.pos = float4(p, 1);
	o.uv = uv;
	o.colour = c;
	if (p.x > 0)
		return o;
	o.uv = 0;
	return o;
}
)";

// Passes one triangle through by appending its three vertices in a loop, so there are emits to
// patch.
const char* const GeometrySource = R"(
struct V { float4 pos : SV_Position; float2 uv : TEXCOORD0; };
[maxvertexcount(3)]
void main(triangle V input[3], inout TriangleStream<V> stream)
{
	for (int k = 0; k < 3; ++k)
		stream.Append(input[k]);
}
)";

// Returns the first variable that matches storage class, semantic name and index, or null if none
// does.
const SInterfaceVariable* find(const SModuleInterface& m, StorageClass storage, const char* semantic, uint32_t index = 0)
{
	for (const SInterfaceVariable& v : m.variables)
		if (v.storage == storage && v.semanticName == semantic && v.semanticIndex == index)
			return &v;
	return nullptr;
}

// readInterface takes a count of words, unlike reflection, which takes bytes.
SModuleInterface read(const std::vector<uint32_t>& words)
{
	SModuleInterface m;
	EXPECT_TRUE(readInterface(words.data(), words.size(), m));
	return m;
}

size_t countOf(const std::string& text, const std::string& what)
{
	size_t n = 0;
	// Each search resumes one past the previous hit, so overlapping occurrences are counted too.
	for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
		++n;
	return n;
}

} // namespace

TEST(SpirvInterface, SplitsSemanticsIntoNameAndIndex)
{
	// Trailing digits become the index, and the name is upper-cased. An all-digit string or an
	// empty one stays whole with index 0. So does "A12345678901", whose eleven trailing digits
	// exceed what 32 bits hold.
	struct { const char* in; const char* name; uint32_t index; } rows[] = {
		{ "TEXCOORD3", "TEXCOORD", 3 }, { "texcoord", "TEXCOORD", 0 }, { "SV_Target12", "SV_TARGET", 12 },
		{ "COLOR0", "COLOR", 0 }, { "42", "42", 0 }, { "A12345678901", "A12345678901", 0 }, { "", "", 0 },
	};
	for (const auto& row : rows)
	{
		std::string name;
		// Preset to 99 so the test shows that the index is always written, even when it is 0.
		uint32_t index = 99;
		splitSemantic(row.in, name, index);
		EXPECT_EQ(row.name, name) << row.in;
		EXPECT_EQ(row.index, index) << row.in;
	}
}

TEST(SpirvInterface, ReadsVertexInputsAndOutputs)
{
	const std::vector<uint32_t> words = compile(VertexSource, ERdShaderStage::Vertex);
	ASSERT_FALSE(words.empty());
	const SModuleInterface m = read(words);
	EXPECT_EQ("main", m.entryPoint);
	// In SPIR-V, execution model 0 is Vertex.
	EXPECT_EQ(0u, m.executionModel);

	const SInterfaceVariable* position = find(m, StorageClass::Input, "POSITION");
	ASSERT_NE(nullptr, position);
	EXPECT_EQ(3u, position->componentCount);
	// Located inputs have a location of 0 or more; -1 marks a variable without one.
	EXPECT_GE(position->location, 0);
	ASSERT_NE(nullptr, find(m, StorageClass::Input, "TEXCOORD"));
	EXPECT_EQ(2u, find(m, StorageClass::Input, "TEXCOORD")->componentCount);

	const SInterfaceVariable* outPos = find(m, StorageClass::Output, "SV_POSITION");
	ASSERT_NE(nullptr, outPos);
	// BuiltIn 0 is Position. Built-ins carry no location.
	EXPECT_EQ(0, outPos->builtIn);
	EXPECT_EQ(-1, outPos->location);
	const SInterfaceVariable* uv = find(m, StorageClass::Output, "TEXCOORD", 3);
	const SInterfaceVariable* colour = find(m, StorageClass::Output, "COLOR", 0);
	ASSERT_NE(nullptr, uv);
	ASSERT_NE(nullptr, colour);
	// -1 marks a variable that is not a built-in.
	EXPECT_EQ(-1, uv->builtIn);
	EXPECT_EQ(2u, uv->componentCount);
	EXPECT_EQ(4u, colour->componentCount);
	// Distinct outputs must not share a location.
	EXPECT_NE(uv->location, colour->location);
}

TEST(SpirvInterface, GeometryInputsAreSeenPerVertex)
{
	const std::vector<uint32_t> words = compile(GeometrySource, ERdShaderStage::Geometry);
	ASSERT_FALSE(words.empty());
	const SModuleInterface m = read(words);
	// Execution model 3 is Geometry.
	EXPECT_EQ(3u, m.executionModel);
	const SInterfaceVariable* in = find(m, StorageClass::Input, "TEXCOORD");
	ASSERT_NE(nullptr, in);
	// Geometry inputs are arrays of three vertices, but componentCount reports the width of one
	// vertex.
	EXPECT_EQ(2u, in->componentCount);
	ASSERT_NE(nullptr, find(m, StorageClass::Output, "TEXCOORD"));
}

TEST(SpirvInterface, SetLocationPatchesOnlyLocatedVariables)
{
	std::vector<uint32_t> words = compile(VertexSource, ERdShaderStage::Vertex);
	ASSERT_FALSE(words.empty());
	SModuleInterface m = read(words);
	const uint32_t uvId = find(m, StorageClass::Output, "TEXCOORD", 3)->id;
	const uint32_t posId = find(m, StorageClass::Output, "SV_POSITION")->id;

	// Succeeds for a variable that has a Location decoration.
	EXPECT_TRUE(setLocation(words, uvId, 7));
	EXPECT_FALSE(setLocation(words, posId, 5)); // a built-in has no location
	// An id that no variable has is refused.
	EXPECT_FALSE(setLocation(words, 0xfffffu, 1));
	m = read(words);
	EXPECT_EQ(7, find(m, StorageClass::Output, "TEXCOORD", 3)->location);
	EXPECT_EQ(-1, find(m, StorageClass::Output, "SV_POSITION")->location);
	// The patched module must still pass validation.
	EXPECT_EQ("", validate(words));
}

TEST(SpirvInterface, RefusesMalformedModules)
{
	const std::vector<uint32_t> good = compile(VertexSource, ERdShaderStage::Vertex);
	ASSERT_GT(good.size(), 20u);
	SModuleInterface m;
	EXPECT_FALSE(readInterface(nullptr, 0, m));
	// Four words are fewer than the five-word SPIR-V header.
	EXPECT_FALSE(readInterface(good.data(), 4, m));

	std::vector<uint32_t> badMagic = good;
	// Any word 0 other than the SPIR-V magic number is refused.
	badMagic[0] = 0x03022307u;
	EXPECT_FALSE(readInterface(badMagic.data(), badMagic.size(), m));

	std::vector<uint32_t> zeroCount = good;
	zeroCount[5] &= 0xffffu; // first instruction claims zero words
	EXPECT_FALSE(readInterface(zeroCount.data(), zeroCount.size(), m));
	// The point-size patch refuses the same broken module.
	EXPECT_FALSE(addPointSizeOutput(zeroCount));

	// Drops the last word.
	std::vector<uint32_t> truncated(good.begin(), good.end() - 1);
	// The last instruction (OpFunctionEnd, one word) is gone whole; cut into the one before.
	truncated.pop_back();
	truncated.push_back(0x00ff0000u | 62u); // an OpStore claiming 255 words
	EXPECT_FALSE(readInterface(truncated.data(), truncated.size(), m));
	// Both patches refuse a module whose last instruction runs past the end.
	EXPECT_FALSE(setLocation(truncated, 1, 1));
	EXPECT_FALSE(addPointSizeOutput(truncated));
}

TEST(SpirvPointSize, VertexStageGetsPointSizeAtEveryReturn)
{
	std::vector<uint32_t> words = compile(VertexSource, ERdShaderStage::Vertex);
	ASSERT_FALSE(words.empty());
	// Counts the returns before patching, so the stores can be matched against them.
	const size_t returns = countOf(disassemble(words), "OpReturn\n");
	ASSERT_GE(returns, 1u);

	ASSERT_TRUE(addPointSizeOutput(words));
	EXPECT_EQ("", validate(words));
	const SModuleInterface m = read(words);
	const SInterfaceVariable* size = nullptr;
	for (const SInterfaceVariable& v : m.variables)
		if (v.storage == StorageClass::Output && v.builtIn == 1)
			size = &v;
	ASSERT_NE(nullptr, size);
	EXPECT_EQ(1u, size->componentCount);
	const std::string text = disassemble(words);
	// The patch stores 1.0 to the new output once before every OpReturn.
	EXPECT_EQ(returns, countOf(text, "OpStore %gl_PointSize %float_1\n"));

	// A second pass finds the output and changes nothing.
	const std::vector<uint32_t> once = words;
	ASSERT_TRUE(addPointSizeOutput(words));
	// A second call succeeds and leaves every word as it was.
	EXPECT_EQ(once, words);
}

// An entry point of the most words an instruction holds has no room for one more output: the
// patch refuses rather than write a word count that wraps to zero.
TEST(SpirvPointSize, FullEntryPointIsRefused)
{
	std::vector<uint32_t> words = compile(VertexSource, ERdShaderStage::Vertex);
	ASSERT_FALSE(words.empty());
	// Instructions start at word 5, after the header. The high 16 bits of an instruction's first
	// word hold its word count, so adding that count steps to the next instruction.
	size_t entry = 5;
	while (entry < words.size() && (words[entry] & 0xffffu) != 15u) // OpEntryPoint
		entry += words[entry] >> 16;
	ASSERT_LT(entry, words.size());
	const uint32_t count = words[entry] >> 16;
	// Pad its interface list with its last id up to 65535 words.
	words.insert(words.begin() + entry + count, 0xffffu - count, words[entry + count - 1]);
	// Sets the new word count of 0xffff and keeps opcode 15.
	words[entry] = 0xffff0000u | 15u;
	SModuleInterface m;
	// The padded module can still be read, so only the patch is being refused.
	ASSERT_TRUE(readInterface(words.data(), words.size(), m));
	const std::vector<uint32_t> before = words;
	EXPECT_FALSE(addPointSizeOutput(words));
	// The refused patch leaves every word untouched.
	EXPECT_EQ(before, words);
}

TEST(SpirvPointSize, ModuleWritingPsizeIsUnchanged)
{
	std::vector<uint32_t> words = compile(R"(
struct O { float4 p : POSITION; float s : PSIZE; };
O main(float4 p : POSITION) { O o; o.p = p; o.s = 4; return o; }
)", ERdShaderStage::Vertex);
	ASSERT_FALSE(words.empty());
	const std::vector<uint32_t> before = words;
	// A module that already writes point size through PSIZE gets no new output, and the call still
	// reports success.
	ASSERT_TRUE(addPointSizeOutput(words));
	EXPECT_EQ(before, words);
}

TEST(SpirvPointSize, GeometryStageWritesItAtEveryEmit)
{
	std::vector<uint32_t> words = compile(GeometrySource, ERdShaderStage::Geometry);
	ASSERT_FALSE(words.empty());
	// In a geometry stage the patch also declares the GeometryPointSize capability.
	ASSERT_TRUE(addPointSizeOutput(words));
	EXPECT_EQ("", validate(words));
	const std::string text = disassemble(words);
	EXPECT_NE(std::string::npos, text.find("OpCapability GeometryPointSize"));
	// One store of 1.0 comes before each OpEmitVertex.
	EXPECT_EQ(countOf(text, "OpEmitVertex"), countOf(text, "OpStore %gl_PointSize %float_1\n"));
	// There must be at least one emit, so the equal counts above are not both zero.
	EXPECT_GE(countOf(text, "OpEmitVertex"), 1u);
}
