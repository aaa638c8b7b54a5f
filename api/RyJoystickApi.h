// Joystick 0 for scripts: the device opens it, the event receiver keeps its last state, and
// these queries read that state while the joystick switch is on (every query answers 0 while
// it is off).
#ifndef RY_JOYSTICK_API_H_INCLUDED
#define RY_JOYSTICK_API_H_INCLUDED

#include <irrTypes.h>

//! Axis values within this magnitude read 0.
const irr::s32 RY_JOYSTICK_DEAD_ZONE = 1499;
//! The hat value of a centred hat.
const irr::u32 RY_JOYSTICK_POV_CENTRED = 65535;

//! Asks the device to open the joysticks, sets the switch and answers whether the device found
//! one (our device opens joystick 0 when one is attached).
bool ryEnableJoystick();
void ryDisableJoystick();
//! The switch is on and the device found a joystick.
bool ryJoystickIsPresent();
//! The raw value of axis 0..5 beyond the dead zone, else 0; 0 for any other axis.
int ryGetJoystickAxis(int axis);
//! Bit n (0..31) of the buttons; 0 for any other n.
int ryGetJoystickButton(int n);
//! Whether the hat points within 90 degrees of the direction (degrees); false when centred.
bool ryGetJoystickPov(int direction);

int ryJoystickX();
int ryJoystickY();
int ryJoystickZ();
int ryJoystickR();
int ryJoystickU();
int ryJoystickV();
int ryJoystickFireA();
int ryJoystickFireB();
int ryJoystickFireC();
int ryJoystickFireD();
int ryJoystickFireX(int n);
//! Hat within 90 degrees of 0, 90, 180 and 270: Left tests 90 and Right 270.
bool ryJoystickUp();
bool ryJoystickLeft();
bool ryJoystickDown();
bool ryJoystickRight();

#endif
