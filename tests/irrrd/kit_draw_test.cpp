// The kit's draws on lavapipe, read back: Direct3D's clip space and winding, blend, depth and
// stencil states, constant-buffer versions per draw, instances, points, textures and samplers,
// stages linked by semantic, render targets of every kind and the pipeline cache.
#include "CVkKit.h"
#include "GpuTestSupport.h"

#include "gsPoints.h"
#include "gsSwapped.h"
#include "psColor.h"
#include "psCombined.h"
#include "psConstant.h"
#include "psConstantPart.h"
#include "psConstantArrays.h"
#include "psCubeArray.h"
#include "psDepth.h"
#include "psMultisampled.h"
#include "psSwapped.h"
#include "psShadow.h"
#include "psSixteenConstants.h"
#include "psTexture.h"
#include "psTwoTargets.h"
#include "vsBasic.h"
#include "vsInstanced.h"
#include "vsVertexId.h"

#include <vulkan/vulkan.h>

#include <cmath>
#include <functional>
#include <cstring>
#include <vector>

using namespace rdkit;

namespace
{
const uint32_t Size = 64;

struct SVertex
{
	float x, y, z;
	uint32_t colour; //!< B8G8R8A8: 0xAARRGGBB as a word
	float u, v;
};

// A pixel of an R8G8B8A8 target as a little-endian word.
uint32_t rgba(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255)
{
	return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

uint8_t channel(uint32_t pixel, int index)
{
	return uint8_t(pixel >> (8 * index));
}

SVertex vertex(float x, float y, float z, uint32_t colour, float u = 0, float v = 0)
{
	return { x, y, z, colour, u, v };
}

// Clip-space x of the centre of pixel column px (and y of row py, rows counted from the top).
float clipX(uint32_t px) { return (float(px) + 0.5f) / Size * 2 - 1; }
float clipY(uint32_t py) { return 1 - (float(py) + 0.5f) / Size * 2; }

class KitDrawTest : public KitTest
{
protected:
	void SetUp() override
	{
		KitTest::SetUp();
		ASSERT_NE(device, nullptr);
		vsBasic = makeShader(ShaderType::Vertex, ::vsBasic, sizeof(::vsBasic), "vsBasic");
		psColor = makeShader(ShaderType::Pixel, ::psColor, sizeof(::psColor), "psColor");
		const SVertexAttributeDesc attributes[] = { { "POSITION", 0, Format::R32G32B32_FLOAT, 0 },
			{ "COLOR", 0, Format::B8G8R8A8_UNORM, 12 }, { "TEXCOORD", 0, Format::R32G32_FLOAT, 16 } };
		layout = RefPtr<IInputLayout>::adopt(device->createInputLayout(attributes, 3));
		ASSERT_TRUE(vsBasic && psColor && layout);
		target = makeTarget(Format::R8G8B8A8_UNORM);
		ASSERT_TRUE(target);
		clear(target, 0, 0, 0, 1);
	}
	void TearDown() override
	{
		vsBasic.reset();
		psColor.reset();
		layout.reset();
		target.reset();
		KitTest::TearDown();
	}

	RefPtr<IShader> makeShader(ShaderType type, const uint32_t* words, size_t bytes, const char* name)
	{
		SShaderDesc desc;
		desc.type = type;
		desc.debugName = name;
		return RefPtr<IShader>::adopt(device->createShader(desc, words, bytes));
	}

	RefPtr<ITexture> makeTarget(Format format, uint32_t samples = 1, bool cube = false)
	{
		STextureDesc desc;
		desc.width = desc.height = Size;
		desc.format = format;
		desc.sampleCount = samples;
		desc.isCubeMap = cube;
		desc.depthOrArraySize = cube ? 6 : 0;
		desc.isRenderTarget = true;
		desc.debugName = "target";
		return RefPtr<ITexture>::adopt(device->createTexture(desc));
	}

	void clear(const RefPtr<ITexture>& texture, float r, float g, float b, float a)
	{
		const float colour[4] = { r, g, b, a };
		device->clearTextureFloat(texture.get(), colour);
	}

	SDrawState baseState()
	{
		SDrawState state;
		state.inputLayout = layout.get();
		state.vertexStride = sizeof(SVertex);
		state.vertex.shader = vsBasic.get();
		state.pixel.shader = psColor.get();
		state.framebuffer.colorTargets[0] = target.get();
		state.framebuffer.colorCount = 1;
		state.depthStencil.depthTest = false;
		state.raster.cullMode = CullMode::None;
		return state;
	}

	// Draws colour (1, 0.5, 0.25, 1) and texture coordinate (0.25, 1) everywhere through the
	// swapped-order pixel shader, which writes the colour's red and green, then u and v.
	void expectLinkedColourAndCoordinate(const SDrawState& state)
	{
		std::vector<SVertex> quad = rectangle(-1, -1, 1, 1, 0.5f, 0xFFFF8000);
		for (SVertex& v : quad)
		{
			v.u = 0.25f;
			v.v = 1.0f;
		}
		drawVertices(state, quad);
		const uint32_t pixel = at(read(target), 32, 32);
		EXPECT_EQ(channel(pixel, 0), 255);
		EXPECT_NEAR(channel(pixel, 1), 128, 1);
		EXPECT_NEAR(channel(pixel, 2), 64, 1);
		EXPECT_EQ(channel(pixel, 3), 255);
	}

	// Draws the vertices (a new vertex buffer each time, released after the draw).
	void drawVertices(SDrawState state, const std::vector<SVertex>& vertices, uint32_t instances = 1,
		uint32_t startVertex = 0)
	{
		SBufferDesc desc;
		desc.byteSize = uint32_t(vertices.size() * sizeof(SVertex));
		desc.isVertexBuffer = true;
		desc.debugName = "vertices";
		RefPtr<IBuffer> buffer = RefPtr<IBuffer>::adopt(device->createBuffer(desc, vertices.data()));
		ASSERT_TRUE(buffer);
		state.vertexBuffer = buffer.get();
		SDrawArguments args;
		args.vertexCount = uint32_t(vertices.size()) - startVertex;
		args.instanceCount = instances;
		args.startVertex = startVertex;
		device->draw(state, args);
	}

	// A vertex buffer that stays, in GPU memory or in host memory the GPU reads in place.
	RefPtr<IBuffer> vertexBuffer(const std::vector<SVertex>& vertices, bool hostMapped)
	{
		SBufferDesc desc;
		desc.byteSize = uint32_t(vertices.size() * sizeof(SVertex));
		desc.isVertexBuffer = true;
		desc.isHostMapped = hostMapped;
		desc.debugName = "kept vertices";
		return RefPtr<IBuffer>::adopt(device->createBuffer(desc, vertices.data()));
	}

	// A rectangle of two triangles between the clip-space corners, clockwise.
	static std::vector<SVertex> rectangle(float x0, float y0, float x1, float y1, float z, uint32_t colour)
	{
		return { vertex(x0, y1, z, colour, 0, 0), vertex(x1, y1, z, colour, 1, 0), vertex(x0, y0, z, colour, 0, 1),
			vertex(x1, y1, z, colour, 1, 0), vertex(x1, y0, z, colour, 1, 1), vertex(x0, y0, z, colour, 0, 1) };
	}

	std::vector<uint32_t> read(const RefPtr<ITexture>& texture, uint32_t subresource = 0)
	{
		std::vector<uint32_t> pixels(Size * Size, 0xDEADBEEF);
		EXPECT_TRUE(device->readTexture(texture.get(), subresource, pixels.data(), Size * 4));
		return pixels;
	}

	static uint32_t at(const std::vector<uint32_t>& pixels, uint32_t x, uint32_t y) { return pixels[y * Size + x]; }

	static uint32_t count(const std::vector<uint32_t>& pixels, uint32_t value)
	{
		uint32_t n = 0;
		for (uint32_t p : pixels)
			n += p == value;
		return n;
	}

	RefPtr<IShader> vsBasic, psColor;
	RefPtr<IInputLayout> layout;
	RefPtr<ITexture> target;
};

const uint32_t White = 0xFFFFFFFF;   // as B8G8R8A8 vertex colour
const uint32_t Red = 0xFFFF0000;
const uint32_t Green = 0xFF00FF00;
const uint32_t Blue = 0xFF0000FF;
} // namespace

// A clockwise triangle over the upper-left corner (in clip space y points up) lands at the top
// left of the target; counter-clockwise it is culled as a back face, unless the front faces are
// the counter-clockwise ones or nothing is culled.
TEST_F(KitDrawTest, TriangleLandsWhereDirect3DPutsItAndWindingDecidesCulling)
{
	const std::vector<SVertex> clockwise = { vertex(-1, 1, 0.5f, White), vertex(0, 1, 0.5f, White),
		vertex(-1, 0, 0.5f, White) };
	const std::vector<SVertex> counterClockwise = { clockwise[0], clockwise[2], clockwise[1] };
	struct SCase
	{
		const char* name;
		const std::vector<SVertex>* vertices;
		CullMode cull;
		bool frontCounterClockwise;
		bool drawn;
	};
	const SCase cases[] = {
		{ "clockwise, back culled", &clockwise, CullMode::Back, false, true },
		{ "counter-clockwise, back culled", &counterClockwise, CullMode::Back, false, false },
		{ "clockwise, front culled", &clockwise, CullMode::Front, false, false },
		{ "counter-clockwise front faces, back culled", &counterClockwise, CullMode::Back, true, true },
		{ "counter-clockwise, nothing culled", &counterClockwise, CullMode::None, false, true },
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.name);
		clear(target, 0, 0, 0, 1);
		SDrawState state = baseState();
		state.raster.cullMode = c.cull;
		state.raster.frontCounterClockwise = c.frontCounterClockwise;
		drawVertices(state, *c.vertices);
		const std::vector<uint32_t> pixels = read(target);
		const uint32_t lit = count(pixels, rgba(255, 255, 255));
		if (!c.drawn)
		{
			EXPECT_EQ(lit, 0u);
			continue;
		}
		// Half of the upper-left quadrant: 32 x 32 / 2 pixels, give or take the diagonal.
		EXPECT_NEAR(double(lit), 512.0, 40.0);
		EXPECT_EQ(at(pixels, 4, 4), rgba(255, 255, 255));
		EXPECT_EQ(at(pixels, 20, 4), rgba(255, 255, 255));
		EXPECT_EQ(at(pixels, 4, 20), rgba(255, 255, 255));
		// Nothing below the middle or right of it, and nothing mirrored to the bottom.
		EXPECT_EQ(at(pixels, 4, 60), rgba(0, 0, 0));
		EXPECT_EQ(at(pixels, 40, 4), rgba(0, 0, 0));
		EXPECT_EQ(at(pixels, 28, 28), rgba(0, 0, 0));
	}
	EXPECT_EQ(device->getStatistics().lastDrawVertexCount, 3u);
}

