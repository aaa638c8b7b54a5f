#include "RyEventReceiver.h"

#include <cstring>

SRyEventReceiver::SRyEventReceiver()
	: mouseX(0), mouseY(0), mouseWheel(0.f), mouseShift(false), mouseControl(false),
	  mouseButtons(0), mouseEvent(0)
{
	std::memset(keys, 0, sizeof(keys));
	std::memset(&joystick, 0, sizeof(joystick));
}

SRyEventReceiver::~SRyEventReceiver() = default;

bool SRyEventReceiver::OnEvent(const irr::SEvent& event)
{
	switch (event.EventType)
	{
	case irr::EET_KEY_INPUT_EVENT:
	{
		// A platform layer may hand over codes beyond the table; they have no entry. The code is
		// read as the 32 bits it is stored in: loading such a value as the enum is undefined.
		irr::u32 code = 0;
		static_assert(sizeof(event.KeyInput.Key) == sizeof(code), "key codes are 32-bit");
		std::memcpy(&code, &event.KeyInput.Key, sizeof(code));
		if (code < sizeof(keys))
			keys[code] = event.KeyInput.PressedDown ? 1 : 0;
		keys[irr::KEY_SHIFT] = event.KeyInput.Shift ? 1 : 0;
		break;
	}
	case irr::EET_MOUSE_INPUT_EVENT:
		mouseX = event.MouseInput.X;
		mouseY = event.MouseInput.Y;
		mouseWheel = event.MouseInput.Wheel;
		mouseShift = event.MouseInput.Shift;
		mouseControl = event.MouseInput.Control;
		mouseButtons = event.MouseInput.ButtonStates;
		mouseEvent = static_cast<irr::u32>(event.MouseInput.Event);
		break;
	case irr::EET_JOYSTICK_INPUT_EVENT:
		if (event.JoystickEvent.Joystick == 0)
			joystick = event.JoystickEvent;
		break;
	default:
		break;
	}
	return false;
}
