// The process's event receiver: what it keeps of keys, mouse, wheel, joystick 0 and the
// outside frame, the sticky Escape, the chain, and silence before the engine runs.
#include "MyEventReceiver.h"
#include "RyEngineContext.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace irr;

namespace
{
// Builds a key event on a zeroed SEvent, so every field the test does not set is zero.
SEvent keyEvent(u32 key, bool down, bool shift = false)
{
	SEvent e;
	std::memset(&e, 0, sizeof(e));
	e.EventType = EET_KEY_INPUT_EVENT;
	// stored as its 32 bits: codes beyond the enum's values are what some of the tests send
	std::memcpy(&e.KeyInput.Key, &key, sizeof(key));
	e.KeyInput.PressedDown = down;
	e.KeyInput.Shift = shift;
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

SEvent userEvent(size_t first, size_t second)
{
	SEvent e;
	std::memset(&e, 0, sizeof(e));
	e.EventType = EET_USER_EVENT;
	e.UserEvent.UserData1 = first;
	e.UserEvent.UserData2 = second;
	return e;
}

// Stands in for the chained receiver. It records each event type it is given and returns answer,
// which becomes the result of the outer OnEvent.
struct CChained : public IEventReceiver
{
	bool OnEvent(const SEvent& event) override
	{
		types.push_back(event.EventType);
		return answer;
	}
	std::vector<EEVENT_TYPE> types;
	bool answer = true;
};

// The receiver ignores events while the engine context's initialised flag is 0, so the fixture
// sets it for each test and clears it afterwards. The idle test asserts 0 and relies on that
// reset.
class EngineEventReceiverTest : public ::testing::Test
{
protected:
	void SetUp() override { ryGetEngineContext()->initialised = 1; }
	void TearDown() override { ryGetEngineContext()->initialised = 0; }
	MyEventReceiver receiver;
};
} // namespace

TEST(EngineEventReceiverIdle, IgnoresEventsBeforeTheEngineRuns)
{
	ASSERT_EQ(0, ryGetEngineContext()->initialised);
	MyEventReceiver receiver;
	CChained chained;
	receiver.chained = &chained;
	EXPECT_FALSE(receiver.OnEvent(keyEvent(KEY_ESCAPE, true)));
	EXPECT_FALSE(receiver.OnEvent(userEvent(RY_OUTSIDE_FRAME_MESSAGE, 5)));
	EXPECT_FALSE(receiver.OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, 1, 2, 0, 1.f)));
	EXPECT_EQ(0, receiver.getKeyState(KEY_ESCAPE));
	EXPECT_EQ(0, receiver.getEscapeEverPressed());
	EXPECT_EQ(0, receiver.outsideFrame);
	EXPECT_EQ(0.f, receiver.wheel);
	EXPECT_TRUE(chained.types.empty());
}

TEST_F(EngineEventReceiverTest, EscapeStaysPressedForGood)
{
	receiver.OnEvent(keyEvent(KEY_KEY_A, true));
	EXPECT_EQ(0, receiver.getEscapeEverPressed());
	receiver.OnEvent(keyEvent(KEY_ESCAPE, true));
	EXPECT_EQ(1, receiver.getKeyState(KEY_ESCAPE));
	EXPECT_EQ(1, receiver.getEscapeEverPressed());
	receiver.OnEvent(keyEvent(KEY_ESCAPE, false));
	// Releasing A with Shift held sets the KEY_SHIFT entry from the event's Shift flag, apart from
	// the key code itself.
	receiver.OnEvent(keyEvent(KEY_KEY_A, false, true));
	EXPECT_EQ(0, receiver.getKeyState(KEY_ESCAPE));
	EXPECT_EQ(1, receiver.getEscapeEverPressed());
	EXPECT_EQ(1, receiver.getKeyState(KEY_SHIFT));
	// Codes outside the table change nothing and read as 0.
	receiver.OnEvent(keyEvent(256 + KEY_KEY_B, true));
	EXPECT_EQ(0, receiver.getKeyState(KEY_KEY_B));
	EXPECT_EQ(0, receiver.getKeyState(256 + KEY_KEY_B));
	EXPECT_EQ(0, receiver.getKeyState(-1));
}

