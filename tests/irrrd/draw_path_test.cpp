// The driver's draws on lavapipe, read back: 3-D triangles with Direct3D's winding, untextured
// and textured 2-D quads with CPU clipping, instanced draws, and the refusals of the draw path.
#include "CRdD3D12Driver.h"
#include "CRdD3D12Texture.h"
#include "DriverTestSupport.h"

#include <CDynamicMeshBuffer.h>
#include <CMeshBuffer.h>
#include <IImage.h>

#include <cstring>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
const u32 Size = 64;

//! A texture of no size, as a failed or foreign texture may report.
class SizelessTexture : public ITexture
{
public:
	SizelessTexture() : ITexture("sizeless", ETT_2D) {}
	void* lock(E_TEXTURE_LOCK_MODE, u32, u32, E_TEXTURE_LOCK_FLAGS) override { return nullptr; }
	void unlock() override {}
	void regenerateMipMapLevels(void*, u32) override {}
};

class DrawPathTest : public DriverFixture
{
protected:
	DrawPathTest() : DriverFixture(Size) {}

	//! The back buffer of the last frame as 0xAARRGGBB words.
	std::vector<u32> screenshot()
	{
		IImage* image = driver->createScreenShot();
		if (!image)
			return {};
		const u32* data = static_cast<const u32*>(image->lock());
		std::vector<u32> pixels(data, data + Size * Size);
		image->unlock();
		image->drop();
		return pixels;
	}

	static u32 at(const std::vector<u32>& pixels, u32 x, u32 y) { return pixels.empty() ? 0 : pixels[y * Size + x]; }

	//! A solid, unlit material drawn with identity transforms, so positions are clip space.
	SMaterial solid()
	{
		SMaterial material;
		material.Lighting = false;
		driver->setTransform(ETS_WORLD, core::IdentityMatrix);
		driver->setTransform(ETS_VIEW, core::IdentityMatrix);
		driver->setTransform(ETS_PROJECTION, core::IdentityMatrix);
		return material;
	}

	//! A triangle in clip space around the centre; clockwise on screen unless reversed.
	void drawTriangle(bool clockwise, SColor colour = SColor(255, 255, 255, 255))
	{
		const S3DVertex vertices[3] = {
			S3DVertex(-0.5f, -0.5f, 0.5f, 0, 0, -1, colour, 0, 0),
			S3DVertex(0.0f, 0.5f, 0.5f, 0, 0, -1, colour, 0, 0),
			S3DVertex(0.5f, -0.5f, 0.5f, 0, 0, -1, colour, 0, 0),
		};
		const u16 cw[3] = { 0, 1, 2 }, ccw[3] = { 0, 2, 1 };
		driver->drawVertexPrimitiveList(vertices, 3, clockwise ? cw : ccw, 1, EVT_STANDARD, scene::EPT_TRIANGLES,
			EIT_16BIT);
	}

	//! A red quad on the left half of clip space, in a mesh buffer that asks to live on the GPU
	//! (the driver then makes hardware buffers of any size); the caller drops it.
	scene::SMeshBuffer* leftQuadOnGpu()
	{
		const S3DVertex corners[4] = { S3DVertex(-0.9f, -0.5f, 0.5f, 0, 0, -1, SColor(255, 255, 0, 0), 0, 0),
			S3DVertex(-0.9f, 0.5f, 0.5f, 0, 0, -1, SColor(255, 255, 0, 0), 0, 0),
			S3DVertex(-0.1f, 0.5f, 0.5f, 0, 0, -1, SColor(255, 255, 0, 0), 0, 0),
			S3DVertex(-0.1f, -0.5f, 0.5f, 0, 0, -1, SColor(255, 255, 0, 0), 0, 0) };
		const u16 quad[6] = { 0, 1, 2, 0, 2, 3 };
		scene::SMeshBuffer* mb = new scene::SMeshBuffer();
		mb->append(corners, 4, quad, 6);
		mb->setHardwareMappingHint(scene::EHM_STATIC);
		driver->setMinHardwareBufferVertexCount(0);
		return mb;
	}
};
} // namespace

TEST_F(DrawPathTest, ClockwiseTrianglesDrawAndCounterClockwiseOnesAreCulled)
{
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	driver->setMaterial(solid());
	drawTriangle(true);
	ASSERT_TRUE(driver->endScene());
	std::vector<u32> pixels = screenshot();
	EXPECT_EQ(at(pixels, 32, 32), 0xFFFFFFFFu);
	EXPECT_EQ(at(pixels, 32, 44), 0xFFFFFFFFu) << "y points up in clip space: the wide edge is at the bottom";
	EXPECT_EQ(at(pixels, 32, 12), 0xFF000000u);
	EXPECT_EQ(at(pixels, 2, 2), 0xFF000000u);
	EXPECT_EQ(at(pixels, 17, 46), 0xFFFFFFFFu);
	EXPECT_EQ(at(pixels, 12, 46), 0xFF000000u);

	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	drawTriangle(false);
	ASSERT_TRUE(driver->endScene());
	pixels = screenshot();
	EXPECT_EQ(at(pixels, 32, 32), 0xFF000000u) << "back faces are culled";

	// Without culling the same triangle draws.
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	SMaterial twoSided = solid();
	twoSided.BackfaceCulling = false;
	driver->setMaterial(twoSided);
	drawTriangle(false, SColor(255, 0, 255, 0));
	ASSERT_TRUE(driver->endScene());
	EXPECT_EQ(at(screenshot(), 32, 32), 0xFF00FF00u);
}

TEST_F(DrawPathTest, DepthStatesDecideWhichTriangleStays)
{
	// A far red triangle, then a nearer green one with depth test less: green wins. With ZBuffer
	// greater the nearer one fails instead.
	const E_COMPARISON_FUNC functions[] = { ECFN_LESSEQUAL, ECFN_GREATER };
	const u32 expected[] = { 0xFF00FF00u, 0xFFFF0000u };
	for (u32 i = 0; i < 2; ++i)
	{
		ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
		SMaterial material = solid();
		driver->setMaterial(material);
		const S3DVertex far[3] = { S3DVertex(-1, -1, 0.8f, 0, 0, -1, SColor(255, 255, 0, 0), 0, 0),
			S3DVertex(-1, 1, 0.8f, 0, 0, -1, SColor(255, 255, 0, 0), 0, 0),
			S3DVertex(1, -1, 0.8f, 0, 0, -1, SColor(255, 255, 0, 0), 0, 0) };
		const u16 indices[3] = { 0, 1, 2 };
		driver->drawVertexPrimitiveList(far, 3, indices, 1);
		material.ZBuffer = u8(functions[i]);
		driver->setMaterial(material);
		S3DVertex near[3];
		for (u32 v = 0; v < 3; ++v)
		{
			near[v] = far[v];
			near[v].Pos.Z = 0.2f;
			near[v].Color = SColor(255, 0, 255, 0);
		}
		driver->drawVertexPrimitiveList(near, 3, indices, 1);
		ASSERT_TRUE(driver->endScene());
		EXPECT_EQ(at(screenshot(), 4, 32), expected[i]) << i;
	}
}

