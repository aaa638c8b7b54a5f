#include "RdInputTranslator.h"

#include "RyLog.h"

#include <SDL2/SDL.h>

using namespace irr;

namespace
{
struct SKeyPair
{
	SDL_Scancode scancode;
	EKEY_CODE key;
};

// The keys outside the letter, digit, function-key and keypad-digit runs, which follow their
// own ranges below.
const SKeyPair KeyTable[] = {
	{SDL_SCANCODE_RETURN, KEY_RETURN},       {SDL_SCANCODE_ESCAPE, KEY_ESCAPE},
	{SDL_SCANCODE_BACKSPACE, KEY_BACK},      {SDL_SCANCODE_TAB, KEY_TAB},
	{SDL_SCANCODE_SPACE, KEY_SPACE},         {SDL_SCANCODE_MINUS, KEY_MINUS},
	{SDL_SCANCODE_EQUALS, KEY_PLUS},         {SDL_SCANCODE_LEFTBRACKET, KEY_OEM_4},
	{SDL_SCANCODE_RIGHTBRACKET, KEY_OEM_6},  {SDL_SCANCODE_BACKSLASH, KEY_OEM_5},
	{SDL_SCANCODE_NONUSHASH, KEY_OEM_5},     {SDL_SCANCODE_SEMICOLON, KEY_OEM_1},
	{SDL_SCANCODE_APOSTROPHE, KEY_OEM_7},    {SDL_SCANCODE_GRAVE, KEY_OEM_3},
	{SDL_SCANCODE_COMMA, KEY_COMMA},         {SDL_SCANCODE_PERIOD, KEY_PERIOD},
	{SDL_SCANCODE_SLASH, KEY_OEM_2},         {SDL_SCANCODE_NONUSBACKSLASH, KEY_OEM_102},
	{SDL_SCANCODE_CAPSLOCK, KEY_CAPITAL},    {SDL_SCANCODE_PRINTSCREEN, KEY_SNAPSHOT},
	{SDL_SCANCODE_SCROLLLOCK, KEY_SCROLL},   {SDL_SCANCODE_PAUSE, KEY_PAUSE},
	{SDL_SCANCODE_INSERT, KEY_INSERT},       {SDL_SCANCODE_HOME, KEY_HOME},
	{SDL_SCANCODE_PAGEUP, KEY_PRIOR},        {SDL_SCANCODE_DELETE, KEY_DELETE},
	{SDL_SCANCODE_END, KEY_END},             {SDL_SCANCODE_PAGEDOWN, KEY_NEXT},
	{SDL_SCANCODE_RIGHT, KEY_RIGHT},         {SDL_SCANCODE_LEFT, KEY_LEFT},
	{SDL_SCANCODE_DOWN, KEY_DOWN},           {SDL_SCANCODE_UP, KEY_UP},
	{SDL_SCANCODE_NUMLOCKCLEAR, KEY_NUMLOCK}, {SDL_SCANCODE_KP_DIVIDE, KEY_DIVIDE},
	{SDL_SCANCODE_KP_MULTIPLY, KEY_MULTIPLY}, {SDL_SCANCODE_KP_MINUS, KEY_SUBTRACT},
	{SDL_SCANCODE_KP_PLUS, KEY_ADD},         {SDL_SCANCODE_KP_ENTER, KEY_RETURN},
	{SDL_SCANCODE_KP_PERIOD, KEY_DECIMAL},   {SDL_SCANCODE_KP_COMMA, KEY_SEPARATOR},
	{SDL_SCANCODE_APPLICATION, KEY_APPS},    {SDL_SCANCODE_MENU, KEY_APPS},
	{SDL_SCANCODE_HELP, KEY_HELP},           {SDL_SCANCODE_SELECT, KEY_SELECT},
	{SDL_SCANCODE_EXECUTE, KEY_EXECUT},      {SDL_SCANCODE_SLEEP, KEY_SLEEP},
	{SDL_SCANCODE_CLEAR, KEY_CLEAR},         {SDL_SCANCODE_LCTRL, KEY_LCONTROL},
	{SDL_SCANCODE_LSHIFT, KEY_LSHIFT},       {SDL_SCANCODE_LALT, KEY_LMENU},
	{SDL_SCANCODE_LGUI, KEY_LWIN},           {SDL_SCANCODE_RCTRL, KEY_RCONTROL},
	{SDL_SCANCODE_RSHIFT, KEY_RSHIFT},       {SDL_SCANCODE_RALT, KEY_RMENU},
	{SDL_SCANCODE_RGUI, KEY_RWIN},
};

u32 buttonBitOfSdl(Uint8 button)
{
	// SDL numbers middle before right; the engine library's masks put right first.
	switch (button)
	{
	case SDL_BUTTON_LEFT: return EMBSM_LEFT;
	case SDL_BUTTON_RIGHT: return EMBSM_RIGHT;
	case SDL_BUTTON_MIDDLE: return EMBSM_MIDDLE;
	case SDL_BUTTON_X1: return EMBSM_EXTRA1;
	case SDL_BUTTON_X2: return EMBSM_EXTRA2;
	default: return 0;
	}
}

u32 buttonBitsOfSdlMask(Uint32 mask)
{
	u32 bits = 0;
	for (Uint8 button = SDL_BUTTON_LEFT; button <= SDL_BUTTON_X2; ++button)
		if (mask & SDL_BUTTON(button))
			bits |= buttonBitOfSdl(button);
	return bits;
}

// The character a key types on a plain layout, as far as the key alone tells it, for presses
// that SDL sends no text for (control characters, Return, Escape) and for queues fed without
// text events.
wchar_t charOfKey(const SDL_Keysym& keysym, bool shift, bool control)
{
	const SDL_Keycode sym = keysym.sym;
	if (sym >= SDLK_a && sym <= SDLK_z)
	{
		if (control)
			return wchar_t(sym - SDLK_a + 1);
		const bool upper = shift != ((keysym.mod & KMOD_CAPS) != 0);
		return wchar_t(upper ? sym - SDLK_a + 'A' : sym);
	}
	if (control)
		return 0;
	if (sym == SDLK_RETURN || sym == SDLK_ESCAPE || sym == SDLK_BACKSPACE || sym == SDLK_TAB)
		return wchar_t(sym);
	if (sym >= SDLK_KP_1 && sym <= SDLK_KP_0 && (keysym.mod & KMOD_NUM))
		return sym == SDLK_KP_0 ? L'0' : wchar_t('1' + (sym - SDLK_KP_1));
	if (!shift && sym >= 0x20 && sym < 0x7F)
		return wchar_t(sym);
	return 0;
}

// The first character of UTF-8 text, 0 when there is none or it is malformed.
wchar_t firstCharacterOf(const char* text)
{
	const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
	u32 c = p[0];
	int more = 0;
	if (c < 0x80)
		return wchar_t(c);
	if ((c & 0xE0) == 0xC0)
		c &= 0x1F, more = 1;
	else if ((c & 0xF0) == 0xE0)
		c &= 0x0F, more = 2;
	else if ((c & 0xF8) == 0xF0)
		c &= 0x07, more = 3;
	else
		return 0;
	for (int i = 1; i <= more; ++i)
	{
		if ((p[i] & 0xC0) != 0x80)
			return 0;
		c = (c << 6) | (p[i] & 0x3F);
	}
	return c > 0x10FFFF ? 0 : wchar_t(c);
}

// Keys whose layout symbol is one of these punctuation marks take its key code wherever the
// layout puts them.
const struct
{
	SDL_Keycode symbol;
	EKEY_CODE key;
} SymbolKeys[] = {
	{SDLK_COMMA, KEY_COMMA},      {SDLK_PERIOD, KEY_PERIOD},     {SDLK_MINUS, KEY_MINUS},
	{SDLK_EQUALS, KEY_PLUS},      {SDLK_PLUS, KEY_PLUS},         {SDLK_SEMICOLON, KEY_OEM_1},
	{SDLK_SLASH, KEY_OEM_2},      {SDLK_BACKQUOTE, KEY_OEM_3},   {SDLK_LEFTBRACKET, KEY_OEM_4},
	{SDLK_BACKSLASH, KEY_OEM_5},  {SDLK_RIGHTBRACKET, KEY_OEM_6}, {SDLK_QUOTE, KEY_OEM_7},
};
} // namespace

