// 2,000 engine mesh nodes of three materials (solid, transparent, solid), each with its node
// extension, registered and drawn per frame on the null device, beside the library's own mesh
// node over the same meshes in the same run. The engine node classifies every material against
// its extension's effect as well, and may cost at most twice the library's node.
#include "CRyMeshSceneNode.h"
#include "CRySceneManager.h"
#include "TestNullDriver.h"
#include "BenchBars.h"

#include <IMaterialRenderer.h>
#include <SMesh.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace irr;

namespace
{
const u32 NodeCount = 2000;
const u32 Frames = 20;
const double Bar = benchbars::atMost(2.0);

//! Counts buffer draws, so that both kinds of node are seen to draw the same.
class CCountingDriver : public TestNullDriver
{
public:
	using TestNullDriver::TestNullDriver;
	void drawMeshBuffer(const scene::IMeshBuffer* buffer) override
	{
		++Draws;
		TestNullDriver::drawMeshBuffer(buffer);
	}
	u32 Draws = 0;
};

struct STransparentRenderer : public video::IMaterialRenderer
{
	bool isTransparent() const override { return true; }
};

scene::SMesh* makeMesh(s32 transparentType)
{
	scene::SMesh* mesh = new scene::SMesh();
	const s32 types[3] = {video::EMT_SOLID, transparentType, video::EMT_SOLID};
	for (s32 type : types)
	{
		scene::SMeshBuffer* buffer = new scene::SMeshBuffer();
		for (u32 i = 0; i < 3; ++i)
		{
			buffer->Vertices.push_back(video::S3DVertex(f32(i & 1), f32(i >> 1), 0, 0, 0, -1, video::SColor(255, 255, 255, 255), 0, 0));
			buffer->Indices.push_back(u16(i));
		}
		buffer->Material.MaterialType = video::E_MATERIAL_TYPE(type);
		buffer->recalculateBoundingBox();
		mesh->addMeshBuffer(buffer);
		buffer->drop();
	}
	mesh->recalculateBoundingBox();
	return mesh;
}

//! Best of five runs of Frames frames, in seconds per frame.
template <class TFrame>
double bestFrame(TFrame frame)
{
	double best = 1e9;
	for (int run = 0; run < 5; ++run)
	{
		const auto start = std::chrono::steady_clock::now();
		for (u32 f = 0; f < Frames; ++f)
			frame();
		const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / Frames;
		best = std::min(best, seconds);
	}
	return best;
}
} // namespace

TEST(MeshNodeBench, EngineNodesBesideTheLibraryNode)
{
	SIrrlichtCreationParameters params;
	params.LoggingLevel = ELL_NONE;
	CIrrDeviceNull* device = createDeviceNull(params);
	ASSERT_NE(nullptr, device);
	CCountingDriver* driver = new CCountingDriver(device->getFileSystem(), core::dimension2du(64, 64));
	ASSERT_TRUE(device->setExternalVideoDriver(driver));
	while (driver->getMaterialRendererCount() <= u32(video::EMT_ONETEXTURE_BLEND))
	{
		video::IMaterialRenderer* plain = new video::IMaterialRenderer();
		driver->addMaterialRenderer(plain);
		plain->drop();
	}
	STransparentRenderer* renderer = new STransparentRenderer();
	const s32 transparentType = driver->addMaterialRenderer(renderer);
	renderer->drop();
	scene::ISceneManager* smgr = device->getSceneManager();
	smgr->addCameraSceneNode(nullptr, core::vector3df(0, 0, -50), core::vector3df(0, 0, 0));
	CRySceneManager engine(device, nullptr);

	// Ten meshes shared by the nodes of both kinds.
	scene::SMesh* meshes[10];
	for (scene::SMesh*& mesh : meshes)
		mesh = makeMesh(transparentType);
	scene::ISceneNode* engineRoot = smgr->addEmptySceneNode();
	scene::ISceneNode* libraryRoot = smgr->addEmptySceneNode();
	for (u32 i = 0; i < NodeCount; ++i)
	{
		scene::IMesh* mesh = meshes[i % 10];
		const core::vector3df position(f32(i % 40) - 20.f, f32(i / 40) * 0.5f - 12.f, 0.f);
		CRyMeshSceneNode* node = new CRyMeshSceneNode(mesh, engineRoot, smgr, -1, position);
		node->drop();
		engine.getSceneNodeExt(node);
		smgr->addMeshSceneNode(mesh, libraryRoot, -1, position);
	}
	for (scene::SMesh* mesh : meshes)
		mesh->drop();

	engineRoot->setVisible(true);
	libraryRoot->setVisible(false);
	driver->Draws = 0;
	smgr->drawAll();
	const u32 engineDraws = driver->Draws;
	const double engineFrame = bestFrame([&] { smgr->drawAll(); });
	engineRoot->setVisible(false);
	libraryRoot->setVisible(true);
	driver->Draws = 0;
	smgr->drawAll();
	const u32 libraryDraws = driver->Draws;
	const double libraryFrame = bestFrame([&] { smgr->drawAll(); });
	// Every buffer of every node drew once per frame, with either kind of node.
	EXPECT_EQ(NodeCount * 3, engineDraws);
	EXPECT_EQ(NodeCount * 3, libraryDraws);
	const double ratio = engineFrame / libraryFrame;
	std::printf("mesh nodes: %u engine nodes %.3f ms per frame, library nodes %.3f ms: ratio %.2f (bar %.2f)\n",
		NodeCount, engineFrame * 1e3, libraryFrame * 1e3, ratio, Bar);
	EXPECT_LE(ratio, Bar);
	device->drop();
}