TEST_F(DrawPathTest, UntexturedRectanglesShowTheirVertexColours)
{
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 0, 0, 0)));
	driver->draw2DRectangle(SColor(255, 255, 0, 0), core::rect<s32>(0, 0, 32, 64));
	driver->draw2DRectangle(core::rect<s32>(32, 0, 64, 64), SColor(255, 0, 0, 255), SColor(255, 0, 0, 255),
		SColor(255, 0, 255, 0), SColor(255, 0, 255, 0));
	// Clipped away entirely: nothing drawn.
	const core::rect<s32> clip(100, 100, 120, 120);
	driver->draw2DRectangle(SColor(255, 255, 255, 255), core::rect<s32>(0, 0, 64, 64), &clip);
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(at(pixels, 0, 0), 0xFFFF0000u);
	EXPECT_EQ(at(pixels, 31, 63), 0xFFFF0000u);
	// Top edge blue, bottom edge green, blended between.
	const u32 top = at(pixels, 48, 0), bottom = at(pixels, 48, 63);
	EXPECT_GT(top & 0xFF, 0xF0u);
	EXPECT_LT((top >> 8) & 0xFF, 0x10u);
	EXPECT_GT((bottom >> 8) & 0xFF, 0xF0u);
	EXPECT_LT(bottom & 0xFF, 0x10u);
}

TEST_F(DrawPathTest, ImagesPastTheRightEdgeShowTheirVisibleHalf)
{
	// A 16 × 16 image whose texels all differ.
	IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(16, 16));
	std::vector<u32> texels(16 * 16);
	for (u32 y = 0; y < 16; ++y)
		for (u32 x = 0; x < 16; ++x)
			texels[y * 16 + x] = 0xFF000000u | (x * 16) << 16 | (y * 16) << 8 | 0x40;
	std::memcpy(image->lock(), texels.data(), texels.size() * 4);
	image->unlock();
	ITexture* texture = driver->addTexture("texels", image);
	image->drop();
	ASSERT_NE(texture, nullptr);

	ASSERT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 0, 0, 0)));
	driver->draw2DImage(texture, core::position2d<s32>(56, 10));
	// The source rectangle's second half, clipped by a clip rectangle on the left.
	const core::rect<s32> clip(4, 40, 64, 64);
	driver->draw2DImage(texture, core::position2d<s32>(0, 40), core::rect<s32>(8, 0, 16, 8), &clip);
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	for (u32 y = 0; y < 16; ++y)
		for (u32 x = 0; x < 8; ++x)
			ASSERT_EQ(at(pixels, 56 + x, 10 + y), texels[y * 16 + x]) << x << "," << y;
	EXPECT_EQ(at(pixels, 55, 10), 0xFF000000u);
	EXPECT_EQ(at(pixels, 3, 40), 0xFF000000u) << "left of the clip rectangle";
	for (u32 x = 4; x < 8; ++x)
		EXPECT_EQ(at(pixels, x, 41), texels[1 * 16 + 8 + x]) << x;
	EXPECT_EQ(at(pixels, 8, 41), 0xFF000000u);

	// A texture without size is refused: no texture coordinates, no draw.
	SizelessTexture* sizeless = new SizelessTexture();
	const u64 draws = manager.getDevice()->getStatistics().draws;
	ASSERT_TRUE(driver->beginScene(0));
	driver->draw2DImage(sizeless, core::rect<s32>(0, 0, 8, 8), core::rect<s32>(0, 0, 1, 1));
	driver->draw2DImage(sizeless, core::position2d<s32>(0, 0), core::rect<s32>(0, 0, 1, 1));
	ASSERT_TRUE(driver->endScene());
	EXPECT_TRUE(log.saw("CRdD3D12Driver::draw2DImage: texture without size"));
	EXPECT_EQ(manager.getDevice()->getStatistics().draws, draws);
	sizeless->drop();
}

TEST_F(DrawPathTest, InstancesMultiplyAndStripsAreRefused)
{
	rdkit::IDevice* kit = manager.getDevice();
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	SMaterial material = solid();
	material.InstanceCount = 2;
	driver->setMaterial(material);
	driver->setInstanceCount(3);
	drawTriangle(true);
	EXPECT_EQ(kit->getStatistics().lastDrawInstances, 6u);
	EXPECT_EQ(kit->getStatistics().lastDrawVertexCount, 3u);

	const u64 draws = kit->getStatistics().draws;
	const S3DVertex strip[4] = {};
	const u16 indices[4] = { 0, 1, 2, 3 };
	driver->drawVertexPrimitiveList(strip, 4, indices, 2, EVT_STANDARD, scene::EPT_TRIANGLE_STRIP, EIT_16BIT);
	EXPECT_TRUE(log.saw("drawIndexedPrimitive: only scene::EPT_TRIANGLES supported"));
	EXPECT_EQ(kit->getStatistics().draws, draws);

	// An instance count of 0 draws nothing.
	driver->setInstanceCount(0);
	drawTriangle(true);
	EXPECT_EQ(kit->getStatistics().draws, draws);
	driver->setInstanceCount(1);
	ASSERT_TRUE(driver->endScene());

	// Outside a scene nothing is recorded.
	drawTriangle(true);
	EXPECT_EQ(kit->getStatistics().draws, draws);
}

