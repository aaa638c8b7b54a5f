// The sample demo's files read by the readers that play them.
#include "PlayerTestSupport.h"
#include "RecordingPlayerEngine.h"
#include "RyDemo.h"
#include "RyFileSystem.h"
#include "RySceneDesc.h"
#include "RySetupFile.h"

#include <IAnimatedMesh.h>
#include <ISceneManager.h>
#include <irrlicht.h>

#include <gtest/gtest.h>

#include <memory>

namespace
{
const std::string Sample = RYNO_SAMPLE_SOURCE;
}

TEST(SampleDemoTest, DemoSceneSetupAndMeshRead)
{
	rySetDir("");
	CRecordingPlayerEngine engine;
	SInstalledEngine installed(&engine);
	std::unique_ptr<SRyDemo> demo(new SRyDemo());
	ASSERT_EQ(ryDemoParseIni(demo.get(), (Sample + "/show.demo.ini").c_str()), 0);
	ASSERT_EQ(demo->partCount, 3);
	EXPECT_STREQ(demo->parts[0].filename, "spin.rscn");
	EXPECT_EQ(demo->parts[0].shaderCount, 1);
	EXPECT_EQ(demo->parts[1].faderCount, 1);
	EXPECT_EQ(demo->parts[2].time, 4000);

	SRySceneDesc* scene = ryLoadSceneFile((Sample + "/scenes/spin.rscn").c_str());
	ASSERT_NE(scene, nullptr) << ryGetSceneFileError();
	ryFreeSceneFile(scene);

	SRySetupValues setup;
	const SRyScreenMode none;
	ASSERT_EQ(ryReadSetupValues((Sample + "/ryno-setup.ini").c_str(), nullptr, &none, false, &setup), 0);
	EXPECT_EQ(setup.mode.width, 320);
	EXPECT_EQ(setup.mode.height, 240);
	EXPECT_EQ(setup.mode.windowed, 1);

	irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	irr::scene::IAnimatedMesh* mesh = device->getSceneManager()->getMesh((Sample + "/scenes/cube.x").c_str());
	ASSERT_NE(mesh, nullptr);
	ASSERT_GE(mesh->getMeshBufferCount(), 1u);
	irr::u32 vertices = 0;
	for (irr::u32 i = 0; i < mesh->getMeshBufferCount(); ++i)
		vertices += mesh->getMeshBuffer(i)->getVertexCount();
	EXPECT_EQ(vertices, 24u);
	EXPECT_FLOAT_EQ(mesh->getBoundingBox().MaxEdge.X, 1.0f);
	device->drop();
}

TEST(SampleDemoTest, PlayedInRealTimeTheOutroFadesToTheEnd)
{
	// Played in a window the demo's time is the music's position: the outro must run its fade and
	// end with the tone, not at the first frame after the switch.
	rySetDir("");
	CRecordingPlayerEngine engine;
	SInstalledEngine installed(&engine);
	engine.onRun = [&](int frame) {
		engine.now = frame * 50;
		engine.musicPositions[1] = engine.now;
	};
	engine.recordAnimate = false;
	ASSERT_EQ(ryPlayDemo((Sample + "/show.demo.ini").c_str(), -1), 0);
	EXPECT_EQ(engine.callsStarting("fadeOut"), (std::vector<std::string>{"fadeOut 1000 0x000000"}));
	// 50 ms a frame: the frames from 50 to 3950 ms are drawn, the one at 4000 ends the demo.
	EXPECT_EQ(engine.callsStarting("sync").size(), 79u);
	rySetDir("");
}