// The second draw of an unchanged state makes no pipeline; another blend state makes one, and
// going back to the first takes the cached one again.
TEST_F(KitDrawTest, PipelinesAreCachedByState)
{
	const std::vector<SVertex> quad = rectangle(-1, -1, 1, 1, 0.5f, Red);
	SDrawState state = baseState();
	const uint32_t before = device->getStatistics().pipelines;
	drawVertices(state, quad);
	const uint32_t first = device->getStatistics().pipelines;
	EXPECT_EQ(first, before + 1);
	drawVertices(state, quad);
	// Dynamic state (viewport, scissor, stencil reference, blend colour) needs no new pipeline.
	state.viewport = { 0, 0, 32, 32, 0, 1 };
	state.blendFactor[0] = 0.5f;
	state.depthStencil.stencilRef = 7;
	drawVertices(state, quad);
	EXPECT_EQ(device->getStatistics().pipelines, first);
	state.blend.targets[0].enable = true;
	drawVertices(state, quad);
	EXPECT_EQ(device->getStatistics().pipelines, first + 1);
	state.blend.targets[0].enable = false;
	drawVertices(state, quad);
	device->executeCommandList();
	drawVertices(state, quad);
	EXPECT_EQ(device->getStatistics().pipelines, first + 1);
	EXPECT_EQ(device->getStatistics().draws, 6u);
}

// Source alpha blending mixes a half-transparent red into blue; without blending red replaces it.
TEST_F(KitDrawTest, BlendStateChangesTheResult)
{
	const std::vector<SVertex> quad = rectangle(-1, -1, 1, 1, 0.5f, 0x80FF0000);
	for (bool blend : { false, true })
	{
		SCOPED_TRACE(blend ? "blended" : "opaque");
		clear(target, 0, 0, 1, 1);
		SDrawState state = baseState();
		SBlendTarget& t = state.blend.targets[0];
		t.enable = blend;
		t.srcBlend = BlendFactor::SrcAlpha;
		t.destBlend = BlendFactor::InvSrcAlpha;
		t.srcBlendAlpha = BlendFactor::One;
		t.destBlendAlpha = BlendFactor::Zero;
		drawVertices(state, quad);
		const uint32_t pixel = at(read(target), 32, 32);
		if (blend)
		{
			EXPECT_NEAR(channel(pixel, 0), 128, 1);
			EXPECT_EQ(channel(pixel, 1), 0);
			EXPECT_NEAR(channel(pixel, 2), 127, 1);
		}
		else
			EXPECT_EQ(pixel, rgba(255, 0, 0, 128));
	}
	// The blend colour is dynamic: constant-colour factors take the draw's colour.
	clear(target, 0, 0, 0, 1);
	SDrawState state = baseState();
	state.blend.targets[0] = SBlendTarget();
	state.blend.targets[0].enable = true;
	state.blend.targets[0].srcBlend = BlendFactor::ConstantColor;
	state.blend.targets[0].destBlend = BlendFactor::Zero;
	state.blendFactor[0] = 0.0f;
	state.blendFactor[1] = 1.0f;
	state.blendFactor[2] = 0.5f;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, White));
	const uint32_t pixel = at(read(target), 10, 10);
	EXPECT_EQ(channel(pixel, 0), 0);
	EXPECT_EQ(channel(pixel, 1), 255);
	EXPECT_NEAR(channel(pixel, 2), 128, 1);
	// Only the written channels change.
	clear(target, 0, 0, 0, 0);
	state = baseState();
	state.blend.targets[0].colorWriteMask = ColorGreen | ColorAlpha;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, White));
	EXPECT_EQ(at(read(target), 10, 10), rgba(0, 255, 0, 255));
}

// Depth 0..1 with a less test: the nearer triangle stays in front whatever the order, a draw
// without depth writes leaves the depth alone, and depth below 0 is clipped unless clipping is
// off (then clamped).
TEST_F(KitDrawTest, DepthTestWritesAndRange)
{
	RefPtr<ITexture> depth = makeTarget(Format::D24_UNORM_S8_UINT);
	ASSERT_TRUE(depth);
	device->clearDepthStencil(depth.get(), 0, true, 1.0f, true, 0);
	SDrawState state = baseState();
	state.framebuffer.depthTarget = depth.get();
	state.depthStencil.depthTest = true;
	state.depthStencil.depthWrite = true;
	state.depthStencil.depthFunc = ComparisonFunc::Less;
	// Near red on the left half, then far green over everything.
	drawVertices(state, rectangle(-1, -1, 0, 1, 0.2f, Red));
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.6f, Green));
	std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(at(pixels, 10, 32), rgba(255, 0, 0));
	EXPECT_EQ(at(pixels, 50, 32), rgba(0, 255, 0));

	// Blue without depth writes at 0.1, then yellow at 0.15: yellow wins, as blue wrote no depth.
	state.depthStencil.depthWrite = false;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.1f, Blue));
	state.depthStencil.depthWrite = true;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.15f, 0xFFFFFF00));
	pixels = read(target);
	EXPECT_EQ(at(pixels, 10, 32), rgba(255, 255, 0));
	EXPECT_EQ(at(pixels, 50, 32), rgba(255, 255, 0));

	// Behind the near plane of Direct3D's 0..1 range: clipped; with depth clip off, clamped to 0.
	state.depthStencil.depthFunc = ComparisonFunc::LessOrEqual;
	drawVertices(state, rectangle(-1, -1, 1, 1, -0.5f, White));
	EXPECT_EQ(at(read(target), 32, 32), rgba(255, 255, 0));
	state.raster.depthClip = false;
	drawVertices(state, rectangle(-1, -1, 1, 1, -0.5f, White));
	EXPECT_EQ(at(read(target), 32, 32), rgba(255, 255, 255));
}

// Colour targets the pixel shader writes nothing to keep what they held: all of them without a
// pixel shader, the second when the shader writes only the first.
TEST_F(KitDrawTest, TargetsWithoutPixelShaderOutputKeepTheirContents)
{
	RefPtr<ITexture> second = makeTarget(Format::R8G8B8A8_UNORM);
	ASSERT_TRUE(second);
	clear(target, 0, 0, 1, 1);
	clear(second, 0, 0, 1, 1);
	SDrawState state = baseState();
	state.pixel.shader = nullptr;
	state.framebuffer.colorTargets[1] = second.get();
	state.framebuffer.colorCount = 2;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Red));
	EXPECT_EQ(count(read(target), rgba(0, 0, 255)), Size * Size);
	EXPECT_EQ(count(read(second), rgba(0, 0, 255)), Size * Size);

	state.pixel.shader = psColor.get();
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Red));
	EXPECT_EQ(count(read(target), rgba(255, 0, 0)), Size * Size);
	EXPECT_EQ(count(read(second), rgba(0, 0, 255)), Size * Size);
}

// A depth-only pass (a shadow map): no colour target, the pixel shader's colour goes nowhere.
TEST_F(KitDrawTest, DepthOnlyPass)
{
	RefPtr<ITexture> depth = makeTarget(Format::D32_FLOAT);
	ASSERT_TRUE(depth);
	device->clearDepthStencil(depth.get(), 0, true, 1.0f, false, 0);
	SDrawState state = baseState();
	state.framebuffer.colorTargets[0] = nullptr;
	state.framebuffer.colorCount = 0;
	state.framebuffer.depthTarget = depth.get();
	state.depthStencil.depthTest = true;
	drawVertices(state, rectangle(-1, -1, 0, 1, 0.25f, Red));
	std::vector<float> depths(Size * Size);
	ASSERT_TRUE(device->readTexture(depth.get(), depths.data(), Size * 4));
	EXPECT_FLOAT_EQ(depths[32 * Size + 10], 0.25f);
	EXPECT_FLOAT_EQ(depths[32 * Size + 50], 1.0f);
}

