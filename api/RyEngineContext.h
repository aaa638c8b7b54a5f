// The one global record of the running engine.
#ifndef RY_ENGINE_CONTEXT_H_INCLUDED
#define RY_ENGINE_CONTEXT_H_INCLUDED

#include "SRyEngineRenderSettings.h"

#include <irrTypes.h>

namespace irr
{
class IrrlichtDevice;
namespace video { class IVideoDriver; }
namespace scene { class ISceneManager; class ICameraSceneNode; }
namespace gui { class IGUIEnvironment; class IGUIFont; }
}
struct SRyIdTable;
class CRySceneNodeAnimatorCamera;

//! Zero while the engine is down; system start fills it, system shutdown zeroes it again.
struct SRyEngineContext
{
	irr::s32 initialised;
	irr::IrrlichtDevice* device;
	irr::video::IVideoDriver* driver;
	irr::scene::ISceneManager* sceneManager;
	irr::gui::IGUIEnvironment* gui;
	irr::gui::IGUIFont* font;
	void* fader;
	irr::scene::ICameraSceneNode* camera;
	CRySceneNodeAnimatorCamera* cameraAnimator;
	irr::s32 width, height;
	irr::s32 bitsPerPixel;
	irr::u8 antialias;
	irr::s32 stereo;
	irr::u8 lightPrePass;
	//! The post-effect settings the frame cycle copies into the advanced renderer context.
	SRyEngineRenderSettings renderSettings;
	irr::u8 reflectionFilter;
	SRyIdTable* images;
	SRyIdTable* objects;
	SRyIdTable* lights;
	SRyIdTable* fxEmitters;
	SRyIdTable* cameraShaders;
	SRyIdTable* effects;
	SRyIdTable* cubeMaps;
	SRyIdTable* renderers;
	SRyIdTable* probes;
};

//! Never null; every field is zero while the engine is down.
SRyEngineContext* ryGetEngineContext();

//! Hands the foundation (core) what it needs of the engine through its hooks: the context's
//! device for the file-system modes, and the window commands for the log's message boxes.
//! System start calls it before it makes the device; calling it again changes nothing.
void ryInstallEngineHooks();

#endif
