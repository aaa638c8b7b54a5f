// The 2D draw queue: text, images, lines, boxes and effect-drawn rectangles asked for at any
// moment of a frame, replayed in call order after the scene and the GUI so they land on top.
// Fixed arrays: nothing is allocated per command.
#ifndef RY_2D_QUEUE_H_INCLUDED
#define RY_2D_QUEUE_H_INCLUDED

#include <irrTypes.h>

#include <cstddef>

namespace irr
{
namespace video { class ITexture; }
namespace gui { class IGUIFont; }
}

enum E_RY_2D_COMMAND
{
	ERY2D_TEXT = 1,
	ERY2D_IMAGE = 2,
	ERY2D_LINE = 3,
	ERY2D_BOX = 4,
	ERY2D_BOX_WITH_EFFECT = 5,
	ERY2D_IMAGE_WITH_EFFECT = 6
};

const irr::u32 RY_2D_QUEUE_COMMANDS = 1024;
const irr::u32 RY_2D_QUEUE_TEXTS = 64;
//! Bytes of a text slot, the terminating zero included.
const irr::u32 RY_2D_QUEUE_TEXT_SIZE = 512;

//! One queued command. Images and image quads keep (x, y, width, height) in X1..Y2; the
//! others keep their two corners. Colours are 0xAARRGGBB.
struct SRy2DCommand
{
	irr::s32 Kind;
	irr::gui::IGUIFont* Font;
	irr::video::ITexture* Texture;
	const irr::c8* Text;
	irr::s32 X1, Y1, X2, Y2;
	irr::u32 Colour;
	irr::s32 UseAlpha;
	irr::s32 EffectId;
};

//! Each answers 0, or -1 when the queue (for text, also the text slots) is full and the
//! command is dropped. A null font means the engine font.
int ryQueue2DText(irr::gui::IGUIFont* font, int x, int y, const char* text, irr::u32 colour);
//! A negative width or height draws the image in the texture's own size.
int ryQueue2DImage(irr::video::ITexture* texture, int x, int y, int width, int height, int useAlpha,
	irr::u32 colour);
int ryQueue2DLine(int x1, int y1, int x2, int y2, irr::u32 colour);
int ryQueue2DBox(int x1, int y1, int x2, int y2, irr::u32 colour);
int ryQueue2DBoxWithEffect(int x1, int y1, int x2, int y2, irr::u32 colour, int effectId);
int ryQueue2DImageWithEffect(irr::video::ITexture* texture, int x, int y, int width, int height,
	irr::u32 colour, int effectId);

//! Widens a single-byte text for the fonts, each byte read unsigned (so Latin-1 letters keep
//! their codes), cut to size - 1 characters and always closed.
void ryWidenText(const char* text, wchar_t* wide, size_t size);

//! Draws every queued command in order on the engine's driver, then empties the queue.
void ryDraw2DQueue();
//! Empties the queue without drawing (a skipped frame).
void ryClear2DQueue();
//! Zeroes the arrays (system start).
void ryInit2DQueue();
irr::u32 ryGet2DQueueCommandCount();
irr::u32 ryGet2DQueueTextCount();

//! Draws one image command.
void ryDraw2DImage(const SRy2DCommand& command);
//! Draws the rectangle (x1, y1)-(x2, y2) through the effect's first pass with its "Rectangle"
//! and "Color" parameters set; -1 when the effect ID has no effect.
int ryDrawColorQuad(irr::u32 colour, int x1, int y1, int x2, int y2, int effectId);
//! As ryDrawColorQuad, with the texture in the effect's "Image" parameter.
int ryDrawImageQuad(irr::video::ITexture* texture, irr::u32 colour, int x1, int y1, int x2, int y2,
	int effectId);

#endif
