// Lights, shadows, post effects and antialias without a GPU: the values the passes compute
// (light ranges, shadow cameras, variant choices, shadow-pool entries, glow levels, streak
// passes, jitter samples, blend weights) and the antialias's history copy over a recording
// driver.
#include "CRyLightSceneNodeExt.h"
#include "CRyPostAntialias.h"
#include "CRyPostGlow.h"
#include "CRyPostLightStreak.h"
#include "CRyRenderLightBuffer.h"
#include "CRyRenderLightPass.h"
#include "CRyRenderLightVolumetric.h"
#include "RyLightShadowMatrices.h"
#include "RyLightVolumeMeshes.h"

#include "../core/CapturingLogger.h"
#include "../scene/RecordingRenderSupport.h"
#include "TestNullDriver.h"

#include <CIrrDeviceNull.h>
#include <irrlicht.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace irr;

namespace
{
// Fixture giving each light test a fresh 64 x 64 null device and its scene manager; every light
// made by light() belongs to that scene and goes away when TearDown drops the device.
class LightTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// A fatal ASSERT here stops SetUp, and gtest then skips the test body, so the tests use
		// Device and Scene without checking them again.
		Device = createTestNullDevice(nullptr, core::dimension2du(64, 64));
		ASSERT_NE(nullptr, Device);
		Scene = Device->getSceneManager();
		ASSERT_NE(nullptr, Scene);
	}
	void TearDown() override
	{
		// Device stays null when creation failed, so the drop is guarded.
		if (Device)
			Device->drop();
	}

	//! A light with the extension (falloff given) at the origin, turned by rotation.
	scene::ILightSceneNode* light(video::E_LIGHT_TYPE type, f32 radius, s32 falloff,
		const core::vector3df& rotation = core::vector3df(0, 0, 0), bool withExt = true)
	{
		scene::ILightSceneNode* node = Scene->addLightSceneNode(nullptr, core::vector3df(0, 0, 0));
		video::SLight& data = node->getLightData();
		data.Type = type;
		data.Radius = radius;
		// Every light gets the same cones; the spot shadow test expects a projection scale of 1,
		// which fits the 45-degree outer cone taken as a half-angle.
		data.OuterCone = 45.f;
		data.InnerCone = 30.f;
		node->setRotation(rotation);
		// The absolute transformation is brought up to date here because the tests read it, or
		// build shadow matrices from it, without any scene update running.
		node->updateAbsolutePosition();
		// Passing withExt as false leaves the node without settings, which is how the default
		// falloff is checked.
		if (withExt)
		{
			// The extension rides on the node as an animator; addAnimator takes its own reference,
			// so the creator's reference is dropped at once.
			CRyLightSceneNodeExt* ext = new CRyLightSceneNodeExt(node);
			ext->getSettings().FalloffType = falloff;
			node->addAnimator(ext);
			ext->drop();
		}
		return node;
	}

	IrrlichtDevice* Device = nullptr;
	scene::ISceneManager* Scene = nullptr;
};
} // namespace

TEST_F(LightTest, RangeFollowsTheFalloffKind)
{
	// For a radius of 10, falloff 1 expects the radius itself, falloff 4 and 5 expect 200 and 100,
	// and falloff 0 and 2 both expect 10000000.
	const struct
	{
		s32 Falloff;
		f32 Range;
	} rows[] = { { 1, 10.f }, { 4, 200.f }, { 5, 100.f }, { 0, 10000000.f }, { 2, 10000000.f } };
	for (const auto& row : rows)
		EXPECT_FLOAT_EQ(row.Range, getLightRange(light(video::ELT_SPOT, 10.f, row.Falloff))) << row.Falloff;
	// A point light with no extension must answer the same 10 as falloff 1 on a radius of 10.
	EXPECT_FLOAT_EQ(10.f, getLightRange(light(video::ELT_POINT, 10.f, 0, core::vector3df(), false)))
		<< "without settings the falloff is 1";
}

