// Tells the engine's flat layer when a device's file system goes away, so that nothing keeps
// pointing at it (or at the device's logger) after the device is destroyed.
#ifndef RY_DEVICE_WATCH_H_INCLUDED
#define RY_DEVICE_WATCH_H_INCLUDED

namespace irr { namespace io { class IFileSystem; } }

typedef void (*RyFileSystemGoneFn)(irr::io::IFileSystem* fileSystem, void* user);

//! Calls fn(fileSystem, user) once, while the file system is being destroyed (the engine
//! library destroys a device's file system together with the device, before its logger).
//! A (fn, user) pair already registered for that file system is not added twice.
void ryWatchFileSystem(irr::io::IFileSystem* fileSystem, RyFileSystemGoneFn fn, void* user);

#endif
