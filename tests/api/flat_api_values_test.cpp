// Value tables of the flat C API that need no running engine: colours, text state, camera
// values and object measures on the engine library's null device (an animated file's from its
// load on), joystick 0 from the receiver's
// snapshot, compile flags, the vertex-count warning, and every family's answer to bad IDs while
// the engine is down.
#include "CRySceneManager.h"
#include "IRyMorphMeshSceneNode.h"
#include "MyEventReceiver.h"
#include "RigidAndSkinnedXFile.h"
#include "RyCameraCommands.h"
#include "RyCameraEffectApi.h"
#include "RyCubeMapApi.h"
#include "RyEffectApi.h"
#include "RyEffectMacros.h"
#include "RyEngineContext.h"
#include "RyFadeApi.h"
#include "RyIdTable.h"
#include "RyImageApi.h"
#include "RyJoystickApi.h"
#include "RyLog.h"
#include "RyObjectApi.h"
#include "RyTextApi.h"
#include "RyTimer.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace irr;

namespace
{
std::string lastError(int* code = nullptr)
{
	const char* text = ryGetLastError(code);
	return text ? text : "";
}

class QuietLog : public ::testing::Test
{
protected:
	void SetUp() override
	{
		rySetLogLevel(RY_LOG_NONE);
		ryDisableErrorBoxes();
		ryClearLastError();
	}
};

TEST(ColourValues, PackedComponentsKeepTheirLowBits)
{
	const struct
	{
		int r, g, b;
		u32 expected;
	} whole[] = {
		{ 300, 2, 3, 0x2C0203 },
		{ 255, 255, 255, 0xFFFFFF },
		{ -1, 0, 256, 0xFF0000 },
		{ 0x12, 0x34, 0x56, 0x123456 },
	};
	for (const auto& c : whole)
		EXPECT_EQ(c.expected, ryRGB(c.r, c.g, c.b)) << c.r << " " << c.g << " " << c.b;

	const struct
	{
		float r, g, b;
		u32 expected;
	} fractions[] = {
		{ 1.f, 0.5f, 0.f, 0xFF7F00 }, // 127.5 truncates to 127
		{ 0.999f, 0.004f, 0.0039f, 0xFE0100 },
		// -127.5 truncates toward zero to -127, low byte 0x81; 510 keeps 0xFE; a value past the
		// int range gives nothing.
		{ -0.5f, 2.f, 1e30f, 0x81FE00 },
	};
	for (const auto& c : fractions)
		EXPECT_EQ(c.expected, ryRGBf(c.r, c.g, c.b)) << c.r << " " << c.g << " " << c.b;
}

TEST(ColourValues, TextStateIsClampedAndMaskedAndDrawingColoursStayIn32Bits)
{
	const struct
	{
		int alpha, stored;
	} alphas[] = { { -5, 0 }, { 300, 255 }, { 0, 0 }, { 255, 255 }, { 128, 128 } };
	for (const auto& c : alphas)
	{
		rySetTextAlpha(c.alpha);
		EXPECT_EQ(c.stored, ryTextAlpha()) << c.alpha;
	}
	rySetTextColor(0xAB123456);
	EXPECT_EQ(0x123456u, ryTextColor());

	EXPECT_EQ(0x80FFFFFFu, ryDrawingColor(128, 0xFFFFFF));
	// Ink alpha is stored unclamped; the shift happens in u32, so 300 keeps its low byte (0x2C)
	// and -1 fills the top byte, without undefined signed shifts.
	EXPECT_EQ(0x2C000001u, ryDrawingColor(300, 1));
	EXPECT_EQ(0xFF000001u, ryDrawingColor(-1, 1));
	ryInkAlpha(300);
	EXPECT_EQ(300, ryInkAlphaValue());
	ryInkAlpha(255);
	rySetTextAlpha(255);
	rySetTextColor(0xFFFFFF);
}

TEST(ColourValues, TextIsCutAt511CharactersAndFormatsArgumentsNotTheText)
{
	const std::string longText(700, 'x');
	EXPECT_EQ(0, ryTextWidth("%s", longText.c_str())) << "no font without an engine";
	EXPECT_EQ(std::string(511, 'x'), ryGetTextBuffer());
	// A script's text is an argument: its '%' signs are printed, never read as conversions.
	ryTextHeight("%s", "100%s %d");
	EXPECT_STREQ("100%s %d", ryGetTextBuffer());
	EXPECT_EQ(nullptr, ryTextFont());
}

class NullDeviceCamera : public QuietLog
{
protected:
	void SetUp() override
	{
		QuietLog::SetUp();
		device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, device);
		SRyEngineContext* context = ryGetEngineContext();
		context->device = device;
		context->sceneManager = device->getSceneManager();
		context->gui = device->getGUIEnvironment();
		context->camera = device->getSceneManager()->addCameraSceneNode();
	}
	void TearDown() override
	{
		ryStopFade();
		std::memset(ryGetEngineContext(), 0, sizeof(SRyEngineContext));
		device->drop();
	}
	IrrlichtDevice* device = nullptr;
};

