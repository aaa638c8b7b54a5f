// Reflection of compiled stages in Direct3D's terms: packing, types, registers, signature.
#include "RdShaderReflection.h"
#include "ShaderTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

using namespace irr::video;
using shadertest::compile;

namespace
{

// Compiles the source for the given stage and entry, then reflects it without a device. It returns
// null if either step fails, so every caller asserts on the result.
std::unique_ptr<SRdShaderReflection> reflect(const std::string& source, ERdShaderStage stage = ERdShaderStage::Pixel,
	const char* entry = "main")
{
	std::string error;
	const std::vector<uint32_t> words = compile(source, stage, entry, nullptr, nullptr, &error);
	// EXPECT is used rather than ASSERT, because a gtest ASSERT can only return from a function
	// that returns void.
	EXPECT_FALSE(words.empty()) << error;
	if (words.empty())
		return nullptr;
	// Reflection takes a size in bytes: four per SPIR-V word.
	std::unique_ptr<SRdShaderReflection> r(rdReflectShader(words.data(), words.size() * 4, nullptr, error));
	EXPECT_NE(nullptr, r) << error;
	return r;
}

//! A pixel shader that reads every member of the constant block so nothing is optimised away.
std::string pixelShaderWith(const std::string& members, const std::string& use)
{
	// Wraps members in a cbuffer named Constants at b0 and returns use from the pixel entry point.
	// For example, "float4 a;" with "a" yields one float4 block.
	return "cbuffer Constants : register(b0)\n{\n" + members + "\n};\n"
		"float4 main() : SV_Target { return " + use + "; }\n";
}

// Offset and size are in bytes. type holds an ERSVT value and variableClass an ERSVC value.
struct SExpectedVariable
{
	const char* name;
	uint32_t offset, size, type, variableClass;
};

// bufferSize is the expected size of the block in bytes, after rounding to whole 16-byte
// registers.
struct SPackingCase
{
	const char* title;
	const char* members;
	const char* use;
	int32_t bufferSize;
	std::vector<SExpectedVariable> variables;
};

} // namespace

