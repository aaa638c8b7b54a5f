// The one bounds-checked reader for binary data that comes from outside (files, archives,
// network): every read checks what is left first and fails instead of running past the end.
#ifndef RY_BYTE_READER_H_INCLUDED
#define RY_BYTE_READER_H_INCLUDED

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

//! Reads values from a byte range it does not own. A read that does not fit leaves the
//! position where it was, sets the failed flag and answers false; the flag stays set until
//! clearFailed(), so a parser may read a whole record and check once.
class RyByteReader
{
public:
	RyByteReader() {}
	RyByteReader(const void* data, size_t size)
		: Data(static_cast<const uint8_t*>(data)), Size(data ? size : 0) {}

	size_t getPos() const { return Pos; }
	size_t getSize() const { return Size; }
	size_t remaining() const { return Size - Pos; }
	bool hasFailed() const { return Failed; }
	void clearFailed() { Failed = false; }
	const uint8_t* getData() const { return Data; }

	//! Moves to an absolute position; a position past the end fails.
	bool seek(size_t pos)
	{
		if (pos > Size)
			return fail();
		Pos = pos;
		return true;
	}

	bool skip(size_t count)
	{
		if (count > remaining())
			return fail();
		Pos += count;
		return true;
	}

	//! True when count more bytes can be read (does not set the failed flag).
	bool canRead(size_t count) const { return count <= remaining(); }

	//! Copies count bytes out.
	bool readBytes(void* out, size_t count)
	{
		if (count > remaining())
			return fail();
		if (count)
			std::memcpy(out, Data + Pos, count);
		Pos += count;
		return true;
	}

	//! Hands out a view of the next count bytes (valid as long as the data) and moves past it.
	bool span(size_t count, const uint8_t*& out)
	{
		if (count > remaining())
			return fail();
		out = Data + Pos;
		Pos += count;
		return true;
	}

	//! A sub-reader over the next count bytes; this reader moves past them.
	bool subReader(size_t count, RyByteReader& out)
	{
		const uint8_t* p = nullptr;
		if (!span(count, p))
			return false;
		out = RyByteReader(p, count);
		return true;
	}

	//! Native byte order.
	template <typename T> bool read(T& out) { return readOrdered(out, false, false); }
	//! Big-endian (most significant byte first).
	template <typename T> bool readBE(T& out) { return readOrdered(out, true, false); }
	//! Little-endian.
	template <typename T> bool readLE(T& out) { return readOrdered(out, false, true); }

	//! Convenience forms that answer the value, or zero after a failed read (check hasFailed()).
	template <typename T> T read() { T v{}; if (!read(v)) v = T{}; return v; }
	template <typename T> T readBE() { T v{}; if (!readBE(v)) v = T{}; return v; }
	template <typename T> T readLE() { T v{}; if (!readLE(v)) v = T{}; return v; }

	//! Decodes a big-endian value from raw bytes the caller has already bounds-checked.
	template <typename T> static T loadBE(const uint8_t* p)
	{
		using U = typename Unsigned<sizeof(T)>::type;
		U u = 0;
		for (size_t i = 0; i < sizeof(T); ++i)
			u = static_cast<U>((u << 8) | p[i]);
		T v;
		std::memcpy(&v, &u, sizeof(T));
		return v;
	}

	template <typename T> static T loadLE(const uint8_t* p)
	{
		using U = typename Unsigned<sizeof(T)>::type;
		U u = 0;
		for (size_t i = sizeof(T); i-- > 0;)
			u = static_cast<U>((u << 8) | p[i]);
		T v;
		std::memcpy(&v, &u, sizeof(T));
		return v;
	}

private:
	template <size_t N> struct Unsigned;

	bool fail()
	{
		Failed = true;
		return false;
	}

	template <typename T> bool readOrdered(T& out, bool bigEndian, bool littleEndian)
	{
		static_assert(std::is_arithmetic<T>::value, "RyByteReader reads numbers");
		if (sizeof(T) > remaining())
			return fail();
		const uint8_t* p = Data + Pos;
		if (bigEndian)
			out = loadBE<T>(p);
		else if (littleEndian)
			out = loadLE<T>(p);
		else
			std::memcpy(&out, p, sizeof(T));
		Pos += sizeof(T);
		return true;
	}

	const uint8_t* Data = nullptr;
	size_t Size = 0;
	size_t Pos = 0;
	bool Failed = false;
};

template <> struct RyByteReader::Unsigned<1> { typedef uint8_t type; };
template <> struct RyByteReader::Unsigned<2> { typedef uint16_t type; };
template <> struct RyByteReader::Unsigned<4> { typedef uint32_t type; };
template <> struct RyByteReader::Unsigned<8> { typedef uint64_t type; };

#endif