TEST_F(LightTest, SpotShadowCameraUsesTheOuterConeAndRange)
{
	core::matrix4 view, projection;
	f32 position[3], nearValue, farValue;
	// Falloff 4 on radius 10 gives the range 200 from the test above, which becomes the far plane;
	// the near plane is 0.01.
	getLightShadowMatrices(light(video::ELT_SPOT, 10.f, 4), Scene, view, projection, position, nearValue, farValue);
	EXPECT_FLOAT_EQ(0.01f, nearValue);
	EXPECT_FLOAT_EQ(200.f, farValue);
	// Scale 1 on X and Y comes from the 45-degree cone; projection[11] = 1 with projection[15] = 0
	// marks a perspective matrix, and projection[10] = far / (far - near), here 200 / 199.99.
	EXPECT_NEAR(1.f, projection[0], 1e-6f);
	EXPECT_NEAR(1.f, projection[5], 1e-6f);
	EXPECT_FLOAT_EQ(1.f, projection[11]);
	EXPECT_FLOAT_EQ(200.f / (200.f - 0.01f), projection[10]);
	EXPECT_FLOAT_EQ(0.f, projection[15]);

	// Falloff 0 has the range 10000000, so this checks that the far plane stops at 5000.
	getLightShadowMatrices(light(video::ELT_SPOT, 10.f, 0), Scene, view, projection, position, nearValue, farValue);
	EXPECT_FLOAT_EQ(5000.f, farValue) << "a range beyond 5000 keeps the far plane at 5000";

	// A point at the light's +Z lands in front of its camera, on the axis.
	core::vector3df ahead(0, 0, 50);
	// The view is the one from the unrotated falloff-0 light, whose camera sits at the origin
	// looking down +Z, so the point keeps its coordinates.
	view.transformVect(ahead);
	EXPECT_NEAR(0.f, ahead.X, 1e-4f);
	EXPECT_NEAR(0.f, ahead.Y, 1e-4f);
	EXPECT_NEAR(50.f, ahead.Z, 1e-4f);
}

TEST_F(LightTest, DirectionalShadowCameraIsOrthographicWithFarOne)
{
	// The sun's shadow box is 40 wide and 20 high, and its camera is placed 7 units back along the
	// light.
	scene::ILightSceneNode* sun = light(video::ELT_DIRECTIONAL, 10.f, 1);
	IRyLightSceneNodeExt* ext = ryGetLightSceneNodeExt(sun);
	ext->getSettings().DistantShadowDimWidth = 40.f;
	ext->getSettings().DistantShadowDimHeight = 20.f;
	ext->getSettings().DistantShadowPositionOffset = 7.f;
	core::matrix4 view, projection;
	f32 position[3], nearValue, farValue;
	getLightShadowMatrices(sun, Scene, view, projection, position, nearValue, farValue);
	// The reported far value is 1, yet the orthographic depth terms are built from 0.01 and 5000:
	// projection[10] = 1 / 4999.99 and projection[14] = 0.01 / -4999.99.
	EXPECT_FLOAT_EQ(1.f, farValue);
	EXPECT_FLOAT_EQ(2.f / 40.f, projection[0]);
	EXPECT_FLOAT_EQ(2.f / 20.f, projection[5]);
	EXPECT_FLOAT_EQ(1.f / (5000.f - 0.01f), projection[10]);
	EXPECT_FLOAT_EQ(0.01f / (0.01f - 5000.f), projection[14]);
	EXPECT_FLOAT_EQ(1.f, projection[15]);
	EXPECT_FLOAT_EQ(0.f, projection[11]);
	// Placed the offset behind the light along its direction (+Z).
	EXPECT_NEAR(-7.f, position[2], 1e-5f);
}

