// The compiled-shader disk cache of the GPU programming services.
#include "CRyGPUProgrammingServices.h"

#include "RyBase32.h"
#include "RyHash160.h"
#include "RyLog.h"

#include <IFileSystem.h>
#include <IReadFile.h>
#include <IWriteFile.h>
#include <IrrlichtDevice.h>

#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

using namespace irr;

namespace
{
// The SPIR-V magic number must be the first word, and these two opcodes are what the check looks
// for; each instruction's first word holds its word count in the high 16 bits and its opcode in
// the low 16.
const u32 SpirvMagic = 0x07230203u;
const u32 SpirvOpEntryPoint = 15;
const u32 SpirvOpFunctionEnd = 56;

//! Cached code is only ever handed to the driver when it is a whole SPIR-V module: a header,
//! instructions that tile the words exactly, an entry point, and a function end last. A file
//! cut short by a crash, an empty file or code of another compiler fails here.
bool isWholeSpirvModule(const u8* bytes, u32 size)
{
	// Fewer than five words cannot hold the header, and a size that is not a multiple of four
	// cannot be whole words, so both fail before any word is read.
	if (!bytes || size < 5 * 4 || size % 4)
		return false;
	const u32 count = size / 4;
	// Words are copied out rather than read through a cast, so the bytes need no alignment; they
	// are read in host order, so a module stored in the other byte order fails the magic check.
	auto word = [bytes](u32 i) {
		u32 w;
		std::memcpy(&w, bytes + 4 * i, 4);
		return w;
	};
	if (word(0) != SpirvMagic)
		return false;
	bool entryPoint = false;
	u32 lastOpcode = 0;
	// Instructions start after the five header words; e.g. a 20-byte file is only a header, the
	// loop never runs, and the module fails for lack of an entry point.
	for (u32 i = 5; i < count;)
	{
		const u32 length = word(i) >> 16;
		// A zero count would never advance i, and a count larger than the words left would run
		// past the end, so both fail.
		if (length == 0 || length > count - i)
			return false;
		lastOpcode = word(i) & 0xffffu;
		if (lastOpcode == SpirvOpEntryPoint)
			entryPoint = true;
		i += length;
	}
	// lastOpcode ends as the opcode of the final instruction, so a module cut at an instruction
	// boundary still fails unless a function end comes last.
	return entryPoint && lastOpcode == SpirvOpFunctionEnd;
}

//! The whole file as text (a NUL after it), or false when it does not open or reads short.
bool readFileText(io::IFileSystem* fileSystem, const io::path& path, core::array<c8>& text)
{
	io::IReadFile* file = fileSystem->createAndOpenFile(path);
	if (!file)
		return false;
	const long size = file->getSize();
	bool ok = size >= 0;
	if (ok)
	{
		// One byte more than the file is allocated and set to NUL, so the text can be walked with
		// C string functions and printed; an empty file gives just the NUL and needs no read.
		text.set_used(u32(size) + 1);
		text[u32(size)] = 0;
		ok = size == 0 || file->read(text.pointer(), u32(size)) == s32(size);
	}
	file->drop();
	return ok;
}

void slashes(io::path& path)
{
	// Backslashes become forward slashes so that one file reached by either spelling sorts and
	// compares as one dependency.
	path.replace('\\', '/');
}

void addDependency(core::array<io::path>& dependencies, const io::path& path)
{
	// This library's binary_search sorts the array first, so entries may be pushed unsorted and a
	// path already present is still found and not added twice.
	if (dependencies.binary_search(path) < 0)
		dependencies.push_back(path);
}

//! Writes the bytes to a file beside `path` and renames it over `path`, so a reader never sees
//! a half-written file; answers 0, or 1 when the file cannot be created, 2 when the write is
//! short (a partial file is removed).
int writeWholeFile(io::IFileSystem* fileSystem, const io::path& path, const void* bytes, u32 size)
{
	// The process id is added to the temporary name so two processes writing the same entry do not
	// share one temporary file, e.g. 'x.vso' becomes 'x.vso.tmp1234'.
	io::path temporary = path;
	temporary += ".tmp";
	temporary += core::stringc(s32(getpid()));
	io::IWriteFile* file = fileSystem->createAndWriteFile(temporary);
	if (!file)
		return 1;
	const bool whole = size == 0 || file->write(bytes, size) == s32(size);
	file->drop();
	// On POSIX, rename replaces an existing file in one step, so a reader sees either the old file
	// or the new one.
	if (!whole || std::rename(temporary.c_str(), path.c_str()) != 0)
	{
		std::remove(temporary.c_str());
		return 2;
	}
	return 0;
}
}

