// The driver's render states without drawing: the material record mapped to the draw state
// (depth, depth writes, culling, colour masks, biases, samplers), the sampler cache, separate
// alpha blending and the stencil, the frame rings and the hardware-buffer links.
#include "CRdD3D12Driver.h"
#include "DriverTestSupport.h"

#include <CMeshBuffer.h>
#include <IMaterialRenderer.h>
#include <IMaterialRendererServices.h>

#include <cstring>
#include <vector>

using namespace irr;
using namespace irr::video;

namespace
{
//! A renderer that only asks for the basic render states, as a material renderer does.
class StateRenderer : public IMaterialRenderer
{
public:
	// Forwards the material to the driver's setBasicRenderStates, as a built-in renderer would. It
	// then records the call and its reset flag, so the mode tests can tell whether the driver
	// re-applied the material and whether it asked for a full reset.
	void OnSetMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool reset,
		IMaterialRendererServices* services) override
	{
		services->setBasicRenderStates(material, lastMaterial, reset);
		++sets;
		lastReset = reset;
	}
	// Counts each call. Returning true reports the vertex type as supported, so the draw goes
	// ahead.
	bool OnRender(IMaterialRendererServices*, E_VERTEX_TYPE) override
	{
		++renders;
		return true;
	}
	// Number of OnSetMaterial calls; it stays put when the driver sees the same material again.
	int sets = 0;
	// Number of OnRender calls; it grows on each setRenderStates3DMode even when sets does not.
	int renders = 0;
	// Reset flag of the most recent OnSetMaterial call.
	bool lastReset = false;
};

class DrawPathStateTest : public DriverFixture
{
protected:
	// The 64 is the target size: the 2-D projection check below expects the pixel (64, 64) to land
	// on clip (1, -1).
	DrawPathStateTest() : DriverFixture(64) {}

	//! The draw state after a reset with the material.
	const rdkit::SDrawState& statesOf(const SMaterial& material)
	{
		// Passing the material as both the new and the last one, with reset true, makes every
		// state be written rather than only the changed ones. The returned reference is the
		// driver's live draw state, so a later call rewrites what a caller still holds.
		driver->setBasicRenderStates(material, material, true);
		return driver->getDrawCallState();
	}

	// Builds a 4 × 4 A8R8G8B8 image whose bytes are all 0x80 and adds it under the given name. The
	// image is dropped once the texture exists, and the name lets findTexture look the texture up
	// later.
	ITexture* makeTexture(const char* name)
	{
		IImage* image = driver->createImage(ECF_A8R8G8B8, core::dimension2d<u32>(4, 4));
		std::memset(image->lock(), 0x80, image->getImageDataSizeInBytes());
		image->unlock();
		ITexture* texture = driver->addTexture(name, image);
		image->drop();
		return texture;
	}
};
} // namespace

// ECFN_DISABLED is the only row that turns the depth test off, and its comparison reads Never. The
// value 42, outside the enum, keeps the test on and also maps to Never.
TEST_F(DrawPathStateTest, DepthTestAndFunctionFollowZBuffer)
{
	struct SCase
	{
		u8 zbuffer;
		bool test;
		rdkit::ComparisonFunc func;
	};
	const SCase cases[] = {
		{ ECFN_DISABLED, false, rdkit::ComparisonFunc::Never },
		{ ECFN_LESSEQUAL, true, rdkit::ComparisonFunc::LessOrEqual },
		{ ECFN_EQUAL, true, rdkit::ComparisonFunc::Equal },
		{ ECFN_LESS, true, rdkit::ComparisonFunc::Less },
		{ ECFN_NOTEQUAL, true, rdkit::ComparisonFunc::NotEqual },
		{ ECFN_GREATEREQUAL, true, rdkit::ComparisonFunc::GreaterOrEqual },
		{ ECFN_GREATER, true, rdkit::ComparisonFunc::Greater },
		{ ECFN_ALWAYS, true, rdkit::ComparisonFunc::Always },
		{ ECFN_NEVER, true, rdkit::ComparisonFunc::Never },
		{ 42, true, rdkit::ComparisonFunc::Never },
	};
	// Streaming int(c.zbuffer) names the failing row, since a u8 would print as a character.
	for (const SCase& c : cases)
	{
		SMaterial material;
		material.ZBuffer = c.zbuffer;
		const rdkit::SDepthStencilState& depth = statesOf(material).depthStencil;
		EXPECT_EQ(depth.depthTest, c.test) << int(c.zbuffer);
		EXPECT_EQ(depth.depthFunc, c.func) << int(c.zbuffer);
	}
}

