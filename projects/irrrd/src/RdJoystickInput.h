// Joystick 0 over SDL: its axes, buttons and first hat become the engine library's joystick
// events, each carrying the joystick's whole state.
#ifndef RD_JOYSTICK_INPUT_H_INCLUDED
#define RD_JOYSTICK_INPUT_H_INCLUDED

#include <IEventReceiver.h>
#include <irrArray.h>
#include <SDL2/SDL_events.h>

struct _SDL_Joystick;

class RdJoystickInput
{
public:
	//! Events go to the receiver; it is not owned.
	explicit RdJoystickInput(irr::IEventReceiver* receiver);
	~RdJoystickInput();
	RdJoystickInput(const RdJoystickInput&) = delete;
	RdJoystickInput& operator=(const RdJoystickInput&) = delete;

	//! Lists every joystick the system has and opens the first as joystick 0, the only one
	//! whose events the engine takes. True when there is a joystick 0.
	bool activate(irr::core::array<irr::SJoystickInfo>& joystickInfo);
	//! Closes joystick 0; no joystick events afterwards.
	void deactivate();
	bool isActive() const { return m_joystick != nullptr; }

	//! 0 when the event was joystick 0's and became an engine event, 1 otherwise.
	long onMessage(const SDL_Event& event);

	//! Joystick 0's state as the last event left it.
	const irr::SEvent::SJoystickEvent& getState() const { return m_state; }

private:
	void post();
	void resetState();

	irr::IEventReceiver* m_receiver;
	bool m_subsystem = false;
	_SDL_Joystick* m_joystick = nullptr;
	Sint32 m_instance = -1;
	irr::SEvent::SJoystickEvent m_state;
};

//! The engine's hat angle (hundredths of a degree clockwise from up; 65535 centred) of an SDL
//! hat position.
irr::u16 rdPovOfHat(Uint8 hat);

#endif
