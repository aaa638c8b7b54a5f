// The emitter, light, surface, probe and renderer commands on a running engine (lavapipe,
// headless, validation on): what each writes, and the bad inputs with their texts and codes.
#include "EmitterLightTestSupport.h"
#include "CRyFxEmitter.h"
#include "CRyParticleSystemSceneNode.h"
#include "IRyLightSceneNodeExt.h"
#include "IRyProbes.h"
#include "IRySceneManager.h"
#include "IRySceneNodeExt.h"
#include "IRySurfaceLightwave.h"
#include "IRySurfaceLightwaveHV.h"
#include "RyApiServices.h"
#include "RyFxEmitterApi.h"
#include "RyLightApi.h"
#include "RyProbesApi.h"
#include "RyRendererApi.h"
#include "RyFrameCycle.h"
#include "RySceneClockApi.h"
#include "RySceneDesc.h"
#include "RySurfaceApi.h"
#include "SRyRendererCmdsDesc.h"

#include <ICameraSceneNode.h>
#include <ILightSceneNode.h>
#include <ISceneManager.h>
#include <ITexture.h>

#include <cstring>
#include <memory>

using namespace irr;

namespace
{
// Casts the public node to the concrete particle node to reach its emitter. The ID must exist: a
// free ID gives a null node here.
const CRyFxEmitter& emitterOf(int id)
{
	return static_cast<CRyParticleSystemSceneNode*>(ryGetFxEmitterNode(id))->getEmitter();
}

// Surface 0 of the emitter's node extension, taken as the HV lightwave kind. A reference is
// returned, so a test can hold it and see what later setters write.
SRyLightwaveHVSettings& lookOf(int id)
{
	IRySceneNodeExt* extension = ryFindSceneNodeExt(ryGetFxEmitterNode(id));
	return static_cast<IRySurfaceLightwaveHV*>(extension->getMaterialSurface(0))->getSettings();
}

// Settings of the light's extension, reached through the light node; the light must exist.
SRyLightExtSettings& lightSettingsOf(int id)
{
	return ryGetLightSceneNodeExt(ryGetLight(id))->getSettings();
}

// Takes the running-engine setup and helpers (expectError, loadCubeObject, writeImage, setup,
// params) from EmitterLightFixture unchanged.
class EmitterLightApiTest : public EmitterLightFixture
{
};
} // namespace

TEST_F(EmitterLightApiTest, NewBoxEmitterStartsSilentWithTheDefaultImage)
{
	// No image is passed, so the default particle image is used; the birth rate starts at 0, so
	// the emitter emits nothing until it is set.
	ryMakeFxEmitterBox(5, nullptr, 2.f, 3.f, 4.f);
	ASSERT_FALSE(pendingError().pending) << pendingError().text;
	ASSERT_TRUE(ryFxEmitterExist(5));
	const SRyFxEmitterState& state = emitterOf(5).getState();
	EXPECT_EQ(0.f, state.birthRate);
	EXPECT_EQ(1.f, state.lifeTime);
	EXPECT_FLOAT_EQ(0.1f, state.lifeTimeRange);
	EXPECT_EQ(0.f, state.explosion);
	// The three sizes go into generatorSize in order: 2 lands in [0] and 4 in [2].
	EXPECT_EQ(2.f, state.generatorSize[0]);
	EXPECT_EQ(4.f, state.generatorSize[2]);
	EXPECT_EQ(s32(ERY_FX_NOZZLE_BOX), state.nozzle);
	video::ITexture* image = lookOf(5).ClipImage;
	ASSERT_NE(nullptr, image);
	// find answers -1 when the default image's name is absent from the texture path.
	EXPECT_NE(-1, core::stringc(image->getName().getPath()).find("RyDefaultParticle.png"));

	ryMakeFxEmitterSphere(6, nullptr, 1.f, 1.f, 1.f);
	EXPECT_EQ(s32(ERY_FX_NOZZLE_SPHERE), emitterOf(6).getState().nozzle);
}

