/*
 * Collects 2D drawing commands into fixed static arrays during a frame and replays them in order
 * in ryDraw2DQueue, which then empties the queue. Text is copied into its own slot, so the
 * caller's string need not outlive the call; the slot pointer stays valid until the queue is
 * cleared. Effect rectangles go through drawQuad, which sets the effect's parameters, borrows the
 * shared screen quad's material and record, draws, and strips the driver objects again.
 */
#include "Ry2DQueue.h"

#include "FxDrawScreenQuad.h"
#include "IRyEffect.h"
#include "RyEffectRegistry.h"
#include "RyEngineContext.h"

#include <IGUIFont.h>
#include <ITexture.h>
#include <IVideoDriver.h>

#include <cstring>

using namespace irr;

namespace
{
SRy2DCommand Commands[RY_2D_QUEUE_COMMANDS];
u32 CommandCount = 0;
c8 Texts[RY_2D_QUEUE_TEXTS][RY_2D_QUEUE_TEXT_SIZE];
u32 TextCount = 0;
// One widening buffer serves every text command, since they are drawn one after another.
wchar_t WideText[RY_2D_QUEUE_TEXT_SIZE];

//! The next free command, cleared, or null when the queue is full.
SRy2DCommand* nextCommand(s32 kind)
{
	if (CommandCount >= RY_2D_QUEUE_COMMANDS)
		return nullptr;
	SRy2DCommand* command = &Commands[CommandCount++];
	// Zeroing means any field a queue function leaves unset reads as null or 0, such as the
	// texture of a text command.
	std::memset(command, 0, sizeof(*command));
	command->Kind = kind;
	return command;
}

//! The texture's own size when either side is negative.
void resolveImageSize(const SRy2DCommand& command, s32& width, s32& height)
{
	width = command.X2;
	height = command.Y2;
	// The size comes from the texture only when one is set; without a texture a negative width or
	// height is kept as it is.
	if ((width < 0 || height < 0) && command.Texture)
	{
		const core::dimension2du size = command.Texture->getOriginalSize();
		width = s32(size.Width);
		height = s32(size.Height);
	}
}

//! Sets the effect's rectangle and colour (and image), fills the quad's material from the first
//! pass and draws it.
int drawQuad(video::ITexture* texture, bool withImage, u32 colour, int x1, int y1, int x2, int y2, int effectId)
{
	FxDrawScreenQuad* quad = ryGetScreenQuad();
	IRyEffect* effect = ryGetEffect(effectId);
	if (!effect)
		return -1;
	// Parameters the effect lacks are skipped: the setters answer false for them.
	if (withImage)
		effect->setParameterTextureByName("Image", texture, false);
	// The rectangle goes to the effect as x, y, width, height: the corners (10, 20) and (110, 70)
	// give {10, 20, 100, 50}.
	const f32 rectangle[4] = { f32(x1), f32(y1), f32(x2 - x1), f32(y2 - y1) };
	effect->setParameterFloatArrayByName("Rectangle", rectangle, 4);
	const video::SColor c(colour);
	// Each channel of 0xAARRGGBB is scaled to 0..1, so a red byte of 0x80 gives 128 / 255, about
	// 0.502.
	const f32 rgba[4] = { c.getRed() / 255.0f, c.getGreen() / 255.0f, c.getBlue() / 255.0f, c.getAlpha() / 255.0f };
	effect->setParameterFloatArrayByName("Color", rgba, 4);

	video::SMaterial& material = quad->getMaterial();
	effect->getPassMaterial(0, 0, material, true);
	// The head alone: technique 0, pass 0, no node, material 0.
	SRyNodeExtMaterial& record = quad->getMaterialExt();
	// The record is reset before each draw so nothing of the previous effect's record is left in
	// it.
	record = SRyNodeExtMaterial();
	record.Effect = effect;
	material.MaterialExt = &quad->getMaterialExt();
	video::IVideoDriver* driver = ryGetEngineContext()->driver;
	if (driver)
		quad->render(driver);
	// Runs even when no driver exists, so the shared material never keeps the effect's textures or
	// shader type between draws.
	quad->releaseDriverObjects();
	return 0;
}
} // namespace