// Depth bias pulls a coplanar draw in front; wireframe fills only the edges.
TEST_F(KitDrawTest, DepthBiasAndWireframe)
{
	RefPtr<ITexture> depth = makeTarget(Format::D24_UNORM_S8_UINT);
	ASSERT_TRUE(depth);
	device->clearDepthStencil(depth.get(), 0, true, 1.0f, true, 0);
	SDrawState state = baseState();
	state.framebuffer.depthTarget = depth.get();
	state.depthStencil.depthTest = true;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Red));
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Green));
	EXPECT_EQ(at(read(target), 32, 32), rgba(255, 0, 0));
	state.raster.depthBias = -1000;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Green));
	EXPECT_EQ(at(read(target), 32, 32), rgba(0, 255, 0));

	clear(target, 0, 0, 0, 1);
	state = baseState();
	state.raster.fillMode = FillMode::Wireframe;
	drawVertices(state, { vertex(-0.5f, 0.5f, 0.5f, White), vertex(0.5f, 0.5f, 0.5f, White),
		vertex(-0.5f, -0.5f, 0.5f, White) });
	const std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(at(pixels, 20, 20), rgba(0, 0, 0)); // inside the triangle
	const uint32_t lit = count(pixels, rgba(255, 255, 255));
	EXPECT_GT(lit, 80u);  // three edges of about 32 pixels each
	EXPECT_LT(lit, 150u);
}

// Stencil: a triangle writes 1 (colour masked off), then a full-screen draw passes only where
// the stencil equals 1.
TEST_F(KitDrawTest, StencilMasksTheSecondDraw)
{
	RefPtr<ITexture> depth = makeTarget(Format::D24_UNORM_S8_UINT);
	ASSERT_TRUE(depth);
	device->clearDepthStencil(depth.get(), 0, true, 1.0f, true, 0);
	SDrawState state = baseState();
	state.framebuffer.depthTarget = depth.get();
	state.depthStencil.depthTest = false;
	state.depthStencil.stencilEnable = true;
	state.depthStencil.stencilRef = 1;
	state.depthStencil.frontFace.passOp = state.depthStencil.backFace.passOp = StencilOp::Replace;
	state.blend.targets[0].colorWriteMask = 0;
	drawVertices(state, rectangle(-1, 0, 0, 1, 0.5f, White)); // upper-left quadrant
	state.blend.targets[0].colorWriteMask = ColorAll;
	state.depthStencil.frontFace.passOp = state.depthStencil.backFace.passOp = StencilOp::Keep;
	state.depthStencil.frontFace.func = state.depthStencil.backFace.func = ComparisonFunc::Equal;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Red));
	const std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(count(pixels, rgba(255, 0, 0)), 32u * 32u);
	EXPECT_EQ(at(pixels, 10, 10), rgba(255, 0, 0));
	EXPECT_EQ(at(pixels, 50, 10), rgba(0, 0, 0));
	EXPECT_EQ(at(pixels, 10, 50), rgba(0, 0, 0));
	// Another reference passes nowhere: the reference is the draw's, not the pipeline's.
	clear(target, 0, 0, 0, 1);
	state.depthStencil.stencilRef = 2;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Red));
	EXPECT_EQ(count(read(target), rgba(255, 0, 0)), 0u);
}

// Each draw reads the constant-buffer contents written before it, not the last ones; contents
// written in an earlier frame stay readable after the upload memory has been reused.
TEST_F(KitDrawTest, ConstantWrittenBetweenTwoDrawsAffectsOnlyTheSecond)
{
	RefPtr<IShader> psConstant = makeShader(ShaderType::Pixel, ::psConstant, sizeof(::psConstant), "psConstant");
	RefPtr<IBuffer> constants = RefPtr<IBuffer>::adopt(device->createConstantBuffer(16, "colour"));
	ASSERT_TRUE(psConstant && constants);
	SDrawState state = baseState();
	state.pixel.shader = psConstant.get();
	state.pixel.constantBuffers[1] = constants.get();
	const float red[4] = { 1, 0, 0, 1 }, blue[4] = { 0, 0, 1, 1 };
	device->writeConstantBuffer(constants.get(), red, sizeof(red));
	drawVertices(state, rectangle(-1, -1, 0, 1, 0.5f, White));
	device->writeConstantBuffer(constants.get(), blue, sizeof(blue));
	drawVertices(state, rectangle(0, -1, 1, 1, 0.5f, White));
	std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(at(pixels, 10, 32), rgba(255, 0, 0));
	EXPECT_EQ(at(pixels, 50, 32), rgba(0, 0, 255));

	// Frames later, after uploads have cycled through the staging memory, blue is still there.
	std::vector<uint8_t> filler(3u << 20, 0x55);
	SBufferDesc desc;
	desc.byteSize = uint32_t(filler.size());
	desc.isVertexBuffer = true;
	RefPtr<IBuffer> big = RefPtr<IBuffer>::adopt(device->createBuffer(desc));
	for (int frame = 0; frame < 6; ++frame)
	{
		device->writeBuffer(big.get(), filler.data(), filler.size());
		device->waitForSubmission(device->executeCommandList(), ~0ull);
	}
	clear(target, 0, 0, 0, 1);
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, White));
	EXPECT_EQ(at(read(target), 32, 32), rgba(0, 0, 255));

	// An unbound constant buffer reads zero.
	state.pixel.constantBuffers[1] = nullptr;
	clear(target, 1, 1, 1, 1);
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, White));
	EXPECT_EQ(at(read(target), 32, 32), rgba(0, 0, 0, 0));
}

// Two instances: the second is one unit (half the target) to the right.
TEST_F(KitDrawTest, TwoInstancesDrawTwice)
{
	RefPtr<IShader> vsInstanced = makeShader(ShaderType::Vertex, ::vsInstanced, sizeof(::vsInstanced), "vsInstanced");
	ASSERT_TRUE(vsInstanced);
	SDrawState state = baseState();
	state.vertex.shader = vsInstanced.get();
	drawVertices(state, rectangle(-1, 0, -0.5f, 1, 0.5f, White), 2);
	const std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(count(pixels, rgba(255, 255, 255)), 2u * 16u * 32u);
	EXPECT_EQ(at(pixels, 8, 8), rgba(255, 255, 255));
	EXPECT_EQ(at(pixels, 40, 8), rgba(255, 255, 255));
	EXPECT_EQ(at(pixels, 24, 8), rgba(0, 0, 0));
	EXPECT_EQ(device->getStatistics().lastDrawInstances, 2u);

	// The instance id counts from 0 whatever the start instance, as in Direct3D.
	clear(target, 0, 0, 0, 1);
	SBufferDesc desc;
	const std::vector<SVertex> vertices = rectangle(-1, 0, -0.5f, 1, 0.5f, White);
	desc.byteSize = uint32_t(vertices.size() * sizeof(SVertex));
	desc.isVertexBuffer = true;
	RefPtr<IBuffer> buffer = RefPtr<IBuffer>::adopt(device->createBuffer(desc, vertices.data()));
	state.vertexBuffer = buffer.get();
	SDrawArguments args;
	args.vertexCount = 6;
	args.startInstance = 1;
	device->draw(state, args);
	EXPECT_EQ(at(read(target), 8, 8), rgba(255, 255, 255));
}

// A point list draws one pixel per point, although the vertex shader writes no point size.
TEST_F(KitDrawTest, PointListDrawsOnePixelPerPoint)
{
	SDrawState state = baseState();
	state.primitiveType = PrimitiveType::PointList;
	const uint32_t xs[] = { 3, 30, 61 }, ys[] = { 5, 40, 62 };
	std::vector<SVertex> points;
	for (int i = 0; i < 3; ++i)
		points.push_back(vertex(clipX(xs[i]), clipY(ys[i]), 0.5f, Green));
	drawVertices(state, points);
	const std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(count(pixels, rgba(0, 255, 0)), 3u);
	for (int i = 0; i < 3; ++i)
		EXPECT_EQ(at(pixels, xs[i], ys[i]), rgba(0, 255, 0)) << i;
}

// A geometry stage that emits points without a size draws one pixel per point too.
TEST_F(KitDrawTest, GeometryStageEmittingPointsDrawsOnePixelPerPoint)
{
	RefPtr<IShader> gsPoints = makeShader(ShaderType::Geometry, ::gsPoints, sizeof(::gsPoints), "gsPoints");
	ASSERT_TRUE(gsPoints);
	SDrawState state = baseState();
	state.geometry.shader = gsPoints.get();
	state.primitiveType = PrimitiveType::PointList;
	drawVertices(state, { vertex(clipX(12), clipY(20), 0.5f, Green), vertex(clipX(50), clipY(3), 0.5f, Green) });
	const std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(count(pixels, rgba(0, 255, 0)), 2u);
	EXPECT_EQ(at(pixels, 12, 20), rgba(0, 255, 0));
	EXPECT_EQ(at(pixels, 50, 3), rgba(0, 255, 0));
}

