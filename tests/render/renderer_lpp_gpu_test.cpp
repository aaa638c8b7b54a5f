// The light pre-pass renderer drawing whole frames through the frame cycle on lavapipe
// (headless, validation on, 128 x 96), read back from the display.
#include "RendererLppSupport.h"

#include "CRyPostAntialias.h"
#include "IRyRendererCtxAdv.h"
#include "IRyRendererManager.h"
#include "IRyRenderServices.h"
#include "RyActiveCameraEffects.h"
#include "RyEffectRegistry.h"
#include "RyIdTable.h"
#include "RyScreenCommands.h"
#include "IRyVideoDriverExt.h"
#include "SRdTextureLockInfo.h"

#include <cmath>
#include <deque>
#include "SRyRenderSettings.h"

using namespace irr;

namespace
{
// Decodes an IEEE 754 half-precision value bit by bit. For example, 0x3C00 has exponent 15 and
// mantissa 0, so the normal branch gives ldexp(0x400, 15 - 25) = 1024 / 1024 = 1.0. 0x0001 falls
// in the exponent-0 branch and gives 2^-24.
f32 halfToFloat(u16 h)
{
	// The sign is only tested for being non-zero, so shifting it to bit 31 just keeps it a single
	// flag. The exponent is the 5 bits above the 10-bit mantissa.
	const u32 sign = u32(h >> 15) << 31, exponent = (h >> 10) & 0x1F, mantissa = h & 0x3FF;
	f32 value;
	// Exponent 0 means zero or a subnormal: there is no implicit leading 1, so the mantissa is
	// scaled by 2^-24 as it stands.
	if (exponent == 0)
		value = std::ldexp(f32(mantissa), -24);
	else if (exponent == 31)
		value = mantissa ? NAN : INFINITY;
	else
		value = std::ldexp(f32(mantissa | 0x400), int(exponent) - 25);
	// Applying the sign last makes 0x8000 decode to -0.0 and keeps the sign on infinities.
	return sign ? -value : value;
}
} // namespace

namespace
{
// The pixel coordinates used below assume this size; for example, (64, 48) is the screen's centre.
const u32 ScreenWidth = 128, ScreenHeight = 96;

class RendererLppGpuTest : public RendererLppFixture
{
protected:
	RendererLppGpuTest() : RendererLppFixture(ScreenWidth, ScreenHeight, true) {}

	//! A floor of the given side at height 0 under a camera looking straight down from 12.
	scene::IMeshSceneNode* floorUnderCamera(f32 side, IRySurfaceLightwave* s)
	{
		scene::ISceneManager* scene = Device->getSceneManager();
		scene::ICameraSceneNode* camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 12, 0),
			core::vector3df(0, 0, 0));
		// The camera looks straight down along -y, so the default +y up vector would be parallel
		// to the view direction. Setting up to +z gives a well-defined look-at, with world x
		// running along screen x.
		camera->setUpVector(core::vector3df(0, 0, 1));
		// Stored so that pixelOf projects through the same camera the frame was drawn with.
		Camera = camera;
		scene::IMesh* mesh = scene->getGeometryCreator()->createPlaneMesh(core::dimension2df(side, side));
		scene::IMeshSceneNode* node = scene->addMeshSceneNode(mesh);
		mesh->drop();
		// EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in
		// functions that return void.
		EXPECT_TRUE(wear(node, s));
		return node;
	}

	//! A luminous white box of side 6 at the origin, turned by rotation, under a camera looking
	//! straight down from 12: its edges are hard steps unless antialias softens them.
	scene::IMeshSceneNode* luminousBoxUnderCamera(const core::vector3df& rotation)
	{
		scene::ISceneManager* scene = Device->getSceneManager();
		Camera = scene->addCameraSceneNode(nullptr, core::vector3df(0, 12, 0), core::vector3df(0, 0, 0));
		Camera->setUpVector(core::vector3df(0, 0, 1));
		scene::IMeshSceneNode* box = scene->addCubeSceneNode(6.f, nullptr, -1, core::vector3df(0, 0, 0), rotation);
		IRySurfaceLightwave* white = surface(1.f, 1.f, 1.f);
		// With full luminosity and no diffuse, the box shows white whatever the lights do, so its
		// edges are pure steps between white and the backdrop.
		white->setChannelFloat(ERYLW_LUMINOSITY, 1.f);
		white->setChannelFloat(ERYLW_DIFFUSE, 0.f);
		EXPECT_TRUE(wear(box, white));
		white->drop();
		return box;
	}

	//! The lit grey floor of the first test, the renderer set up.
	void litFloor()
	{
		// A fatal failure here returns only from this helper, not from the calling test, which
		// then goes on to draw a frame.
		ASSERT_EQ(0, setupRenderers(Device, Engine));
		ASSERT_NE(nullptr, getAdvancedRendererCtx());
		rySetBackdropColor(0x000040);
		IRySurfaceLightwave* grey = surface(0.8f, 0.8f, 0.8f);
		floorUnderCamera(10.f, grey);
		grey->drop();
		light(video::ELT_POINT, core::vector3df(0, 3, 0), core::vector3df(0, 0, 0), 8.f);
	}

	//! A test camera effect under the given effect ID, made active.
	void activateCameraEffect(const char* file, u32 id)
	{
		IRyEffect* effect = Engine->getEffectManager()->createEffect(file, -1, nullptr, nullptr);
		ASSERT_NE(nullptr, effect) << Engine->getEffectManager()->getLastError();
		Effects.push_back(effect);
		SRyEngineContext* context = ryGetEngineContext();
		// The table is created lazily, once, so a second effect added in the same test goes into
		// the same table.
		if (!context->cameraShaders)
			context->cameraShaders = ryIdTableCreate(16);
		// Entries is a deque: push_back never moves earlier elements, so the pointers already
		// stored in the id table stay valid. A vector could reallocate and leave them dangling.
		Entries.push_back(SRyCameraEffectEntry{ effect, 1, 0 });
		ASSERT_EQ(0, ryIdTableAdd(context->cameraShaders, int(id), &Entries.back()));
		// Only once the id is registered in the table is it added to the active list, so the frame
		// cycle picks the effect up on the next syncFrame.
		ryAddActiveCameraEffect(int(id));
	}

	void TearDown() override
	{
		// The active ids are cleared before the table they refer to is destroyed. The pointer is
		// then nulled, so the next test's activateCameraEffect builds a new table instead of
		// reusing a freed one.
		ryClearActiveCameraEffects();
		SRyEngineContext* context = ryGetEngineContext();
		if (context->cameraShaders)
			ryIdTableDestroy(context->cameraShaders);
		context->cameraShaders = nullptr;
		RendererLppFixture::TearDown();
	}

	//! The pixel a world point lands on under the floor's camera.
	core::vector2di pixelOf(const core::vector3df& world) const
	{
		// Multiplies projection by view, transforms to clip space, divides by w, and maps NDC [-1,
		// 1] to pixels with y flipped. The world origin under this camera has clip x = y = 0 and
		// lands on (64, 48).
		const core::matrix4 viewProjection = Camera->getProjectionMatrix() * Camera->getViewMatrix();
		f32 clip[4];
		viewProjection.transformVect(clip, world);
		return core::vector2di(s32((clip[0] / clip[3] * 0.5f + 0.5f) * ScreenWidth),
			s32((0.5f - clip[1] / clip[3] * 0.5f) * ScreenHeight));
	}

	//! One texel of a four-channel half-float texture, read after the frame.
	video::SColorf readHalfTexel(video::ITexture* texture, u32 x, u32 y);

	// Holds the camera-effect entries that the id table points into; see activateCameraEffect.
	std::deque<SRyCameraEffectEntry> Entries;
	// Set by floorUnderCamera or luminousBoxUnderCamera; pixelOf needs one of them to have run
	// first.
	scene::ICameraSceneNode* Camera = nullptr;
};
} // namespace

