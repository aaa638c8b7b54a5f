/*
 * Keeps the joystick switch and the list of joysticks the device opened. Every query checks the
 * switch first and then reads a fresh copy of the receiver's joystick 0 state through
 * ryGetJoystickSnapshot.
 */
#include "RyJoystickApi.h"

#include "RyEngineContext.h"
#include "RyInputCommands.h"

#include <IrrlichtDevice.h>
#include <irrArray.h>

using namespace irr;

namespace
{
bool JoystickSwitch = false;
core::array<SJoystickInfo> Joysticks;
} // namespace

bool ryEnableJoystick()
{
	IrrlichtDevice* device = ryGetEngineContext()->device;
	// Cleared first, so a second enable does not keep entries from the first.
	Joysticks.clear();
	const bool found = device && device->activateJoysticks(Joysticks);
	// The switch turns on even when no joystick was found; ryJoystickIsPresent still answers false
	// then.
	JoystickSwitch = true;
	return found;
}

void ryDisableJoystick()
{
	JoystickSwitch = false;
}

bool ryJoystickIsPresent()
{
	return JoystickSwitch && !Joysticks.empty();
}

int ryGetJoystickAxis(int axis)
{
	if (!JoystickSwitch || axis < 0 || axis > 5)
		return 0;
	const s32 value = ryGetJoystickSnapshot().Axis[axis];
	// Example: with the dead zone at 1499, the values 1499 and -1499 read 0, while 1500 reads
	// 1500.
	return (value > RY_JOYSTICK_DEAD_ZONE || value < -RY_JOYSTICK_DEAD_ZONE) ? value : 0;
}

int ryGetJoystickButton(int n)
{
	if (!JoystickSwitch || n < 0 || n > 31)
		return 0;
	// Example: ButtonStates 0b101 gives 1 for n 0 and 2, and 0 for n 1.
	return (ryGetJoystickSnapshot().ButtonStates >> n) & 1;
}

bool ryGetJoystickPov(int direction)
{
	if (!JoystickSwitch)
		return false;
	const u32 hat = ryGetJoystickSnapshot().POV;
	if (hat == RY_JOYSTICK_POV_CENTRED)
		return false;
	// The angle between hat and direction, brought into (-180, 180] both ways so that any
	// direction (not only the four the script uses) is compared the short way round.
	long long difference = (long long)(hat / 100) - direction;
	difference %= 360;
	if (difference > 180)
		difference -= 360;
	else if (difference <= -180)
		difference += 360;
	return difference > -90 && difference < 90;
}

int ryJoystickX() { return ryGetJoystickAxis(0); }
int ryJoystickY() { return ryGetJoystickAxis(1); }
int ryJoystickZ() { return ryGetJoystickAxis(2); }
int ryJoystickR() { return ryGetJoystickAxis(3); }
int ryJoystickU() { return ryGetJoystickAxis(4); }
int ryJoystickV() { return ryGetJoystickAxis(5); }
int ryJoystickFireA() { return ryGetJoystickButton(0); }
int ryJoystickFireB() { return ryGetJoystickButton(1); }
int ryJoystickFireC() { return ryGetJoystickButton(2); }
int ryJoystickFireD() { return ryGetJoystickButton(3); }
int ryJoystickFireX(int n) { return ryGetJoystickButton(n); }
bool ryJoystickUp() { return ryGetJoystickPov(0); }
bool ryJoystickLeft() { return ryGetJoystickPov(90); }
bool ryJoystickDown() { return ryGetJoystickPov(180); }
bool ryJoystickRight() { return ryGetJoystickPov(270); }
