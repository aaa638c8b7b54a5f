// Bounded reading for the mesh loaders. Every loader reads outside files whose sizes, counts
// and offsets may lie; these helpers hold the checks they all need, so that each loader keeps
// only its own format's rules: a read that would pass the end of its file or chunk answers
// false and leaves the reader where it was, and a refused file gets one log line.

#ifndef __S_MESH_FILE_READER_H_INCLUDED__
#define __S_MESH_FILE_READER_H_INCLUDED__

#include "IReadFile.h"
#include "irrArray.h"
#include "irrString.h"
#include "os.h"
#include <string.h>

namespace irr
{
namespace scene
{

//! The latest key frame a mesh file may give: a float holds every frame number up to it
//! exactly, and a frame count made of it fits an integer.
const s32 MaxMeshKeyFrame = 1 << 24;

//! Logs why a mesh file cannot be read and answers false, for the loader to return.
inline bool refuseMeshFile(const io::path& fileName, const c8* problem)
{
	os::Printer::log(problem, fileName, ELL_ERROR);
	return false;
}

inline bool refuseMeshFile(io::IReadFile* file, const c8* problem)
{
	return refuseMeshFile(file ? file->getFileName() : io::path(), problem);
}

//! A colour component within 0 to 1; not-a-number counts as 0.
inline f32 unitColorComponent(f32 value)
{
	if (!(value > 0.f))
		return 0.f;
	return value < 1.f ? value : 1.f;
}

//! Whether count records of size bytes from offset lie within total bytes; negative values
//! and products that would overflow are outside.
inline bool recordsWithin(s64 offset, s64 count, s64 size, s64 total)
{
	if (offset < 0 || count < 0 || size < 0 || total < 0 || offset > total)
		return false;
	return size == 0 || count <= (total - offset) / size;
}

//! The bytes of file from its position to its end; false after one log line when the file is
//! larger than maxSize or cannot be read whole.
inline bool readMeshFileBytes(io::IReadFile* file, core::array<u8>& out, u32 maxSize = 0x7FFFFFFF)
{
	out.clear();
	const long size = file->getSize() - file->getPos();
	if (size < 0 || size > (long)maxSize)
		return refuseMeshFile(file, "Mesh file is too large to read");
	out.set_used((u32)size);
	if (size && file->read(out.pointer(), (u32)size) != (s32)size)
		return refuseMeshFile(file, "Mesh file could not be read whole");
	return true;
}

//! Reading through a range of bytes in memory that never passes its end: a read that would
//! pass it answers false and leaves the position as it was.
class SMeshBytes
{
public:
	SMeshBytes() : Begin(0), Pos(0), End(0) {}
	SMeshBytes(const u8* begin, u32 size) : Begin(begin), Pos(begin), End(begin + size) {}
	explicit SMeshBytes(const core::array<u8>& bytes)
		: Begin(bytes.const_pointer()), Pos(Begin), End(Begin + bytes.size()) {}

	u32 left() const { return (u32)(End - Pos); }
	bool atEnd() const { return Pos == End; }
	//! bytes read since the start of the range
	u32 offset() const { return (u32)(Pos - Begin); }
	const u8* position() const { return Pos; }

	bool skip(u32 size)
	{
		if (size > left())
			return false;
		Pos += size;
		return true;
	}

	bool take(void* out, u32 size)
	{
		if (size > left())
			return false;
		memcpy(out, Pos, size);
		Pos += size;
		return true;
	}

	//! A value stored least significant byte first.
	template <class T>
	bool readLE(T& out)
	{
		u8 bytes[sizeof(T)];
		if (!take(bytes, sizeof(T)))
			return false;
		out = fromBytes<T>(bytes, false);
		return true;
	}

	//! A value stored most significant byte first.
	template <class T>
	bool readBE(T& out)
	{
		u8 bytes[sizeof(T)];
		if (!take(bytes, sizeof(T)))
			return false;
		out = fromBytes<T>(bytes, true);
		return true;
	}

	//! Text up to a zero byte, which is passed; false when the range holds no zero.
	bool readString(core::stringc& out)
	{
		const u8* zero = left() ? (const u8*)memchr(Pos, 0, left()) : 0;
		if (!zero)
			return false;
		out = core::stringc((const c8*)Pos, (u32)(zero - Pos));
		Pos = zero + 1;
		return true;
	}

	//! The next size bytes as a range of their own, this one moving past them; false when
	//! fewer are left.
	bool split(u32 size, SMeshBytes& part)
	{
		if (size > left())
			return false;
		part = SMeshBytes(Pos, size);
		Pos += size;
		return true;
	}

private:
	template <class T>
	static T fromBytes(const u8* bytes, bool bigEndian)
	{
		u8 ordered[sizeof(T)];
		for (u32 i = 0; i < sizeof(T); ++i)
			ordered[i] = bytes[bigEndian ? sizeof(T) - 1 - i : i];
		// ordered now holds the value least significant byte first
#ifdef __BIG_ENDIAN__
		for (u32 i = 0; i < sizeof(T) / 2; ++i)
		{
			const u8 swap = ordered[i];
			ordered[i] = ordered[sizeof(T) - 1 - i];
			ordered[sizeof(T) - 1 - i] = swap;
		}
#endif
		T value;
		memcpy(&value, ordered, sizeof(T));
		return value;
	}

	const u8* Begin;
	const u8* Pos;
	const u8* End;
};

//! Reading from a file inside a chunk that ends at file position end (the chunked formats that
//! read their file in place). Each read answers false when the chunk ends first.
struct SMeshFileChunk
{
	//! bytes between the file's position and end
	static u32 bytesLeft(io::IReadFile* file, long end)
	{
		const long pos = file->getPos();
		return pos < end ? (u32)(end - pos) : 0;
	}

	static bool read(io::IReadFile* file, long end, void* out, u32 size)
	{
		return size <= bytesLeft(file, end) && file->read(out, size) == (s32)size;
	}

	//! Text up to a zero byte, which is passed; read in blocks so that a long name costs no
	//! more than its length. False when the chunk holds no zero.
	static bool readString(io::IReadFile* file, long end, core::stringc& out)
	{
		out = "";
		// one byte more for a zero after the block, where appending it stops at the latest
		c8 block[257];
		for (;;)
		{
			const u32 size = core::min_(bytesLeft(file, end), (u32)sizeof(block) - 1);
			const long start = file->getPos();
			if (!size || file->read(block, size) != (s32)size)
				return false;
			block[size] = 0;
			// appended in place: a string made per block would cost an allocation each
			out.append(block, size);
			const u32 length = (u32)strlen(block);
			if (length < size)
				return file->seek(start + length + 1);
		}
	}

	//! Moves the file to end; readers never pass it, so this only moves forward.
	static bool skipTo(io::IReadFile* file, long end)
	{
		return file->getPos() <= end && file->seek(end);
	}
};

} // end namespace scene
} // end namespace irr

#endif
