// Cube maps and probe sets over a video driver, texture manager and render services that
// record each call: the textures each kind makes, the order of a render, the refusals with
// their messages, textures removed only when nothing else holds them, and the position
// texture written row by row at its pitch.
#include "CRyCubeMap.h"
#include "CRyProbes.h"
#include "CapturingLogger.h"
#include "RecordingRenderSupport.h"
#include "RyFloatToHalf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace irr;

namespace
{
// Four 16-bit float channels, the format every cube map in these tests is made in.
const video::ECOLOR_FORMAT Half4 = video::ECF_A16B16G16R16F;

//! The calls from the given index on.
CallList from(const CallList& calls, size_t first)
{
	// Copies the calls from index first to the end, so a check sees only what one step recorded;
	// first must not exceed the list's size.
	return CallList(calls.begin() + std::ptrdiff_t(first), calls.end());
}

TEST(CubeMapTest, LatLongSizesFollowTheFaceSize)
{
	struct SCase
	{
		u32 Face, Width, Height;
	};
	// Face size to lat-long width and height, the height always half the width. Faces of 45 and
	// below give 2 × 1, while 46 already gives 64 × 32.
	const SCase cases[] = { { 256, 320, 160 }, { 512, 704, 352 }, { 8, 2, 1 }, { 64, 64, 32 }, { 45, 2, 1 },
		{ 46, 64, 32 }, { 1, 2, 1 }, { 2048, 2880, 1440 } };
	for (const SCase& c : cases)
	{
		SRecordingEngine engine;
		CRyCubeMap* cube = new CRyCubeMap(engine.Driver, engine.Services);
		ASSERT_TRUE(cube->create("sky", c.Face, Half4, true, true)) << c.Face;
		const core::dimension2du expected(c.Width, c.Height);
		EXPECT_EQ(expected, cube->getLatLongSize()) << c.Face;
		// Filtered with lat-long keeps only the lat-long texture, of that size.
		EXPECT_EQ((CallList{ "manual 2d sky " + sizeOf(expected) + " 20", "texture sky " + sizeOf(expected) + " 20",
					  "shared target " + std::to_string(c.Face) + "x" + std::to_string(c.Face) + " 20",
					  "target shared " + std::to_string(c.Face) + "x" + std::to_string(c.Face) + " 20" }),
			engine.Calls)
			<< c.Face;
		ASSERT_NE(nullptr, cube->getTexture());
		EXPECT_EQ(expected, cube->getTexture()->getSize());
		EXPECT_EQ(video::ETT_2D, cube->getTexture()->getType());
		cube->drop();
	}
}

TEST(CubeMapTest, EachKindMakesItsTextures)
{
	struct SCase
	{
		bool Filtered, LatLong;
		CallList Made;
		video::E_TEXTURE_TYPE Answered;
	};
	// Unfiltered: a cube render target, plus a 64 × 32 2D target when lat-long, which is then the
	// texture answered. Filtered: a manual cube through the texture manager, then its driver
	// texture.
	const SCase cases[] = {
		{ false, false, { "cube target env 64 20" }, video::ETT_CUBEMAP },
		{ false, true, { "cube target env 64 20", "target env 64x32 20" }, video::ETT_2D },
		{ true, false, { "manual cube env 64 20", "cube texture env 64 20" }, video::ETT_CUBEMAP },
	};
	for (const SCase& c : cases)
	{
		SRecordingEngine engine;
		CRyCubeMap* cube = new CRyCubeMap(engine.Driver, engine.Services);
		ASSERT_TRUE(cube->create("env", 64, Half4, c.Filtered, c.LatLong));
		CallList expected = c.Made;
		// Every kind ends by getting the shared 64 × 64 face target.
		expected.push_back("shared target 64x64 20");
		expected.push_back("target shared 64x64 20");
		EXPECT_EQ(expected, engine.Calls);
		ASSERT_NE(nullptr, cube->getTexture());
		EXPECT_EQ(c.Answered, cube->getTexture()->getType());
		EXPECT_FALSE(cube->isRendered());
		cube->drop();
	}
}

TEST(CubeMapTest, RefusalsAndTheirMessages)
{
	struct SCase
	{
		const char* What;
		bool Filtered, LatLong;
		const char* FailDriver;
		bool FailManual;
		const char* Message;
	};
	// FailDriver makes the recording driver fail the named call, and FailManual makes the texture
	// manager's manual creation fail; lat-long failures log their own message.
	const SCase cases[] = {
		{ "cube target", false, false, "cube target env", false, "failed to create cubemap texture" },
		{ "lat-long target", false, true, "target env", false, "failed to create cubemap latlong texture" },
		{ "manual cube", true, false, nullptr, true, "failed to create cubemap texture" },
		{ "manual lat-long", true, true, nullptr, true, "failed to create cubemap latlong texture" },
	};
	for (const SCase& c : cases)
	{
		SRecordingEngine engine;
		CapturingLogger log;
		if (c.FailDriver)
			engine.Driver->Fail.insert(c.FailDriver);
		engine.Textures.FailManual = c.FailManual;
		CRyCubeMap* cube = new CRyCubeMap(engine.Driver, engine.Services);
		EXPECT_FALSE(cube->create("env", 64, Half4, c.Filtered, c.LatLong)) << c.What;
		EXPECT_TRUE(log.contains(c.Message)) << c.What << "\n" << log.all();
		cube->drop();
	}

	// A face of no pixels is refused before anything is made.
	SRecordingEngine engine;
	CapturingLogger log;
	CRyCubeMap* empty = new CRyCubeMap(engine.Driver, engine.Services);
	EXPECT_FALSE(empty->create("env", 0, Half4, false, false));
	EXPECT_TRUE(engine.Calls.empty());
	EXPECT_TRUE(log.contains("failed to create cubemap texture"));
	empty->drop();
}

TEST(CubeMapTest, SecondCreateLeavesTheTexturesAlone)
{
	SRecordingEngine engine;
	CapturingLogger log;
	CRyCubeMap* cube = new CRyCubeMap(engine.Driver, engine.Services);
	ASSERT_TRUE(cube->create("env", 32, Half4, false, true));
	video::ITexture* first = cube->getTexture();
	const size_t before = engine.Calls.size();
	// A second create fails whatever name, size or kind it asks for: no call is made and the first
	// texture stays.
	EXPECT_FALSE(cube->create("other", 64, Half4, true, false));
	EXPECT_TRUE(log.contains("cubemap texture already created"));
	EXPECT_EQ(before, engine.Calls.size());
	EXPECT_EQ(first, cube->getTexture());
	cube->drop();
}

TEST(CubeMapTest, FilteredRenderCapturesFiltersAndRemovesItsTemporaries)
{
	CIdleRenderer renderer;
	{
		SRecordingEngine engine;
		CRyCubeMap* cube = new CRyCubeMap(engine.Driver, engine.Services);
		ASSERT_TRUE(cube->create("sky", 64, Half4, true, true));
		const size_t start = engine.Calls.size();
		ASSERT_TRUE(cube->render(&renderer, core::vector3df(1, 2, 3), true));
		// Shared target; temporary cube "rt" of face size; scene begun; capture from (1, 2, 3);
		// scene ended; a 64 × 32 temporary also named "rt"; conversion to lat-long; filtering into
		// "sky"; then both temporaries removed.
		EXPECT_EQ((CallList{ "shared target 64x64 20", "cube target rt 64 20", "begin",
					  "scene to cube rt shared at 1,2,3 with renderer", "end", "target rt 64x32 20",
					  "cube to latlong rt rt 1", "filter latlong sky rt 1", "remove rt", "remove rt" }),
			from(engine.Calls, start));
		EXPECT_TRUE(cube->isRendered());
		EXPECT_EQ(1.0f, cube->getPosition()[0]);
		EXPECT_EQ(3.0f, cube->getPosition()[2]);
		EXPECT_EQ(nullptr, engine.Driver->findTexture("rt"));

		// In a frame a filtered cube map is refused and stays rendered.
		CapturingLogger log;
		const size_t again = engine.Calls.size();
		// Only the shared-target call is made before the refusal.
		EXPECT_FALSE(cube->render(&renderer, core::vector3df(), false));
		EXPECT_TRUE(log.contains("CRyCubeMap::render can only render filtered cubemap when renderStandalone=true"));
		EXPECT_TRUE(cube->isRendered());
		EXPECT_EQ(CallList{ "shared target 64x64 20" }, from(engine.Calls, again));

		// Clearing a filtered map clears its texture through the services and marks it not
		// rendered.
		cube->clear();
		EXPECT_FALSE(cube->isRendered());
		EXPECT_EQ("clear texture sky", engine.Calls.back());
		cube->drop();
	}
	{
		// Without lat-long the temporary cube is filtered into the cube; a failed capture still
		// ends the scene, removes the temporary and leaves the map not rendered.
		SRecordingEngine engine;
		CRyCubeMap* cube = new CRyCubeMap(engine.Driver, engine.Services);
		ASSERT_TRUE(cube->create("env", 16, Half4, true, false));
		size_t start = engine.Calls.size();
		ASSERT_TRUE(cube->render(&renderer, core::vector3df(), true));
		// Without lat-long there is one temporary, filtered straight into the map's cube and then
		// removed.
		EXPECT_EQ((CallList{ "shared target 16x16 20", "cube target rt 16 20", "begin",
					  "scene to cube rt shared at 0,0,0 with renderer", "end", "filter cube env rt 1", "remove rt" }),
			from(engine.Calls, start));
		cube->clear();
		engine.Render.Fail.push_back("scene to cube");
		start = engine.Calls.size();
		EXPECT_FALSE(cube->render(&renderer, core::vector3df(), true));
		EXPECT_EQ((CallList{ "shared target 16x16 20", "cube target rt 16 20", "begin",
					  "scene to cube rt shared at 0,0,0 with renderer", "end", "remove rt" }),
			from(engine.Calls, start));
		EXPECT_FALSE(cube->isRendered());

		CapturingLogger log;
		engine.Render.Fail.clear();
		// beginScene and endScene failures are each logged; the map stays not rendered and no
		// temporary is left on the driver.
		engine.Ext.FailBegin = true;
		EXPECT_FALSE(cube->render(&renderer, core::vector3df(), true));
		EXPECT_TRUE(log.contains("CRyCubeMap::render: beginScene failed"));
		engine.Ext.FailBegin = false;
		engine.Ext.FailEnd = true;
		EXPECT_FALSE(cube->render(&renderer, core::vector3df(), true));
		EXPECT_TRUE(log.contains("CRyCubeMap::render: endScene failed"));
		EXPECT_FALSE(cube->isRendered());
		EXPECT_EQ(nullptr, engine.Driver->findTexture("rt"));
		cube->drop();
	}
}

TEST(CubeMapTest, UnfilteredRenderInAFrameAndStandalone)
{
	CIdleRenderer renderer;
	SRecordingEngine engine;
	CRyCubeMap* cube = new CRyCubeMap(engine.Driver, engine.Services);
	ASSERT_TRUE(cube->create("env", 32, Half4, false, true));
	size_t start = engine.Calls.size();
	// In a frame there is no begin or end: the capture goes straight into the map's cube, then
	// into its lat-long target.
	ASSERT_TRUE(cube->render(&renderer, core::vector3df(4, 5, 6), false));
	EXPECT_EQ((CallList{ "shared target 32x32 20", "scene to cube env shared at 4,5,6 with renderer",
				  "cube to latlong env env 0" }),
		from(engine.Calls, start));
	EXPECT_TRUE(cube->isRendered());

	start = engine.Calls.size();
	// Standalone wraps the same two steps in a begin and an end.
	ASSERT_TRUE(cube->render(&renderer, core::vector3df(4, 5, 6), true));
	EXPECT_EQ((CallList{ "shared target 32x32 20", "begin", "scene to cube env shared at 4,5,6 with renderer",
				  "cube to latlong env env 0", "end" }),
		from(engine.Calls, start));

	// Clearing: the cube through the services, the lat-long target to opaque black, then back
	// to the frame buffer without clearing.
	start = engine.Calls.size();
	cube->clear();
	EXPECT_EQ((CallList{ "clear cube env", "set target env clear 1 colour 4278190080 depth 1.000000 stencil 0",
				  "set target 0 clear 0 colour 4278190080 depth 1.000000 stencil 0" }),
		from(engine.Calls, start));
	EXPECT_FALSE(cube->isRendered());

	// A failing conversion fails the render but still ends the scene it began.
	engine.Render.Fail.push_back("cube to latlong");
	start = engine.Calls.size();
	EXPECT_FALSE(cube->render(&renderer, core::vector3df(), true));
	EXPECT_EQ("end", engine.Calls.back());
	EXPECT_FALSE(cube->isRendered());
	cube->drop();
}

TEST(CubeMapTest, TexturesAreRemovedOnlyWhenNothingElseHoldsThem)
{
	SRecordingEngine engine;
	CapturingLogger log;
	CRyCubeMap* held = new CRyCubeMap(engine.Driver, engine.Services);
	ASSERT_TRUE(held->create("held", 16, Half4, false, true));
	// A material still holds the lat-long texture; the cube is the map's alone.
	video::ITexture* latLong = held->getTexture();
	latLong->grab();
	held->drop();
	// The count of 2 includes the test's extra grab.
	EXPECT_TRUE(log.contains("Cannot remove texture of cubemap latlong still references 2 on it!"));
	EXPECT_FALSE(log.contains("Cannot remove texture of cubemap still references"));
	// The cube went; the shared face target and the held lat-long stay.
	EXPECT_EQ(2u, engine.Driver->getTextureCount());
	EXPECT_EQ(1, std::count(engine.Calls.begin(), engine.Calls.end(), "remove held"));
	EXPECT_EQ(latLong, engine.Driver->findTexture("held"));
	latLong->drop();

	CRyCubeMap* unheld = new CRyCubeMap(engine.Driver, engine.Services);
	// The same with a filtered map, whose cube texture is now the held one.
	ASSERT_TRUE(unheld->create("unheld", 16, Half4, true, false));
	unheld->getTexture()->grab();
	video::ITexture* cube = unheld->getTexture();
	unheld->drop();
	EXPECT_TRUE(log.contains("Cannot remove texture of cubemap still references 2 on it!"));
	cube->drop();
}

class ProbesTest : public ::testing::Test
{
protected:
	// Each test gets a set named "room" on a fresh recording engine; TearDown drops it only if
	// SetUp made it.
	void SetUp() override { Probes = new CRyProbes("room", Engine.Driver, Engine.Services); }
	void TearDown() override
	{
		if (Probes)
			Probes->drop();
	}
	SRecordingEngine Engine;
	CRyProbes* Probes = nullptr;
};

TEST_F(ProbesTest, FiveTexturesOfTheSetsSizes)
{
	// The flag is on so the test can see create turn it off while making the set and restore it
	// afterwards.
	Engine.Driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
	ASSERT_TRUE(Probes->create(32, 4));
	// Face 32 × 32; uv and render 6 * 32 = 192 by 32 * 4 = 128; 9 × 4 spherical-harmonic texels;
	// and 1 × 4 positions as a plain texture.
	EXPECT_EQ((CallList{ "target room.face 32x32 20", "target room.uv 192x128 19", "target room.render 192x128 20",
				  "target room.sh 9x4 20", "texture room.pos 1x4 20" }),
		Engine.Calls);
	// Made without mip maps; the driver's flag is back afterwards.
	EXPECT_EQ(std::vector<bool>(5, false), Engine.Driver->MipMapsAtCreation);
	EXPECT_TRUE(Engine.Driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS));
	// One position and one radius per probe.
	EXPECT_EQ(4u, Probes->getPositions().size());
	EXPECT_EQ(4u, Probes->getRadii().size());
	EXPECT_FALSE(Probes->getPosTexture()->isRenderTarget());
	EXPECT_TRUE(Probes->isValid());