TEST_F(DrawPathTest, IndicesTooManyForTheRingDrawNothing)
{
	// 218,454 triangles of 32-bit indices are 2,621,448 bytes, 8 more than the index ring holds.
	// The list is refused whole: its vertices must not draw as points instead.
	rdkit::IDevice* kit = manager.getDevice();
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	driver->setMaterial(solid());
	const S3DVertex vertices[3] = {
		S3DVertex(-0.5f, -0.5f, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(0.0f, 0.5f, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(0.5f, -0.5f, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
	};
	const u32 triangles = 218454;
	std::vector<u32> indices(triangles * 3);
	for (u32 i = 0; i < indices.size(); ++i)
		indices[i] = i % 3;
	const u64 draws = kit->getStatistics().draws;
	driver->drawVertexPrimitiveList(vertices, 3, indices.data(), triangles, EVT_STANDARD, scene::EPT_TRIANGLES,
		EIT_32BIT);
	EXPECT_TRUE(log.saw("CRdD3D12Driver::uploadFrameIndices: 655362 elements of 4 bytes do not fit the ring of "
		"2621440 bytes"));
	EXPECT_EQ(kit->getStatistics().draws, draws);
	ASSERT_TRUE(driver->endScene());
	EXPECT_EQ(at(screenshot(), 32, 32), 0xFF000000u);
}

TEST_F(DrawPathTest, TheMaximalPrimitiveCountIsTheLongestListDrawnWhateverItsIndices)
{
	// Loaders size their buffers by this count: lists of that many triangles draw in 16- and
	// 32-bit indices, and one more triangle of 32-bit indices is refused.
	const u32 count = driver->getMaximalPrimitiveCount();
	EXPECT_FALSE(log.saw("NOT IMPLEMENTED: CRdD3D12Driver::getMaximalPrimitiveCount"));
	ASSERT_GE(count, 65536u / 3) << "a buffer of 16-bit indices must draw whole";
	rdkit::IDevice* kit = manager.getDevice();
	const S3DVertex vertices[3] = {
		S3DVertex(-0.5f, -0.5f, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(0.0f, 0.5f, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(0.5f, -0.5f, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
	};
	std::vector<u16> short16(size_t(count) * 3);
	std::vector<u32> long32(size_t(count + 1) * 3);
	for (size_t i = 0; i < long32.size(); ++i)
		long32[i] = u32(i % 3);
	for (size_t i = 0; i < short16.size(); ++i)
		short16[i] = u16(i % 3);
	struct SCase
	{
		const void* indices;
		u32 triangles;
		E_INDEX_TYPE type;
		bool draws;
	};
	const SCase cases[] = { { short16.data(), count, EIT_16BIT, true }, { long32.data(), count, EIT_32BIT, true },
		{ long32.data(), count + 1, EIT_32BIT, false } };
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.triangles << " triangles of " << (c.type == EIT_32BIT ? 32 : 16) << "-bit indices");
		ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
		driver->setMaterial(solid());
		const u64 draws = kit->getStatistics().draws;
		driver->drawVertexPrimitiveList(vertices, 3, c.indices, c.triangles, EVT_STANDARD, scene::EPT_TRIANGLES, c.type);
		EXPECT_EQ(kit->getStatistics().draws - draws, c.draws ? 1u : 0u);
		ASSERT_TRUE(driver->endScene());
		EXPECT_EQ(at(screenshot(), 32, 32), c.draws ? 0xFFFFFFFFu : 0xFF000000u);
	}
}

TEST_F(DrawPathTest, MeshBuffersDrawFromTheRingsOrTheirHardwareBuffers)
{
	scene::SMeshBuffer* mb = new scene::SMeshBuffer();
	const S3DVertex corners[4] = { S3DVertex(-1, -1, 0.5f, 0, 0, -1, SColor(255, 0, 0, 255), 0, 0),
		S3DVertex(-1, 1, 0.5f, 0, 0, -1, SColor(255, 0, 0, 255), 0, 0),
		S3DVertex(1, 1, 0.5f, 0, 0, -1, SColor(255, 0, 0, 255), 0, 0),
		S3DVertex(1, -1, 0.5f, 0, 0, -1, SColor(255, 0, 0, 255), 0, 0) };
	const u16 quad[6] = { 0, 1, 2, 0, 2, 3 };
	mb->append(corners, 4, quad, 6);
	driver->setMinHardwareBufferVertexCount(0);

	// Both hints never: the rings carry the data and no link is made.
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	mb->getMaterial() = solid();
	driver->setMaterial(mb->getMaterial());
	const u32 vertexOffset = driver->getFrameVertexOffset();
	driver->drawMeshBuffer(mb);
	ASSERT_TRUE(driver->endScene());
	EXPECT_EQ(driver->getHardwareBufferCount(), 0u);
	EXPECT_NE(driver->getFrameVertexOffset(), vertexOffset);
	EXPECT_EQ(at(screenshot(), 5, 60), 0xFF0000FFu);

	// Static hints: the mesh buffer's own GPU buffers, the rings untouched.
	mb->setHardwareMappingHint(scene::EHM_STATIC);
	for (u32 i = 0; i < mb->Vertices.size(); ++i)
		mb->Vertices[i].Color = SColor(255, 255, 255, 0);
	mb->setDirty();
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	const u32 ringBefore = driver->getFrameVertexOffset();
	driver->drawMeshBuffer(mb);
	ASSERT_TRUE(driver->endScene());
	EXPECT_EQ(driver->getHardwareBufferCount(), 1u);
	EXPECT_EQ(driver->getFrameVertexOffset(), ringBefore);
	EXPECT_EQ(at(screenshot(), 60, 5), 0xFFFFFF00u);
	mb->drop();
}

TEST_F(DrawPathTest, MeshBuffersFromMemoryShareOneRenderingBlock)
{
	// 50 quads in a grid of 10 x 5 cells, each its own mesh buffer drawn from memory and its own
	// colour. Their vertices and indices are read where they were written: the draws are one
	// block of rendering, and each quad still shows its own data.
	const u32 columns = 10, rows = 5;
	std::vector<scene::SMeshBuffer*> meshes;
	auto colourOf = [](u32 i) { return SColor(255, 40 + i * 4, 250 - i * 3, (i * 37) % 256); };
	auto clip = [](f32 pixels) { return pixels * 2.f / Size - 1.f; };
	for (u32 i = 0; i < columns * rows; ++i)
	{
		const f32 left = clip(f32(i % columns) * 6.f + 1.f), right = clip(f32(i % columns) * 6.f + 5.f);
		const f32 top = -clip(f32(i / columns) * 12.f + 2.f), bottom = -clip(f32(i / columns) * 12.f + 10.f);
		const S3DVertex corners[4] = { S3DVertex(left, bottom, 0.5f, 0, 0, -1, colourOf(i), 0, 0),
			S3DVertex(left, top, 0.5f, 0, 0, -1, colourOf(i), 0, 0),
			S3DVertex(right, top, 0.5f, 0, 0, -1, colourOf(i), 0, 0),
			S3DVertex(right, bottom, 0.5f, 0, 0, -1, colourOf(i), 0, 0) };
		const u16 quad[6] = { 0, 1, 2, 0, 2, 3 };
		scene::SMeshBuffer* mb = new scene::SMeshBuffer();
		mb->append(corners, 4, quad, 6);
		meshes.push_back(mb);
	}
	rdkit::IDevice* kit = manager.getDevice();
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	driver->setMaterial(solid());
	const rdkit::SStatistics before = kit->getStatistics();
	for (scene::SMeshBuffer* mb : meshes)
		driver->drawMeshBuffer(mb);
	const rdkit::SStatistics after = kit->getStatistics();
	ASSERT_TRUE(driver->endScene());
	EXPECT_EQ(after.draws - before.draws, 50u);
	EXPECT_EQ(after.renderPasses - before.renderPasses, 1u);
	EXPECT_EQ(driver->getHardwareBufferCount(), 0u) << "drawn from memory";
	const std::vector<u32> pixels = screenshot();
	for (u32 i = 0; i < columns * rows; ++i)
		EXPECT_EQ(at(pixels, (i % columns) * 6 + 3, (i / columns) * 12 + 6), colourOf(i).color) << "quad " << i;
	for (scene::SMeshBuffer* mb : meshes)
		mb->drop();
}

TEST_F(DrawPathTest, DrawsOfOneTextureBindItOnceThoughTheirConstantsChange)
{
	// 20 textured quads in a row, each moved by its own world transform, so each draw has
	// constants of its own. The texture is bound once for all of them (the software GPU ends its
	// batch of draws whenever a texture it reads is bound again), and each quad shows the
	// texture where its transform put it.
	IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(2, 2));
	ASSERT_NE(image, nullptr);
	image->fill(SColor(255, 200, 120, 40));
	ITexture* texture = driver->addTexture("one for all", image);
	image->drop();
	ASSERT_NE(texture, nullptr);
	const u32 count = 20;
	auto clip = [](f32 pixels) { return pixels * 2.f / Size - 1.f; };
	const S3DVertex corners[4] = { S3DVertex(clip(0), -clip(40), 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 1),
		S3DVertex(clip(0), -clip(20), 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(clip(2), -clip(20), 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 1, 0),
		S3DVertex(clip(2), -clip(40), 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 1, 1) };
	const u16 quad[6] = { 0, 1, 2, 0, 2, 3 };
	rdkit::IDevice* kit = manager.getDevice();
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	SMaterial material = solid();
	material.setTexture(0, texture);
	driver->setMaterial(material);
	const rdkit::SStatistics before = kit->getStatistics();
	for (u32 i = 0; i < count; ++i)
	{
		core::matrix4 world;
		world.setTranslation(core::vector3df(f32(i) * 3.f * 2.f / Size, 0, 0));
		driver->setTransform(ETS_WORLD, world);
		driver->drawVertexPrimitiveList(corners, 4, quad, 2, EVT_STANDARD, scene::EPT_TRIANGLES, EIT_16BIT);
	}
	const rdkit::SStatistics after = kit->getStatistics();
	ASSERT_TRUE(driver->endScene());
	EXPECT_EQ(after.draws - before.draws, count);
	EXPECT_EQ(after.textureSetBinds - before.textureSetBinds, 1u);
	const std::vector<u32> pixels = screenshot();
	for (u32 i = 0; i < count; ++i)
	{
		EXPECT_EQ(at(pixels, i * 3, 30), SColor(255, 200, 120, 40).color) << "quad " << i;
		EXPECT_EQ(at(pixels, i * 3 + 2, 30), SColor(255, 0, 0, 0).color) << "gap after quad " << i;
	}
	driver->removeTexture(texture);
}

TEST_F(DrawPathTest, DeformedHardwareBuffersKeepTheRenderingOpen)
{
	// A mesh buffer on the GPU whose vertices change between two of its draws in one frame (as
	// a deformed mesh's do): the rebuilt buffer is written in place, the draws stay one block of
	// rendering, and each draw shows the contents it was drawn with.
	scene::SMeshBuffer* mb = leftQuadOnGpu();
	rdkit::IDevice* kit = manager.getDevice();
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	driver->setMaterial(solid());
	// The first upload of its buffers is a copy; it comes before the rendering counted here.
	driver->drawMeshBuffer(mb);
	const rdkit::SStatistics before = kit->getStatistics();
	for (u32 i = 0; i < mb->Vertices.size(); ++i)
	{
		mb->Vertices[i].Pos.X += 1.0f;
		mb->Vertices[i].Color = SColor(255, 0, 0, 255);
	}
	mb->setDirty(scene::EBT_VERTEX);
	driver->drawMeshBuffer(mb);
	const rdkit::SStatistics after = kit->getStatistics();
	ASSERT_TRUE(driver->endScene());
	EXPECT_EQ(driver->getHardwareBufferCount(), 1u);
	EXPECT_EQ(after.draws - before.draws, 1u);
	EXPECT_EQ(after.renderPasses, before.renderPasses) << "the rendering of the first draw goes on";
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(at(pixels, 16, 32), 0xFFFF0000u);
	EXPECT_EQ(at(pixels, 48, 32), 0xFF0000FFu);
	mb->drop();
}

TEST_F(DrawPathTest, HardwareBuffersChangedEveryFrameTakeNoMemoryOnceTheFramesRun)
{
	// A mesh buffer on the GPU whose vertices change every frame, as a deformed mesh's do: after
	// the first frames no frame allocates memory for them, and the last frame shows its own.
	scene::SMeshBuffer* mb = leftQuadOnGpu();
	rdkit::IDevice* kit = manager.getDevice();
	std::vector<u64> allocations;
	const u32 frames = 8;
	auto colourOf = [](u32 frame) { return SColor(255, 30 * frame, 255 - 30 * frame, 128); };
	for (u32 frame = 0; frame < frames; ++frame)
	{
		for (u32 i = 0; i < mb->Vertices.size(); ++i)
			mb->Vertices[i].Color = colourOf(frame);
		mb->setDirty(scene::EBT_VERTEX);
		const u64 before = kit->getStatistics().memoryAllocations;
		ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
		driver->setMaterial(solid());
		driver->drawMeshBuffer(mb);
		ASSERT_TRUE(driver->endScene());
		allocations.push_back(kit->getStatistics().memoryAllocations - before);
	}
	for (u32 frame = 3; frame < frames; ++frame)
		EXPECT_EQ(allocations[frame], 0u) << "frame " << frame;
	EXPECT_EQ(at(screenshot(), 16, 32), colourOf(frames - 1).color);
	EXPECT_EQ(driver->getHardwareBufferCount(), 1u);
	mb->drop();
}

TEST_F(DrawPathTest, HardwareBuffersThatStopChangingGoBackToGpuMemory)
{
	// A mesh buffer on the GPU edited once, then still: it is drawn from the frame rings only
	// while it changes, then from GPU memory holding its new contents, so a mesh edited once is
	// not copied into the rings for every draw after; a later edit shows at once.
	scene::SMeshBuffer* mb = leftQuadOnGpu();
	auto paint = [mb](SColor colour) {
		for (u32 i = 0; i < mb->Vertices.size(); ++i)
			mb->Vertices[i].Color = colour;
		mb->setDirty(scene::EBT_VERTEX);
	};
	auto drawFrames = [&](u32 count) {
		for (u32 frame = 0; frame < count; ++frame)
		{
			ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
			driver->setMaterial(solid());
			driver->drawMeshBuffer(mb);
			ASSERT_TRUE(driver->endScene());
		}
	};
	drawFrames(1);
	SRdHardwareBufferLink* link = driver->getBufferLink(mb);
	ASSERT_NE(link, nullptr);
	ASSERT_TRUE(link->VertexBuffer);

	const SColor green(255, 0, 255, 0), blue(255, 0, 0, 255);
	paint(green);
	drawFrames(1);
	EXPECT_TRUE(link->VertexFromRing);
	EXPECT_FALSE(link->VertexBuffer);
	drawFrames(70);
	EXPECT_FALSE(link->VertexFromRing) << "still for 70 frames, yet drawn from the rings";
	ASSERT_TRUE(link->VertexBuffer);
	EXPECT_EQ(at(screenshot(), 16, 32), green.color);

	paint(blue);
	drawFrames(1);
	EXPECT_TRUE(link->VertexFromRing);
	EXPECT_EQ(at(screenshot(), 16, 32), blue.color);
	mb->drop();
}

TEST_F(DrawPathTest, FrameDataPastTheRingGoesToAnotherBlock)
{
	// Two triangle lists whose indices do not both fit the 2.5 MiB index ring in one frame. The
	// first draw still reads its own indices when the second is written: a red quad on the left
	// from the first 6 of 999,999 indices, a green one on the right from the last 6 of 399,996.
	auto quadAt = [](f32 left, f32 right, SColor colour, std::vector<S3DVertex>& vertices) {
		vertices = { S3DVertex(left, -0.5f, 0.5f, 0, 0, -1, colour, 0, 0), S3DVertex(left, 0.5f, 0.5f, 0, 0, -1, colour, 0, 0),
			S3DVertex(right, 0.5f, 0.5f, 0, 0, -1, colour, 0, 0), S3DVertex(right, -0.5f, 0.5f, 0, 0, -1, colour, 0, 0) };
	};
	std::vector<S3DVertex> red, green;
	quadAt(-0.9f, -0.1f, SColor(255, 255, 0, 0), red);
	quadAt(0.1f, 0.9f, SColor(255, 0, 255, 0), green);
	const u16 quad[6] = { 0, 1, 2, 0, 2, 3 };
	std::vector<u16> first(999999, 0), second(399996, 0);
	std::copy(quad, quad + 6, first.begin());
	std::copy(quad, quad + 6, second.end() - 6);
	rdkit::IBuffer* firstBlock = driver->getFrameIndexRing();
	ASSERT_NE(firstBlock, nullptr);
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	driver->setMaterial(solid());
	driver->drawVertexPrimitiveList(red.data(), 4, first.data(), u32(first.size() / 3), EVT_STANDARD,
		scene::EPT_TRIANGLES, EIT_16BIT);
	driver->drawVertexPrimitiveList(green.data(), 4, second.data(), u32(second.size() / 3), EVT_STANDARD,
		scene::EPT_TRIANGLES, EIT_16BIT);
	EXPECT_NE(driver->getFrameIndexRing(), firstBlock);
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(at(pixels, 16, 32), 0xFFFF0000u);
	EXPECT_EQ(at(pixels, 48, 32), 0xFF00FF00u);
}

TEST_F(DrawPathTest, BuffersOfAllSixteenBitVerticesDrawWhole)
{
	// A mesh buffer of 65,535 or 65,536 vertices with 16-bit indices: an 8 x 8 grid of quads
	// over the whole target, each of its own colour, whose corners are spread through the buffer
	// so that the last quad ends on its last vertex (65,535 being a real vertex, not a restart
	// of the list). The vertices no quad uses lie outside the view in white: a quad that read one
	// of them, or lost a triangle, shows at its cell's centre. From memory, a small list comes
	// first so that the buffer starts past the ring's first vertex.
	struct SCase
	{
		u32 vertexCount;
		bool hardware;
	};
	const SCase cases[] = { { 65535, false }, { 65536, false }, { 65535, true }, { 65536, true } };
	const u32 cells = 8, quads = cells * cells, pixelsPerCell = Size / cells;
	auto colourOf = [](u32 q) { return SColor(255, 30 + q * 3, 255 - q * 2, (q * 53) % 200); };
	auto clip = [](u32 pixels) { return f32(pixels) * 2.f / Size - 1.f; };
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.vertexCount << " vertices " << (c.hardware ? "on the GPU" : "from memory"));
		scene::SMeshBuffer* mb = new scene::SMeshBuffer();
		mb->Vertices.set_used(c.vertexCount);
		for (u32 i = 0; i < c.vertexCount; ++i)
			mb->Vertices[i] = S3DVertex(3.f, 3.f, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0);
		for (u32 q = 0; q < quads; ++q)
		{
			const u32 first = u32(u64(c.vertexCount - 4) * q / (quads - 1));
			const u32 x = q % cells * pixelsPerCell, y = q / cells * pixelsPerCell;
			const f32 left = clip(x), right = clip(x + pixelsPerCell);
			const f32 top = -clip(y), bottom = -clip(y + pixelsPerCell);
			mb->Vertices[first] = S3DVertex(left, bottom, 0.5f, 0, 0, -1, colourOf(q), 0, 0);
			mb->Vertices[first + 1] = S3DVertex(left, top, 0.5f, 0, 0, -1, colourOf(q), 0, 0);
			mb->Vertices[first + 2] = S3DVertex(right, top, 0.5f, 0, 0, -1, colourOf(q), 0, 0);
			mb->Vertices[first + 3] = S3DVertex(right, bottom, 0.5f, 0, 0, -1, colourOf(q), 0, 0);
			for (u32 corner : { 0u, 1u, 2u, 0u, 2u, 3u })
				mb->Indices.push_back(u16(first + corner));
		}
		ASSERT_EQ(mb->Indices[mb->Indices.size() - 1], u16(c.vertexCount - 1));
		mb->recalculateBoundingBox();
		if (c.hardware)
			mb->setHardwareMappingHint(scene::EHM_STATIC);
		driver->removeAllHardwareBuffers();
		ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
		driver->setMaterial(solid());
		const S3DVertex away[3] = { S3DVertex(2, 2, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
			S3DVertex(2, 3, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
			S3DVertex(3, 2, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0) };
		const u16 triangle[3] = { 0, 1, 2 };
		driver->drawVertexPrimitiveList(away, 3, triangle, 1, EVT_STANDARD, scene::EPT_TRIANGLES, EIT_16BIT);
		driver->drawMeshBuffer(mb);
		ASSERT_TRUE(driver->endScene());
		EXPECT_EQ(driver->getHardwareBufferCount(), c.hardware ? 1u : 0u);
		const std::vector<u32> pixels = screenshot();
		for (u32 q = 0; q < quads; ++q)
		{
			const u32 x = q % cells * pixelsPerCell, y = q / cells * pixelsPerCell;
			// Both triangles of the quad: the lower left and the upper right of the cell.
			EXPECT_EQ(at(pixels, x + 2, y + pixelsPerCell - 3), colourOf(q).color) << "quad " << q;
			EXPECT_EQ(at(pixels, x + pixelsPerCell - 3, y + 2), colourOf(q).color) << "quad " << q;
		}
		mb->drop();
	}
}

TEST_F(DrawPathTest, PointCloudsAndIndexlessListsDrawPoints)
{
	rdkit::IDevice* kit = manager.getDevice();
	// Two vertices at pixel centres, (32, 32) and (10, 10).
	const S3DVertex points[2] = {
		S3DVertex(2 * 32.5f / Size - 1, 1 - 2 * 32.5f / Size, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(2 * 10.5f / Size - 1, 1 - 2 * 10.5f / Size, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
	};
	const u16 indices[3] = { 0, 1, 1 };
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	SMaterial material = solid();
	material.PointCloud = true;
	driver->setMaterial(material);
	driver->drawVertexPrimitiveList(points, 1, indices, 1);
	EXPECT_EQ(driver->getDrawCallState().primitiveType, rdkit::PrimitiveType::PointList);
	EXPECT_EQ(kit->getStatistics().lastDrawVertexCount, 1u) << "every vertex once, the indices unused";
	// Without indices a triangle material draws points too.
	driver->setMaterial(solid());
	driver->drawVertexPrimitiveList(points + 1, 1, nullptr, 0);
	EXPECT_EQ(driver->getDrawCallState().primitiveType, rdkit::PrimitiveType::PointList);
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(at(pixels, 32, 32), 0xFFFFFFFFu);
	EXPECT_EQ(at(pixels, 33, 32), 0xFF000000u) << "points are one pixel";
	EXPECT_EQ(at(pixels, 10, 10), 0xFFFFFFFFu);
}

TEST_F(DrawPathTest, ShaderMaterialPointsGrowToSpritesOfTheirThickness)
{
	const char* vertexSource = R"(
struct VSOut { float4 Position : SV_Position; float2 T : TEXCOORD0; };
VSOut main(float3 p : POSITION, float2 t : TEXCOORD0) { VSOut o; o.Position = float4(p, 1); o.T = t; return o; }
)";
	const char* pixelSource = "float4 main(float4 p : SV_Position) : SV_Target { return float4(1, 0, 1, 1); }";
	const s32 type = addMaterial(vertexSource, pixelSource);
	ASSERT_GE(type, 24);

	const S3DVertex centre(2 * 32.5f / Size - 1, 1 - 2 * 32.5f / Size, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0);
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	SMaterial material = solid();
	material.MaterialType = E_MATERIAL_TYPE(type);
	material.PointCloud = true;
	material.Thickness = 8;
	material.PointSizeEnable = true;
	driver->setMaterial(material);
	driver->drawVertexPrimitiveList(&centre, 1, nullptr, 0);

	// The sprite constants: size, pixel size of the 64 × 64 target, the sprite flag.
	const rdkit::SStageBindings& geometry = driver->getDrawCallState().geometry;
	EXPECT_NE(geometry.shader, nullptr);
	ASSERT_NE(geometry.constantBuffers[0], nullptr);
	struct
	{
		f32 size, pixelWidth, pixelHeight;
		u32 sprite;
	} constants = {};
	ASSERT_TRUE(manager.getDevice()->readBuffer(geometry.constantBuffers[0], &constants, sizeof(constants)));
	EXPECT_EQ(constants.size, 8.0f);
	EXPECT_EQ(constants.pixelWidth, 1.0f / 64);
	EXPECT_EQ(constants.pixelHeight, 1.0f / 64);
	EXPECT_EQ(constants.sprite, 1u);
	ASSERT_TRUE(driver->endScene());

	// Eight pixels across, centred on the point.
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(at(pixels, 32, 32), 0xFFFF00FFu);
	EXPECT_EQ(at(pixels, 35, 29), 0xFFFF00FFu);
	EXPECT_EQ(at(pixels, 38, 32), 0xFF000000u);
	EXPECT_EQ(at(pixels, 32, 26), 0xFF000000u);

	// One material, points (no indices) and then triangles: the triangles take no expansion.
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	material.PointCloud = false;
	driver->setMaterial(material);
	driver->drawVertexPrimitiveList(&centre, 1, nullptr, 0);
	EXPECT_NE(driver->getDrawCallState().geometry.shader, nullptr);
	const S3DVertex corner[3] = { S3DVertex(-1, -1, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(-1, 1, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(1, -1, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0) };
	const u16 triangle[3] = { 0, 1, 2 };
	driver->drawVertexPrimitiveList(corner, 3, triangle, 1);
	EXPECT_EQ(driver->getDrawCallState().geometry.shader, nullptr);
	ASSERT_TRUE(driver->endScene());
	EXPECT_EQ(at(screenshot(), 4, 32), 0xFFFF00FFu);
}

TEST_F(DrawPathTest, PointSpritesTakeTheSizeTheVertexShaderWrites)
{
	// A vertex shader with a PSIZE output: the sprite is that many pixels across, whatever the
	// material's Thickness.
	const char* vertexSource = R"(
struct VSOut { float4 Position : SV_Position; float2 T : TEXCOORD0; float S : PSIZE; };
VSOut main(float3 p : POSITION, float2 t : TEXCOORD0) { VSOut o; o.Position = float4(p, 1); o.T = t; o.S = 4; return o; }
)";
	const char* pixelSource = "float4 main(float4 p : SV_Position) : SV_Target { return float4(1, 0, 1, 1); }";
	const s32 type = addMaterial(vertexSource, pixelSource);
	ASSERT_GE(type, 24);

	const S3DVertex centre(2 * 32.5f / Size - 1, 1 - 2 * 32.5f / Size, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0);
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	SMaterial material = solid();
	material.MaterialType = E_MATERIAL_TYPE(type);
	material.PointCloud = true;
	material.Thickness = 16;
	driver->setMaterial(material);
	driver->drawVertexPrimitiveList(&centre, 1, nullptr, 0);
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(at(pixels, 30, 32), 0xFFFF00FFu);
	EXPECT_EQ(at(pixels, 33, 30), 0xFFFF00FFu);
	EXPECT_EQ(at(pixels, 34, 32), 0xFF000000u) << "four pixels across, not the Thickness of sixteen";
	EXPECT_EQ(at(pixels, 29, 32), 0xFF000000u);
}

TEST_F(DrawPathTest, ImageBatchesDrawEveryRectangleOnce)
{
	// A 4 × 1 image: red, green, blue, white.
	IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(4, 1));
	const u32 row[4] = { 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu };
	std::memcpy(image->lock(), row, sizeof(row));
	image->unlock();
	ITexture* texture = driver->addTexture("row", image);
	image->drop();
	ASSERT_NE(texture, nullptr);

	core::array<core::rect<s32> > rects;
	for (s32 i = 0; i < 4; ++i)
		rects.push_back(core::rect<s32>(i, 0, i + 1, 1));
	core::array<core::position2d<s32> > positions;
	positions.push_back(core::position2d<s32>(2, 2));
	positions.push_back(core::position2d<s32>(63, 2));  // the last column
	positions.push_back(core::position2d<s32>(64, 2));  // wholly outside: skipped
	core::array<s32> indices;
	indices.push_back(3);
	indices.push_back(9); // no such rectangle: skipped, the position stays
	indices.push_back(1);
	indices.push_back(2);

	const rdkit::SStatistics before = manager.getDevice()->getStatistics();
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 0, 0, 0)));
	driver->draw2DImageBatch(texture, positions, rects);
	EXPECT_EQ(manager.getDevice()->getStatistics().draws, before.draws + 1) << "one draw for all quads";
	EXPECT_EQ(manager.getDevice()->getStatistics().lastDrawVertexCount, 12u) << "two quads, six indices each";
	// The indexed form: one image per index, advancing by the width plus the kerning.
	driver->draw2DImageBatch(texture, core::position2d<s32>(10, 20), rects, indices, 2);
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(at(pixels, 2, 2), 0xFFFF0000u);
	EXPECT_EQ(at(pixels, 63, 2), 0xFF00FF00u);
	EXPECT_EQ(at(pixels, 3, 2), 0xFF000000u);
	EXPECT_EQ(at(pixels, 10, 20), 0xFFFFFFFFu);
	EXPECT_EQ(at(pixels, 13, 20), 0xFF00FF00u);
	EXPECT_EQ(at(pixels, 16, 20), 0xFF0000FFu);
	EXPECT_EQ(at(pixels, 11, 20), 0xFF000000u);
}

TEST_F(DrawPathTest, DepthComparingShadersGetComparisonSamplers)
{
	// A depth texture at 0.5 everywhere, compared with 0.3 and with 0.7.
	ITexture* shadow = driver->addRenderTargetTexture(core::dimension2d<u32>(4, 4), "shadow", ECF_D24S8);
	ASSERT_NE(shadow, nullptr);
	CRdD3D12Texture* own = dynamic_cast<CRdD3D12Texture*>(shadow);
	ASSERT_NE(own, nullptr);
	manager.getDevice()->clearDepthStencil(own->getKitTexture(), 0, true, 0.5f, false, 0);

	const char* vertexSource = "float4 main(float3 p : POSITION) : SV_Position { return float4(p, 1); }";
	const char* pixelSource = R"(
Texture2D shadowMap : register(t0);
SamplerComparisonState shadowSampler : register(s0);
float4 main(float4 p : SV_Position) : SV_Target
{
	const float reference = p.x < 32 ? 0.3 : 0.7;
	float lit = shadowMap.SampleCmp(shadowSampler, float2(0.5, 0.5), reference);
	return float4(lit, lit, lit, 1);
})";
	const s32 type = addMaterial(vertexSource, pixelSource);
	ASSERT_GE(type, 24);

	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 255, 0, 0)));
	SMaterial material = solid();
	material.MaterialType = E_MATERIAL_TYPE(type);
	material.setTexture(0, shadow);
	material.TextureLayer[0].BilinearFilter = false;
	driver->setMaterial(material);
	const S3DVertex screen[3] = { S3DVertex(-1, -1, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(-1, 3, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0),
		S3DVertex(3, -1, 0.5f, 0, 0, -1, SColor(255, 255, 255, 255), 0, 0) };
	const u16 triangle[3] = { 0, 1, 2 };
	driver->drawVertexPrimitiveList(screen, 3, triangle, 1);
	ASSERT_NE(driver->getDrawCallState().pixel.samplers[0], nullptr);
	EXPECT_EQ(driver->getDrawCallState().pixel.samplers[0]->getDesc().comparison, 1);
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(at(pixels, 10, 32), 0xFFFFFFFFu) << "0.3 <= 0.5 passes";
	EXPECT_EQ(at(pixels, 50, 32), 0xFF000000u) << "0.7 <= 0.5 fails";

	// The same layer under a material that samples plainly gets a plain sampler.
	ASSERT_TRUE(driver->beginScene(0));
	material.MaterialType = EMT_SOLID;
	driver->setMaterial(material);
	driver->setRenderStates3DMode(EVT_STANDARD, true);
	ASSERT_NE(driver->getDrawCallState().pixel.samplers[0], nullptr);
	EXPECT_EQ(driver->getDrawCallState().pixel.samplers[0]->getDesc().comparison, 0);
	ASSERT_TRUE(driver->endScene());
}

