#ifndef RY_EVENT_RECEIVER_H
#define RY_EVENT_RECEIVER_H

#include <IEventReceiver.h>
#include <irrTypes.h>

//! The engine's copy of the input state: every device event passes through here, and the
//! effect system's input binds read the key, mouse and joystick fields.
struct SRyEventReceiver : public irr::IEventReceiver
{
	SRyEventReceiver();
	~SRyEventReceiver() override;

	//! Records the event; never consumes it (always false).
	bool OnEvent(const irr::SEvent& event) override;

	//! 1 while the key with that key code is down; entry 16 (the shift key) also follows the
	//! shift flag of every key event.
	irr::u8 keys[256];
	irr::s32 mouseX;
	irr::s32 mouseY;
	irr::f32 mouseWheel;
	bool mouseShift : 1;
	bool mouseControl : 1;
	irr::u32 mouseButtons;
	irr::u32 mouseEvent;
	//! The last event of joystick 0.
	irr::SEvent::SJoystickEvent joystick;
};

#endif