	// Re-creating releases the old set first.
	Engine.Calls.clear();
	ASSERT_TRUE(Probes->create(8, 2));
	EXPECT_EQ((CallList{ "remove room.face", "remove room.uv", "remove room.render", "remove room.sh",
				  "remove room.pos", "target room.face 8x8 20", "target room.uv 48x16 19",
				  "target room.render 48x16 20", "target room.sh 9x2 20", "texture room.pos 1x2 20" }),
		Engine.Calls);
}

TEST_F(ProbesTest, RefusedSetsMakeNothing)
{
	struct SCase
	{
		u32 Face, Count;
		u32 MaxWidth, MaxHeight;
	};
	// Zero face, zero count, products that wrap 32 bits, and sizes one step too large: face 64
	// with 2 probes needs 384 wide against 383, and with 9 probes 576 high against 512.
	const SCase cases[] = {
		{ 0, 4, 16384, 16384 },
		{ 32, 0, 16384, 16384 },
		// 6 x face wraps 32 bits to 2.
		{ 0x2AAAAAABu, 1, 0xFFFFFFFFu, 0xFFFFFFFFu },
		// face x count wraps 32 bits to 65536.
		{ 65536, 65537, 0xFFFFFFFFu, 0xFFFFFFFFu },
		// Wider or higher than the device's largest texture.
		{ 64, 2, 383, 16384 },
		{ 64, 9, 16384, 512 },
	};
	for (const SCase& c : cases)
	{
		CapturingLogger log;
		Engine.Calls.clear();
		Engine.Driver->MaxSize = core::dimension2du(c.MaxWidth, c.MaxHeight);
		EXPECT_FALSE(Probes->create(c.Face, c.Count)) << c.Face << " " << c.Count;
		// A refusal makes no call at all and logs the same message every time.
		EXPECT_TRUE(Engine.Calls.empty()) << c.Face << " " << c.Count;
		EXPECT_TRUE(log.contains("do not fit the device")) << log.all();
	}
	// The largest set that fits is made.
	Engine.Driver->MaxSize = core::dimension2du(384, 512);
	// 6 * 64 = 384 wide and 64 * 8 = 512 high equal the limits exactly and are accepted.
	EXPECT_TRUE(Probes->create(64, 8));
}