TEST(ShaderReflection, ConstantPackingMatchesDirect3D)
{
	// Short aliases keep each expected variable on one line.
	const uint32_t F = ERSVT_FLOAT, I = ERSVT_INT, U = ERSVT_UINT;
	// MR and MC stand for row-major and column-major matrices. Each register holds one row or
	// column, and the last holds only its own width. A column-major float4x3 is three columns of
	// four (48 bytes); a row_major one is four rows of three, 3 * 16 + 12 = 60.
	const uint32_t S = ERSVC_SCALAR, V = ERSVC_VECTOR, MR = ERSVC_MATRIX_ROWS, MC = ERSVC_MATRIX_COLUMNS;
	// Offsets follow 16-byte registers. In the straddle case, x takes 0..4 and y fits at 4..12. z
	// would cross 16, so it starts at 16; w would cross 32, so it starts at 32, and the block
	// rounds 40 up to 48. Every array element but the last takes a whole register, so float b[3]
	// is 2 * 16 + 4 = 36. Each element is listed under its own name as well as the whole array.
	const SPackingCase cases[] = {
		{ "float3 then float share a register", "float3 a; float b;", "float4(a, b)", 16,
			{ { "a", 0, 12, F, V }, { "b", 12, 4, F, S } } },
		{ "vectors never straddle a register", "float x; float2 y; float3 z; float2 w;", "float4(z, x + y.x + w.y)", 48,
			{ { "x", 0, 4, F, S }, { "y", 4, 8, F, V }, { "z", 16, 12, F, V }, { "w", 32, 8, F, V } } },
		{ "float4 array", "float4 a[4];", "a[0] + a[3]", 64,
			{ { "a", 0, 64, F, V }, { "a[0]", 0, 16, F, V }, { "a[1]", 16, 16, F, V }, { "a[2]", 32, 16, F, V },
				{ "a[3]", 48, 16, F, V } } },
		{ "float array", "float b[3]; float4 c;", "b[0] + b[2] + c", 64,
			{ { "b", 0, 36, F, S }, { "b[0]", 0, 16, F, S }, { "b[1]", 16, 16, F, S }, { "b[2]", 32, 16, F, S },
				{ "c", 48, 16, F, V } } },
		// Direct3D would put c into the last register of b (offset 36); a SPIR-V block cannot
		// overlap an array's stride, so the module has it at 48 and the table must say so.
		{ "scalar after an array starts a register", "float b[2]; float c;", "b[1] + c", 48,
			{ { "b", 0, 20, F, S }, { "b[0]", 0, 16, F, S }, { "b[1]", 16, 16, F, S }, { "c", 32, 4, F, S } } },
		{ "float3x3 in both majors", "float3x3 m; row_major float3x3 r;", "float4(m[0] + r[1], 1)", 96,
			{ { "m", 0, 44, F, MC }, { "r", 48, 44, F, MR } } },
		{ "non-square matrices", "float4x3 c; row_major float4x3 r; float2x4 n;", "float4(c[0] + r[3], 1) + n[1]", 176,
			{ { "c", 0, 48, F, MC }, { "r", 48, 60, F, MR }, { "n", 112, 56, F, MC } } },
		{ "matrix arrays", "float4x4 bones[2]; float3x3 n[2];", "bones[1][0] + float4(n[1][2], 1)", 224,
			{ { "bones", 0, 128, F, MC }, { "bones[0]", 0, 64, F, MC }, { "bones[1]", 64, 64, F, MC },
				{ "n", 128, 92, F, MC }, { "n[0]", 128, 48, F, MC }, { "n[1]", 176, 48, F, MC } } },
		{ "bool is stored as uint", "bool f; float g;", "f ? g : 0", 16, { { "f", 0, 4, U, S }, { "g", 4, 4, F, S } } },
		{ "integers", "int i; uint u; int2 v;", "float4(i, u, v)", 16,
			{ { "i", 0, 4, I, S }, { "u", 4, 4, U, S }, { "v", 8, 8, I, V } } },
		{ "buffer size rounds up to 16", "float4x4 w; float4 a; float b;", "w[0] + a + b", 96,
			{ { "w", 0, 64, F, MC }, { "a", 64, 16, F, V }, { "b", 80, 4, F, S } } },
	};
	for (const SPackingCase& c : cases)
	{
		// Labels every failure inside this iteration with the case title.
		SCOPED_TRACE(c.title);
		const auto r = reflect(pixelShaderWith(c.members, c.use));
		ASSERT_NE(nullptr, r);
		ASSERT_EQ(1u, r->buffers.size());
		EXPECT_EQ("Constants", r->buffers[0]->name);
		EXPECT_EQ(c.bufferSize, r->buffers[0]->size);
		// Counts must match, so an extra entry such as an unexpected element name does not go
		// unnoticed.
		EXPECT_EQ(c.variables.size(), r->variables.size());
		for (const SExpectedVariable& e : c.variables)
		{
			const int32_t i = r->findVariable(e.name);
			ASSERT_GE(i, 0) << e.name;
			const SShaderVariable& v = r->variables[i];
			EXPECT_EQ(e.offset, v.offset) << e.name;
			EXPECT_EQ(e.size, v.size) << e.name;
			EXPECT_EQ(e.type, v.type) << e.name;
			EXPECT_EQ(e.variableClass, v.variableClass) << e.name;
			// Each variable points back to the block that holds it.
			EXPECT_EQ(r->buffers[0], v.buffer);
		}
		EXPECT_TRUE(r->errors.empty());
	}
}