TEST_F(NullDeviceCamera, FieldOfViewFromTheHorizontalAngle)
{
	SRyEngineContext* context = ryGetEngineContext();
	context->width = 1280;
	context->height = 720;
	rySetCameraFOV(90.f);
	EXPECT_NEAR(2.0 * std::atan(0.5625), context->camera->getFOV(), 1e-6);
	context->width = 720;
	context->height = 720;
	rySetCameraFOV(60.f);
	EXPECT_NEAR(60.0 * core::DEGTORAD64, context->camera->getFOV(), 1e-6);
	const f32 before = context->camera->getFOV();
	context->width = 0;
	rySetCameraFOV(120.f);
	EXPECT_EQ(before, context->camera->getFOV()) << "no size, no change";
}

TEST_F(NullDeviceCamera, AnglesFromTheLookDirection)
{
	scene::ICameraSceneNode* camera = ryGetEngineContext()->camera;
	const struct
	{
		core::vector3df target;
		f32 pitch, heading;
	} cases[] = {
		{ { 0, 0, 10 }, 0.f, 0.f },
		{ { 10, 0, 0 }, 0.f, 90.f },
		{ { -10, 0, 0 }, 0.f, 270.f },
		{ { 0, 0, -10 }, 0.f, 180.f },
		{ { 0, -10, 10 }, 45.f, 0.f },  // looking down
		{ { 0, 10, 10 }, 315.f, 0.f },  // looking up: -45 wrapped
	};
	for (const auto& c : cases)
	{
		camera->setPosition(core::vector3df(0, 0, 0));
		camera->updateAbsolutePosition();
		camera->setTarget(c.target);
		f32 pitch = -1, heading = -1, bank = -1;
		ryGetCameraAngles(&pitch, &heading, &bank);
		EXPECT_NEAR(c.pitch, pitch, 1e-3) << c.target.X << " " << c.target.Y << " " << c.target.Z;
		EXPECT_NEAR(c.heading, heading, 1e-3) << c.target.X << " " << c.target.Y << " " << c.target.Z;
		EXPECT_EQ(0.f, bank);
	}
}

TEST_F(NullDeviceCamera, FadesReplaceEachOtherAndStop)
{
	ryFadeOut(1000, 0xFF000000);
	gui::IGUIInOutFader* first = ryGetFader();
	ASSERT_NE(nullptr, first);
	EXPECT_FALSE(first->isReady());
	first->grab();
	ryFadeIn(500, 0xFFFFFFFF);
	gui::IGUIInOutFader* second = ryGetFader();
	EXPECT_NE(first, second);
	EXPECT_EQ(nullptr, first->getParent()) << "the first fader left the GUI at once";
	first->drop();
	ryStopFade();
	EXPECT_EQ(nullptr, ryGetFader());
	EXPECT_EQ(0u, ryGetEngineContext()->gui->getRootGUIElement()->getChildren().size());
}

