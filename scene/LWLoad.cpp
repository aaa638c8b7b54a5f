/*
 * Reads big-endian chunked files: open takes a reference on the file, pushChunk reads an 8-byte ID
 * and size header and records where that chunk ends, and popChunk seeks to the recorded end so the
 * caller can skip whatever it left unread. The file and the stack of ends live in a private state
 * that exists only between open and close, and the destructor closes.
 */
#include "LWLoad.h"

#include "RyByteReader.h"

#include <IReadFile.h>
#include <cstring>

using namespace irr;

struct LWLoad::SState
{
	io::IReadFile* File;
	u32 ChunkEnds[MaxDepth];
	u32 Depth;
};

LWLoad::LWLoad() : State(0) {}

LWLoad::~LWLoad()
{
	close();
}

bool LWLoad::open(io::IReadFile* file)
{
	if (State || !file)
		return false;
	State = new SState();
	State->File = file;
	State->Depth = 0;
	file->grab();
	return true;
}

bool LWLoad::close()
{
	if (State)
	{
		State->File->drop();
		delete State;
		State = 0;
	}
	return true;
}

long LWLoad::getRemaining() const
{
	if (!State)
		return 0;
	const long left = State->File->getSize() - State->File->getPos();
	return left > 0 ? left : 0;
}

u32 LWLoad::pushChunk(const char* /*name*/)
{
	if (!State || State->Depth >= MaxDepth)
		return 0;
	u8 header[8];
	if (State->File->read(header, sizeof(header)) != (s32)sizeof(header))
		return 0;
	RyByteReader r(header, sizeof(header));
	const u32 id = r.readBE<u32>();
	const u32 size = r.readBE<u32>();
	// An end past 4 GiB cannot be sought to; keep it at the top so that popChunk fails.
	const u64 end = (u64)State->File->getPos() + size;
	State->ChunkEnds[State->Depth++] = end > 0xFFFFFFFFu ? 0xFFFFFFFFu : (u32)end;
	return id;
}

bool LWLoad::popChunk()
{
	if (!State || State->Depth == 0)
		return false;
	const u32 end = State->ChunkEnds[--State->Depth];
	// The chunk is popped even when its end lies past the file and no seek happens.
	if ((long)end > State->File->getSize())
		return false;
	return State->File->seek((long)end, false);
}

namespace
{

//! Reads n big-endian words in blocks; answers how many were read whole.
template <typename T> u32 readWords(io::IReadFile* file, T* out, u32 n)
{
	const u32 block = 1024;
	u8 bytes[block * 4];
	u32 done = 0;
	while (done < n)
	{
		const u32 want = (n - done < block) ? n - done : block;
		const s32 got = file->read(bytes, want * 4);
		// A partial last word is dropped and ends the read: 10 bytes got for 3 words give 2 whole
		// ones.
		const u32 whole = got > 0 ? (u32)got / 4 : 0;
		for (u32 i = 0; i < whole; ++i)
			out[done + i] = RyByteReader::loadBE<T>(bytes + 4 * i);
		done += whole;
		if (whole < want)
			break;
	}
	for (u32 i = done; i < n; ++i)
		out[i] = 0;
	return done;
}

} // namespace

u32 LWLoad::readI4(s32* out, u32 n)
{
	if (!State || (!out && n))
		return 0;
	return readWords(State->File, out, n);
}

u32 LWLoad::readU4(u32* out, u32 n)
{
	if (!State || (!out && n))
		return 0;
	return readWords(State->File, out, n);
}

s32 LWLoad::readString(char* buffer, u32 bufferSize)
{
	if (!State || !buffer || bufferSize == 0)
		return -1;
	for (u32 i = 0; i < bufferSize; ++i)
	{
		char c;
		if (State->File->read(&c, 1) != 1)
		{
			buffer[0] = 0;
			return -1;
		}
		buffer[i] = c;
		if (c == 0)
			return (s32)i;
	}
	// A string that fills the buffer without a NUL is kept, cut to bufferSize - 1 characters.
	buffer[bufferSize - 1] = 0;
	return -1;
}