TEST_F(EngineEventReceiverTest, MouseWheelSumAndButtons)
{
	// Wheel deltas add up: 0.5 + 0.5 = 1.
	receiver.OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, 3, 4, 0, 0.5f));
	receiver.OnEvent(mouseEvent(EMIE_MOUSE_WHEEL, 3, 4, 0, 0.5f));
	EXPECT_EQ(1.f, receiver.wheel);
	receiver.OnEvent(mouseEvent(EMIE_RMOUSE_PRESSED_DOWN, 10, -2, EMBSM_RIGHT | EMBSM_MIDDLE, 7.f));
	EXPECT_EQ(1.f, receiver.wheel) << "only wheel events add to the sum";
	EXPECT_EQ(10, receiver.mouseX);
	EXPECT_EQ(-2, receiver.mouseY);
	EXPECT_EQ(0, receiver.leftButton);
	EXPECT_EQ(1, receiver.rightButton);
	// Button states come from each mouse event's whole mask, so a move with only the left bit set
	// clears the right button.
	receiver.OnEvent(mouseEvent(EMIE_MOUSE_MOVED, 11, 12, EMBSM_LEFT));
	EXPECT_EQ(1, receiver.leftButton);
	EXPECT_EQ(0, receiver.rightButton);
}

TEST_F(EngineEventReceiverTest, OutsideFrameAndJoystickZero)
{
	receiver.OnEvent(userEvent(RY_OUTSIDE_FRAME_MESSAGE, 1234));
	EXPECT_EQ(1234, receiver.outsideFrame);
	// A user event with another first value leaves the outside frame unchanged.
	receiver.OnEvent(userEvent(0x7001, 99));
	EXPECT_EQ(1234, receiver.outsideFrame);
	// The low 32 bits of the second value: a negative frame as sent.
	receiver.OnEvent(userEvent(RY_OUTSIDE_FRAME_MESSAGE, size_t(-7)));
	EXPECT_EQ(-7, receiver.outsideFrame);

	SEvent joystick;
	std::memset(&joystick, 0, sizeof(joystick));
	joystick.EventType = EET_JOYSTICK_INPUT_EVENT;
	// Only joystick 0 is kept. The event from joystick 1 changes nothing, while the next one from
	// joystick 0 copies the axes, the full 32-bit button mask and the POV.
	joystick.JoystickEvent.Joystick = 1;
	joystick.JoystickEvent.Axis[17] = 300;
	receiver.OnEvent(joystick);
	EXPECT_EQ(0, receiver.getJoystickState()->Axis[17]);
	joystick.JoystickEvent.Joystick = 0;
	joystick.JoystickEvent.ButtonStates = 0x80000001u;
	joystick.JoystickEvent.POV = 9000;
	receiver.OnEvent(joystick);
	EXPECT_EQ(300, receiver.getJoystickState()->Axis[17]);
	EXPECT_EQ(0x80000001u, receiver.getJoystickState()->ButtonStates);
	EXPECT_EQ(9000, receiver.getJoystickState()->POV);
}

TEST_F(EngineEventReceiverTest, EventsGoOnToTheChainedReceiver)
{
	// With nothing chained the receiver returns false. Once chained, it returns the chained
	// receiver's answer: true for the key and false for the user event.
	EXPECT_FALSE(receiver.OnEvent(keyEvent(KEY_KEY_A, true)));
	CChained chained;
	receiver.chained = &chained;
	EXPECT_TRUE(receiver.OnEvent(keyEvent(KEY_KEY_A, false)));
	chained.answer = false;
	EXPECT_FALSE(receiver.OnEvent(userEvent(1, 2)));
	ASSERT_EQ(2u, chained.types.size());
	EXPECT_EQ(EET_KEY_INPUT_EVENT, chained.types[0]);
	EXPECT_EQ(EET_USER_EVENT, chained.types[1]);
	// The state was kept before the event went on.
	EXPECT_EQ(0, receiver.getKeyState(KEY_KEY_A));

	// The process's receiver and its chain.
	rySetChainedReceiver(&chained);
	EXPECT_EQ(&chained, ryGetEventReceiver()->chained);
	rySetChainedReceiver(nullptr);
	EXPECT_EQ(nullptr, ryGetEventReceiver()->chained);
}
