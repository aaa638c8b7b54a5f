// The window controller's input translation: hand-made SDL events in, engine events and the
// engine's input state out. No window is needed.
#include "CIrrDeviceNull.h"
#include "MainVisualController.h"
#include "RdInputTranslator.h"
#include "InputTestSupport.h"
#include "RyEventReceiver.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <vector>

using namespace irr;

namespace
{
class InputTranslatorTest : public ::testing::Test
{
protected:
	// SDL's modifier state is process-wide; resetting it at both ends keeps one test's Shift or
	// Ctrl out of the next.
	void SetUp() override { SDL_SetModState(KMOD_NONE); }
	void TearDown() override { SDL_SetModState(KMOD_NONE); }

	CRecordingReceiver receiver;
	// Every translated event, and the input state it updates, lands in receiver.
	RdInputTranslator translator{&receiver};
};
} // namespace

TEST_F(InputTranslatorTest, MouseButtonsUseTheLibraryMasksAndCaptureWhileHeld)
{
	// Shift is held throughout, so every mouse event must report Shift and no Control.
	SDL_SetModState(KMOD_LSHIFT);
	struct SStep
	{
		bool down;
		Uint8 button;
		EMOUSE_INPUT_EVENT kind;
		u32 buttons;
		int clicks;
	};
	// Left, then right, then middle held: right is bit 2 and middle bit 4, unlike SDL's order.
	const SStep steps[] = {
		{true, SDL_BUTTON_LEFT, EMIE_LMOUSE_PRESSED_DOWN, 1, 1},
		{true, SDL_BUTTON_RIGHT, EMIE_RMOUSE_PRESSED_DOWN, 3, 2},
		{true, SDL_BUTTON_MIDDLE, EMIE_MMOUSE_PRESSED_DOWN, 7, 3},
		{false, SDL_BUTTON_RIGHT, EMIE_RMOUSE_LEFT_UP, 5, 2},
		{false, SDL_BUTTON_LEFT, EMIE_LMOUSE_LEFT_UP, 4, 1},
		{false, SDL_BUTTON_MIDDLE, EMIE_MMOUSE_LEFT_UP, 0, 0},
		// A stray button-up (pressed outside the window) does not drive the count below 0.
		{false, SDL_BUTTON_LEFT, EMIE_LMOUSE_LEFT_UP, 0, 0},
	};
	// X advances each step, so each event's X shows it came from its own SDL event and not an
	// earlier one.
	s32 x = 10;
	for (const SStep& step : steps)
	{
		SCOPED_TRACE(int(step.kind));
		// onMessage returns 0 when it posted an engine event; the cases that post nothing return
		// 1.
		EXPECT_EQ(0, translator.onMessage(mouseButtonEvent(step.down, step.button, x, -3)));
		ASSERT_FALSE(receiver.events.empty());
		const SEvent& out = receiver.events.back();
		ASSERT_EQ(EET_MOUSE_INPUT_EVENT, out.EventType);
		EXPECT_EQ(step.kind, out.MouseInput.Event);
		// Releasing right takes bit 2 off 7 to give 5; left then leaves 4, and middle leaves 0.
		EXPECT_EQ(step.buttons, out.MouseInput.ButtonStates);
		EXPECT_EQ(x, out.MouseInput.X);
		EXPECT_EQ(-3, out.MouseInput.Y);
		EXPECT_EQ(0.f, out.MouseInput.Wheel);
		EXPECT_TRUE(out.MouseInput.Shift);
		EXPECT_FALSE(out.MouseInput.Control);
		// The click count is the number of buttons held: 1, 2, 3 on the presses, then 2, 1, 0 as
		// they come up, and the stray release leaves it at 0.
		EXPECT_EQ(step.clicks, translator.getClickCount());
		EXPECT_EQ(step.buttons, receiver.state.mouseButtons);
		EXPECT_EQ(u32(step.kind), receiver.state.mouseEvent);
		EXPECT_EQ(x, receiver.state.mouseX);
		EXPECT_TRUE(receiver.state.mouseShift);
		++x;
	}
	// One event per step, the stray release included.
	EXPECT_EQ(sizeof(steps) / sizeof(steps[0]), receiver.events.size());

	// The extra buttons make no event of their own but show in the states of the next one.
	EXPECT_EQ(1, translator.onMessage(mouseButtonEvent(true, SDL_BUTTON_X1, 0, 0)));
	EXPECT_EQ(sizeof(steps) / sizeof(steps[0]), receiver.events.size());
	translator.onMessage(mouseButtonEvent(true, SDL_BUTTON_LEFT, 0, 0));
	EXPECT_EQ(u32(EMBSM_LEFT | EMBSM_EXTRA1), receiver.events.back().MouseInput.ButtonStates);
	// The count was 0 after the steps and the left press makes it 1, so X1 is not counted as a
	// held button.
	EXPECT_EQ(1, translator.getClickCount());
}