EKEY_CODE rdKeyCodeOfKey(const SDL_Keysym& keysym)
{
	const SDL_Keycode sym = keysym.sym;
	if (sym >= SDLK_a && sym <= SDLK_z)
		return EKEY_CODE(KEY_KEY_A + (sym - SDLK_a));
	if (sym >= SDLK_0 && sym <= SDLK_9)
		return EKEY_CODE(KEY_KEY_0 + (sym - SDLK_0));
	for (const auto& pair : SymbolKeys)
		if (pair.symbol == sym)
			return pair.key;
	return rdKeyCodeOfScancode(keysym.scancode);
}

EKEY_CODE rdKeyCodeOfScancode(SDL_Scancode scancode)
{
	if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
		return EKEY_CODE(KEY_KEY_A + (scancode - SDL_SCANCODE_A));
	if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
		return EKEY_CODE(KEY_KEY_1 + (scancode - SDL_SCANCODE_1));
	if (scancode == SDL_SCANCODE_0)
		return KEY_KEY_0;
	if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
		return EKEY_CODE(KEY_F1 + (scancode - SDL_SCANCODE_F1));
	if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
		return EKEY_CODE(KEY_F13 + (scancode - SDL_SCANCODE_F13));
	if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
		return EKEY_CODE(KEY_NUMPAD1 + (scancode - SDL_SCANCODE_KP_1));
	if (scancode == SDL_SCANCODE_KP_0)
		return KEY_NUMPAD0;
	for (const SKeyPair& pair : KeyTable)
		if (pair.scancode == scancode)
			return pair.key;
	return KEY_KEY_CODES_COUNT;
}

