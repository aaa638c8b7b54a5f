/*
 * Renders a frame by light pre-pass. init looks up the named screen textures and binds them,
 * together with the shared DepthStencil texture, into one render target per row of TargetTextures.
 * render then collects the scene's node lists, writes normals and depth for solid nodes,
 * accumulates the lights into the light texture, and redraws the solid and transparent nodes with
 * their own materials. It adds volumetric light, runs the post chain's named stages, then applies
 * optional antialias, glow, depth of field and gamma before presenting. The variable p and its
 * successors name whichever texture holds the image, and the projection is jittered for antialias
 * and restored before returning.
 */
#include "CRyRendererLpp.h"

#include "CRyRenderLightPass.h"
#include "CRyRenderLightVolumetric.h"
#include "CRyRendererCtxAdv.h"
#include "IRyLastFrameInfo.h"
#include "IRyManager.h"
#include "IRyRenderServices.h"
#include "IRyRendererManager.h"
#include "IRySceneDrawList.h"
#include "RyLog.h"

#include <ICameraSceneNode.h>
#include <ISceneManager.h>
#include <IrrlichtDevice.h>

#include <cmath>

using namespace irr;

namespace
{
// Indexed by the ET_ values, so this order must follow that enum; init looks each texture up by
// name.
const c8* const TextureNames[CRyRendererLpp::ET_COUNT] = { "BackRTT[0]", "BackRTT[1]", "BackRTT[2]", "BackRTT[3]",
	"DepthRTT", "NormalRTT", "LightRTT", "HalfScreen[0]", "HalfScreen[1]", "HalfScreen[2]", "QuarterScreen[0]",
	"QuarterScreen[1]", "Velocity" };

// The colour textures of each render target, in output order; -1 ends a row.
const s32 TargetTextures[CRyRendererLpp::ERT_COUNT][4] = {
	{ CRyRendererLpp::ET_NORMAL, CRyRendererLpp::ET_DEPTH, -1, -1 },
	{ CRyRendererLpp::ET_NORMAL, CRyRendererLpp::ET_DEPTH, CRyRendererLpp::ET_VELOCITY, -1 },
	{ CRyRendererLpp::ET_BACK0, -1, -1, -1 },
	{ CRyRendererLpp::ET_BACK1, -1, -1, -1 },
	{ CRyRendererLpp::ET_BACK2, -1, -1, -1 },
	{ CRyRendererLpp::ET_BACK0, CRyRendererLpp::ET_DEPTH, -1, -1 },
	{ CRyRendererLpp::ET_BACK0, CRyRendererLpp::ET_DEPTH, CRyRendererLpp::ET_VELOCITY, -1 },
	{ CRyRendererLpp::ET_LIGHT, -1, -1, -1 },
};

// The camera moved too far for the history to help: more than this many units or degrees.
const f32 TransitionDistance = 1.f;
const f32 TransitionDegrees = 20.f;

// Thumbnails are 160 by 120; drawDebugView steps its columns by 180 and places its rows at 140,
// 270 and 400, leaving gaps of 20 and 10 pixels.
const s32 ThumbWidth = 160;
const s32 ThumbHeight = 120;

bool isTransparentType(video::E_MATERIAL_TYPE type)
{
	// An inclusive range over the Irrlicht material enum, so it relies on the transparent types
	// being contiguous there.
	return type >= video::EMT_TRANSPARENT_ADD_COLOR && type <= video::EMT_TRANSPARENT_VERTEX_ALPHA;
}
} // namespace

