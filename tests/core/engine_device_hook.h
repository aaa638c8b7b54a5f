// The device the foundation sees, handed over through its hooks as system start does it.
#ifndef TESTS_CORE_ENGINE_DEVICE_HOOK_H_INCLUDED
#define TESTS_CORE_ENGINE_DEVICE_HOOK_H_INCLUDED

#include "RyEngineHooks.h"

namespace irr { class IrrlichtDevice; }

inline irr::IrrlichtDevice*& testEngineDeviceSlot()
{
	static irr::IrrlichtDevice* device = nullptr;
	return device;
}

//! The foundation sees this device (null: the engine is down) until the next call.
inline void setTestEngineDevice(irr::IrrlichtDevice* device)
{
	testEngineDeviceSlot() = device;
	const SRyEngineHooks hooks = { [] { return testEngineDeviceSlot(); }, nullptr, nullptr };
	rySetEngineHooks(&hooks);
}

#endif
