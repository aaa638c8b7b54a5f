// A scene's post-effect channels reaching the engine context's render settings: a scene with a
// full "RynoRenderSettings" block and a camera with depth of field and stereo, the same scene
// without the block (its channels' defaults), and a block of glow and streak alone, which keeps
// the anti-aliasing a scene without its channels has. Animated once at t = 0 as a shown main
// slot does, without an engine: the setters write the context's block all the same.
#include "SceneTextSupport.h"

#include "RyEngineContext.h"
#include "RySceneItems.h"
#include "RySceneSlots.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

using namespace irr;

namespace
{

const char* const FullBlock = R"(
{ RynoRenderSettings
	CH_GLOW_ENABLE I4 1
	CH_GLOW_INTENSITY FP 0.75
	CH_GLOW_RADIUS FP 6
	CH_GLOW_SURFACE_INTENSITY FP 0.5
	CH_STREAK_ENABLE I4 1
	CH_STREAK_THRESHOLD FP 0.9
	CH_STREAK_INTENSITY FP 1.5
	CH_STREAK_TINT FP 1 0.5 0.25
	CH_STREAK_ATTENUATION FP 0.95
	CH_STREAK_ANGLE FP 0.5
	CH_BLOOM_ENABLE I4 1
	CH_BLOOM_THRESHOLD FP 0.8
	CH_BLOOM_INTENSITY FP 2
	CH_DOF_ADVANCED_ENABLE I4 1
	CH_DOF_MINFOCUSDIST FP 1
	CH_DOF_FOCUSEDDIST FP 4
	CH_DOF_MAXFOCUSDIST FP 9
	CH_DOF_RADIUSSCALE FP 3
	CH_SSAO_ENABLE I4 1
	CH_SSAO_DISTANCEREACH FP 0.25
	CH_SSAO_MAXDEPTHDECLINE FP 0.125
	CH_SSAO_DEPTHALIASINGEPSILON FP 0.0625
	CH_SSAO_OUTPUTMULTIPLIER FP 1.25
	CH_SHADOW_ENABLE I4 1
	CH_SHADOW_EPSILON FP 0.002
	CH_AA_JITTER I4 2
	CH_AA_LOCATION I4 2
	CH_AA_MODE I4 0
	CH_AA_BLENDING I4 3
	CH_AA_BLENDING_WEIGHT I4 4
	CH_AA_VLIMIT_ENABLE I4 1
	CH_AA_VLIMIT_VAL FP 0.3
}
)";

const char* const GlowAndStreakBlock = R"(
{ RynoRenderSettings
	CH_GLOW_ENABLE I4 1
	CH_GLOW_INTENSITY FP 0.75
	CH_STREAK_ENABLE I4 1
	CH_STREAK_ANGLE FP 0.5
}
)";

//! A scene of one camera (depth of field and stereo on) with the given settings block.
std::string sceneWith(const char* block)
{
	return std::string(R"({ Scene
{ SceneInfo
	frameStart I4 0
	frameEnd I4 10
	frameStep I4 1
	framesPerSecond FP 25
}
{ Cameras
	{ Camera
		position FP 0 0 -10
		rotation FP 0 0 0
		zoomFactor FP 3.2
		flags I4 9
		focalDistance FP 7
		fStop FP 2.8
		separation FP 0.06
		usingConvergencePoint I4 1
		convergencePoint FP 12
	}
}
)") + block + "}\n";
}

//! The context's render settings after one animation of the scene at t = 0, from a block full
//! of a value no setter writes (so a field left alone shows).
SRyEngineRenderSettings settingsOf(const std::string& text)
{
	SRyEngineRenderSettings& out = ryGetEngineContext()->renderSettings;
	std::memset(&out, 0x7F, sizeof(out));
	ScenePtr desc = loadSceneText(text);
	EXPECT_NE(nullptr, desc);
	if (!desc)
		return out;
	SRySceneSlot slot = {};
	slot.inUse = 1;
	slot.desc = desc.get();
	SRySceneSwitches& s = slot.switches;
	s.glow = s.streak = s.dof = s.advancedDof = s.bloom = s.ssao = s.shadow = -1;
	s.aaJitter = s.aaLocation = s.aaMode = s.aaBlending = s.aaBlendingWeight = s.aaVelocityLimit = -1;
	const SRySceneTime time = { 0.0f, 0.0f };
	ryAnimateSlotProcessing(&slot, time);
	float position[3];
	ryAnimateSlotCamera(&slot, time, position, 0);
	return out;
}

//! A field left as settingsOf found it.
bool untouched(f32 value)
{
	f32 sentinel;
	std::memset(&sentinel, 0x7F, sizeof(sentinel));
	return std::memcmp(&value, &sentinel, sizeof(value)) == 0;
}

} // namespace

