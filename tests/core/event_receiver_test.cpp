/*
 * Tests SRyEventReceiver, which turns engine events into state that is read later: a key table,
 * the latest mouse fields and joystick 0's state. The helpers build zeroed SEvents of one kind, so
 * each test sets only the fields it checks. Every OnEvent call is expected to return false, so the
 * receiver never consumes an event and other handlers still see it.
 */
#include "RyEventReceiver.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace irr;

namespace
{
SEvent keyEvent(u32 key, bool down, bool shift)
{
	SEvent e;
	// Zeroing first gives every unset field, including the other union members, a known value that
	// the receiver may read.
	std::memset(&e, 0, sizeof(e));
	e.EventType = EET_KEY_INPUT_EVENT;
	// stored as its 32 bits: codes beyond the enum's values are what some of the tests send
	std::memcpy(&e.KeyInput.Key, &key, sizeof(key));
	e.KeyInput.PressedDown = down;
	e.KeyInput.Shift = shift;
	return e;
}

SEvent joystickEvent(u8 number, u32 buttons, s16 axis0, u16 pov)
{
	SEvent e;
	std::memset(&e, 0, sizeof(e));
	e.EventType = EET_JOYSTICK_INPUT_EVENT;
	e.JoystickEvent.Joystick = number;
	e.JoystickEvent.ButtonStates = buttons;
	e.JoystickEvent.Axis[0] = axis0;
	// The last axis gets the negated value, so the test can tell that the whole axis array was
	// copied and not just the first entry.
	e.JoystickEvent.Axis[SEvent::SJoystickEvent::NUMBER_OF_AXES - 1] = -axis0;
	e.JoystickEvent.POV = pov;
	return e;
}
} // namespace

TEST(EventReceiverTest, StartsAllZero)
{
	SRyEventReceiver r;
	for (u8 k : r.keys)
		EXPECT_EQ(k, 0);
	EXPECT_EQ(r.mouseX, 0);
	EXPECT_EQ(r.mouseY, 0);
	EXPECT_EQ(r.mouseWheel, 0.f);
	EXPECT_FALSE(r.mouseShift);
	EXPECT_FALSE(r.mouseControl);
	EXPECT_EQ(r.mouseButtons, 0u);
	EXPECT_EQ(r.mouseEvent, 0u);
	EXPECT_EQ(r.joystick.ButtonStates, 0u);
	EXPECT_EQ(r.joystick.POV, 0);
}

TEST(EventReceiverTest, KeysFollowPressAndShift)
{
	SRyEventReceiver r;
	EXPECT_FALSE(r.OnEvent(keyEvent(65, true, false)));
	// Key 65 indexes the table directly and a pressed key is stored as 1; shift false leaves the
	// KEY_SHIFT entry at 0.
	EXPECT_EQ(r.keys[65], 1);
	EXPECT_EQ(r.keys[KEY_SHIFT], 0);

	EXPECT_FALSE(r.OnEvent(keyEvent(66, true, true)));
	EXPECT_EQ(r.keys[66], 1);
	// Each key event writes its own Shift flag into the table's KEY_SHIFT entry, whatever key it
	// is for.
	EXPECT_EQ(r.keys[KEY_SHIFT], 1);

	// A release without shift clears the shift entry too.
	EXPECT_FALSE(r.OnEvent(keyEvent(65, false, false)));
	EXPECT_EQ(r.keys[65], 0);
	EXPECT_EQ(r.keys[66], 1);
	EXPECT_EQ(r.keys[KEY_SHIFT], 0);
}

TEST(EventReceiverTest, OutOfTableKeyCodeIsIgnored)
{
	SRyEventReceiver r;
	// A snapshot of the 256-entry table lets the test prove that the out-of-range codes wrote
	// nowhere.
	u8 before[256];
	std::memcpy(before, r.keys, sizeof(before));
	EXPECT_FALSE(r.OnEvent(keyEvent(300, true, false)));
	// 0xFFFFFFFF checks that a full 32-bit code is rejected and not cut down to a byte, which
	// would land on entry 255.
	EXPECT_FALSE(r.OnEvent(keyEvent(0xFFFFFFFFu, true, false)));
	EXPECT_EQ(std::memcmp(before, r.keys, sizeof(before)), 0);
	// 300 must not wrap onto 300 - 256.
	EXPECT_EQ(r.keys[300 - 256], 0);
}

