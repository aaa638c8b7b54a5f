/*
 * Turns joystick 0's SDL events into the engine's joystick events. activate lists every joystick,
 * opens the first one and fills m_state with that joystick's current axes, buttons and hat.
 * onMessage then updates m_state from each axis, button, hat or removal event that carries
 * joystick 0's instance ID, and post sends the whole state to the receiver. deactivate closes the
 * joystick and the SDL subsystem, and the destructor calls it.
 */
#include "RdJoystickInput.h"

#include "RyLog.h"

#include <SDL2/SDL.h>

#include <cstring>

using namespace irr;

namespace
{
// The engine's value for a centred hat. rdPovOfHat returns it for any hat value it does not map.
const u16 PovCentred = 65535;
} // namespace

u16 rdPovOfHat(Uint8 hat)
{
	switch (hat)
	{
	// The result is in hundredths of a degree, clockwise from up. For example, SDL_HAT_RIGHTUP is
	// 45 degrees, which gives 4500.
	case SDL_HAT_UP: return 0;
	case SDL_HAT_RIGHTUP: return 4500;
	case SDL_HAT_RIGHT: return 9000;
	case SDL_HAT_RIGHTDOWN: return 13500;
	case SDL_HAT_DOWN: return 18000;
	case SDL_HAT_LEFTDOWN: return 22500;
	case SDL_HAT_LEFT: return 27000;
	case SDL_HAT_LEFTUP: return 31500;
	default: return PovCentred;
	}
}

RdJoystickInput::RdJoystickInput(IEventReceiver* receiver)
	: m_receiver(receiver)
{
	resetState();
}

RdJoystickInput::~RdJoystickInput()
{
	deactivate();
}

void RdJoystickInput::resetState()
{
	std::memset(&m_state, 0, sizeof(m_state));
	// The zeroing above would otherwise leave POV at 0, which means up rather than centred.
	m_state.POV = PovCentred;
}

bool RdJoystickInput::activate(core::array<SJoystickInfo>& joystickInfo)
{
	joystickInfo.clear();
	// Closing first lets activate be called again without leaving the old joystick open.
	// m_subsystem then pairs each SDL_InitSubSystem with one SDL_QuitSubSystem.
	deactivate();
	if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0)
	{
		ryLog(RY_LOG_ERROR, "RdJoystickInput::activate: %s", SDL_GetError());
		return false;
	}
	m_subsystem = true;
	SDL_JoystickEventState(SDL_ENABLE);

	const int count = SDL_NumJoysticks();
	// info.Joystick is a u8, so at most 256 joysticks are listed.
	for (int i = 0; i < count && i < 256; ++i)
	{
		SJoystickInfo info;
		info.Joystick = u8(i);
		const char* name = SDL_JoystickNameForIndex(i);
		info.Name = name ? name : "";
		info.Buttons = 0;
		info.Axes = 0;
		info.PovHat = SJoystickInfo::POV_HAT_UNKNOWN;
		if (i == 0)
		{
			m_joystick = SDL_JoystickOpen(0);
			if (!m_joystick)
			{
				ryLog(RY_LOG_ERROR, "RdJoystickInput::activate: cannot open joystick 0: %s", SDL_GetError());
				// The continue skips push_back, so joystick 0 is left out of the list when it
				// cannot be opened, and activate returns false.
				continue;
			}
			// Events name the joystick by this instance ID, not by its device index. onMessage
			// matches against it.
			m_instance = SDL_JoystickInstanceID(m_joystick);
			info.Buttons = u32(SDL_JoystickNumButtons(m_joystick));
			info.Axes = u32(SDL_JoystickNumAxes(m_joystick));
			info.PovHat = SDL_JoystickNumHats(m_joystick) > 0 ? SJoystickInfo::POV_HAT_PRESENT
			                                                 : SJoystickInfo::POV_HAT_ABSENT;
			// The first event already carries the axes and buttons as they stand.
			resetState();
			// Indexes beyond the engine's arrays are not stored.
			for (int a = 0; a < SDL_JoystickNumAxes(m_joystick) && a < SEvent::SJoystickEvent::NUMBER_OF_AXES; ++a)
				m_state.Axis[a] = SDL_JoystickGetAxis(m_joystick, a);
			for (int b = 0; b < SDL_JoystickNumButtons(m_joystick) && b < SEvent::SJoystickEvent::NUMBER_OF_BUTTONS; ++b)
				if (SDL_JoystickGetButton(m_joystick, b))
					m_state.ButtonStates |= 1u << b;
			if (SDL_JoystickNumHats(m_joystick) > 0)
				m_state.POV = rdPovOfHat(SDL_JoystickGetHat(m_joystick, 0));
		}
		joystickInfo.push_back(info);
	}
	return m_joystick != nullptr;
}

void RdJoystickInput::deactivate()
{
	if (m_joystick)
		SDL_JoystickClose(m_joystick);
	m_joystick = nullptr;
	m_instance = -1;
	if (m_subsystem)
		SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
	m_subsystem = false;
	resetState();
}

long RdJoystickInput::onMessage(const SDL_Event& event)
{
	// Before activate, or after removal or deactivate, every event is left to other handlers.
	if (!m_joystick)
		return 1;
	switch (event.type)
	{
	case SDL_JOYAXISMOTION:
		if (event.jaxis.which != m_instance)
			return 1;
		if (event.jaxis.axis < SEvent::SJoystickEvent::NUMBER_OF_AXES)
			m_state.Axis[event.jaxis.axis] = event.jaxis.value;
		break;
	case SDL_JOYBUTTONDOWN:
	case SDL_JOYBUTTONUP:
		if (event.jbutton.which != m_instance)
			return 1;
		if (event.jbutton.button < SEvent::SJoystickEvent::NUMBER_OF_BUTTONS)
		{
			// The bound check above keeps this shift inside the engine's button mask.
			const u32 bit = 1u << event.jbutton.button;
			if (event.jbutton.state == SDL_PRESSED)
				m_state.ButtonStates |= bit;
			else
				m_state.ButtonStates &= ~bit;
		}
		break;
	case SDL_JOYHATMOTION:
		// The library's record has one hat; further hats make no change of their own.
		if (event.jhat.which != m_instance)
			return 1;
		if (event.jhat.hat == 0)
			m_state.POV = rdPovOfHat(event.jhat.value);
		break;
	case SDL_JOYDEVICEREMOVED:
		if (event.jdevice.which != m_instance)
			return 1;
		// Unplugged: the engine sees a centred joystick with nothing pressed, then no more.
		resetState();
		// The centred state is posted before the joystick closes. After that, m_joystick is null
		// and no more events are posted.
		post();
		SDL_JoystickClose(m_joystick);
		m_joystick = nullptr;
		m_instance = -1;
		return 0;
	default:
		return 1;
	}
	post();
	return 0;
}

void RdJoystickInput::post()
{
	SEvent out;
	out.EventType = EET_JOYSTICK_INPUT_EVENT;
	out.JoystickEvent = m_state;
	// This is always 0, because only joystick 0 is ever opened.
	out.JoystickEvent.Joystick = 0;
	// With no receiver, the state is still kept for getState, but nothing is sent.
	if (m_receiver)
		m_receiver->OnEvent(out);
}