int ryQueue2DText(gui::IGUIFont* font, int x, int y, const char* text, u32 colour)
{
	// A full text store refuses even while commands are left.
	if (TextCount >= RY_2D_QUEUE_TEXTS)
		return -1;
	SRy2DCommand* command = nextCommand(ERY2D_TEXT);
	if (!command)
		return -1;
	c8* slot = Texts[TextCount++];
	// Longer texts are cut so the slot always ends in a zero.
	const size_t length = text ? strnlen(text, RY_2D_QUEUE_TEXT_SIZE - 1) : 0;
	if (length)
		std::memcpy(slot, text, length);
	// A 600-byte text keeps its first 511 bytes and the zero goes at index 511.
	slot[length] = 0;
	command->Font = font;
	command->X1 = x;
	command->Y1 = y;
	command->Colour = colour;
	command->Text = slot;
	return 0;
}

namespace
{
//! Images and image quads keep (x, y, width, height) in the corner fields.
int queueCommand(s32 kind, video::ITexture* texture, int x1, int y1, int x2, int y2, int useAlpha, u32 colour,
	int effectId)
{
	SRy2DCommand* command = nextCommand(kind);
	if (!command)
		return -1;
	command->Texture = texture;
	command->X1 = x1;
	command->Y1 = y1;
	command->X2 = x2;
	command->Y2 = y2;
	command->UseAlpha = useAlpha;
	command->Colour = colour;
	command->EffectId = effectId;
	return 0;
}
} // namespace

int ryQueue2DImage(video::ITexture* texture, int x, int y, int width, int height, int useAlpha, u32 colour)
{
	return queueCommand(ERY2D_IMAGE, texture, x, y, width, height, useAlpha, colour, 0);
}

int ryQueue2DLine(int x1, int y1, int x2, int y2, u32 colour)
{
	return queueCommand(ERY2D_LINE, nullptr, x1, y1, x2, y2, 0, colour, 0);
}

int ryQueue2DBox(int x1, int y1, int x2, int y2, u32 colour)
{
	return queueCommand(ERY2D_BOX, nullptr, x1, y1, x2, y2, 0, colour, 0);
}

int ryQueue2DBoxWithEffect(int x1, int y1, int x2, int y2, u32 colour, int effectId)
{
	return queueCommand(ERY2D_BOX_WITH_EFFECT, nullptr, x1, y1, x2, y2, 0, colour, effectId);
}

int ryQueue2DImageWithEffect(video::ITexture* texture, int x, int y, int width, int height, u32 colour, int effectId)
{
	return queueCommand(ERY2D_IMAGE_WITH_EFFECT, texture, x, y, width, height, 0, colour, effectId);
}

void ryWidenText(const char* text, wchar_t* wide, size_t size)
{
	if (!wide || size == 0)
		return;
	size_t i = 0;
	// Stops one short of size to leave room for the zero; a size of 1 gives an empty text.
	for (; text && text[i] && i + 1 < size; ++i)
		wide[i] = wchar_t(static_cast<unsigned char>(text[i]));
	wide[i] = 0;
}