TEST_F(EmitterLightApiTest, CreationIntoAUsedIdLeavesTheFirstEmitterUntouched)
{
	ryMakeFxEmitterBox(5, nullptr, 1.f, 1.f, 1.f);
	rySetFxEmitterBirthRate(5, 40.f);
	IRyParticleSystemSceneNode* first = ryGetFxEmitterNode(5);
	ryClearLastError();
	// The second make must be refused before anything is replaced: the same node and its birth
	// rate of 40 must remain.
	ryMakeFxEmitterBox(5, nullptr, 1.f, 1.f, 1.f);
	expectError(1, "invalid FxEmitter ID 5 : id 5 already exist");
	EXPECT_EQ(first, ryGetFxEmitterNode(5));
	EXPECT_EQ(40.f, emitterOf(5).getState().birthRate);

	ryMakeLight(3);
	scene::ILightSceneNode* light = ryGetLight(3);
	ryMakeLight(3);
	expectError(1, "invalid Light ID 3 : id 3 already exist");
	EXPECT_EQ(light, ryGetLight(3));
}

TEST_F(EmitterLightApiTest, FreeAndOutOfRangeIdsReportWithoutAnOlderText)
{
	// An earlier refusal leaves its text in the ID table; a free slot must not repeat it.
	ryMakeLight(1000);
	// Drops the refusal of ID 1000 so the first row starts with nothing pending.
	ryClearLastError();
	const struct
	{
		int id;
		const char* text;
	} rows[] = {
		{7, "FxEmitter ID 7 does not exist. "},
		{-1, "FxEmitter ID -1 does not exist. invalid negative ID -1"},
		{1000, "FxEmitter ID 1000 does not exist. invalid ID 1000 greater or equals than 1000"},
	};
	for (const auto& row : rows)
	{
		rySetFxEmitterColor(row.id, 0xFFFFFF);
		expectError(1, row.text);
	}
	ryColorLight(7, 1.f, 1.f, 1.f);
	expectError(1, "Light ID 7 does not exist. ");
	ryInitProbes(7, 16, 2);
	expectError(1, "Probes ID 7 does not exist. ");
}

TEST_F(EmitterLightApiTest, LookSettersWriteTheParticleSurface)
{
	ryMakeFxEmitterBox(1, nullptr, 1.f, 1.f, 1.f);
	// After these two calls the surface reads UseClipImage false. 0xFF8000 splits into 255, 128
	// and 0, giving 1, 128/255 = 0.50196 and 0, with alpha 1.
	rySetFxEmitterUseImageColor(1);
	rySetFxEmitterColor(1, 0xFF8000);
	SRyLightwaveHVSettings& look = lookOf(1);
	EXPECT_FALSE(look.UseClipImage);
	EXPECT_FLOAT_EQ(1.f, look.Color[0]);
	EXPECT_NEAR(0.50196f, look.Color[1], 1e-5f);
	EXPECT_FLOAT_EQ(0.f, look.Color[2]);
	EXPECT_FLOAT_EQ(1.f, look.Color[3]);

	// API blend modes 1, 2 and 3 land as surface BlendMode 0, 1 and 2. Mode 1 also turns particle
	// sorting on and mode 2 turns it off.
	rySetFxEmitterBlendMode(1, 1);
	EXPECT_EQ(0, look.BlendMode);
	EXPECT_TRUE(emitterOf(1).getState().sortParticles);
	rySetFxEmitterBlendMode(1, 2);
	EXPECT_EQ(1, look.BlendMode);
	EXPECT_FALSE(emitterOf(1).getState().sortParticles);
	rySetFxEmitterBlendMode(1, 3);
	EXPECT_EQ(2, look.BlendMode);

	// The given size is doubled: 3 becomes 6, both in the emitter state and in the surface.
	rySetFxEmitterParticleSize(1, 3.f);
	EXPECT_EQ(6.f, emitterOf(1).getState().particleSize);
	EXPECT_EQ(6.f, look.Size);

	// Ten keys of five floats each, key i holding i*10 + c, so every float differs from the
	// others.
	float keys[10 * 5];
	for (int i = 0; i < 10; ++i)
		for (int c = 0; c < 5; ++c)
			keys[i * 5 + c] = float(i * 10 + c);
	rySetFxEmitterColorGradient(1, 10, keys);
	// Ten keys are asked for but only 8 are kept; a negative count leaves 0 keys, as does a count
	// of 0 for the size gradient.
	EXPECT_EQ(8, look.ColorNumKeys);
	EXPECT_FLOAT_EQ(170.f, look.ColorKeyParams[8]);
	rySetFxEmitterColorGradient(1, -3, keys);
	EXPECT_EQ(0, look.ColorNumKeys);
	rySetFxEmitterSizeGradient(1, 0, keys);
	EXPECT_EQ(0, look.SizeNumKeys);
	EXPECT_FALSE(pendingError().pending) << pendingError().text;
}

