// Test-only: writes ActorX PSK meshes and PSA animations, little-endian chunks of a 32-byte
// header and fixed-size records. Record sizes and counts can be set to wrong values.
#ifndef PSK_WRITER_H_INCLUDED
#define PSK_WRITER_H_INCLUDED

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Appends little-endian values to Bytes, building each wider value from narrower ones low half
// first, so u32(0x01020304) appends 04 03 02 01.
class RyLeWriter
{
public:
	std::vector<uint8_t> Bytes;

	void u8(uint8_t v) { Bytes.push_back(v); }
	void u16(uint16_t v) { u8(uint8_t(v)); u8(uint8_t(v >> 8)); }
	void u32(uint32_t v) { u16(uint16_t(v)); u16(uint16_t(v >> 16)); }
	void s32(int32_t v) { u32(uint32_t(v)); }
	// Writes the float's bit pattern, copied through memcpy, as a u32.
	void f32(float v) { uint32_t u; std::memcpy(&u, &v, 4); u32(u); }
	void zeros(size_t n) { Bytes.insert(Bytes.end(), n, 0); }
	//! text in a field of n bytes, NUL-padded (no NUL when text fills it).
	void text(const std::string& t, size_t n)
	{
		// Always writes exactly n bytes. A longer string is cut at n, so a 64-byte name field can
		// be written with no terminator.
		for (size_t i = 0; i < n; ++i)
			u8(i < t.size() ? uint8_t(t[i]) : 0);
	}
	// Each chunk header takes 32 bytes: a 20-byte name, a zero, the record size and the count. The
	// caller writes the records after it.
	void chunk(const char* name, int32_t recordSize, int32_t count)
	{
		text(name, 20);
		s32(0);
		s32(recordSize);
		s32(count);
	}
};

struct SPskWedge
{
	uint16_t Point;
	float U, V;
	uint8_t Material;
};

struct SPskFace
{
	std::array<uint16_t, 3> Wedges;
	uint8_t Material;
};

struct SPskBone
{
	std::string Name;
	int32_t Parent;
	std::array<float, 4> Orientation; // x, y, z, w
	std::array<float, 3> Position;
	// When set, the bone writer fills all 64 name bytes with 'b' and ignores Name.
	bool NameUnterminated = false;
};

struct SPskWeight
{
	float Weight;
	int32_t Point;
	int32_t Bone;
};

//! A chunk's record size and count as written; -1 keeps the true value.
struct SPskChunkOverride
{
	// Because -1 means "keep", -1 itself can never be written as an overriding value.
	int32_t RecordSize = -1;
	int32_t Count = -1;
};

inline void ryWritePskBones(RyLeWriter& w, const std::vector<SPskBone>& bones, const SPskChunkOverride& o)
{
	// A bone record of 120 bytes: 64 name, 4 + 4 + 4, 16 orientation, 12 position and 16 of the
	// trailing floats.
	w.chunk("REFSKELT0000", o.RecordSize != -1 ? o.RecordSize : 120, o.Count != -1 ? o.Count : int32_t(bones.size()));
	for (const SPskBone& b : bones)
	{
		if (b.NameUnterminated)
			w.text(std::string(64, 'b'), 64);
		else
			w.text(b.Name, 64);
		w.u32(0);
		w.s32(0);
		w.s32(b.Parent);
		for (float f : b.Orientation)
			w.f32(f);
		for (float f : b.Position)
			w.f32(f);
		// These four fixed 1.0 floats fill out the 120-byte record.
		w.f32(1.0f);
		w.f32(1.0f);
		w.f32(1.0f);
		w.f32(1.0f);
	}
}

class PskWriter
{
public:
	std::vector<std::array<float, 3>> Points;
	std::vector<SPskWedge> Wedges;
	std::vector<SPskFace> Faces;
	uint32_t Materials = 1;
	std::vector<SPskBone> Bones;
	std::vector<SPskWeight> Weights;
	//! By chunk: 0 points, 1 wedges, 2 faces, 3 materials, 4 bones, 5 raw weights.
	std::array<SPskChunkOverride, 6> Overrides;