TEST_F(NullDeviceCamera, TimerFreezesAndRestarts)
{
	ITimer* timer = device->getTimer();
	rySetTimerTime(5000);
	EXPECT_GE(timer->getTime(), 5000u);
	ryFreezeTimer(1);
	EXPECT_TRUE(timer->isStopped());
	EXPECT_EQ(0u, timer->getTime());
	ryFreezeTimer(1); // already stopped: only the time is set again
	ryFreezeTimer(0);
	EXPECT_FALSE(timer->isStopped()) << "one start undoes the one stop";
	const u32 before = ryTimer() >= 0 ? timer->getRealTime() : 0;
	rySleep(20);
	EXPECT_GE(timer->getRealTime() - before, 19u) << "rySleep waits itself";
}

// The radius and box centre of an object whose mesh's box reaches far: in floats the squares of
// an extent from about 1.8e19 on, the extent of one near the float range and the squares of one
// below about 1e-19 leave the float range, and a viewer framed such an object from inside or
// from far away. Each answers its finite right value, the largest float when the diagonal itself
// lies beyond the float range.
TEST_F(NullDeviceCamera, ObjectRadiusAndCentreOfFarReachingBoxes)
{
	SRyEngineContext* context = ryGetEngineContext();
	context->objects = ryIdTableCreate(16);
	ASSERT_NE(nullptr, context->objects);
	const f32 largest = std::numeric_limits<f32>::max();
	const struct
	{
		const char* what;
		core::vector3df lo, hi, scale;
		f32 radius;
		core::vector3df centre;
	} cases[] = {
		{"a cube of side 2", {-1, -1, -1}, {1, 1, 1}, {1, 1, 1}, f32(std::sqrt(3.0)), {0, 0, 0}},
		{"a cube at +-1e20", {-1e20f, -1e20f, -1e20f}, {1e20f, 1e20f, 1e20f}, {1, 1, 1}, f32(1e20 * std::sqrt(3.0)), {0, 0, 0}},
		{"a flat triangle's box at +-1e20", {-1e20f, -1e20f, 0}, {1e20f, 1e20f, 0}, {1, 1, 1}, f32(1e20 * std::sqrt(2.0)), {0, 0, 0}},
		{"a line at +-3e38", {-3e38f, 0, 0}, {3e38f, 0, 0}, {1, 1, 1}, 3e38f, {0, 0, 0}},
		{"a cube at +-3e38, its diagonal beyond the float range", {-3e38f, -3e38f, -3e38f}, {3e38f, 3e38f, 3e38f}, {1, 1, 1}, largest, {0, 0, 0}},
		{"a box from 2e38 to 3e38", {2e38f, 0, -3e38f}, {3e38f, 1, -2e38f}, {1, 1, 1}, f32(0.5 * std::sqrt(2e76 + 1)), {2.5e38f, 0.5f, -2.5e38f}},
		{"a cube at +-1e-30", {-1e-30f, -1e-30f, -1e-30f}, {1e-30f, 1e-30f, 1e-30f}, {1, 1, 1}, f32(1e-30 * std::sqrt(3.0)), {0, 0, 0}},
		{"a cube at +-1e20 scaled by 1e10", {-1e20f, -1e20f, -1e20f}, {1e20f, 1e20f, 1e20f}, {1e10f, 1e10f, 1e10f}, f32(1e30 * std::sqrt(3.0)), {0, 0, 0}},
		{"a box from 1e38 to 3e38 scaled by 10", {1e38f, 0, 0}, {3e38f, 0, 0}, {10, 1, 1}, largest, {largest, 0, 0}},
	};
	int id = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		scene::SMesh* mesh = new scene::SMesh();
		mesh->setBoundingBox(core::aabbox3df(c.lo, c.hi));
		scene::ISceneNode* node = context->sceneManager->addMeshSceneNode(mesh);
		mesh->drop();
		ASSERT_NE(nullptr, node);
		node->setScale(c.scale);
		node->grab();
		ASSERT_EQ(0, ryIdTableAdd(context->objects, ++id, new SRyObjectEntry{ node }));

		const f32 radius = ryGetObjectRadius(id);
		EXPECT_TRUE(std::isfinite(radius)) << radius;
		EXPECT_FLOAT_EQ(c.radius, radius);
		core::vector3df centre(1, 1, 1);
		ryGetObjectBoxCentre(id, &centre.X, &centre.Y, &centre.Z);
		EXPECT_FLOAT_EQ(c.centre.X, centre.X);
		EXPECT_FLOAT_EQ(c.centre.Y, centre.Y);
		EXPECT_FLOAT_EQ(c.centre.Z, centre.Z);
		ryDeleteObject(id);
		EXPECT_FALSE(ryObjectExist(id));
	}
	ryIdTableDestroy(context->objects);
	context->objects = nullptr;
}