// The table shows the write rule. A solid material follows ZWriteEnable. Transparent types get no
// writes (ALPHA_CHANNEL_REF counts as solid) unless setAllowZWriteOnTransparent is on. Fine
// control 1 follows ZWriteEnable even on a transparent type. Fine control 2 stops writes on a
// solid material unless transparent writes are allowed.
TEST_F(DrawPathStateTest, DepthWritesFollowTheFineControlAndTransparency)
{
	// pack_textureBlendFunc folds both factors into the one float that BlendFactor holds.
	// SRC_ALPHA/ONE_MINUS_SRC_ALPHA reads source alpha, so it stops depth writes, but only with an
	// operation other than EBO_NONE; ONE/ONE does not stop them.
	const f32 alphaBlend = pack_textureBlendFunc(EBF_SRC_ALPHA, EBF_ONE_MINUS_SRC_ALPHA);
	const f32 colourBlend = pack_textureBlendFunc(EBF_ONE, EBF_ONE);
	struct SCase
	{
		const char* what;
		E_MATERIAL_TYPE type;
		bool zwrite;
		s32 fineControl;
		E_BLEND_OPERATION blendOp;
		f32 blendFactor;
		bool allowOnTransparent;
		bool writes;
	};
	const SCase cases[] = {
		{ "solid", EMT_SOLID, true, 0, EBO_NONE, 0, false, true },
		{ "write off", EMT_SOLID, false, 1, EBO_NONE, 0, true, false },
		{ "trans_add", EMT_TRANSPARENT_ADD_COLOR, true, 0, EBO_NONE, 0, false, false },
		{ "trans_add allowed", EMT_TRANSPARENT_ADD_COLOR, true, 0, EBO_NONE, 0, true, true },
		{ "trans_alphach", EMT_TRANSPARENT_ALPHA_CHANNEL, true, 0, EBO_NONE, 0, false, false },
		{ "trans_alphach_ref is not transparent", EMT_TRANSPARENT_ALPHA_CHANNEL_REF, true, 0, EBO_NONE, 0, false, true },
		{ "trans_vertex_alpha", EMT_TRANSPARENT_VERTEX_ALPHA, true, 0, EBO_NONE, 0, false, false },
		{ "trans_reflection", EMT_TRANSPARENT_REFLECTION_2_LAYER, true, 0, EBO_NONE, 0, false, false },
		{ "fine control 1 on trans_alphach", EMT_TRANSPARENT_ALPHA_CHANNEL, true, 1, EBO_NONE, 0, false, true },
		{ "fine control 2", EMT_SOLID, true, 2, EBO_NONE, 0, false, false },
		{ "fine control 2 allowed", EMT_SOLID, true, 2, EBO_NONE, 0, true, true },
		{ "alpha blend factor", EMT_SOLID, true, 0, EBO_ADD, alphaBlend, false, false },
		{ "alpha factor without operation", EMT_SOLID, true, 0, EBO_NONE, alphaBlend, false, true },
		{ "colour-only blend factor", EMT_SOLID, true, 0, EBO_ADD, colourBlend, false, true },
	};
	// A fresh SMaterial per row, so only the listed fields differ from the defaults.
	for (const SCase& c : cases)
	{
		SMaterial material;
		material.MaterialType = c.type;
		material.ZWriteEnable = c.zwrite;
		material.ZWriteFineControl = E_ZWRITE_FINE_CONTROL(c.fineControl);
		material.BlendOperation = c.blendOp;
		material.BlendFactor = c.blendFactor;
		// The allowance is a driver-wide setting, so it is set on each row rather than left over
		// from the previous one.
		driver->setAllowZWriteOnTransparent(c.allowOnTransparent);
		EXPECT_EQ(statesOf(material).depthStencil.depthWrite, c.writes) << c.what;
	}
}

// With both culling flags set the mode is Front. frontCounterClockwise stays false in each case,
// so clockwise triangles are the front ones.
TEST_F(DrawPathStateTest, CullFillMaskAndBias)
{
	struct SCull
	{
		bool back, front;
		rdkit::CullMode mode;
	};
	const SCull culls[] = {
		{ true, false, rdkit::CullMode::Back },
		{ false, true, rdkit::CullMode::Front },
		{ true, true, rdkit::CullMode::Front },
		{ false, false, rdkit::CullMode::None },
	};
	for (const SCull& c : culls)
	{
		SMaterial material;
		material.BackfaceCulling = c.back;
		material.FrontfaceCulling = c.front;
		const rdkit::SRasterState& raster = statesOf(material).raster;
		EXPECT_EQ(raster.cullMode, c.mode) << c.back << c.front;
		EXPECT_FALSE(raster.frontCounterClockwise);
	}

	// The engine's planes (alpha 1, red 2, green 4, blue 8) become the kit's (red 1, green 2,
	// blue 4, alpha 8) on all eight targets.
	struct SMask
	{
		u8 planes, kit;
	};
	// Worked: ECP_RGB is 2 + 4 + 8 = 14 in the engine and 1 + 2 + 4 = 7 in the kit. ECP_RED |
	// ECP_ALPHA is 2 + 1 = 3, which becomes 1 + 8 = 9.
	const SMask masks[] = { { ECP_NONE, 0 }, { ECP_ALPHA, 8 }, { ECP_RED, 1 }, { ECP_GREEN, 2 }, { ECP_BLUE, 4 },
		{ ECP_RGB, 7 }, { ECP_ALL, 15 }, { ECP_RED | ECP_ALPHA, 9 } };
	for (const SMask& m : masks)
	{
		SMaterial material;
		material.ColorMask = m.planes;
		const rdkit::SBlendState& blend = statesOf(material).blend;
		// Checks each entry of blend.targets, not only target 0.
		for (const rdkit::SBlendTarget& target : blend.targets)
			EXPECT_EQ(target.colorWriteMask, m.kit) << int(m.planes);
	}

	SMaterial material;
	material.Wireframe = true;
	// PolygonOffsetFactor becomes depthBias unchanged (3 here). The direction only picks the
	// slope-scaled bias: -1 for EPO_FRONT and +1 for EPO_BACK. It is 0 once the factor is 0,
	// whatever the direction.
	material.PolygonOffsetFactor = 3;
	material.PolygonOffsetDirection = EPO_FRONT;
	const rdkit::SRasterState& front = statesOf(material).raster;
	EXPECT_EQ(front.fillMode, rdkit::FillMode::Wireframe);
	EXPECT_EQ(front.depthBias, 3);
	EXPECT_EQ(front.slopeScaledDepthBias, -1.0f);
	material.PolygonOffsetDirection = EPO_BACK;
	EXPECT_EQ(statesOf(material).raster.slopeScaledDepthBias, 1.0f);
	material.PolygonOffsetFactor = 0;
	EXPECT_EQ(statesOf(material).raster.slopeScaledDepthBias, 0.0f);
	// EAAM_ALPHA_TO_COVERAGE switches on alphaToCoverage in the blend state.
	material.AntiAliasing = EAAM_ALPHA_TO_COVERAGE;
	EXPECT_TRUE(statesOf(material).blend.alphaToCoverage);
}

