// Test-only: writes morph-map files (".rmorph"): the "RMOR" form with one "VMOR" chunk (its
// "NAME" and "MMAP") per morph. Fields can be set to values a good file never holds.
#ifndef R_MORPH_WRITER_H_INCLUDED
#define R_MORPH_WRITER_H_INCLUDED

#include "RyBeWriter.h"

#include <string>
#include <vector>

struct SRMorphFixture
{
	std::string Name;
	std::vector<uint32_t> Indices;
	//! Three floats per index.
	std::vector<float> Positions;
	std::vector<float> Normals;
	//! Written in place of Indices.size() when not -1.
	int64_t PointCountOverride = -1;
	//! The name is written without its NUL.
	bool NameUnterminated = false;
};

class RMorphWriter
{
public:
	std::vector<SRMorphFixture> Morphs;
	//! Written in place of the largest point count when not -1, and of the morph count.
	int64_t MaxPointsOverride = -1;
	int64_t MorphCountOverride = -1;
	const char* FormType = "RMOR";

	std::vector<uint8_t> bytes() const
	{
		uint32_t maxPoints = 0;
		for (const SRMorphFixture& m : Morphs)
			if (m.Indices.size() > maxPoints)
				maxPoints = uint32_t(m.Indices.size());
		RyBeWriter w;
		w.tag("FORM");
		w.u32(0);
		w.tag(FormType);
		w.u32(MorphCountOverride >= 0 ? uint32_t(MorphCountOverride) : uint32_t(Morphs.size()));
		w.u32(MaxPointsOverride >= 0 ? uint32_t(MaxPointsOverride) : maxPoints);
		for (const SRMorphFixture& m : Morphs)
		{
			w.tag("VMOR");
			const size_t vmorSize = w.size();
			w.u32(0);
			w.tag("NAME");
			w.u32(uint32_t(m.Name.size() + (m.NameUnterminated ? 0 : 1)));
			w.Bytes.insert(w.Bytes.end(), m.Name.begin(), m.Name.end());
			if (!m.NameUnterminated)
				w.u8(0);
			w.tag("MMAP");
			const size_t mmapSize = w.size();
			w.u32(0);
			w.u32(m.PointCountOverride >= 0 ? uint32_t(m.PointCountOverride) : uint32_t(m.Indices.size()));
			for (uint32_t i : m.Indices)
				w.u32(i);
			for (float f : m.Positions)
				w.f32(f);
			for (float f : m.Normals)
				w.f32(f);
			w.patchU32(mmapSize, uint32_t(w.size() - mmapSize - 4));
			w.patchU32(vmorSize, uint32_t(w.size() - vmorSize - 4));
		}
		w.patchU32(4, uint32_t(w.size() - 8));
		return w.Bytes;
	}
};

#endif