// The measures of an animated file's object from its load on, before any frame has been drawn:
// those of the frame its node shows, as for a still file holding that frame's geometry (the cube
// that its frame halves and lifts, the quad that its bone moves), whether that frame is where the
// file writes the frame and bind pose or keyed away from them.
TEST_F(NullDeviceCamera, ObjectRadiusAndCentreOfAnAnimatedFileAreItsFirstFramesFromItsLoad)
{
	SRyEngineContext* context = ryGetEngineContext();
	context->objects = ryIdTableCreate(16);
	ASSERT_NE(nullptr, context->objects);
	CRySceneManager engine(device, nullptr);
	const std::string dir = ::testing::TempDir() + "ryno_radius_" + std::to_string(getpid()) + "/";
	ASSERT_EQ(0, mkdir(dir.c_str(), 0700));
	const struct
	{
		const char* what;
		SRigidAndSkinnedPose pose;
	} cases[] = {
		{ "frame 0 as the file writes its frame and bind pose", { core::vector3df(0, 0, 0), 3.0f } },
		{ "the bone keyed at frame 0 away from its bind pose", { core::vector3df(3, 0, 0), 3.0f } },
		{ "the cube's frame keyed at frame 0 away from its matrix", { core::vector3df(0, 0, 0), 7.0f } },
	};
	int id = 0;
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		const std::string texts[2] = { ryXRigidCubeAndSkinnedQuadKeyedAt0(c.pose), ryXStillCubeAndQuadAt(c.pose) };
		f32 radius[2] = {};
		core::vector3df centre[2];
		for (int i = 0; i < 2; ++i)
		{
			ASSERT_FALSE(texts[i].empty());
			const std::string path = dir + std::to_string(id) + ".x";
			ASSERT_TRUE(ryWriteFileBytes(path, std::vector<uint8_t>(texts[i].begin(), texts[i].end())));
			scene::ISceneNode* node = engine.addMeshSceneNode(path.c_str());
			std::remove(path.c_str());
			ASSERT_NE(nullptr, node);
			EXPECT_EQ(i ? scene::ESNT_MESH : RY_ESNT_MORPH_MESH, node->getType());
			node->grab();
			ASSERT_EQ(0, ryIdTableAdd(context->objects, ++id, new SRyObjectEntry{ node }));
			radius[i] = ryGetObjectRadius(id);
			ryGetObjectBoxCentre(id, &centre[i].X, &centre[i].Y, &centre[i].Z);
			ryDeleteObject(id);
		}
		EXPECT_GT(radius[1], 1.f);
		EXPECT_EQ(radius[1], radius[0]);
		EXPECT_EQ(centre[1], centre[0]);
	}
	rmdir(dir.c_str());
	ryIdTableDestroy(context->objects);
	context->objects = nullptr;
}

