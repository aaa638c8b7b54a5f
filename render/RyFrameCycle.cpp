/*
 * Keeps one file-wide SFrameCycle (device, manager, renderers, context, frame flags) that every
 * function reads and writes; the engine's data arrives through Hooks. Hooks should be installed
 * before setupRenderers, which asks useLightPrePass. beginRendering opens at most one frame, so
 * renderSceneToTarget and the target renders can share a frame that syncFrame later draws and
 * presents. RenderedToTarget together with DeviceLost decides whether syncFrame gives up, and
 * releaseRenderers undoes setupRenderers.
 */
#include "RyFrameCycle.h"

#include "IRyCubeMap.h"
#include "IRyLastFrameInfo.h"
#include "IRyManager.h"
#include "IRyProbes.h"
#include "IRyRenderer.h"
#include "IRyRendererCtxAdv.h"
#include "IRyRendererManager.h"
#include "IRyVideoDriverExt.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "SRyAntialiasSettings.h"
#include "SRyEngineRenderSettings.h"
#include "SRyLightStreakSettings.h"
#include "SRyRenderSettings.h"
#include "SRyRendererShaderFiles.h"

#include <IGUIEnvironment.h>
#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstdlib>
#include <cstring>

using namespace irr;

namespace
{
// Every use checks the member for null first, so an all-null set means no backdrop, no 2D and
// zeroed settings.
const SRyFrameCycleHooks NoHooks = { nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
SRyFrameCycleHooks Hooks = NoHooks;

struct SFrameCycle
{
	IrrlichtDevice* Device = nullptr;
	IRyManager* Manager = nullptr;
	bool InRendering = false;
	bool Advanced = false;
	bool RenderedToTarget = false;
	s32 DeviceLost = 0;
	video::ITexture* DummyTarget = nullptr;
	IRyRenderer* DefaultRenderer = nullptr;
	IRyRenderer* ActiveRenderer = nullptr;
	IRyRendererCtx* Context = nullptr;
	// Kept across frames so the per-frame hand-over allocates nothing once it has grown.
	core::array<IRyEffect*> CameraEffects;
};
SFrameCycle Cycle;

const u32 DummyTargetSide = 32;

video::IVideoDriver* driver()
{
	return Cycle.Device ? Cycle.Device->getVideoDriver() : nullptr;
}

IRyRendererManager* rendererManager()
{
	return Cycle.Manager ? Cycle.Manager->getRendererManager() : nullptr;
}

u32 backdropColor()
{
	return Hooks.getBackdropColor ? Hooks.getBackdropColor() : 0;
}

void clear2DQueue()
{
	if (Hooks.clear2DQueue)
		Hooks.clear2DQueue();
}

bool isMinimized()
{
	return Cycle.Device && Cycle.Device->isWindowMinimized();
}

void yieldDevice()
{
	if (Cycle.Device)
		Cycle.Device->yield();
}

// Back to the display, nothing cleared.
void resetRenderTarget()
{
	if (video::IVideoDriver* d = driver())
		d->setRenderTarget((video::ITexture*)nullptr, video::ECBF_NONE, video::SColor(0), 1.f, 0);
}

// Grabbing before dropping keeps a renderer alive when it is set as active again.
void setActive(IRyRenderer* renderer)
{
	if (renderer)
		renderer->grab();
	if (Cycle.ActiveRenderer)
		Cycle.ActiveRenderer->drop();
	Cycle.ActiveRenderer = renderer;
}

void setFrameBackdrop()
{
	if (Cycle.Context)
		Cycle.Context->getFrameParams()->BackdropColor = backdropColor();
}
} // namespace

void rySetFrameCycleHooks(const SRyFrameCycleHooks* hooks)
{
	Hooks = hooks ? *hooks : NoHooks;
}

int setupRenderers(IrrlichtDevice* device, IRyManager* manager)
{
	Cycle.Device = device;
	Cycle.Manager = manager;
	if (video::IVideoDriver* d = driver())
	{
		// Mip maps are turned off only for the dummy target; the caller's flag is restored
		// afterwards.
		const bool mipMaps = d->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
		d->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, false);
		Cycle.DummyTarget = d->addRenderTargetTexture(
			core::dimension2du(DummyTargetSide, DummyTargetSide), "DummyRenderTarget", video::ECF_A8R8G8B8);
		d->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
	}