TEST_F(RendererLppGpuTest, LitFloorThroughTheLightBufferOverTheBackdrop)
{
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	ASSERT_NE(nullptr, getAdvancedRendererCtx()) << "the light pre-pass renderer is the default";
	rySetBackdropColor(0x000040);
	IRySurfaceLightwave* grey = surface(0.8f, 0.8f, 0.8f);
	floorUnderCamera(10.f, grey);
	grey->drop();
	light(video::ELT_POINT, core::vector3df(0, 3, 0), core::vector3df(0, 0, 0), 8.f);

	syncFrame();
	const std::vector<u32> pixels = screenshot();
	ASSERT_EQ(size_t(ScreenWidth) * ScreenHeight, pixels.size());
	// The centre is the foot of the point light three units above the floor, where it is
	// brightest.
	const u32 centre = at(pixels, ScreenWidth / 2, ScreenHeight / 2);
	EXPECT_GT(red(centre), 100u) << std::hex << centre;
	// Red and blue stay equal for a white light on a grey surface; the blue backdrop must not leak
	// in.
	EXPECT_NEAR(red(centre), blue(centre), 3) << "white light on a grey floor";
	// The corners lie outside the 10-unit floor, so nothing covers them and the backdrop colour
	// comes through exactly.
	EXPECT_EQ(0x000040u, at(pixels, 1, 1)) << "the backdrop where nothing is";
	EXPECT_EQ(0x000040u, at(pixels, ScreenWidth - 2, ScreenHeight - 2));
	// The light fades away from its foot: a point near the floor's edge is darker.
	const u32 edge = at(pixels, ScreenWidth / 2 + 30, ScreenHeight / 2);
	// The edge sample lies 30 pixels right of the centre, which is farther from the light's foot,
	// so less light reaches it.
	EXPECT_LT(red(edge), red(centre)) << std::hex << edge;
}

