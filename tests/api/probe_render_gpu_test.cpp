// Probe rendering through the whole engine layer on the engine's driver (lavapipe): a probe set
// made by the scene manager, its faces rendered by a test renderer that clears each face to a
// colour of its own, and every colour read back from its tile of the ".render" texture; the
// texture-space form writing a mesh's world positions into the ".uv" texture.
#include "EngineManagerTestSupport.h"

#include "CRyMeshSceneNode.h"
#include "CapturingLogger.h"
#include "IRyEffectManager.h"
#include "IRyRenderProbes.h"
#include "IRyProbes.h"
#include "IRyRenderer.h"
#include "IRyResourceManager.h"
#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"
#include "IRyVideoDriverExt.h"
#include "SRdTextureLockInfo.h"

#include <SMesh.h>
#include <SMeshBuffer.h>

#include <cmath>
#include <cstring>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
const u32 FaceSize = 16;

f32 halfToFloat(u16 h)
{
	const u32 exponent = (h >> 10) & 0x1F;
	const u32 mantissa = h & 0x3FF;
	const f32 sign = (h & 0x8000) ? -1.0f : 1.0f;
	if (exponent == 0)
		return sign * std::ldexp(f32(mantissa), -24);
	if (exponent == 31)
		return mantissa ? NAN : sign * INFINITY;
	return sign * std::ldexp(f32(mantissa | 0x400), int(exponent) - 25);
}

//! The colour the test renderer clears face f of probe p to, as 8-bit channels.
SColor faceColour(u32 probe, u32 face)
{
	return SColor(255, 40 * (face + 1), 100 + 100 * probe, 60);
}

//! Clears every face it is asked for to the colour of its probe and face, and keeps where the
//! active camera was looking from.
class CFaceColourRenderer : public IRyRenderer
{
public:
	CFaceColourRenderer(IVideoDriver* driver, scene::ISceneManager* scene) : Driver(driver), Scene(scene) {}
	bool render(ITexture* target) override
	{
		const u32 probe = Calls / 6;
		const u32 face = Calls % 6;
		++Calls;
		scene::ICameraSceneNode* camera = Scene->getActiveCamera();
		if (camera)
		{
			Directions.push_back((camera->getTarget() - camera->getAbsolutePosition()).normalize());
			Ups.push_back(camera->getUpVector());
			Positions.push_back(camera->getAbsolutePosition());
		}
		return target == Expected && Driver->setRenderTarget(target, u16(ECBF_COLOR | ECBF_DEPTH), faceColour(probe, face));
	}
	IVideoDriver* Driver;
	scene::ISceneManager* Scene;
	ITexture* Expected = nullptr;
	u32 Calls = 0;
	std::vector<core::vector3df> Directions, Ups, Positions;
};

class ProbeRenderGpuTest : public EngineManagerFixture
{
protected:
	void SetUp() override
	{
		EngineManagerFixture::SetUp();
		manager = createRyManager(device);
		ASSERT_NE(nullptr, manager);
		IRyResourceManager* resources = manager->getResourceManager();
		// The engine hands the files in this order: uv effect first, copy effect second.
		ASSERT_TRUE(resources->initRenderProbes(asset("UVWrite.hlsl"), asset("RenderProbesCopy.hlsl")));
		ASSERT_TRUE(resources->initEffectSphericalHarmonicsProbes(asset("Harmonics.hlsl")));
	}
	void TearDown() override
	{
		delete manager;
		EngineManagerFixture::TearDown();
	}

	//! Four 16-bit floats per texel of a level-0 lock, row by row at the lock's pitch.
	std::vector<f32> readHalves(ITexture* texture, u32 channels, u32& width, u32& height)
	{
		SRdTextureLockInfo info;
		IRyVideoDriverExt* ext = manager->getVideoDriverExt();
		SRdTextureLock* lock = ext->lockTexture(texture, ETLM_READ_ONLY, 0, &info);
		EXPECT_NE(nullptr, lock);
		if (!lock)
			return {};
		width = info.width;
		height = info.height;
		std::vector<f32> values;
		for (u32 y = 0; y < info.height; ++y)
			for (u32 x = 0; x < info.width * channels; ++x)
			{
				u16 half;
				std::memcpy(&half, static_cast<const u8*>(info.data) + size_t(y) * info.rowPitch + x * 2, 2);
				values.push_back(halfToFloat(half));
			}
		ext->unlockTexture(lock);
		return values;
	}

	IRyManager* manager = nullptr;
};
} // namespace