	Cycle.Advanced = false;
	// Advanced becomes true only when createDefaultRenderer returns 0. On failure that function
	// leaves Context and DefaultRenderer untouched, so the simple path below fills them.
	if (Hooks.useLightPrePass && Hooks.useLightPrePass())
	{
		// A missing shader or render target must not leave a frame cycle without a renderer:
		// the simple one draws instead.
		if (createDefaultRenderer() == 0)
			Cycle.Advanced = true;
		else
			ryEngineLog(RY_LOG_ERROR, "setupRenderers: the light pre-pass renderer failed, using the simple renderer");
	}
	if (!Cycle.Advanced)
	{
		IRyRendererManager* renderers = rendererManager();
		// If the context is made but the simple renderer is not, ActiveRenderer stays null and
		// setupRenderers returns 1.
		Cycle.Context = renderers ? renderers->createRendererCtx() : nullptr;
		if (Cycle.Context)
			Cycle.DefaultRenderer = renderers->createRendererSimple(Cycle.Context);
	}
	setActive(Cycle.DefaultRenderer);
	return Cycle.ActiveRenderer ? 0 : 1;
}

int createDefaultRenderer()
{
	IRyRendererManager* renderers = rendererManager();
	// The target set uses getRenderTargetColorFormat, that is A16B16G16R16F.
	if (!renderers || !renderers->createRenderTargets(getRenderTargetColorFormat(), nullptr))
		return -1;

	SRyRendererShaderFiles files;
	files.AntialiasOption = Hooks.useAntialias && Hooks.useAntialias() ? 1 : 0;
	for (u32 i = 0; i < RY_RENDERER_SHADER_FILE_COUNT; ++i)
		*ryRendererShaderFile(files, i) = ryFilePathKnownLocation(RyRendererShaderFileNames[i]);
	IRyRendererCtxAdv* context = renderers->createRendererCtxAdv(files);
	if (!context)
		return -1;

	SRyRendererShaderNames names;
	names.LppShaderFile = ryFilePathKnownLocation("Lpp.hlsl");
	names.ForwardShaderFile = ryFilePathKnownLocation("Forward.hlsl");
	IRyRenderer* renderer = renderers->createRendererLpp(context, names);
	if (!renderer)
	{
		// The context is dropped, so a failure keeps no half-made state in Cycle.
		context->drop();
		return -1;
	}
	Cycle.Context = context;
	Cycle.DefaultRenderer = renderer;
	return 0;
}

void releaseRenderers()
{
	// The active renderer's hold goes first, before the default renderer's own reference is
	// dropped.
	setActive(nullptr);
	if (Cycle.DefaultRenderer)
		Cycle.DefaultRenderer->drop();
	if (Cycle.Context)
		Cycle.Context->drop();
	if (Cycle.DummyTarget)
	{
		if (video::IVideoDriver* d = driver())
			d->removeTexture(Cycle.DummyTarget);
	}
	Cycle.DefaultRenderer = nullptr;
	Cycle.Context = nullptr;
	Cycle.DummyTarget = nullptr;
	Cycle.Advanced = false;
	Cycle.InRendering = false;
	Cycle.CameraEffects.clear();
	Cycle.Device = nullptr;
	Cycle.Manager = nullptr;
}

bool beginRendering()
{
	// A nested call returns true without a second beginScene.
	if (Cycle.InRendering)
		return true;
	video::IVideoDriver* d = driver();
	// The hook gives 0xRRGGBB, and the mask forces alpha to 0: 0x336699 becomes SColor 0x00336699.
	const video::SColor clear(backdropColor() & 0x00FFFFFF);
	if (!d || !d->beginScene(video::ECBF_NONE, clear, 1.f, 0, video::SExposedVideoData(), nullptr))
	{
		ryEngineLog(RY_LOG_WARN, "beginScene failed");
		return false;
	}
	Cycle.InRendering = true;
	return true;
}

bool endRendering(bool present)
{
	if (!Cycle.InRendering)
	{
		ryEngineLog(RY_LOG_WARN, "endRendering called while not in Rendering");
		return true;
	}
	// InRendering is cleared before endScene, so a failed end does not leave a frame marked as
	// open.
	Cycle.InRendering = false;
	IRyVideoDriverExt* ext = Cycle.Manager ? Cycle.Manager->getVideoDriverExt() : nullptr;
	// The frame is ended through the extension, which takes the present flag; without an
	// extension, the end is logged as a failure.
	if (!ext || !ext->endScene(present))
	{
		ryEngineLog(RY_LOG_WARN, "endScene failed");
		return false;
	}
	return true;
}

void renderScene(video::ITexture* target)
{
	setFrameBackdrop();
	// Settings are always refreshed for the display (0) here, whatever target is passed.
	if (Cycle.Advanced)
		updateRendererSettings(0);
	if (Cycle.ActiveRenderer)
		Cycle.ActiveRenderer->render(target);
	if (Cycle.Device && Cycle.Device->getGUIEnvironment())
		Cycle.Device->getGUIEnvironment()->drawAll();
	if (Hooks.draw2DQueue)
		Hooks.draw2DQueue();
}