TEST_F(LightTest, ShadowUpVectorForVerticalLooksAndTheCancellingCase)
{
	// Each row gives a light direction and whether the shadow up vector must switch from +Y to +Z.
	const struct
	{
		core::vector3df Direction;
		bool UpZ;
		const char* What;
	} rows[] = {
		{ core::vector3df(0, -1, 0), true, "straight down" },
		{ core::vector3df(0, 1, 0), true, "straight up" },
		{ core::vector3df(1e-7f, -1, -3e-8f), true, "down with rounding" },
		{ core::vector3df(0.5f, -0.2f, -0.5f), true, "X = -Z" },
		{ core::vector3df(0, 0, 1), false, "ahead" },
		{ core::vector3df(0.3f, -0.9f, 0), false, "steep but not vertical" },
	};
	for (const auto& row : rows)
	{
		const core::vector3df up = getLightShadowUpVector(core::vector3df(0, 0, 0), row.Direction);
		EXPECT_EQ(row.UpZ ? core::vector3df(0, 0, 1) : core::vector3df(0, 1, 0), up) << row.What;
	}
	// A light pitched 90 degrees points down; its shadow view is a proper matrix.
	const core::vector3df down = rotateHeadingPitchBank(core::vector3df(90, 0, 0), core::vector3df(0, 0, 1));
	EXPECT_NEAR(-1.f, down.Y, 1e-6f);
	core::matrix4 view, projection;
	f32 position[3], nearValue, farValue;
	getLightShadowMatrices(light(video::ELT_SPOT, 10.f, 1, core::vector3df(90, 0, 0)), Scene, view, projection,
		position, nearValue, farValue);
	core::matrix4 inverse;
	// With +Z chosen as up for this downward look, the view must still be invertible, and a point
	// 5 below the light must land at depth 5.
	EXPECT_TRUE(view.getInverse(inverse));
	core::vector3df below(0, -5, 0);
	view.transformVect(below);
	EXPECT_NEAR(5.f, below.Z, 1e-4f);
}

TEST_F(LightTest, HeadingPitchBankMatchesTheLightsOwnDirection)
{
	// Banked rotations among them: the light shines where the library turns it, and its shadow
	// camera looks the same way.
	const core::vector3df rotations[] = { core::vector3df(30, 60, 0), core::vector3df(0, 90, -90),
		core::vector3df(0, 0, 45), core::vector3df(20, -35, 70), core::vector3df(-60, 120, 200),
		core::vector3df(90, 0, 0) };
	// Each rotation, including banked ones and one above 180 degrees, is checked against the
	// light's own absolute transformation.
	for (const core::vector3df& rotation : rotations)
	{
		scene::ILightSceneNode* node = light(video::ELT_SPOT, 10.f, 1, rotation);
		const core::vector3df ours = rotateHeadingPitchBank(rotation, core::vector3df(0, 0, 1));
		core::vector3df library(0, 0, 1);
		node->getAbsoluteTransformation().rotateVect(library);
		EXPECT_NEAR(library.X, ours.X, 1e-5f) << rotation.X << " " << rotation.Y << " " << rotation.Z;
		EXPECT_NEAR(library.Y, ours.Y, 1e-5f) << rotation.X << " " << rotation.Y << " " << rotation.Z;
		EXPECT_NEAR(library.Z, ours.Z, 1e-5f) << rotation.X << " " << rotation.Y << " " << rotation.Z;
		// Another vector than the light's axis: the whole turn agrees, not only the axis.
		const core::vector3df side = rotateHeadingPitchBank(rotation, core::vector3df(1, 2, 3));
		core::vector3df librarySide(1, 2, 3);
		node->getAbsoluteTransformation().rotateVect(librarySide);
		EXPECT_LT(side.getDistanceFrom(librarySide), 1e-4f) << rotation.X << " " << rotation.Y << " " << rotation.Z;

		core::matrix4 view, projection;
		f32 position[3], nearValue, farValue;
		getLightShadowMatrices(node, Scene, view, projection, position, nearValue, farValue);
		// A point 5 units along the light's direction must land on the shadow camera's axis at
		// depth 5.
		core::vector3df ahead = library * 5.f;
		view.transformVect(ahead);
		EXPECT_NEAR(0.f, ahead.X, 1e-4f) << rotation.X << " " << rotation.Y << " " << rotation.Z;
		EXPECT_NEAR(0.f, ahead.Y, 1e-4f) << rotation.X << " " << rotation.Y << " " << rotation.Z;
		EXPECT_NEAR(5.f, ahead.Z, 1e-4f) << "the shadow camera looks where the light shines";
	}
}