bool rdPostUserMessage(size_t first, size_t second)
{
	SDL_Event event;
	SDL_zero(event);
	event.type = RD_USER_MESSAGE_EVENT;
	event.user.data1 = reinterpret_cast<void*>(first);
	event.user.data2 = reinterpret_cast<void*>(second);
	if (SDL_PushEvent(&event) != 1)
	{
		ryLog(RY_LOG_ERROR, "rdPostUserMessage: %s", SDL_GetError());
		return false;
	}
	return true;
}

RdInputTranslator::RdInputTranslator(IEventReceiver* receiver)
	: m_receiver(receiver), m_joystick(receiver)
{
}

void RdInputTranslator::forgetLostCapture()
{
	// The system ends a capture on its own (another window took the focus): the buttons held
	// then are released where this window never hears of it, so the count starts again.
	if (m_clickCount <= 0 || m_capturedWindow == 0)
		return;
	SDL_Window* window = SDL_GetWindowFromID(m_capturedWindow);
	if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_MOUSE_CAPTURE))
	{
		m_clickCount = 0;
		m_capturedWindow = 0;
	}
}

long RdInputTranslator::onMessage(const SDL_Event& event)
{
	forgetLostCapture();
	switch (event.type)
	{
	case SDL_MOUSEBUTTONDOWN:
		return onMouseButton(event.button, true);
	case SDL_MOUSEBUTTONUP:
		return onMouseButton(event.button, false);
	case SDL_MOUSEMOTION:
	{
		SEvent out;
		out.EventType = EET_MOUSE_INPUT_EVENT;
		out.MouseInput.Event = EMIE_MOUSE_MOVED;
		out.MouseInput.X = event.motion.x;
		out.MouseInput.Y = event.motion.y;
		out.MouseInput.Wheel = 0.f;
		m_buttons = buttonBitsOfSdlMask(event.motion.state);
		out.MouseInput.ButtonStates = m_buttons;
		fillModifiers(out.MouseInput);
		post(out);
		return 0;
	}
	case SDL_MOUSEWHEEL:
	{
		if (event.wheel.which == SDL_TOUCH_MOUSEID)
			return 1;
		SEvent out;
		out.EventType = EET_MOUSE_INPUT_EVENT;
		out.MouseInput.Event = EMIE_MOUSE_WHEEL;
		// SDL already gives window coordinates and whole notches.
		out.MouseInput.X = event.wheel.mouseX;
		out.MouseInput.Y = event.wheel.mouseY;
		const Sint32 notches = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event.wheel.y : event.wheel.y;
		out.MouseInput.Wheel = f32(notches);
		out.MouseInput.ButtonStates = m_buttons;
		fillModifiers(out.MouseInput);
		post(out);
		return 0;
	}
	case SDL_KEYDOWN:
	case SDL_KEYUP:
		return onKey(event.key);
	case RD_USER_MESSAGE_EVENT:
	{
		SEvent out;
		out.EventType = EET_USER_EVENT;
		out.UserEvent.UserData1 = reinterpret_cast<size_t>(event.user.data1);
		out.UserEvent.UserData2 = reinterpret_cast<size_t>(event.user.data2);
		post(out);
		return 0;
	}
	default:
		return m_joystick.onMessage(event);
	}
}