// A geometry stage takes only the primitives it declares: triangles drawn through a stage that
// takes points (or points through one that takes triangles) are reported and not drawn.
TEST_F(KitDrawTest, GeometryStageRefusesPrimitivesItDoesNotTake)
{
	RefPtr<IShader> gsPoints = makeShader(ShaderType::Geometry, ::gsPoints, sizeof(::gsPoints), "gsPoints");
	RefPtr<IShader> gsSwapped = makeShader(ShaderType::Geometry, ::gsSwapped, sizeof(::gsSwapped), "gsSwapped");
	ASSERT_TRUE(gsPoints && gsSwapped);
	const uint64_t draws = device->getStatistics().draws;
	errors.expectErrors = true;
	SDrawState state = baseState();
	state.geometry.shader = gsPoints.get();
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Red));
	state.geometry.shader = gsSwapped.get();
	state.primitiveType = PrimitiveType::PointList;
	drawVertices(state, { vertex(clipX(12), clipY(20), 0.5f, Green) });
	const std::vector<std::string> reported = errors.take();
	ASSERT_EQ(reported.size(), 2u);
	for (const std::string& message : reported)
		EXPECT_NE(message.find("geometry shader"), std::string::npos) << message;
	errors.expectErrors = false;
	EXPECT_EQ(device->getStatistics().draws, draws);
	EXPECT_EQ(count(read(target), rgba(0, 0, 0)), Size * Size);
}

// The viewport places clip space in the target with y down from its top edge, as Direct3D's
// does; the scissor rectangle cuts only while the rasterizer's scissor is on.
TEST_F(KitDrawTest, ViewportAndScissor)
{
	SDrawState state = baseState();
	state.viewport = { 32, 0, 32, 32, 0, 1 }; // the upper-right quadrant
	state.scissor = { 40, 8, 50, 28 };
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Red));
	std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(count(pixels, rgba(255, 0, 0)), 32u * 32u);
	EXPECT_EQ(at(pixels, 40, 10), rgba(255, 0, 0));
	EXPECT_EQ(at(pixels, 10, 40), rgba(0, 0, 0));
	state.raster.scissorEnable = true;
	clear(target, 0, 0, 0, 1);
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Red));
	pixels = read(target);
	EXPECT_EQ(count(pixels, rgba(255, 0, 0)), 10u * 20u);
	EXPECT_EQ(at(pixels, 40, 8), rgba(255, 0, 0));
	EXPECT_EQ(at(pixels, 49, 27), rgba(255, 0, 0));
	EXPECT_EQ(at(pixels, 50, 27), rgba(0, 0, 0));
}

// Shaders are told apart by unique ids: a shader made again from the same code after the first
// is gone needs a pipeline of its own, whatever address it got.
TEST_F(KitDrawTest, ShaderIdsAreNeverReused)
{
	const std::vector<SVertex> quad = rectangle(-1, -1, 1, 1, 0.5f, Red);
	drawVertices(baseState(), quad);
	const SStatistics first = device->getStatistics();
	EXPECT_EQ(first.liveShaders, 2u);
	const uint64_t oldId = psColor->getUniqueId();
	psColor = makeShader(ShaderType::Pixel, ::psColor, sizeof(::psColor), "psColor again");
	ASSERT_TRUE(psColor);
	EXPECT_NE(psColor->getUniqueId(), oldId);
	EXPECT_EQ(device->getStatistics().liveShaders, 2u);
	drawVertices(baseState(), quad);
	EXPECT_EQ(device->getStatistics().pipelines, first.pipelines + 1);
	EXPECT_EQ(at(read(target), 32, 32), rgba(255, 0, 0));
}

// What the kit cannot make or draw is reported and answered with null or no draw.
TEST_F(KitDrawTest, RefusedCreationsAndDrawsAreReported)
{
	errors.expectErrors = true;
	const uint32_t garbage[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
	EXPECT_FALSE(makeShader(ShaderType::Pixel, garbage, sizeof(garbage), "garbage"));
	EXPECT_FALSE(makeShader(ShaderType::Pixel, ::vsBasic, sizeof(::vsBasic), "vertex code as pixel shader"));
	EXPECT_FALSE(makeShader(ShaderType::Vertex, ::vsBasic, sizeof(::vsBasic) - 2, "odd size"));
	SSamplerDesc badWrap;
	badWrap.addressU = 7;
	EXPECT_EQ(device->createSampler(badWrap), nullptr);
	const SVertexAttributeDesc badFormat[] = { { "POSITION", 0, Format::D24_UNORM_S8_UINT, 0 } };
	EXPECT_EQ(device->createInputLayout(badFormat, 1), nullptr);
	const SVertexAttributeDesc noName[] = { { nullptr, 0, Format::R32G32B32_FLOAT, 0 } };
	EXPECT_EQ(device->createInputLayout(noName, 1), nullptr);
	// A constant buffer has no GPU storage a draw could read vertices or indices from.
	SBufferDesc constantIndices;
	constantIndices.byteSize = 64;
	constantIndices.isConstantBuffer = constantIndices.isIndexBuffer = true;
	EXPECT_EQ(device->createBuffer(constantIndices), nullptr);
	EXPECT_EQ(errors.take().size(), 7u);

	const uint64_t draws = device->getStatistics().draws;
	const std::vector<SVertex> quad = rectangle(-1, -1, 1, 1, 0.5f, Red);
	// A layout without the vertex shader's COLOR input: reported once, drawn never.
	const SVertexAttributeDesc partial[] = { { "POSITION", 0, Format::R32G32B32_FLOAT, 0 },
		{ "TEXCOORD", 0, Format::R32G32_FLOAT, 16 } };
	RefPtr<IInputLayout> partialLayout = RefPtr<IInputLayout>::adopt(device->createInputLayout(partial, 2));
	SDrawState state = baseState();
	state.inputLayout = partialLayout.get();
	drawVertices(state, quad);
	drawVertices(state, quad);
	std::vector<std::string> reported = errors.take();
	ASSERT_EQ(reported.size(), 1u);
	EXPECT_NE(reported[0].find("COLOR0"), std::string::npos) << reported[0];
	// No vertex shader; no target; a pixel shader in the vertex slot.
	state = baseState();
	state.vertex.shader = nullptr;
	drawVertices(state, quad);
	state = baseState();
	state.framebuffer.colorCount = 0;
	drawVertices(state, quad);
	state = baseState();
	state.vertex.shader = psColor.get();
	drawVertices(state, quad);
	EXPECT_EQ(errors.take().size(), 3u);
	// Vertices or indices past the end of their buffers.
	SBufferDesc vertexDesc;
	vertexDesc.byteSize = uint32_t(quad.size() * sizeof(SVertex));
	vertexDesc.isVertexBuffer = true;
	RefPtr<IBuffer> vertices = RefPtr<IBuffer>::adopt(device->createBuffer(vertexDesc, quad.data()));
	const uint16_t indices[6] = { 0, 1, 2, 3, 4, 5 };
	SBufferDesc indexDesc;
	indexDesc.byteSize = sizeof(indices);
	indexDesc.isIndexBuffer = true;
	RefPtr<IBuffer> indexBuffer = RefPtr<IBuffer>::adopt(device->createBuffer(indexDesc, indices));
	state = baseState();
	state.vertexBuffer = vertices.get();
	SDrawArguments args;
	args.vertexCount = 6;
	args.startVertex = 1;
	device->draw(state, args);
	state.indexBuffer = indexBuffer.get();
	args.startVertex = 0;
	args.startIndex = 1;
	device->drawIndexed(state, args);
	reported = errors.take();
	ASSERT_EQ(reported.size(), 2u);
	EXPECT_NE(reported[0].find("past the vertex buffer"), std::string::npos) << reported[0];
	EXPECT_NE(reported[1].find("past the index buffer"), std::string::npos) << reported[1];
	errors.expectErrors = false;
	EXPECT_EQ(device->getStatistics().draws, draws);
	EXPECT_EQ(count(read(target), rgba(0, 0, 0)), Size * Size);
}

// A shader that declares more than the GPU binds to one stage is refused when it is made: a
// pipeline layout over the limits is invalid. Array sizes count wide: two constant-buffer arrays
// whose sizes add up past 32 bits do not pass as a small count.
TEST_F(KitDrawTest, ShadersBeyondTheStageLimitsAreRefused)
{
	VkPhysicalDeviceProperties properties;
	vkGetPhysicalDeviceProperties(VkPhysicalDevice(device->getNativeObject(NativeObject::PhysicalDevice)), &properties);
	errors.expectErrors = true;
	if (properties.limits.maxPerStageDescriptorUniformBuffers < 16)
	{
		EXPECT_FALSE(makeShader(ShaderType::Pixel, ::psSixteenConstants, sizeof(::psSixteenConstants), "sixteen"));
	}

	// The arrays' sizes are the constants their array types name: 2 and 3 become 2^32 - 1 and 1.
	std::vector<uint32_t> words(::psConstantArrays, ::psConstantArrays + sizeof(::psConstantArrays) / 4);
	std::vector<uint32_t> lengthIds;
	for (size_t pos = 5; pos < words.size() && words[pos] >> 16; pos += words[pos] >> 16)
		if ((words[pos] & 0xffffu) == 28) // OpTypeArray
			lengthIds.push_back(words[pos + 3]);
	ASSERT_EQ(lengthIds.size(), 2u);
	uint32_t patched = 0;
	for (size_t pos = 5; pos < words.size() && words[pos] >> 16; pos += words[pos] >> 16)
	{
		if ((words[pos] & 0xffffu) == 43 && (words[pos + 2] == lengthIds[0] || words[pos + 2] == lengthIds[1]))
		{
			words[pos + 3] = words[pos + 2] == lengthIds[0] ? 0xFFFFFFFFu : 1u;
			++patched;
		}
	}
	ASSERT_EQ(patched, 2u);
	EXPECT_FALSE(makeShader(ShaderType::Pixel, words.data(), words.size() * 4, "wrapping arrays"));
	for (const std::string& message : errors.take())
		EXPECT_NE(message.find("createShader"), std::string::npos) << message;
	errors.expectErrors = false;
	// Within the limits, the same arrays make a shader.
	EXPECT_TRUE(makeShader(ShaderType::Pixel, ::psConstantArrays, sizeof(::psConstantArrays), "arrays"));
}

// A cube-array texture nobody can bind reads zero, as any declared texture nobody bound.
TEST_F(KitDrawTest, CubeArrayTextureDeclaredButUnboundReadsZero)
{
	RefPtr<IShader> psCubeArray = makeShader(ShaderType::Pixel, ::psCubeArray, sizeof(::psCubeArray), "psCubeArray");
	ASSERT_TRUE(psCubeArray);
	clear(target, 1, 1, 1, 1);
	SDrawState state = baseState();
	state.pixel.shader = psCubeArray.get();
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Red));
	EXPECT_EQ(count(read(target), rgba(0, 0, 0, 0)), Size * Size);
}

