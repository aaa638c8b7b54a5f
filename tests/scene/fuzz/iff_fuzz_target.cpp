// Fuzz target for the IFF chunk reader: the first input byte chooses each step (open a chunk,
// close one, read words or a string), the rest is the file.
#include "LWLoad.h"
#include "FuzzDevice.h"
#include "FuzzLogger.h"

#include <irrlicht.h>

#include <cstdint>
#include <vector>

using namespace irr;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static CFuzzLogger logger;
	if (size < 1)
		return 0;
	const uint8_t steps = data[0];
	std::vector<uint8_t> bytes(data + 1, data + size);
	io::IReadFile* file = fuzzMemoryFile(bytes, "fuzz.iff");
	LWLoad reader;
	reader.open(file);
	file->drop();
	s32 words[64];
	char text[32];
	// Walk the file until nothing more can be read; the step byte varies the walk.
	for (unsigned step = 0; step < 4096; ++step)
	{
		bool progressed = false;
		switch ((steps >> (2 * (step % 4))) & 3)
		{
		case 0:
			progressed = reader.pushChunk() != 0;
			break;
		case 1:
			progressed = reader.popChunk();
			break;
		case 2:
			progressed = reader.readI4(words, 1 + step % 64) != 0;
			break;
		case 3:
			progressed = reader.readString(text, sizeof(text)) >= 0;
			break;
		}
		if (!progressed && reader.pushChunk() == 0 && !reader.popChunk() && reader.readU4(reinterpret_cast<u32*>(words), 1) == 0)
			break;
	}
	reader.close();
	return 0;
}
