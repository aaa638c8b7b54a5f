// What the foundation needs of the running engine, whose context and window commands live in
// the engine API above it: the device (for the file-system modes) and the engine window (hidden
// around message boxes). The API installs these hooks at system start; without them the
// foundation behaves as with the engine down (no device, no window).
#ifndef RY_ENGINE_HOOKS_H_INCLUDED
#define RY_ENGINE_HOOKS_H_INCLUDED

namespace irr { class IrrlichtDevice; }

struct SRyEngineHooks
{
	//! The running engine's device, or null while the engine is down.
	irr::IrrlichtDevice* (*getDevice)();
	//! Hides the engine window; does nothing when there is none.
	void (*hideWindow)();
	//! Shows the engine window again; does nothing when there is none.
	void (*showWindow)();
};

//! Installs the hooks (copied); null, or a null member, puts back the engine-down behaviour.
void rySetEngineHooks(const SRyEngineHooks* hooks);

//! The device through the hook; null without one.
irr::IrrlichtDevice* ryEngineDevice();
//! The window operations through the hooks; nothing without them.
void ryEngineHideWindow();
void ryEngineShowWindow();

#endif
