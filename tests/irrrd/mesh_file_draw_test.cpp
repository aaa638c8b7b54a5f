// Meshes of the library's loaders drawn by the driver on lavapipe and read back: a LightWave
// surface too large for one mesh buffer of 16-bit indices draws whole, pixel for pixel as the
// same surface of fewer polygons.
#include "CRdD3D12Driver.h"
#include "DriverTestSupport.h"
#include "LwoGridWriter.h"

#include <IAnimatedMesh.h>
#include <IImage.h>
#include <IReadFile.h>
#include <ISceneManager.h>

#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
const u32 Size = 64;

class MeshFileDrawTest : public DriverFixture
{
protected:
	MeshFileDrawTest() : DriverFixture(Size) {}

	void SetUp() override
	{
		DriverFixture::SetUp();
		if (HasFatalFailure())
			return;
		scene = scene::createSceneManager(driver, fileSystem, nullptr, nullptr);
		ASSERT_NE(nullptr, scene);
	}
	void TearDown() override
	{
		if (scene)
			scene->drop();
		DriverFixture::TearDown();
	}

	//! The mesh the scene manager loads from bytes as a file called name, or null.
	scene::IMesh* load(std::vector<uint8_t> bytes, const char* name)
	{
		io::IReadFile* file = fileSystem->createMemoryReadFile(bytes.data(), s32(bytes.size()), name, false);
		scene::IAnimatedMesh* mesh = scene->getMesh(file);
		file->drop();
		return mesh ? mesh->getMesh(0) : nullptr;
	}

	//! The back buffer after one frame that draws every buffer of mesh unlit, unculled, with
	//! identity transforms (positions are clip space), as 0xAARRGGBB words.
	std::vector<u32> draw(scene::IMesh* mesh)
	{
		driver->setTransform(ETS_WORLD, core::IdentityMatrix);
		driver->setTransform(ETS_VIEW, core::IdentityMatrix);
		driver->setTransform(ETS_PROJECTION, core::IdentityMatrix);
		EXPECT_TRUE(driver->beginScene(ECBF_COLOR | ECBF_DEPTH, SColor(255, 0, 0, 0)));
		for (u32 b = 0; b < mesh->getMeshBufferCount(); ++b)
		{
			SMaterial material = mesh->getMeshBuffer(b)->getMaterial();
			material.Lighting = false;
			material.BackfaceCulling = false;
			driver->setMaterial(material);
			driver->drawMeshBuffer(mesh->getMeshBuffer(b));
		}
		EXPECT_TRUE(driver->endScene());
		std::vector<u32> pixels;
		IImage* image = driver->createScreenShot();
		if (!image)
			return pixels;
		const u32* data = static_cast<const u32*>(image->lock());
		pixels.assign(data, data + Size * Size);
		image->unlock();
		image->drop();
		return pixels;
	}

	scene::ISceneManager* scene = nullptr;
};
} // namespace

TEST_F(MeshFileDrawTest, LightWaveSurfaceOfManyBuffersDrawsLikeOneOfFewPolygons)
{
	// one surface over the same square of clip space: 800 triangles in one buffer, and 51,200
	// in three, whose last one holds the top rows
	scene::IMesh* coarse = load(lwoGridFile(20, 0.5f, 1.f, 0.5f, 0.f), "coarse.lwo");
	scene::IMesh* fine = load(lwoGridFile(160, 0.5f, 1.f, 0.5f, 0.f), "fine.lwo");
	ASSERT_NE(nullptr, coarse);
	ASSERT_NE(nullptr, fine);
	ASSERT_EQ(1u, coarse->getMeshBufferCount());
	ASSERT_EQ(3u, fine->getMeshBufferCount());

	const std::vector<u32> expected = draw(coarse);
	const std::vector<u32> pixels = draw(fine);
	ASSERT_EQ(size_t(Size) * Size, expected.size());
	ASSERT_EQ(expected.size(), pixels.size());
	// the square fills the target: the surface's colour in every corner and the middle
	const u32 orange = SColorf(1.f, 0.5f, 0.f).toSColor().color;
	for (u32 at : { 0u, Size - 1, Size * (Size - 1), Size * Size - 1, Size * Size / 2 + Size / 2 })
		EXPECT_EQ(orange, expected[at]) << "pixel " << at % Size << ", " << at / Size;
	u32 differing = 0;
	for (size_t i = 0; i < pixels.size(); ++i)
		if (pixels[i] != expected[i] && differing++ < 8)
			ADD_FAILURE() << "pixel " << i % Size << ", " << i / Size << ": " << std::hex << pixels[i] << " not "
						  << expected[i];
	EXPECT_EQ(0u, differing);
}
