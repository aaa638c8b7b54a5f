/*
 * Binds the "Mouse" semantic to four floats read fresh on every set: the cursor position divided
 * by the screen size, then a 0-or-1 flag for each of the receiver's button bits 1 and 2.
 */
#include "CRyEffectBindEvent.h"

#include "RyEffectBindSend.h"
#include "RyEventReceiver.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstring>

using namespace irr;

CRyEffectBindEvent::CRyEffectBindEvent(IrrlichtDevice* device, SRyEventReceiver* receiver) :
	Device(device), Receiver(receiver)
{
}

bool CRyEffectBindEvent::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32)
{
	return true;
}

RyEffectBindFunction CRyEffectBindEvent::getBindFunction(const SRyFxConstBind& constant, u8* bindData)
{
	// Only an exact "Mouse" semantic with a receiver present gets a setter.
	if (!ryHasSemantic(constant) || std::strcmp(constant.Semantic, "Mouse") != 0 || !Receiver)
		return nullptr;
	const u32 one = 1;
	std::memcpy(bindData, &one, sizeof(one));
	return ryBindFunction(&CRyEffectBindEvent::setMouse);
}

void CRyEffectBindEvent::setMouse(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8*)
{
	const core::dimension2du screen = Device->getVideoDriver()->getScreenSize();
	const f32 width = f32(screen.Width);
	const f32 height = f32(screen.Height);
	// A cursor at x 400 on an 800-pixel-wide screen sends 0.5.
	const f32 values[4] = { f32(Receiver->mouseX) / width, f32(Receiver->mouseY) / height,
		(Receiver->mouseButtons & 1) ? 1.0f : 0.0f, (Receiver->mouseButtons & 2) ? 1.0f : 0.0f };
	rySendByName(services, constant, constant.Name, values, 4);
}