long RdInputTranslator::onMouseButton(const SDL_MouseButtonEvent& button, bool down)
{
	if (button.which == SDL_TOUCH_MOUSEID)
		return 1;
	const u32 bit = buttonBitOfSdl(button.button);
	if (down)
		m_buttons |= bit;
	else
		m_buttons &= ~bit;

	EMOUSE_INPUT_EVENT kind;
	switch (button.button)
	{
	case SDL_BUTTON_LEFT: kind = down ? EMIE_LMOUSE_PRESSED_DOWN : EMIE_LMOUSE_LEFT_UP; break;
	case SDL_BUTTON_RIGHT: kind = down ? EMIE_RMOUSE_PRESSED_DOWN : EMIE_RMOUSE_LEFT_UP; break;
	case SDL_BUTTON_MIDDLE: kind = down ? EMIE_MMOUSE_PRESSED_DOWN : EMIE_MMOUSE_LEFT_UP; break;
	default:
		// The extra buttons only show in the button states of later events.
		return 1;
	}

	// The mouse stays captured while any of the three buttons is held, so a drag that leaves
	// the window still ends with its button-up.
	const bool canCapture = SDL_WasInit(SDL_INIT_VIDEO) != 0;
	if (down)
	{
		if (++m_clickCount == 1 && canCapture && SDL_CaptureMouse(SDL_TRUE) == 0)
		{
			SDL_Window* captured = SDL_GetMouseFocus();
			m_capturedWindow = captured ? SDL_GetWindowID(captured) : 0;
		}
	}
	else if (--m_clickCount < 1)
	{
		m_clickCount = 0;
		if (canCapture && m_capturedWindow != 0)
			SDL_CaptureMouse(SDL_FALSE);
		m_capturedWindow = 0;
	}

	SEvent out;
	out.EventType = EET_MOUSE_INPUT_EVENT;
	out.MouseInput.Event = kind;
	out.MouseInput.X = button.x;
	out.MouseInput.Y = button.y;
	out.MouseInput.Wheel = 0.f;
	out.MouseInput.ButtonStates = m_buttons;
	fillModifiers(out.MouseInput);
	post(out);
	return 0;
}

long RdInputTranslator::onKey(const SDL_KeyboardEvent& key)
{
	const Uint16 mod = key.keysym.mod;
	// Alt without Control is the system menu's: the left Alt key itself, the keys pressed with
	// it, and F10 make no event. The right Alt is AltGr and types characters.
	const bool systemKey = ((mod & KMOD_LALT) && !(mod & KMOD_CTRL)) || key.keysym.scancode == SDL_SCANCODE_LALT
		|| key.keysym.scancode == SDL_SCANCODE_F10;
	if (systemKey)
		return 1;
	const EKEY_CODE code = rdKeyCodeOfKey(key.keysym);
	if (code == KEY_KEY_CODES_COUNT)
		return 1;

	const bool shift = (mod & KMOD_SHIFT) != 0;
	// With AltGr held, Control belongs to the AltGr combination, not to the user.
	const bool control = (mod & KMOD_CTRL) && !(mod & (KMOD_ALT | KMOD_MODE));

	SEvent out;
	out.EventType = EET_KEY_INPUT_EVENT;
	out.KeyInput.Key = code;
	out.KeyInput.PressedDown = key.type == SDL_KEYDOWN;
	out.KeyInput.Shift = shift;
	out.KeyInput.Control = control;
	const bool down = key.type == SDL_KEYDOWN;
	const unsigned scancode = unsigned(key.keysym.scancode) < unsigned(SDL_NUM_SCANCODES) ? unsigned(key.keysym.scancode) : 0;
	// The layout, its dead keys and AltGr decide what a press types, and SDL tells it in the text
	// event queued right behind the press. The release repeats what the press typed.
	wchar_t typed = 0;
	if (down && takeTypedCharacter(typed))
		m_typedByKey[scancode] = typed;
	else if (!down && m_typedByKey[scancode])
	{
		typed = m_typedByKey[scancode];
		m_typedByKey[scancode] = 0;
	}
	else
	{
		typed = (mod & (KMOD_ALT | KMOD_MODE)) ? 0 : charOfKey(key.keysym, shift, control);
		if (down)
			m_typedByKey[scancode] = 0;
	}
	out.KeyInput.Char = typed;
	post(out);
	return 0;
}

bool RdInputTranslator::takeTypedCharacter(wchar_t& typed) const
{
	if (!SDL_WasInit(SDL_INIT_EVENTS))
		return false;
	// The next keyboard event tells: a text event belongs to this press, a key event means the
	// press typed nothing.
	SDL_Event next;
	if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_TEXTINPUT) != 1 || next.type != SDL_TEXTINPUT)
		return false;
	if (SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT) != 1)
		return false;
	typed = firstCharacterOf(next.text.text);
	return typed != 0;
}

void RdInputTranslator::fillModifiers(SEvent::SMouseInput& mouse) const
{
	const SDL_Keymod mod = SDL_GetModState();
	mouse.Shift = (mod & KMOD_SHIFT) != 0;
	mouse.Control = (mod & KMOD_CTRL) != 0;
}

void RdInputTranslator::post(const SEvent& event)
{
	if (m_receiver)
		m_receiver->OnEvent(event);
}