// The vertex buffer is read from the start vertex on, yet the vertex id starts at 0 there.
TEST_F(KitDrawTest, StartVertexKeepsTheVertexIdFromZero)
{
	RefPtr<IShader> vsVertexId = makeShader(ShaderType::Vertex, ::vsVertexId, sizeof(::vsVertexId), "vsVertexId");
	ASSERT_TRUE(vsVertexId);
	SDrawState state = baseState();
	state.vertex.shader = vsVertexId.get();
	state.primitiveType = PrimitiveType::PointList;
	const std::vector<SVertex> points = { vertex(clipX(1), clipY(1), 0.5f, White), vertex(clipX(2), clipY(2), 0.5f, White),
		vertex(clipX(7), clipY(9), 0.5f, White), vertex(clipX(8), clipY(9), 0.5f, White) };
	drawVertices(state, points, 1, 2);
	const std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(at(pixels, 7, 9), rgba(0, 255, 0));
	EXPECT_EQ(at(pixels, 8, 9), rgba(255, 0, 0));
	EXPECT_EQ(at(pixels, 1, 1), rgba(0, 0, 0));
	EXPECT_EQ(at(pixels, 2, 2), rgba(0, 0, 0));
}

// A vertex shader and a pixel shader whose inputs are declared in another order than the
// vertex shader's outputs link by semantic.
TEST_F(KitDrawTest, StagesLinkBySemanticNotByOrder)
{
	RefPtr<IShader> psSwapped = makeShader(ShaderType::Pixel, ::psSwapped, sizeof(::psSwapped), "psSwapped");
	ASSERT_TRUE(psSwapped);
	SDrawState state = baseState();
	state.pixel.shader = psSwapped.get();
	expectLinkedColourAndCoordinate(state);
}

// The same with a geometry stage between them whose inputs and outputs are in other orders.
TEST_F(KitDrawTest, GeometryStageLinksBySemanticOnBothSides)
{
	RefPtr<IShader> gsSwapped = makeShader(ShaderType::Geometry, ::gsSwapped, sizeof(::gsSwapped), "gsSwapped");
	RefPtr<IShader> psSwapped = makeShader(ShaderType::Pixel, ::psSwapped, sizeof(::psSwapped), "psSwapped");
	ASSERT_TRUE(gsSwapped && psSwapped);
	SDrawState state = baseState();
	state.geometry.shader = gsSwapped.get();
	state.pixel.shader = psSwapped.get();
	expectLinkedColourAndCoordinate(state);
}

namespace
{
RefPtr<ITexture> makeQuadrantTexture(IDevice* device, Format format = Format::R8G8B8A8_UNORM)
{
	STextureDesc desc;
	desc.width = desc.height = 2;
	desc.format = format;
	desc.debugName = "quadrants";
	RefPtr<ITexture> texture = RefPtr<ITexture>::adopt(device->createTexture(desc));
	// Red, green on the top row; blue, grey (0x80) below.
	const uint32_t texels[4] = { rgba(255, 0, 0), rgba(0, 255, 0), rgba(0, 0, 255), rgba(128, 128, 128) };
	if (texture)
		device->writeTexture(texture.get(), 0, texels, 8, 0);
	return texture;
}

RefPtr<ISampler> makePointSampler(IDevice* device)
{
	SSamplerDesc desc;
	desc.minFilter = desc.magFilter = desc.mipFilter = 0;
	return RefPtr<ISampler>::adopt(device->createSampler(desc));
}
} // namespace

// A texture and a sampler at their registers, read in the pixel shader; read through its sRGB
// form, the grey texel comes out linear; a Direct3D 9 combined sampler reads the pair at its
// register.
TEST_F(KitDrawTest, TextureAndSamplerReadInThePixelShader)
{
	RefPtr<IShader> psTexture = makeShader(ShaderType::Pixel, ::psTexture, sizeof(::psTexture), "psTexture");
	RefPtr<IShader> psCombined = makeShader(ShaderType::Pixel, ::psCombined, sizeof(::psCombined), "psCombined");
	RefPtr<ITexture> texture = makeQuadrantTexture(device);
	RefPtr<ISampler> point = makePointSampler(device);
	ASSERT_TRUE(psTexture && psCombined && texture && point);
	const std::vector<SVertex> quad = rectangle(-1, -1, 1, 1, 0.5f, White);

	SDrawState state = baseState();
	state.pixel.shader = psTexture.get();
	state.pixel.textures[0] = texture.get();
	state.pixel.samplers[0] = point.get();
	drawVertices(state, quad);
	std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(at(pixels, 10, 10), rgba(255, 0, 0));
	EXPECT_EQ(at(pixels, 50, 10), rgba(0, 255, 0));
	EXPECT_EQ(at(pixels, 10, 50), rgba(0, 0, 255));
	EXPECT_EQ(at(pixels, 50, 50), rgba(128, 128, 128));

	state.pixel.textureFormats[0] = Format::R8G8B8A8_UNORM_SRGB;
	drawVertices(state, quad);
	pixels = read(target);
	EXPECT_NEAR(channel(at(pixels, 50, 50), 0), 55, 1); // sRGB 128 is linear 0.2158
	EXPECT_EQ(at(pixels, 10, 10), rgba(255, 0, 0));

	clear(target, 0, 0, 0, 1);
	state = baseState();
	state.pixel.shader = psCombined.get();
	state.pixel.textures[2] = texture.get();
	state.pixel.samplers[2] = point.get();
	drawVertices(state, quad);
	pixels = read(target);
	EXPECT_EQ(at(pixels, 50, 10), rgba(0, 255, 0));
	EXPECT_EQ(at(pixels, 10, 50), rgba(0, 0, 255));
	EXPECT_EQ(device->getStatistics().samplers, 1u);
}

// A declared texture nobody bound reads zero; a cube texture where the shader declares a 2-D
// one is reported and reads zero too.
TEST_F(KitDrawTest, UnboundOrMismatchedTextureReadsZero)
{
	RefPtr<IShader> psTexture = makeShader(ShaderType::Pixel, ::psTexture, sizeof(::psTexture), "psTexture");
	ASSERT_TRUE(psTexture);
	SDrawState state = baseState();
	state.pixel.shader = psTexture.get();
	clear(target, 1, 1, 1, 1);
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, White));
	EXPECT_EQ(at(read(target), 32, 32), rgba(0, 0, 0, 0));

	STextureDesc desc;
	desc.width = desc.height = 2;
	desc.isCubeMap = true;
	desc.depthOrArraySize = 6;
	desc.format = Format::R8G8B8A8_UNORM;
	desc.debugName = "cube";
	RefPtr<ITexture> cube = RefPtr<ITexture>::adopt(device->createTexture(desc));
	ASSERT_TRUE(cube);
	const float white[4] = { 1, 1, 1, 1 };
	device->clearTextureFloat(cube.get(), white);
	state.pixel.textures[0] = cube.get();
	clear(target, 1, 1, 1, 1);
	errors.expectErrors = true;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, White));
	const std::vector<std::string> reported = errors.take();
	ASSERT_EQ(reported.size(), 1u);
	EXPECT_NE(reported[0].find("another dimension"), std::string::npos) << reported[0];
	errors.expectErrors = false;
	EXPECT_EQ(at(read(target), 32, 32), rgba(0, 0, 0, 0));

	// The draw's own target cannot be read by it: reported, and it reads zero.
	RefPtr<ITexture> other = makeTarget(Format::R8G8B8A8_UNORM);
	ASSERT_TRUE(other);
	clear(other, 1, 1, 1, 1);
	state.framebuffer.colorTargets[0] = other.get();
	state.pixel.textures[0] = other.get();
	errors.expectErrors = true;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, White));
	ASSERT_EQ(errors.take().size(), 1u);
	errors.expectErrors = false;
	EXPECT_EQ(at(read(other), 32, 32), rgba(0, 0, 0, 0));
}