class Joystick : public QuietLog
{
protected:
	void SetUp() override
	{
		QuietLog::SetUp();
		saved = ryGetEventReceiver()->joystick;
	}
	void TearDown() override
	{
		ryGetEventReceiver()->joystick = saved;
		ryDisableJoystick();
	}
	SEvent::SJoystickEvent& state() { return ryGetEventReceiver()->joystick; }
	SEvent::SJoystickEvent saved;
};

TEST_F(Joystick, QueriesAnswerZeroWhileSwitchedOffAndWithoutADevice)
{
	state().Axis[0] = 20000;
	state().ButtonStates = 1;
	state().POV = 0;
	EXPECT_EQ(0, ryJoystickX());
	EXPECT_EQ(0, ryJoystickFireA());
	EXPECT_FALSE(ryJoystickUp());
	EXPECT_FALSE(ryEnableJoystick()) << "no device, no joystick";
	EXPECT_FALSE(ryJoystickIsPresent());
	EXPECT_EQ(20000, ryJoystickX()) << "the switch is on: the snapshot is read";
}

TEST_F(Joystick, AxesHaveADeadZoneAndOnlySixExist)
{
	ryEnableJoystick();
	const struct
	{
		s16 value;
		int expected;
	} cases[] = { { 1499, 0 }, { -1499, 0 }, { 1500, 1500 }, { -1500, -1500 }, { 0, 0 }, { 32767, 32767 },
		{ -32768, -32768 } };
	for (const auto& c : cases)
	{
		state().Axis[3] = c.value;
		EXPECT_EQ(c.expected, ryJoystickR()) << c.value;
	}
	state().Axis[6] = 5000;
	EXPECT_EQ(0, ryGetJoystickAxis(6));
	EXPECT_EQ(0, ryGetJoystickAxis(-1));
}

TEST_F(Joystick, ButtonsAreBitsZeroTo31)
{
	ryEnableJoystick();
	state().ButtonStates = 0x80000005u;
	EXPECT_EQ(1, ryJoystickFireA());
	EXPECT_EQ(0, ryJoystickFireB());
	EXPECT_EQ(1, ryJoystickFireC());
	EXPECT_EQ(1, ryJoystickFireX(31));
	EXPECT_EQ(0, ryJoystickFireX(32));
	EXPECT_EQ(0, ryJoystickFireX(-1));
}

TEST_F(Joystick, HatDirectionsWithin90Degrees)
{
	ryEnableJoystick();
	const struct
	{
		u16 pov;
		bool up, right, down, left;
	} cases[] = {
		{ 65535, false, false, false, false }, // centred
		{ 35000, true, true, false, false },   // 350 degrees: Up and Right (270), not Left (90)
		{ 0, true, false, false, false },
		{ 9000, false, false, false, true },   // 90: Left tests 90
		{ 13500, false, false, true, true },   // 135: Down and Left
		{ 27000, false, true, false, false },
		{ 4500, true, false, false, true },
	};
	for (const auto& c : cases)
	{
		state().POV = c.pov;
		EXPECT_EQ(c.up, ryJoystickUp()) << c.pov;
		EXPECT_EQ(c.right, ryJoystickRight()) << c.pov;
		EXPECT_EQ(c.down, ryJoystickDown()) << c.pov;
		EXPECT_EQ(c.left, ryJoystickLeft()) << c.pov;
	}
	// Any direction is compared the short way round.
	state().POV = 1000;
	EXPECT_TRUE(ryGetJoystickPov(350));
	EXPECT_TRUE(ryGetJoystickPov(-20));
	EXPECT_FALSE(ryGetJoystickPov(100));
}