TEST_F(DrawPathTest, BlendStatesMixWithTheTarget)
{
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 255)));
	// 2-D with a translucent colour: source alpha over the target.
	driver->draw2DRectangle(SColor(128, 255, 0, 0), core::rect<s32>(0, 0, 32, 64));
	// 3-D trans_add: the source added, the target scaled by the inverse source colour.
	SMaterial material = solid();
	material.MaterialType = EMT_TRANSPARENT_ADD_COLOR;
	driver->setMaterial(material);
	const S3DVertex right[3] = { S3DVertex(0, -1, 0.5f, 0, 0, -1, SColor(255, 128, 128, 128), 0, 0),
		S3DVertex(0, 1, 0.5f, 0, 0, -1, SColor(255, 128, 128, 128), 0, 0),
		S3DVertex(1, -1, 0.5f, 0, 0, -1, SColor(255, 128, 128, 128), 0, 0) };
	const u16 triangle[3] = { 0, 1, 2 };
	driver->drawVertexPrimitiveList(right, 3, triangle, 1);
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	const u32 over = at(pixels, 10, 32), added = at(pixels, 36, 40);
	EXPECT_NEAR(int((over >> 16) & 0xFF), 128, 1);
	EXPECT_EQ((over >> 8) & 0xFF, 0u);
	EXPECT_NEAR(int(over & 0xFF), 127, 1);
	EXPECT_NEAR(int((added >> 16) & 0xFF), 128, 1);
	EXPECT_NEAR(int(added & 0xFF), 255, 1);
}

