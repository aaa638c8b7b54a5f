// The key, mouse and joystick commands over the process's event receiver, fed with engine
// events as the device posts them; the cursor's place along a window's axis; the Layout window's
// title test.
#include "MyEventReceiver.h"
#include "RyEngineContext.h"
#include "RyInputCommands.h"
#include "RyLayoutWindow.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace irr;

namespace
{
SEvent keyEvent(s32 key, bool down)
{
	SEvent e;
	std::memset(&e, 0, sizeof(e));
	e.EventType = EET_KEY_INPUT_EVENT;
	e.KeyInput.Key = EKEY_CODE(key);
	e.KeyInput.PressedDown = down;
	return e;
}

SEvent mouseEvent(EMOUSE_INPUT_EVENT kind, s32 x, s32 y, u32 buttons, f32 wheel = 0.f)
{
	SEvent e;
	std::memset(&e, 0, sizeof(e));
	e.EventType = EET_MOUSE_INPUT_EVENT;
	e.MouseInput.Event = kind;
	e.MouseInput.X = x;
	e.MouseInput.Y = y;
	e.MouseInput.ButtonStates = buttons;
	e.MouseInput.Wheel = wheel;
	return e;
}

// The process's receiver while the engine runs (no device: the commands fall back on it).
class InputCommandsTest : public ::testing::Test
{
protected:
	void SetUp() override { ryGetEngineContext()->initialised = 1; }
	void TearDown() override { ryGetEngineContext()->initialised = 0; }
	void send(const SEvent& e) { ryGetEventReceiver()->OnEvent(e); }
};
} // namespace

TEST_F(InputCommandsTest, NamedKeysReadTheirVirtualKeyCodes)
{
	const struct
	{
		int (*command)();
		s32 code;
		const char* name;
	} keys[] = {
		{ ryUpKey, 38, "Up" },         { ryDownKey, 40, "Down" },   { ryLeftKey, 37, "Left" },
		{ ryRightKey, 39, "Right" },   { ryReturnKey, 13, "Return" }, { rySpaceKey, 32, "Space" },
		{ ryEscapeKey, 27, "Escape" }, { ryPlusKey, 187, "Plus" },   { ryPlusKey, 107, "keypad Plus" },
		{ ryMinusKey, 189, "Minus" },  { ryMinusKey, 109, "keypad Minus" },
	};
	for (const auto& key : keys)
	{
		EXPECT_EQ(0, key.command()) << key.name;
		send(keyEvent(key.code, true));
		EXPECT_EQ(1, key.command()) << key.name;
		EXPECT_EQ(1, ryKeyState(key.code)) << key.name;
		EXPECT_TRUE(ryIsKeyDown(key.code)) << key.name;
		send(keyEvent(key.code, false));
		EXPECT_EQ(0, key.command()) << key.name;
	}
	// Plus and minus stay apart: the other key's codes do not count.
	send(keyEvent(189, true));
	EXPECT_EQ(0, ryPlusKey());
	send(keyEvent(189, false));
	// Shift is kept from every key event's flag.
	SEvent shifted = keyEvent(KEY_KEY_A, true);
	shifted.KeyInput.Shift = true;
	send(shifted);
	EXPECT_EQ(1, ryShiftKey());
	send(keyEvent(KEY_KEY_A, false));
	EXPECT_EQ(0, ryShiftKey());
	// Escape seen once stays seen for the run loops.
	EXPECT_TRUE(ryGetEscapeFlag());
	EXPECT_EQ(1, ryEscapeKeyEverPressed());
}

TEST_F(InputCommandsTest, CodesOutsideTheTableReadAsNotHeld)
{
	send(keyEvent(256 + KEY_KEY_C, true));
	for (int code : { -1, 256, 256 + KEY_KEY_C, 100000 })
		EXPECT_EQ(0, ryKeyState(code)) << code;
	EXPECT_EQ(0, ryKeyState(KEY_KEY_C)) << "a code beyond the table does not wrap into it";
}