CRyRendererLpp::CRyRendererLpp(IrrlichtDevice* device, IRyManager* manager, CRyRendererCtxAdv* context)
	: Device(device), Manager(manager), Context(context)
{
	// Grabbed here and dropped in the destructor; the device and manager are only borrowed.
	if (Context)
		Context->grab();
	// Turns off depth writes alone, in every pass, so transparent surfaces are tested against
	// depth but do not hide one another.
	TransparentOverride.Material.ZWriteEnable = false;
	TransparentOverride.EnableFlags = video::EMF_ZWRITE_ENABLE;
	TransparentOverride.EnablePasses = u16(~0u);
	TransparentOverride.Enabled = true;
	// Switches the depth test to less-or-equal, so the second solid draw passes at exactly the
	// depth the first one wrote.
	SolidOverride.Material.ZBuffer = video::ECFN_LESSEQUAL;
	SolidOverride.EnableFlags = video::EMF_ZBUFFER;
	SolidOverride.EnablePasses = u16(~0u);
	SolidOverride.Enabled = true;
}

CRyRendererLpp::~CRyRendererLpp()
{
	video::IVideoDriver* driver = Device ? Device->getVideoDriver() : nullptr;
	for (video::IRenderTarget*& target : Targets)
	{
		if (target && driver)
			driver->removeRenderTarget(target);
		target = nullptr;
	}
	if (Context)
		Context->drop();
}

bool CRyRendererLpp::init(const SRyRendererShaderNames& names)
{
	// A second call, or a missing device or context, fails without logging.
	if (Initialised || !Device || !Context)
		return false;
	Names = names;
	video::IVideoDriver* driver = Device->getVideoDriver();
	for (u32 i = 0; i < ET_COUNT; ++i)
		Textures[i] = driver->findTexture(TextureNames[i]);
	// Velocity is drawn into only when a velocity switch is on; every other target is required.
	for (u32 i = 0; i < ET_COUNT; ++i)
	{
		// Velocity may stay null; render checks Textures[ET_VELOCITY] before binding any velocity
		// target.
		if (i == ET_VELOCITY)
			continue;
		if (!Textures[i])
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRendererLpp failed to find render targets");
			return false;
		}
	}
	video::ITexture* depthStencil = driver->findTexture("DepthStencil");
	if (!depthStencil)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRendererLpp failed to find depth stencil texture");
		return false;
	}
	for (u32 t = 0; t < ERT_COUNT; ++t)
	{
		core::array<video::ITexture*> colours;
		// Rows skip -1 and any texture that was not found, which by now can only be velocity;
		// without it, the velocity targets hold normals and depth alone.
		for (s32 which : TargetTextures[t])
			if (which >= 0 && Textures[which])
				colours.push_back(Textures[which]);
		Targets[t] = driver->addRenderTarget();
		if (!Targets[t])
		{
			ryEngineLog(RY_LOG_ERROR, "CRyRendererLpp failed to find render targets");
			return false;
		}
		Targets[t]->setTexture(colours, depthStencil);
	}
	Initialised = true;
	return true;
}

bool CRyRendererLpp::getMaterialEffect(core::stringc& effectFile, SRyEffectMacro* macros, u32& count,
	video::E_MATERIAL_TYPE materialType)
{
	const bool transparent = isTransparentType(materialType);
	effectFile = transparent ? Names.ForwardShaderFile : Names.LppShaderFile;
	// count is read as the capacity, at least four slots, and written back as the number filled.
	if (!macros || count < 4)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyRendererLpp::getMaterialEffect not enough space for macros");
		return false;
	}
	// All four slots are cleared first, so the unused ones carry null names.
	for (u32 i = 0; i < 4; ++i)
		macros[i] = SRyEffectMacro{ nullptr, nullptr };
	macros[0].Name = "USE_OUTDEPTH";
	count = 1;
	const SRyRenderSettings* settings = Context ? Context->getRenderSettings() : nullptr;
	// Example: a transparent material with VelocityTransparent on gets the forward file,
	// USE_OUTDEPTH and USE_OUTVELOCITY, and count 2.
	if (settings && (transparent ? settings->VelocityTransparent : settings->VelocitySolid))
		macros[count++].Name = "USE_OUTVELOCITY";
	return true;
}