TEST_F(DrawPathTest, DrawsGoToTheCurrentTextureTargetAtItsSize)
{
	ITexture* target = driver->addRenderTargetTexture(core::dimension2d<u32>(16, 16), "target", ECF_A8R8G8B8);
	ASSERT_NE(target, nullptr);
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 0, 0, 0)));
	ASSERT_TRUE(driver->setRenderTarget(target, ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 255)));
	// The 2-D projection follows the 16 × 16 target: the right half of it.
	driver->draw2DRectangle(SColor(255, 0, 255, 0), core::rect<s32>(8, 0, 16, 16));
	ASSERT_TRUE(driver->setRenderTarget(nullptr, 0));
	driver->draw2DRectangle(SColor(255, 255, 0, 0), core::rect<s32>(0, 0, 8, 8));
	ASSERT_TRUE(driver->endScene());

	const u32* texels = static_cast<const u32*>(target->lock(ETLM_READ_ONLY));
	ASSERT_NE(texels, nullptr);
	EXPECT_EQ(texels[4 * 16 + 3], 0xFF0000FFu);
	EXPECT_EQ(texels[4 * 16 + 8], 0xFF00FF00u);
	EXPECT_EQ(texels[15 * 16 + 15], 0xFF00FF00u);
	target->unlock();
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(at(pixels, 4, 4), 0xFFFF0000u);
	EXPECT_EQ(at(pixels, 12, 4), 0xFF000000u) << "the texture target's draw stayed there";
}