void updateRendererSettings(int toTarget)
{
	IRyRendererCtxAdv* context = getAdvancedRendererCtx();
	if (!context)
		return;
	// Value-initialised: with no hook, every switch is off and every value 0.
	static const SRyEngineRenderSettings Zeroed = {};
	const SRyEngineRenderSettings* given = Hooks.getRenderSettings ? Hooks.getRenderSettings() : nullptr;
	const SRyEngineRenderSettings& e = given ? *given : Zeroed;
	// Only the display gets depth of field, glow, light streak, gamma, antialias jitter and
	// blending, and camera effects. Bloom, SSAO, shadows and the extra pass apply to both.
	const bool display = toTarget == 0;

	SRyRenderSettings& r = *context->getRenderSettings();
	r.DofEnabled = display && e.dofEnabled != 0;
	r.FocalDistance = e.focalDistance;
	r.FStop = e.fStop;
	r.DofArtist = e.dofAdvancedEnabled != 0 ? 1.f : 0.f;
	r.DofFocalRangeMin = e.dofRangeMin;
	r.DofFocalRangeMax = e.dofRangeMax;
	r.DofFocalRangeFocused = e.dofRangeFocused;
	r.DofRadiusScale = e.dofRadiusScale;
	r.GlowEnabled = display && e.glowEnabled != 0;
	r.GlowIntensity = e.glowIntensity;
	r.GlowRadius = e.glowRadius;
	r.GlowSurfaceIntensity = e.glowSurfaceIntensity;
	r.LightStreakEnabled = display && e.lightStreakEnabled != 0;
	r.BloomEnabled = e.bloomEnabled != 0;
	r.BloomThreshold = e.bloomThreshold;
	r.BloomIntensity = e.bloomIntensity;
	r.SsaoEnabled = e.ssaoEnabled != 0;
	const f32 ssao[4] = { e.ssaoDistanceReach, e.ssaoMaxDepthDecline, e.ssaoDepthAliasingEpsilon,
		e.ssaoOutputMultiplier };
	// Each f32's four bytes are copied as they are into the slot: the bit pattern, not a converted
	// value.
	for (u32 i = 0; i < 4; ++i)
		memcpy(&r.SsaoParams[i], &ssao[i], sizeof(u32));
	r.ShadowsEnabled = e.shadowsEnabled != 0;
	r.ShadowEpsilon = e.shadowEpsilon;
	r.ExtraEnabled = e.extraEnabled != 0;
	for (u32 i = 0; i < 3; ++i)
		memcpy(&r.ExtraParams[i], &e.extraParams[i], sizeof(u32));
	r.GammaEnabled = display && e.gammaEnabled != 0;
	r.AntialiasLocation = e.antialiasLocation;
	r.RenderToTarget = !display;

	SRyAntialiasSettings& aa = *context->getAntialiasSettings();
	aa.Smaa = e.antialiasMode;
	// The velocity-limit fields change only for the display; a target render keeps their previous
	// values.
	if (display)
	{
		aa.Jitter = e.antialiasJitter;
		aa.Blending = e.antialiasBlending;
		aa.BlendWeight = e.antialiasBlendWeight;
		aa.VLimitEnabled = e.antialiasVLimitEnabled != 0;
		aa.VLimit = e.antialiasVLimit;
	}
	else
	{
		aa.Jitter = 0;
		aa.Blending = 0;
	}

	SRyLightStreakSettings& streak = *context->getLightStreakSettings();
	streak.Threshold = e.lightStreakThreshold;
	streak.Intensity = e.lightStreakIntensity;
	streak.Angle = e.lightStreakAngle;
	streak.Tint[0] = e.lightStreakTintRed;
	streak.Tint[1] = e.lightStreakTintGreen;
	streak.Tint[2] = e.lightStreakTintBlue;
	streak.Tint[3] = 1.f;
	streak.Attenuation = e.lightStreakAttenuation;

	// set_used(0) empties the array but keeps its capacity for the hook to refill.
	Cycle.CameraEffects.set_used(0);
	if (display && Hooks.getActiveCameraEffects)
		Hooks.getActiveCameraEffects(Cycle.CameraEffects);
	context->setPostEffects(Cycle.CameraEffects);
}

