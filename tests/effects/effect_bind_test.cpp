// The binds of engine state on a null device: which semantics each answers, the values it sends
// and in which form (by name or by register, with which count and layout).
#include "CRyEffectBind.h"
#include "CRyEffectBindCamera.h"
#include "CRyEffectBindLastFrameInfo.h"
#include "CRyEffectBindScreen.h"
#include "CRyEffectBindTime.h"
#include "CRyEffectBindTransform.h"
#include "EffectRuntimeSupport.h"
#include "EffectTestSupport.h"
#include "IRyLastFrameInfo.h"
#include "IRySceneManager.h"
#include "SRyFxRecords.h"

#include <CIrrDeviceNull.h>
#include <CNullDriver.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace irr;

namespace
{
// Only the clock is read by the time bind; the factory operations make nothing.
class CFakeSceneClock : public IRySceneManager
{
public:
	scene::ISceneNode* addMeshSceneNode(const io::path&, scene::ISceneNode*, s32) override { return nullptr; }
	scene::ISceneNode* addMDDMeshSceneNode(const io::path&, const io::path&, scene::ISceneNode*, s32) override
	{
		return nullptr;
	}
	scene::ISceneNode* addPointCloudSceneNode(const io::path&, u32, bool, scene::ISceneNode*, s32) override
	{
		return nullptr;
	}
	scene::ISceneNode* addParticleSystemSceneNodeOnMDDMesh(scene::ISceneNode*, scene::ISceneNode*,
		s32) override
	{
		return nullptr;
	}
	scene::ISceneNode* addParticleSystemSceneNodeOnMorphMesh(scene::ISceneNode*, scene::ISceneNode*,
		s32) override
	{
		return nullptr;
	}
	scene::ISceneNode* addParticleSystemSceneNodeOnAnimatedMesh(scene::ISceneNode*, scene::ISceneNode*,
		s32) override
	{
		return nullptr;
	}
	scene::ISceneNode* addParticleSystemSceneNodeOnMesh(scene::IMeshSceneNode*, scene::ISceneNode*,
		s32) override
	{
		return nullptr;
	}
	scene::ISceneNode* addParticleSystemSceneNode(scene::ISceneNode*, s32) override { return nullptr; }
	scene::ISceneNode* cloneSceneNode(scene::ISceneNode*) override { return nullptr; }
	IRySceneNodeExt* getSceneNodeExt(scene::ISceneNode*) override { return nullptr; }
	IRyLightSceneNodeExt* getLightSceneNodeExt(scene::ILightSceneNode*) override { return nullptr; }
	// The scene time and the start time are kept only in the two public fields below, so a test
	// can set them directly or through these setters.
	void setSceneTime(u32 ms) override { SceneTime = ms; }
	u32 getSceneTime() override { return SceneTime; }
	void setSceneStartTime(u32 ms) override { StartTime = ms; }
	u32 getSceneStartTime() override { return StartTime; }
	void setFrameRate(f32) override {}
	// A fixed rate is returned, and setFrameRate drops its argument.
	f32 getFrameRate() override { return 30.f; }
	IRyMorphMesh* getMorphMesh(const io::path&) override { return nullptr; }
	IRyCubeMap* createCubeMap(const io::path&, u32, video::ECOLOR_FORMAT, bool, bool) override { return nullptr; }
	IRyProbes* createProbes(const io::path&) override { return nullptr; }
	void setProbes(IRyProbes*) override {}
	IRyProbes* getProbes() override { return nullptr; }
	void encodeVertexIndices(scene::IMesh*) override {}
	u32 SceneTime = 0;
	u32 StartTime = 0;
};

//! A constant record as the builder fills it before asking the binds.
struct SConstant
{
	// Value and Record are zeroed first, so any field the constructor does not set (Function,
	// Bind, BindData) starts at zero. Record.Value points into this same object, so a copy must
	// repoint it.
	SConstant(u32 stage, u32 type, const char* name, const char* semantic, s32 index = -1, s32 size = 0)
	{
		std::memset(&Value, 0, sizeof(Value));
		std::memset(&Record, 0, sizeof(Record));
		Record.Stage = stage;
		Record.ParameterType = s32(type);
		Record.Name = name;
		Record.Semantic = semantic;
		Record.Value = &Value;
		// A float4x4 has 16 components. FLOAT2 to FLOAT4 take type - 1, so the count depends on
		// those enumerators' values. Every other type, scalars and bools included, gets 1.
		Record.Components = type == ERY_PARAM_FLOAT4X4 ? 16 : type >= ERY_PARAM_FLOAT2 && type <= ERY_PARAM_FLOAT4 ? type - 1 : 1;
		// The defaults of index -1 and size 0 give the form the tests below expect to be set by
		// name. A non-negative index with a size gives the form expected by register.
		Record.ConstantIndex = index;
		Record.ConstantSize = size;
	}
	//! Asks the bind; true when it answered.
	bool bindTo(IRyEffectBind* bind)
	{
		// BindData is cleared before each ask, so asking again with the same record, or after a
		// refusal, never sees data a previous bind wrote.
		std::memset(Record.BindData, 0, sizeof(Record.BindData));
		// The bind answers with a member-function pointer and may fill BindData. A null pointer
		// means it refused the semantic or type.
		Record.Function = bind->getBindFunction(Record, Record.BindData);
		Record.Bind = bind;
		return Record.Function != nullptr;
	}
	// The bind stored by bindTo is called through the stored member pointer, passing the record
	// and its bind data. It needs a successful bindTo first, or Function is null.
	void set(CRecordingServices& services) const { (Record.Bind->*Record.Function)(&services, Record, Record.BindData); }

