// The frame cycle: makes the default renderer at start-up and runs each frame around the active
// renderer (begin once on the driver, hand the engine's post settings to the advanced context,
// render, draw the GUI and the 2D queue, end with or without presenting), renders into targets
// on demand, and keeps the small state others query. Main thread only.
//
// What it reads of the running engine (its post settings, switches, backdrop colour, 2D queue
// and camera effects) lives in the engine API above this library; the API installs hooks for it.
// Without hooks the frame cycle runs with zeroed settings, black backdrop, no 2D and no camera
// effects.
#ifndef RY_FRAME_CYCLE_H_INCLUDED
#define RY_FRAME_CYCLE_H_INCLUDED

#include <irrArray.h>
#include <irrTypes.h>
#include <vector3d.h>

namespace irr
{
class IrrlichtDevice;
namespace video { class ITexture; }
}
class IRyCubeMap;
class IRyEffect;
class IRyManager;
class IRyProbes;
class IRyRenderer;
class IRyRendererCtx;
class IRyRendererCtxAdv;
struct SRyEngineRenderSettings;

struct SRyFrameCycleHooks
{
	//! The engine's post settings, or null for zeroed ones.
	const SRyEngineRenderSettings* (*getRenderSettings)();
	//! The engine's light-pre-pass and antialias switches.
	bool (*useLightPrePass)();
	bool (*useAntialias)();
	//! The backdrop colour 0xRRGGBB.
	irr::u32 (*getBackdropColor)();
	//! Replays the 2D queue and empties it.
	void (*draw2DQueue)();
	//! Empties the 2D queue without drawing.
	void (*clear2DQueue)();
	//! Replaces the array's content with the active camera effects, in the order they run.
	void (*getActiveCameraEffects)(irr::core::array<IRyEffect*>& effects);
};

//! Installs the hooks (copied); null, or a null member, puts back the behaviour without them.
void rySetFrameCycleHooks(const SRyFrameCycleHooks* hooks);

//! Makes the dummy target and the default renderer on the device and engine manager (neither
//! held; both must outlive releaseRenderers): the light pre-pass renderer with its advanced
//! context when the engine asks for it and it can be made, else the simple renderer on a plain
//! context. 0, or 1 when there is no renderer.
int setupRenderers(irr::IrrlichtDevice* device, IRyManager* manager);
//! The light pre-pass renderer and its advanced context on the screen-sized target set; 0, or
//! -1 (logged) with nothing kept.
int createDefaultRenderer();
//! Drops the renderers and the context and forgets the device and manager.
void releaseRenderers();

//! Begins a frame on the driver once; true while a frame is open.
bool beginRendering();
//! Ends the open frame, presenting it or not; false (logged) when the driver fails.
bool endRendering(bool present);
//! The render step into the target (null: the display): the active renderer, the GUI, the 2D
//! queue.
void renderScene(irr::video::ITexture* target);
//! Copies the engine's post settings into the advanced context for the display (0) or a
//! target (1).
void updateRendererSettings(int toTarget);
//! Ends the frame: renders to the display and presents, or only yields while the window is
//! minimised.
void syncFrame();
//! A frame into the dummy target, ended without presenting.
void renderDummyFrame();
//! Renders the scene into the target within the open frame (opening one if needed); the next
//! syncFrame ends it.
void renderSceneToTarget(irr::video::ITexture* target);
//! 0, or -1 when nothing was rendered. Forced: the object begins and ends a scene of its own.
int renderProbesWithActiveRenderer(IRyProbes* probes, bool forced);
int renderCubeMapWithActiveRenderer(IRyCubeMap* cubeMap, const irr::core::vector3df& position, bool forced);

//! The renderer that draws the frames; null before setupRenderers.
IRyRenderer* getActiveRenderer();
//! Null returns to the default renderer. The active renderer is held while it is active.
void setActiveRenderer(IRyRenderer* renderer);
IRyRenderer* getDefaultRenderer();
//! The renderer context (plain or advanced); null before setupRenderers.
IRyRendererCtx* getRendererCtx();
//! The advanced context when the light pre-pass renderer is the default one, else null.
IRyRendererCtxAdv* getAdvancedRendererCtx();
//! The colour format of render targets and cube maps: four 16-bit float channels.
irr::u32 getRenderTargetColorFormat();
//! The debug view value of the frame parameters.
void setRenderDebugMode(irr::s32 value);
//! Whether solid and transparent materials write screen velocity; only with the advanced
//! context.
void setVelocityOutput(bool solid, bool transparent);
//! Marks that textures were rendered that a lost device could not give back.
void ryHasPrecalcRenderTargets();
bool ryHasRenderedToTarget();
void clearDeviceLostFlag();
bool isDeviceLost();
//! True between a successful beginRendering and the next endRendering.
bool ryIsRendering();

#endif