TEST_F(QuietLog, CompileFlagsSplitIntoACopy)
{
	const char flags[] = "A=1 B";
	char copy[RY_EFFECT_FLAGS_SIZE];
	SRyEffectMacro macros[RY_EFFECT_MACRO_RECORDS] = {};
	EXPECT_EQ(2u, ryParseEffectMacros(flags, copy, sizeof(copy), macros, RY_EFFECT_MACRO_RECORDS));
	EXPECT_STREQ("A", macros[0].Name);
	EXPECT_STREQ("1", macros[0].Definition);
	EXPECT_STREQ("B", macros[1].Name);
	EXPECT_EQ(nullptr, macros[1].Definition);
	EXPECT_EQ(nullptr, macros[2].Name);
	EXPECT_STREQ("A=1 B", flags) << "the caller's text is never written";

	// Appended after what the list holds, blanks of every kind separating words.
	const char more[] = "\tC=x=y  D\n";
	EXPECT_EQ(2u, ryParseEffectMacros(more, copy, sizeof(copy), macros, RY_EFFECT_MACRO_RECORDS));
	EXPECT_EQ(4u, ryEffectMacroCount(macros));
	EXPECT_STREQ("C", macros[2].Name);
	EXPECT_STREQ("x=y", macros[2].Definition);
	EXPECT_STREQ("D", macros[3].Name);
	EXPECT_EQ(nullptr, macros[4].Name);
}

TEST_F(QuietLog, CompileFlagsBeyondTheirRoomAreCutWithAWarning)
{
	// 150 macros for a list of 100 records: 99 kept, the list still closed.
	std::string many;
	for (int i = 0; i < 150; ++i)
		many += "M" + std::to_string(i) + " ";
	char copy[RY_EFFECT_FLAGS_SIZE];
	SRyEffectMacro macros[RY_EFFECT_MACRO_RECORDS + 1];
	macros[RY_EFFECT_MACRO_RECORDS].Name = "guard";
	macros[0].Name = nullptr;
	rySetLogLevel(RY_LOG_WARN);
	testing::internal::CaptureStdout();
	EXPECT_EQ(99u, ryParseEffectMacros(many.c_str(), copy, sizeof(copy), macros, RY_EFFECT_MACRO_RECORDS));
	const std::string log = testing::internal::GetCapturedStdout();
	EXPECT_NE(std::string::npos, log.find("compile flags cut")) << log;
	EXPECT_STREQ("M98", macros[98].Name);
	EXPECT_EQ(nullptr, macros[99].Name);
	EXPECT_STREQ("guard", macros[RY_EFFECT_MACRO_RECORDS].Name);

	// Text past 1023 characters: cut before the word that does not fit, never inside it.
	std::string longText(1030, 'a');
	longText = "X " + longText + " LAST";
	SRyEffectMacro two[RY_EFFECT_MACRO_RECORDS] = {};
	EXPECT_EQ(1u, ryParseEffectMacros(longText.c_str(), copy, sizeof(copy), two, RY_EFFECT_MACRO_RECORDS));
	EXPECT_STREQ("X", two[0].Name);
	EXPECT_EQ(nullptr, two[1].Name);

	// A list already full takes nothing and stays closed.
	SRyEffectMacro full[3] = { { "P", nullptr }, { "Q", nullptr }, { nullptr, nullptr } };
	EXPECT_EQ(0u, ryParseEffectMacros("R", copy, sizeof(copy), full, 3));
	EXPECT_EQ(nullptr, full[2].Name);
}