	SRyFxParameter Value;
	SRyFxConstBind Record;
};

//! The library's null driver keeps no transforms; the binds read them back.
class CTransformNullDriver : public video::CNullDriver
{
public:
	CTransformNullDriver(io::IFileSystem* fileSystem, const core::dimension2du& size) : CNullDriver(fileSystem, size) {}
	void setTransform(video::E_TRANSFORMATION_STATE state, const core::matrix4& matrix) override
	{
		// Each state keeps its own matrix, so getTransform returns exactly what the test set.
		// States never set keep the identity that matrix4's default constructor gives.
		Transforms[state] = matrix;
	}
	const core::matrix4& getTransform(video::E_TRANSFORMATION_STATE state) const override { return Transforms[state]; }

private:
	core::matrix4 Transforms[video::ETS_COUNT];
};

// Entry i is start + 1.5*i when i is a multiple of 3, else start - 0.25*i. With start 1, m[1] =
// 0.75 but m[4] = 0, so a transposed matrix never equals the original and a wrong layout shows.
core::matrix4 numbered(f32 start)
{
	// No initialisation is needed, since the loop writes all 16 entries.
	core::matrix4 m(core::matrix4::EM4CONST_NOTHING);
	for (u32 i = 0; i < 16; ++i)
		m[i] = start + f32(i) * (i % 3 == 0 ? 1.5f : -0.25f);
	return m;
}

std::vector<f32> floatsOf(const core::matrix4& m)
{
	// The floats are copied in storage order, so they compare directly with the values the
	// recorder captured.
	return std::vector<f32>(m.pointer(), m.pointer() + 16);
}

class EffectBindTest : public EffectTest
{
protected:
	void SetUp() override
	{
		EffectTest::SetUp();
		// The base fixture's device is released and replaced by a null device with a known 800x600
		// size. The screen bind's expected sizes depend on that size.
		Device->drop();
		SIrrlichtCreationParameters params;
		params.WindowSize = core::dimension2du(800, 600);
		CIrrDeviceNull* device = createDeviceNull(params);
		Device = device;
		ASSERT_NE(nullptr, Device);
		// The driver needs the new device's file system, so the device is created first. The
		// driver is then swapped in so the transform binds read back matrices set by the tests.
		Driver = new CTransformNullDriver(Device->getFileSystem(), params.WindowSize);
		ASSERT_TRUE(device->setExternalVideoDriver(Driver));
	}

	//! Binds and sets one constant, answering the calls it made.
	std::vector<CRecordingServices::SCall> send(IRyEffectBind* bind, SConstant& constant)
	{
		// Each send uses a fresh recorder, so the calls returned belong only to this constant.
		CRecordingServices services;
		EXPECT_TRUE(constant.bindTo(bind)) << constant.Record.Semantic;
		// This guard keeps a refused bind from calling through a null member pointer. The EXPECT
		// above has already reported the failure.
		if (constant.Record.Function)
			constant.set(services);
		return services.Calls;
	}

