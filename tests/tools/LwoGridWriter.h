// Test-only: a LightWave object (LWO2) of one surface whose polygons are the triangles of a square
// grid: cells x cells squares over -1 to 1 in x and y at depth z, rows from the bottom up, each
// square two triangles wound clockwise as seen from -z. A surface too large for one mesh buffer
// needs only a fine grid. The surface may be transparent, by its level or by an image.
#ifndef RY_LWO_GRID_WRITER_H_INCLUDED
#define RY_LWO_GRID_WRITER_H_INCLUDED

#include "RyBeWriter.h"

#include <cstdint>
#include <cstring>
#include <vector>

//! The point of a grid line crossing: column i, row j of cells + 1 each.
inline void lwoGridPoint(uint32_t cells, uint32_t i, uint32_t j, float& x, float& y)
{
	x = -1.f + 2.f * float(i) / float(cells);
	y = -1.f + 2.f * float(j) / float(cells);
}

//! The corners (column, row) of triangle t of a grid, in the order the file gives them.
inline void lwoGridTriangle(uint32_t cells, uint32_t t, uint32_t columns[3], uint32_t rows[3])
{
	const uint32_t i = t / 2 % cells, j = t / 2 / cells;
	static const uint32_t upper[3][2] = { { 0, 0 }, { 0, 1 }, { 1, 1 } };
	static const uint32_t lower[3][2] = { { 0, 0 }, { 1, 1 }, { 1, 0 } };
	const uint32_t (*corners)[2] = t % 2 ? lower : upper;
	for (int c = 0; c < 3; ++c)
	{
		columns[c] = i + corners[c][0];
		rows[c] = j + corners[c][1];
	}
}

//! The file: a surface "Grid" of the colour r, g, b (0 to 1) over 2 * cells * cells triangles,
//! of the transparency given (0 opaque to 1 clear) and, when an image file is named, with that
//! image on its transparency channel (projected by UV; the file has no UV map, so every
//! corner takes the image's first texel).
inline std::vector<uint8_t> lwoGridFile(uint32_t cells, float z, float r, float g, float b, float transparency = 0.f,
	const char* transparencyImage = nullptr)
{
	// point indices are written in two bytes, which reach 0xFEFF
	const uint32_t side = cells + 1;
	RyBeWriter points, polygons, tags, surface;
	for (uint32_t j = 0; j < side; ++j)
		for (uint32_t i = 0; i < side; ++i)
		{
			float x, y;
			lwoGridPoint(cells, i, j, x, y);
			points.f32(x);
			points.f32(y);
			points.f32(z);
		}
	polygons.tag("FACE");
	for (uint32_t t = 0; t < 2 * cells * cells; ++t)
	{
		uint32_t columns[3], rows[3];
		lwoGridTriangle(cells, t, columns, rows);
		polygons.u16(3);
		for (int c = 0; c < 3; ++c)
			polygons.u16(uint16_t(rows[c] * side + columns[c]));
	}
	// every polygon of the surface, as LightWave tags them
	tags.tag("SURF");
	for (uint32_t t = 0; t < 2 * cells * cells; ++t)
	{
		if (t < 0xFF00)
			tags.u16(uint16_t(t));
		else
			tags.u32(0xFF000000u | t);
		tags.u16(0);
	}
	const char name[] = { 'G', 'r', 'i', 'd', 0, 0 };
	surface.bytes(std::vector<uint8_t>(name, name + 6));
	surface.u16(0); // no source surface
	surface.tag("COLR");
	surface.u16(14);
	surface.f32(r);
	surface.f32(g);
	surface.f32(b);
	surface.u16(0); // no envelope
	if (transparency != 0.f)
	{
		surface.tag("TRAN");
		surface.u16(6);
		surface.f32(transparency);
		surface.u16(0);
	}
	// a texture block: its header (ordinal, channel, enabled), then its projection and clip
	RyBeWriter clip;
	if (transparencyImage)
	{
		std::vector<uint8_t> still(transparencyImage, transparencyImage + std::strlen(transparencyImage) + 1);
		if (still.size() & 1)
			still.push_back(0);
		clip.u32(1);
		clip.tag("STIL");
		clip.u16(uint16_t(still.size()));
		clip.bytes(still);

		RyBeWriter block;
		block.tag("IMAP");
		block.u16(2 + 10 + 8);
		block.u8(0x80);
		block.u8(0);
		block.tag("CHAN");
		block.u16(4);
		block.tag("TRAN");
		block.tag("ENAB");
		block.u16(2);
		block.u16(1);
		block.tag("PROJ");
		block.u16(2);
		block.u16(5);
		block.tag("IMAG");
		block.u16(2);
		block.u16(1);
		surface.tag("BLOK");
		surface.u16(uint16_t(block.size()));
		surface.bytes(block.Bytes);
	}

	RyBeWriter file;
	file.tag("FORM");
	file.u32(0);
	file.tag("LWO2");
	auto chunk = [&file](const char* tag, const std::vector<uint8_t>& body) {
		file.tag(tag);
		file.u32(uint32_t(body.size()));
		file.bytes(body);
	};
	chunk("TAGS", std::vector<uint8_t>(name, name + 6));
	chunk("PNTS", points.Bytes);
	chunk("POLS", polygons.Bytes);
	chunk("PTAG", tags.Bytes);
	if (transparencyImage)
		chunk("CLIP", clip.Bytes);
	chunk("SURF", surface.Bytes);
	file.patchU32(4, uint32_t(file.size() - 8));
	return file.Bytes;
}

#endif