// statesOf fills the per-layer sampler descriptions as a side effect. getSamplerDesc(stage, layer)
// reads them back, stage 0 being the pixel stage and 1 the vertex stage.
TEST_F(DrawPathStateTest, LayerFiltersWrapsAndBiasMakeTheSamplerDescriptions)
{
	SMaterial material;
	material.TextureLayer[0].TrilinearFilter = true;
	material.TextureLayer[0].AnisotropicFilter = 8;
	material.TextureLayer[1].BilinearFilter = true;
	material.TextureLayer[2].BilinearFilter = false;
	material.TextureLayer[2].AnisotropicFilter = 4;
	material.TextureLayer[3].TextureWrapU = ETC_CLAMP;
	material.TextureLayer[3].TextureWrapV = ETC_CLAMP_TO_BORDER;
	material.TextureLayer[3].TextureWrapW = ETC_MIRROR;
	material.TextureLayer[3].LODBias = -12;
	statesOf(material);

	const rdkit::SSamplerDesc& anisotropic = driver->getSamplerDesc(0, 0);
	// Trilinear with anisotropy 8 gives filter codes summing to 3 and keeps maxAnisotropy at 8.
	EXPECT_EQ(anisotropic.minFilter + anisotropic.magFilter + anisotropic.mipFilter, 3);
	EXPECT_EQ(anisotropic.maxAnisotropy, 8.0f);
	const rdkit::SSamplerDesc& bilinear = driver->getSamplerDesc(0, 1);
	EXPECT_EQ(bilinear.minFilter, 1);
	EXPECT_EQ(bilinear.magFilter, 1);
	EXPECT_EQ(bilinear.mipFilter, 0);
	// Layer 2 has bilinear off and anisotropy 4. Its filter codes are all 0 and maxAnisotropy is
	// 0, so anisotropy without filtering is dropped.
	const rdkit::SSamplerDesc& point = driver->getSamplerDesc(0, 2);
	EXPECT_EQ(point.minFilter + point.magFilter + point.mipFilter, 0);
	EXPECT_EQ(point.maxAnisotropy, 0.0f) << "point sampling ignores the anisotropy";
	const rdkit::SSamplerDesc& wrapped = driver->getSamplerDesc(0, 3);
	EXPECT_EQ(wrapped.addressU, (u8)rdkit::SamplerAddress::Clamp);
	EXPECT_EQ(wrapped.addressV, (u8)rdkit::SamplerAddress::Border);
	EXPECT_EQ(wrapped.addressW, (u8)rdkit::SamplerAddress::Wrap);
	// LODBias counts eighths: -12 / 8 = -1.5.
	EXPECT_EQ(wrapped.mipBias, -1.5f);
	// Vertex-stage descriptions keep their reset values.
	const rdkit::SSamplerDesc reset;
	// A byte comparison with a default-constructed description shows the pixel layers left the
	// vertex stage untouched.
	EXPECT_EQ(std::memcmp(&driver->getSamplerDesc(1, 0), &reset, sizeof(reset)), 0);

	const E_TEXTURE_CLAMP clamps[] = { ETC_REPEAT, ETC_CLAMP, ETC_CLAMP_TO_EDGE, ETC_CLAMP_TO_BORDER, ETC_MIRROR,
		ETC_MIRROR_CLAMP, ETC_MIRROR_CLAMP_TO_EDGE, ETC_MIRROR_CLAMP_TO_BORDER };
	// The codes match SamplerAddress as checked above: 0 clamp, 1 wrap, 2 border. Clamp-to-edge
	// shares clamp's code, and the four mirror variants all give wrap's code.
	const u8 codes[] = { 1, 0, 0, 2, 1, 1, 1, 1 };
	for (u32 i = 0; i < 8; ++i)
		EXPECT_EQ(driver->getTextureWrapMode(clamps[i]), codes[i]) << i;
}

// getSamplerFromDesc caches kit samplers by description. The same description returns the same
// pointer, while changing one field (addressU) makes a new sampler.
TEST_F(DrawPathStateTest, EqualLayersShareOneKitSampler)
{
	// The device's sampler count before this test, so only samplers made here are counted at the
	// end.
	const u32 before = manager.getDevice()->getStatistics().samplers;
	rdkit::SSamplerDesc desc;
	desc.maxAnisotropy = 4;
	rdkit::ISampler* first = driver->getSamplerFromDesc(desc);
	ASSERT_NE(first, nullptr);
	EXPECT_EQ(driver->getSamplerFromDesc(desc), first);
	desc.addressU = 1;
	EXPECT_NE(driver->getSamplerFromDesc(desc), first);

	// Two textured layers with the same settings bind the one cached sampler; a third differs.
	StateRenderer* renderer = new StateRenderer();
	// addMaterialRenderer returns the new material type, or a negative value on failure. The
	// driver keeps its own reference to the renderer, so the local one is dropped at once.
	const s32 type = driver->addMaterialRenderer(renderer);
	renderer->drop();
	ASSERT_GE(type, 0);
	SMaterial material;
	material.MaterialType = E_MATERIAL_TYPE(type);
	material.setTexture(0, makeTexture("a"));
	material.setTexture(1, makeTexture("b"));
	material.setTexture(2, makeTexture("c"));
	// Turning bilinear off on layer 2 makes its description differ from those of layers 0 and 1.
	material.TextureLayer[2].BilinearFilter = false;
	driver->setMaterial(material);
	ASSERT_TRUE(driver->setRenderStates3DMode(EVT_STANDARD, true));
	const rdkit::SStageBindings& pixel = driver->getDrawCallState().pixel;
	ASSERT_NE(pixel.samplers[0], nullptr);
	EXPECT_EQ(pixel.samplers[0], pixel.samplers[1]);
	EXPECT_NE(pixel.samplers[2], pixel.samplers[0]);
	EXPECT_EQ(pixel.samplers[3], nullptr) << "no texture, no sampler";
	// Four cached samplers: the anisotropy-4 description, its addressU variant, the one shared by
	// layers 0 and 1, and layer 2's point sampler. The device count grows by the same 4.
	EXPECT_EQ(driver->getSamplerCacheSize(), 4u);
	EXPECT_EQ(manager.getDevice()->getStatistics().samplers - before, 4u);
	// Each layer's own texture at the layer's register.
	ASSERT_NE(pixel.textures[0], nullptr);
	// Three textures under different names, so each layer binds a distinct kit texture.
	EXPECT_NE(pixel.textures[1], pixel.textures[0]);
	EXPECT_NE(pixel.textures[2], pixel.textures[1]);
}