TEST_F(ProbesTest, NamesInUseAndFailedTexturesAreReported)
{
	ASSERT_TRUE(Probes->create(16, 2));
	{
		CapturingLogger log;
		CRyProbes* second = new CRyProbes("room", Engine.Driver, Engine.Services);
		// The driver already has room.face, so a second set of the same name is refused.
		EXPECT_FALSE(second->create(16, 2));
		EXPECT_TRUE(log.contains("Error, probe texture 'room.face' already exists")) << log.all();
		second->drop();
	}
	struct SCase
	{
		const char* Fail;
		const char* Message;
	};
	// Each of the five creations fails in turn; the face failure has its own wording, and the
	// others name the texture.
	const SCase cases[] = { { "target hall.face", "failed to create probes texture face" },
		{ "target hall.uv", "failed to create probe texture hall.uv" },
		{ "target hall.render", "failed to create probe texture hall.render" },
		{ "target hall.sh", "failed to create probe texture hall.sh" },
		{ "texture hall.pos", "failed to create probe texture hall.pos" } };
	for (const SCase& c : cases)
	{
		SRecordingEngine engine;
		engine.Driver->Fail.insert(c.Fail);
		engine.Driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
		CapturingLogger log;
		CRyProbes* hall = new CRyProbes("hall", engine.Driver, engine.Services);
		EXPECT_FALSE(hall->create(16, 2)) << c.Fail;
		EXPECT_TRUE(log.contains(c.Message)) << c.Fail << "\n" << log.all();
		// The mip-map flag is restored even when creation fails.
		EXPECT_TRUE(engine.Driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS));
		// Without its textures the set does not render.
		EXPECT_FALSE(hall->render(nullptr, false));
		hall->drop();
	}
}