void CRyRendererLpp::bindNoClear(E_TARGET which)
{
	// Flags 0 bind without clearing, keeping what earlier passes drew.
	Device->getVideoDriver()->setRenderTargetEx(Targets[which], 0);
}

void CRyRendererLpp::renderList(const core::array<scene::ISceneNode*>& nodes, scene::E_SCENE_NODE_RENDER_PASS pass,
	const c8* technique, const video::SOverrideMaterial* override)
{
	// The render services would enable every flag of a material handed to them; the overrides
	// change one state each, so they go to the driver directly and the services clear them after.
	if (override)
		Device->getVideoDriver()->getOverrideMaterial() = *override;
	Manager->getRenderServices()->renderNodes(nodes, pass, technique, nullptr, 0, 0, 0, nullptr);
	video::SOverrideMaterial& driverOverride = Device->getVideoDriver()->getOverrideMaterial();
	// Disabling the override here keeps the next renderList, or any later draw, from inheriting
	// this call's depth state.
	driverOverride.Enabled = false;
	driverOverride.EnableFlags = 0;
	driverOverride.EnablePasses = 0;
}

bool CRyRendererLpp::render(video::ITexture* target)
{
	if (!Initialised)
		return false;
	video::IVideoDriver* driver = Device->getVideoDriver();
	IRyVideoDriverExt* ext = Manager->getVideoDriverExt();
	IRyRenderServices* services = Manager->getRenderServices();
	IRySceneDrawList* drawList = Manager->getSceneDrawList();
	SRyRendererFrameParams* frame = Context->getFrameParams();
	const SRyRenderSettings& settings = *Context->getRenderSettings();
	// The settings reach the semantics before any draw, so every pass of this frame reads the same
	// values.
	Context->updateEffectParameters();

	// The lists are members that are refilled each frame from the draw list's collection.
	drawList->collect();
	drawList->getLightNodes(Lights);
	drawList->getSolidNodes(Solid);
	drawList->getTransparentNodes(Transparent);
	drawList->getTransparentEffectNodes(TransparentEffects);
	drawList->getShadowCasterNodes(ShadowCasters);

	// A NaN intensity counts as not 0.
	const bool glow = settings.GlowEnabled && !(settings.GlowIntensity == 0.f);
	const bool toDisplay = target == nullptr;

	IRyLastFrameInfo* last = Manager->getRendererManager()->getLastFrameInfo();
	// Without last-frame info, the frame count is 0 and no camera transition is checked.
	const u32 frameCount = last ? last->getRenderCount() : 0;
	bool cameraTransition = false;
	if (toDisplay && last)
		cameraTransition = last->isCameraTransition(driver->getTransform(video::ETS_VIEW), TransitionDistance,
			TransitionDegrees);

	const core::matrix4 savedProjection = driver->getTransform(video::ETS_PROJECTION);
	CRyPostAntialias& antialias = Context->getAntialias();
	// The program-wide counter is incremented before use, so the first jittered frame uses 1;
	// renders into a texture are never jittered.
	if (toDisplay && antialias.getSettings().Jitter != 0)
	{
		u32& counter = CRyPostAntialias::jitterFrameCounter();
		++counter;
		const core::dimension2du screen = driver->getScreenSize();
		driver->setTransform(video::ETS_PROJECTION,
			antialias.jitterProjection(savedProjection, counter, screen.Width, screen.Height));
	}

	video::ITexture* const back0 = Textures[ET_BACK0];
	video::ITexture* const back1 = Textures[ET_BACK1];
	video::ITexture* const back2 = Textures[ET_BACK2];

	// Back 0 starts as the backdrop with a cleared depth and stencil.
	services->setRenderTarget(Targets[ERT_BACK0], true, true, video::SColor(frame->BackdropColor));
	// Velocity is cleared to zero only when a velocity switch is on and the texture exists;
	// otherwise it is never bound this frame.
	if ((settings.VelocitySolid || settings.VelocityTransparent) && Textures[ET_VELOCITY])
		driver->setRenderTarget(Textures[ET_VELOCITY], video::ECBF_COLOR, video::SColor(0), 1.f, 0);

	// Normals and depth start as "no geometry"; the depth pass fills in the solid surfaces.
	bindNoClear(ERT_NORMAL_DEPTH);
	Context->getDepthClear().render(driver);
	// Solid nodes write velocity only when VelocitySolid is on.
	bindNoClear(settings.VelocitySolid && Textures[ET_VELOCITY] ? ERT_NORMAL_DEPTH_VELOCITY : ERT_NORMAL_DEPTH);
	renderList(Solid, scene::ESNRP_SOLID, "depth", nullptr);

	// The pool is freed before the light pass so that shadow maps are assigned afresh this frame.
	Context->resetShadowTexBinds();
	Context->getLightPass()->render(Targets[ERT_LIGHT], Lights, ShadowCasters, Context->getShadowTexBinds(), false);
	CRyPostChain& chain = Context->getPostChain();
	chain.render(driver, services, Textures[ET_LIGHT], Textures[ET_LIGHT], back1, "lightpost", true, false);

	// The solid surfaces again, each with its own material, shaded from the light buffer; the
	// depth is already in place, so less-or-equal lets them through.
	bindNoClear(ERT_BACK_DEPTH);
	renderList(Solid, scene::ESNRP_SOLID, nullptr, &SolidOverride);
	chain.render(driver, services, back0, back0, back1, "solidpost", true, false);

	bindNoClear(settings.VelocityTransparent && Textures[ET_VELOCITY] ? ERT_BACK_DEPTH_VELOCITY : ERT_BACK_DEPTH);
	renderList(Transparent, scene::ESNRP_TRANSPARENT, nullptr, &TransparentOverride);

	// From here on, each chain or antialias call's return value is taken as the texture now
	// holding the image.
	video::ITexture* k = chain.render(driver, services, back1, back0, nullptr, "transpost", false, false);
	Context->getLightVolumetric()->render(k, Lights, Context->getShadowTexBinds(), false);
	video::ITexture* p = chain.render(driver, services, other(back0, back1, k), k, nullptr, "prepost", false, false);

	const bool antialiasActive = Context->getAntialiasOption() && antialias.isActive();
	// A history the frame before did not write is stale or undefined: the blend then takes the
	// current frame alone, as after a camera cut.
	const bool blendTransition = cameraTransition || !HistoryFrame.follows(frameCount);
	// The history counts as written only when the antialias writes one and BACK3 exists;
	// HistoryFrame then records this frame's count for the next frame's follows check.
	const bool historyWritten = antialias.writesHistory() && Textures[ET_BACK3];
	// Location 2 antialiases before the transparent effects, glow, depth of field and gamma;
	// location 1 does it last, after gamma.
	if (antialiasActive && settings.AntialiasLocation == 2)
	{
		p = antialias.render(driver, ext, services, other(back0, back1, p), p, back2, Textures[ET_BACK3],
			Textures[ET_VELOCITY], false, settings.GammaEnabled, blendTransition);
		if (historyWritten)
			HistoryFrame.written(frameCount);
	}

	// The glow source is downsampled into HalfScreen[2] before the transparent effects are drawn,
	// so they never feed the glow.
	if (glow)
		Context->getDownSample().renderTo(driver, Textures[ET_HALF2], p);

	// Transparent effects draw straight onto the image, so the bound target must be the one whose
	// colour is p; an unknown p is logged and the effects then draw into whatever is bound.
	if (p == back0)
		bindNoClear(ERT_BACK0);
	else if (p == back1)
		bindNoClear(ERT_BACK1);
	else if (p == back2)
		bindNoClear(ERT_BACK2);
	else
		ryEngineLog(RY_LOG_ERROR, "CRyRendererLpp cannot find render target needed");
	renderList(TransparentEffects, scene::ESNRP_TRANSPARENT_EFFECT, nullptr, &TransparentOverride);

	if (glow)
		Context->getGlow().render(driver, p, Textures[ET_HALF2], settings.GlowRadius, settings.GlowIntensity,
			settings.LightStreakEnabled);

	if (settings.DofEnabled)
	{
		// Depth of field writes into s, and p then follows it; a DofArtist of exactly 0 picks the
		// physical model.
		video::ITexture* s = other(back0, back1, p);
		if (settings.DofArtist != 0.f)
			Context->getDepthOfField().renderArtist(driver, s, p, Textures[ET_DEPTH], back2, settings.DofRadiusScale);
		else
			Context->getDepthOfField().renderPhysical(driver, s, p, Textures[ET_DEPTH], back2);
		p = s;
	}

	video::ITexture* v = chain.render(driver, services, other(back0, back1, p), p, nullptr, nullptr, false, glow);

	const bool endAntialias = antialiasActive && settings.AntialiasLocation == 1;
	if (settings.GammaEnabled)
	{
		// Gamma writes to the final target unless end antialias follows, in which case it writes
		// to a back texture that the antialias then reads.
		video::ITexture* x = endAntialias ? other(back0, back1, v) : target;
		Context->getGamma().renderTo(driver, x, v);
		v = x;
	}
	if (endAntialias)
	{
		// When drawing to the display, back2 is passed and the display flag is set; for a texture
		// target, the antialias gets the target itself.
		antialias.render(driver, ext, services, toDisplay ? back2 : target, v, other(back0, back1, v),
			Textures[ET_BACK3], Textures[ET_VELOCITY], toDisplay, false, blendTransition);
		if (historyWritten)
			HistoryFrame.written(frameCount);
	}
	else if (!settings.GammaEnabled)
	{
		// Without gamma or end antialias, nothing has written the target yet, so the image is
		// copied there without clearing.
		ryBindTargetNoClear(driver, target);
		services->drawTexture(v);
	}

	if (toDisplay && frame->DebugView)
		drawDebugView();

	// Restored on every path through render, so the caller's projection is unchanged.
	driver->setTransform(video::ETS_PROJECTION, savedProjection);
	return true;
}