TEST_F(InputTranslatorTest, MoveAndWheel)
{
	// Right Ctrl: the mouse event's Control flag must follow it.
	SDL_SetModState(KMOD_RCTRL);
	SDL_Event move;
	SDL_zero(move);
	move.type = SDL_MOUSEMOTION;
	move.motion.x = 320;
	move.motion.y = 200;
	// SDL's held-button mask on the motion event becomes the engine's masks, in the engine's bit
	// order.
	move.motion.state = SDL_BUTTON_RMASK | SDL_BUTTON_MMASK | SDL_BUTTON_X2MASK;
	EXPECT_EQ(0, translator.onMessage(move));
	ASSERT_EQ(1u, receiver.events.size());
	EXPECT_EQ(EMIE_MOUSE_MOVED, receiver.events[0].MouseInput.Event);
	EXPECT_EQ(u32(EMBSM_RIGHT | EMBSM_MIDDLE | EMBSM_EXTRA2), receiver.events[0].MouseInput.ButtonStates);
	EXPECT_TRUE(receiver.events[0].MouseInput.Control);
	// The input state keeps the last position.
	EXPECT_EQ(320, receiver.state.mouseX);
	EXPECT_EQ(200, receiver.state.mouseY);

	struct SWheel
	{
		Sint32 y;
		Uint32 direction;
		f32 expected;
	};
	// FLIPPED negates the notches, so y = 2 gives -2; NORMAL passes 1 and -3 through unchanged.
	const SWheel wheels[] = {{1, SDL_MOUSEWHEEL_NORMAL, 1.f}, {-3, SDL_MOUSEWHEEL_NORMAL, -3.f},
	                         {2, SDL_MOUSEWHEEL_FLIPPED, -2.f}};
	for (const SWheel& w : wheels)
	{
		SDL_Event wheel;
		SDL_zero(wheel);
		wheel.type = SDL_MOUSEWHEEL;
		wheel.wheel.y = w.y;
		wheel.wheel.preciseY = float(w.y) * 0.5f; // must not be used: whole notches only
		wheel.wheel.direction = w.direction;
		// The wheel event's X and Y come from these fields.
		wheel.wheel.mouseX = 17;
		wheel.wheel.mouseY = 41;
		EXPECT_EQ(0, translator.onMessage(wheel));
		const SEvent& out = receiver.events.back();
		EXPECT_EQ(EMIE_MOUSE_WHEEL, out.MouseInput.Event);
		EXPECT_EQ(w.expected, out.MouseInput.Wheel);
		EXPECT_EQ(17, out.MouseInput.X);
		EXPECT_EQ(41, out.MouseInput.Y);
		// The buttons held by the last move are still held.
		EXPECT_EQ(u32(EMBSM_RIGHT | EMBSM_MIDDLE | EMBSM_EXTRA2), out.MouseInput.ButtonStates);
		EXPECT_EQ(w.expected, receiver.state.mouseWheel);
		EXPECT_EQ(u32(EMIE_MOUSE_WHEEL), receiver.state.mouseEvent);
	}
}