TEST_F(EmitterLightApiTest, StaticEmitterKeepsItsSimulationButTakesLifeAndExplosion)
{
	const int object = loadCubeObject(2);
	ASSERT_GE(object, 0);
	ryMakeFxEmitterMeshStatic(4, nullptr, object);
	ASSERT_FALSE(pendingError().pending) << pendingError().text;
	// A copy is taken, not a reference, so the values before the setters can be compared with
	// those after them.
	const SRyFxEmitterState before = emitterOf(4).getState();
	rySetFxEmitterBirthRate(4, 500.f);
	rySetFxEmitterGravity(4, 0.f, -9.f, 0.f);
	rySetFxEmitterLifeTime(4, 3.f, 0.5f);
	rySetFxEmitterExplosion(4, 2.f);
	const SRyFxEmitterState& after = emitterOf(4).getState();
	// On a static mesh emitter the birth rate and gravity setters change nothing, while lifetime,
	// its range and the explosion are taken.
	EXPECT_EQ(before.birthRate, after.birthRate);
	EXPECT_EQ(before.gravity.Y, after.gravity.Y);
	EXPECT_EQ(3.f, after.lifeTime);
	EXPECT_EQ(0.5f, after.lifeTimeRange);
	EXPECT_EQ(2.f, after.explosion);
	EXPECT_FALSE(pendingError().pending);

	// An unknown object means the node cannot be made: code 3 is reported and the ID stays free.
	ryMakeFxEmitterMeshStatic(8, nullptr, 999);
	expectError(3, "failed to create FxEmitter node");
	EXPECT_FALSE(ryFxEmitterExist(8));
}

TEST_F(EmitterLightApiTest, MeshEmitterWithoutObjectStaysABox)
{
	// Unlike the static kind, a vertex emitter with no mesh is still made: it reports code 3 and
	// keeps the box nozzle.
	ryMakeFxEmitterMeshVertices(2, nullptr, 999);
	expectError(3, "failed to get mesh of object ID 999");
	ASSERT_TRUE(ryFxEmitterExist(2));
	EXPECT_EQ(s32(ERY_FX_NOZZLE_BOX), emitterOf(2).getState().nozzle);
}

TEST_F(EmitterLightApiTest, MissingImageLeavesTheIdFree)
{
	// An image that does not load refuses the whole emitter with code 2 and leaves the ID free.
	ryMakeFxEmitterBox(2, "no-such-particle.png", 1.f, 1.f, 1.f);
	expectError(2, "failed to setup material image");
	EXPECT_FALSE(ryFxEmitterExist(2));
}

TEST_F(EmitterLightApiTest, LockedOffEmitterSurvivesUntilDeleted)
{
	ryMakeFxEmitterBox(3, nullptr, 1.f, 1.f, 1.f);
	// Locking on parents the node to the engine camera; locking off leaves it with no parent but
	// still registered.
	ryLockFxEmitterOn(3);
	EXPECT_EQ(static_cast<scene::ISceneNode*>(ryGetEngineContext()->camera), ryGetFxEmitterNode(3)->getParent());
	ryLockFxEmitterOff(3);
	ASSERT_NE(nullptr, ryGetFxEmitterNode(3));
	EXPECT_EQ(nullptr, ryGetFxEmitterNode(3)->getParent());
	// Still a whole node: its setters and the renderer's walk reach it without harm.
	rySetFxEmitterBirthRate(3, 10.f);
	ryLockFxEmitterOn(3);
	EXPECT_EQ(static_cast<scene::ISceneNode*>(ryGetEngineContext()->camera), ryGetFxEmitterNode(3)->getParent());
	ryLockFxEmitterOff(3);
	// Deleting twice is allowed: the second delete of the now free ID reports nothing.
	ryDeleteFxEmitter(3);
	EXPECT_FALSE(ryFxEmitterExist(3));
	ryDeleteFxEmitter(3);
	EXPECT_FALSE(pendingError().pending);
}

