/*
 * Keeps the input state that the engine's commands poll, written by OnEvent as the device delivers
 * events and read through the getters and the ry functions over the single static receiver; every
 * event is then handed on to the chained receiver.
 */
#include "MyEventReceiver.h"

#include "RyEngineContext.h"

#include <cstring>

using namespace irr;

MyEventReceiver::MyEventReceiver()
	: leftButton(0), rightButton(0), mouseX(0), mouseY(0), wheel(0.f), outsideFrame(0), chained(nullptr),
	  escapeEverPressed(0)
{
	std::memset(keys, 0, sizeof(keys));
	std::memset(&joystick, 0, sizeof(joystick));
}

MyEventReceiver::~MyEventReceiver() = default;

bool MyEventReceiver::OnEvent(const SEvent& event)
{
	if (!ryGetEngineContext()->initialised)
		return false;
	switch (event.EventType)
	{
	case EET_KEY_INPUT_EVENT:
	{
		// Codes from the platform beyond the table have no entry. The code is read as the 32 bits
		// it is stored in: loading such a value as the enum is undefined.
		u32 code = 0;
		std::memcpy(&code, &event.KeyInput.Key, sizeof(code));
		if (code < sizeof(keys))
			keys[code] = event.KeyInput.PressedDown ? 1 : 0;
		// Every key event rewrites the Shift entry from the event's modifier flag, so it follows
		// the latest key event rather than the Shift key's own press and release.
		keys[KEY_SHIFT] = event.KeyInput.Shift ? 1 : 0;
		if (keys[KEY_ESCAPE])
			escapeEverPressed = 1;
		break;
	}
	case EET_MOUSE_INPUT_EVENT:
		if (event.MouseInput.Event == EMIE_MOUSE_WHEEL)
			wheel += event.MouseInput.Wheel;
		mouseX = event.MouseInput.X;
		mouseY = event.MouseInput.Y;
		leftButton = (event.MouseInput.ButtonStates & EMBSM_LEFT) ? 1 : 0;
		rightButton = (event.MouseInput.ButtonStates & EMBSM_RIGHT) ? 1 : 0;
		break;
	case EET_USER_EVENT:
		if (event.UserEvent.UserData1 == RY_OUTSIDE_FRAME_MESSAGE)
			outsideFrame = s32(u32(event.UserEvent.UserData2 & 0xFFFFFFFFu));
		break;
	case EET_JOYSTICK_INPUT_EVENT:
		if (event.JoystickEvent.Joystick == 0)
			joystick = event.JoystickEvent;
		break;
	default:
		break;
	}
	// Recorded events are passed on too, so the chained receiver sees the same events.
	return chained ? chained->OnEvent(event) : false;
}

u8 MyEventReceiver::getKeyState(s32 code) const
{
	// Negative codes and codes of 256 and above answer 0 instead of reading beyond the table.
	return code >= 0 && code < s32(sizeof(keys)) ? keys[code] : 0;
}

u8 MyEventReceiver::getEscapeEverPressed() const
{
	return escapeEverPressed;
}

const SEvent::SJoystickEvent* MyEventReceiver::getJoystickState() const
{
	return &joystick;
}

MyEventReceiver* ryGetEventReceiver()
{
	static MyEventReceiver receiver;
	return &receiver;
}

void rySetChainedReceiver(IEventReceiver* receiver)
{
	ryGetEventReceiver()->chained = receiver;
}

int ryEscapeKeyEverPressed()
{
	return ryGetEventReceiver()->getEscapeEverPressed();
}

s32 ryGetSyncFrame()
{
	return ryGetEventReceiver()->outsideFrame;
}
