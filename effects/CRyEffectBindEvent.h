// The mouse: position relative to the screen and the left and right buttons.
#ifndef C_RY_EFFECT_BIND_EVENT_H_INCLUDED
#define C_RY_EFFECT_BIND_EVENT_H_INCLUDED

#include "IRyEffectBind.h"

namespace irr { class IrrlichtDevice; }
struct SRyEventReceiver;

class CRyEffectBindEvent : public IRyEffectBind
{
public:
	//! Nothing is held.
	CRyEffectBindEvent(irr::IrrlichtDevice* device, SRyEventReceiver* receiver);

	bool onSetMaterial(const irr::video::SMaterial& material, const SRyNodeExtMaterial* ext,
		irr::s32 userData) override;
	RyEffectBindFunction getBindFunction(const SRyFxConstBind& constant, irr::u8* bindData) override;

private:
	void setMouse(irr::video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
		const irr::u8* bindData);

	irr::IrrlichtDevice* Device;
	SRyEventReceiver* Receiver;
};

#endif