TEST_F(EmitterLightApiTest, DeletingAParentUnlinksItsChildren)
{
	ryMakeFxEmitterBox(1, nullptr, 1.f, 1.f, 1.f);
	// Emitter 2 takes emitter 1 as its parent through the state's parent pointer, and emitter 3
	// uses the parent-deaths nozzle.
	ryMakeFxEmitterParticles(2, nullptr, 1);
	ryMakeFxEmitterParticlesDeath(3, nullptr, 1);
	EXPECT_EQ(&emitterOf(1).getState(), emitterOf(2).getState().parent);
	EXPECT_EQ(s32(ERY_FX_NOZZLE_PARENT_DEATHS), emitterOf(3).getState().nozzle);
	// Deleting the parent nulls the parent pointer in both children, so neither is left pointing
	// at freed state.
	ryDeleteFxEmitter(1);
	EXPECT_EQ(nullptr, emitterOf(2).getState().parent);
	EXPECT_EQ(nullptr, emitterOf(3).getState().parent);

	// Both a deleted parent and the emitter itself as its own parent are reported with code 2 as a
	// parent that does not exist.
	rySetFxEmitterParent(2, 1);
	expectError(2, "FxEmitter ID 2 : parent 1 does not exist. ");
	rySetFxEmitterParent(2, 3);
	EXPECT_EQ(&emitterOf(3).getState(), emitterOf(2).getState().parent);
	rySetFxEmitterParent(2, 2);
	expectError(2, "FxEmitter ID 2 : parent 2 does not exist. ");
}

TEST_F(EmitterLightApiTest, LightValues)
{
	ryMakeLight(0);
	ASSERT_NE(nullptr, ryGetLight(0));
	ASSERT_NE(nullptr, ryGetLightSceneNodeExt(ryGetLight(0)));
	video::SLight& data = ryGetLight(0)->getLightData();
	EXPECT_EQ(RY_LIGHT_UNLIMITED_RADIUS, data.Radius);

	// With falloff 0 a range is ignored and the radius stays unlimited; with falloff 1 the range
	// of 25 is used, and going back to 0 restores the unlimited radius.
	rySetLightFalloff(0, 0);
	rySetLightRange(0, 25.f);
	EXPECT_EQ(RY_LIGHT_UNLIMITED_RADIUS, data.Radius);
	rySetLightFalloff(0, 1);
	rySetLightRange(0, 25.f);
	EXPECT_EQ(25.f, data.Radius);
	rySetLightFalloff(0, 0);
	EXPECT_EQ(RY_LIGHT_UNLIMITED_RADIUS, data.Radius);

	// The top byte is alpha: 0x80 = 128 gives 128/255, and the red byte 0xFF gives 1.
	ryColorLightShadow(0, 0x80FF0000);
	const float* shadow = lightSettingsOf(0).ShadowColor;
	EXPECT_FLOAT_EQ(1.f, shadow[0]);
	EXPECT_FLOAT_EQ(0.f, shadow[1]);
	EXPECT_FLOAT_EQ(128.f / 255.f, shadow[3]);

	rySetSpotLight(0, 10.f, 30.f);
	EXPECT_EQ(video::ELT_SPOT, data.Type);
	EXPECT_EQ(30.f, data.OuterCone);
	rySetDirectionalLight(0, 45.f, 0.f, 0.f);
	EXPECT_EQ(video::ELT_DIRECTIONAL, data.Type);
	rySetLightVolumetricColor(0, true, 0.5f, 0.25f, 1.f);
	EXPECT_TRUE(lightSettingsOf(0).VolumetricColorEnabled);
	EXPECT_EQ(1.f, lightSettingsOf(0).VolumetricColor[3]);

	// 0xFF102030 splits into alpha 0xFF = 1, red 0x10 = 16 and blue 0x30 = 48, each divided by
	// 255.
	ryColorAmbientLight(0xFF102030);
	const video::SColorf ambient = ryGetEngineContext()->sceneManager->getAmbientLight();
	EXPECT_FLOAT_EQ(16.f / 255.f, ambient.r);
	EXPECT_FLOAT_EQ(48.f / 255.f, ambient.b);
	EXPECT_FLOAT_EQ(1.f, ambient.a);
	EXPECT_FALSE(pendingError().pending) << pendingError().text;
}

TEST_F(EmitterLightApiTest, ProjectionImageThatDoesNotLoadKeepsTheOldOne)
{
	ryMakeLight(1);
	const std::string image = writeImage("projection.png");
	rySetLightProjectionImage(1, image.c_str());
	video::ITexture* first = lightSettingsOf(1).ProjectionImage;
	ASSERT_NE(nullptr, first);
	// A failed load reports code 2 and keeps the earlier texture; only a null name clears it.
	rySetLightProjectionImage(1, "missing-projection.png");
	expectError(2, "Light ID 1 failed to load projection image missing-projection.png");
	EXPECT_EQ(first, lightSettingsOf(1).ProjectionImage);
	rySetLightProjectionImage(1, nullptr);
	EXPECT_EQ(nullptr, lightSettingsOf(1).ProjectionImage);
}