TEST_F(LightTest, ConeVolumeHasItsApexAtTheLightAndOpensAlongZ)
{
	// The cone is a unit cone: its apex is at z = 0 and its base, of radius 1, is at z = 1.
	scene::IMesh* cone = ryCreateLightConeMesh(Scene->getGeometryCreator(), Scene->getMeshManipulator());
	ASSERT_NE(nullptr, cone);
	const core::aabbox3df box = cone->getBoundingBox();
	EXPECT_NEAR(0.f, box.MinEdge.Z, 1e-5f);
	EXPECT_NEAR(1.f, box.MaxEdge.Z, 1e-5f);
	EXPECT_NEAR(-1.f, box.MinEdge.X, 1e-5f);
	EXPECT_NEAR(1.f, box.MaxEdge.X, 1e-5f);
	// Every vertex lies within the cone's radius at its depth: the wide end is at z = 1.
	for (u32 b = 0; b < cone->getMeshBufferCount(); ++b)
	{
		scene::IMeshBuffer* buffer = cone->getMeshBuffer(b);
		for (u32 v = 0; v < buffer->getVertexCount(); ++v)
		{
			const core::vector3df p = buffer->getPosition(v);
			// With the radius growing from 0 at the apex to 1 at z = 1, a vertex's distance from
			// the Z axis may not exceed its Z, with 1e-4 of slack.
			EXPECT_LE(std::sqrt(p.X * p.X + p.Y * p.Y), p.Z + 1e-4f) << "vertex " << v;
		}
	}
	// Both meshes are dropped by the test, which owns what the creators return.
	cone->drop();
	scene::IMesh* sphere = ryCreateLightSphereMesh(Scene->getGeometryCreator());
	ASSERT_NE(nullptr, sphere);
	// A top at y = 1 shows the sphere has a radius of 1.
	EXPECT_NEAR(1.f, sphere->getBoundingBox().MaxEdge.Y, 1e-4f);
	sphere->drop();
}

TEST(LightVariants, ShadowFuzzPicksTheSampleMacro)
{
	// The rows test the fuzz boundaries: 3.5 still gives variant 3 and 4 gives variant 4, while
	// 15.9 gives variant 5 and 16 gives variant 6.
	const struct
	{
		f32 Fuzz;
		u32 Variant;
		const char* Macro;
	} rows[] = { { 0.f, 1, "USE_SH0" }, { 1.f, 2, "USE_SH1" }, { 3.5f, 3, "USE_SH2" }, { 4.f, 4, "USE_SH4" },
		{ 15.9f, 5, "USE_SH8" }, { 16.f, 6, "USE_SH16" }, { 40.f, 7, "USE_SH32" } };
	for (const auto& row : rows)
	{
		const u32 s = CRyRenderLightBuffer::getShadowVariant(row.Fuzz);
		EXPECT_EQ(row.Variant, s) << row.Fuzz;
		// The variant index is the light kind times 8 plus the shadow variant: kind 0 is
		// USE_DISTANT, kind 1 USE_POINT and kind 2 USE_SPOTLIGHT; each macro list ends at an entry
		// with a null Name.
		const SRyEffectMacro* macros = CRyRenderLightBuffer::getVariantMacros(2 * 8 + s);
		ASSERT_NE(nullptr, macros);
		EXPECT_STREQ("USE_SPOTLIGHT", macros[0].Name);
		EXPECT_STREQ("USE_SHADOW", macros[1].Name);
		EXPECT_STREQ(row.Macro, macros[2].Name);
		EXPECT_EQ(nullptr, macros[3].Name);
	}
	EXPECT_STREQ("USE_DISTANT", CRyRenderLightBuffer::getVariantMacros(0)[0].Name);
	EXPECT_EQ(nullptr, CRyRenderLightBuffer::getVariantMacros(0)[1].Name);
	EXPECT_STREQ("USE_POINT", CRyRenderLightBuffer::getVariantMacros(8)[0].Name);
	// For point lights, every index from 9 to 15 yields a null list, not an empty one.
	for (u32 s = 1; s < 8; ++s)
		EXPECT_EQ(nullptr, CRyRenderLightBuffer::getVariantMacros(8 + s)) << "point lights have no shadow variant";
}

