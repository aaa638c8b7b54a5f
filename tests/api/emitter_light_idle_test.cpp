// The emitter, light, surface, probe and renderer commands while the engine is down: every call
// reports through the pending error (or answers its neutral value) and none crashes.
#include "RyEngineContext.h"
#include "RyFxEmitterApi.h"
#include "RyLightApi.h"
#include "RyLog.h"
#include "RyProbesApi.h"
#include "RyRendererApi.h"
#include "RySceneClockApi.h"
#include "RySceneDesc.h"
#include "RySurfaceApi.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Snapshot of the pending error; pending is true only when ryGetLastError handed back a text, and
// text is then a copy of it, otherwise empty.
struct SPendingError
{
	bool pending;
	int code;
	std::string text;
};

// Reads the pending error without clearing it. code starts at 0 so the struct always holds a
// defined value, and a null text becomes an empty string because a std::string cannot be built
// from a null pointer.
SPendingError pendingError()
{
	int code = 0;
	const char* text = ryGetLastError(&code);
	return SPendingError{text != nullptr, code, text ? text : ""};
}

class ApiIdleTest : public ::testing::Test
{
protected:
	// Every test here needs an engine that was never started, so a running context fails the test
	// at once. Logging and error boxes are turned off so refused calls neither print nor block,
	// and any error left by an earlier test is dropped.
	void SetUp() override
	{
		ASSERT_EQ(0, ryGetEngineContext()->initialised);
		rySetLogLevel(RY_LOG_NONE);
		ryDisableErrorBoxes();
		ryClearLastError();
	}
	// Puts the log level back and drops the error so the next suite starts without one.
	void TearDown() override
	{
		ryClearLastError();
		rySetLogLevel(RY_LOG_INFO);
	}
};
} // namespace

TEST_F(ApiIdleTest, CommandsOnAnIdReportWithTheirFamilysText)
{
	// Ten floats, enough for the two keys the gradient row asks for.
	const float keys[10] = {0, 1, 1, 1, 1, 10, 0, 0, 0, 0};
	const struct
	{
		const char* what;
		std::function<void()> call;
		int code;
		const char* prefix;
	} rows[] = {
		{"emitter birth rate", [] { rySetFxEmitterBirthRate(5, 10.f); }, 1, "FxEmitter ID 5 does not exist. "},
		{"emitter colour", [] { rySetFxEmitterColor(7, 0xFF8000); }, 1, "FxEmitter ID 7 does not exist. "},
		{"emitter gradient", [&] { rySetFxEmitterColorGradient(7, 2, keys); }, 1, "FxEmitter ID 7 does not exist. "},
		{"emitter show", [] { ryShowFxEmitter(-1); }, 1, "FxEmitter ID -1 does not exist. "},
		{"emitter lock", [] { ryLockFxEmitterOff(1000); }, 1, "FxEmitter ID 1000 does not exist. "},
		{"emitter effect", [] { rySetFxEmitterDefaultEffect(3); }, 1, "FxEmitter ID 3 does not exist. "},
		{"emitter parent", [] { rySetFxEmitterParent(3, 4); }, 1, "FxEmitter ID 3 does not exist. "},
		{"emitter make", [] { ryMakeFxEmitterBox(5, nullptr, 1, 1, 1); }, 1, "invalid FxEmitter ID 5 : "},
		{"emitter make static", [] { ryMakeFxEmitterMeshStatic(5, nullptr, 1); }, 1, "invalid FxEmitter ID 5 : "},
		{"light colour", [] { ryColorLight(2, 1, 0, 0); }, 1, "Light ID 2 does not exist. "},
		{"light range", [] { rySetLightRange(2, 5.f); }, 1, "Light ID 2 does not exist. "},
		{"light image", [] { rySetLightProjectionImage(2, "x.png"); }, 1, "Light ID 2 does not exist. "},
		{"light make", [] { ryMakeLight(2); }, 1, "invalid Light ID 2 : "},
		{"surface value", [] { rySetObjectSurfaceParamFloat(4, 0, 1, 1.f); }, 1, "Object ID 4 does not exist"},
		{"surfaces", [] { rySetObjectSurfaces(4, 1, nullptr, true); }, 1, "Object ID 4 does not exist"},
		{"surface effect", [] { rySetObjectSurfaceEffect(4, 0, 9); }, 3, "Effect ID 9 does not exist. "},
		{"probes init", [] { ryInitProbes(6, 32, 4); }, 1, "Probes ID 6 does not exist. "},
		{"probes render", [] { ryRenderProbes(6, true); }, 1, "Probes ID 6 does not exist. "},
		{"probes make", [] { ryMakeProbes(6, "p"); }, 1, "invalid Probes ID 6 : "},
		{"renderer make", [] { ryMakeRenderer(8, 0, 0, nullptr); }, 1, "invalid Renderer ID 8 : "},
	};
	// The error is cleared before each call so the pending one belongs to that row alone. find
	// returning 0 means the text begins with the prefix, so only the start of the text is checked.
	for (const auto& row : rows)
	{
		ryClearLastError();
		row.call();
		const SPendingError error = pendingError();
		ASSERT_TRUE(error.pending) << row.what;
		EXPECT_EQ(row.code, error.code) << row.what;
		EXPECT_EQ(0u, error.text.find(row.prefix)) << row.what << ": " << error.text;
	}
}

TEST_F(ApiIdleTest, QueriesAndDeletesAreQuietAndNeutral)
{
	ryDeleteFxEmitter(5);
	ryDeleteLight(5);
	ryDeleteProbes(5);
	ryDeleteRenderer(5);
	rySelectProbes(5);
	rySelectProbes(-1);
	rySelectRenderer(5);
	rySetSceneTime(100);
	rySetSceneFrameRate(25.f);
	ryMarkCameraTransition();
	ryColorAmbientLight(0x102030);
	// Checked once after all of the calls above, so a report from any one of them fails here.
	EXPECT_FALSE(pendingError().pending);
	EXPECT_EQ(nullptr, ryGetFxEmitterNode(5));
	EXPECT_FALSE(ryFxEmitterExist(5));
	EXPECT_EQ(nullptr, ryGetLight(5));
	EXPECT_FALSE(ryLightExist(5));
	EXPECT_FALSE(ryProbesExist(5));
	EXPECT_FALSE(pendingError().pending);
	// These two answer a neutral value and report the free ID.
	EXPECT_FALSE(ryLightVisible(5));
	EXPECT_TRUE(pendingError().pending);
	ryClearLastError();
	EXPECT_FALSE(ryProbesRendered(5));
	EXPECT_TRUE(pendingError().pending);
	ryClearLastError();
	// With no engine, making renderer textures answers -1 and loading a surface channel texture
	// answers null.
	EXPECT_EQ(-1, ryCreateRendererTextures(nullptr));
	EXPECT_EQ(nullptr, ryLoadSurfaceChannelTexture(35, "sky.dds", true));
}
