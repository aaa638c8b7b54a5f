/*
 * Keeps the ink and text drawing state in file-level variables and turns draw calls into entries
 * on the 2D queue. All formatting writes one shared buffer, so ryText, ryTextWidth and
 * ryTextHeight overwrite each other, and ryGetTextBuffer returns whatever ran last. Colours are
 * held as 0xRRGGBB, with alpha placed in the top byte only at draw time.
 */
#include "RyTextApi.h"

#include "RyApiTeardown.h"
#include "Ry2DQueue.h"
#include "RyEffectRegistry.h"
#include "RyEngineContext.h"
#include "RyRegistry.h"

#include <IGUIEnvironment.h>
#include <IGUIFont.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

using namespace irr;

namespace
{
u32 InkColour = 0xFFFFFF;
s32 InkAlpha = 255;
u32 TextColour = 0xFFFFFF;
s32 TextAlphaValue = 255;
// Null means ryText queues no font of its own; measuring then falls back through measuringFont.
gui::IGUIFont* TextFontPointer = nullptr;
c8 TextFontName[RY_TEXT_FONT_NAME_SIZE] = "";
c8 TextBuffer[RY_TEXT_BUFFER_SIZE] = "";
wchar_t WideText[RY_TEXT_BUFFER_SIZE];

const char* const QueueFull = "too many 2D draws in one frame";

void formatText(const char* format, va_list args)
{
	// A null format or a formatting error leaves an empty text.
	if (!format || std::vsnprintf(TextBuffer, sizeof(TextBuffer), format, args) < 0)
		TextBuffer[0] = 0;
}

//! The font measuring uses: the text font, else the engine's, else the GUI's built-in one.
gui::IGUIFont* measuringFont()
{
	if (TextFontPointer)
		return TextFontPointer;
	SRyEngineContext* context = ryGetEngineContext();
	if (context->font)
		return context->font;
	return context->gui ? context->gui->getBuiltInFont() : nullptr;
}

core::dimension2du measureText()
{
	gui::IGUIFont* font = measuringFont();
	if (!font)
		return core::dimension2du(0, 0);
	// Measured as the 2D pass draws it.
	ryWidenText(TextBuffer, WideText, RY_TEXT_BUFFER_SIZE);
	return font->getDimension(WideText);
}
} // namespace

u32 ryRGB(int r, int g, int b)
{
	// Example: (255, 128, 0) gives 0xFF8000; 300 counts as 300 & 0xFF, which is 44.
	return (u32(r) & 0xFF) << 16 | (u32(g) & 0xFF) << 8 | (u32(b) & 0xFF);
}

u32 ryRGBf(float r, float g, float b)
{
	// Truncation toward zero; values outside the int range would be undefined, so they are
	// brought into it first (their low 8 bits are all that counts).
	auto component = [](float value) -> int {
		const float scaled = value * 255.0f;
		// NaN and infinities fail this test and give 0. Example: 0.5 scales to 127.5, which
		// truncates to 127.
		if (!(scaled > -2147483520.0f && scaled < 2147483520.0f))
			return 0;
		return int(scaled);
	};
	return ryRGB(component(r), component(g), component(b));
}

void ryInk(u32 colour) { InkColour = colour; }
void ryInkAlpha(int alpha) { InkAlpha = alpha; }
u32 ryInkColor() { return InkColour; }
int ryInkAlphaValue() { return InkAlpha; }

u32 ryDrawingColor(int alpha, u32 colour)
{
	// Ink alpha is not clamped. Example: 256 << 24 wraps to 0 in 32 bits, while 255 with 0xFF8000
	// gives 0xFFFF8000.
	return (u32(alpha) << 24) | colour;
}

void ryBox(int x1, int y1, int x2, int y2)
{
	if (ryQueue2DBox(x1, y1, x2, y2, ryDrawingColor(InkAlpha, InkColour)) != 0)
		rySetLastError(-1, "%s", QueueFull);
}

void ryBoxWithEffect(int x1, int y1, int x2, int y2, int effectId)
{
	if (!ryRegistryGet(ryGetEngineContext()->effects, effectId, "Effect", 5))
		return;
	if (ryQueue2DBoxWithEffect(x1, y1, x2, y2, ryDrawingColor(InkAlpha, InkColour), effectId) != 0)
		rySetLastError(-1, "%s", QueueFull);
}

void ryLine(int x1, int y1, int x2, int y2)
{
	if (ryQueue2DLine(x1, y1, x2, y2, ryDrawingColor(InkAlpha, InkColour)) != 0)
		rySetLastError(-1, "%s", QueueFull);
}

// The top byte is dropped so that it cannot mix with the alpha that ryDrawingColor adds.
void rySetTextColor(u32 colour) { TextColour = colour & 0xFFFFFF; }

void rySetTextAlpha(int alpha)
{
	TextAlphaValue = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
}

u32 ryTextColor() { return TextColour; }
int ryTextAlpha() { return TextAlphaValue; }

int rySetTextFont(const char* name)
{
	if (!name)
	{
		ryForgetTextFont();
		return 0;
	}
	gui::IGUIEnvironment* gui = ryGetEngineContext()->gui;
	gui::IGUIFont* font = gui ? gui->getFont(name) : nullptr;
	if (!font)
	{
		rySetLastError(1, "The font '%s' cannot be loaded", name);
		return -1;
	}
	// Teardown registration happens only once a font is actually held.
	ryRegisterFlatApiTeardowns();
	TextFontPointer = font;
	// The name is cut to 255 characters.
	std::snprintf(TextFontName, sizeof(TextFontName), "%s", name);
	return 0;
}

const char* ryTextFont()
{
	return TextFontPointer ? TextFontName : nullptr;
}

void ryForgetTextFont()
{
	TextFontPointer = nullptr;
	TextFontName[0] = 0;
}

void ryText(int x, int y, const char* format, ...)
{
	va_list args;
	va_start(args, format);
	formatText(format, args);
	va_end(args);
	if (ryQueue2DText(TextFontPointer, x, y, TextBuffer, ryDrawingColor(TextAlphaValue, TextColour)) != 0)
		rySetLastError(-1, "%s", QueueFull);
}

int ryTextWidth(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	formatText(format, args);
	va_end(args);
	return int(measureText().Width);
}

int ryTextHeight(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	formatText(format, args);
	va_end(args);
	return int(measureText().Height);
}

const char* ryGetTextBuffer()
{
	return TextBuffer;
}