	std::vector<uint8_t> bytes() const
	{
		RyLeWriter w;
		w.chunk("ACTRHEAD", 0, 0);
		// The true record sizes match what the loops write: points 12 (three floats), wedges 16
		// (2+2+4+4+1+1+2), faces 12 (6+1+1+4), materials 88 (64+24) and weights 12.
		w.chunk("PNTS0000", size(0, 12), count(0, Points.size()));
		for (const auto& p : Points)
			for (float f : p)
				w.f32(f);
		w.chunk("VTXW0000", size(1, 16), count(1, Wedges.size()));
		for (const SPskWedge& v : Wedges)
		{
			w.u16(v.Point);
			w.u16(0);
			w.f32(v.U);
			w.f32(v.V);
			w.u8(v.Material);
			w.u8(0);
			w.u16(0);
		}
		w.chunk("FACE0000", size(2, 12), count(2, Faces.size()));
		for (const SPskFace& f : Faces)
		{
			for (uint16_t i : f.Wedges)
				w.u16(i);
			w.u8(f.Material);
			w.u8(0);
			w.u32(1);
		}
		// Materials only sets how many name records are written. The faces' and wedges' Material
		// bytes are not checked against it.
		w.chunk("MATT0000", size(3, 88), count(3, Materials));
		for (uint32_t m = 0; m < Materials; ++m)
		{
			w.text("material" + std::to_string(m), 64);
			w.zeros(24);
		}
		// The bones chunk reads Overrides[4] directly instead of going through size and count.
		ryWritePskBones(w, Bones, Overrides[4]);
		w.chunk("RAWWEIGHTS", size(5, 12), count(5, Weights.size()));
		for (const SPskWeight& x : Weights)
		{
			w.f32(x.Weight);
			w.s32(x.Point);
			w.s32(x.Bone);
		}
		return w.Bytes;
	}

private:
	// Each helper returns the override unless it is -1. count narrows the real size_t to int32_t.
	int32_t size(int c, int32_t real) const { return Overrides[c].RecordSize != -1 ? Overrides[c].RecordSize : real; }
	int32_t count(int c, size_t real) const { return Overrides[c].Count != -1 ? Overrides[c].Count : int32_t(real); }
};

struct SPsaAnim
{
	std::string Name;
	float Rate;
	int32_t FirstFrame;
	int32_t FrameCount;
};

struct SPsaKey
{
	std::array<float, 3> Position;
	std::array<float, 4> Orientation; // x, y, z, w
};

class PsaWriter
{
public:
	std::vector<SPskBone> Bones;
	std::vector<SPsaAnim> Anims;
	//! Frame f, bone b at f * bones + b.
	std::vector<SPsaKey> Keys;
	//! By chunk: 0 bones, 1 animations, 2 keys.
	std::array<SPskChunkOverride, 3> Overrides;

	std::vector<uint8_t> bytes() const
	{
		RyLeWriter w;
		w.chunk("ANIMHEAD", 0, 0);
		ryWritePskBones(w, Bones, Overrides[0]);
		// 168 = 64 name + 64 group + four ints (16) + three floats (12) + three ints (12).
		w.chunk("ANIMINFO", Overrides[1].RecordSize != -1 ? Overrides[1].RecordSize : 168,
			Overrides[1].Count != -1 ? Overrides[1].Count : int32_t(Anims.size()));
		for (const SPsaAnim& a : Anims)
		{
			w.text(a.Name, 64);
			w.text("group", 64);
			w.s32(int32_t(Bones.size()));
			w.s32(0);
			w.s32(0);
			w.s32(0);
			w.f32(0.0f);
			// FrameCount is written twice, once as a float here and once as an int in the last
			// field.
			w.f32(float(a.FrameCount));
			w.f32(a.Rate);
			w.s32(0);
			w.s32(a.FirstFrame);
			w.s32(a.FrameCount);
		}
		// 32 = 12 position + 16 orientation + one trailing float.
		w.chunk("ANIMKEYS", Overrides[2].RecordSize != -1 ? Overrides[2].RecordSize : 32,
			Overrides[2].Count != -1 ? Overrides[2].Count : int32_t(Keys.size()));
		for (const SPsaKey& k : Keys)
		{
			for (float f : k.Position)
				w.f32(f);
			for (float f : k.Orientation)
				w.f32(f);
			w.f32(1.0f);
		}
		return w.Bytes;
	}
};

#endif
