// One spelling for a shader file path, so that a file named one way by the folder watch and
// another way by a shader request or an #include is recognised as the same file.
#ifndef RY_SHADER_PATH_H_INCLUDED
#define RY_SHADER_PATH_H_INCLUDED

#include <path.h>

namespace irr { namespace io { class IFileSystem; } }

//! Absolute (a relative path is taken against the file system's working folder, or left
//! relative without one), '/' separators, no empty, "." or ".." parts, lower case. Only for
//! comparing: the result need not name the file on a case-sensitive disk.
irr::io::path ryNormaliseShaderPath(irr::io::IFileSystem* fileSystem, const irr::io::path& path);

#endif