TEST_F(RendererLppGpuTest, MaterialEffectFileAndOutputMacrosByMaterialType)
{
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	IRyRenderer* renderer = getDefaultRenderer();
	ASSERT_NE(nullptr, renderer);
	IRyRendererCtxAdv* context = getAdvancedRendererCtx();
	ASSERT_NE(nullptr, context);
	SRyRenderSettings* settings = context->getRenderSettings();
	// Solid and one-texture-blend materials go through Lpp.hlsl, and the transparent types through
	// Forward.hlsl. Count becomes 2 only when the velocity flag for the material's own class is
	// on. For example, a solid material with VelocityTransparent on still gets a single macro.
	const struct
	{
		video::E_MATERIAL_TYPE Type;
		bool VelocitySolid, VelocityTransparent;
		const char* File;
		u32 Count;
	} cases[] = {
		{ video::EMT_SOLID, false, false, "Lpp.hlsl", 1 },
		{ video::EMT_SOLID, true, false, "Lpp.hlsl", 2 },
		{ video::EMT_SOLID, false, true, "Lpp.hlsl", 1 },
		{ video::EMT_TRANSPARENT_ALPHA_CHANNEL, false, false, "Forward.hlsl", 1 },
		{ video::EMT_TRANSPARENT_ALPHA_CHANNEL, true, false, "Forward.hlsl", 1 },
		{ video::EMT_TRANSPARENT_ALPHA_CHANNEL, false, true, "Forward.hlsl", 2 },
		{ video::EMT_TRANSPARENT_ADD_COLOR, false, true, "Forward.hlsl", 2 },
		{ video::EMT_TRANSPARENT_VERTEX_ALPHA, false, false, "Forward.hlsl", 1 },
		{ video::EMT_ONETEXTURE_BLEND, true, true, "Lpp.hlsl", 2 },
		{ video::EMT_TRANSPARENT_ALPHA_CHANNEL_REF, false, false, "Forward.hlsl", 1 },
	};
	for (const auto& c : cases)
	{
		settings->VelocitySolid = c.VelocitySolid;
		settings->VelocityTransparent = c.VelocityTransparent;
		// Filling the array with non-null "stale" entries shows whether getMaterialEffect clears
		// the slots it does not use, instead of leaving them as they were.
		SRyEffectMacro macros[6];
		for (SRyEffectMacro& m : macros)
			m = SRyEffectMacro{ "stale", "stale" };
		// Count goes in as the capacity of the array and comes back as the number of macros
		// written.
		u32 count = 6;
		core::stringc file;
		ASSERT_TRUE(renderer->getMaterialEffect(file, macros, count, c.Type)) << c.Type;
		const std::string name = file.c_str();
		// Only the file name after the last '/' is compared. If there is no '/', rfind returns
		// npos, npos + 1 wraps to 0, and the whole name is compared.
		EXPECT_EQ(c.File, name.substr(name.rfind('/') + 1)) << c.Type;
		ASSERT_EQ(c.Count, count) << c.Type;
		EXPECT_STREQ("USE_OUTDEPTH", macros[0].Name);
		EXPECT_EQ(nullptr, macros[0].Definition);
		if (c.Count == 2)
		{
			EXPECT_STREQ("USE_OUTVELOCITY", macros[1].Name);
		}
		// Slots from Count up to index 3 must be null; slots 4 and 5 are not checked.
		for (u32 i = c.Count; i < 4; ++i)
			EXPECT_EQ(nullptr, macros[i].Name) << "entry " << i << " cleared";
	}
	// Three free entries are not enough.
	SRyEffectMacro three[3];
	// With room for only three entries, the call fails and logs the message, even for EMT_SOLID,
	// which uses just one macro.
	u32 count = 3;
	core::stringc file;
	EXPECT_FALSE(renderer->getMaterialEffect(file, three, count, video::EMT_SOLID));
	EXPECT_TRUE(Log.saw("CRyRendererLpp::getMaterialEffect not enough space for macros"));
}

TEST_F(RendererLppGpuTest, JitterShiftsTheProjectedPointBySubPixelsInClipSpace)
{
	CRyPostAntialias antialias;
	// Jitter setting 2 picks the pattern size that getJitterPatternSize maps it to; frames 0 and 1
	// index into that pattern.
	antialias.getSettings().Jitter = 2;
	core::matrix4 projection;
	// The 4:3 aspect ratio matches the 640 x 480 viewport passed to jitterProjection and used by
	// toPixel.
	projection.buildProjectionMatrixPerspectiveFovLH(1.f, 4.f / 3.f, 0.5f, 100.f);
	const core::vector3df point(1.5f, -0.75f, 7.f);
	auto toPixel = [](const core::matrix4& m, const core::vector3df& p) {
		f32 clip[4];
		m.transformVect(clip, p);
		return core::vector2df((clip[0] / clip[3] * 0.5f + 0.5f) * 640.f, (0.5f - clip[1] / clip[3] * 0.5f) * 480.f);
	};
	const core::vector2df still = toPixel(projection, point);
	for (u32 frame = 0; frame < 2; ++frame)
	{
		const core::vector2df sample = CRyPostAntialias::getJitterSample(u8(frame),
			CRyPostAntialias::getJitterPatternSize(antialias.getSettings().Jitter));
		// The sample is compared directly with the pixel offset, so the test treats the jitter
		// sample as measured in pixels.
		const core::vector2df moved = toPixel(antialias.jitterProjection(projection, frame, 640, 480), point);
		// Clip-space x and pixels run the same way; clip-space y runs up, pixels down.
		EXPECT_NEAR(sample.X, moved.X - still.X, 1e-3f) << frame;
		EXPECT_NEAR(-sample.Y, moved.Y - still.Y, 1e-3f) << frame;
		// A non-zero sample keeps the comparisons above from passing trivially with no shift at
		// all.
		EXPECT_NE(0.f, sample.X);
	}
	// Depth is left alone.
	f32 a[4], b[4];
	projection.transformVect(a, point);
	antialias.jitterProjection(projection, 1, 640, 480).transformVect(b, point);
	// The jitter must change only x and y: z/w before and after must match, so the depth test is
	// unaffected.
	EXPECT_FLOAT_EQ(a[2] / a[3], b[2] / b[3]);
}