TEST(ShaderReflection, StructuresListTheirMembers)
{
	// x takes register 0, and m starts a new register at 16 and takes 64, so S is 80 bytes. L
	// packs d and i into one register, so l[0] sits at 80, l[1] at 96, and the block ends at 112.
	const auto r = reflect("struct S { float x; float4x4 m; };\n"
		"struct L { float3 d; float i; };\n"
		"cbuffer Constants { S s; L l[2]; };\n"
		"float4 main() : SV_Target { return s.x + s.m[0] + l[1].i + l[0].d.x; }\n");
	ASSERT_NE(nullptr, r);
	struct { const char* name; uint32_t offset, size, variableClass; } rows[] = {
		{ "s", 0, 80, ERSVC_STRUCT }, { "s.x", 0, 4, ERSVC_SCALAR }, { "s.m", 16, 64, ERSVC_MATRIX_COLUMNS },
		{ "l", 80, 32, ERSVC_STRUCT }, { "l[0]", 80, 16, ERSVC_STRUCT }, { "l[0].d", 80, 12, ERSVC_VECTOR },
		{ "l[0].i", 92, 4, ERSVC_SCALAR }, { "l[1]", 96, 16, ERSVC_STRUCT }, { "l[1].d", 96, 12, ERSVC_VECTOR },
		{ "l[1].i", 108, 4, ERSVC_SCALAR },
	};
	// Ten entries: each struct, each array element and each member of every element.
	EXPECT_EQ(sizeof(rows) / sizeof(rows[0]), r->variables.size());
	for (const auto& row : rows)
	{
		const int32_t i = r->findVariable(row.name);
		ASSERT_GE(i, 0) << row.name;
		EXPECT_EQ(row.offset, r->variables[i].offset) << row.name;
		EXPECT_EQ(row.size, r->variables[i].size) << row.name;
		EXPECT_EQ(row.variableClass, r->variables[i].variableClass) << row.name;
	}
	EXPECT_EQ(112, r->buffers[0]->size);
}

TEST(ShaderReflection, NestedStructureMembersAreReportedNotListed)
{
	// The struct member inner is itself a struct.
	const auto r = reflect("struct In { float a; };\nstruct Out { float b; In inner; };\n"
		"cbuffer Constants { Out o; };\nfloat4 main() : SV_Target { return o.b + o.inner.a; }\n");
	ASSERT_NE(nullptr, r);
	EXPECT_GE(r->findVariable("o"), 0);
	EXPECT_GE(r->findVariable("o.b"), 0);
	// A nested struct member is left out of the table, while its outer struct and scalar sibling
	// are still listed.
	EXPECT_EQ(-1, r->findVariable("o.inner"));
	ASSERT_EQ(1u, r->errors.size());
	// One error names the member that was skipped by its full dotted path.
	EXPECT_EQ("Unsupported Type=0 for shader struct member o.inner", r->errors[0]);
}

TEST(ShaderReflection, VariablesAreSortedByHashThenName)
{
	// The hash starts at 5381 and, as the next check shows, multiplies by 33 and adds each
	// character. For "a" that gives 5381 * 33 + 97 = 177670.
	EXPECT_EQ(5381u, rdShaderNameHash(""));
	EXPECT_EQ(5381u * 33u + 'a', rdShaderNameHash("a"));
	const auto r = reflect(pixelShaderWith("float4 zeta; float4 alpha; float4 m[3]; float4 g_Colour;",
		"zeta + alpha + m[2] + g_Colour"));
	ASSERT_NE(nullptr, r);
	// Four names, with m counted once as a whole and once for each of its three elements, make
	// seven entries.
	ASSERT_EQ(7u, r->variables.size());
	for (size_t i = 1; i < r->variables.size(); ++i)
	{
		const SShaderVariable& a = r->variables[i - 1];
		const SShaderVariable& b = r->variables[i];
		// The table is ordered by hash, with ties broken by name.
		EXPECT_TRUE(a.hash < b.hash || (a.hash == b.hash && a.name < b.name)) << a.name << " / " << b.name;
	}
	for (size_t i = 0; i < r->variables.size(); ++i)
	{
		EXPECT_EQ(rdShaderNameHash(r->variables[i].name.c_str()), r->variables[i].hash);
		// findVariable returns the entry's own index, so lookup agrees with the sorted order.
		EXPECT_EQ(static_cast<int32_t>(i), r->findVariable(r->variables[i].name.c_str()));
	}
	EXPECT_EQ(-1, r->findVariable("missing"));
	// A missing name and a null name both give -1.
	EXPECT_EQ(-1, r->findVariable(nullptr));
}