io::path CRyGPUProgrammingServices::getCacheFileName(io::IFileSystem* fileSystem, const io::path& shaderFile,
	const c8* entryPoint, const core::array<SShaderMacro>& sortedMacros, u8 stage)
{
	io::path folder = fileSystem->getFileDir(shaderFile);
	// Either separator may end the folder part, so the later of the two is the cut; with neither,
	// the whole folder string is kept.
	const s32 cut = core::max_(folder.findLast('/'), folder.findLast('\\'));
	if (cut >= 0)
		folder = folder.subString(u32(cut) + 1, folder.size() - u32(cut) - 1);
	const io::path base = fileSystem->getFileBasename(shaderFile, false);

	const core::stringc macroText = ryShaderMacroString(sortedMacros);
	u32 hash[5];
	// The five hash words are laid out least significant byte first by shifting, so the name is
	// the same on hosts of either byte order.
	ryHash160(macroText.c_str(), macroText.size(), 0, hash);
	u8 bytes[20];
	for (u32 i = 0; i < 5; ++i)
		for (u32 b = 0; b < 4; ++b)
			bytes[4 * i + b] = u8(hash[i] >> (8 * b));
	// Twenty bytes are 160 bits, which base32 spells in 32 characters; the buffer has one more for
	// the terminating NUL.
	u8 text[33];
	const u32 length = ryBase32EncodedLength(20);
	ryBase32Encode(bytes, 20, text);
	ryBase32MapAlphabet(text, length, RyBase32Alphabet);
	text[length] = 0;

	// E.g. 'media/shaders/water/ocean.hlsl' with entry point 'main' for the vertex stage gives
	// 'water!ocean!main!' followed by the 32 hash characters and '.vso'.
	io::path name = folder;
	name += "!";
	name += base;
	name += "!";
	name += entryPoint ? entryPoint : "";
	name += "!";
	name += reinterpret_cast<const c8*>(text);
	name += stage == ERSS_VERTEX ? ".vso" : ".pso";
	return name;
}

bool CRyGPUProgrammingServices::isCachedShaderMatch(io::IFileSystem* fileSystem, const io::path& codeFile,
	const core::array<SShaderMacro>& sortedMacros)
{
	const core::stringc macroText = ryShaderMacroString(sortedMacros);
	io::path infoFile = codeFile;
	infoFile += ".inf";
	core::array<c8> stored;
	if (!readFileText(fileSystem, infoFile, stored))
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: isCachedShaderMatch:read file '%s' FAILED", infoFile.c_str());
		return false;
	}
	// The stored array ends with the NUL readFileText adds, so its text length is one less; the
	// compare is byte for byte, so two macro lists with equal hashes but different text never
	// share an entry.
	const u32 storedLength = stored.size() - 1;
	if (storedLength != macroText.size() || std::memcmp(stored.const_pointer(), macroText.c_str(), storedLength) != 0)
	{
		ryEngineLog(RY_LOG_WARN, "RyGPU: WARNING ! Conflict in Shader Cache on '%s' : Cached Macros : '%s' ; New Macros '%s'",
			codeFile.c_str(), stored.const_pointer(), macroText.c_str());
		return false;
	}
	return true;
}