TEST_F(RendererLppGpuTest, EverySurfaceMacroAloneAndTheTestSetsCompileInBothFiles)
{
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	// Each of these macros is compiled on its own in both shader files below, with depth output
	// always on.
	const char* const surfaceMacros[] = { "USE_TEX_COLOR", "USE_TEX_LUMINOSITY", "USE_TEX_DIFFUSE", "USE_TEX_SPECULAR",
		"USE_TEX_GLOSSINESS", "USE_TEX_REFLECIMG", "USE_TEX_REFLECTIVITY", "USE_TEX_TRANSPARENCY",
		"USE_TEX_TRANSLUCENCY", "USE_TEX_NORMAL", "USE_TRANSPARENT", "USE_TRANSLUCENCY", "USE_TEX_REFLECCUBE",
		"USE_TANGENT", "USE_UV2", "USE_UV2INTEX2", "USE_UV2_TEX_COLOR", "USE_UV2_TEX_LUMINOSITY",
		"USE_UV2_TEX_DIFFUSE", "USE_UV2_TEX_SPECULAR", "USE_UV2_TEX_GLOSSINESS", "USE_UV2_TEX_REFLECTIVITY",
		"USE_UV2_TEX_TRANSPARENCY", "USE_UV2_TEX_TRANSLUCENCY", "USE_UV2_TEX_NORMAL", "USE_CUBEMAPAABB",
		"USE_NODECUBEMAP", "USE_INSTANCEDATA", "USE_INSTANCEDATAANIM" };
	std::vector<std::vector<const char*>> sets;
	for (const char* m : surfaceMacros)
		sets.push_back({ m });
	// The sets the scene tests' surfaces give, and every texture slot shared at once.
	sets.push_back({ "USE_TEX_COLOR" });
	// USE_TEX_COLOR appears both here and among the single-macro sets, so it is compiled twice per
	// file and velocity setting.
	sets.push_back({ "USE_TEX_COLOR", "USE_TRANSPARENT" });
	sets.push_back({ "USE_TEX_COLOR", "USE_TEX_NORMAL", "USE_TANGENT" });
	sets.push_back({ "USE_TEX_REFLECIMG", "USE_TEX_REFLECCUBE", "USE_TEX_REFLECTIVITY" });
	sets.push_back({ "USE_INSTANCEDATA", "USE_INSTANCEDATAANIM", "USE_TEX_REFLECTIVITY" });
	sets.push_back({ "USE_TEX_REFLECIMG", "USE_NODECUBEMAP", "USE_CUBEMAPAABB" });
	sets.push_back({ "USE_TEX_COLOR", "USE_TEX_LUMINOSITY", "USE_TEX_DIFFUSE", "USE_TEX_SPECULAR",
		"USE_TEX_GLOSSINESS", "USE_TEX_REFLECIMG", "USE_TEX_REFLECTIVITY", "USE_TEX_TRANSPARENCY",
		"USE_TEX_TRANSLUCENCY", "USE_TEX_NORMAL", "USE_TRANSPARENT", "USE_TRANSLUCENCY", "USE_UV2",
		"USE_UV2_TEX_COLOR", "USE_UV2_TEX_NORMAL" });
	// Lpp.hlsl is the solid path and Forward.hlsl the transparent path that getMaterialEffect
	// returns.
	const char* const files[] = { RYNO_ASSETS "/shadersSURF2/Lpp.hlsl", RYNO_ASSETS "/shadersSURF2/Forward.hlsl" };
	for (const char* file : files)
		for (int velocity = 0; velocity < 2; ++velocity)
			for (const auto& set : sets)
			{
				// With velocity on, single-macro sets are skipped except USE_TEX_COLOR. For
				// example, {"USE_TEX_NORMAL"} compiles only without velocity, while the
				// multi-macro sets compile both ways.
				if (velocity && set.size() == 1 && set[0] != std::string("USE_TEX_COLOR"))
					continue;
				// USE_OUTDEPTH comes first and USE_OUTVELOCITY second, the same order
				// getMaterialEffect produces.
				std::vector<SRyEffectMacro> macros = { { "USE_OUTDEPTH", nullptr } };
				if (velocity)
					macros.push_back({ "USE_OUTVELOCITY", nullptr });
				for (const char* m : set)
					macros.push_back({ m, nullptr });
				// A null-named entry ends the macro list for createEffect.
				macros.push_back({ nullptr, nullptr });
				IRyEffect* effect = Engine->getEffectManager()->createEffect(file, -1, macros.data(), nullptr);
				// The message names the file, the first macro and the velocity flag, so a failing
				// combination can be told apart from the others.
				EXPECT_NE(nullptr, effect) << file << " with " << set[0] << " (" << set.size() << " macros, velocity "
										   << velocity << "): " << Engine->getEffectManager()->getLastError();
				if (effect)
					effect->drop();
			}
}

