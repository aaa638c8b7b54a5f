// Reader of morph-map files (".rmorph"): an IFF form "RMOR" holding, per morph, a "VMOR" chunk
// with the morph's "NAME" and its "MMAP" (X-file vertex indices in ascending order with their
// position and normal offsets).
#ifndef C_RY_LWR_MORPH_READER_H_INCLUDED
#define C_RY_LWR_MORPH_READER_H_INCLUDED

#include "LWLoad.h"

#include <irrArray.h>

const irr::u32 ID_RMOR = ryMakeIffId('R', 'M', 'O', 'R');
const irr::u32 ID_VMOR = ryMakeIffId('V', 'M', 'O', 'R');
const irr::u32 ID_NAME = ryMakeIffId('N', 'A', 'M', 'E');
const irr::u32 ID_MMAP = ryMakeIffId('M', 'M', 'A', 'P');

//! The morph last read and the reader's position in the file.
class CRyLWRMorph
{
public:
	static const irr::u32 MaxNameLength = 127;

	//! Reads the next "VMOR" chunk; false after the last morph or when the chunk is not a
	//! well-formed morph (with a log line).
	bool readNext();

	irr::u32 MorphCount = 0;
	irr::u32 MaxPoints = 0;
	//! Number of the current morph from 0; -1 before the first.
	irr::s32 Current = -1;
	char Name[MaxNameLength + 1] = {};
	irr::u32 PointCount = 0;
	//! Sized by the maximum point count; the first PointCount (three floats each) are the
	//! current morph's.
	irr::core::array<irr::u32> Indices;
	irr::core::array<irr::f32> Positions;
	irr::core::array<irr::f32> Normals;

protected:
	LWLoad Load;
	bool IsOpen = false;
};

class CRyLWRMorphReader : public CRyLWRMorph
{
public:
	~CRyLWRMorphReader() { close(); }
	//! Requires "FORM" and "RMOR", reads the morph count and the maximum point count. False when
	//! already open, when the file cannot be attached or does not hold a morph map.
	bool open(irr::io::IReadFile* file);
	//! Steps out of the form (answers whether its end is in the file).
	bool popForm();
	void close();
};

#endif