TEST(ShaderReflection, BuffersInRegisterOrderWithZeroedAlignedCopies)
{
	// The loose global goes into $Globals at register 0. The named blocks are ordered by register,
	// not by declaration.
	const auto r = reflect("cbuffer Late : register(b3) { float4 late; };\n"
		"cbuffer Early : register(b1) { float4 early; };\n"
		"float4 loose;\n"
		"float4 main() : SV_Target { return late + early + loose; }\n");
	ASSERT_NE(nullptr, r);
	ASSERT_EQ(3u, r->buffers.size());
	EXPECT_EQ("$Globals", r->buffers[0]->name);
	EXPECT_EQ(0u, r->buffers[0]->registerIndex);
	EXPECT_EQ("Early", r->buffers[1]->name);
	EXPECT_EQ(1u, r->buffers[1]->registerIndex);
	EXPECT_EQ("Late", r->buffers[2]->name);
	EXPECT_EQ(3u, r->buffers[2]->registerIndex);
	for (const SShaderBuffer* b : r->buffers)
	{
		ASSERT_NE(nullptr, b->data);
		// Each block's CPU copy is 16-byte aligned and starts zeroed.
		EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(b->data) % 16);
		for (int32_t i = 0; i < b->size; ++i)
			ASSERT_EQ(0, b->data[i]);
		EXPECT_EQ(nullptr, b->buffer); // no kit
	}
	// A variable points to its block after the blocks have been sorted.
	EXPECT_EQ(r->buffers[2], r->variables[r->findVariable("late")].buffer);
}

TEST(ShaderReflection, TexturesSamplersAndMasks)
{
	const auto r = reflect(R"(
Texture2D colour : register(t1);
Texture2DArray layers : register(t3);
TextureCube sky : register(t7);
Texture3D volume;
Texture2DMS<float4> multi;
Texture2D many[4] : register(t30);
Texture2D shadowMap : register(t2);
SamplerState linearClamp : register(s1);
SamplerComparisonState shadowCompare : register(s5);
float4 main(float2 uv : TEXCOORD0) : SV_Target
{
	return colour.Sample(linearClamp, uv) + layers.Sample(linearClamp, float3(uv, 0)) + sky.Sample(linearClamp, uv.xyx)
		+ volume.Sample(linearClamp, uv.xyy) + multi.Load(int2(0, 0), 0) + many[3].Sample(linearClamp, uv)
		+ shadowMap.SampleCmp(shadowCompare, uv, 0.5);
}
)");
	ASSERT_NE(nullptr, r);
	// Expected entries are in name order. The unregistered volume and multi get 0 and 4, registers
	// the others leave free. The multisampled texture reports the Other view type.
	struct { const char* name; int32_t reg; ERdTextureViewType view; } textures[] = {
		{ "colour", 1, ERdTextureViewType::Texture2D }, { "layers", 3, ERdTextureViewType::Texture2DArray },
		{ "many", 30, ERdTextureViewType::Texture2D }, { "multi", 4, ERdTextureViewType::Other },
		{ "shadowMap", 2, ERdTextureViewType::Texture2D }, { "sky", 7, ERdTextureViewType::TextureCube },
		{ "volume", 0, ERdTextureViewType::Texture3D },
	};
	// The array many counts as a single texture entry.
	ASSERT_EQ(7u, r->textures.size());
	for (size_t i = 0; i < 7; ++i)
	{
		EXPECT_EQ(textures[i].name, r->textures[i].name); // sorted by name
		EXPECT_EQ(textures[i].reg, r->textures[i].registerIndex) << textures[i].name;
		EXPECT_EQ(textures[i].view, r->textures[i].viewType) << textures[i].name;
	}
	// t30-t33: the registers past 31 have no bit.
	EXPECT_EQ((1u << 0) | (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 7) | (1u << 30) | (1u << 31),
		r->textureMask);

	ASSERT_EQ(2u, r->samplers.size());
	EXPECT_EQ("linearClamp", r->samplers[0].name);
	EXPECT_EQ(1, r->samplers[0].registerIndex);
	EXPECT_FALSE(r->samplers[0].comparison);
	EXPECT_EQ("shadowCompare", r->samplers[1].name);
	EXPECT_EQ(5, r->samplers[1].registerIndex);
	EXPECT_TRUE(r->samplers[1].comparison);
	// Sampler registers 1 and 5 give bits 1 and 5. Only the comparison sampler's bit goes into
	// comparisonSamplerMask.
	EXPECT_EQ((1u << 1) | (1u << 5), r->samplerMask);
	EXPECT_EQ(1u << 5, r->comparisonSamplerMask);
	ASSERT_NE(nullptr, r->findSampler("shadowCompare"));
	// Samplers and textures are looked up in separate lists, so a texture's name finds no sampler.
	EXPECT_EQ(nullptr, r->findSampler("colour"));
	ASSERT_NE(nullptr, r->findTexture("sky"));
	EXPECT_EQ(7, r->findTexture("sky")->registerIndex);
	// Entry i maps sampler register i to a texture register, so identity means no pairing.
	for (int i = 0; i < 8; ++i)
		EXPECT_EQ(i, r->textureSlots[i]); // no sampler shares a texture's name
}

