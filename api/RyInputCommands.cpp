/*
 * Answers key, mouse and joystick queries from the process's event receiver, and shows or hides
 * the cursor through the device's cursor control. Key queries read the receiver's held state by
 * key code. The mouse position is the global mouse state taken relative to the engine window's
 * position and size; without a window it is the receiver's last event position.
 */
#include "RyInputCommands.h"
#include "MyEventReceiver.h"
#include "RyEngineContext.h"
#include "RyWindowCommands.h"

#include <ICursorControl.h>
#include <IrrlichtDevice.h>
#include <Keycodes.h>
#include <SDL.h>

using namespace irr;

namespace
{
int held(int code)
{
	return ryGetEventReceiver()->getKeyState(code);
}

SDL_Window* engineWindow()
{
	return static_cast<SDL_Window*>(ryGetEngineWindow());
}

gui::ICursorControl* cursorControl()
{
	IrrlichtDevice* device = ryGetEngineContext()->device;
	return device ? device->getCursorControl() : nullptr;
}
} // namespace

int ryKeyState(int code)
{
	return held(code);
}

int ryUpKey()
{
	return held(KEY_UP);
}

int ryDownKey()
{
	return held(KEY_DOWN);
}

int ryLeftKey()
{
	return held(KEY_LEFT);
}

int ryRightKey()
{
	return held(KEY_RIGHT);
}

int ryReturnKey()
{
	return held(KEY_RETURN);
}

int rySpaceKey()
{
	return held(KEY_SPACE);
}

int ryShiftKey()
{
	return held(KEY_SHIFT);
}

int ryEscapeKey()
{
	return held(KEY_ESCAPE);
}

int ryPlusKey()
{
	// Either plus key counts, so the answer is 1 when one or both are held.
	return held(KEY_PLUS) || held(KEY_ADD) ? 1 : 0;
}

int ryMinusKey()
{
	return held(KEY_MINUS) || held(KEY_SUBTRACT) ? 1 : 0;
}

bool ryIsKeyDown(int code)
{
	return held(code) != 0;
}

bool ryGetEscapeFlag()
{
	return ryGetEventReceiver()->getEscapeEverPressed() != 0;
}

// Example: a window at 100 that is 640 wide gives -1 for 90, 0 for 100, 639 for 739 and 641 for
// 740.
int ryMouseAxisInWindow(int global, int windowStart, int extent)
{
	const int offset = global - windowStart;
	if (offset < 0)
		return -1;
	if (offset >= extent)
		return extent + 1;
	return offset;
}

namespace
{
//! The cursor along one axis of the engine window, or the last event's position without one.
int mouseAxis(bool vertical)
{
	SDL_Window* window = engineWindow();
	if (!window)
		return vertical ? ryGetEventReceiver()->mouseY : ryGetEventReceiver()->mouseX;
	int x = 0, y = 0, left = 0, top = 0, width = 0, height = 0;
	// The global position and the window position are subtracted per axis, so both are read in
	// screen coordinates.
	SDL_GetGlobalMouseState(&x, &y);
	SDL_GetWindowPosition(window, &left, &top);
	SDL_GetWindowSize(window, &width, &height);
	return vertical ? ryMouseAxisInWindow(y, top, height) : ryMouseAxisInWindow(x, left, width);
}
} // namespace

int ryMouseX()
{
	return mouseAxis(false);
}

int ryMouseY()
{
	return mouseAxis(true);
}

int ryMouseZ()
{
	return int(ryGetEventReceiver()->wheel);
}

int ryMouseClick()
{
	const MyEventReceiver* receiver = ryGetEventReceiver();
	// Both buttons held gives 3.
	return (receiver->leftButton ? 1 : 0) | (receiver->rightButton ? 2 : 0);
}

void ryShowMouse()
{
	// Without a device there is no cursor control, and the call does nothing.
	if (gui::ICursorControl* cursor = cursorControl())
		cursor->setVisible(true);
}

void ryHideMouse()
{
	if (gui::ICursorControl* cursor = cursorControl())
		cursor->setVisible(false);
}

SEvent::SJoystickEvent ryGetJoystickSnapshot()
{
	// Returned by value, so a later event does not change what the caller holds.
	return *ryGetEventReceiver()->getJoystickState();
}