TEST_F(InputTranslatorTest, KeyTable)
{
	const struct
	{
		SDL_Scancode scancode;
		EKEY_CODE key;
	} cases[] = {
		{SDL_SCANCODE_A, KEY_KEY_A},         {SDL_SCANCODE_Z, KEY_KEY_Z},
		{SDL_SCANCODE_1, KEY_KEY_1},         {SDL_SCANCODE_9, KEY_KEY_9},
		{SDL_SCANCODE_0, KEY_KEY_0},         {SDL_SCANCODE_F1, KEY_F1},
		{SDL_SCANCODE_F12, KEY_F12},         {SDL_SCANCODE_F13, KEY_F13},
		{SDL_SCANCODE_F24, KEY_F24},         {SDL_SCANCODE_KP_1, KEY_NUMPAD1},
		{SDL_SCANCODE_KP_9, KEY_NUMPAD9},    {SDL_SCANCODE_KP_0, KEY_NUMPAD0},
		{SDL_SCANCODE_ESCAPE, KEY_ESCAPE},   {SDL_SCANCODE_RETURN, KEY_RETURN},
		{SDL_SCANCODE_SPACE, KEY_SPACE},     {SDL_SCANCODE_LEFT, KEY_LEFT},
		{SDL_SCANCODE_PAGEDOWN, KEY_NEXT},   {SDL_SCANCODE_MINUS, KEY_MINUS},
		{SDL_SCANCODE_EQUALS, KEY_PLUS},     {SDL_SCANCODE_KP_MINUS, KEY_SUBTRACT},
		{SDL_SCANCODE_LSHIFT, KEY_LSHIFT},   {SDL_SCANCODE_RSHIFT, KEY_RSHIFT},
		{SDL_SCANCODE_LCTRL, KEY_LCONTROL},  {SDL_SCANCODE_RCTRL, KEY_RCONTROL},
		{SDL_SCANCODE_RALT, KEY_RMENU},      {SDL_SCANCODE_UNKNOWN, KEY_KEY_CODES_COUNT},
	};
	// Each scancode maps to one engine key; PAGEDOWN gives KEY_NEXT, EQUALS gives KEY_PLUS, and
	// UNKNOWN gives KEY_KEY_CODES_COUNT.
	for (const auto& c : cases)
		EXPECT_EQ(c.key, rdKeyCodeOfScancode(c.scancode)) << SDL_GetScancodeName(c.scancode);
}

TEST_F(InputTranslatorTest, KeysCarryModifiersAndTypedCharacters)
{
	struct SCase
	{
		SDL_Scancode scancode;
		Uint16 mod;
		EKEY_CODE key;
		bool shift;
		bool control;
		wchar_t typed;
	};
	// Shift is set only by a Shift key, so Caps Lock gives 'A' with Shift false; Ctrl+C types
	// character 3, Escape 27, and keys with nothing to type give 0.
	const SCase cases[] = {
		{SDL_SCANCODE_A, KMOD_NONE, KEY_KEY_A, false, false, L'a'},
		{SDL_SCANCODE_A, KMOD_LSHIFT, KEY_KEY_A, true, false, L'A'},
		{SDL_SCANCODE_A, KMOD_CAPS, KEY_KEY_A, false, false, L'A'},
		{SDL_SCANCODE_C, KMOD_LCTRL, KEY_KEY_C, false, true, wchar_t(3)},
		{SDL_SCANCODE_5, KMOD_NONE, KEY_KEY_5, false, false, L'5'},
		{SDL_SCANCODE_SPACE, KMOD_NONE, KEY_SPACE, false, false, L' '},
		{SDL_SCANCODE_ESCAPE, KMOD_NONE, KEY_ESCAPE, false, false, wchar_t(27)},
		{SDL_SCANCODE_RCTRL, KMOD_RCTRL, KEY_RCONTROL, false, true, 0},
		{SDL_SCANCODE_LCTRL, KMOD_LCTRL, KEY_LCONTROL, false, true, 0},
		{SDL_SCANCODE_LEFT, KMOD_RSHIFT, KEY_LEFT, true, false, 0},
		// AltGr with a key: no Control, whatever the layout reports besides.
		{SDL_SCANCODE_Q, KMOD_RALT | KMOD_LCTRL, KEY_KEY_Q, false, false, 0},
		{SDL_SCANCODE_E, KMOD_MODE, KEY_KEY_E, false, false, 0},
		{SDL_SCANCODE_RALT, KMOD_RALT, KEY_RMENU, false, false, 0},
	};
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
		// Press and release must carry the same key, modifiers and character.
		for (bool down : {true, false})
		{
			receiver.events.clear();
			EXPECT_EQ(0, translator.onMessage(keyEvent(down, c.scancode, c.mod)));
			ASSERT_EQ(1u, receiver.events.size());
			const SEvent& out = receiver.events[0];
			ASSERT_EQ(EET_KEY_INPUT_EVENT, out.EventType);
			EXPECT_EQ(c.key, out.KeyInput.Key);
			EXPECT_EQ(down, out.KeyInput.PressedDown);
			EXPECT_EQ(c.shift, out.KeyInput.Shift);
			EXPECT_EQ(c.control, out.KeyInput.Control);
			EXPECT_EQ(c.typed, out.KeyInput.Char);
			// The key's entry is 1 while down and 0 after release; KEY_SHIFT follows the Shift
			// flag, so it stays 0 for Caps Lock.
			EXPECT_EQ(down ? 1 : 0, receiver.state.keys[c.key]);
			EXPECT_EQ(c.shift ? 1 : 0, receiver.state.keys[KEY_SHIFT]);
		}
	}
}