TEST_F(DrawPathTest, EveryVertexTypeDrawsWithItsLayout)
{
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
	driver->setMaterial(solid());
	const u16 triangle[3] = { 0, 1, 2 };
	// Three triangles side by side, one per vertex type, each in its own colour.
	const SColor red(255, 255, 0, 0), green(255, 0, 255, 0), blue(255, 0, 0, 255);
	const S3DVertex standard[3] = { S3DVertex(-1, -1, 0.5f, 0, 0, -1, red, 0, 0),
		S3DVertex(-1, 1, 0.5f, 0, 0, -1, red, 0, 0), S3DVertex(-0.4f, -1, 0.5f, 0, 0, -1, red, 0, 0) };
	S3DVertex2TCoords twoCoords[3];
	S3DVertexTangents tangents[3];
	for (u32 i = 0; i < 3; ++i)
	{
		twoCoords[i] = S3DVertex2TCoords(standard[i].Pos + core::vector3df(0.7f, 0, 0), standard[i].Normal, green,
			core::vector2df(0, 0), core::vector2df(5, 5));
		tangents[i] = S3DVertexTangents(standard[i].Pos + core::vector3df(1.4f, 0, 0), standard[i].Normal, blue,
			core::vector2df(0, 0), core::vector3df(9, 9, 9), core::vector3df(7, 7, 7));
	}
	driver->drawVertexPrimitiveList(standard, 3, triangle, 1, EVT_STANDARD);
	driver->drawVertexPrimitiveList(twoCoords, 3, triangle, 1, EVT_2TCOORDS);
	driver->drawVertexPrimitiveList(tangents, 3, triangle, 1, EVT_TANGENTS);
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	EXPECT_EQ(at(pixels, 3, 58), 0xFFFF0000u);
	EXPECT_EQ(at(pixels, 25, 58), 0xFF00FF00u);
	EXPECT_EQ(at(pixels, 48, 58), 0xFF0000FFu);
}