// A D24S8 depth texture read with a linear sampler: the GPU cannot filter it linearly, so it is
// read with point filtering (the validation layer stays quiet) and gives the cleared depth.
TEST_F(KitDrawTest, DepthTextureReadWithALinearSampler)
{
	RefPtr<IShader> psDepth = makeShader(ShaderType::Pixel, ::psDepth, sizeof(::psDepth), "psDepth");
	SSamplerDesc linearDesc;
	RefPtr<ISampler> linear = RefPtr<ISampler>::adopt(device->createSampler(linearDesc));
	STextureDesc desc;
	desc.width = desc.height = 8;
	desc.format = Format::D24_UNORM_S8_UINT;
	desc.isRenderTarget = true;
	desc.debugName = "shadow";
	RefPtr<ITexture> depth = RefPtr<ITexture>::adopt(device->createTexture(desc));
	ASSERT_TRUE(psDepth && linear && depth);
	device->clearDepthStencil(depth.get(), 0, true, 0.5f, true, 0);
	SDrawState state = baseState();
	state.pixel.shader = psDepth.get();
	state.pixel.textures[1] = depth.get();
	state.pixel.samplers[1] = linear.get();
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, White));
	EXPECT_NEAR(channel(at(read(target), 32, 32), 0), 128, 1);
}

// A comparison sampler compares the reference with the stored depth (less or equal passes), as
// shadow shaders expect of Direct3D's comparison state.
TEST_F(KitDrawTest, ComparisonSamplerComparesWithTheStoredDepth)
{
	RefPtr<IShader> psShadow = makeShader(ShaderType::Pixel, ::psShadow, sizeof(::psShadow), "psShadow");
	SSamplerDesc compareDesc;
	compareDesc.comparison = 1;
	RefPtr<ISampler> compare = RefPtr<ISampler>::adopt(device->createSampler(compareDesc));
	STextureDesc desc;
	desc.width = desc.height = 8;
	desc.format = Format::D24_UNORM_S8_UINT;
	desc.isRenderTarget = true;
	desc.debugName = "shadow";
	RefPtr<ITexture> depth = RefPtr<ITexture>::adopt(device->createTexture(desc));
	ASSERT_TRUE(psShadow && compare && depth);
	device->clearDepthStencil(depth.get(), 0, true, 0.5f, true, 0);
	SDrawState state = baseState();
	state.pixel.shader = psShadow.get();
	state.pixel.textures[1] = depth.get();
	state.pixel.samplers[1] = compare.get();
	drawVertices(state, rectangle(-1, -1, 0, 1, 0.5f, 0xFF666666));  // reference 0.4: lit
	drawVertices(state, rectangle(0, -1, 1, 1, 0.5f, 0xFF999999));   // reference 0.6: shadowed
	const std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(at(pixels, 10, 32), rgba(255, 0, 0));
	EXPECT_EQ(at(pixels, 50, 32), rgba(0, 0, 0));
}

// Two colour targets, blending only on the second.
TEST_F(KitDrawTest, TwoTargetsWithTheirOwnBlendStates)
{
	RefPtr<IShader> psTwoTargets = makeShader(ShaderType::Pixel, ::psTwoTargets, sizeof(::psTwoTargets), "psTwoTargets");
	RefPtr<ITexture> second = makeTarget(Format::R8G8B8A8_UNORM);
	ASSERT_TRUE(psTwoTargets && second);
	clear(target, 0, 1, 0, 1);
	clear(second, 0, 1, 0, 1);
	SDrawState state = baseState();
	state.pixel.shader = psTwoTargets.get();
	state.framebuffer.colorTargets[1] = second.get();
	state.framebuffer.colorCount = 2;
	SBlendTarget& add = state.blend.targets[1];
	add.enable = true;
	add.srcBlend = add.destBlend = add.srcBlendAlpha = add.destBlendAlpha = BlendFactor::One;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Red));
	EXPECT_EQ(at(read(target), 32, 32), rgba(255, 0, 0));
	EXPECT_EQ(at(read(second), 32, 32), rgba(0, 255, 255));
}

// Rendering into one face of a cube leaves the others alone; a 4-sample target resolves to the
// colour inside the triangle.
TEST_F(KitDrawTest, CubeFaceAndMultisampledTargets)
{
	RefPtr<ITexture> cube = makeTarget(Format::R8G8B8A8_UNORM, 1, true);
	ASSERT_TRUE(cube);
	clear(cube, 0, 0, 0, 1);
	SDrawState state = baseState();
	state.framebuffer.colorTargets[0] = cube.get();
	state.framebuffer.colorSlices[0] = 3;
	drawVertices(state, rectangle(-1, -1, 1, 1, 0.5f, Green));
	EXPECT_EQ(count(read(cube, 3), rgba(0, 255, 0)), Size * Size);
	EXPECT_EQ(count(read(cube, 2), rgba(0, 0, 0)), Size * Size);

	RefPtr<ITexture> multi = makeTarget(Format::R8G8B8A8_UNORM, 4);
	ASSERT_TRUE(multi);
	clear(multi, 0, 0, 0, 1);
	state = baseState();
	state.framebuffer.colorTargets[0] = multi.get();
	drawVertices(state, { vertex(-1, 1, 0.5f, Red), vertex(0, 1, 0.5f, Red), vertex(-1, 0, 0.5f, Red) });
	device->resolveTexture(target.get(), 0, multi.get(), 0);
	const std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(at(pixels, 4, 4), rgba(255, 0, 0));
	EXPECT_EQ(at(pixels, 50, 50), rgba(0, 0, 0));
	// Along the diagonal edge some pixels are partly covered.
	uint32_t partial = 0;
	for (uint32_t p : pixels)
		partial += channel(p, 0) > 0 && channel(p, 0) < 255;
	EXPECT_GT(partial, 0u);
}

// Indexed draws with 16- and 32-bit indices from a start index, over vertices from a start
// vertex; the vertex id of an indexed draw is the index itself, without the start vertex.
TEST_F(KitDrawTest, IndexedDrawsFromStartIndexAndStartVertex)
{
	const std::vector<SVertex> vertices = { vertex(0, 0, 0, 0), vertex(-1, 1, 0.5f, Blue), vertex(1, 1, 0.5f, Blue),
		vertex(1, -1, 0.5f, Blue), vertex(-1, -1, 0.5f, Blue) };
	SBufferDesc vertexDesc;
	vertexDesc.byteSize = uint32_t(vertices.size() * sizeof(SVertex));
	vertexDesc.isVertexBuffer = true;
	RefPtr<IBuffer> vertexBuffer = RefPtr<IBuffer>::adopt(device->createBuffer(vertexDesc, vertices.data()));
	const uint16_t indices16[] = { 3, 3, 3, 0, 1, 2, 0, 2, 3 };
	const uint32_t indices32[] = { 3, 3, 3, 0, 1, 2, 0, 2, 3 };
	for (bool wide : { false, true })
	{
		SCOPED_TRACE(wide ? "32-bit" : "16-bit");
		SBufferDesc indexDesc;
		indexDesc.byteSize = wide ? sizeof(indices32) : sizeof(indices16);
		indexDesc.isIndexBuffer = true;
		RefPtr<IBuffer> indexBuffer = RefPtr<IBuffer>::adopt(
			device->createBuffer(indexDesc, wide ? static_cast<const void*>(indices32) : indices16));
		ASSERT_TRUE(vertexBuffer && indexBuffer);
		clear(target, 0, 0, 0, 1);
		SDrawState state = baseState();
		state.vertexBuffer = vertexBuffer.get();
		state.indexBuffer = indexBuffer.get();
		state.indexFormat = wide ? Format::R32_UINT : Format::R16_UINT;
		SDrawArguments args;
		args.vertexCount = 6;
		args.startIndex = 3;
		args.startVertex = 1;
		device->drawIndexed(state, args);
		EXPECT_EQ(count(read(target), rgba(0, 0, 255)), Size * Size);
	}

	RefPtr<IShader> vsVertexId = makeShader(ShaderType::Vertex, ::vsVertexId, sizeof(::vsVertexId), "vsVertexId");
	const uint16_t points[] = { 1, 0 };
	SBufferDesc indexDesc;
	indexDesc.byteSize = sizeof(points);
	indexDesc.isIndexBuffer = true;
	RefPtr<IBuffer> indexBuffer = RefPtr<IBuffer>::adopt(device->createBuffer(indexDesc, points));
	const std::vector<SVertex> pointVertices = { vertex(0, 0, 0, 0), vertex(0, 0, 0, 0), vertex(clipX(5), clipY(6), 0.5f, 0),
		vertex(clipX(9), clipY(6), 0.5f, 0) };
	vertexDesc.byteSize = uint32_t(pointVertices.size() * sizeof(SVertex));
	RefPtr<IBuffer> pointBuffer = RefPtr<IBuffer>::adopt(device->createBuffer(vertexDesc, pointVertices.data()));
	ASSERT_TRUE(vsVertexId && indexBuffer && pointBuffer);
	clear(target, 0, 0, 0, 1);
	SDrawState state = baseState();
	state.vertex.shader = vsVertexId.get();
	state.primitiveType = PrimitiveType::PointList;
	state.vertexBuffer = pointBuffer.get();
	state.indexBuffer = indexBuffer.get();
	SDrawArguments args;
	args.vertexCount = 2;
	args.startVertex = 2;
	device->drawIndexed(state, args);
	const std::vector<uint32_t> pixels = read(target);
	EXPECT_EQ(at(pixels, 5, 6), rgba(0, 255, 0));
	EXPECT_EQ(at(pixels, 9, 6), rgba(255, 0, 0));
}