void ryDraw2DQueue()
{
	SRyEngineContext* context = ryGetEngineContext();
	video::IVideoDriver* driver = context->driver;
	// Without a driver no command is drawn, but the queue is still emptied below.
	for (u32 i = 0; driver && i < CommandCount; ++i)
	{
		const SRy2DCommand& command = Commands[i];
		switch (command.Kind)
		{
		case ERY2D_TEXT:
		{
			gui::IGUIFont* font = command.Font ? command.Font : context->font;
			if (font && command.Text && command.Text[0])
			{
				ryWidenText(command.Text, WideText, RY_2D_QUEUE_TEXT_SIZE);
				// With both centring flags off, the text starts at (X1, Y1).
				font->draw(core::stringw(WideText), core::rect<s32>(command.X1, command.Y1, 512, 60),
					video::SColor(command.Colour), false, false);
			}
			break;
		}
		case ERY2D_IMAGE:
			ryDraw2DImage(command);
			break;
		case ERY2D_LINE:
			driver->draw2DLine(core::position2di(command.X1, command.Y1), core::position2di(command.X2, command.Y2),
				video::SColor(command.Colour));
			break;
		case ERY2D_BOX:
		{
			const video::SColor c(command.Colour);
			driver->draw2DRectangle(core::rect<s32>(command.X1, command.Y1, command.X2, command.Y2), c, c, c, c);
			break;
		}
		case ERY2D_BOX_WITH_EFFECT:
			ryDrawColorQuad(command.Colour, command.X1, command.Y1, command.X2, command.Y2, command.EffectId);
			break;
		case ERY2D_IMAGE_WITH_EFFECT:
		{
			s32 width, height;
			resolveImageSize(command, width, height);
			// Width and height turn into corners here: at x 10 with a width of -1 and a
			// 64-pixel-wide texture, the right edge is 74.
			ryDrawImageQuad(command.Texture, command.Colour, command.X1, command.Y1, command.X1 + width,
				command.Y1 + height, command.EffectId);
			break;
		}
		default:
			break;
		}
	}
	ryClear2DQueue();
}

void ryClear2DQueue()
{
	// Only the counts are reset; the old commands stay in memory until nextCommand overwrites and
	// zeroes each slot.
	CommandCount = 0;
	TextCount = 0;
}

void ryInit2DQueue()
{
	std::memset(Commands, 0, sizeof(Commands));
	std::memset(Texts, 0, sizeof(Texts));
	ryClear2DQueue();
}

u32 ryGet2DQueueCommandCount()
{
	return CommandCount;
}

u32 ryGet2DQueueTextCount()
{
	return TextCount;
}

void ryDraw2DImage(const SRy2DCommand& command)
{
	video::IVideoDriver* driver = ryGetEngineContext()->driver;
	if (!driver || !command.Texture)
		return;
	const core::dimension2du size = command.Texture->getOriginalSize();
	const core::rect<s32> source(0, 0, s32(size.Width), s32(size.Height));
	const video::SColor c(command.Colour);
	// Both sides non-negative scales the whole texture into the rectangle with bilinear filtering;
	// otherwise it is drawn at its own size at (X1, Y1).
	if (command.X2 >= 0 && command.Y2 >= 0)
	{
		video::SMaterial& material2D = driver->getMaterial2D();
		material2D.TextureLayer[0].BilinearFilter = true;
		material2D.AntiAliasing = 15;
		driver->enableMaterial2D(true);
		const video::SColor colours[4] = { c, c, c, c };
		driver->draw2DImage(command.Texture,
			core::rect<s32>(command.X1, command.Y1, command.X1 + command.X2, command.Y1 + command.Y2), source,
			nullptr, colours, command.UseAlpha != 0);
		// The 2D material is switched off again so the settings above stop applying to later 2D
		// draws.
		driver->enableMaterial2D(false);
	}
	else
		driver->draw2DImage(command.Texture, core::position2di(command.X1, command.Y1), source, nullptr, c,
			command.UseAlpha != 0);
}

int ryDrawColorQuad(u32 colour, int x1, int y1, int x2, int y2, int effectId)
{
	return drawQuad(nullptr, false, colour, x1, y1, x2, y2, effectId);
}

int ryDrawImageQuad(video::ITexture* texture, u32 colour, int x1, int y1, int x2, int y2, int effectId)
{
	return drawQuad(texture, true, colour, x1, y1, x2, y2, effectId);
}
