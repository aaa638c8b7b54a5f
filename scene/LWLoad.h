// Reader of big-endian IFF chunk files (point lookups, morph maps): chunk IDs and sizes, nested
// up to 32 deep, and arrays of 32-bit words.
#ifndef LW_LOAD_H_INCLUDED
#define LW_LOAD_H_INCLUDED

#include <irrTypes.h>

namespace irr { namespace io { class IReadFile; } }

//! Four characters as the 32-bit number a big-endian file stores them as.
inline constexpr irr::u32 ryMakeIffId(char a, char b, char c, char d)
{
	return (irr::u32(irr::u8(a)) << 24) | (irr::u32(irr::u8(b)) << 16) | (irr::u32(irr::u8(c)) << 8) | irr::u32(irr::u8(d));
}

const irr::u32 ID_FORM = ryMakeIffId('F', 'O', 'R', 'M');

class LWLoad
{
public:
	static const irr::u32 MaxDepth = 32;

	LWLoad();
	~LWLoad();

	//! Keeps the file (one reference); false when a file is already open or file is null.
	bool open(irr::io::IReadFile* file);
	//! Drops the file and the chunk stack; true.
	bool close();

	//! Reads a chunk ID and size and opens the chunk; answers the ID, or 0 when the header cannot
	//! be read or 32 chunks are already open. The name is only for the caller's reading.
	irr::u32 pushChunk(const char* name = 0);
	//! Closes the innermost chunk and moves to its end; false when none is open or the end is
	//! not in the file.
	bool popChunk();

	//! Read n values; answer how many were read whole (fewer at the end of the file; the rest
	//! of out is set to 0).
	irr::u32 readI4(irr::s32* out, irr::u32 n);
	irr::u32 readU4(irr::u32* out, irr::u32 n);
	//! Bytes up to and including a NUL into buffer (bufferSize bytes); answers the length
	//! without the NUL, or -1 when no NUL comes within the buffer or the file.
	irr::s32 readString(char* buffer, irr::u32 bufferSize);

	//! Bytes left in the file from the current position (0 when closed).
	long getRemaining() const;

private:
	struct SState;
	SState* State;

	LWLoad(const LWLoad&) = delete;
	LWLoad& operator=(const LWLoad&) = delete;
};

#endif