TEST(LightVariants, VolumetricSpotVariants)
{
	// The rows fit variant = (quality - 1) * 3, plus 2 for the shadow and 1 for the image, with 0
	// when quality is 0 or both flags are off: quality 4 with both gives 9 + 3 = 12, and variant 4
	// is quality 2 with only the image.
	EXPECT_EQ(0u, CRyRenderLightVolumetric::getSpotVariant(0, true, true)) << "quality 0 uses the standard effect";
	EXPECT_EQ(0u, CRyRenderLightVolumetric::getSpotVariant(3, false, false));
	EXPECT_EQ(1u, CRyRenderLightVolumetric::getSpotVariant(1, false, true));
	EXPECT_EQ(2u, CRyRenderLightVolumetric::getSpotVariant(1, true, false));
	EXPECT_EQ(3u, CRyRenderLightVolumetric::getSpotVariant(1, true, true));
	EXPECT_EQ(12u, CRyRenderLightVolumetric::getSpotVariant(4, true, true));
	EXPECT_EQ(12u, CRyRenderLightVolumetric::getSpotVariant(9, true, true)) << "quality clamps at 4";
	const SRyEffectMacro* both4 = CRyRenderLightVolumetric::getSpotVariantMacros(12);
	EXPECT_STREQ("USE_SHADOW", both4[0].Name);
	EXPECT_STREQ("USE_PROJIMAGE", both4[1].Name);
	EXPECT_STREQ("QUALITY_4", both4[2].Name);
	EXPECT_EQ(nullptr, both4[3].Name);
	const SRyEffectMacro* image2 = CRyRenderLightVolumetric::getSpotVariantMacros(4);
	EXPECT_STREQ("USE_PROJIMAGE", image2[0].Name);
	EXPECT_STREQ("QUALITY_2", image2[1].Name);
	EXPECT_EQ(nullptr, CRyRenderLightVolumetric::getSpotVariantMacros(0)[0].Name);
}

TEST(ShadowPool, EntryForTheRequestedSize)
{
	// The pool holds four maps, with two of size 512; Held marks entries already taken by another
	// light.
	const u32 sizes[4] = { 256, 512, 512, 1024 };
	const struct
	{
		s32 Requested;
		// The rows expect the largest map not above the request, the smallest map for requests
		// under 256, and the next map when the fitting one is held. When every candidate is held,
		// the last entry comes back even though it is held.
		bool Held[4];
		s32 Entry;
		const char* What;
	} rows[] = {
		{ 300, { false, false, false, false }, 0, "300 takes 256" },
		{ 100, { false, false, false, false }, 0, "below 256 takes 256" },
		{ 700, { false, false, false, false }, 1, "700 takes the first 512" },
		{ 512, { false, false, false, false }, 1, "512 takes the first 512" },
		{ 700, { false, true, false, false }, 2, "the first 512 held by a volumetric light" },
		{ 700, { false, true, true, false }, 3, "both 512 held: the larger map" },
		{ 2048, { false, false, false, false }, 3, "2048 takes 1024" },
		{ 1024, { false, false, false, true }, 3, "1024 held: the walk's fallback takes the last" },
		{ 300, { true, false, false, false }, 1, "256 held: the next larger map" },
	};
	for (const auto& row : rows)
		EXPECT_EQ(row.Entry, CRyRenderLightPass::chooseShadowEntry(sizes, row.Held, 4, row.Requested)) << row.What;
	// An empty pool answers -1, and Held is never read when the count is 0.
	EXPECT_EQ(-1, CRyRenderLightPass::chooseShadowEntry(sizes, nullptr, 0, 512));
}

