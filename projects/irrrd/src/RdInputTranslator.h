// Turns the window's SDL input events into engine-library events.
#ifndef RD_INPUT_TRANSLATOR_H_INCLUDED
#define RD_INPUT_TRANSLATOR_H_INCLUDED

#include "RdJoystickInput.h"

#include <IEventReceiver.h>
#include <SDL2/SDL_events.h>
#include <SDL2/SDL_keyboard.h>
#include <cstddef>

//! The SDL event type that carries an outside program's message (data1, data2 as full-width
//! values); it arrives at the engine as a user event.
const Uint32 RD_USER_MESSAGE_EVENT = SDL_USEREVENT;

//! First value of the outside message that sets the frame; the second is the frame number.
const size_t RD_USER_MESSAGE_FRAME = 0x7000;

//! Queues an outside message for the window's next message pump. Safe from any thread once
//! SDL's event queue runs; false (and one log line) when it could not be queued.
bool rdPostUserMessage(size_t first, size_t second);

//! The engine key code of an SDL scan code, or irr::KEY_KEY_CODES_COUNT when it has none.
irr::EKEY_CODE rdKeyCodeOfScancode(SDL_Scancode scancode);

//! The engine key code of a key as the keyboard layout names it: letters, digits and the
//! common punctuation by the layout's symbol, every other key by its scan code.
irr::EKEY_CODE rdKeyCodeOfKey(const SDL_Keysym& keysym);

//! Mouse, key and outside-message translation for the device's window controller.
class RdInputTranslator
{
public:
	//! Events go to the receiver (the device's postEventFromUser); it is not owned.
	explicit RdInputTranslator(irr::IEventReceiver* receiver);

	//! 0 when the event became an engine event, 1 when it is not one of ours.
	long onMessage(const SDL_Event& event);

	//! Mouse buttons pressed and not yet released; the mouse is captured while positive.
	int getClickCount() const { return m_clickCount; }

	//! Joystick 0's events from now on (see RdJoystickInput::activate).
	bool activateJoysticks(irr::core::array<irr::SJoystickInfo>& joystickInfo)
	{
		return m_joystick.activate(joystickInfo);
	}
	const RdJoystickInput& getJoystick() const { return m_joystick; }

private:
	long onMouseButton(const SDL_MouseButtonEvent& button, bool down);
	long onKey(const SDL_KeyboardEvent& key);
	//! The character of the text event that SDL queued right behind a key press, taken from the
	//! queue; false when the press typed none.
	bool takeTypedCharacter(wchar_t& typed) const;
	void post(const irr::SEvent& event);
	void fillModifiers(irr::SEvent::SMouseInput& mouse) const;
	void forgetLostCapture();

	irr::IEventReceiver* m_receiver;
	//! The engine-library button bits of the buttons held, as the last event left them.
	irr::u32 m_buttons = 0;
	int m_clickCount = 0;
	//! The window whose capture this translator took, 0 when none.
	Uint32 m_capturedWindow = 0;
	//! What each key typed when it went down, for its release.
	wchar_t m_typedByKey[SDL_NUM_SCANCODES] = {};
	RdJoystickInput m_joystick;
};

#endif