// On a GPU without null descriptors, unbound textures of every declared kind read a zero texture
// of the kit's own.
TEST(KitDrawWithoutNullDescriptors, UnboundTexturesReadZero)
{
	RecordingErrorCallback errors;
	SDeviceDesc desc;
	desc.errorCallback = &errors;
	desc.enableValidation = true;
	desc.disableNullDescriptors = true;
	RefPtr<IDevice> device = RefPtr<IDevice>::adopt(createDevice(desc));
	ASSERT_TRUE(device);
	SShaderDesc vs, ps, ps2, ps3;
	vs.type = ShaderType::Vertex;
	ps.type = ps2.type = ps3.type = ShaderType::Pixel;
	RefPtr<IShader> vsBasic = RefPtr<IShader>::adopt(device->createShader(vs, ::vsBasic, sizeof(::vsBasic)));
	RefPtr<IShader> psTexture = RefPtr<IShader>::adopt(device->createShader(ps, ::psTexture, sizeof(::psTexture)));
	RefPtr<IShader> psCombined = RefPtr<IShader>::adopt(device->createShader(ps2, ::psCombined, sizeof(::psCombined)));
	RefPtr<IShader> psMultisampled = RefPtr<IShader>::adopt(
		device->createShader(ps3, ::psMultisampled, sizeof(::psMultisampled)));
	const SVertexAttributeDesc attributes[] = { { "POSITION", 0, Format::R32G32B32_FLOAT, 0 },
		{ "COLOR", 0, Format::B8G8R8A8_UNORM, 12 }, { "TEXCOORD", 0, Format::R32G32_FLOAT, 16 } };
	RefPtr<IInputLayout> layout = RefPtr<IInputLayout>::adopt(device->createInputLayout(attributes, 3));
	STextureDesc targetDesc;
	targetDesc.width = targetDesc.height = Size;
	targetDesc.format = Format::R8G8B8A8_UNORM;
	targetDesc.isRenderTarget = true;
	RefPtr<ITexture> target = RefPtr<ITexture>::adopt(device->createTexture(targetDesc));
	const std::vector<SVertex> quad = { vertex(-1, 1, 0.5f, White), vertex(1, 1, 0.5f, White), vertex(-1, -1, 0.5f, White),
		vertex(1, 1, 0.5f, White), vertex(1, -1, 0.5f, White), vertex(-1, -1, 0.5f, White) };
	SBufferDesc bufferDesc;
	bufferDesc.byteSize = uint32_t(quad.size() * sizeof(SVertex));
	bufferDesc.isVertexBuffer = true;
	RefPtr<IBuffer> vertices = RefPtr<IBuffer>::adopt(device->createBuffer(bufferDesc, quad.data()));
	ASSERT_TRUE(vsBasic && psTexture && psCombined && psMultisampled && layout && target && vertices);
	for (IShader* pixel : { psTexture.get(), psCombined.get(), psMultisampled.get() })
	{
		const float white[4] = { 1, 1, 1, 1 };
		device->clearTextureFloat(target.get(), white);
		SDrawState state;
		state.inputLayout = layout.get();
		state.vertexBuffer = vertices.get();
		state.vertexStride = sizeof(SVertex);
		state.vertex.shader = vsBasic.get();
		state.pixel.shader = pixel;
		state.framebuffer.colorTargets[0] = target.get();
		state.framebuffer.colorCount = 1;
		state.depthStencil.depthTest = false;
		SDrawArguments args;
		args.vertexCount = 6;
		device->draw(state, args);
		std::vector<uint32_t> pixels(Size * Size, 1);
		ASSERT_TRUE(device->readTexture(target.get(), pixels.data(), Size * 4));
		EXPECT_EQ(pixels[32 * Size + 32], 0u);
	}
	EXPECT_TRUE(errors.messages.empty());
}

// A fingerprint follows what the draws read (the constant bytes the shader reads, the vertices,
// the textures' contents) and the shape of the target; taken without recording, the draws and
// clears leave the target as it was.
TEST_F(KitDrawTest, FingerprintsFollowWhatTheDrawsReadAndProbesRecordNothing)
{
	RefPtr<IShader> psPart = makeShader(ShaderType::Pixel, ::psConstantPart, sizeof(::psConstantPart), "psPart");
	RefPtr<IBuffer> constants = RefPtr<IBuffer>::adopt(device->createConstantBuffer(32, "pair"));
	const std::vector<SVertex> quad = rectangle(-1, -1, 1, 1, 0.5f, White);
	RefPtr<IBuffer> vertices = vertexBuffer(quad, true);
	ASSERT_TRUE(psPart && constants && vertices);
	float pair[8] = { 0, 0, 0, 0, 1, 0, 0, 1 }; // unread, then red
	device->writeConstantBuffer(constants.get(), pair, sizeof(pair));

	SDrawState state = baseState();
	state.pixel.shader = psPart.get();
	state.pixel.constantBuffers[2] = constants.get();
	state.vertexBuffer = vertices.get();
	SDrawArguments args;
	args.vertexCount = uint32_t(quad.size());
	const float black[4] = { 0, 0, 0, 1 };
	const auto fingerprint = [&](bool record) {
		device->beginDrawFingerprint(record);
		device->clearColor(state.framebuffer.colorTargets[0], 0, black);
		device->draw(state, args);
		return device->endDrawFingerprint();
	};

	const uint64_t first = fingerprint(true);
	EXPECT_NE(0u, first);
	EXPECT_EQ(at(read(target), 32, 32), rgba(255, 0, 0));
	EXPECT_EQ(first, fingerprint(true));

	// Hashed only: no draw recorded, the target keeps its white and its contents stamp.
	clear(target, 1, 1, 1, 1);
	const uint64_t stamp = device->getContentStamp(target.get());
	const uint64_t draws = device->getStatistics().draws;
	EXPECT_EQ(first, fingerprint(false));
	EXPECT_EQ(draws, device->getStatistics().draws);
	EXPECT_EQ(stamp, device->getContentStamp(target.get()));
	EXPECT_EQ(at(read(target), 32, 32), rgba(255, 255, 255));
	fingerprint(true);
	EXPECT_NE(stamp, device->getContentStamp(target.get())) << "drawing into the target changes its stamp";

	// What changes the fingerprint and what does not, each undone before the next.
	RefPtr<ITexture> smaller;
	struct SChange
	{
		const char* what;
		std::function<void()> make, undo;
		bool changes;
	};
	const SChange changes[] = {
		{ "a constant the shader does not read", [&] { pair[0] = 5; device->writeConstantBuffer(constants.get(), pair, sizeof(pair)); },
			[&] { pair[0] = 0; device->writeConstantBuffer(constants.get(), pair, sizeof(pair)); }, false },
		{ "the constant the shader reads", [&] { pair[5] = 1; device->writeConstantBuffer(constants.get(), pair, sizeof(pair)); },
			[&] { pair[5] = 0; device->writeConstantBuffer(constants.get(), pair, sizeof(pair)); }, true },
		{ "a vertex in host-mapped memory", [&] {
			 std::vector<SVertex> moved = quad;
			 moved[1].x = 0.5f;
			 device->writeBuffer(vertices.get(), moved.data(), moved.size() * sizeof(SVertex));
		 },
			[&] { device->writeBuffer(vertices.get(), quad.data(), quad.size() * sizeof(SVertex)); }, true },
		{ "a target of another size", [&] {
			 STextureDesc desc = target->getDesc();
			 desc.width = desc.height = Size / 2;
			 smaller = RefPtr<ITexture>::adopt(device->createTexture(desc));
			 state.framebuffer.colorTargets[0] = smaller.get();
			 state.viewport.width = state.viewport.height = float(Size / 2);
		 },
			[&] {
				state.framebuffer.colorTargets[0] = target.get();
				state.viewport = baseState().viewport;
			},
			true },
		{ "the instance count", [&] { args.instanceCount = 2; }, [&] { args.instanceCount = 1; }, true },
	};
	for (const SChange& change : changes)
	{
		change.make();
		EXPECT_EQ(change.changes, fingerprint(true) != first) << change.what;
		change.undo();
		EXPECT_EQ(first, fingerprint(true)) << change.what << " undone";
	}

	// A device buffer written while the fingerprint is taken: it cannot be trusted.
	SBufferDesc deviceDesc;
	deviceDesc.byteSize = 16;
	deviceDesc.isVertexBuffer = true;
	RefPtr<IBuffer> deviceBuffer = RefPtr<IBuffer>::adopt(device->createBuffer(deviceDesc));
	device->beginDrawFingerprint(true);
	device->draw(state, args);
	device->writeBuffer(deviceBuffer.get(), pair, 16);
	EXPECT_EQ(0u, device->endDrawFingerprint());
}