TEST(PostTables, GlowLevelsByRadius)
{
	// Three glow levels: radius 16 turns all off, 40 gives 1, 1 and 0.5, and 20 gives only the
	// first level at 0.25.
	f32 w[3];
	CRyPostGlow::getLevelWeights(16.f, w);
	EXPECT_EQ(0.f, w[0]);
	EXPECT_EQ(0.f, w[1]);
	EXPECT_EQ(0.f, w[2]);
	CRyPostGlow::getLevelWeights(40.f, w);
	EXPECT_EQ(1.f, w[0]);
	EXPECT_EQ(1.f, w[1]);
	EXPECT_EQ(0.5f, w[2]);
	CRyPostGlow::getLevelWeights(20.f, w);
	EXPECT_FLOAT_EQ(0.25f, w[0]);
	EXPECT_EQ(0.f, w[1]);
}

TEST(PostTables, LightStreakDrawsEightPassesEndingInB)
{
	// The eight passes run pass numbers 1 to 4 twice, first with sign +1 and then with -1, and
	// alternate their target starting with A, so the eighth pass writes B.
	const CRyPostLightStreak::SPass* passes = CRyPostLightStreak::getPasses();
	ASSERT_EQ(8u, CRyPostLightStreak::PASS_COUNT);
	for (u32 i = 0; i < 8; ++i)
	{
		EXPECT_EQ(s32(i % 4 + 1), passes[i].PassNumber) << i;
		EXPECT_EQ(i < 4 ? 1.f : -1.f, passes[i].DirectionSign) << i;
		EXPECT_EQ(i % 2 == 0, passes[i].IntoA) << i;
	}
	EXPECT_FALSE(passes[7].IntoA) << "the two-sided streak ends in B";
}

TEST(Antialias, JitterSamples)
{
	// Random samples come from shared state, so a reset makes the draws below repeatable.
	CRyPostAntialias::resetJitterState();
	// With a pattern size of 1, every index gives the centre sample.
	EXPECT_EQ(core::vector2df(0, 0), CRyPostAntialias::getJitterSample(5, 1));
	EXPECT_EQ(core::vector2df(0.25f, -0.25f), CRyPostAntialias::getJitterSample(3, 2));
	EXPECT_EQ(core::vector2df(-0.25f, 0.25f), CRyPostAntialias::getJitterSample(4, 2));
	EXPECT_EQ(core::vector2df(0.125f, 0.375f), CRyPostAntialias::getJitterSample(2, 4));
	// The index wraps at the pattern size: with size 4, indices 2 and 6 give the same sample, and
	// with size 2, index 3 gives the same as 1.
	EXPECT_EQ(core::vector2df(0.125f, 0.375f), CRyPostAntialias::getJitterSample(6, 4));
	EXPECT_EQ(core::vector2df(0.441186f, -0.441166f), CRyPostAntialias::getJitterSample(15, 8));
	// Size 0 draws random samples; the first draw after a reset is fixed, and each draw moves the
	// state on.
	const core::vector2df first = CRyPostAntialias::getJitterSample(0, 0);
	EXPECT_FLOAT_EQ(7719.f / 32767.f - 0.5f, first.X);
	EXPECT_FLOAT_EQ(38.f / 32767.f - 0.5f, first.Y);
	const core::vector2df second = CRyPostAntialias::getJitterSample(0, 0);
	EXPECT_NE(first, second) << "the random state moves on";
	CRyPostAntialias::resetJitterState();
	EXPECT_EQ(first, CRyPostAntialias::getJitterSample(0, 0)) << "a reset starts the sequence again";

	CRyPostAntialias antialias;
	antialias.getSettings().Jitter = 2;
	// Jitter 2 uses sample 2 of the size-4 pattern, scaled by 2 / width and 2 / height into the
	// translation: 2 * 0.125 / 640 on X and 2 * 0.375 / 480 on Y.
	const core::matrix4 jitter = antialias.getJitterMatrix(2, 640, 480);
	EXPECT_FLOAT_EQ(2.f * 0.125f / 640.f, jitter[12]);
	EXPECT_FLOAT_EQ(2.f * 0.375f / 480.f, jitter[13]);
	EXPECT_EQ(1.f, jitter[0]);
	EXPECT_EQ(1.f, jitter[15]);
	EXPECT_EQ(0u, CRyPostAntialias::getJitterPatternSize(5)) << "Jitter 5 is random";
}