TEST_F(DrawPathStateTest, ModesCallTheRendererAndResetStates)
{
	StateRenderer* renderer = new StateRenderer();
	const s32 type = driver->addMaterialRenderer(renderer);
	ASSERT_GE(type, 0);
	SMaterial material;
	material.MaterialType = E_MATERIAL_TYPE(type);
	material.ZBuffer = ECFN_ALWAYS;
	driver->setMaterial(material);

	// The stencil is enabled before the first 3-D mode call to show that the full reset clears it.
	driver->enableStencil(5);
	EXPECT_TRUE(driver->setRenderStates3DMode(EVT_STANDARD, true));
	EXPECT_EQ(renderer->sets, 1);
	// sets is 1 and reset is true: the first use of the material set by setMaterial gets a full
	// reset.
	EXPECT_TRUE(renderer->lastReset) << "entering 3-D mode resets every state";
	EXPECT_FALSE(driver->getDrawCallState().depthStencil.stencilEnable) << "and turns the stencil off";
	EXPECT_EQ(driver->getDrawCallState().depthStencil.depthFunc, rdkit::ComparisonFunc::Always);

	// The same material again: constants only.
	driver->enableStencil(7);
	// With the same material, OnSetMaterial is skipped (sets stays 1) but OnRender runs again
	// (renders is 2). The stencil enabled in between survives with reference 7, since no reset
	// clears it.
	EXPECT_TRUE(driver->setRenderStates3DMode(EVT_STANDARD, true));
	EXPECT_EQ(renderer->sets, 1);
	EXPECT_EQ(renderer->renders, 2);
	EXPECT_TRUE(driver->getDrawCallState().depthStencil.stencilEnable);
	EXPECT_EQ(driver->getDrawCallState().depthStencil.stencilRef, 7);

	material.ZBuffer = ECFN_GREATER;
	driver->setMaterial(material);
	// A changed ZBuffer makes the driver call OnSetMaterial again, now without reset, and Greater
	// reaches the draw state.
	EXPECT_TRUE(driver->setRenderStates3DMode(EVT_STANDARD, true));
	EXPECT_EQ(renderer->sets, 2);
	EXPECT_FALSE(renderer->lastReset);
	EXPECT_EQ(driver->getDrawCallState().depthStencil.depthFunc, rdkit::ComparisonFunc::Greater);

	// 2-D mode: the start material's states (no depth test, no depth writes) and a projection
	// from pixels to clip space; the engine's transforms stay as they were set.
	core::matrix4 view;
	view.setTranslation(core::vector3df(1, 2, 3));
	driver->setTransform(ETS_VIEW, view);
	// The arguments are alpha, texture and alpha channel. Alpha on gives source-alpha over
	// inverse-source-alpha blending on target 0.
	driver->setRenderStates2DMode(true, false, false);
	const rdkit::SDrawState& state = driver->getDrawCallState();
	EXPECT_FALSE(state.depthStencil.depthTest);
	EXPECT_FALSE(state.depthStencil.depthWrite);
	EXPECT_TRUE(state.blend.targets[0].enable);
	EXPECT_EQ(state.blend.targets[0].srcBlend, rdkit::BlendFactor::SrcAlpha);
	EXPECT_EQ(state.blend.targets[0].destBlend, rdkit::BlendFactor::InvSrcAlpha);
	// Worked: the 2-D projection maps the pixel (64, 64) of the 64 × 64 target to clip (1, -1),
	// which is the right edge and, with y pointing down, the bottom. Element 10, the z scale, is
	// 0.5.
	const core::matrix4& projection = driver->getTransformInternal(ETS_PROJECTION);
	core::vector3df corner(64, 64, 0);
	projection.transformVect(corner);
	EXPECT_FLOAT_EQ(corner.X, 1.0f);
	EXPECT_FLOAT_EQ(corner.Y, -1.0f);
	EXPECT_FLOAT_EQ(projection[10], 0.5f);
	// getTransform returns the engine's view as set. getTransformInternal returns what the draw
	// uses, which is identity in 2-D mode.
	EXPECT_EQ(driver->getTransform(ETS_VIEW), view);
	EXPECT_EQ(driver->getTransformInternal(ETS_VIEW), core::IdentityMatrix);

	// Back to 3-D: the engine's view returns.
	EXPECT_TRUE(driver->setRenderStates3DMode(EVT_STANDARD, true));
	// Leaving 2-D mode makes the engine's view the internal one again.
	EXPECT_EQ(driver->getTransformInternal(ETS_VIEW), view);
	renderer->drop();
}