TEST(ShaderReflection, CombinedSamplersFillTheSlotTable)
{
	// Each sampler2D yields a texture and a sampler of the same name.
	const auto r = reflect(R"(
sampler2D detail : register(s3);
sampler2D base;
float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(base, uv) * tex2D(detail, uv); }
)");
	ASSERT_NE(nullptr, r);
	ASSERT_EQ(2u, r->textures.size());
	ASSERT_EQ(2u, r->samplers.size());
	EXPECT_EQ(3, r->findTexture("detail")->registerIndex);
	EXPECT_EQ(3, r->findSampler("detail")->registerIndex);
	// The unregistered base gets the same register for both halves.
	EXPECT_EQ(r->findTexture("base")->registerIndex, r->findSampler("base")->registerIndex);
	EXPECT_EQ(3, r->textureSlots[3]);
	// Slot 3 maps to itself because detail's texture and sampler share register 3.
	EXPECT_TRUE(r->errors.empty());

	// A texture at t2 paired by name with a sampler at s0 (the form Direct3D reports for some
	// combined objects) maps sampler register 0 to texture register 2.
	SRdShaderReflection table;
	// The table is filled by hand. combined pairs s0 with t2; other has no sampler, and far's
	// sampler at s9 has no texture yet.
	table.textures = { { "combined", 2, ERdTextureViewType::Texture2D }, { "other", 5, ERdTextureViewType::Texture2D } };
	table.samplers = { { "combined", 0, false }, { "far", 9, false } };
	rdBuildTextureSlots(table);
	EXPECT_EQ(2, table.textureSlots[0]);
	// Slots with no pairing keep identity.
	EXPECT_EQ(1, table.textureSlots[1]);
	// A sampler with no texture of its name is not an error.
	EXPECT_TRUE(table.errors.empty());

	table.textures.insert(table.textures.begin() + 1, { "far", 4, ERdTextureViewType::Texture2D }); // by name
	// Once far has a texture, pairing sampler register 9 with texture register 4 is refused with
	// one error naming both registers.
	rdBuildTextureSlots(table);
	ASSERT_EQ(1u, table.errors.size());
	EXPECT_EQ("sampler/texture lookup error: out of bound: sampler_index=9 texture_index=4", table.errors[0]);
}