TEST_F(ProbesTest, SetProbeChecksTheIndex)
{
	ASSERT_TRUE(Probes->create(16, 3));
	CapturingLogger log;
	// Valid indices run from 0 to count - 1, so 3 is refused with a message for a set of 3.
	EXPECT_FALSE(Probes->setProbe(3, core::vector3df(1, 2, 3), 4.0f));
	EXPECT_TRUE(log.contains("invalid probe idx(3) > num probes (3)"));
	EXPECT_TRUE(Probes->setProbe(2, core::vector3df(1, 2, 3), 4.0f));
	EXPECT_EQ(core::vector3df(1, 2, 3), Probes->getPositions()[2]);
	EXPECT_EQ(4.0f, Probes->getRadii()[2]);
}

TEST_F(ProbesTest, RenderOrderAndThePositionTextureRowByRow)
{
	ASSERT_TRUE(Probes->create(16, 3));
	const core::vector3df where[3] = { { 1.5f, -2.0f, 3.25f }, { 100.0f, 0.0f, -0.5f }, { -7.0f, 8.0f, 9.0f } };
	const f32 radii[3] = { 0.5f, 10.0f, 2.0f };
	for (u32 i = 0; i < 3; ++i)
		ASSERT_TRUE(Probes->setProbe(i, where[i], radii[i]));

	CIdleRenderer renderer;
	Engine.Calls.clear();
	ASSERT_TRUE(Probes->render(&renderer, true));
	const std::string black = " clear 1 colour 4278190080 depth 1.000000 stencil 0";
	// Begin; render and spherical-harmonic targets cleared to black; back to the frame buffer
	// without clearing; capture from the faces into render; spherical harmonics from render; uv
	// pass from the faces; end.
	EXPECT_EQ((CallList{ "begin", "set target room.render" + black, "set target room.sh" + black,
				  "set target 0 clear 0 colour 4278190080 depth 1.000000 stencil 0",
				  "probes room.render room.face with renderer", "sh room.sh room.render",
				  "probes uv room.uv room.face", "end" }),
		Engine.Calls);
	// The render services were handed the set's own positions array.
	EXPECT_EQ(&Probes->getPositions(), Engine.Render.LastProbes);
	EXPECT_TRUE(Probes->isRendered());

	// Each probe's four halves start its own row; the rest of each row is not written.
	CRecordingTexture* pos = Engine.Driver->recording("room.pos");
	ASSERT_NE(nullptr, pos);
	// The positions are written once per render: one write-only lock of level 0, then one unlock.
	EXPECT_EQ(std::vector<std::string>{ std::to_string(int(video::ETLM_WRITE_ONLY)) + " level 0" }, pos->Locks);
	EXPECT_EQ(1, pos->Unlocks);
	const u32 pitch = pos->getPitch();
	// The pitch is 8 bytes of texel plus the recording's padding; the padding bytes keep the
	// recording's 0xCD fill.
	ASSERT_EQ(8u + RecordingPitchPadding, pitch);
	for (u32 p = 0; p < 3; ++p)
	{
		u16 texel[4];
		std::memcpy(texel, pos->Bytes.data() + p * pitch, sizeof(texel));
		EXPECT_EQ(ryFloatToHalf(where[p].X), texel[0]) << p;
		EXPECT_EQ(ryFloatToHalf(where[p].Y), texel[1]) << p;
		EXPECT_EQ(ryFloatToHalf(where[p].Z), texel[2]) << p;
		EXPECT_EQ(ryFloatToHalf(radii[p]), texel[3]) << p;
		for (u32 b = 8; b < pitch; ++b)
			EXPECT_EQ(0xCD, pos->Bytes[p * pitch + b]) << p << " " << b;
	}

	// Moving a probe marks the set not rendered until the next render.
	ASSERT_TRUE(Probes->setProbe(1, core::vector3df(), 1.0f));
	EXPECT_FALSE(Probes->isRendered());
}