TEST_F(RendererLppGpuTest, GammaTakesTheMidTonesUpTheDisplayCurve)
{
	litFloor();
	syncFrame();
	const std::vector<u32> linear = screenshot();
	ryGetEngineContext()->renderSettings.gammaEnabled = 1;
	syncFrame();
	const std::vector<u32> display = screenshot();
	// Gamma is switched off again before any ASSERT can end the test, because the engine context's
	// settings outlive this test.
	ryGetEngineContext()->renderSettings.gammaEnabled = 0;
	const u32 points[][2] = { { 64, 48 }, { 72, 48 }, { 64, 40 } };
	for (const auto& p : points)
	{
		const f32 c = f32(green(at(linear, p[0], p[1]))) / 255.f;
		// Near 0 or 1 the display curve hardly moves the value, so only mid-tones show that it was
		// applied.
		ASSERT_GT(c, 0.05f) << p[0] << "," << p[1] << " is lit";
		ASSERT_LT(c, 0.95f) << p[0] << "," << p[1] << " is a mid-tone";
		// The sRGB encoding curve. For example, a linear green of 128/255 ≈ 0.502 gives 1.055 ×
		// 0.502^(1/2.4) − 0.055 ≈ 0.737, so about 188 is expected in the display frame.
		const f32 curve = c < 0.0031308f ? 12.92f * c : 1.055f * std::pow(c, 1.f / 2.4f) - 0.055f;
		EXPECT_NEAR(curve * 255.f, f32(green(at(display, p[0], p[1]))), 4.f) << p[0] << "," << p[1];
	}
}

TEST_F(RendererLppGpuTest, CameraEffectsAfterTheSolidPassAndInTheFinalChainEachChangeThePicture)
{
	litFloor();
	syncFrame();
	const u32 plainCorner = at(screenshot(), 1, 1);
	const u32 plainCentre = at(screenshot(), 64, 48);
	// The corner must show only the backdrop before any effect is active, so the later increases
	// there come from the effects alone.
	ASSERT_EQ(0x000040u, plainCorner);

	activateCameraEffect(RYNO_RENDER_FIXTURES "/AddTenthSolidPost.hlsl", 1);
	syncFrame();
	const u32 solidPost = at(screenshot(), 1, 1);
	// One effect adds a tenth of full scale, 0.1 × 255 ≈ 26, to red and to the 0x40 blue of the
	// backdrop.
	EXPECT_NEAR(26, int(red(solidPost)), 2) << std::hex << solidPost;
	EXPECT_NEAR(0x40 + 26, int(blue(solidPost)), 2) << std::hex << solidPost;

	activateCameraEffect(RYNO_RENDER_FIXTURES "/AddTenth.hlsl", 2);
	syncFrame();
	const std::vector<u32> both = screenshot();
	// With the final-chain effect also active, each adds about 26, so red reaches about 51.
	EXPECT_NEAR(51, int(red(at(both, 1, 1))), 3) << std::hex << at(both, 1, 1);
	EXPECT_GT(red(at(both, 64, 48)), red(plainCentre) + 40) << "the lit floor too";
}

TEST_F(RendererLppGpuTest, FrameIntoATextureShowsTheSameSceneWithoutTheDebugView)
{
	litFloor();
	setRenderDebugMode(1);
	syncFrame();
	const std::vector<u32> display = screenshot();
	// The debug view: the normals' thumbnail fills the small screen from the top left; the
	// floor faces the camera, (0, 0, -1) in view space.
	const u32 normal = at(display, 64, 48);
	// A view-space normal of (0, 0, -1) packed as n × 0.5 + 0.5 gives (0.5, 0.5, 0), or about
	// (128, 128, 0).
	EXPECT_NEAR(128, int(red(normal)), 3) << std::hex << normal;
	EXPECT_NEAR(128, int(green(normal)), 3) << std::hex << normal;
	EXPECT_NEAR(0, int(blue(normal)), 3) << std::hex << normal;

	// The frame drawn with debug mode off is the reference the texture frame must match.
	setRenderDebugMode(0);
	syncFrame();
	const std::vector<u32> plain = screenshot();
	video::ITexture* target = Driver->addRenderTargetTexture(core::dimension2du(ScreenWidth, ScreenHeight), "frame",
		video::ECF_A8R8G8B8);
	ASSERT_NE(nullptr, target);
	setRenderDebugMode(1);
	// Debug mode is on while the frame goes into the texture, and off again before it is read, so
	// a match with the plain frame shows the debug view does not reach the texture.
	renderSceneToTarget(target);
	syncFrame();
	setRenderDebugMode(0);
	const std::vector<u32> texture = readTexture(target);
	ASSERT_EQ(plain.size(), texture.size());
	const u32 points[][2] = { { 64, 48 }, { 1, 1 }, { 94, 48 }, { 40, 70 } };
	for (const auto& p : points)
	{
		// The texture's pixels are indexed row-major with a row length of ScreenWidth; its size
		// was checked against the screenshot just above.
		const u32 a = at(plain, p[0], p[1]), b = texture[size_t(p[1]) * ScreenWidth + p[0]];
		EXPECT_NEAR(int(red(a)), int(red(b)), 2) << p[0] << "," << p[1] << std::hex << " " << a << " " << b;
		EXPECT_NEAR(int(blue(a)), int(blue(b)), 2) << p[0] << "," << p[1] << std::hex << " " << a << " " << b;
	}
	Driver->removeTexture(target);
}