TEST_F(EmitterLightApiTest, SurfaceTextureThatDoesNotLoadLeavesTheChannel)
{
	const int object = loadCubeObject(3);
	ASSERT_GE(object, 0);
	IRySurface* surface = ryGetObjectSurface(object, 0);
	ASSERT_NE(nullptr, surface);
	ASSERT_EQ(u32(ERYST_LIGHTWAVE), surface->getType());
	IRySurfaceLightwave* lightwave = static_cast<IRySurfaceLightwave*>(surface);
	const std::string image = writeImage("channel.png");
	rySetObjectSurfaceParamTex(object, 0, 0, image.c_str());
	video::ITexture* first = lightwave->getChannelImage(0);
	ASSERT_NE(nullptr, first);
	// The missing file is reported with code 4 and channel 0 keeps the texture loaded before it.
	rySetObjectSurfaceParamTex(object, 0, 0, "missing-channel.png");
	expectError(4, "Texture does not exist 'missing-channel.png'");
	EXPECT_EQ(first, lightwave->getChannelImage(0));

	// The value is read back from channel 33, so this relies on the "Glow" lookup answering 33.
	rySetObjectSurfaceParamFloat(object, 0, ryFindSurfaceChannel("Glow"), 0.75f);
	EXPECT_EQ(0.75f, lightwave->getChannelFloat(33));
	rySetObjectSurfaceParamFloat3(object, 0, 0, 0.1f, 0.2f, 0.3f);
	EXPECT_EQ(0.2f, lightwave->getChannelColor(0)[1]);
	// Asking for a surface the cube lacks reports code 2; an unknown image ID reports code 4 and
	// leaves the channel's texture in place.
	ryGetObjectSurface(object, 7);
	expectError(2, "Object ID 3 has no surface 7");
	rySetObjectSurfaceParamTexImg(object, 0, 0, 9);
	expectError(4, "Image 9 does not exist");
	EXPECT_EQ(first, lightwave->getChannelImage(0));
}

TEST_F(EmitterLightApiTest, SurfacesTakeAtMostTheirArrayAndStopAtAMissingSurface)
{
	const int object = loadCubeObject(4);
	ASSERT_GE(object, 0);
	// One block more than the surface limit, value-initialised by the trailing (), so every block
	// other than the first carries no channel kind.
	std::unique_ptr<SRySurfaceBlock[]> blocks(new SRySurfaceBlock[RY_MAX_OBJECT_SURFACES + 1]());
	blocks[0].channels[33].kind = RY_PARAM_FLOAT;
	blocks[0].channels[33].value[0] = 0.5f;
	rySetObjectSurfaces(object, RY_MAX_OBJECT_SURFACES + 1, blocks.get(), false);
	// The cube has one surface: the second block finds none and the call stops there.
	expectError(1, "Object ID 4 has no surface 1, cannot SetSurfaces");
	// The block for surface 0 was applied before the call stopped at surface 1.
	EXPECT_EQ(0.5f, static_cast<IRySurfaceLightwave*>(ryGetObjectSurface(object, 0))->getChannelFloat(33));
}

TEST_F(EmitterLightApiTest, RendererWithoutTheAdvancedContextIsRefused)
{
	std::unique_ptr<SRySceneRenderCommandList> list(new SRySceneRenderCommandList());
	list->count = 1;
	list->commands[0].name = "clear";
	list->commands[0].cmd = "Clear";
	// This fixture does not ask for the light pre-pass, so no advanced context exists and the
	// renderer is refused with -1 and code -1.
	EXPECT_EQ(-1, ryMakeRenderer(2, 0, 0, list.get()));
	expectError(-1, "Failed to create renderer, context not avaiable");
	ryClearLastError();
	// The ID is free: deleting is silent and a new registration is taken.
	ryDeleteRenderer(2);
	EXPECT_FALSE(pendingError().pending);
	rySelectRenderer(2);
	EXPECT_FALSE(pendingError().pending);
}