// The layout decides: the character comes from the text event SDL queues behind the press, the
// key code from the layout's symbol for the key. Each row is a press as a layout sends it.
TEST_F(InputTranslatorTest, TypedCharacterAndKeyCodeFollowTheLayout)
{
	struct SCase
	{
		const char* what;
		SDL_Scancode scancode;
		SDL_Keycode symbol;
		Uint16 mod;
		const char* text; //!< the text event behind the press, null for none
		EKEY_CODE key;
		bool control;
		wchar_t typed;
	};
	const SCase cases[] = {
		{"Shift+1", SDL_SCANCODE_1, SDLK_1, KMOD_LSHIFT, "!", KEY_KEY_1, false, L'!'},
		{"Shift+slash", SDL_SCANCODE_SLASH, SDLK_SLASH, KMOD_RSHIFT, "?", KEY_OEM_2, false, L'?'},
		{"AltGr+Q on a German layout", SDL_SCANCODE_Q, SDLK_q, KMOD_RALT | KMOD_LCTRL, "@", KEY_KEY_Q, false, L'@'},
		{"AltGr+E", SDL_SCANCODE_E, SDLK_e, KMOD_MODE, "\xe2\x82\xac", KEY_KEY_E, false, wchar_t(0x20AC)},
		{"A of a French layout, where US has Q", SDL_SCANCODE_Q, SDLK_a, KMOD_NONE, "a", KEY_KEY_A, false, L'a'},
		{"Z of a German layout, where US has Y", SDL_SCANCODE_Y, SDLK_z, KMOD_LSHIFT, "Z", KEY_KEY_Z, false, L'Z'},
		{"comma of a French layout, where US has M", SDL_SCANCODE_M, SDLK_COMMA, KMOD_NONE, ",", KEY_COMMA, false, L','},
		{"first digit key of a French layout", SDL_SCANCODE_1, SDLK_AMPERSAND, KMOD_NONE, "&", KEY_KEY_1, false, L'&'},
		{"o umlaut of a German layout", SDL_SCANCODE_SEMICOLON, SDL_Keycode(0xF6), KMOD_NONE, "\xc3\xb6", KEY_OEM_1, false, wchar_t(0xF6)},
		// No text behind the press: control characters and the like as the key tells them.
		{"Ctrl+C", SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, nullptr, KEY_KEY_C, true, wchar_t(3)},
		{"Left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, nullptr, KEY_LEFT, false, 0},
	};
	// The event queue is needed because the translator reads the text event queued behind a press,
	// so these rows go through SDL_PushEvent and SDL_PollEvent and not straight to onMessage.
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
	// Leftovers from an earlier test would be read as text behind the first press.
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	for (const SCase& c : cases)
	{
		SCOPED_TRACE(c.what);
		SDL_Event press = keyEvent(true, c.scancode, c.mod);
		// The layout's symbol, which decides the key code where it differs from the scancode's
		// key.
		press.key.keysym.sym = c.symbol;
		// The release is the press with its type and state changed, so it keeps the symbol and
		// modifiers.
		SDL_Event release = press;
		release.type = SDL_KEYUP;
		release.key.state = SDL_RELEASED;
		ASSERT_EQ(1, SDL_PushEvent(&press));
		if (c.text)
		{
			SDL_Event text;
			SDL_zero(text);
			text.type = SDL_TEXTINPUT;
			std::snprintf(text.text.text, sizeof(text.text.text), "%s", c.text);
			ASSERT_EQ(1, SDL_PushEvent(&text));
		}
		ASSERT_EQ(1, SDL_PushEvent(&release));
		// A press that follows must keep its own text.
		SDL_Event next = keyEvent(true, SDL_SCANCODE_B);
		ASSERT_EQ(1, SDL_PushEvent(&next));
		SDL_Event text;
		SDL_zero(text);
		text.type = SDL_TEXTINPUT;
		text.text.text[0] = 'b';
		ASSERT_EQ(1, SDL_PushEvent(&text));

		receiver.events.clear();
		SDL_Event e;
		while (SDL_PollEvent(&e))
			translator.onMessage(e);
		ASSERT_EQ(3u, receiver.events.size()) << "the text events make no events of their own";
		for (int i = 0; i < 2; ++i)
		{
			const SEvent::SKeyInput& key = receiver.events[i].KeyInput;
			EXPECT_EQ(c.key, key.Key);
			// The release carries the same character as its press, though no text follows it.
			EXPECT_EQ(i == 0, key.PressedDown);
			EXPECT_EQ(c.control, key.Control);
			EXPECT_EQ(c.typed, key.Char) << (i == 0 ? "press" : "release");
		}
		EXPECT_EQ(KEY_KEY_B, receiver.events[2].KeyInput.Key);
		EXPECT_EQ(L'b', receiver.events[2].KeyInput.Char);
		// Released so B is not left held in the input state for the next row.
		translator.onMessage(keyEvent(false, SDL_SCANCODE_B));
	}
	SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(InputTranslatorTest, SystemKeysAndOtherEventsMakeNoEvent)
{
	SDL_Event text;
	SDL_zero(text);
	text.type = SDL_TEXTINPUT;
	text.text.text[0] = 'x';
	SDL_Event quit;
	SDL_zero(quit);
	quit.type = SDL_QUIT;
	// Each of these must return 1 and post nothing: left-Alt combinations, left Alt itself, F10,
	// keys with no engine code, a text event and a quit.
	const SDL_Event ignored[] = {
		keyEvent(true, SDL_SCANCODE_A, KMOD_LALT),  // the system menu's accelerators
		keyEvent(false, SDL_SCANCODE_A, KMOD_LALT),
		keyEvent(true, SDL_SCANCODE_LALT, KMOD_LALT),
		keyEvent(true, SDL_SCANCODE_F10),
		keyEvent(true, SDL_SCANCODE_UNKNOWN),
		keyEvent(true, SDL_SCANCODE_AUDIONEXT),
		text,
		quit,
	};
	for (const SDL_Event& e : ignored)
		EXPECT_EQ(1, translator.onMessage(e)) << e.type;
	EXPECT_TRUE(receiver.events.empty());
	// No key entry was touched either.
	for (u8 key : receiver.state.keys)
		EXPECT_EQ(0, key);
}

TEST_F(InputTranslatorTest, EscapeStaysHeldUntilReleased)
{
	translator.onMessage(keyEvent(true, SDL_SCANCODE_ESCAPE));
	// Other keys and the mouse do not touch Escape's entry.
	translator.onMessage(keyEvent(true, SDL_SCANCODE_A));
	translator.onMessage(keyEvent(false, SDL_SCANCODE_A));
	translator.onMessage(mouseButtonEvent(true, SDL_BUTTON_LEFT, 1, 1));
	// Escape stays at 1 through the other key and the mouse press, while A went back to 0 on its
	// release.
	EXPECT_EQ(1, receiver.state.keys[KEY_ESCAPE]);
	EXPECT_EQ(0, receiver.state.keys[KEY_KEY_A]);
	translator.onMessage(keyEvent(false, SDL_SCANCODE_ESCAPE));
	EXPECT_EQ(0, receiver.state.keys[KEY_ESCAPE]);
}

TEST_F(InputTranslatorTest, OutsideFrameMessageBecomesUserEvent)
{
	ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
	SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	// 0, a middle value and SIZE_MAX, so the whole width of size_t must survive the trip through
	// the SDL event.
	const size_t frames[] = {0, 1234, SIZE_MAX};
	for (size_t frame : frames)
		ASSERT_TRUE(rdPostUserMessage(RD_USER_MESSAGE_FRAME, frame));
	// Any pair passes through unchanged, full width.
	ASSERT_TRUE(rdPostUserMessage(SIZE_MAX - 1, 7));

	SDL_Event e;
	while (SDL_PollEvent(&e))
		EXPECT_EQ(0, translator.onMessage(e));
	SDL_QuitSubSystem(SDL_INIT_EVENTS);

	// Four events, in the order they were posted.
	ASSERT_EQ(4u, receiver.events.size());
	for (size_t i = 0; i < 3; ++i)
	{
		ASSERT_EQ(EET_USER_EVENT, receiver.events[i].EventType);
		EXPECT_EQ(RD_USER_MESSAGE_FRAME, receiver.events[i].UserEvent.UserData1);
		EXPECT_EQ(frames[i], receiver.events[i].UserEvent.UserData2);
	}
	EXPECT_EQ(SIZE_MAX - 1, receiver.events[3].UserEvent.UserData1);
	EXPECT_EQ(7u, receiver.events[3].UserEvent.UserData2);
	// The input state keeps nothing of user events.
	EXPECT_EQ(0u, receiver.state.mouseEvent);
}

// The device's controller posts through the device, whose user receiver sees the events.
TEST(MainVisualControllerTest, PostsThroughTheDeviceToItsReceiver)
{
	// A null device with no window; the recorder is set as its user receiver.
	CIrrDeviceNull* device = createDeviceNull(SIrrlichtCreationParameters());
	ASSERT_NE(nullptr, device);
	CRecordingReceiver receiver;
	device->setEventReceiver(&receiver);

	MainVisualController controller(device);
	EXPECT_TRUE(controller.isEnabled());
	// Disabling and then enabling again leaves the controller able to pass events on.
	controller.disable();
	EXPECT_FALSE(controller.isEnabled());
	controller.enable();
	EXPECT_EQ(0, controller.onDeviceCreated());

	SDL_Event user;
	SDL_zero(user);
	// Built by hand in the form rdPostUserMessage posts, with the numbers carried in the pointer
	// fields.
	user.type = RD_USER_MESSAGE_EVENT;
	user.user.data1 = reinterpret_cast<void*>(RD_USER_MESSAGE_FRAME);
	user.user.data2 = reinterpret_cast<void*>(size_t(42));
	EXPECT_EQ(0, controller.onMessage(user));
	EXPECT_EQ(0, controller.onMessage(keyEvent(true, SDL_SCANCODE_ESCAPE)));
	SDL_Event text;
	SDL_zero(text);
	text.type = SDL_TEXTINPUT;
	// A text event with no key before it posts nothing and returns 1.
	EXPECT_EQ(1, controller.onMessage(text));

	ASSERT_EQ(2u, receiver.events.size());
	EXPECT_EQ(EET_USER_EVENT, receiver.events[0].EventType);
	EXPECT_EQ(42u, receiver.events[0].UserEvent.UserData2);
	// The key state comes through the device's event path as well.
	EXPECT_EQ(1, receiver.state.keys[KEY_ESCAPE]);

	// Detached first, because the recorder is a local the device must not point to once it goes.
	device->setEventReceiver(nullptr);
	device->drop();
}