TEST_F(RendererLppGpuTest, SolidVelocityFromAMovingBoxAndZeroWhereNothingMoved)
{
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	// Velocity is written for solid materials only; transparent output stays off.
	setVelocityOutput(true, false);
	rySetBackdropColor(0x000040);
	IRySurfaceLightwave* grey = surface(0.8f, 0.8f, 0.8f);
	floorUnderCamera(10.f, grey);
	scene::IMeshSceneNode* box = Device->getSceneManager()->addCubeSceneNode(2.f, nullptr, -1, core::vector3df(0, 1, 0));
	ASSERT_TRUE(wear(box, grey));
	grey->drop();
	light(video::ELT_POINT, core::vector3df(0, 3, 0), core::vector3df(0, 0, 0), 8.f);
	// Two frames at rest first, so the frame before the move already has the box at its first
	// place, and velocity is measured across exactly one move.
	syncFrame();
	syncFrame();
	box->setPosition(core::vector3df(1, 1, 0));
	box->updateAbsolutePosition();
	syncFrame();

	// The velocity target is looked up by name once the frames have created it.
	video::ITexture* velocity = Driver->findTexture("Velocity");
	ASSERT_NE(nullptr, velocity);
	video::SRdTextureLockInfo info;
	IRyVideoDriverExt* ext = Engine->getVideoDriverExt();
	video::SRdTextureLock* lock = ext->lockTexture(velocity, video::ETLM_READ_ONLY, 0, &info);
	ASSERT_NE(nullptr, lock);
	auto read = [&](u32 x, u32 y) {
		// Each texel holds two half floats, x then y. rowPitch is in bytes, so the row offset is
		// added to a byte pointer before it is cast to u16.
		const u16* texel = reinterpret_cast<const u16*>(static_cast<const u8*>(info.data) + size_t(y) * info.rowPitch) + x * 2;
		return core::vector2df(halfToFloat(texel[0]), halfToFloat(texel[1]));
	};
	// The box moved one unit along +x: its top moved by the difference of its projections.
	const core::vector2di top = pixelOf(core::vector3df(1, 2, 0));
	const core::vector2di before = pixelOf(core::vector3df(0, 2, 0));
	const core::vector2df moving = read(u32(top.X), u32(top.Y));
	// This floor point, 30 pixels right of and 20 below the centre, is clear of the box in both
	// positions and did not move.
	const core::vector2df still = read(ScreenWidth / 2 + 30, ScreenHeight / 2 + 20);
	const core::vector2df sky = read(1, 1);
	// The lock is released as soon as the three samples are read, before the checks can end the
	// test.
	ext->unlockTexture(lock);
	// The expected velocity is the pixel shift divided by the screen width. For example, an
	// 11-pixel shift would expect 11 / 128 ≈ 0.086.
	EXPECT_NEAR(f32(top.X - before.X) / f32(ScreenWidth), moving.X, 0.02f) << moving.X << "," << moving.Y;
	EXPECT_GT(std::fabs(moving.X), 0.02f);
	// The move is along world x, which runs along screen x under this camera, so there is almost
	// no vertical velocity.
	EXPECT_NEAR(0.f, moving.Y, 0.005f);
	EXPECT_NEAR(0.f, still.X, 1e-4f);
	EXPECT_NEAR(0.f, still.Y, 1e-4f);
	// Where nothing is drawn, the velocity must be exactly zero, not merely small.
	EXPECT_EQ(0.f, sky.X);
	EXPECT_EQ(0.f, sky.Y);
	// Turned off only if no ASSERT ended the test earlier.
	setVelocityOutput(false, false);
}

TEST_F(RendererLppGpuTest, GlowWithIntensityZeroLeavesItsSourceUntouched)
{
	litFloor();
	SRyEngineRenderSettings& settings = ryGetEngineContext()->renderSettings;
	settings.glowEnabled = 1;
	settings.glowIntensity = 0.f;
	settings.glowRadius = 1.f;
	// The glow's source is looked up by name; it is read back below as four half-float channels.
	video::ITexture* source = Driver->findTexture("HalfScreen[2]");
	ASSERT_NE(nullptr, source);
	ASSERT_TRUE(beginRendering());
	// The source is filled with a known colour, (10, 200, 30), before the frame. If glow at
	// intensity 0 skips the down-sample, the colour survives.
	Driver->setRenderTarget(source, video::ECBF_COLOR, video::SColor(255, 10, 200, 30), 1.f, 0);
	syncFrame();
	const std::vector<u32> off = screenshot();
	const u32 x = source->getSize().Width / 2, y = source->getSize().Height / 2;
	const video::SColorf kept = readHalfTexel(source, x, y);
	// 200 / 255 ≈ 0.784 is the clear value read back; with glow running, it is replaced.
	EXPECT_NEAR(200.f / 255.f, kept.g, 0.01f) << "no down-sample into the glow's source";
	EXPECT_NEAR(10.f / 255.f, kept.r, 0.01f);

	settings.glowIntensity = 1.f;
	syncFrame();
	const video::SColorf taken = readHalfTexel(source, x, y);
	EXPECT_GT(std::fabs(taken.g - 200.f / 255.f), 0.05f) << "the frame is down-sampled once glow runs";
	settings.glowEnabled = 0;
	// Checked on the frame taken with intensity 0: the glow setting must not cover the backdrop.
	EXPECT_EQ(0x000040u, at(off, 1, 1));
}

