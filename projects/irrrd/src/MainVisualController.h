// The device's window controller: the window's input becomes the device's engine events.
#ifndef RD_MAIN_VISUAL_CONTROLLER_H_INCLUDED
#define RD_MAIN_VISUAL_CONTROLLER_H_INCLUDED

#include "IVisualController.h"
#include "RdInputTranslator.h"

namespace irr { class IrrlichtDevice; }

class MainVisualController : public IVisualController
{
public:
	//! Events are posted with the device's postEventFromUser; the device is not owned, and a
	//! null device makes the controller translate and drop.
	explicit MainVisualController(irr::IrrlichtDevice* device);
	virtual ~MainVisualController() = default;

	long onMessage(const SDL_Event& event) override;
	void onRender(rdkit::ITexture*) override {}
	void onAnimate(double) override {}
	long onDeviceCreated() override { return 0; }
	void onDeviceDestroyed() override {}
	void onBackBuffersResized(unsigned, unsigned, unsigned) override {}
	void enable() override { m_enabled = true; }
	void disable() override { m_enabled = false; }
	bool isEnabled() const override { return m_enabled; }

	const RdInputTranslator& getTranslator() const { return m_translator; }
	//! Joystick 0's events are translated from now on.
	bool activateJoysticks(irr::core::array<irr::SJoystickInfo>& joystickInfo)
	{
		return m_translator.activateJoysticks(joystickInfo);
	}

private:
	// Hands translated events to the device.
	struct SDevicePoster : public irr::IEventReceiver
	{
		bool OnEvent(const irr::SEvent& event) override;
		irr::IrrlichtDevice* device;
	};

	SDevicePoster m_poster;
	RdInputTranslator m_translator;
	bool m_enabled = true;
};

#endif
