// Shared pieces of the input tests: hand-made SDL events and a receiver that records what the
// window's input becomes, both as events and as the engine's input state.
#ifndef RD_INPUT_TEST_SUPPORT_H_INCLUDED
#define RD_INPUT_TEST_SUPPORT_H_INCLUDED

#include "RyEventReceiver.h"

#include <IEventReceiver.h>
#include <SDL2/SDL.h>

#include <vector>

// Keeps every posted event and hands it on to the engine's input state, as the device does.
struct CRecordingReceiver : public irr::IEventReceiver
{
	bool OnEvent(const irr::SEvent& event) override
	{
		events.push_back(event);
		return state.OnEvent(event);
	}
	std::vector<irr::SEvent> events;
	SRyEventReceiver state;
};

inline SDL_Event mouseButtonEvent(bool down, Uint8 button, Sint32 x, Sint32 y)
{
	SDL_Event e;
	SDL_zero(e);
	e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
	e.button.button = button;
	e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
	e.button.x = x;
	e.button.y = y;
	return e;
}

inline SDL_Event keyEvent(bool down, SDL_Scancode scancode, Uint16 mod = KMOD_NONE)
{
	SDL_Event e;
	SDL_zero(e);
	e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
	e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
	e.key.keysym.scancode = scancode;
	e.key.keysym.sym = SDL_SCANCODE_TO_KEYCODE(scancode);
	// The letters and digits carry their character as key code, as on a plain layout.
	if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
		e.key.keysym.sym = SDLK_a + (scancode - SDL_SCANCODE_A);
	else if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
		e.key.keysym.sym = SDLK_1 + (scancode - SDL_SCANCODE_1);
	else if (scancode == SDL_SCANCODE_ESCAPE)
		e.key.keysym.sym = SDLK_ESCAPE;
	else if (scancode == SDL_SCANCODE_SPACE)
		e.key.keysym.sym = SDLK_SPACE;
	e.key.keysym.mod = mod;
	return e;
}

#endif