TEST_F(DrawPathTest, EveryVertexTypeDrawsByBuiltInMaterialsAndEffectsWithEitherIndexSize)
{
	// A quad over the whole target in each vertex type, in 16- and 32-bit indices, from memory
	// and from the GPU's buffers, drawn by a built-in material (the vertex colour; a lightmap
	// material for two texture coordinates) and by an effect whose vertex stage reads what only
	// that type's layout holds and shows it as colour: the second coordinates, the tangent and
	// the binormal.
	const char* const pixelShader = R"(
float4 main(float4 position : SV_Position, float4 colour : COLOR) : SV_Target
{
	return colour;
}
)";
	const char* const standardShader = R"(
struct VSOut { float4 Position : SV_Position; float4 Colour : COLOR; };
VSOut main(float3 position : POSITION, float3 normal : NORMAL, float2 uv : TEXCOORD0)
{
	VSOut output;
	output.Position = float4(position, 1.0);
	output.Colour = float4(uv.x, uv.y, -normal.z * 0.6, 1.0);
	return output;
}
)";
	const char* const twoCoordsShader = R"(
struct VSOut { float4 Position : SV_Position; float4 Colour : COLOR; };
VSOut main(float3 position : POSITION, float2 uv : TEXCOORD0, float2 uv2 : TEXCOORD1)
{
	VSOut output;
	output.Position = float4(position, 1.0);
	output.Colour = float4(uv.x, uv2.x, uv2.y, 1.0);
	return output;
}
)";
	const char* const tangentsShader = R"(
