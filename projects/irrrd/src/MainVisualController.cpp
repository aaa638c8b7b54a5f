/*
 * Hands each window event to the input translator, which posts the engine events it makes to the
 * device through the poster, or drops them without a device.
 */
#include "MainVisualController.h"

#include <IrrlichtDevice.h>

bool MainVisualController::SDevicePoster::OnEvent(const irr::SEvent& event)
{
	return device ? device->postEventFromUser(event) : false;
}

MainVisualController::MainVisualController(irr::IrrlichtDevice* device)
	: m_translator(&m_poster)
{
	m_poster.device = device;
}

long MainVisualController::onMessage(const SDL_Event& event)
{
	return m_translator.onMessage(event);
}