TEST_F(DrawPathStateTest, SeparateAlphaBlendAndStencil)
{
	// With separate blending on, the setters below write target 0's alpha operation and factors.
	driver->enableSeparateAlphaBlend(true);
	driver->setSeparateAlphaBlend(EBO_NONE, EBF_ONE, EBF_ONE_MINUS_SRC_ALPHA);
	// EBO_NONE has no kit operation: it is logged and falls back to Add.
	EXPECT_TRUE(log.saw("getBlendOp: unsupported blend op 0"));
	// This is a reference to the live state, so each later setter call shows through target
	// without fetching it again.
	const rdkit::SBlendTarget& target = driver->getDrawCallState().blend.targets[0];
	EXPECT_EQ(target.blendOpAlpha, rdkit::BlendOp::Add);
	EXPECT_EQ(target.srcBlendAlpha, rdkit::BlendFactor::One);
	EXPECT_EQ(target.destBlendAlpha, rdkit::BlendFactor::InvSrcAlpha);
	driver->setSeparateAlphaBlend(EBO_MAX, EBF_DST_ALPHA, EBF_BLEND_FACTOR_COLOR);
	EXPECT_EQ(target.blendOpAlpha, rdkit::BlendOp::Max);
	EXPECT_EQ(target.srcBlendAlpha, rdkit::BlendFactor::DstAlpha);
	EXPECT_EQ(target.destBlendAlpha, rdkit::BlendFactor::ConstantColor);
	driver->setSeparateAlphaBlendSrc(E_BLEND_FACTOR(77));
	// An unknown factor, 77, is logged and falls back to One.
	EXPECT_TRUE(log.saw("getBlend: unsupported blend 77"));
	EXPECT_EQ(target.srcBlendAlpha, rdkit::BlendFactor::One);
	// Worked: SColor takes alpha, red, green, blue. So 51 / 255 = 0.2 and 102 / 255 = 0.4, and
	// blendFactor stores red, green, blue, alpha.
	driver->setSeparateAlphaBlendColor(SColor(255, 51, 102, 0));
	const float* factor = driver->getDrawCallState().blendFactor;
	EXPECT_FLOAT_EQ(factor[0], 0.2f);
	EXPECT_FLOAT_EQ(factor[1], 0.4f);
	EXPECT_FLOAT_EQ(factor[2], 0.0f);
	EXPECT_FLOAT_EQ(factor[3], 1.0f);

	// A reset keeps the separate factors while separate blending is on.
	SMaterial material;
	// While separate blending stays on, a full reset with a default material keeps the Max
	// operation and the factor colour.
	driver->setBasicRenderStates(material, material, true);
	EXPECT_EQ(target.blendOpAlpha, rdkit::BlendOp::Max);
	EXPECT_FLOAT_EQ(driver->getDrawCallState().blendFactor[3], 1.0f);

	// Off: alpha follows the colour blend, no blend-factor colour.
	driver->enableSeparateAlphaBlend(false);
	EXPECT_EQ(target.srcBlendAlpha, target.srcBlend);
	EXPECT_EQ(target.destBlendAlpha, target.destBlend);
	EXPECT_EQ(target.blendOpAlpha, target.blendOp);
	EXPECT_FLOAT_EQ(driver->getDrawCallState().blendFactor[3], 0.0f);

	const rdkit::SDepthStencilState& depth = driver->getDrawCallState().depthStencil;
	// enableStencil(n) turns the stencil on with reference n; 0 turns it off, as the last step
	// shows.
	driver->enableStencil(3);
	EXPECT_TRUE(depth.stencilEnable);
	EXPECT_EQ(depth.stencilRef, 3);
	// Pass operation 3 maps to Replace on both faces. 9, outside the mapped codes, falls back to
	// Keep.
	driver->setStencilPassOp(3);
	EXPECT_EQ(depth.frontFace.passOp, rdkit::StencilOp::Replace);
	EXPECT_EQ(depth.backFace.passOp, rdkit::StencilOp::Replace);
	driver->setStencilPassOp(9);
	EXPECT_EQ(depth.frontFace.passOp, rdkit::StencilOp::Keep);
	driver->setStencilFunc(ECFN_EQUAL);
	EXPECT_EQ(depth.frontFace.func, rdkit::ComparisonFunc::Equal);
	EXPECT_EQ(depth.backFace.func, rdkit::ComparisonFunc::Equal);
	driver->enableStencil(0);
	EXPECT_FALSE(depth.stencilEnable);
}