TEST_F(ProbesTest, RenderWithoutRendererRefreshesUvAndPositions)
{
	ASSERT_TRUE(Probes->create(16, 2));
	ASSERT_TRUE(Probes->setProbe(1, core::vector3df(2, 4, 8), 16.0f));
	Engine.Calls.clear();
	// Without a renderer and outside a standalone render, there is no begin or end and no capture
	// or spherical-harmonic pass; the targets are still cleared.
	ASSERT_TRUE(Probes->render(nullptr, false));
	const std::string black = " clear 1 colour 4278190080 depth 1.000000 stencil 0";
	EXPECT_EQ((CallList{ "set target room.render" + black, "set target room.sh" + black,
				  "set target 0 clear 0 colour 4278190080 depth 1.000000 stencil 0", "probes uv room.uv room.face" }),
		Engine.Calls);
	CRecordingTexture* pos = Engine.Driver->recording("room.pos");
	u16 texel[4];
	// Probe 1's row starts one pitch in: z 8 and radius 16.
	std::memcpy(texel, pos->Bytes.data() + pos->getPitch(), sizeof(texel));
	EXPECT_EQ(ryFloatToHalf(8.0f), texel[2]);
	EXPECT_EQ(ryFloatToHalf(16.0f), texel[3]);

	// A lock that fails is logged and the render still counts.
	CapturingLogger log;
	// A failing lock is logged and does not fail the render.
	pos->FailLock = true;
	EXPECT_TRUE(Probes->render(nullptr, false));
	EXPECT_TRUE(log.contains("failed to lock Probes Texture pos"));
	EXPECT_TRUE(Probes->isRendered());
}