TEST(EventReceiverTest, MouseEventOverwritesAllMouseFields)
{
	SRyEventReceiver r;
	SEvent e;
	std::memset(&e, 0, sizeof(e));
	e.EventType = EET_MOUSE_INPUT_EVENT;
	e.MouseInput.Event = EMIE_MOUSE_WHEEL;
	e.MouseInput.X = 12;
	e.MouseInput.Y = -7;
	e.MouseInput.Wheel = 1.f;
	e.MouseInput.Shift = true;
	e.MouseInput.Control = true;
	e.MouseInput.ButtonStates = EMBSM_LEFT | EMBSM_MIDDLE;
	EXPECT_FALSE(r.OnEvent(e));
	EXPECT_EQ(r.mouseX, 12);
	EXPECT_EQ(r.mouseY, -7);
	EXPECT_EQ(r.mouseWheel, 1.f);
	EXPECT_TRUE(r.mouseShift);
	EXPECT_TRUE(r.mouseControl);
	EXPECT_EQ(r.mouseButtons, u32(EMBSM_LEFT | EMBSM_MIDDLE));
	EXPECT_EQ(r.mouseEvent, u32(EMIE_MOUSE_WHEEL));

	// A plain move replaces the wheel, buttons and flags with its own values.
	e.MouseInput.Event = EMIE_MOUSE_MOVED;
	e.MouseInput.X = 40;
	e.MouseInput.Y = 50;
	e.MouseInput.Wheel = 0.f;
	e.MouseInput.Shift = false;
	e.MouseInput.Control = false;
	e.MouseInput.ButtonStates = 0;
	EXPECT_FALSE(r.OnEvent(e));
	EXPECT_EQ(r.mouseX, 40);
	EXPECT_EQ(r.mouseY, 50);
	EXPECT_EQ(r.mouseWheel, 0.f);
	EXPECT_FALSE(r.mouseShift);
	EXPECT_FALSE(r.mouseControl);
	EXPECT_EQ(r.mouseButtons, 0u);
	EXPECT_EQ(r.mouseEvent, u32(EMIE_MOUSE_MOVED));
	// Mouse events leave the keys alone.
	EXPECT_EQ(r.keys[KEY_SHIFT], 0);
}

TEST(EventReceiverTest, OnlyJoystickZeroIsKept)
{
	SRyEventReceiver r;
	// Buttons 0x5 set bits 0 and 2; the axes and POV 9000 are expected to pass through unchanged.
	EXPECT_FALSE(r.OnEvent(joystickEvent(0, 0x5, 1000, 9000)));
	EXPECT_EQ(r.joystick.ButtonStates, 0x5u);
	EXPECT_EQ(r.joystick.Axis[0], 1000);
	EXPECT_EQ(r.joystick.Axis[SEvent::SJoystickEvent::NUMBER_OF_AXES - 1], -1000);
	EXPECT_EQ(r.joystick.POV, 9000);
	EXPECT_EQ(r.joystick.Joystick, 0);

	// Joystick 1's event is dropped, so every field keeps the values joystick 0 gave earlier.
	EXPECT_FALSE(r.OnEvent(joystickEvent(1, 0xFF, -5, 18000)));
	EXPECT_EQ(r.joystick.ButtonStates, 0x5u);
	EXPECT_EQ(r.joystick.Axis[0], 1000);
	EXPECT_EQ(r.joystick.POV, 9000);
}

TEST(EventReceiverTest, OtherEventsChangeNothingAndAreNotConsumed)
{
	SRyEventReceiver r;
	r.OnEvent(keyEvent(65, true, true));
	SEvent e;
	std::memset(&e, 0, sizeof(e));
	e.EventType = EET_USER_EVENT;
	// The user data must not reach the key or mouse state.
	e.UserEvent.UserData1 = 0x7000;
	EXPECT_FALSE(r.OnEvent(e));
	e.EventType = EET_LOG_TEXT_EVENT;
	EXPECT_FALSE(r.OnEvent(e));
	EXPECT_EQ(r.keys[65], 1);
	EXPECT_EQ(r.keys[KEY_SHIFT], 1);
	EXPECT_EQ(r.mouseX, 0);
}
