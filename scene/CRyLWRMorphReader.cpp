/*
 * Opens a morph-map file as an IFF form and hands out its morphs one at a time. open checks the
 * "FORM"/"RMOR" header, keeps the morph count and the maximum point count, and sizes the index,
 * position and normal arrays once for the largest morph. Each readNext then reads one "VMOR" chunk
 * into the first PointCount entries of those arrays, checking its name, its point count and that
 * its indices ascend. readNext refuses to run until open has succeeded, and close clears every
 * field.
 */
#include "CRyLWRMorphReader.h"

#include "RyLog.h"

#include <cstring>

using namespace irr;

namespace
{
//! Bytes of one point in an "MMAP": its index, position and normal offsets.
const u64 MmapPointBytes = 4 + 12 + 12;
}

bool CRyLWRMorphReader::open(io::IReadFile* file)
{
	if (IsOpen || !Load.open(file))
		return false;
	IsOpen = true;
	// The three header words are the form type, the morph count and the maximum point count, in
	// that order.
	u32 header[3] = {};
	if (Load.pushChunk("FORM") != ID_FORM)
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorphReader::open: ID_FORM not found");
	else if (Load.readU4(header, 3) != 3)
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorphReader::open: header cut short");
	else if (header[0] != ID_RMOR)
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorphReader::open: ID_RMOR not found");
	else if (u64(header[2]) * MmapPointBytes > u64(Load.getRemaining()))
		// A morph of the maximum size must fit in the file; checked before the arrays are sized.
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorphReader::open: max_points = %u larger than the file", header[2]);
	else
	{
		MorphCount = header[1];
		MaxPoints = header[2];
		ryEngineLog(RY_LOG_DEBUG, "CRyLWRMorphReader::open: morph_count = %d, max_points = %d", int(MorphCount), int(MaxPoints));
		Indices.set_used(MaxPoints);
		Positions.set_used(MaxPoints * 3);
		Normals.set_used(MaxPoints * 3);
		Current = -1;
		return true;
	}
	// Every failing branch falls through to here, so a failed open leaves the reader detached and
	// reset.
	close();
	return false;
}

bool CRyLWRMorphReader::popForm()
{
	return IsOpen && Load.popChunk();
}

void CRyLWRMorphReader::close()
{
	Load.close();
	IsOpen = false;
	MorphCount = MaxPoints = PointCount = 0;
	Current = -1;
	Indices.clear();
	Positions.clear();
	Normals.clear();
}

bool CRyLWRMorph::readNext()
{
	// Widened to s64 so that Current = -1 is not read as a huge unsigned value; with MorphCount 2,
	// Current 1 gives 2 >= 2 and the read is refused.
	if (!IsOpen || s64(Current) + 1 >= s64(MorphCount))
		return false;
	const int number = Current + 1;
	if (Load.pushChunk("VMOR") != ID_VMOR)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorph::readNext: Morph %d: ID_VMOR not found", number);
		return false;
	}
	if (Load.pushChunk("NAME") != ID_NAME)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorph::readNext: Morph %d: ID_NAME not found", number);
		return false;
	}
	if (Load.readString(Name, sizeof(Name)) < 0)
	{
		Name[0] = 0;
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorph::readNext: Morph %d: name longer than %u characters or not terminated",
			number, MaxNameLength);
		return false;
	}
	// "NAME" is popped before "MMAP" is pushed, so both are read as chunks side by side inside
	// "VMOR".
	if (!Load.popChunk() || Load.pushChunk("MMAP") != ID_MMAP)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorph::readNext: Morph %d: ID_MMAP not found", number);
		return false;
	}
	u32 n = 0;
	if (Load.readU4(&n, 1) != 1)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorph::readNext: Morph %d: point count missing", number);
		return false;
	}
	if (n > MaxPoints)
	{
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorph::readNext: Morph %d: NumPoints=%u above max_points=%u", number, n, MaxPoints);
		return false;
	}
	static_assert(sizeof(f32) == sizeof(u32), "offsets are read as words");
	// The words come in three blocks: n indices, then 3n position offsets, then 3n normal offsets.
	// A morph of zero points reads nothing.
	if (n && (Load.readU4(Indices.pointer(), n) != n
		|| Load.readU4(reinterpret_cast<u32*>(Positions.pointer()), 3 * n) != 3 * n
		|| Load.readU4(reinterpret_cast<u32*>(Normals.pointer()), 3 * n) != 3 * n))
	{
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorph::readNext: Morph %d: points cut short", number);
		return false;
	}
	for (u32 k = 1; k < n; ++k)
	{
		// The morph data find vertices by walking or searching these in order.
		if (Indices[k] <= Indices[k - 1])
		{
			ryEngineLog(RY_LOG_ERROR, "CRyLWRMorph::readNext: Morph %d: point indices not ascending at %u", number, k);
			return false;
		}
	}
	// Stepping out of "MMAP" and then "VMOR" leaves the loader at the next morph's chunk.
	if (!Load.popChunk() || !Load.popChunk())
	{
		ryEngineLog(RY_LOG_ERROR, "CRyLWRMorph::readNext: Morph %d: chunk ends past the file", number);
		return false;
	}
	// Current advances only once the whole morph has been read.
	PointCount = n;
	Current = number;
	ryEngineLog(RY_LOG_DEBUG, "CRyLWRMorph::readNext: Morph %d: Name='%s' NumPoints=%d", number, Name, int(n));
	return true;
}
