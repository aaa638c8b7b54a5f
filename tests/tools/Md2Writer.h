// Test-only: writes Quake 2 MD2 models (header, texture coordinates, triangles, key frames),
// with header values that can be changed after layout.
#ifndef MD2_WRITER_H_INCLUDED
#define MD2_WRITER_H_INCLUDED

#include "PskWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct SMd2Triangle
{
	std::array<uint16_t, 3> Vertices;
	std::array<uint16_t, 3> TexCoords;
};

struct SMd2Frame
{
	float Scale[3];
	float Translate[3];
	std::string Name;
	std::vector<std::array<uint8_t, 4>> Vertices; // x, y, z, normal index
};

// A model as the writer lays it out: header, texture coordinates, triangles, frames. The header
// values after layout can be changed by Poke before the bytes are made.
struct SMd2Model
{
	int32_t SkinWidth = 64, SkinHeight = 32;
	std::vector<std::array<int16_t, 2>> TexCoords;
	std::vector<SMd2Triangle> Triangles;
	std::vector<SMd2Frame> Frames;
	int32_t FramePadding = 0;

	struct SHeader
	{
		int32_t Magic = 844121161, Version = 8, SkinWidth, SkinHeight, FrameSize, NumSkins = 0,
			NumVertices, NumTexCoords, NumTriangles, NumGlCommands = 0, NumFrames, OffsetSkins = 68,
			OffsetTexCoords, OffsetTriangles, OffsetFrames, OffsetGlCommands, OffsetEnd;
	};
	std::function<void(SHeader&)> Poke = [](SHeader&) {};

	std::vector<uint8_t> bytes() const
	{
		SHeader h;
		h.SkinWidth = SkinWidth;
		h.SkinHeight = SkinHeight;
		h.NumVertices = Frames.empty() ? 0 : int32_t(Frames[0].Vertices.size());
		h.FrameSize = 40 + 4 * h.NumVertices + FramePadding;
		h.NumTexCoords = int32_t(TexCoords.size());
		h.NumTriangles = int32_t(Triangles.size());
		h.NumFrames = int32_t(Frames.size());
		h.OffsetTexCoords = 68;
		h.OffsetTriangles = h.OffsetTexCoords + 4 * h.NumTexCoords;
		h.OffsetFrames = h.OffsetTriangles + 12 * h.NumTriangles;
		h.OffsetGlCommands = h.OffsetEnd = h.OffsetFrames + h.FrameSize * h.NumFrames;
		Poke(h);
		RyLeWriter w;
		for (int32_t v : {h.Magic, h.Version, h.SkinWidth, h.SkinHeight, h.FrameSize, h.NumSkins,
				 h.NumVertices, h.NumTexCoords, h.NumTriangles, h.NumGlCommands, h.NumFrames, h.OffsetSkins,
				 h.OffsetTexCoords, h.OffsetTriangles, h.OffsetFrames, h.OffsetGlCommands, h.OffsetEnd})
			w.s32(v);
		for (const std::array<int16_t, 2>& st : TexCoords)
		{
			w.u16(uint16_t(st[0]));
			w.u16(uint16_t(st[1]));
		}
		for (const SMd2Triangle& t : Triangles)
		{
			for (uint16_t v : t.Vertices)
				w.u16(v);
			for (uint16_t c : t.TexCoords)
				w.u16(c);
		}
		for (const SMd2Frame& f : Frames)
		{
			for (float s : f.Scale)
				w.f32(s);
			for (float t : f.Translate)
				w.f32(t);
			w.text(f.Name, 16);
			for (const std::array<uint8_t, 4>& v : f.Vertices)
				for (uint8_t b : v)
					w.u8(b);
			w.zeros(size_t(FramePadding));
		}
		return w.Bytes;
	}
};

//! A quad of side 10 in three key frames, "run1", "run2" and "wave1", each 4 units higher than
//! the one before (the file's Z is the mesh's Y).
inline SMd2Model md2RisingQuad()
{
	SMd2Model m;
	m.TexCoords = {{0, 0}, {63, 0}, {63, 31}, {0, 31}};
	m.Triangles = {{{0, 1, 2}, {0, 1, 2}}, {{0, 2, 3}, {0, 2, 3}}};
	const char* names[] = {"run1", "run2", "wave1"};
	for (int k = 0; k < 3; ++k)
		m.Frames.push_back({{1, 1, 1}, {0, 0, 4.f * k}, names[k],
			{{{0, 0, 0, 5}}, {{10, 0, 0, 5}}, {{10, 10, 0, 5}}, {{0, 10, 0, 5}}}});
	return m;
}

#endif
