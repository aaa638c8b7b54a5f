// The packer: a demo, a scene, a folder or a list of files, with the engine's shaders and
// textures, into one ZIP archive carried by a copy of the program or written beside it as
// ".dat"; the packed run and the extraction of a packed scene.
#ifndef RY_PACKER_H_INCLUDED
#define RY_PACKER_H_INCLUDED

#include <cstddef>
#include <cstdint>

class CRyZipWriter;

//! "-demoexe"/"-demodat": a demo file, or a scene file (a name holding ".rscn"). 0 or -1.
int ryPackDemo(const char* source, const char* target, int dat);
//! "-direxe"/"-dirdat": every file directly in the folder. 0 or -1.
int ryPackDirectory(const char* folder, const char* target, int dat);
//! "-dirlistexe"/"-dirlistdat": what the list file's lines name. 0 or -1.
int ryPackList(const char* listFile, const char* target, int dat);
//! "-exersc": a copy of the program carrying the engine's shaders and textures. 0 or -1.
int ryPackShaderResource(const char* target);

//! "-extract": the scene packed into the running program into "ExeExtract". 0 or -1.
int ryExtractPackedScene(const char* exePath);
//! The archive's scene files into "<folder>/ExeExtract". Every name is checked before anything
//! is written; nothing is written outside that folder and no link is followed. 0 or -1.
int ryExtractArchive(const uint8_t* bytes, size_t size, const char* folder);

//! Plays what the archive carried by the program (or the ".dat" beside it) holds. 0 or -1.
int ryRunPackedDemo(const char* exePath, const char* captureBase, float fps);

// Building blocks: each adds files to the open archive. 0, or -1 with an error box.
int ryPackCollectDemoFiles(CRyZipWriter* archive, const char* demoFile);
int ryPackAddDirectory(CRyZipWriter* archive, const char* folder);
int ryPackAddListFile(CRyZipWriter* archive, const char* listFile);
//! The files (no folders, no recursion) in base/folder matching pattern (case ignored), sorted
//! by name, each named "folder/name". An entry that would leave base fails.
int ryPackAddFolderFiles(CRyZipWriter* archive, const char* base, const char* folder, const char* pattern);
int ryPackAddImages(CRyZipWriter* archive, const char* base, const char* folder);
int ryPackAddShaders(CRyZipWriter* archive, const char* base, const char* folder);
//! file (relative to base) under its own name.
int ryPackAddFileRelative(CRyZipWriter* archive, const char* base, const char* file);
//! file (relative to base, or absolute) under entryName.
int ryPackAddFile(CRyZipWriter* archive, const char* entryName, const char* base, const char* file);

#endif