TEST_F(QuietLog, VertexCountWarningPerBufferOf16BitIndices)
{
	auto buffer = [](u32 vertices, video::E_INDEX_TYPE type) {
		scene::CDynamicMeshBuffer* b = new scene::CDynamicMeshBuffer(video::EVT_STANDARD, type);
		b->getVertexBuffer().set_used(vertices);
		b->getIndexBuffer().set_used(3);
		return b;
	};
	scene::SMesh mesh;
	const struct
	{
		u32 vertices;
		video::E_INDEX_TYPE type;
	} buffers[] = { { 65536, video::EIT_16BIT }, { 65537, video::EIT_16BIT }, { 70000, video::EIT_32BIT } };
	for (const auto& b : buffers)
	{
		scene::IMeshBuffer* made = buffer(b.vertices, b.type);
		mesh.addMeshBuffer(made);
		made->drop();
	}
	rySetLogLevel(RY_LOG_WARN);
	testing::internal::CaptureStdout();
	EXPECT_EQ(-1, ryCheckMeshSurfacePoints(&mesh, 7, "big.x"));
	const std::string log = testing::internal::GetCapturedStdout();
	EXPECT_NE(std::string::npos,
		log.find("Object 7 'big.x' has too much points on surface 1 ;\n65537 points > maximum 65536.\nRender artifacts will occur."))
		<< log;
	EXPECT_EQ(std::string::npos, log.find("surface 0 ;")) << "65,536 vertices pass";
	EXPECT_EQ(std::string::npos, log.find("surface 2 ;")) << "32-bit indices never warn";

	scene::SMesh small;
	scene::IMeshBuffer* fits = buffer(65536, video::EIT_16BIT);
	small.addMeshBuffer(fits);
	fits->drop();
	EXPECT_EQ(0, ryCheckMeshSurfacePoints(&small, 1, "fits.x"));
}

TEST_F(QuietLog, EveryFamilyReportsBadIdsWhileTheEngineIsDown)
{
	std::memset(ryGetEngineContext(), 0, sizeof(SRyEngineContext));
	int code = 0;
	ryShowObject(5);
	EXPECT_EQ("Object ID 5 does not exist. no table for ID 5", lastError(&code));
	EXPECT_EQ(1, code);
	EXPECT_EQ(-1, ryLoadObject("cube.x", 5));
	EXPECT_EQ("invalid Object ID 5 : no table for ID 5", lastError(&code));
	EXPECT_EQ(2, code);
	EXPECT_EQ(-1, ryLoadEffect("a.fx", 1));
	EXPECT_EQ("invalid effect ID 1 : no table for ID 1", lastError(&code));
	EXPECT_EQ(-1, ryMakeImage(16, 16, 7));
	EXPECT_EQ("invalid Image ID 7 : no table for ID 7", lastError(&code));
	EXPECT_EQ(3, code);
	EXPECT_EQ(0, ryImageWidth(7));
	EXPECT_EQ("Image ID 7 does not exist. no table for ID 7", lastError(&code));
	ryShowCameraEffect(2);
	EXPECT_EQ("Camera Effect ID 2 does not exist. no table for ID 2", lastError(&code));
	EXPECT_FALSE(ryCubeMapRendered(3));
	EXPECT_EQ("CubeMap ID 3 does not exist. no table for ID 3", lastError(&code));
	rySetEffectConstantFloat(4, "x", 1.f);
	EXPECT_EQ("Effect ID 4 does not exist. no table for ID 4", lastError(&code));
	EXPECT_EQ(1, code);

	// Deletes are silent, queries quiet, camera and fade commands do nothing.
	ryClearLastError();
	ryDeleteObject(5);
	ryDeleteEffect(1);
	ryDeleteImage(7);
	ryDeleteCameraEffect(2);
	ryDeleteCubeMap(3);
	EXPECT_FALSE(ryObjectExist(5));
	EXPECT_FALSE(ryEffectExist(1));
	EXPECT_FALSE(ryCameraEffectExist(2));
	EXPECT_FALSE(ryCubeMapExist(3));
	EXPECT_EQ(0, ryImageExist(7));
	ryFadeOut(100, 0);
	ryStopFade();
	rySetCameraRange(1, 2);
	ryPositionCamera(1, 2, 3);
	int sx = 0, sy = 0;
	ryPositionToScreen(0, 0, 0, &sx, &sy);
	EXPECT_EQ(nullptr, ryGetLastError(nullptr));
}
} // namespace