TEST(SceneRenderSettingsTest, ChannelsReachTheContextAndMissingOnesTakeTheirDefaults)
{
	const SRyEngineRenderSettings full = settingsOf(sceneWith(FullBlock));
	const SRyEngineRenderSettings none = settingsOf(sceneWith(""));
	const SRyEngineRenderSettings glowOnly = settingsOf(sceneWith(GlowAndStreakBlock));
	const f32 degrees = 0.5f * 57.29578f;
	const f32 Unset = NAN;
	struct SRow
	{
		const char* Field;
		std::function<f32(const SRyEngineRenderSettings&)> Read;
		f32 Full;
		//! Without the block; Unset where nothing writes the field while the effect is off.
		f32 None;
	};
#define RY_FIELD(name) #name, [](const SRyEngineRenderSettings& s) { return f32(s.name); }
	const SRow rows[] = {
		{ RY_FIELD(glowEnabled), 1.0f, 0.0f },
		{ RY_FIELD(glowIntensity), 0.75f, 0.0f },
		{ RY_FIELD(glowRadius), 6.0f, 0.0f },
		{ RY_FIELD(glowSurfaceIntensity), 0.5f, 1.0f },
		{ RY_FIELD(bloomEnabled), 1.0f, 0.0f },
		{ RY_FIELD(bloomThreshold), 0.8f, Unset },
		{ RY_FIELD(bloomIntensity), 2.0f, Unset },
		{ RY_FIELD(lightStreakEnabled), 1.0f, 0.0f },
		{ RY_FIELD(lightStreakThreshold), 0.9f, Unset },
		{ RY_FIELD(lightStreakIntensity), 1.5f, Unset },
		{ RY_FIELD(lightStreakTintRed), 1.0f, Unset },
		{ RY_FIELD(lightStreakTintGreen), 0.5f, Unset },
		{ RY_FIELD(lightStreakTintBlue), 0.25f, Unset },
		{ RY_FIELD(lightStreakAttenuation), 0.95f, Unset },
		{ RY_FIELD(lightStreakAngle), degrees, Unset },
		{ RY_FIELD(ssaoEnabled), 1.0f, 0.0f },
		{ RY_FIELD(ssaoDistanceReach), 0.25f, Unset },
		{ RY_FIELD(ssaoMaxDepthDecline), 0.125f, Unset },
		{ RY_FIELD(ssaoDepthAliasingEpsilon), 0.0625f, Unset },
		{ RY_FIELD(ssaoOutputMultiplier), 1.25f, Unset },
		{ RY_FIELD(shadowsEnabled), 1.0f, 0.0f },
		{ RY_FIELD(shadowEpsilon), 0.002f, Unset },
		{ RY_FIELD(antialiasJitter), 2.0f, 0.0f },
		{ RY_FIELD(antialiasLocation), 2.0f, 1.0f },
		{ RY_FIELD(antialiasMode), 0.0f, 1.0f },
		{ RY_FIELD(antialiasBlending), 3.0f, 0.0f },
		{ RY_FIELD(antialiasBlendWeight), 4.0f, 0.0f },
		{ RY_FIELD(antialiasVLimitEnabled), 1.0f, 0.0f },
		{ RY_FIELD(antialiasVLimit), 0.3f, 0.0f },
		// The camera's own depth of field and stereo, the same with and without the block.
		{ RY_FIELD(dofEnabled), 1.0f, 1.0f },
		{ RY_FIELD(focalDistance), 7.0f, 7.0f },
		{ RY_FIELD(fStop), 2.8f, 2.8f },
		{ RY_FIELD(dofAdvancedEnabled), 1.0f, 0.0f },
		{ RY_FIELD(dofRangeMin), 1.0f, 0.0f },
		{ RY_FIELD(dofRangeMax), 9.0f, 0.0f },
		{ RY_FIELD(dofRangeFocused), 4.0f, 0.0f },
		{ RY_FIELD(dofRadiusScale), 3.0f, 0.0f },
		{ RY_FIELD(stereoEnabled), 1.0f, 1.0f },
		{ RY_FIELD(stereoSeparation), 0.06f, 0.06f },
		{ RY_FIELD(stereoUseConvergencePoint), 1.0f, 1.0f },
		{ RY_FIELD(stereoConvergencePoint), 12.0f, 12.0f },
	};
#undef RY_FIELD
	for (const SRow& row : rows)
	{
		EXPECT_NEAR(row.Full, row.Read(full), 1e-5f) << row.Field << " with the block";
		if (std::isnan(row.None))
			EXPECT_TRUE(untouched(row.Read(none))) << row.Field << " is set while its effect is off";
		else
			EXPECT_NEAR(row.None, row.Read(none), 1e-5f) << row.Field << " without the block";
	}

	// A block without anti-aliasing channels leaves anti-aliasing as a scene without a block has
	// it: on, at the end of the frame.
	EXPECT_EQ(1, glowOnly.antialiasLocation);
	EXPECT_EQ(1, glowOnly.antialiasMode);
	EXPECT_EQ(0, glowOnly.antialiasJitter);
	EXPECT_EQ(1, glowOnly.glowEnabled);
	EXPECT_NEAR(0.0f, glowOnly.glowRadius, 1e-6f) << "a missing glow channel reads 0";
	EXPECT_NEAR(degrees, glowOnly.lightStreakAngle, 1e-4f);
	EXPECT_NEAR(0.0f, glowOnly.lightStreakIntensity, 1e-6f);
}
