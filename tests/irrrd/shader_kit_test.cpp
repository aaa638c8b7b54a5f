// Compiled and reflected shaders on the kit (lavapipe, validation on): every module the
// compiler makes, fixed up or patched, is accepted, and reflection makes kit constant buffers.
#include "GpuTestSupport.h"
#include "RdShaderReflection.h"
#include "RdSpirv.h"
#include "ShaderTestSupport.h"

#include <cstring>
#include <memory>

using namespace irr::video;
using shadertest::compile;

namespace
{

// Fixture that adds a shader-creation check to KitTest, whose device member every test here uses.
class ShaderKitTest : public KitTest
{
protected:
	// Creates a kit shader from SPIR-V words and drops it at once, so the only check is whether
	// the device accepts the module. The size is in bytes, four per word, and what labels every
	// failure message.
	void expectShader(const std::vector<uint32_t>& words, rdkit::ShaderType type, const char* what)
	{
		// An empty vector means compilation failed. The assertion returns from this helper only,
		// before an empty buffer reaches createShader.
		ASSERT_FALSE(words.empty()) << what;
		rdkit::SShaderDesc desc;
		desc.type = type;
		desc.debugName = what;
		rdkit::IShader* shader = device->createShader(desc, words.data(), words.size() * 4);
		EXPECT_NE(nullptr, shader) << what;
		// Only a shader that was created is dropped, so a refused module is reported by the
		// expectation above without a call through null.
		if (shader)
			shader->drop();
	}
};

} // namespace

TEST_F(ShaderKitTest, ReflectionMakesKitConstantBuffers)
{
	std::string error;
	const std::vector<uint32_t> words = compile(R"(
cbuffer A : register(b0) { float4 a; float b; };
cbuffer B : register(b2) { float4x4 m; };
float4 main() : SV_Target { return a * b + m[1]; }
)", ERdShaderStage::Pixel, "main", nullptr, nullptr, &error);
	ASSERT_FALSE(words.empty()) << error;
	// Passing the device makes reflection also create a kit buffer for each constant block. The
	// tests that pass nullptr get blocks whose buffer stays null.
	std::unique_ptr<SRdShaderReflection> r(rdReflectShader(words.data(), words.size() * 4, device, error));
	ASSERT_NE(nullptr, r) << error;
	// Registers b0 and b2 give two blocks, and b1 is left empty.
	ASSERT_EQ(2u, r->buffers.size());
	for (SShaderBuffer* b : r->buffers)
	{
		ASSERT_NE(nullptr, b->buffer) << b->name;
		EXPECT_EQ(static_cast<uint32_t>(b->size), b->buffer->getDesc().byteSize) << b->name;
		for (int32_t i = 0; i < b->size; ++i)
			b->data[i] = static_cast<uint8_t>(i * 7 + b->registerIndex);
		device->writeConstantBuffer(b->buffer, b->data, static_cast<size_t>(b->size));
		std::vector<uint8_t> back(static_cast<size_t>(b->size));
		// Reads the whole block back from the kit buffer so that every written byte is compared.
		ASSERT_TRUE(device->readBuffer(b->buffer, back.data(), back.size()));
		EXPECT_EQ(0, std::memcmp(back.data(), b->data, back.size())) << b->name;
	}
}

TEST_F(ShaderKitTest, CompiledModulesPassTheValidationLayer)
{
	// Uses the Direct3D 9 output semantics POSITION and PSIZE instead of SV_Position.
	const std::vector<uint32_t> vs = compile(R"(
struct O { float4 p : POSITION; float2 t : TEXCOORD0; float4 c : COLOR0; float s : PSIZE; };
O main(float4 p : POSITION, float2 t : TEXCOORD0, float4 c : COLOR0) { O o; o.p = p; o.t = t; o.c = c; o.s = 2; return o; }
)", ERdShaderStage::Vertex);
	expectShader(vs, rdkit::ShaderType::Vertex, "dx9 vertex");

	const std::vector<uint32_t> plainVs = compile(R"(
struct O { float4 p : SV_Position; float2 t : TEXCOORD0; float4 c : COLOR0; };
O main(float3 p : POSITION, float2 t : TEXCOORD0, float4 c : COLOR0) { O o; o.p = float4(p, 1); o.t = t; o.c = c; return o; }
)", ERdShaderStage::Vertex);
	expectShader(plainVs, rdkit::ShaderType::Vertex, "vertex");
	// Patched on a copy so that plainVs stays unpatched for the reflection further down.
	std::vector<uint32_t> pointVs = plainVs;
	ASSERT_TRUE(rdkit::spirv::addPointSizeOutput(pointVs));
	expectShader(pointVs, rdkit::ShaderType::Vertex, "vertex with point size");

	const std::vector<uint32_t> ps = compile(R"(
sampler2D base : register(s1);
Texture2D shadowMap : register(t3);
SamplerComparisonState shadowCompare : register(s4);
float4 main(float2 vp : VPOS, float2 t : TEXCOORD0, float4 c : COLOR0, out float d : DEPTH) : COLOR0
{
	d = 0.5;
	return tex2D(base, t) * c * shadowMap.SampleCmp(shadowCompare, t, 0.5) + vp.x;
}
)", ERdShaderStage::Pixel);
	// Covers VPOS, a DEPTH output, a combined sampler and a comparison sampler in one pixel
	// module.
	expectShader(ps, rdkit::ShaderType::Pixel, "dx9 pixel");

	std::string error;
	// No device is given, because only the output signature is needed to build the geometry
	// shader.
	std::unique_ptr<SRdShaderReflection> r(rdReflectShader(plainVs.data(), plainVs.size() * 4, nullptr, error));
	ASSERT_NE(nullptr, r) << error;
	const SRdPointShaderSource gs = rdBuildPointGeometryShader(*r, nullptr, nullptr);
	std::vector<uint32_t> gsWords = compile(gs.source, ERdShaderStage::Geometry, "GSmain", nullptr, nullptr, &error);
	expectShader(gsWords, rdkit::ShaderType::Geometry, "point sprites");
	// The same words are created once as generated and once after the point-size patch, so both
	// forms must pass.
	ASSERT_TRUE(rdkit::spirv::addPointSizeOutput(gsWords));
	expectShader(gsWords, rdkit::ShaderType::Geometry, "point sprites with point size");
}