TEST_F(EmitterLightApiTest, CommandWithAMissingLightIsHandedOnWithoutIt)
{
	ryMakeLight(10);
	std::unique_ptr<SRySceneRenderCommandList> list(new SRySceneRenderCommandList());
	list->count = 1;
	SRySceneRenderCommand& command = list->commands[0];
	command.name = "lights";
	command.cmd = "Lights";
	command.paramCount = 2;
	command.params[0].name = "present";
	command.params[0].kind = RY_COMMAND_PARAM_LIGHT;
	command.params[0].index = 0;
	command.params[1].name = "absent";
	command.params[1].kind = RY_COMMAND_PARAM_LIGHT;
	command.params[1].index = 1;
	core::array<SRyRenderCommand> out;
	// Parameter index 0 resolves to light 10, the one made above, while index 1 finds no light;
	// that parameter is dropped and the command is still produced with the rest.
	ryConvertRenderCommands(out, list.get(), 0, 10, false);
	ASSERT_EQ(1u, out.size());
	ASSERT_EQ(1u, out[0].Parameters.size());
	EXPECT_STREQ("present", out[0].Parameters[0].Name.c_str());
	EXPECT_EQ(ryGetLight(10), out[0].Parameters[0].Light);
}

TEST_F(EmitterLightApiTest, ProbeSetsAreMadeFilledSelectedAndDeleted)
{
	ryMakeProbes(1, "probesA");
	ASSERT_TRUE(ryProbesExist(1)) << pendingError().text;
	// Init with 16 and 2 gives two probe slots, so index 1 of setProbe is the last one; it writes
	// position 1, 2, 3 and radius 4.
	EXPECT_EQ(0, ryInitProbes(1, 16, 2));
	rySetProbe(1, 1, 1.f, 2.f, 3.f, 4.f);
	EXPECT_FALSE(ryProbesRendered(1));
	EXPECT_FALSE(pendingError().pending) << pendingError().text;

	IRySceneManager* scene = ryApiSceneManager();
	ASSERT_NE(nullptr, scene);
	rySelectProbes(1);
	IRyProbes* probes = scene->getProbes();
	ASSERT_NE(nullptr, probes);
	ASSERT_EQ(2u, probes->getPositions().size());
	EXPECT_EQ(core::vector3df(1.f, 2.f, 3.f), probes->getPositions()[1]);
	EXPECT_EQ(4.f, probes->getRadii()[1]);

	// A second set of the same name cannot make its textures.
	ryMakeProbes(2, "probesA");
	ASSERT_TRUE(ryProbesExist(2));
	// Init fails with -1 for a second set under the same name, yet the ID stays registered, which
	// is why remaking ID 2 below is refused as already existing.
	EXPECT_EQ(-1, ryInitProbes(2, 16, 2));
	expectError(-1, "Failed to init probes textures");

	ryMakeProbes(2, "probesB");
	expectError(1, "invalid Probes ID 2 : id 2 already exist");

	// The scene keeps the selected set while the entry goes; -1 and free IDs clear it.
	ryDeleteProbes(1);
	EXPECT_FALSE(ryProbesExist(1));
	EXPECT_EQ(probes, scene->getProbes());
	rySelectProbes(1);
	EXPECT_EQ(nullptr, scene->getProbes());
	rySelectProbes(2);
	// Set 2 has no textures and is still selected as non-null.
	EXPECT_NE(nullptr, scene->getProbes());
	rySelectProbes(-1);
	EXPECT_EQ(nullptr, scene->getProbes());
	EXPECT_FALSE(pendingError().pending) << pendingError().text;
}

TEST_F(EmitterLightApiTest, SceneClockReachesTheSceneManager)
{
	// The three clock values go straight to the scene manager; ryMarkCameraTransition is only
	// called, with nothing checked after it.
	rySetSceneFrameRate(25.f);
	rySetSceneStartTime(1000);
	rySetSceneTime(250);
	IRySceneManager* scene = ryApiSceneManager();
	ASSERT_NE(nullptr, scene);
	EXPECT_EQ(25.f, scene->getFrameRate());
	EXPECT_EQ(1000u, scene->getSceneStartTime());
	EXPECT_EQ(250u, scene->getSceneTime());
	ryMarkCameraTransition();
}