struct VSOut { float4 Position : SV_Position; float4 Colour : COLOR; };
VSOut main(float3 position : POSITION, float3 tangent : TEXCOORD1, float3 binormal : TEXCOORD2)
{
	VSOut output;
	output.Position = float4(position, 1.0);
	output.Colour = float4(tangent.x, tangent.z, binormal.y, 1.0);
	return output;
}
)";
	struct SType
	{
		E_VERTEX_TYPE type;
		E_MATERIAL_TYPE builtIn;
		const char* shader;
		SColor vertexColour;
		u32 effectColour; //!< what the effect makes of the vertex values below
	};
	const SType types[] = {
		{ EVT_STANDARD, EMT_SOLID, standardShader, SColor(255, 255, 0, 0), 0xFF336699u },
		{ EVT_2TCOORDS, EMT_LIGHTMAP, twoCoordsShader, SColor(255, 0, 255, 0), 0xFF3399CCu },
		{ EVT_TANGENTS, EMT_SOLID, tangentsShader, SColor(255, 0, 0, 255), 0xFF99CC33u },
	};
	// Corners in clip space, clockwise on screen; every vertex carries the same values.
	const f32 corners[4][2] = { { -1, -1 }, { -1, 1 }, { 1, 1 }, { 1, -1 } };
	const u32 quad[6] = { 0, 1, 2, 0, 2, 3 };
	driver->setMinHardwareBufferVertexCount(0);
	for (const SType& t : types)
	{
		const s32 effect = addMaterial(t.shader, pixelShader);
		ASSERT_GE(effect, s32(EMT_ONETEXTURE_BLEND) + 1);
		for (E_INDEX_TYPE indexType : { EIT_16BIT, EIT_32BIT })
			for (bool hardware : { false, true })
				for (bool byEffect : { false, true })
				{
					SCOPED_TRACE(testing::Message() << "vertex type " << t.type << ", " << (indexType == EIT_32BIT ? 32 : 16)
						<< "-bit indices, " << (hardware ? "GPU buffers" : "memory") << ", "
						<< (byEffect ? "effect" : "built-in material"));
					scene::CDynamicMeshBuffer* mb = new scene::CDynamicMeshBuffer(t.type, indexType);
					mb->getVertexBuffer().set_used(4);
					for (u32 i = 0; i < 4; ++i)
					{
						const core::vector3df position(corners[i][0], corners[i][1], 0.5f);
						const core::vector3df normal(0, 0, -1);
						const core::vector2df uv(0.2f, 0.4f);
						void* at = static_cast<u8*>(mb->getVertexBuffer().getData()) + i * mb->getVertexBuffer().stride();
						if (t.type == EVT_STANDARD)
							*static_cast<S3DVertex*>(at) = S3DVertex(position, normal, t.vertexColour, uv);
						else if (t.type == EVT_2TCOORDS)
							*static_cast<S3DVertex2TCoords*>(at) =
								S3DVertex2TCoords(position, normal, t.vertexColour, uv, core::vector2df(0.6f, 0.8f));
						else
							*static_cast<S3DVertexTangents*>(at) = S3DVertexTangents(position, normal, t.vertexColour, uv,
								core::vector3df(0.6f, 0.1f, 0.8f), core::vector3df(0.1f, 0.2f, 0.9f));
					}
					for (u32 index : quad)
						mb->getIndexBuffer().push_back(index);
					mb->recalculateBoundingBox();
					if (hardware)
						mb->setHardwareMappingHint(scene::EHM_STATIC);
					SMaterial material = solid();
					material.MaterialType = byEffect ? E_MATERIAL_TYPE(effect) : t.builtIn;
					driver->removeAllHardwareBuffers();
					ASSERT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
					driver->setMaterial(material);
					driver->drawMeshBuffer(mb);
					ASSERT_TRUE(driver->endScene());
					EXPECT_EQ(driver->getHardwareBufferCount(), hardware ? 1u : 0u);
					const u32 expected = byEffect ? t.effectColour : t.vertexColour.color;
					const std::vector<u32> pixels = screenshot();
					EXPECT_EQ(at(pixels, 2, 61), expected);
					EXPECT_EQ(at(pixels, 61, 2), expected);
					mb->drop();
				}
	}
}

TEST_F(DrawPathTest, TwoDimensionalListsBlendAsTheirMaterialTypeSays)
{
	// Pixel coordinates; trans_vertex_alpha blends with the vertices' alpha, solid does not.
	const SColor half(128, 255, 255, 255);
	const S3DVertex left[3] = { S3DVertex(0, 64, 0, 0, 0, -1, half, 0, 0), S3DVertex(0, 0, 0, 0, 0, -1, half, 0, 0),
		S3DVertex(30, 64, 0, 0, 0, -1, half, 0, 0) };
	S3DVertex right[3];
	for (u32 i = 0; i < 3; ++i)
	{
		right[i] = left[i];
		right[i].Pos.X += 34;
	}
	const u16 triangle[3] = { 0, 1, 2 };
	ASSERT_TRUE(driver->beginScene(ECBF_COLOR, SColor(255, 0, 0, 0)));
	SMaterial material;
	material.MaterialType = EMT_TRANSPARENT_VERTEX_ALPHA;
	driver->setMaterial(material);
	driver->draw2DVertexPrimitiveList(left, 3, triangle, 1);
	driver->setMaterial(SMaterial());
	driver->draw2DVertexPrimitiveList(right, 3, triangle, 1);
	ASSERT_TRUE(driver->endScene());
	const std::vector<u32> pixels = screenshot();
	EXPECT_NEAR(int(at(pixels, 4, 60) & 0xFF), 128, 1);
	EXPECT_EQ(at(pixels, 38, 60), 0xFFFFFFFFu);
}
