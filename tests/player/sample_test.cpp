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

TEST(SampleDemoTest, DemoScenesSetupAndMeshesRead)
{
	rySetDir("");
	CRecordingPlayerEngine engine;
	SInstalledEngine installed(&engine);
	std::unique_ptr<SRyDemo> demo(new SRyDemo());
	ASSERT_EQ(ryDemoParseIni(demo.get(), (Sample + "/show.demo.ini").c_str()), 0);
	ASSERT_EQ(demo->partCount, 3);
	EXPECT_STREQ(demo->parts[0].filename, "stage.rscn");
	EXPECT_STREQ(demo->parts[1].filename, "closeup.rscn");
	EXPECT_EQ(demo->parts[1].time, 4000);
	EXPECT_EQ(demo->parts[1].shaderCount, 1);
	EXPECT_EQ(demo->parts[1].faderCount, 1);
	EXPECT_EQ(demo->parts[2].time, 10000);

	// Both scenes hold the same stage: six objects with a surface each, a shadowed volumetric
	// spot light and a point light, one emitter, and glow on.
	for (const char* name : {"stage.rscn", "closeup.rscn"})
	{
		SCOPED_TRACE(name);
		SRySceneDesc* scene = ryLoadSceneFile((Sample + "/scenes/" + name).c_str());
		ASSERT_NE(scene, nullptr) << ryGetSceneFileError();
		EXPECT_EQ(scene->objectCount, 6);
		EXPECT_EQ(scene->lightCount, 2);
		EXPECT_EQ(scene->fxEmitterCount, 1);
		EXPECT_EQ(scene->cameraCount, 1);
		for (int i = 0; i < scene->objectCount; ++i)
		{
			ASSERT_NE(scene->objectRecords[i].mesh, nullptr) << scene->objectRecords[i].name;
			EXPECT_EQ(scene->objectRecords[i].mesh->surfaceCount, 1) << scene->objectRecords[i].name;
		}
		ryFreeSceneFile(scene);
	}

	SRySetupValues setup;
	const SRyScreenMode none;
	ASSERT_EQ(ryReadSetupValues((Sample + "/ryno-setup.ini").c_str(), nullptr, &none, false, &setup), 0);
	EXPECT_EQ(setup.mode.width, 1280);
	EXPECT_EQ(setup.mode.height, 720);
	EXPECT_EQ(setup.mode.windowed, 1);

	// Every mesh loads; the blob's morph series has the blob's vertices, which the swell moves.
	irr::IrrlichtDevice* device = irr::createDevice(irr::video::EDT_NULL);
	ASSERT_NE(device, nullptr);
	auto vertices = [&](const char* name) {
		irr::scene::IAnimatedMesh* mesh = device->getSceneManager()->getMesh((Sample + "/scenes/" + name).c_str());
		irr::u32 count = 0;
		for (irr::u32 i = 0; mesh && i < mesh->getMeshBufferCount(); ++i)
			count += mesh->getMeshBuffer(i)->getVertexCount();
		return count;
	};
	for (const char* name : {"floor.x", "crate.x", "orb.x", "glass.x", "lamp.x"})
		EXPECT_GT(vertices(name), 0u) << name;
	const irr::u32 blob = vertices("blob.x");
	EXPECT_GT(blob, 0u);
	EXPECT_EQ(vertices("blob.morph1.x"), blob);
	EXPECT_EQ(vertices("blob.morph2.x"), blob);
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
	EXPECT_EQ(engine.callsStarting("fadeOut"), (std::vector<std::string>{"fadeOut 1500 0x000000"}));
	// 50 ms a frame: the frames from 50 to 9950 ms are drawn, the one at 10000 ends the demo.
	EXPECT_EQ(engine.callsStarting("sync").size(), 199u);
	rySetDir("");
}