TEST(Antialias, BlendWeights)
{
	CRyPostAntialias antialias;
	SRyAntialiasSettings& settings = antialias.getSettings();
	// BlendWeight 0 gives 1 / 2^Jitter, so Jitter 7 gives 1/128. Values 1 to 9 give 1 /
	// 2^(BlendWeight - 1), so 9 gives 1/256. The out-of-range values 10 and -1 give 0.5.
	const struct
	{
		s32 BlendWeight;
		s32 Jitter;
		f32 Weight;
	} rows[] = { { 0, 0, 1.f }, { 0, 1, 0.5f }, { 0, 2, 0.25f }, { 0, 3, 0.125f }, { 0, 7, 0.0078125f },
		{ 1, 2, 1.f }, { 3, 0, 0.25f }, { 9, 0, 0.00390625f }, { 10, 0, 0.5f }, { -1, 0, 0.5f } };
	for (const auto& row : rows)
	{
		settings.BlendWeight = row.BlendWeight;
		settings.Jitter = row.Jitter;
		EXPECT_EQ(row.Weight, antialias.getBlendWeight(false)) << row.BlendWeight << " " << row.Jitter;
		EXPECT_EQ(1.f, antialias.getBlendWeight(true)) << "a camera transition takes the current frame";
	}
}

namespace
{
// These services log each texture draw as "draw <name>" into the same list the driver writes, so
// target changes and draws appear in one order.
class CDrawRecordingServices : public CRecordingRenderServices
{
public:
	using CRecordingRenderServices::CRecordingRenderServices;
	void drawTexture(video::ITexture* texture) override { Calls.push_back("draw " + nameOf(texture)); }
};
} // namespace

// The antialias pass over a recording driver and services, with 8 x 8 targets.
class AntialiasPass : public ::testing::Test
{
protected:
	void TearDown() override
	{
		driver->drop();
		files->drop();
	}
	video::ITexture* addTarget(const char* name)
	{
		return driver->addRenderTargetTexture(core::dimension2du(8, 8), name, video::ECF_A8R8G8B8);
	}

	// The members are built in declaration order: the call list and the file system come before
	// the driver, which takes both, and the targets come after the driver that creates them.
	CallList calls;
	io::IFileSystem* files = io::createFileSystem();
	CRecordingDriver* driver = new CRecordingDriver(files, calls);
	CDrawRecordingServices services{ calls };
	video::ITexture* target = addTarget("target");
	video::ITexture* source = addTarget("source");
	video::ITexture* spare = addTarget("spare");
	CapturingLogger log;
	CRyPostAntialias antialias;
};

