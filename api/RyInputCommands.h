// The key, mouse and joystick queries over the process's event receiver, and the cursor's
// visibility. Key codes are the engine library's (Windows virtual-key numbers).
#ifndef RY_INPUT_COMMANDS_H_INCLUDED
#define RY_INPUT_COMMANDS_H_INCLUDED

#include <IEventReceiver.h>

//! 1 while the key is held; codes outside 0..255 give 0.
int ryKeyState(int code);
int ryUpKey();
int ryDownKey();
int ryLeftKey();
int ryRightKey();
int ryReturnKey();
int rySpaceKey();
int ryShiftKey();
int ryEscapeKey();
//! 1 while the main keyboard's plus (187) or the keypad's (107) is held.
int ryPlusKey();
//! 1 while the main keyboard's minus (189) or the keypad's (109) is held.
int ryMinusKey();
//! The held state as a truth value, for the run loops.
bool ryIsKeyDown(int code);
//! The sticky Escape flag, for the run loops (the same as ryEscapeKeyEverPressed).
bool ryGetEscapeFlag();

//! The cursor's position in the window's client area: -1 left of it, width + 1 right of it.
//! Without a driver or window, the last position a mouse event brought.
int ryMouseX();
//! As ryMouseX, downward: -1 above, height + 1 below.
int ryMouseY();
//! The sum of the wheel steps, truncated toward zero.
int ryMouseZ();
//! Bit 0 the left button, bit 1 the right.
int ryMouseClick();
void ryShowMouse();
void ryHideMouse();

//! Where a cursor at a global coordinate lies along one axis of a window at windowStart of
//! that extent: -1 before it, extent + 1 past it (the coordinate extent already lies outside),
//! else the offset into it.
int ryMouseAxisInWindow(int global, int windowStart, int extent);

//! A copy of joystick 0's last state.
irr::SEvent::SJoystickEvent ryGetJoystickSnapshot();

#endif
