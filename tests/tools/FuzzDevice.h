// The null device a fuzz target reads through (file system, loaders, driver): made at the first
// input and dropped when the process ends, so the leak check at exit sees nothing of it.
#ifndef FUZZ_DEVICE_H_INCLUDED
#define FUZZ_DEVICE_H_INCLUDED

#include <irrlicht.h>

#include <cstdint>
#include <vector>

inline irr::IrrlichtDevice* fuzzDevice()
{
	struct SHolder
	{
		irr::IrrlichtDevice* Device;
		SHolder() : Device(irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(16, 16)))
		{
			Device->getLogger()->setLogLevel(irr::ELL_NONE);
		}
		~SHolder() { Device->drop(); }
	};
	static SHolder holder;
	return holder.Device;
}

//! A file of the fuzz device reading bytes, which the caller keeps while the file is read. The
//! bytes are a copy of the input, so a read past them is past a heap block the sanitizer watches;
//! an empty input still gives the file a valid address.
inline irr::io::IReadFile* fuzzMemoryFile(std::vector<uint8_t>& bytes, const char* name)
{
	static uint8_t none = 0;
	return fuzzDevice()->getFileSystem()->createMemoryReadFile(
		bytes.empty() ? &none : bytes.data(), irr::s32(bytes.size()), name, false);
}

#endif