TEST_F(EmitterLightApiTest, EffectsOnEmittersNeedAnEffect)
{
	ryMakeFxEmitterBox(1, nullptr, 1.f, 1.f, 1.f);
	// An unknown effect ID reports code 2, and setting params before any effect is applied reports
	// code 1.
	rySetFxEmitterEffect(1, 40);
	expectError(2, "Effect ID 40 does not exist. ");
	SRyEffectParamBlock block = {};
	block.filename = "Particle.dae";
	rySetFxEmitterEffectParams(1, &block, false);
	expectError(1, "FxEmitter ID 1 has no effect applied on it");
	rySetFxEmitterEffectFromFile(1, "no-such-effect.dae");
	// Only the start of the text is compared, since the compiler's message follows it.
	const SPendingError error = pendingError();
	EXPECT_EQ(2, error.code);
	EXPECT_EQ(0u, error.text.find("FxEmitter ID 1: Failed to compile effect ")) << error.text;
	ryClearLastError();

	// After the default effect is applied, material 0 has an effect and the same params block is
	// taken without a report.
	rySetFxEmitterDefaultEffect(1);
	ASSERT_FALSE(pendingError().pending) << pendingError().text;
	IRySceneNodeExt* extension = ryFindSceneNodeExt(ryGetFxEmitterNode(1));
	EXPECT_NE(nullptr, extension->getMaterialEffect(0));
	rySetFxEmitterEffectParams(1, &block, false);
	EXPECT_FALSE(pendingError().pending) << pendingError().text;
}

TEST_F(EmitterLightApiTest, ThreeCyclesReleaseEveryFamilysEntries)
{
	for (int cycle = 0; cycle < 3; ++cycle)
	{
		// ryTerm at the end of each cycle stops the engine, so every later cycle must start it
		// again through setup.
		if (cycle > 0)
		{
			ASSERT_EQ(0, setup()) << pendingError().text;
		}
		ryMakeFxEmitterBox(1, nullptr, 1.f, 1.f, 1.f);
		ryMakeFxEmitterParticles(2, nullptr, 1);
		ryLockFxEmitterOn(2);
		ryMakeLight(1);
		ryMakeProbes(1, "cycleProbes");
		ASSERT_EQ(0, ryInitProbes(1, 16, 1));
		rySelectProbes(1);
		ASSERT_TRUE(ryFxEmitterExist(2) && ryLightExist(1) && ryProbesExist(1)) << pendingError().text;
		// Terminating must free the emitters, lights and probes and leave the engine context all
		// zero, including the locked emitter and the selected probes.
		ryTerm();
		EXPECT_FALSE(ryFxEmitterExist(1));
		EXPECT_FALSE(ryLightExist(1));
		EXPECT_FALSE(ryProbesExist(1));
		EXPECT_TRUE(engineContextIsZero());
	}
}

TEST_F(EmitterLightApiTest, FullSurfacesLoadImagesAndGoOnPastAMissingOne)
{
	const int object = loadCubeObject(5);
	ASSERT_GE(object, 0);
	const std::string image = writeImage("base.png");
	SRySurfaceBlock block = {};
	block.channels[0].kind = RY_PARAM_FLOAT3;
	block.channels[0].value[0] = 0.25f;
	block.channels[0].imgFilename = "missing-base.png";
	block.channels[2].kind = RY_PARAM_FLOAT;
	block.channels[2].value[0] = 0.5f;
	block.channels[2].imgFilename = image.c_str();
	// Channel 2 loads the written image with colour space 1 and mipmap 1, which reads back below
	// as ImageOption 1.
	block.channels[2].imgColorspace = 1;
	block.channels[2].imgMipmap = 1;
	block.channels[31].kind = RY_PARAM_WORD;
	const s32 word = 2;
	// A word channel keeps its integer in the float storage, so the s32 bits are copied in rather
	// than converted.
	std::memcpy(&block.channels[31].value[0], &word, sizeof(word));
	// With full set, the missing texture of channel 0 is reported with code 3 but the call goes
	// on: the value 0.25 still lands and channel 2 loads its image.
	rySetObjectSurfaces(object, 1, &block, true);
	expectError(3, "Object ID 5, Surf 0, Param 0: texture 'missing-base.png' not found");
	IRySurfaceLightwave* surface = static_cast<IRySurfaceLightwave*>(ryGetObjectSurface(object, 0));
	EXPECT_EQ(0.25f, surface->getChannelColor(0)[0]);
	EXPECT_EQ(nullptr, surface->getChannelImage(0));
	EXPECT_EQ(0.5f, surface->getChannelFloat(2));
	ASSERT_NE(nullptr, surface->getChannelImage(2));
	EXPECT_EQ(1, surface->getChannels()[2].ImageOption);
	EXPECT_EQ(2, surface->getChannelInt(31));

	// Without full, values change and images stay.
	block.channels[2].value[0] = 0.75f;
	block.channels[2].imgFilename = nullptr;
	// Without full, only values are written: the new 0.75 lands while channel 2 keeps its image
	// even though its file name is now null.
	rySetObjectSurfaces(object, 1, &block, false);
	EXPECT_FALSE(pendingError().pending) << pendingError().text;
	EXPECT_EQ(0.75f, surface->getChannelFloat(2));
	EXPECT_NE(nullptr, surface->getChannelImage(2));
}