void syncFrame()
{
	// Targets rendered before a device loss cannot be remade, so the process exits.
	if (Cycle.DeviceLost && Cycle.RenderedToTarget)
	{
		ryLog(RY_LOG_ERROR | RY_LOG_MESSAGE_BOX, "Graphic Device lost, cannot re-create rendered textures, exiting");
		std::exit(1);
	}
	// Queued 2D is thrown away so that it does not pile up while nothing is drawn.
	if (isMinimized())
	{
		clear2DQueue();
		yieldDevice();
		return;
	}
	if (!beginRendering())
	{
		clear2DQueue();
		return;
	}
	renderScene(nullptr);
	endRendering(true);
	// The last-frame info is updated only after a frame was begun and drawn.
	if (IRyRendererManager* renderers = rendererManager())
		renderers->getLastFrameInfo()->update(true);
}

void renderDummyFrame()
{
	if (isMinimized())
	{
		clear2DQueue();
		yieldDevice();
	}
	else if (beginRendering())
	{
		renderScene(Cycle.DummyTarget);
		// The display is put back as the target before the unpresented end.
		resetRenderTarget();
	}
	else
		clear2DQueue();
	// In every case, with endRendering's warnings when no frame was begun.
	endRendering(false);
}

void renderSceneToTarget(video::ITexture* target)
{
	if (isMinimized())
	{
		clear2DQueue();
		yieldDevice();
		return;
	}
	if (!beginRendering())
	{
		clear2DQueue();
		return;
	}
	renderScene(target);
	resetRenderTarget();
	// The frame is left open; the next syncFrame's beginRendering joins it and presents it.
	Cycle.RenderedToTarget = true;
}

namespace
{
// The common frame around a render into an object's own targets; false when the frame could
// not be had.
bool beginTargetFrame(bool forced)
{
	// When forced, the object runs its own scene, so no frame is begun here and DeviceLost is
	// kept. Otherwise a loss is forgotten while nothing has been rendered to a target yet.
	if (!forced)
	{
		if (!Cycle.RenderedToTarget)
			Cycle.DeviceLost = 0;
		if (isMinimized())
			return false;
		if (!beginRendering())
		{
			clear2DQueue();
			return false;
		}
	}
	setFrameBackdrop();
	if (Cycle.Advanced)
		updateRendererSettings(1);
	return true;
}

int endTargetFrame(bool rendered)
{
	// The display comes back, and RenderedToTarget is set even when the object rendered nothing.
	resetRenderTarget();
	Cycle.RenderedToTarget = true;
	return rendered ? 0 : -1;
}
} // namespace

int renderProbesWithActiveRenderer(IRyProbes* probes, bool forced)
{
	if (!probes || !beginTargetFrame(forced))
		return -1;
	return endTargetFrame(probes->render(Cycle.ActiveRenderer, forced));
}

int renderCubeMapWithActiveRenderer(IRyCubeMap* cubeMap, const core::vector3df& position, bool forced)
{
	if (!cubeMap || !beginTargetFrame(forced))
		return -1;
	return endTargetFrame(cubeMap->render(Cycle.ActiveRenderer, position, forced));
}

IRyRenderer* getActiveRenderer()
{
	return Cycle.ActiveRenderer;
}

void setActiveRenderer(IRyRenderer* renderer)
{
	setActive(renderer ? renderer : Cycle.DefaultRenderer);
}

IRyRenderer* getDefaultRenderer()
{
	return Cycle.DefaultRenderer;
}

IRyRendererCtx* getRendererCtx()
{
	return Cycle.Context;
}

IRyRendererCtxAdv* getAdvancedRendererCtx()
{
	// The cast holds because Advanced is true only when Context came from createRendererCtxAdv in
	// createDefaultRenderer.
	return Cycle.Advanced ? static_cast<IRyRendererCtxAdv*>(Cycle.Context) : nullptr;
}

u32 getRenderTargetColorFormat()
{
	return video::ECF_A16B16G16R16F;
}

void setRenderDebugMode(s32 value)
{
	if (Cycle.Context)
		Cycle.Context->getFrameParams()->DebugView = value;
}

void setVelocityOutput(bool solid, bool transparent)
{
	IRyRendererCtxAdv* context = getAdvancedRendererCtx();
	if (!context)
		return;
	context->getRenderSettings()->VelocitySolid = solid;
	context->getRenderSettings()->VelocityTransparent = transparent;
}

void ryHasPrecalcRenderTargets()
{
	// After this, a device loss makes syncFrame exit.
	Cycle.RenderedToTarget = true;
}

bool ryHasRenderedToTarget()
{
	return Cycle.RenderedToTarget;
}

void clearDeviceLostFlag()
{
	Cycle.DeviceLost = 0;
}

bool isDeviceLost()
{
	return Cycle.DeviceLost != 0;
}

bool ryIsRendering()
{
	return Cycle.InRendering;
}