video::SColorf RendererLppGpuTest::readHalfTexel(video::ITexture* texture, u32 x, u32 y)
{
	video::SRdTextureLockInfo info;
	IRyVideoDriverExt* ext = Engine->getVideoDriverExt();
	video::SRdTextureLock* lock = ext->lockTexture(texture, video::ETLM_READ_ONLY, 0, &info);
	EXPECT_NE(nullptr, lock);
	// A failed lock returns -1 in every channel, a value no texel check here accepts, after
	// recording the failure.
	if (!lock)
		return video::SColorf(-1, -1, -1, -1);
	// Four half-float channels per texel, hence x × 4; rowPitch is in bytes.
	const u16* texel = reinterpret_cast<const u16*>(static_cast<const u8*>(info.data) + size_t(y) * info.rowPitch) + x * 4;
	const video::SColorf colour(halfToFloat(texel[0]), halfToFloat(texel[1]), halfToFloat(texel[2]), halfToFloat(texel[3]));
	// The colour is copied out of the mapped memory before the lock is released.
	ext->unlockTexture(lock);
	return colour;
}

TEST_F(RendererLppGpuTest, MorphologicalAndTemporalAntialiasSoftensAHardEdge)
{
	auto intermediate = [this](const std::vector<u32>& pixels) {
		size_t count = 0;
		for (u32 y = 0; y < ScreenHeight; ++y)
			for (u32 x = 0; x < ScreenWidth; ++x)
			{
				const u32 g = green(at(pixels, x, y));
				// A pixel counts as intermediate only if its green lies strictly between 30 and
				// 225, neither backdrop black nor box white.
				count += g > 30 && g < 225 ? 1 : 0;
			}
		return count;
	};
	// Antialias is switched on in the engine context before the renderers are set up, as in every
	// antialias test here.
	ryGetEngineContext()->antialias = 1;
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	rySetBackdropColor(0x000000);
	// Turned off the pixel grid, so its edges cross pixels.
	ASSERT_NE(nullptr, luminousBoxUnderCamera(core::vector3df(0, 23, 0)));

	SRyEngineRenderSettings& settings = ryGetEngineContext()->renderSettings;
	settings.antialiasMode = 0;
	settings.antialiasJitter = 0;
	settings.antialiasBlending = 0;
	syncFrame();
	const size_t hard = intermediate(screenshot());

	settings.antialiasMode = 1;
	settings.antialiasJitter = 2;
	settings.antialiasBlending = 1;
	settings.antialiasBlendWeight = 50;
	// Several frames, so the jitter pattern is stepped through and the temporal blend has a
	// history to mix with.
	for (int i = 0; i < 4; ++i)
		syncFrame();
	const size_t soft = intermediate(screenshot());
	// The settings are reset before the checks, so a failure does not leave antialias on for later
	// tests.
	settings.antialiasMode = 0;
	settings.antialiasJitter = 0;
	settings.antialiasBlending = 0;
	ryGetEngineContext()->antialias = 0;
	EXPECT_LT(hard, 4u) << "without antialias the edge is a hard step";
	EXPECT_GT(soft, 40u) << "antialias puts intermediate values along the edge (" << hard << " before)";
}