// The returned start counts elements, while the offset counts bytes. Worked: 1,000,000 16-bit
// indices fill 2,000,000 of the ring's 2,621,440 bytes. The next 800,000 bytes would end at
// 2,800,000, so they start again at 0 and the offset becomes 800,000.
TEST_F(DrawPathStateTest, FrameRingsWrapAndRefuseOversizedBlocks)
{
	// Index ring: 2.5 MiB. A block that no longer fits starts again at 0.
	std::vector<u16> first(1000000, 0x1111), second(400000);
	for (u32 i = 0; i < second.size(); ++i)
		second[i] = u16(i);
	// start is preset to 99 to show that the call overwrites it.
	u32 start = 99;
	EXPECT_EQ(driver->uploadFrameIndices(first.data(), (u32)first.size(), EIT_16BIT, start), driver->getFrameIndexRing());
	EXPECT_EQ(start, 0u);
	EXPECT_EQ(driver->getFrameIndexOffset(), 2000000u);
	EXPECT_NE(driver->uploadFrameIndices(second.data(), (u32)second.size(), EIT_16BIT, start), nullptr);
	EXPECT_EQ(start, 0u) << "wrapped";
	EXPECT_EQ(driver->getFrameIndexOffset(), 800000u);
	std::vector<u16> back(second.size());
	// Reading back from byte 0 shows the wrapped block was written at the ring's start.
	ASSERT_TRUE(manager.getDevice()->readBuffer(driver->getFrameIndexRing(), back.data(), back.size() * 2, 0));
	EXPECT_EQ(back, second);
	// 32-bit indices start at a multiple of 4 bytes.
	const u32 wide[3] = { 7, 8, 9 };
	u16 odd = 1;
	// Worked: one 16-bit index at byte 800,000 is element 400,000 and ends at 800,002. Three
	// 32-bit indices then round up to byte 800,004, which is element 200,001.
	driver->uploadFrameIndices(&odd, 1, EIT_16BIT, start);
	EXPECT_EQ(start, 400000u);
	driver->uploadFrameIndices(wide, 3, EIT_32BIT, start);
	EXPECT_EQ(start, 200001u);
	// A count of 0 gives null instead of a buffer.
	EXPECT_EQ(driver->uploadFrameIndices(wide, 0, EIT_32BIT, start), nullptr);

	// Vertex ring: elements start at a multiple of their own stride.
	S3DVertex standard[2];
	S3DVertex2TCoords twoCoords[1];
	// Worked: an S3DVertex is 36 bytes and an S3DVertex2TCoords is 44. The first vertex ends at
	// 36. The 44-byte one rounds up to byte 44 (element 1) and ends at 88. Two 36-byte ones round
	// up to 108 (element 3) and end at 180.
	EXPECT_EQ(driver->uploadFrameVertices(standard, 1, EVT_STANDARD, start), driver->getFrameVertexRing());
	EXPECT_EQ(start, 0u);
	EXPECT_EQ(driver->getFrameVertexOffset(), 36u);
	driver->uploadFrameVertices(twoCoords, 1, EVT_2TCOORDS, start);
	EXPECT_EQ(start, 1u);
	EXPECT_EQ(driver->getFrameVertexOffset(), 88u);
	driver->uploadFrameVertices(standard, 2, EVT_STANDARD, start);
	EXPECT_EQ(start, 3u);

	// Two blocks of 79 MB do not both fit the 150 MiB ring: the second starts again at 0.
	std::vector<S3DVertex> big(2200000);
	big[0].Pos.X = 1.0f;
	// 2,200,000 × 36 = 79,200,000 bytes starting at byte 180, element 5. A second block would end
	// at 158,400,180, past the 157,286,400-byte ring, so it wraps to 0.
	EXPECT_NE(driver->uploadFrameVertices(big.data(), (u32)big.size(), EVT_STANDARD, start), nullptr);
	EXPECT_EQ(start, 5u);
	big[0].Pos.X = 2.0f;
	EXPECT_NE(driver->uploadFrameVertices(big.data(), (u32)big.size(), EVT_STANDARD, start), nullptr);
	EXPECT_EQ(start, 0u) << "wrapped";
	EXPECT_EQ(driver->getFrameVertexOffset(), 2200000u * 36u);
	f32 x = 0;
	ASSERT_TRUE(manager.getDevice()->readBuffer(driver->getFrameVertexRing(), &x, sizeof(x), 0));
	// The first float is the X of the second block's first vertex, 2, so the wrap overwrote the
	// ring's start.
	EXPECT_EQ(x, 2.0f);
	// Frees the 79 MB vector, since only its uploads were needed.
	big = std::vector<S3DVertex>();
	driver->uploadFrameVertices(standard, 1, EVT_STANDARD, start);
	// The next vertex follows the wrapped block at byte 79,200,000, which is element 2,200,000.
	EXPECT_EQ(start, 2200000u);

	// A block larger than the whole ring is refused, nothing written.
	const u32 tooMany = 0x9600000 / 60 + 1;
	// 0x9600000 is the 157,286,400-byte ring, which holds 2,621,440 tangent vertices of 60 bytes.
	// One more is refused before writing, so the offset stays at 2,200,001 × 36.
	EXPECT_EQ(driver->uploadFrameVertices(standard, tooMany, EVT_TANGENTS, start), nullptr);
	EXPECT_EQ(driver->getFrameVertexOffset(), 2200001u * 36u);
	EXPECT_TRUE(log.saw("CRdD3D12Driver::uploadFrameVertices: 2621441 elements of 60 bytes do not fit the ring of "
		"157286400 bytes"));
}

TEST_F(DrawPathStateTest, FrameRingsKeepTheIdleBlocksTheirFramesNeed)
{
	// Frames that each fill four blocks of a ring of 9 MiB blocks (a write of 5 MiB never shares
	// a block with another of its frame while that frame is recorded): once the frames run, they
	// find their blocks idle and make none.
	rdkit::IDevice* kit = manager.getDevice();
	// With 9 MiB blocks, two 5 MiB writes never fit one block, so each of a frame's four writes
	// takes its own block.
	CRdFrameRing ring(kit, 9u << 20, false, "test ring");
	ASSERT_TRUE(ring.init());
	const std::vector<u8> data(5u << 20, 0x3C);
	std::vector<u64> made;
	for (int frame = 0; frame < 8; ++frame)
	{
		const u64 before = kit->getStatistics().memoryAllocations;
		for (int write = 0; write < 4; ++write)
		{
			u32 first = 0;
			ASSERT_NE(ring.write(data.data(), u32(data.size()), 4, first), nullptr);
		}
		// Allocations made during this frame's four writes.
		made.push_back(kit->getStatistics().memoryAllocations - before);
		// Submitting and waiting (a 60 s timeout in nanoseconds) lets the blocks this frame used
		// become idle before the next frame.
		ASSERT_TRUE(kit->waitForSubmission(kit->executeCommandList(), 60ull * 1000 * 1000 * 1000));
	}
	// The first frame's four writes need 3 new allocations. Later frames need none, and the ring
	// ends with 4 blocks.
	EXPECT_EQ(made[0], 3u) << "the first frame makes its blocks";
	for (int frame = 1; frame < 8; ++frame)
		EXPECT_EQ(made[frame], 0u) << "frame " << frame;
	EXPECT_EQ(ring.getBlockCount(), 4u);
}

