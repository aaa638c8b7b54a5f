// The engine's shader folders around the GPU programming services: the compiled-shader cache
// under the data folder, the include folders every compilation searches, and the callback the
// shader-folder watch calls with the files that changed.
#ifndef RY_SHADER_FOLDERS_H_INCLUDED
#define RY_SHADER_FOLDERS_H_INCLUDED

#include <irrArray.h>
#include <irrTypes.h>
#include <path.h>

class IRyGPUProgrammingServices;

//! The data folder joined with "shadersCache".
irr::io::path ryShaderCacheFolder();
//! Read only while an archive is mounted (a packed demo never writes); otherwise read, check
//! dates and write.
irr::u32 ryShaderCacheFlags();

//! Right after the engine manager is made: points the services at the cache and builds the
//! include folder list (the data folder joined with "shadersSURF2", then "shadersPP"). The
//! services are kept, not owned, for ryOnShaderFilesChanged until ryStopShaderFolders.
void ryStartShaderFolders(IRyGPUProgrammingServices* services);
//! Forgets the services and the include folders (before the engine manager goes).
void ryStopShaderFolders();
//! The include folders of the running engine; empty while it is down.
const irr::core::array<irr::io::path>& ryGetShaderIncludeFolders();

//! The shader-folder watch's callback: recompiles what the changed files touch. Does nothing
//! while an archive is mounted, for no names, or before ryStartShaderFolders.
void ryOnShaderFilesChanged(irr::u32 count, const char* const* names);

#endif