// Vertices and indices in host-mapped memory count by the bytes written there, hashed as they
// were copied: the mapping (write-combined memory on discrete GPUs, very slow for the CPU to
// read) is never read back. The same bytes written elsewhere and drawn from there hash alike;
// bytes partly written over since cannot be told and spoil the fingerprint.
TEST_F(KitDrawTest, FingerprintsFollowTheBytesWrittenIntoHostMemoryNotTheMapping)
{
	const std::vector<SVertex> quad = rectangle(-1, -1, 1, 1, 0.5f, White);
	const uint16_t order[6] = { 0, 1, 2, 3, 4, 5 };
	SBufferDesc desc;
	desc.byteSize = uint32_t(2 * quad.size() * sizeof(SVertex));
	desc.isVertexBuffer = desc.isHostMapped = true;
	RefPtr<IBuffer> vertices = RefPtr<IBuffer>::adopt(device->createBuffer(desc));
	desc.byteSize = 3 * sizeof(order);
	desc.isVertexBuffer = false;
	desc.isIndexBuffer = true;
	RefPtr<IBuffer> indices = RefPtr<IBuffer>::adopt(device->createBuffer(desc));
	ASSERT_TRUE(vertices && indices);
	const size_t quadBytes = quad.size() * sizeof(SVertex);
	device->writeBuffer(vertices.get(), quad.data(), quadBytes, 0);
	device->writeBuffer(indices.get(), order, sizeof(order), 0);

	SDrawState state = baseState();
	state.vertexBuffer = vertices.get();
	state.indexBuffer = indices.get();
	state.indexFormat = Format::R16_UINT;
	SDrawArguments args;
	args.vertexCount = 6;
	const auto fingerprint = [&](uint32_t startVertex, uint32_t startIndex) {
		args.startVertex = startVertex;
		args.startIndex = startIndex;
		device->beginDrawFingerprint(false);
		device->drawIndexed(state, args);
		return device->endDrawFingerprint();
	};
	const uint64_t first = fingerprint(0, 0);
	ASSERT_NE(0u, first);

	// The mappings altered behind the kit's back: the fingerprint stays that of the bytes written.
	uint8_t* mappedVertices = static_cast<CVkBuffer*>(vertices.get())->m_mapped;
	uint8_t* mappedIndices = static_cast<CVkBuffer*>(indices.get())->m_mapped;
	std::memset(mappedVertices, 0x5A, quadBytes);
	std::memset(mappedIndices, 0x01, sizeof(order));
	EXPECT_EQ(first, fingerprint(0, 0));

	// The same quad and indices written after the first ones, drawn from there.
	device->writeBuffer(vertices.get(), quad.data(), quadBytes, quadBytes);
	device->writeBuffer(indices.get(), order, sizeof(order), sizeof(order));
	EXPECT_EQ(first, fingerprint(6, 6));
	// Other vertices there: another fingerprint.
	std::vector<SVertex> moved = quad;
	moved[4].y = 0.25f;
	device->writeBuffer(vertices.get(), moved.data(), quadBytes, 0);
	const uint64_t changed = fingerprint(0, 0);
	EXPECT_NE(0u, changed);
	EXPECT_NE(first, changed);
	EXPECT_EQ(first, fingerprint(6, 6)) << "the second quad is no longer in the latest run of writes, but untouched";
	// One vertex written over the moved quad: its bytes are no longer known as a whole.
	device->writeBuffer(vertices.get(), &quad[4], sizeof(SVertex), 4 * sizeof(SVertex));
	EXPECT_EQ(0u, fingerprint(0, 0));
	// Index bounds come from the indices written: a triangle drawn by three indices of their own
	// reads three vertices, and the vertices written after them may change.
	const size_t third = 3 * sizeof(SVertex);
	device->writeBuffer(indices.get(), order, 3 * sizeof(uint16_t), 2 * sizeof(order));
	device->writeBuffer(vertices.get(), quad.data(), third, quadBytes);
	device->writeBuffer(vertices.get(), quad.data() + 3, third, quadBytes + third);
	args.vertexCount = 3;
	const uint64_t triangle = fingerprint(6, 12);
	ASSERT_NE(0u, triangle);
	device->writeBuffer(vertices.get(), quad.data(), third, quadBytes);
	device->writeBuffer(vertices.get(), moved.data() + 3, third, quadBytes + third);
	EXPECT_EQ(triangle, fingerprint(6, 12));
	moved[1].x = 0.75f;
	device->writeBuffer(vertices.get(), moved.data(), third, quadBytes);
	EXPECT_NE(triangle, fingerprint(6, 12));
}

// A frame ring of small writes runs a long way before it starts again at its beginning: the
// records of its writes stay bounded all that while, and what they forgot spoils a fingerprint
// rather than giving the one of bytes written there earlier.
TEST_F(KitDrawTest, RecordsOfALongRunOfWritesStayBoundedAndWhatTheyForgotSpoils)
{
	const std::vector<SVertex> quad = rectangle(-1, -1, 1, 1, 0.5f, White);
	std::vector<SVertex> moved = quad;
	moved[4].y = 0.25f;
	const size_t quadBytes = quad.size() * sizeof(SVertex);
	const size_t fillers = 3 * CVkBuffer::MaxMappedWrites;
	const uint32_t filler = 0;
	SBufferDesc desc;
	desc.byteSize = uint32_t(2 * quadBytes + fillers * sizeof(filler));
	desc.isVertexBuffer = desc.isHostMapped = true;
	RefPtr<IBuffer> vertices = RefPtr<IBuffer>::adopt(device->createBuffer(desc));
	ASSERT_TRUE(vertices);
	const CVkBuffer* records = static_cast<CVkBuffer*>(vertices.get());

	SDrawState state = baseState();
	state.vertexBuffer = vertices.get();
	SDrawArguments args;
	args.vertexCount = uint32_t(quad.size());
	const auto fingerprint = [&](uint32_t startVertex) {
		args.startVertex = startVertex;
		device->beginDrawFingerprint(false);
		device->draw(state, args);
		return device->endDrawFingerprint();
	};
	device->writeBuffer(vertices.get(), quad.data(), quadBytes, 0);
	const uint64_t first = fingerprint(0);
	ASSERT_NE(0u, first);
	// Another quad over the first begins a new run, and a long run of small writes follows it.
	device->writeBuffer(vertices.get(), moved.data(), quadBytes, 0);
	const uint64_t changed = fingerprint(0);
	ASSERT_NE(0u, changed);
	ASSERT_NE(first, changed);
	for (size_t i = 0; i < fillers; ++i)
		device->writeBuffer(vertices.get(), &filler, sizeof(filler), quadBytes + i * sizeof(filler));
	const size_t end = quadBytes + fillers * sizeof(filler);
	device->writeBuffer(vertices.get(), quad.data(), quadBytes, end);

	EXPECT_LE(records->m_writes.capacity(), CVkBuffer::MaxMappedWrites);
	EXPECT_LE(records->m_earlierWrites.capacity(), CVkBuffer::MaxMappedWrites);
	EXPECT_EQ(first, fingerprint(uint32_t(end / sizeof(SVertex)))) << "the latest write is known";
	EXPECT_EQ(0u, fingerprint(0)) << "the moved quad's write is forgotten, and the first quad's too";
}

// A texture the draw reads counts by its contents stamp: written again, even with the same
// texels, it gives another fingerprint.
TEST_F(KitDrawTest, FingerprintsFollowTheContentsOfTexturesRead)
{
	RefPtr<IShader> psTexture = makeShader(ShaderType::Pixel, ::psTexture, sizeof(::psTexture), "psTexture");
	STextureDesc desc;
	desc.width = desc.height = 4;
	desc.format = Format::R8G8B8A8_UNORM;
	desc.debugName = "texels";
	RefPtr<ITexture> texture = RefPtr<ITexture>::adopt(device->createTexture(desc));
	ASSERT_TRUE(psTexture && texture);
	const std::vector<uint32_t> texels(16, 0xFF00FF00);
	device->writeTexture(texture.get(), 0, texels.data(), 16, 0);
	const std::vector<SVertex> quad = rectangle(-1, -1, 1, 1, 0.5f, White);
	RefPtr<IBuffer> vertices = vertexBuffer(quad, false);
	ASSERT_TRUE(vertices);
	SDrawState state = baseState();
	state.pixel.shader = psTexture.get();
	state.pixel.textures[0] = texture.get();
	state.vertexBuffer = vertices.get();
	SDrawArguments args;
	args.vertexCount = uint32_t(quad.size());
	const auto fingerprint = [&] {
		device->beginDrawFingerprint(false);
		device->draw(state, args);
		return device->endDrawFingerprint();
	};
	const uint64_t first = fingerprint();
	EXPECT_EQ(first, fingerprint());
	device->writeTexture(texture.get(), 0, texels.data(), 16, 0);
	EXPECT_NE(first, fingerprint());
}