void CRyGPUProgrammingServices::getShaderIncludes(io::IFileSystem* fileSystem, const io::path& file,
	core::array<io::path>& names)
{
	core::array<c8> text;
	if (!readFileText(fileSystem, file, text))
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: getShaderIncludes:read file '%s' FAILED", file.c_str());
		return;
	}
	// Each '#include' is taken only up to its line end, and only text between the first two double
	// quotes on that line is kept; an angle-bracket include, or one on a last line without a line
	// break, is not recorded.
	const c8* start = text.const_pointer();
	for (const c8* at = std::strstr(start, "#include"); at; at = std::strstr(at + 1, "#include"))
	{
		const c8* end = std::strpbrk(at, "\r\n");
		if (!end)
			continue;
		const c8* open = static_cast<const c8*>(std::memchr(at, '"', size_t(end - at)));
		if (!open)
			continue;
		const c8* close = static_cast<const c8*>(std::memchr(open + 1, '"', size_t(end - open - 1)));
		if (!close)
			continue;
		const io::path name(open + 1, u32(close - open - 1));
		ryEngineLog(RY_LOG_DEBUG, "RyGPU: inc='%s'", name.c_str());
		names.push_back(name);
	}
}

void CRyGPUProgrammingServices::getShaderIncludesRecursive(io::IFileSystem* fileSystem, const io::path& file,
	const core::array<io::path>* includeFolders, u32 depth, core::array<io::path>& dependencies)
{
	core::array<io::path> names;
	getShaderIncludes(fileSystem, file, names);
	const io::path folder = fileSystem->getFileDir(file);
	core::array<io::path> found;
	for (u32 i = 0; i < names.size(); ++i)
	{
		// A name is looked up beside the including file first, then in each include folder in
		// order; when found nowhere, the path beside the including file is still recorded.
		io::path path = folder + "/" + names[i];
		if (includeFolders && !fileSystem->existFile(path))
		{
			for (u32 f = 0; f < includeFolders->size(); ++f)
			{
				const io::path candidate = (*includeFolders)[f] + "/" + names[i];
				if (fileSystem->existFile(candidate))
				{
					path = candidate;
					break;
				}
			}
		}
		slashes(path);
		addDependency(dependencies, path);
		found.push_back(path);
	}
	// Depth counts down, so a call with depth 4 reaches five levels of nesting; a file included
	// from several places is scanned each time, and a cycle stops when depth runs out.
	if (depth == 0)
		return;
	for (u32 i = 0; i < found.size(); ++i)
		getShaderIncludesRecursive(fileSystem, found[i], includeFolders, depth - 1, dependencies);
}