TEST_F(ProbeRenderGpuTest, EachFaceColourLandsInItsOwnTile)
{
	scene::ISceneManager* scene = device->getSceneManager();
	scene::ICameraSceneNode* sceneCamera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 0, -5));
	IRyProbes* probes = manager->getSceneManager()->createProbes("hall");
	ASSERT_NE(nullptr, probes);
	ASSERT_TRUE(probes->create(FaceSize, 2));
	const core::vector3df where[2] = { core::vector3df(1, 2, 3), core::vector3df(-4, 5, -6) };
	ASSERT_TRUE(probes->setProbe(0, where[0], 1.0f));
	ASSERT_TRUE(probes->setProbe(1, where[1], 1.0f));
	ITexture* renderTexture = driver->findTexture("hall.render");
	ASSERT_NE(nullptr, renderTexture);

	CFaceColourRenderer renderer(driver, scene);
	renderer.Expected = driver->findTexture("hall.face");
	ASSERT_TRUE(probes->render(&renderer, true));
	EXPECT_TRUE(probes->isRendered());
	ASSERT_EQ(12u, renderer.Calls);
	EXPECT_EQ(sceneCamera, scene->getActiveCamera()) << "the scene's camera comes back";

	// Each face looks along its axis from the probe, with its own up vector.
	const core::vector3df directions[6] = { { 1, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, { 0, -1, 0 }, { 0, 0, 1 },
		{ 0, 0, -1 } };
	const core::vector3df ups[6] = { { 0, 1, 0 }, { 0, 1, 0 }, { 0, 0, -1 }, { 0, 0, 1 }, { 0, 1, 0 }, { 0, 1, 0 } };
	ASSERT_EQ(12u, renderer.Directions.size());
	for (u32 call = 0; call < 12; ++call)
	{
		EXPECT_TRUE(renderer.Directions[call].equals(directions[call % 6])) << call;
		EXPECT_TRUE(renderer.Ups[call].equals(ups[call % 6])) << call;
		EXPECT_TRUE(renderer.Positions[call].equals(where[call / 6])) << call;
	}

	u32 width = 0, height = 0;
	const std::vector<f32> texels = readHalves(renderTexture, 4, width, height);
	ASSERT_EQ(6 * FaceSize, width);
	ASSERT_EQ(2 * FaceSize, height);
	// Every pixel of every tile, edges included, holds its face's colour.
	u32 wrong = 0;
	for (u32 y = 0; y < height; ++y)
		for (u32 x = 0; x < width; ++x)
		{
			const SColor expected = faceColour(y / FaceSize, x / FaceSize);
			const f32* texel = &texels[(size_t(y) * width + x) * 4];
			const f32 rgb[3] = { expected.getRed() / 255.0f, expected.getGreen() / 255.0f, expected.getBlue() / 255.0f };
			bool same = true;
			for (u32 c = 0; c < 3; ++c)
				same = same && std::fabs(texel[c] - rgb[c]) < 0.01f;
			if (!same && ++wrong <= 5)
				ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << texel[0] << ", " << texel[1] << ", "
							  << texel[2] << "; tile of probe " << y / FaceSize << " face " << x / FaceSize;
		}
	EXPECT_EQ(0u, wrong);
	probes->drop();
}

TEST_F(ProbeRenderGpuTest, TextureSpaceFormWritesWorldPositionsIntoTheUvAtlas)
{
	// A quad covering the whole texture space, its corners at known world positions.
	scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
	const SColor white(255, 255, 255, 255);
	buffer->Vertices.push_back(S3DVertex(0, 0, 0, 0, 0, -1, white, 0, 1));
	buffer->Vertices.push_back(S3DVertex(0, 2, 0, 0, 0, -1, white, 0, 0));
	buffer->Vertices.push_back(S3DVertex(4, 2, 0, 0, 0, -1, white, 1, 0));
	buffer->Vertices.push_back(S3DVertex(4, 0, 0, 0, 0, -1, white, 1, 1));
	for (u16 i : { 0, 1, 2, 0, 2, 3 })
		buffer->Indices.push_back(i);
	buffer->recalculateBoundingBox();
	scene::SMesh* mesh = new scene::SMesh();
	mesh->addMeshBuffer(buffer);
	mesh->recalculateBoundingBox();
	buffer->drop();
	scene::ISceneManager* scene = device->getSceneManager();
	CRyMeshSceneNode* node = new CRyMeshSceneNode(mesh, scene->getRootSceneNode(), scene, -1, core::vector3df(10, 20, 0));
	node->drop();
	mesh->drop();
	node->updateAbsolutePosition();
	// The extension makes the node one the texture-space form draws; its material has no effect,
	// so the uv effect draws it.
	ASSERT_NE(nullptr, manager->getSceneManager()->getSceneNodeExt(node));

	IRyProbes* probes = manager->getSceneManager()->createProbes("yard");
	ASSERT_NE(nullptr, probes);
	ASSERT_TRUE(probes->create(FaceSize, 1));
	ASSERT_TRUE(probes->render(nullptr, true));

	u32 width = 0, height = 0;
	const std::vector<f32> texels = readHalves(driver->findTexture("yard.uv"), 2, width, height);
	ASSERT_EQ(6 * FaceSize, width);
	ASSERT_EQ(FaceSize, height);
	// Texture space puts u along x and v down the rows: x = 10 + 4u, y = 20 + 2 (1 - v).
	for (u32 face = 0; face < 6; ++face)
		for (u32 y : { 1u, 8u, 14u })
			for (u32 x : { 1u, 8u, 14u })
			{
				const f32 u = (x + 0.5f) / FaceSize;
				const f32 v = (y + 0.5f) / FaceSize;
				const f32* texel = &texels[(size_t(y) * width + face * FaceSize + x) * 2];
				EXPECT_NEAR(10.0f + 4.0f * u, texel[0], 0.3f) << "face " << face << " at " << x << ", " << y;
				EXPECT_NEAR(20.0f + 2.0f * (1.0f - v), texel[1], 0.3f) << "face " << face << " at " << x << ", " << y;
			}
	probes->drop();
}

TEST_F(ProbeRenderGpuTest, LoadNamesTheFileThatFailed)
{
	CapturingLogger log;
	IRyRenderProbes* probes = ryMakeRenderProbes(device, manager->getVideoDriverExt(), nullptr);
	EXPECT_FALSE(probes->load(manager->getEffectManager(), asset("NoCopy.hlsl"), asset("UVWrite.hlsl")));
	EXPECT_TRUE(log.contains("CRyRenderProbes failed to load " + std::string(asset("NoCopy.hlsl").c_str())))
		<< log.all();
	EXPECT_FALSE(probes->load(manager->getEffectManager(), asset("RenderProbesCopy.hlsl"), asset("NoUV.hlsl")));
	EXPECT_TRUE(log.contains("CRyRenderProbes failed to load " + std::string(asset("NoUV.hlsl").c_str())))
		<< log.all();
	delete probes;
}
