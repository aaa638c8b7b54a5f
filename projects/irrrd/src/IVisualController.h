// A receiver of window events and frame notifications, registered with the DeviceManager.
#ifndef RD_I_VISUAL_CONTROLLER_H_INCLUDED
#define RD_I_VISUAL_CONTROLLER_H_INCLUDED

union SDL_Event;

namespace rdkit { class ITexture; }

class IVisualController
{
public:
	//! 0 when the event was handled (no later controller sees it).
	virtual long onMessage(const SDL_Event& event) = 0;
	//! The back buffer the frame draws into.
	virtual void onRender(rdkit::ITexture* backBuffer) = 0;
	virtual void onAnimate(double elapsedSeconds) = 0;
	virtual long onDeviceCreated() = 0;
	virtual void onDeviceDestroyed() = 0;
	virtual void onBackBuffersResized(unsigned width, unsigned height, unsigned sampleCount) = 0;
	virtual void enable() = 0;
	virtual void disable() = 0;
	virtual bool isEnabled() const = 0;
protected:
	~IVisualController() = default;
};

#endif
