// The kit's draws on lavapipe, read back: Direct3D's clip space and winding, blend, depth and
// stencil states, constant-buffer versions per draw, instances, points, textures and samplers,
// stages linked by semantic, render targets of every kind and the pipeline cache.
#include "GpuTestSupport.h"

#include "psColor.h"
#include "psCombined.h"
#include "psConstant.h"
#include "psDepth.h"
#include "psSwapped.h"
#include "psTexture.h"
#include "vsBasic.h"
#include "vsInstanced.h"
#include "vsVertexId.h"

#include <cmath>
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