TEST(ShaderReflection, OutputSignaturePutsThePositionFirst)
{
	// SV_Position is declared third among five outputs.
	const auto r = reflect(R"(
struct O { float2 uv : TEXCOORD0; float4 colour : COLOR0; float4 pos : SV_Position; float3 n : TEXCOORD5; float s : PSIZE; };
O main(float4 p : POSITION)
{
	O o;
	o.uv = p.xy; o.colour = p; o.pos = p; o.n = p.xyz; o.s = 2;
	return o;
}
)", ERdShaderStage::Vertex);
	ASSERT_NE(nullptr, r);
	// The position is moved to output 0, and the others keep declaration order. Names are
	// upper-cased and have their index split off, so TEXCOORD5 gives TEXCOORD with index 5.
	struct { const char* name; uint32_t index; uint8_t mask; } rows[] = {
		{ "SV_POSITION", 0, 0xf }, { "TEXCOORD", 0, 0x3 }, { "COLOR", 0, 0xf }, { "TEXCOORD", 5, 0x7 }, { "PSIZE", 0, 0x1 },
	};
	ASSERT_EQ(5u, r->outputs.size());
	for (size_t i = 0; i < 5; ++i)
	{
		EXPECT_EQ(rows[i].name, r->outputs[i].semanticName) << i;
		EXPECT_EQ(rows[i].index, r->outputs[i].semanticIndex) << i;
		EXPECT_EQ(rows[i].mask, r->outputs[i].mask) << i;
		// registerIndex is each output's place in this reordered list.
		EXPECT_EQ(i, r->outputs[i].registerIndex);
	}
	// A stage without constants reports no blocks and no variables.
	EXPECT_TRUE(r->buffers.empty());
	EXPECT_TRUE(r->variables.empty());
}

TEST(ShaderReflection, UnreadableCodeIsRefused)
{
	std::string error;
	const uint32_t garbage[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	EXPECT_EQ(nullptr, rdReflectShader(garbage, sizeof(garbage), nullptr, error));
	// Unparseable words give this exact error text.
	EXPECT_EQ("Could not reflect shader", error);
	EXPECT_EQ(nullptr, rdReflectShader(nullptr, 0, nullptr, error));
	// Null code is refused, and so is a byte count that is not a multiple of four.
	EXPECT_EQ(nullptr, rdReflectShader(garbage, 7, nullptr, error));

	const std::vector<uint32_t> words = compile(pixelShaderWith("float4 a;", "a"), ERdShaderStage::Pixel);
	ASSERT_FALSE(words.empty());
	EXPECT_TRUE(rdIsValidShaderCode(words.data(), words.size() * 4));
	EXPECT_FALSE(rdIsValidShaderCode(garbage, sizeof(garbage)));
	// Dropping the last word makes otherwise valid code invalid.
	EXPECT_FALSE(rdIsValidShaderCode(words.data(), words.size() * 4 - 4));

	// Damaged words never get as far as the reflection library (which ends the process on some).
	std::mt19937 random(7);
	// A fixed seed keeps the damaged words the same on every run.
	int refused = 0;
	for (int round = 0; round < 300; ++round)
	{
		std::vector<uint32_t> damaged = words;
		for (int k = 0; k < 3; ++k)
			damaged[5 + random() % (damaged.size() - 5)] ^= 1u << (random() % 32);
		SRdShaderReflection* r = rdReflectShader(damaged.data(), damaged.size() * 4, nullptr, error);
		refused += r ? 0 : 1;
		// Reflection must fail exactly when rdIsValidShaderCode rejects the damaged words.
		EXPECT_EQ(r == nullptr, !rdIsValidShaderCode(damaged.data(), damaged.size() * 4));
		delete r;
	}
	// At least one of the 300 damaged modules must be refused, so the flips actually reach the
	// check.
	EXPECT_GT(refused, 0);
	for (size_t cut : { words.size() / 2, words.size() - 3 })
	{
		// Cleared so that the check below sees only this call's message.
		error.clear();
		SRdShaderReflection* r = rdReflectShader(words.data(), cut * 4, nullptr, error);
		EXPECT_EQ(nullptr, r) << cut;
		// The message must begin with this text; anything may follow it.
		EXPECT_EQ(0u, error.find("Could not reflect shader")) << error;
		delete r;
	}
}