namespace
{
//! The same engine started with the light pre-pass asked for: the command-list renderer needs
//! its advanced context.
class RendererApiTest : public EmitterLightFixture
{
protected:
	// params must be set before the base SetUp, which starts the engine with them.
	void SetUp() override
	{
		params.lightPrePass = 1;
		EmitterLightFixture::SetUp();
	}
};
} // namespace

TEST_F(RendererApiTest, RendererIsMadeSelectedAndDeletedBackToTheDefault)
{
	std::unique_ptr<SRySceneRenderCommandList> list(new SRySceneRenderCommandList());
	list->count = 1;
	list->commands[0].name = "clear";
	list->commands[0].cmd = "Clear";
	list->commands[0].outputCount = 1;
	list->commands[0].outputs[0] = {"Color0", "Display"};
	IRyRenderer* standard = getActiveRenderer();
	ASSERT_NE(nullptr, standard);
	// Even with the pre-pass asked for, the advanced context can be absent, and the renderer is
	// then refused exactly as in the fixture without it.
	if (!getAdvancedRendererCtx())
	{
		// Without the light pre-pass renderer's shaders the engine runs on the simple renderer.
		EXPECT_EQ(-1, ryMakeRenderer(2, 0, 0, list.get()));
		expectError(-1, "Failed to create renderer, context not avaiable");
		return;
	}
	ASSERT_EQ(0, ryMakeRenderer(2, 0, 0, list.get())) << pendingError().text;
	// Selecting renderer 2 replaces the active renderer; deleting it puts the standard one back,
	// with no report.
	rySelectRenderer(2);
	EXPECT_NE(standard, getActiveRenderer());
	ryDeleteRenderer(2);
	EXPECT_EQ(standard, getActiveRenderer());
	EXPECT_FALSE(pendingError().pending) << pendingError().text;
}

TEST_F(EmitterLightApiTest, FullSurfacesCompileTheBlocksEffectAndApplyItsValues)
{
	const int object = loadCubeObject(6);
	ASSERT_GE(object, 0);
	// The effect's header declares one pixel float, gain, which the block below sets by name.
	const std::string effect = data.write("surface.hlsl", R"(// A surface effect of the test's own.
//[RYNO_BEGIN]
// title Test surface
// float4x4 wvp : WorldViewProjection : vertex
// float gain : 1 : pixel
//[RYNO_END]
float4x4 wvp;
float gain;
float4 vs_main(float3 position : POSITION) : SV_Position { return mul(float4(position, 1.0), wvp); }
float4 ps_main() : SV_Target { return float4(gain, 0.0, 0.0, 1.0); }
)");
	std::unique_ptr<SRySurfaceBlock> block(new SRySurfaceBlock());
	block->hasEffect = 1;
	block->effect.filename = "missing-surface.hlsl";
	// An effect file that fails to compile reports code 3 and leaves material 0 with no effect.
	rySetObjectSurfaces(object, 1, block.get(), true);
	expectError(3, "Object ID 6, Surf 0 : Failed to compile effect missing-surface.hlsl");
	IRySceneNodeExt* extension = ryFindSceneNodeExt(ryGetObjectNode(object));
	ASSERT_NE(nullptr, extension);
	EXPECT_EQ(nullptr, extension->getMaterialEffect(0));

	block->effect.filename = effect.c_str();
	block->effect.cflags = "EXTRA=1 OTHER";
	block->effect.count = 1;
	block->effect.params[0].name = "gain";
	block->effect.params[0].kind = RY_PARAM_FLOAT;
	block->effect.params[0].value = 0.5f;
	rySetObjectSurfaces(object, 1, block.get(), true);
	EXPECT_FALSE(pendingError().pending) << pendingError().text;
	EXPECT_NE(nullptr, extension->getMaterialEffect(0));
	// The scene document's flags text is copied before it is split.
	EXPECT_STREQ("EXTRA=1 OTHER", block->effect.cflags);

	// A parameter name the effect does not declare fails the parameter step with code 3, naming
	// the effect's file.
	block->effect.params[0].name = "absent";
	rySetObjectSurfaces(object, 1, block.get(), false);
	expectError(3, "Object ID 6 Surface 0: failed to set parameters of shader '" + effect + "'");
}
