// Joystick 0 through SDL's virtual joysticks: axes, buttons and the hat become the engine
// library's joystick events and the engine's input state; a second joystick is ignored.
#include "RdInputTranslator.h"
#include "RdJoystickInput.h"
#include "InputTestSupport.h"
#include "RyEventReceiver.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <vector>

using namespace irr;

namespace
{
class JoystickTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI, "0");
		ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS)) << SDL_GetError();
		if (SDL_NumJoysticks() != 0)
			GTEST_SKIP() << "a real joystick is attached; the virtual ones would not be joystick 0";
		// Joystick 0 has more axes and buttons than the engine's record; joystick 1 is small.
		ASSERT_EQ(0, SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 20, 40, 2)) << SDL_GetError();
		ASSERT_EQ(1, SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 2, 1)) << SDL_GetError();
		first = SDL_JoystickOpen(0);
		second = SDL_JoystickOpen(1);
		ASSERT_NE(nullptr, first);
		ASSERT_NE(nullptr, second);
	}
	void TearDown() override
	{
		if (first)
			SDL_JoystickClose(first);
		if (second)
			SDL_JoystickClose(second);
		SDL_JoystickDetachVirtual(1);
		SDL_JoystickDetachVirtual(0);
		SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_EVENTS);
	}

	//! Lets SDL turn the virtual joysticks' changes into events and translates them all.
	void pump()
	{
		SDL_JoystickUpdate();
		SDL_Event e;
		while (SDL_PollEvent(&e))
			translator.onMessage(e);
	}

	SDL_Joystick* first = nullptr;
	SDL_Joystick* second = nullptr;
	CRecordingReceiver receiver;
	RdInputTranslator translator{&receiver};
};
} // namespace

TEST(JoystickHat, PovAnglesClockwiseFromUp)
{
	const struct
	{
		Uint8 hat;
		u16 pov;
	} cases[] = {
		{SDL_HAT_CENTERED, 65535}, {SDL_HAT_UP, 0},         {SDL_HAT_RIGHTUP, 4500},
		{SDL_HAT_RIGHT, 9000},     {SDL_HAT_RIGHTDOWN, 13500}, {SDL_HAT_DOWN, 18000},
		{SDL_HAT_LEFTDOWN, 22500}, {SDL_HAT_LEFT, 27000},   {SDL_HAT_LEFTUP, 31500},
	};
	for (const auto& c : cases)
		EXPECT_EQ(c.pov, rdPovOfHat(c.hat)) << int(c.hat);
}

TEST_F(JoystickTest, JoystickZeroBecomesEventsAndInputState)
{
	// Nothing arrives before the joysticks are activated.
	SDL_JoystickSetVirtualAxis(first, 0, 1000);
	pump();
	EXPECT_TRUE(receiver.events.empty());

	core::array<SJoystickInfo> infos;
	ASSERT_TRUE(translator.activateJoysticks(infos));
	ASSERT_EQ(2u, infos.size());
	EXPECT_EQ(0, infos[0].Joystick);
	EXPECT_EQ(20u, infos[0].Axes);
	EXPECT_EQ(40u, infos[0].Buttons);
	EXPECT_EQ(SJoystickInfo::POV_HAT_PRESENT, infos[0].PovHat);
	EXPECT_EQ(1, infos[1].Joystick);
	// The state already holds what joystick 0 showed at activation.
	EXPECT_EQ(1000, translator.getJoystick().getState().Axis[0]);

	SDL_JoystickSetVirtualAxis(first, 1, -32768);
	SDL_JoystickSetVirtualAxis(first, 17, 32767);
	SDL_JoystickSetVirtualAxis(first, 19, 555); // beyond the record's 18 axes: no change
	SDL_JoystickSetVirtualButton(first, 0, SDL_PRESSED);
	SDL_JoystickSetVirtualButton(first, 31, SDL_PRESSED);
	SDL_JoystickSetVirtualButton(first, 35, SDL_PRESSED); // beyond 32 buttons
	SDL_JoystickSetVirtualHat(first, 0, SDL_HAT_LEFT);
	SDL_JoystickSetVirtualHat(first, 1, SDL_HAT_UP); // a second hat has no place in the record
	pump();

	ASSERT_FALSE(receiver.events.empty());
	for (const SEvent& e : receiver.events)
	{
		EXPECT_EQ(EET_JOYSTICK_INPUT_EVENT, e.EventType);
		EXPECT_EQ(0, e.JoystickEvent.Joystick);
	}
	const SEvent::SJoystickEvent& last = receiver.events.back().JoystickEvent;
	EXPECT_EQ(1000, last.Axis[0]);
	EXPECT_EQ(-32768, last.Axis[1]);
	EXPECT_EQ(32767, last.Axis[17]);
	EXPECT_EQ((1u << 0) | (1u << 31), last.ButtonStates);
	EXPECT_EQ(27000, last.POV);

	// The engine's input state keeps joystick 0's last event.
	EXPECT_EQ(-32768, receiver.state.joystick.Axis[1]);
	EXPECT_EQ(32767, receiver.state.joystick.Axis[17]);
	EXPECT_EQ((1u << 0) | (1u << 31), receiver.state.joystick.ButtonStates);
	EXPECT_EQ(27000, receiver.state.joystick.POV);

	SDL_JoystickSetVirtualButton(first, 0, SDL_RELEASED);
	SDL_JoystickSetVirtualHat(first, 0, SDL_HAT_CENTERED);
	pump();
	EXPECT_EQ(1u << 31, receiver.state.joystick.ButtonStates);
	EXPECT_EQ(65535, receiver.state.joystick.POV);
}

TEST_F(JoystickTest, OtherJoysticksAreIgnored)
{
	core::array<SJoystickInfo> infos;
	ASSERT_TRUE(translator.activateJoysticks(infos));
	pump();
	receiver.events.clear();

	SDL_JoystickSetVirtualAxis(second, 0, 12345);
	SDL_JoystickSetVirtualButton(second, 1, SDL_PRESSED);
	SDL_JoystickSetVirtualHat(second, 0, SDL_HAT_DOWN);
	pump();
	EXPECT_TRUE(receiver.events.empty());
	EXPECT_EQ(0, receiver.state.joystick.Axis[0]);
	EXPECT_EQ(0u, receiver.state.joystick.ButtonStates);
}