TEST_F(DrawPathStateTest, HardwareBufferLinksFollowHintsAndChanges)
{
	scene::SMeshBuffer* mb = new scene::SMeshBuffer();
	mb->Vertices.push_back(S3DVertex(0, 0, 0, 0, 0, 1, SColor(255, 255, 255, 255), 0, 0));
	mb->Vertices.push_back(S3DVertex(1, 0, 0, 0, 0, 1, SColor(255, 255, 255, 255), 0, 0));
	mb->Vertices.push_back(S3DVertex(0, 1, 0, 0, 0, 1, SColor(255, 255, 255, 255), 0, 0));
	mb->Indices.push_back(0);
	mb->Indices.push_back(1);
	mb->Indices.push_back(2);

	// With the library's minimum of 500 vertices, or with both hints never, no link.
	mb->setHardwareMappingHint(scene::EHM_STATIC);
	// Static hints, but 3 vertices are under the 500-vertex minimum, so no link is made.
	EXPECT_EQ(driver->getBufferLink(mb), nullptr);
	// A minimum of 0 lets any size qualify, leaving the hints to decide.
	driver->setMinHardwareBufferVertexCount(0);
	mb->setHardwareMappingHint(scene::EHM_NEVER);
	EXPECT_FALSE(driver->isHardwareBufferRecommended(mb));
	EXPECT_EQ(driver->getBufferLink(mb), nullptr);
	// One hint never: recommended, but no link is made.
	mb->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_VERTEX);
	EXPECT_TRUE(driver->isHardwareBufferRecommended(mb));
	EXPECT_EQ(driver->getBufferLink(mb), nullptr);
	EXPECT_EQ(driver->getHardwareBufferCount(), 0u);

	mb->setHardwareMappingHint(scene::EHM_STATIC, scene::EBT_INDEX);
	// With both hints static the link is made, and the next call returns the same one.
	SRdHardwareBufferLink* link = driver->getBufferLink(mb);
	ASSERT_NE(link, nullptr);
	EXPECT_EQ(driver->getBufferLink(mb), link);
	EXPECT_EQ(driver->getHardwareBufferCount(), 1u);
	ASSERT_TRUE(link->VertexBuffer && link->IndexBuffer);
	// Sizes: 3 × 36 = 108 vertex bytes and 3 × 2 = 6 index bytes.
	EXPECT_EQ(link->VertexBuffer->getDesc().byteSize, 3u * 36u);
	EXPECT_EQ(link->IndexBuffer->getDesc().byteSize, 6u);
	// Kept to show that the index buffer is the same object after the vertex change.
	rdkit::IBuffer* indices = link->IndexBuffer.get();

	// A changed vertex id sends the vertices to the frame rings from then on; the indices keep
	// their buffer.
	mb->Vertices[2].Pos.Y = 5;
	// setDirty changes the vertex id. updateHardwareBuffer then drops the vertex buffer and sets
	// VertexFromRing.
	mb->setDirty(scene::EBT_VERTEX);
	ASSERT_TRUE(driver->updateHardwareBuffer(link));
	EXPECT_EQ(link->VertexBuffer.get(), nullptr);
	EXPECT_TRUE(link->VertexFromRing);
	EXPECT_EQ(link->IndexBuffer.get(), indices);
	mb->setDirty(scene::EBT_INDEX);
	ASSERT_TRUE(driver->updateHardwareBuffer(link));
	EXPECT_EQ(link->IndexBuffer.get(), nullptr);
	EXPECT_TRUE(link->IndexFromRing);
	// The vertex buffer is not rebuilt when only the indices change.
	EXPECT_FALSE(link->VertexBuffer) << "not made again";

	// The link holds the mesh buffer, so its address cannot come back as another buffer while
	// linked; once only the link holds it, the next new link sweeps it away.
	EXPECT_EQ(mb->getReferenceCount(), 2);
	// After this drop only the link keeps mb alive, which is why mb->Vertices can still be copied
	// below.
	mb->drop();
	scene::SMeshBuffer* other = new scene::SMeshBuffer();
	other->Vertices = mb->Vertices;
	other->setHardwareMappingHint(scene::EHM_STATIC);
	ASSERT_NE(driver->getBufferLink(other), nullptr);
	// Making other's link sweeps away the one whose mesh buffer only that link held, so the count
	// stays 1.
	EXPECT_EQ(driver->getHardwareBufferCount(), 1u);
	EXPECT_EQ(other->getReferenceCount(), 2);

	// Removing the link releases its reference (2 to 1). getBufferLink then makes a new link, and
	// removeAllHardwareBuffers clears it before the final drop.
	driver->removeHardwareBuffer(other);
	EXPECT_EQ(driver->getHardwareBufferCount(), 0u);
	EXPECT_EQ(other->getReferenceCount(), 1);
	ASSERT_NE(driver->getBufferLink(other), nullptr);
	driver->removeAllHardwareBuffers();
	EXPECT_EQ(driver->getHardwareBufferCount(), 0u);
	other->drop();
}

TEST_F(DrawPathStateTest, TheOverrideMaterialReplacesTheTwoDimensionalStart)
{
	// A reference into the driver, so edits made here are what enableMaterial2D(true) applies.
	SMaterial& override2D = driver->getMaterial2D();
	EXPECT_EQ(override2D.ZBuffer, ECFN_DISABLED) << "it starts as the library's 2-D material";
	override2D.ZBuffer = ECFN_GREATER;
	override2D.Lighting = true;
	driver->enableMaterial2D(true);
	// With the override on, 2-D mode takes its ZBuffer Greater, turning the depth test on. It
	// writes Lighting back to false in the override itself, and alpha false leaves blending off.
	driver->setRenderStates2DMode(false, false, false);
	EXPECT_TRUE(driver->getDrawCallState().depthStencil.depthTest);
	EXPECT_EQ(driver->getDrawCallState().depthStencil.depthFunc, rdkit::ComparisonFunc::Greater);
	EXPECT_FALSE(driver->getMaterial2D().Lighting);
	EXPECT_FALSE(driver->getDrawCallState().blend.targets[0].enable);

	driver->enableMaterial2D(false);
	driver->setRenderStates3DMode(EVT_STANDARD, true);
	// With the override off, the start material has no depth test, and texture plus alpha channel
	// turns blending on.
	driver->setRenderStates2DMode(false, true, true);
	EXPECT_FALSE(driver->getDrawCallState().depthStencil.depthTest);
	EXPECT_TRUE(driver->getDrawCallState().blend.targets[0].enable) << "texture with its alpha channel blends";
}