TEST_F(AntialiasPass, HistoryIsCopiedOnlyWhenBlendingRuns)
{
	// Only this test gets a history target; the other fixture test passes none.
	video::ITexture* history = addTarget("history");
	SRyAntialiasSettings& settings = antialias.getSettings();
	EXPECT_TRUE(antialias.isActive()) << "the default settings run the morphological pass";

	// Velocity blending without a velocity texture blends nothing but keeps the history going.
	settings.Smaa = 0;
	settings.Blending = 3;
	settings.Jitter = 2;
	calls.clear();
	// The argument after the two history slots selects output to the display, and the last one is
	// the camera cut.
	EXPECT_EQ(source, antialias.render(driver, nullptr, &services, target, source, spare, history, nullptr, true,
		false, false));
	// The source is drawn into the cleared history first, then drawn again onto the cleared back
	// buffer, and the source is returned.
	ASSERT_EQ(4u, calls.size());
	EXPECT_EQ(0u, calls[0].find("set target history clear 0"));
	EXPECT_EQ("draw source", calls[1]);
	EXPECT_EQ(0u, calls[2].find("set target 0 clear 0")) << "to the display the result also reaches the back buffer";
	EXPECT_EQ("draw source", calls[3]);

	// The morphological pass alone answers the target and leaves the history alone: with it
	// drawing to the back buffer the target still holds its edges.
	settings.Smaa = 1;
	settings.Blending = 0;
	calls.clear();
	// With only the morphological pass running, the target is returned and the recorder sees no
	// target change and no draw.
	EXPECT_EQ(target, antialias.render(driver, nullptr, &services, target, source, spare, history, nullptr, true, false,
		false));
	EXPECT_TRUE(calls.empty());

	// The warning must not appear while some pass runs; it is checked again once nothing is
	// active.
	EXPECT_FALSE(log.contains("CRyPostAntialias: nothing rendered"));
	settings.Smaa = 0;
	EXPECT_FALSE(antialias.isActive());
	// With no pass active and output into a texture, the source comes back unchanged and the
	// warning is logged.
	EXPECT_EQ(source, antialias.render(driver, nullptr, &services, target, source, spare, history, nullptr, false,
		false, false));
	EXPECT_TRUE(log.contains("CRyPostAntialias: nothing rendered"));
}

TEST_F(AntialiasPass, PassThatDrawsNothingStillPresentsTheFrame)
{
	SRyAntialiasSettings& settings = antialias.getSettings();
	// Smaa 2 and -1 are not morphological modes. Blending 3 keeps the pass active with neither a
	// velocity texture nor a history, and the camera-cut row blends nothing.
	const struct
	{
		s32 Smaa;
		s32 Blending;
		bool CameraCut;
		bool Active;
		const char* What;
	} rows[] = {
		{ 2, 0, false, false, "a mode of no meaning is no morphological pass" },
		{ -1, 0, false, false, "a negative mode likewise" },
		{ 2, 3, false, true, "velocity blending without a velocity texture or a history" },
		{ 0, 1, true, true, "a camera cut blends nothing, and there is no history" },
	};
	for (const auto& row : rows)
	{
		settings.Smaa = row.Smaa;
		settings.Blending = row.Blending;
		EXPECT_EQ(row.Active, antialias.isActive()) << row.What;
		calls.clear();
		// With output to the display, even a pass that draws nothing sets the back buffer and
		// draws the source onto it.
		EXPECT_EQ(source, antialias.render(driver, nullptr, &services, target, source, spare, nullptr, nullptr, true,
			false, row.CameraCut)) << row.What;
		ASSERT_EQ(2u, calls.size()) << row.What;
		EXPECT_EQ(0u, calls[0].find("set target 0 clear 0")) << row.What << ": " << calls[0];
		EXPECT_EQ("draw source", calls[1]) << row.What;
		// Into a texture the frame stays where it is: the caller keeps the answered source.
		calls.clear();
		// With output into a texture, nothing is recorded, since the caller keeps using the
		// returned source.
		EXPECT_EQ(source, antialias.render(driver, nullptr, &services, target, source, spare, nullptr, nullptr, false,
			false, row.CameraCut)) << row.What;
		EXPECT_TRUE(calls.empty()) << row.What;
	}
	EXPECT_TRUE(log.contains("CRyPostAntialias: nothing rendered"));
}
