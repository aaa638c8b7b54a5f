// The root of the engine layer: made once per device, it creates and owns the engine's services
// and hands them out. It must be deleted before its device is dropped.
#ifndef I_RY_MANAGER_H_INCLUDED
#define I_RY_MANAGER_H_INCLUDED

#include <EDriverTypes.h>

namespace irr { class IrrlichtDevice; }
class IRyEffectManager;
class IRyGPUProgrammingServices;
class IRyRenderServices;
class IRyRendererManager;
class IRyResourceManager;
class IRySceneDrawList;
class IRySceneManager;
class IRySurfaceManager;
class IRyTextureManager;
class IRyVideoDriverExt;
struct SRyEventReceiver;

class IRyManager
{
public:
	//! Destroys the services in the reverse order of their creation.
	virtual ~IRyManager() = default;
	//! Each getter answers its service, or null when it was not created.
	virtual IRyGPUProgrammingServices* getGPUProgrammingServices() = 0;
	virtual IRyEffectManager* getEffectManager() = 0;
	virtual IRySceneManager* getSceneManager() = 0;
	virtual IRyTextureManager* getTextureManager() = 0;
	virtual IRySurfaceManager* getSurfaceManager() = 0;
	virtual IRyRendererManager* getRendererManager() = 0;
	virtual IRyRenderServices* getRenderServices() = 0;
	virtual IRyVideoDriverExt* getVideoDriverExt() = 0;
	virtual IRyResourceManager* getResourceManager() = 0;
	virtual IRySceneDrawList* getSceneDrawList() = 0;
	virtual SRyEventReceiver* getEventReceiver() = 0;
	//! The device's video driver's type.
	virtual irr::video::E_DRIVER_TYPE getVideoDriverType() = 0;
};

//! The engine manager of the device with all its services, or null (logged) when a service the
//! engine cannot run without failed; nothing half-built is left behind.
IRyManager* createRyManager(irr::IrrlichtDevice* device);

#endif