	video::IVideoDriver* Driver = nullptr;
};

TEST_F(EffectBindTest, TimeSemanticsSendSecondsOfTheirClock)
{
	CFakeSceneClock clock;
	// The sum wraps modulo 2^32, so TimeSceneAbs can come out smaller than TimeScene.
	clock.StartTime = 0xFFFFFFFFu - 295; // 2^32 - 296: the sum wraps to 704 ms
	clock.SceneTime = 1000;
	CRyEffectBindTime bind(Device, &clock);
	// The timer is stopped and set to 1500 ms, so Time and Time0_X read 1.5 s and do not drift
	// between rows.
	Device->getTimer()->stop();
	Device->getTimer()->setTime(1500);

	const struct
	{
		const char* Semantic;
		f32 Expected;
	} rows[] = { { "Time", 1.5f }, { "Time0_X", 1.5f }, { "TimeScene", 1.0f }, { "TimeSceneAbs", 0.704f } };
	for (const auto& row : rows)
	{
		SConstant named(4, ERY_PARAM_FLOAT, "t", row.Semantic);
		const auto calls = send(&bind, named);
		ASSERT_EQ(1u, calls.size()) << row.Semantic;
		EXPECT_TRUE(calls[0].ByName);
		// Stage 4 is reported as 'p' and stage 2 as 'v' by the recorder.
		EXPECT_EQ('p', calls[0].Stage);
		EXPECT_EQ("t", calls[0].Name);
		EXPECT_EQ(std::vector<f32>{ row.Expected }, calls[0].Values) << row.Semantic;

		// The float rule: by register with one float, whatever the constant's size.
		SConstant registered(2, ERY_PARAM_FLOAT, "t", row.Semantic, 5, 4);
		const auto byIndex = send(&bind, registered);
		ASSERT_EQ(1u, byIndex.size());
		EXPECT_FALSE(byIndex[0].ByName);
		EXPECT_EQ('v', byIndex[0].Stage);
		EXPECT_EQ(5, byIndex[0].Index);
		EXPECT_EQ(std::vector<f32>{ row.Expected }, byIndex[0].Values);
	}

	// Matching is exact and case-sensitive: a lower-case name, an extra suffix, an empty string
	// and a trailing space are all refused.
	for (const char* other : { "time", "TimeX", "", "Time " })
	{
		SConstant constant(4, ERY_PARAM_FLOAT, "t", other);
		EXPECT_FALSE(constant.bindTo(&bind)) << other;
	}
	SConstant noSemantic(4, ERY_PARAM_FLOAT, "t", nullptr);
	// A null semantic is refused rather than dereferenced.
	EXPECT_FALSE(noSemantic.bindTo(&bind));
}

TEST_F(EffectBindTest, ScreenSizesFollowTheirRowsAndForms)
{
	CRyEffectBindScreen bind(Device);
	const struct
	{
		const char* Semantic;
		f32 X, Y;
	} rows[] = {
		{ "TargetSize", 800.0f, 600.0f },
		{ "PixelSize", 1.0f / 800.0f, 1.0f / 600.0f },
		{ "HalfPixelSize", 0.5f / 800.0f, 0.5f / 600.0f },
		{ "ScreenSize", 800.0f, 600.0f },
		{ "ScreenPixelSize", 1.0f / 800.0f, 1.0f / 600.0f },
		{ "ScreenHalfPixelSize", 0.5f / 800.0f, 0.5f / 600.0f },
		{ "HalfScreenPixelSize", 2.0f / 800.0f, 2.0f / 600.0f },
		{ "HalfScreenHalfPixelSize", 1.0f / 800.0f, 1.0f / 600.0f },
		{ "QuarterScreenPixelSize", 4.0f / 800.0f, 4.0f / 600.0f },
		{ "QuarterScreenHalfPixelSize", 2.0f / 800.0f, 2.0f / 600.0f },
	};
	for (const auto& row : rows)
	{
		SConstant named(4, ERY_PARAM_FLOAT2, "size", row.Semantic);
		const auto calls = send(&bind, named);
		ASSERT_EQ(1u, calls.size());
		EXPECT_TRUE(calls[0].ByName);
		ASSERT_EQ(2u, calls[0].Values.size());
		EXPECT_FLOAT_EQ(row.X, calls[0].Values[0]) << row.Semantic;
		EXPECT_FLOAT_EQ(row.Y, calls[0].Values[1]) << row.Semantic;

		// Only the render-target size and pixel size honour a constant index.
		SConstant registered(2, ERY_PARAM_FLOAT4, "size", row.Semantic, 3, 4);
		const auto byIndex = send(&bind, registered);
		ASSERT_EQ(1u, byIndex.size());
		const bool honoured = !std::strcmp(row.Semantic, "TargetSize") || !std::strcmp(row.Semantic, "PixelSize");
		EXPECT_EQ(!honoured, byIndex[0].ByName) << row.Semantic;
		if (honoured)
		{
			// A float4 gets the two values and zeros.
			EXPECT_EQ(3, byIndex[0].Index);
			ASSERT_EQ(4u, byIndex[0].Values.size());
			EXPECT_FLOAT_EQ(row.X, byIndex[0].Values[0]);
			// Values[2] and Values[3] are the zero padding up to the four-float register.
			EXPECT_EQ(0.0f, byIndex[0].Values[2]);
			EXPECT_EQ(0.0f, byIndex[0].Values[3]);
		}
		else
			EXPECT_EQ(2u, byIndex[0].Values.size());
	}
	SConstant unknown(4, ERY_PARAM_FLOAT2, "size", "pixelsize");
	// Matching is case-sensitive here too.
	EXPECT_FALSE(unknown.bindTo(&bind));
}

TEST_F(EffectBindTest, TransformsFollowTheMatrixRule)
{
	CRyEffectBindTransform bind(Device);
	const core::matrix4 view = numbered(1.0f);
	const core::matrix4 world = numbered(-3.0f);
	const core::matrix4 projection = numbered(0.5f);
	Driver->setTransform(video::ETS_VIEW, view);
	Driver->setTransform(video::ETS_WORLD, world);
	Driver->setTransform(video::ETS_PROJECTION, projection);
	// Irrlicht multiplies right to left in use, so world is applied first, then view, then
	// projection.
	const core::matrix4 wvp = projection * view * world;

	const struct
	{
		const char* Semantic;
		core::matrix4 Matrix;
	} rows[] = {
		{ "View", view },
		{ "World", world },
		{ "Projection", projection },
		{ "WorldView", view * world },
		{ "ViewProjection", projection * view },
		{ "WorldViewProjection", wvp },
		{ "WorldInverse", [&] { core::matrix4 m; world.getInverse(m); return m; }() },
	};
	for (const auto& row : rows)
	{
		// The Transpose variant of each semantic is formed by appending the suffix, exactly as the
		// bind must match it.
		const std::string transposeName = std::string(row.Semantic) + "Transpose";
		SConstant plainByName(2, ERY_PARAM_FLOAT4X4, "m", row.Semantic);
		SConstant plainByIndex(2, ERY_PARAM_FLOAT4X4, "m", row.Semantic, 7, 16);
		SConstant transposedByName(4, ERY_PARAM_FLOAT4X4, "m", transposeName.c_str());
		SConstant transposedByIndex(4, ERY_PARAM_FLOAT4X4, "m", transposeName.c_str(), 7, 16);
		const auto a = send(&bind, plainByName);
		const auto b = send(&bind, plainByIndex);
		const auto c = send(&bind, transposedByName);
		const auto d = send(&bind, transposedByIndex);
		ASSERT_TRUE(a.size() == 1 && b.size() == 1 && c.size() == 1 && d.size() == 1) << row.Semantic;
		EXPECT_TRUE(a[0].ByName);
		EXPECT_FALSE(b[0].ByName);
		EXPECT_EQ(7, b[0].Index);
		// These four checks set the matrix rule. By name, the plain matrix goes out as stored and
		// the Transpose variant transposed. By register, each layout flips: plain goes transposed
		// and Transpose goes as stored.
		EXPECT_EQ(floatsOf(row.Matrix), a[0].Values) << row.Semantic;
		EXPECT_EQ(floatsOf(row.Matrix.getTransposed()), b[0].Values) << row.Semantic;
		EXPECT_EQ(floatsOf(row.Matrix.getTransposed()), c[0].Values) << row.Semantic;
		EXPECT_EQ(floatsOf(row.Matrix), d[0].Values) << row.Semantic;
	}

	// A singular view has no inverse: the view itself is sent.
	core::matrix4 singular(core::matrix4::EM4CONST_NOTHING);
	// All 64 bytes are zeroed, that is, 16 floats. Only [0] and [5] are then set, so the last two
	// diagonal entries stay zero and the matrix has no inverse.
	std::memset(singular.pointer(), 0, 64);
	singular[0] = 2.0f;
	singular[5] = 3.0f;
	Driver->setTransform(video::ETS_VIEW, singular);
	SConstant inverse(2, ERY_PARAM_FLOAT4X4, "m", "ViewInverse");
	const auto calls = send(&bind, inverse);
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ(floatsOf(singular), calls[0].Values);

	// Inverses are answered only for the semantics the bind lists, such as ViewInverse and
	// WorldInverse. These three are refused, and lower-case "view" is refused by case.
	for (const char* other : { "ProjectionInverse", "WorldViewProjectionInverse", "view" })
	{
		SConstant constant(2, ERY_PARAM_FLOAT4X4, "m", other);
		EXPECT_FALSE(constant.bindTo(&bind)) << other;
	}
}

namespace
{
//! The previous frame's camera, as the temporal blend reads it.
class CPrevCamera : public IRyLastFrameInfo
{
public:
	void update(bool) override {}
	f32 getFps() override { return 50.0f; }
	const core::matrix4& getPrevProjection() override { return Projection; }
	const core::matrix4& getPrevView() override { return View; }
	bool isCameraTransition(const core::matrix4&, f32, f32) override { return false; }
	u32 getPrevTimeScene() override { return 0; }
	void setCameraTransition() override {}
	bool isCameraTransitionSet() override { return false; }
	u32 getRenderCount() override { return 0; }
	// The bind reads only Projection and View here. Every other query returns a fixed value.
	core::matrix4 Projection, View;
};
} // namespace

TEST_F(EffectBindTest, ViewInversePrevViewProjectionTakesViewSpaceToThePreviousClipSpace)
{
	// This frame's camera, turned and moved so that undoing its view matters.
	core::matrix4 cameraWorld;
	cameraWorld.setRotationDegrees(core::vector3df(10, 30, 0));
	cameraWorld.setTranslation(core::vector3df(3, 2, -7));
	core::matrix4 view;
	// The view is the inverse of the camera's placement, so cameraWorld is exactly the view's
	// inverse and the expected matrix below needs no inversion of its own.
	ASSERT_TRUE(cameraWorld.getInverse(view));
	Driver->setTransform(video::ETS_VIEW, view);
	CPrevCamera previous;
	previous.View.buildCameraLookAtMatrixLH(core::vector3df(0, 1, -10), core::vector3df(0, 0, 0),
		core::vector3df(0, 1, 0));
	previous.Projection.buildProjectionMatrixPerspectiveFovLH(1.0f, 4.0f / 3.0f, 0.5f, 100.0f);
	CFakeSceneClock clock;
	CRyEffectBindLastFrameInfo bind(Device, &previous, &clock);
	// From view space back to the world is the camera's own placement; then the previous
	// frame's view and projection.
	const core::matrix4 expected = previous.Projection * previous.View * cameraWorld;
	SConstant plain(2, ERY_PARAM_FLOAT4X4, "m", "ViewInversePrevViewProjection");
	SConstant transposed(2, ERY_PARAM_FLOAT4X4, "m", "ViewInversePrevViewProjectionTranspose");
	const auto a = send(&bind, plain);
	const auto b = send(&bind, transposed);
	ASSERT_TRUE(a.size() == 1 && b.size() == 1);
	const std::vector<f32> want = floatsOf(expected);
	const std::vector<f32> wantTransposed = floatsOf(expected.getTransposed());
	ASSERT_EQ(16u, a[0].Values.size());
	ASSERT_EQ(16u, b[0].Values.size());
	for (u32 i = 0; i < 16; ++i)
	{
		// A tolerance is used because the bind computes the view inverse itself, and its rounding
		// can differ from cameraWorld's.
		EXPECT_NEAR(want[i], a[0].Values[i], 1e-4f) << i;
		EXPECT_NEAR(wantTransposed[i], b[0].Values[i], 1e-4f) << i;
	}

	// A point seen this frame lands in the previous frame's clip space where that camera saw it.
	const core::vector3df world(1.5f, -0.5f, 4.0f);
	core::vector3df seen = world;
	view.transformVect(seen);
	core::matrix4 sent(core::matrix4::EM4CONST_NOTHING);
	// The recorded floats are copied back in storage order, so the matrix that was sent can be
	// applied like any other.
	std::copy(a[0].Values.begin(), a[0].Values.end(), sent.pointer());
	f32 reprojected[4], before[4];
	// The four-float transformVect keeps w, so both results are compared as homogeneous clip
	// coordinates, before any divide.
	sent.transformVect(reprojected, seen);
	(previous.Projection * previous.View).transformVect(before, world);
	for (int i = 0; i < 4; ++i)
		EXPECT_NEAR(before[i], reprojected[i], 1e-3f) << i;
}

TEST_F(EffectBindTest, GenericBindSendsTheParameterOwnValue)
{
	CRyEffectBind bind;
	CRecordingServices services;

	SConstant flag(4, ERY_PARAM_BOOL, "flag", "");
	// A bool stored as the byte 1 is sent as the float 1.0.
	flag.Value.Bytes[0] = 1;
	ASSERT_TRUE(flag.bindTo(&bind));
	flag.set(services);
	// An int given register 2 with size 1 is sent by register to the vertex stage as the float
	// 7.0.
	SConstant count(2, ERY_PARAM_INT, "count", "", 2, 1);
	count.Value.Ints[0] = 7;
	ASSERT_TRUE(count.bindTo(&bind));
	count.set(services);
	// The generic bind answers whatever the semantic: empty and "Unknown" are both bound here.
	SConstant colour(4, ERY_PARAM_FLOAT3, "colour", "Unknown");
	colour.Value.Floats[0] = 0.25f;
	colour.Value.Floats[1] = 0.5f;
	colour.Value.Floats[2] = 0.75f;
	ASSERT_TRUE(colour.bindTo(&bind));
	colour.set(services);
	// The copy keeps Function and Bind, so no bindTo is needed. Record.Value still points at
	// colour.Value, however, and must be repointed to the copy's own value.
	SConstant colourByIndex = colour;
	colourByIndex.Record.Value = &colourByIndex.Value;
	colourByIndex.Record.ConstantIndex = 4;
	// With a register size of 4, the three floats are padded with a zero to a full register.
	colourByIndex.Record.ConstantSize = 4;
	colourByIndex.set(services);
	// An array declared larger than a value slot gets the slot's sixteen floats.
	SConstant array(4, ERY_PARAM_FLOAT4, "array", "", 1, 32);
	array.Value.Floats[15] = 9.0f;
	ASSERT_TRUE(array.bindTo(&bind));
	array.set(services);

	// The calls arrive in the order set() was called, one per constant.
	ASSERT_EQ(5u, services.Calls.size());
	EXPECT_TRUE(services.Calls[0].ByName);
	EXPECT_EQ(std::vector<f32>{ 1.0f }, services.Calls[0].Values);
	EXPECT_FALSE(services.Calls[1].ByName);
	EXPECT_EQ('v', services.Calls[1].Stage);
	EXPECT_EQ(std::vector<f32>{ 7.0f }, services.Calls[1].Values);
	EXPECT_TRUE(services.Calls[2].ByName);
	EXPECT_EQ((std::vector<f32>{ 0.25f, 0.5f, 0.75f }), services.Calls[2].Values);
	EXPECT_FALSE(services.Calls[3].ByName);
	EXPECT_EQ(4, services.Calls[3].Index);
	EXPECT_EQ((std::vector<f32>{ 0.25f, 0.5f, 0.75f, 0.0f }), services.Calls[3].Values);
	ASSERT_EQ(16u, services.Calls[4].Values.size());
	EXPECT_EQ(9.0f, services.Calls[4].Values[15]);

	// Every type from SAMPLER1D to USERTYPE is refused. The loop relies on these being contiguous
	// enumerators.
	for (u32 type = ERY_PARAM_SAMPLER1D; type <= ERY_PARAM_USERTYPE; ++type)
	{
		SConstant sampler(4, type, "s", "");
		EXPECT_FALSE(sampler.bindTo(&bind)) << type;
	}
}

class EffectBindCameraTest : public EffectBindTest
{
protected:
	void SetUp() override
	{
		EffectBindTest::SetUp();
		// The camera is set up with a 90-degree FOV, aspect ratio 1, near plane 1 and far plane
		// 100. Updating its position, animating it and rendering it leaves its view and projection
		// in the driver for the binds.
		Camera = Device->getSceneManager()->addCameraSceneNode();
		Camera->setFOV(core::PI / 2.0f);
		Camera->setAspectRatio(1.0f);
		Camera->setNearValue(1.0f);
		Camera->setFarValue(100.0f);
		Camera->updateAbsolutePosition();
		Camera->OnAnimate(0);
		Camera->render();
	}
	scene::ICameraSceneNode* Camera = nullptr;
};

TEST_F(EffectBindCameraTest, CameraValuesAreSetByName)
{
	CRyEffectBindCamera bind(Device);
	// The constant carries an index and size, yet the camera values are still sent by name.
	SConstant focal(4, ERY_PARAM_FLOAT, "focal", "FocalLength", 3, 4);
	auto calls = send(&bind, focal);
	ASSERT_EQ(1u, calls.size());
	EXPECT_TRUE(calls[0].ByName);
	EXPECT_FLOAT_EQ(0.0075f, calls[0].Values[0]);

	SConstant farValue(4, ERY_PARAM_FLOAT, "far", "ZFarValue");
	calls = send(&bind, farValue);
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ(std::vector<f32>{ 100.0f }, calls[0].Values);

	SConstant fov(2, ERY_PARAM_FLOAT, "fov", "Fov");
	calls = send(&bind, fov);
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ('v', calls[0].Stage);
	EXPECT_FLOAT_EQ(core::PI / 2.0f, calls[0].Values[0]);

	// The camera's view and projection as the driver has them after render().
	SConstant corners(4, ERY_PARAM_FLOAT3, "Corners", "FrustumFarCornersWorld");
	calls = send(&bind, corners);
	ASSERT_EQ(4u, calls.size());
	const char* names[4] = { "Corners[0]", "Corners[1]", "Corners[2]", "Corners[3]" };
	// With a 90-degree FOV and the far plane at 100, the half extent there is 100 * tan(45
	// degrees) = 100. Aspect ratio 1 makes X match Y, so the corners go top-left, top-right,
	// bottom-left, bottom-right at plus or minus 100.
	const f32 expected[4][3] = { { -100, 100, 100 }, { 100, 100, 100 }, { -100, -100, 100 }, { 100, -100, 100 } };
	for (u32 i = 0; i < 4; ++i)
	{
		// Each corner is sent as its own array element, named by the constant name and an index.
		EXPECT_EQ(names[i], calls[i].Name);
		ASSERT_EQ(3u, calls[i].Values.size());
		for (u32 k = 0; k < 3; ++k)
			EXPECT_NEAR(expected[i][k], calls[i].Values[k], 0.01f) << i << " " << k;
	}

	// The camera sits at the origin looking along +z: its view is the identity, so the corners in
	// view space are those in world space.
	SConstant viewCorners(2, ERY_PARAM_FLOAT3, "Near", "FrustumFarCorners");
	const auto inView = send(&bind, viewCorners);
	ASSERT_EQ(4u, inView.size());
	for (u32 i = 0; i < 4; ++i)
		for (u32 k = 0; k < 3; ++k)
			EXPECT_NEAR(calls[i].Values[k], inView[i].Values[k], 0.01f);

	// This semantic names its calls after the semantic and ignores the constant name "ignored". It
	// sends four starts and then four ends, eight calls in all.
	SConstant lines(4, ERY_PARAM_FLOAT3, "ignored", "LineStartsEnds");
	calls = send(&bind, lines);
	ASSERT_EQ(8u, calls.size());
	EXPECT_EQ("LineStartsEnds.LineStarts0", calls[0].Name);
	EXPECT_EQ("LineStartsEnds.LineEnds3", calls[7].Name);
	// LineEnds alone uses the constant's own name as an indexed array of four.
	SConstant ends(4, ERY_PARAM_FLOAT3, "Ends", "LineEnds");
	calls = send(&bind, ends);
	ASSERT_EQ(4u, calls.size());
	EXPECT_EQ("Ends[3]", calls[3].Name);
}

TEST_F(EffectBindCameraTest, CacheFollowsViewAndProjection)
{
	CRyEffectBindCamera bind(Device);
	core::matrix4 view;
	view.setTranslation(core::vector3df(-1, -2, -3));
	// setScale writes the diagonal 2, 3 and 4, while the translation sits in entries 12 to 14. The
	// upper 3x3 block alone gives the determinant 2*3*4 = 24.
	view.setScale(core::vector3df(2, 3, 4));
	core::matrix4 projection;
	projection.buildProjectionMatrixPerspectiveFovLH(core::PI / 2.0f, 1.0f, 1.0f, 100.0f);
	Driver->setTransform(video::ETS_VIEW, view);
	Driver->setTransform(video::ETS_PROJECTION, projection);

	SConstant position(4, ERY_PARAM_FLOAT4, "eye", "ViewPosition", 0, 4);
	auto calls = send(&bind, position);
	ASSERT_EQ(1u, calls.size());
	EXPECT_TRUE(calls[0].ByName);
	core::matrix4 inverse;
	ASSERT_TRUE(view.getInverse(inverse));
	// The eye position is the translation of the inverse view, with w set to 1.
	EXPECT_EQ((std::vector<f32>{ inverse[12], inverse[13], inverse[14], 1.0f }), calls[0].Values);
	// a float3 position gets three floats: the services refuse more than the constant holds
	SConstant position3(4, ERY_PARAM_FLOAT3, "eye3", "ViewPosition");
	calls = send(&bind, position3);
	ASSERT_EQ(1u, calls.size());
	EXPECT_EQ((std::vector<f32>{ inverse[12], inverse[13], inverse[14] }), calls[0].Values);
	SConstant determinant(4, ERY_PARAM_FLOAT, "det", "ViewDeterminant");
	calls = send(&bind, determinant);
	ASSERT_EQ(1u, calls.size());
	EXPECT_FLOAT_EQ(24.0f, calls[0].Values[0]);
	// All three semantics are served from one cache computed from the same view and projection.
	EXPECT_EQ(1u, bind.getCacheUpdateCount());

	projection.buildProjectionMatrixPerspectiveFovLH(core::PI / 3.0f, 1.0f, 1.0f, 100.0f);
	// A new projection makes the next camera value rebuild the cache, which raises the count to 2.
	Driver->setTransform(video::ETS_PROJECTION, projection);
	SConstant corners(4, ERY_PARAM_FLOAT3, "Corners", "FrustumFarCorners");
	calls = send(&bind, corners);
	EXPECT_EQ(2u, bind.getCacheUpdateCount());
	ASSERT_EQ(4u, calls.size());
	for (const auto& call : calls)
		EXPECT_NE("Corners", call.Name);
	// With the matrices unchanged, sending again reuses the cache.
	calls = send(&bind, corners);
	EXPECT_EQ(2u, bind.getCacheUpdateCount());
}

TEST_F(EffectBindCameraTest, NoActiveCameraSendsNothingAndLogsOnce)
{
	CRyEffectBindCamera bind(Device);
	// With no active camera, every camera-derived semantic must send nothing.
	Device->getSceneManager()->setActiveCamera(nullptr);
	for (const char* semantic : { "ZFarValue", "ZNearValue", "Fov", "FocalLength", "LineEnds", "LineStartsEnds" })
	{
		SConstant constant(4, ERY_PARAM_FLOAT, "c", semantic);
		EXPECT_TRUE(send(&bind, constant).empty()) << semantic;
	}
	// Six sends without a camera produce a single log line, not one per send.
	EXPECT_EQ(1u, std::count_if(Log.Lines.begin(), Log.Lines.end(),
		[](const std::string& line) { return line.find("no active camera") != std::string::npos; }));
	// Values from the driver's matrices need no camera.
	SConstant position(4, ERY_PARAM_FLOAT4, "eye", "ViewPosition");
	// ViewPosition is computed from the driver's view matrix, so it still sends its one call.
	EXPECT_EQ(1u, send(&bind, position).size());
}
}