bool CRyRendererLpp::drawDebugView()
{
	drawDebugTexture(Textures[ET_NORMAL], 0, 0, ThumbWidth, ThumbHeight);
	drawDebugTexture(Textures[ET_DEPTH], 180, 0, ThumbWidth, ThumbHeight);
	drawDebugTexture(Textures[ET_LIGHT], 360, 0, ThumbWidth, ThumbHeight);
	core::array<SRyShadowTexBind>& pool = Context->getShadowTexBinds();
	// Pool entry 1 is the first 512 map in the context's allocation order; it is shown only if the
	// pool got that far and its target has a texture.
	if (pool.size() > 1 && pool[1].Target && !pool[1].Target->getTexture().empty())
		drawDebugTexture(pool[1].Target->getTexture()[0], 540, 0, ThumbWidth, ThumbHeight);
	drawDebugTexture(Textures[ET_HALF1], 0, 140, ThumbWidth, ThumbHeight);
	drawDebugTexture(Textures[ET_QUARTER0], 0, 270, ThumbWidth, ThumbHeight);
	drawDebugTexture(Textures[ET_QUARTER1], 0, 400, ThumbWidth, ThumbHeight);
	return true;
}

void CRyRendererLpp::drawDebugTexture(video::ITexture* texture, s32 x, s32 y, s32 width, s32 height)
{
	if (!texture)
		return;
	const core::dimension2du size = texture->getOriginalSize();
	// The whole texture is scaled into the rectangle, with no clip rectangle and no alpha.
	Device->getVideoDriver()->draw2DImage(texture, core::rect<s32>(x, y, x + width, y + height),
		core::rect<s32>(0, 0, s32(size.Width), s32(size.Height)), nullptr, nullptr, false);
}