TEST_F(InputCommandsTest, MouseWithoutAWindowReadsTheLastEvent)
{
	const int wheelBefore = ryMouseZ();
	send(mouseEvent(EMIE_MOUSE_WHEEL, 0, 0, 0, 0.5f));
	EXPECT_EQ(wheelBefore, ryMouseZ()) << "half a step is no step yet";
	send(mouseEvent(EMIE_MOUSE_WHEEL, 0, 0, 0, 0.5f));
	EXPECT_EQ(wheelBefore + 1, ryMouseZ());
	send(mouseEvent(EMIE_MOUSE_WHEEL, 0, 0, 0, -2.5f));
	// The sum -1.5 (from 0) is truncated toward zero.
	EXPECT_EQ(int(f32(wheelBefore) - 1.5f), ryMouseZ());

	send(mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, 17, -4, EMBSM_LEFT | EMBSM_MIDDLE));
	EXPECT_EQ(17, ryMouseX());
	EXPECT_EQ(-4, ryMouseY());
	EXPECT_EQ(1, ryMouseClick());
	send(mouseEvent(EMIE_RMOUSE_PRESSED_DOWN, 18, 5, EMBSM_LEFT | EMBSM_RIGHT));
	EXPECT_EQ(3, ryMouseClick());
	send(mouseEvent(EMIE_MOUSE_MOVED, 1, 2, EMBSM_RIGHT));
	EXPECT_EQ(2, ryMouseClick());
	send(mouseEvent(EMIE_MOUSE_MOVED, 1, 2, 0));
	EXPECT_EQ(0, ryMouseClick());
}

TEST_F(InputCommandsTest, JoystickSnapshotKeepsJoystickZeroOnly)
{
	SEvent stick;
	std::memset(&stick, 0, sizeof(stick));
	stick.EventType = EET_JOYSTICK_INPUT_EVENT;
	stick.JoystickEvent.Joystick = 0;
	stick.JoystickEvent.ButtonStates = 0x5;
	stick.JoystickEvent.Axis[0] = -2000;
	stick.JoystickEvent.POV = 27000;
	send(stick);
	stick.JoystickEvent.Joystick = 1;
	stick.JoystickEvent.ButtonStates = 0xFF;
	stick.JoystickEvent.Axis[0] = 3000;
	send(stick);
	const SEvent::SJoystickEvent snapshot = ryGetJoystickSnapshot();
	EXPECT_EQ(0x5u, snapshot.ButtonStates);
	EXPECT_EQ(-2000, snapshot.Axis[0]);
	EXPECT_EQ(27000, snapshot.POV);
}

TEST(InputCommands, CursorAlongAWindowAxis)
{
	const struct
	{
		int global, start, extent, expected;
	} cases[] = {
		{ 90, 100, 64, -1 },  // left of or above the window
		{ 99, 100, 64, -1 },
		{ 100, 100, 64, 0 },  // its first column
		{ 163, 100, 64, 63 }, // its last
		{ 164, 100, 64, 65 }, // the column past it: width + 1
		{ 500, 100, 64, 65 },
		{ -5, -20, 10, 10 + 1 },
		{ -15, -20, 10, 5 },
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.expected, ryMouseAxisInWindow(c.global, c.start, c.extent)) << c.global << " in " << c.start;
}

TEST(LayoutWindow, TitleTest)
{
	const std::string padding(70, '-');
	const struct
	{
		const char* title;
		bool layout;
	} cases[] = {
		{ "LightWave 3D 2020 - NewTek - Layout", true },
		{ "Layout NewTek LightWave", true },               // any order
		{ "LightWave 3D - NewTek - Modeler", false },       // not Layout
		{ "LightWave Layout", false },                      // no NewTek
		{ "NewTek Layout", false },                         // no LightWave
		{ "C:\\NewTek\\bin\\LightWave Layout.exe", false }, // a file manager showing the program
		{ "lightwave newtek layout", false },               // the words as written
		{ "", false },
		{ nullptr, false },
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.layout, ryIsLayoutWindowTitle(c.title)) << (c.title ? c.title : "(null)");

	// Only the first 80 characters are read.
	const std::string late = "LightWave NewTek " + padding + "Layout";
	ASSERT_GT(late.size(), 80u);
	EXPECT_FALSE(ryIsLayoutWindowTitle(late.c_str()));
	const std::string within = "LightWave NewTek Layout" + padding;
	EXPECT_TRUE(ryIsLayoutWindowTitle(within.c_str()));
	const std::string exeLate = "LightWave NewTek Layout" + padding + ".exe";
	EXPECT_TRUE(ryIsLayoutWindowTitle(exeLate.c_str())) << "an .exe past the 80 characters is not seen";
}