TEST_F(RendererLppGpuTest, FirstBlendedFrameTakesNothingOfAStaleHistory)
{
	ryGetEngineContext()->antialias = 1;
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	rySetBackdropColor(0x000000);
	scene::IMeshSceneNode* box = luminousBoxUnderCamera(core::vector3df(0, 0, 0));
	// The blend history target, looked up by name; the second case writes into it directly.
	video::ITexture* history = Device->getVideoDriver()->findTexture("BackRTT[3]");
	ASSERT_NE(nullptr, history);

	// The temporal blend alone, half of each frame.
	SRyEngineRenderSettings& settings = ryGetEngineContext()->renderSettings;
	settings.antialiasMode = 0;
	settings.antialiasJitter = 0;
	settings.antialiasBlendWeight = 2;
	const u32 centre[2] = { ScreenWidth / 2, ScreenHeight / 2 };
	struct SCase
	{
		const char* name;
		bool blendFirst; // the box blended into the history before blending stops
	} cases[] = { { "the scene changed while blending was off", true },
		{ "the history was never written since the textures were made", false } };
	for (const SCase& c : cases)
	{
		// Two frames with the box shown (blending on only in the first case), then one frame with
		// blending off and the box hidden. The history may still hold the box, or, in the second
		// case, whatever was there before.
		box->setVisible(true);
		settings.antialiasBlending = c.blendFirst ? 1 : 0;
		syncFrame();
		syncFrame();
		settings.antialiasBlending = 0;
		box->setVisible(false);
		syncFrame();
		const u32 off = at(screenshot(), centre[0], centre[1]);
		if (!c.blendFirst)
		{
			// Stands for the undefined contents of a new texture: loud, and not the frame before.
			video::IVideoDriver* driver = Device->getVideoDriver();
			video::IImage* image = driver->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
			// Magenta has full red and blue, so any of it reaching the first blended frame fails
			// both checks below.
			image->fill(video::SColor(255, 255, 0, 255));
			video::ITexture* loud = driver->addTexture("loud", image);
			image->drop();
			ASSERT_NE(nullptr, loud);
			// A frame of its own with the history as the target, so the texture draw lands only in
			// the history.
			ASSERT_TRUE(driver->beginScene(video::ECBF_COLOR, video::SColor(0)));
			driver->setRenderTarget(history, video::ECBF_COLOR, video::SColor(0), 1.f, 0);
			Engine->getRenderServices()->drawTexture(loud);
			ASSERT_TRUE(driver->endScene());
			driver->removeTexture(loud);
		}
		settings.antialiasBlending = 1;
		syncFrame();
		const u32 first = at(screenshot(), centre[0], centre[1]);
		EXPECT_LT(red(off), 4u) << c.name << ": the box is gone " << std::hex << off;
		// The first frame after blending resumes must show only the current frame: the box is
		// hidden, so both red and blue stay near zero.
		EXPECT_LT(red(first), 4u) << c.name << ": the first blended frame holds the history " << std::hex << first;
		EXPECT_LT(blue(first), 4u) << c.name << std::hex << " " << first;
		// From then on the frames blend: the box comes back at half.
		box->setVisible(true);
		syncFrame();
		const u32 next = at(screenshot(), centre[0], centre[1]);
		// White blended half and half with the black frame before gives about 128.
		EXPECT_NEAR(128, int(red(next)), 4) << c.name << ": the next frame blends " << std::hex << next;
	}
	settings.antialiasBlending = 0;
	settings.antialiasBlendWeight = 0;
	ryGetEngineContext()->antialias = 0;
}

TEST_F(RendererLppGpuTest, AntialiasThatDrawsNothingStillShowsTheFrame)
{
	ryGetEngineContext()->antialias = 1;
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	rySetBackdropColor(0x000000);
	scene::IMeshSceneNode* box = luminousBoxUnderCamera(core::vector3df(0, 0, 0));
	SRyEngineRenderSettings& settings = ryGetEngineContext()->renderSettings;
	settings.antialiasJitter = 0;
	settings.antialiasBlending = 0;
	settings.antialiasBlendWeight = 0;
	const u32 centre[2] = { ScreenWidth / 2, ScreenHeight / 2 };
	// A mode of no meaning behaves as no morphological pass: each frame still reaches the
	// display, which kept the frame before.
	for (const s32 mode : { 2, -1 })
	{
		// Mode 0 with the box hidden gives a black reference at the centre; the odd mode is then
		// set for the frame that shows the box.
		settings.antialiasMode = 0;
		box->setVisible(false);
		syncFrame();
		const u32 off = at(screenshot(), centre[0], centre[1]);
		settings.antialiasMode = mode;
		box->setVisible(true);
		syncFrame();
		const u32 on = at(screenshot(), centre[0], centre[1]);
		EXPECT_LT(red(off), 4u) << mode << std::hex << " " << off;
		// Above 200 means the white box reached the display in the same frame the odd mode was
		// set, not the black frame before.
		EXPECT_GT(red(on), 200u) << "mode " << mode << ": the box shows, not the frame before " << std::hex << on;
	}
	settings.antialiasMode = 0;
	settings.antialiasBlending = 0;
	ryGetEngineContext()->antialias = 0;
}

TEST_F(RendererLppGpuTest, TransparentSurfacesAreLitByTheSceneLightsThemselves)
{
	ASSERT_EQ(0, setupRenderers(Device, Engine));
	rySetBackdropColor(0x000000);
	IRySurfaceLightwave* glass = surface(0.8f, 0.8f, 0.8f);
	// A transparency of 0.25 sends the floor through the transparent material path.
	glass->setChannelFloat(ERYLW_TRANSPARENCY, 0.25f);
	floorUnderCamera(10.f, glass);
	glass->drop();
	syncFrame();
	// With no light yet, the floor at the centre stays near black over the black backdrop.
	const u32 dark = at(screenshot(), 64, 48);
	light(video::ELT_POINT, core::vector3df(0, 3, 0), core::vector3df(0, 0, 0), 8.f);
	syncFrame();
	const std::vector<u32> lit = screenshot();
	// Three quarters of the grey lit at the light's foot, over the black backdrop.
	EXPECT_LT(green(dark), 8u) << std::hex << dark;
	// Once the point light is added, the transparent floor is lit by it directly at its foot.
	EXPECT_GT(green(at(lit, 64, 48)), 80u) << std::hex << at(lit, 64, 48);
	EXPECT_LT(green(at(lit, 100, 48)), green(at(lit, 64, 48))) << "fading away from the light";
}
