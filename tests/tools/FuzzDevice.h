// The null device a fuzz target reads through (file system, loaders, driver): made at the first
// input and dropped when the process ends, so the leak check at exit sees nothing of it.
#ifndef FUZZ_DEVICE_H_INCLUDED
#define FUZZ_DEVICE_H_INCLUDED

#include <irrlicht.h>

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

#endif