video::SRdShaderBlob* CRyGPUProgrammingServices::readCompiledShaderFromCache(const io::path& shaderFile,
	const c8* entryPoint, u8 stage, const core::array<SShaderMacro>& sortedMacros,
	const core::array<io::path>* includeFolders, core::array<io::path>& dependencies)
{
	io::IFileSystem* fileSystem = getFileSystem();
	if (!fileSystem)
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: failed to get filesystem");
		return nullptr;
	}
	// Reading needs both the read flag and a folder; with either missing, nothing on disk is
	// looked at.
	if (!(CacheFlags & ERSCF_READ) || CacheFolder.empty())
	{
		ryEngineLog(RY_LOG_DEBUG, "RyGPU: Cache not read enabled");
		return nullptr;
	}
	const io::path codeFile =
		CacheFolder + "/" + getCacheFileName(fileSystem, shaderFile, entryPoint, sortedMacros, stage);
	ryEngineLog(RY_LOG_DEBUG, "RyGPU: Read from cache = '%s'", codeFile.c_str());
	if (!fileSystem->existFile(codeFile))
	{
		ryEngineLog(RY_LOG_DEBUG, "RyGPU: File does not exist in the cache '%s'", codeFile.c_str());
		return nullptr;
	}
	// A code file with no readable '.inf' beside it counts as a miss.
	if (!isCachedShaderMatch(fileSystem, codeFile, sortedMacros))
		return nullptr;

	// The caller's list is replaced only once an entry matches; it then holds the shader itself
	// and its includes, sorted, whether or not dates are checked.
	dependencies.clear();
	getShaderIncludesRecursive(fileSystem, shaderFile, includeFolders, 4, dependencies);
	io::path self = shaderFile;
	slashes(self);
	dependencies.push_back(self);
	dependencies.sort();

	// A dependency that cannot be stat'ed is logged and skipped, so it never makes the entry
	// stale; one newer than the code file does.
	if (CacheFlags & ERSCF_CHECK_DATES)
	{
		struct stat codeStatus;
		if (::stat(codeFile.c_str(), &codeStatus) != 0)
		{
			ryEngineLog(RY_LOG_ERROR, "RyGPU: failed to stat '%s'", codeFile.c_str());
			return nullptr;
		}
		for (u32 i = 0; i < dependencies.size(); ++i)
		{
			struct stat status;
			if (::stat(dependencies[i].c_str(), &status) != 0)
			{
				ryEngineLog(RY_LOG_ERROR, "RyGPU: failed to stat file '%s'", dependencies[i].c_str());
				continue;
			}
			// Whole seconds, so that a copy keeping its dates still counts as up to date.
			if (status.st_mtime > codeStatus.st_mtime)
			{
				ryEngineLog(RY_LOG_DEBUG, "RyGPU: file '%s' more recent", dependencies[i].c_str());
				ryEngineLog(RY_LOG_DEBUG, "RyGPU: '%s' not up to date against shader files", codeFile.c_str());
				return nullptr;
			}
		}
		ryEngineLog(RY_LOG_DEBUG, "RyGPU: '%s' is up to date", codeFile.c_str());
	}

	io::IReadFile* file = fileSystem->createAndOpenFile(codeFile);
	if (!file)
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: Cached Compiled Shader cannot be opened '%s'", codeFile.c_str());
		return nullptr;
	}
	const long size = file->getSize();
	core::array<u8> bytes;
	// An empty file is refused, and the size must fit a positive s32 so the read count can be
	// compared with it.
	bool whole = size > 0 && size <= 0x7fffffffL;
	if (whole)
	{
		bytes.set_used(u32(size));
		whole = file->read(bytes.pointer(), u32(size)) == s32(size);
	}
	file->drop();
	if (!whole)
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: Cached Compiled Shader file cannot be read %s", codeFile.c_str());
		return nullptr;
	}
	if (!isWholeSpirvModule(bytes.const_pointer(), bytes.size()))
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: Cached Compiled Shader is not valid code '%s'", codeFile.c_str());
		return nullptr;
	}
	video::SRdShaderBlob* code = new video::SRdShaderBlob(bytes.const_pointer(), bytes.size());
	if (code->empty())
	{
		delete code;
		return nullptr;
	}
	return code;
}

bool CRyGPUProgrammingServices::writeCompiledShaderToCache(const io::path& shaderFile, const c8* entryPoint,
	u8 stage, const core::array<SShaderMacro>& sortedMacros, const video::SRdShaderBlob& code)
{
	io::IFileSystem* fileSystem = getFileSystem();
	if (!fileSystem)
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: failed to get filesystem");
		return false;
	}
	if (!(CacheFlags & ERSCF_WRITE) || CacheFolder.empty())
	{
		ryEngineLog(RY_LOG_DEBUG, "RyGPU: Cache not write enabled");
		return false;
	}
	const io::path codeFile =
		CacheFolder + "/" + getCacheFileName(fileSystem, shaderFile, entryPoint, sortedMacros, stage);
	ryEngineLog(RY_LOG_DEBUG, "RyGPU: Write to cache '%s'", codeFile.c_str());
	// The code is written before its '.inf'; if the info write fails, false is returned with the
	// code file already in place, and a reader then goes by whatever '.inf' lies beside it.
	int result = writeWholeFile(fileSystem, codeFile, code.getCode(), code.getSize());
	if (result == 1)
	{
		ryEngineLog(RY_LOG_DEBUG, "RyGPU: Cached Compiled Shader cannot be opened for write '%s'", codeFile.c_str());
		return false;
	}
	if (result == 2)
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: Cached Compiled Shader file cannot be write %s", codeFile.c_str());
		return false;
	}

	const core::stringc macroText = ryShaderMacroString(sortedMacros);
	io::path infoFile = codeFile;
	infoFile += ".inf";
	result = writeWholeFile(fileSystem, infoFile, macroText.c_str(), macroText.size());
	if (result == 1)
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: Cached Shader Info cannot be opened for write '%s'", infoFile.c_str());
		return false;
	}
	if (result == 2)
	{
		ryEngineLog(RY_LOG_ERROR, "RyGPU: Cached Shader Info cannot be write %s", infoFile.c_str());
		return false;
	}
	return true;
}
