// 2-D drawing: images, image batches and rectangles as textured or coloured quads in screen
// pixels, clipped on the CPU or by the scissor.
#include "CRdD3D12Driver.h"

#include <vector>

namespace irr
{
namespace video
{
namespace
{
//! The four corners of a quad in the order the quad index pattern expects.
void makeQuad(S3DVertex* out, const core::rect<f32>& position, const core::rect<f32>& coords, const SColor colours[4])
{
	// Corners go upper left, upper right, lower right, lower left. Each corner takes colours[i]
	// and the matching corner of coords, with z 0 and the normal along +Z. draw2DQuads' index
	// pattern therefore splits the quad along the upper-left to lower-right diagonal.
	out[0] = S3DVertex(position.UpperLeftCorner.X, position.UpperLeftCorner.Y, 0, 0, 0, 1, colours[0],
		coords.UpperLeftCorner.X, coords.UpperLeftCorner.Y);
	out[1] = S3DVertex(position.LowerRightCorner.X, position.UpperLeftCorner.Y, 0, 0, 0, 1, colours[1],
		coords.LowerRightCorner.X, coords.UpperLeftCorner.Y);
	out[2] = S3DVertex(position.LowerRightCorner.X, position.LowerRightCorner.Y, 0, 0, 0, 1, colours[2],
		coords.LowerRightCorner.X, coords.LowerRightCorner.Y);
	out[3] = S3DVertex(position.UpperLeftCorner.X, position.LowerRightCorner.Y, 0, 0, 0, 1, colours[3],
		coords.UpperLeftCorner.X, coords.LowerRightCorner.Y);
}

//! Texture coordinates of a source rectangle; false for a texture without size.
bool getTextureCoords(const ITexture* texture, const core::position2d<s32>& source, const core::dimension2d<s32>& size,
	core::rect<f32>& coords)
{
	// Coordinates are source pixels divided by the original size. In a 256 x 128 texture, source
	// (64, 32) with size 32 x 16 gives (0.25, 0.25) to (0.375, 0.375).
	const core::dimension2d<u32>& original = texture->getOriginalSize();
	// A zero width or height would divide by zero below.
	if (!original.Width || !original.Height)
	{
		CRdD3D12Driver::logMessage(ELL_ERROR, "CRdD3D12Driver::draw2DImage: texture without size");
		return false;
	}
	const f32 w = f32(original.Width), h = f32(original.Height);
	coords = core::rect<f32>(source.X / w, source.Y / h, (source.X + size.Width) / w, (source.Y + size.Height) / h);
	return true;
}
} // namespace

// Only the left and top cuts move the source start; the right and bottom cuts only shrink the
// size. Take target.X -10, source.X 5, width 50 and a clip from 0 to 30. The left cut is 10,
// giving width 40, source.X 15 and target.X 0. The right cut is then 0 + 40 - 30 = 10, leaving
// width 30. On false nothing is left to draw, and the outputs may already be partly changed.
bool CRdD3D12Driver::clipImage(core::position2d<s32>& target, core::position2d<s32>& source,
	core::dimension2d<s32>& size, const core::rect<s32>& clip)
{
	// Each edge cut off the destination cuts the same pixels off the source.
	const s32 left = clip.UpperLeftCorner.X - target.X;
	if (left > 0)
	{
		size.Width -= left;
		source.X += left;
		target.X += left;
	}
	const s32 top = clip.UpperLeftCorner.Y - target.Y;
	if (top > 0)
	{
		size.Height -= top;
		source.Y += top;
		target.Y += top;
	}
	const s32 right = target.X + size.Width - clip.LowerRightCorner.X;
	if (right > 0)
		size.Width -= right;
	const s32 bottom = target.Y + size.Height - clip.LowerRightCorner.Y;
	if (bottom > 0)
		size.Height -= bottom;
	return size.Width > 0 && size.Height > 0;
}

// Each quad's four vertices become two triangles, (v, v+1, v+2) and (v, v+2, v+3), so the second
// quad gives 4, 5, 6, 4, 6, 7. The indices are built anew on each call and are always 32-bit.
void CRdD3D12Driver::draw2DQuads(const S3DVertex* vertices, u32 quadCount)
{
	std::vector<u32> indices(quadCount * 6);
	for (u32 q = 0; q < quadCount; ++q)
	{
		const u32 v = q * 4;
		const u32 pattern[6] = { v, v + 1, v + 2, v, v + 2, v + 3 };
		for (u32 i = 0; i < 6; ++i)
			indices[q * 6 + i] = pattern[i];
	}
	drawPrimitives(vertices, quadCount * 4, indices.data(), quadCount * 6, EVT_STANDARD, EIT_32BIT);
}

// Draws the whole texture unscaled and unclipped at destPos, in white and without the texture's
// alpha channel, through the position overload.
void CRdD3D12Driver::draw2DImage(const video::ITexture* texture, const core::position2d<s32>& destPos)
{
	if (!texture)
		return;
	draw2DImage(texture, destPos, core::rect<s32>(core::position2d<s32>(0, 0), core::dimension2di(texture->getOriginalSize())),
		nullptr, SColor(255, 255, 255, 255), false);
}

// Stretches sourceRect over destRect without any CPU cut. A clip rectangle becomes the scissor
// instead, which clips in target pixels, so the stretched source needs no scaled cut.
void CRdD3D12Driver::draw2DImage(const video::ITexture* texture, const core::rect<s32>& destRect,
	const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect, const video::SColor* const colors,
	bool useAlphaChannelOfTexture)
{
	if (!texture)
		return;
	core::rect<f32> coords;
	if (!getTextureCoords(texture, sourceRect.UpperLeftCorner, sourceRect.getSize(), coords))
		return;
	// Without caller colours every corner is opaque white.
	const SColor white(255, 255, 255, 255);
	// The caller's colours: upper left, lower left, lower right, upper right.
	const SColor corners[4] = { colors ? colors[0] : white, colors ? colors[3] : white, colors ? colors[2] : white,
		colors ? colors[1] : white };
	S3DVertex vertices[4];
	makeQuad(vertices, core::rect<f32>(f32(destRect.UpperLeftCorner.X), f32(destRect.UpperLeftCorner.Y),
		f32(destRect.LowerRightCorner.X), f32(destRect.LowerRightCorner.Y)), coords, corners);

	// The image goes into pixel stage 0 after the other vertex and pixel stages are disabled.
	disableVertexShaderTextures(0);
	disablePixelShaderTextures(1);
	setPixelShaderTexture(0, const_cast<ITexture*>(texture));
	// One corner with alpha below 255 is enough to turn on vertex alpha blending for the whole
	// quad.
	bool alpha = false;
	for (const SColor& colour : corners)
		alpha = alpha || colour.getAlpha() < 255;
	setRenderStates2DMode(alpha, true, useAlphaChannelOfTexture);

	if (clipRect)
	{
		// The scissor stays inside the target: Vulkan refuses negative offsets.
		core::rect<s32> scissor = *clipRect;
		// The clip rectangle is cut to the current target. With an 800 x 600 target, a clip of
		// (-20, 10, 300, 700) becomes (0, 10, 300, 600).
		const core::dimension2d<u32>& size = getCurrentRenderTargetSize();
		scissor.clipAgainst(core::rect<s32>(0, 0, s32(size.Width), s32(size.Height)));
		// An empty or inverted scissor draws nothing, and returning here leaves scissorEnable
		// unset.
		if (!scissor.isValid() || scissor.getArea() == 0)
			return;
		DrawState.scissor.left = scissor.UpperLeftCorner.X;
		DrawState.scissor.top = scissor.UpperLeftCorner.Y;
		DrawState.scissor.right = scissor.LowerRightCorner.X;
		DrawState.scissor.bottom = scissor.LowerRightCorner.Y;
		DrawState.raster.scissorEnable = true;
	}
	draw2DQuads(vertices, 1);
	// The scissor is switched off after the draw, so later draws that never set it are not clipped
	// by this one.
	DrawState.raster.scissorEnable = false;
}

// Draws sourceRect unscaled at destPos. It is cut on the CPU, first to clipRect and then to the
// current target, so the quad and its texture coordinates shrink together and no scissor is
// needed.
void CRdD3D12Driver::draw2DImage(const video::ITexture* texture, const core::position2d<s32>& destPos,
	const core::rect<s32>& sourceRect, const core::rect<s32>* clipRect, SColor color, bool useAlphaChannelOfTexture)
{
	if (!texture || !sourceRect.isValid())
		return;
	// The texture is bound before clipping, and a texture that cannot be bound draws nothing.
	if (!setPixelShaderTexture(0, const_cast<ITexture*>(texture)))
		return;
	core::position2d<s32> target(destPos);
	core::position2d<s32> source(sourceRect.UpperLeftCorner);
	core::dimension2d<s32> size(sourceRect.getSize());
	if (clipRect && !clipImage(target, source, size, *clipRect))
		return;
	const core::dimension2d<u32>& targetSize = getCurrentRenderTargetSize();
	// This second cut keeps the quad inside the target even when no clip rectangle is given.
	if (!clipImage(target, source, size, core::rect<s32>(0, 0, s32(targetSize.Width), s32(targetSize.Height))))
		return;
	core::rect<f32> coords;
	if (!getTextureCoords(texture, source, size, coords))
		return;
	const SColor corners[4] = { color, color, color, color };
	S3DVertex vertices[4];
	makeQuad(vertices, core::rect<f32>(f32(target.X), f32(target.Y), f32(target.X + size.Width), f32(target.Y + size.Height)),
		coords, corners);

	disableVertexShaderTextures(0);
	disablePixelShaderTextures(1);
	// Blending follows the colour's alpha; the texture's alpha channel is used only when asked
	// for.
	setRenderStates2DMode(color.getAlpha() < 255, true, useAlphaChannelOfTexture);
	draw2DQuads(vertices, 1);
}

// Draws the rectangles named by indices left to right on one row, each with its own draw call
// through the position overload. Widths 8, 6 and 8 with kerning 1, starting at X 10, draw at 10,
// 19 and 26.
void CRdD3D12Driver::draw2DImageBatch(const video::ITexture* texture, const core::position2d<s32>& pos,
	const core::array<core::rect<s32> >& sourceRects, const core::array<s32>& indices, s32 kerningWidth,
	const core::rect<s32>* clipRect, SColor color, bool useAlphaChannelOfTexture)
{
	if (!texture)
		return;
	core::position2d<s32> target(pos);
	for (u32 i = 0; i < indices.size(); ++i)
	{
		// An index outside the rectangle list names nothing to draw.
		if (indices[i] < 0 || u32(indices[i]) >= sourceRects.size())
			continue;
		const core::rect<s32>& source = sourceRects[indices[i]];
		draw2DImage(texture, target, source, clipRect, color, useAlphaChannelOfTexture);
		// Only drawn entries move X: a skipped index leaves it where it is, and Y never changes.
		target.X += source.getWidth() + kerningWidth;
	}
}

// Pairs positions[i] with sourceRects[i] up to the shorter list and clips each pair as the
// position overload does. Every surviving quad then goes out in a single draw call with one
// colour.
void CRdD3D12Driver::draw2DImageBatch(const video::ITexture* texture, const core::array<core::position2d<s32> >& positions,
	const core::array<core::rect<s32> >& sourceRects, const core::rect<s32>* clipRect, SColor color,
	bool useAlphaChannelOfTexture)
{
	if (!texture)
		return;
	const u32 count = core::min_(positions.size(), sourceRects.size());
	const core::dimension2d<u32>& targetSize = getCurrentRenderTargetSize();
	const core::rect<s32> whole(0, 0, s32(targetSize.Width), s32(targetSize.Height));
	const SColor corners[4] = { color, color, color, color };
	std::vector<S3DVertex> vertices;
	vertices.reserve(count * 4);
	for (u32 i = 0; i < count; ++i)
	{
		if (!sourceRects[i].isValid())
			continue;
		core::position2d<s32> target(positions[i]);
		core::position2d<s32> source(sourceRects[i].UpperLeftCorner);
		core::dimension2d<s32> size(sourceRects[i].getSize());
		if (clipRect && !clipImage(target, source, size, *clipRect))
			continue;
		if (!clipImage(target, source, size, whole))
			continue;
		core::rect<f32> coords;
		// The check depends only on the texture, so it fails at the first quad that reaches it,
		// before anything has been collected.
		if (!getTextureCoords(texture, source, size, coords))
			return;
		// The vector grows by four, and makeQuad fills the new end in place.
		vertices.resize(vertices.size() + 4);
		makeQuad(&vertices[vertices.size() - 4],
			core::rect<f32>(f32(target.X), f32(target.Y), f32(target.X + size.Width), f32(target.Y + size.Height)),
			coords, corners);
	}
	// When every quad is skipped, no render state is touched.
	if (vertices.empty())
		return;
	disableVertexShaderTextures(0);
	disablePixelShaderTextures(1);
	setPixelShaderTexture(0, const_cast<ITexture*>(texture));
	setRenderStates2DMode(color.getAlpha() < 255, true, useAlphaChannelOfTexture);
	draw2DQuads(vertices.data(), u32(vertices.size() / 4));
}

// The same colour goes on all four corners.
void CRdD3D12Driver::draw2DRectangle(SColor color, const core::rect<s32>& pos, const core::rect<s32>* clip)
{
	draw2DRectangle(pos, color, color, color, color, clip);
}

// Fills pos with one colour per corner and no texture. Only the given clip cuts it on the CPU; it
// is not cut to the target.
void CRdD3D12Driver::draw2DRectangle(const core::rect<s32>& pos, SColor colorLeftUp, SColor colorRightUp,
	SColor colorLeftDown, SColor colorRightDown, const core::rect<s32>* clip)
{
	core::rect<s32> rectangle(pos);
	if (clip)
		rectangle.clipAgainst(*clip);
	if (!rectangle.isValid() || rectangle.getArea() == 0)
		return;
	// The colours are reordered into makeQuad's corner order: upper left, upper right, lower
	// right, lower left.
	const SColor corners[4] = { colorLeftUp, colorRightUp, colorRightDown, colorLeftDown };
	S3DVertex vertices[4];
	makeQuad(vertices, core::rect<f32>(f32(rectangle.UpperLeftCorner.X), f32(rectangle.UpperLeftCorner.Y),
		f32(rectangle.LowerRightCorner.X), f32(rectangle.LowerRightCorner.Y)), core::rect<f32>(0, 0, 0, 0), corners);
	// Texture stages are disabled from 0 and the 2-D mode is told there is no texture, so the quad
	// is drawn untextured.
	disableVertexShaderTextures(0);
	disablePixelShaderTextures(0);
	bool alpha = false;
	for (const SColor& colour : corners)
		alpha = alpha || colour.getAlpha() < 255;
	setRenderStates2DMode(alpha, false, false);
	draw2DQuads(vertices, 1);
}

} // namespace video
} // namespace irr