TEST_F(ProbesTest, FailedStepsFailTheRenderAndEndTheScene)
{
	ASSERT_TRUE(Probes->create(16, 2));
	CIdleRenderer renderer;
	// The capture, spherical-harmonic and uv passes fail in turn; each failure still ends the
	// scene, leaves the set not rendered and never locks the positions.
	for (const char* step : { "probes room", "sh", "probes uv" })
	{
		Engine.Calls.clear();
		Engine.Render.Fail = { step };
		EXPECT_FALSE(Probes->render(&renderer, true)) << step;
		EXPECT_EQ("end", Engine.Calls.back()) << step;
		EXPECT_FALSE(Probes->isRendered()) << step;
		EXPECT_TRUE(Engine.Driver->recording("room.pos")->Locks.empty()) << step;
	}
	Engine.Render.Fail.clear();
	Engine.Ext.FailBegin = true;
	Engine.Calls.clear();
	EXPECT_FALSE(Probes->render(&renderer, true));
	// When beginScene fails, nothing after it runs, not even end.
	EXPECT_EQ(CallList{ "begin" }, Engine.Calls);
}

TEST_F(ProbesTest, ReleaseRemovesOnlyTexturesNothingElseHolds)
{
	ASSERT_TRUE(Probes->create(16, 2));
	video::ITexture* uv = Probes->getUVTexture();
	video::ITexture* pos = Probes->getPosTexture();
	uv->grab();
	pos->grab();
	CapturingLogger log;
	Engine.Calls.clear();
	Probes->release();
	// Only the three textures nothing else holds are removed; uv and pos each get a warning that
	// quotes the count of 2.
	EXPECT_EQ((CallList{ "remove room.face", "remove room.render", "remove room.sh" }), Engine.Calls);
	EXPECT_TRUE(log.contains("Warning, cannot remove texture uv of probes: still 2 references on it!"));
	EXPECT_TRUE(log.contains("Warning, Cannot remove texture pos of probes: still 2 references on it!"));
	// The set forgets the held textures, but they stay on the driver under their names.
	EXPECT_EQ(nullptr, Probes->getUVTexture());
	EXPECT_EQ(uv, Engine.Driver->findTexture("room.uv"));
	// A set of the same name cannot be made while they are held.
	EXPECT_FALSE(Probes->create(16, 2));
	EXPECT_TRUE(log.contains("Error, probe texture 'room.uv' already exists"));
	uv->drop();
	pos->drop();
}
}
