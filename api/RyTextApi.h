// Ink, text and colour commands: the drawing state scripts set and the boxes, lines and texts
// they queue for the frame's 2D pass. The state lives for the process: a new engine start keeps
// it, except the font, which belongs to the engine's GUI.
#ifndef RY_TEXT_API_H_INCLUDED
#define RY_TEXT_API_H_INCLUDED

#include "RyLog.h"

#include <irrTypes.h>

//! Bytes of the text buffer, the terminator included: longer texts are cut to 511 characters.
const irr::u32 RY_TEXT_BUFFER_SIZE = 512;
//! Bytes of the font name, the terminator included.
const irr::u32 RY_TEXT_FONT_NAME_SIZE = 256;

//! (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF).
irr::u32 ryRGB(int r, int g, int b);
//! Each component times 255, truncated toward zero, then packed as ryRGB.
irr::u32 ryRGBf(float r, float g, float b);

//! Stored as passed.
void ryInk(irr::u32 colour);
void ryInkAlpha(int alpha);
irr::u32 ryInkColor();
int ryInkAlphaValue();
//! (alpha << 24) | colour, computed in 32 unsigned bits, for any alpha.
irr::u32 ryDrawingColor(int alpha, irr::u32 colour);

//! A filled box and a line in the ink colour; "too many 2D draws in one frame" (code -1)
//! when the queue is full.
void ryBox(int x1, int y1, int x2, int y2);
//! As ryBox, drawn through the effect; a free effect ID reports (code 5) and queues nothing.
void ryBoxWithEffect(int x1, int y1, int x2, int y2, int effectId);
void ryLine(int x1, int y1, int x2, int y2);

//! Keeps the low 24 bits.
void rySetTextColor(irr::u32 colour);
//! Clamped to 0..255.
void rySetTextAlpha(int alpha);
irr::u32 ryTextColor();
int ryTextAlpha();
//! Null forgets the font (0). Otherwise the GUI's font of that name: 0, or -1 with
//! "The font '%s' cannot be loaded" (code 1) and the current font kept.
int rySetTextFont(const char* name);
//! The current font's name, or null when no font is set.
const char* ryTextFont();
//! Forgets the font and its name: the GUI that made it goes with the engine.
void ryForgetTextFont();

//! Formats the text (cut to 511 characters) and queues it at (x, y) with the current font in
//! the text colour; "too many 2D draws in one frame" (code -1) when the queue is full. Scripts
//! pass their text as an argument of "%s", never as the format.
void ryText(int x, int y, const char* format, ...) RY_PRINTF_LIKE(3, 4);
//! The size the current font (else the engine's font) gives the formatted text; 0 without one.
int ryTextWidth(const char* format, ...) RY_PRINTF_LIKE(1, 2);
int ryTextHeight(const char* format, ...) RY_PRINTF_LIKE(1, 2);
//! The text the last ryText, ryTextWidth or ryTextHeight formatted.
const char* ryGetTextBuffer();

#endif