TEST_F(DrawPathStateTest, StagesBindTheWhiteTextureVertexLayersAndSrgbViews)
{
	// colour serves pixel layers 1 and 2, and height serves vertex layer 0.
	ITexture* colour = makeTexture("colour");
	ITexture* height = makeTexture("height");
	SMaterial material;
	material.setTexture(1, colour);
	// SRGB is set on layer 1 only; layer 2 holds the same texture without it.
	material.TextureLayer[1].SRGB = 1;
	material.setTexture(2, colour);
	material.TextureLayerVertex[0].Texture = height;
	driver->setMaterial(material);
	ASSERT_TRUE(driver->setRenderStates3DMode(EVT_STANDARD, true));

	const rdkit::SDrawState& state = driver->getDrawCallState();
	// Pixel slot 0 is empty: the white texture; other empty slots stay unbound.
	ASSERT_NE(state.pixel.textures[0], nullptr);
	// Empty pixel slot 0 gets a white texture one texel wide, with a sampler. Empty slot 3 stays
	// null, and the vertex stage gets no white texture.
	EXPECT_NE(state.pixel.textures[0], state.pixel.textures[1]);
	EXPECT_EQ(state.pixel.textures[0]->getDesc().width, 1u);
	EXPECT_NE(state.pixel.samplers[0], nullptr);
	EXPECT_EQ(state.pixel.textures[3], nullptr);
	EXPECT_EQ(state.vertex.textures[1], nullptr) << "no white texture on the vertex stage";

	// The sRGB layer reads its 8-bit texture through the sRGB form; the plain one does not.
	ASSERT_NE(state.pixel.textures[1], nullptr);
	const rdkit::Format stored = state.pixel.textures[1]->getDesc().format;
	ASSERT_TRUE(stored == rdkit::Format::R8G8B8A8_UNORM || stored == rdkit::Format::B8G8R8A8_UNORM);
	// The sRGB view follows the stored channel order, so R8G8B8A8 becomes R8G8B8A8_UNORM_SRGB and
	// B8G8R8A8 becomes B8G8R8A8_UNORM_SRGB. Layer 2 binds the same texture with UNKNOWN as its
	// view format.
	EXPECT_EQ(state.pixel.textureFormats[1], stored == rdkit::Format::R8G8B8A8_UNORM ?
		rdkit::Format::R8G8B8A8_UNORM_SRGB : rdkit::Format::B8G8R8A8_UNORM_SRGB);
	EXPECT_EQ(state.pixel.textures[2], state.pixel.textures[1]);
	EXPECT_EQ(state.pixel.textureFormats[2], rdkit::Format::UNKNOWN);

	// The vertex stage's first layer, with the reset sampler description.
	ASSERT_NE(state.vertex.textures[0], nullptr);
	EXPECT_NE(state.vertex.textures[0], state.pixel.textures[1]);
	ASSERT_NE(state.vertex.samplers[0], nullptr);
	// The vertex sampler comes from the vertex stage's untouched description, whose minFilter is
	// 1.
	EXPECT_EQ(state.vertex.samplers[0]->getDesc().minFilter, 1);

	// Emptied slots come back unbound at the next draw.
	driver->disablePixelShaderTextures(1);
	driver->disableVertexShaderTextures(0);
	driver->setShaderResources();
	EXPECT_EQ(state.pixel.textures[1], nullptr);
	EXPECT_EQ(state.vertex.textures[0], nullptr);
	EXPECT_EQ(state.vertex.samplers[0], nullptr);
	// Slot 8 is refused with false.
	EXPECT_FALSE(driver->setPixelShaderTexture(8, colour));
}

TEST_F(DrawPathStateTest, RemovedTexturesLeaveTheStageSlots)
{
	// The stage slots do not hold their textures: a texture removed after setMaterial must not
	// be bound (or even looked at) by the next draw that sets no material.
	ITexture* colour = makeTexture("removed colour");
	ITexture* height = makeTexture("removed height");
	ITexture* kept = makeTexture("kept");
	SMaterial material;
	material.setTexture(0, colour);
	material.setTexture(1, kept);
	material.TextureLayerVertex[0].Texture = height;
	driver->setMaterial(material);
	ASSERT_TRUE(driver->setRenderStates3DMode(EVT_STANDARD, true));
	const rdkit::SDrawState& state = driver->getDrawCallState();
	// The kit texture bound for an empty pixel slot 0, read while the slot is empty.
	rdkit::ITexture* white = nullptr;
	{
		// The white texture, as an empty pixel slot 0 binds it.
		driver->setPixelShaderTexture(0, nullptr);
		driver->setShaderResources();
		white = state.pixel.textures[0];
		ASSERT_NE(white, nullptr);
		// Slot 0 gets colour back, so the removal below has a bound texture to clear.
		driver->setPixelShaderTexture(0, colour);
	}

	// No setMaterial follows the removals, so the next 3-D mode call works from the slots as they
	// stand.
	driver->removeTexture(colour);
	driver->removeTexture(height);
	ASSERT_EQ(driver->findTexture("removed colour"), nullptr);
	ASSERT_TRUE(driver->setRenderStates3DMode(EVT_STANDARD, true));
	// Slot 0 falls back to the white texture and the vertex slot to null, while the kept texture
	// stays in slot 1.
	EXPECT_EQ(state.pixel.textures[0], white);
	EXPECT_EQ(state.vertex.textures[0], nullptr);
	ASSERT_NE(state.pixel.textures[1], nullptr) << "other textures stay bound";
	EXPECT_NE(state.pixel.textures[1], white);
}
