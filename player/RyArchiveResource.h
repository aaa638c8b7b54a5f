// Archives carried by a copy of the program: each one appended to the ELF file behind a footer,
// scrambled, and the plain ".dat" archive beside a program.
#ifndef RY_ARCHIVE_RESOURCE_H_INCLUDED
#define RY_ARCHIVE_RESOURCE_H_INCLUDED

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

//! The archive a packed program plays.
const int RY_ARCHIVE_RESOURCE_ID = 500;
//! The engine's shaders and textures ("-exersc"); nothing reads it back.
const int RY_SHADER_RESOURCE_ID = 501;

//! Footer behind each appended payload, little-endian:
//! u64 payload offset, u64 payload size, u32 id, u32 CRC-32 of the payload, 8-byte magic.
const size_t RY_RESOURCE_FOOTER_SIZE = 32;

//! Hides the archive from a casual look (every whole 32-bit word XORed with one key; a tail of
//! fewer than 4 bytes stays). Running it twice gives the bytes back. It protects nothing.
void ryScrambleArchive(uint8_t* bytes, size_t size);

struct SRyResourceEntry
{
	uint32_t id;
	uint64_t offset;
	uint64_t size;
	uint32_t crc;
};

//! Reads the chain of footers from the end of the file. Every field is checked against the
//! file's size; a footer that does not fit is an error (message set), false. programEnd is where
//! the program itself ends (the file's size when nothing is appended).
bool ryReadResourceChain(int fd, std::vector<SRyResourceEntry>* entries, uint64_t* programEnd, std::string* message);

//! Appends the archive file, scrambled, as resource id to the program file, replacing a resource
//! of the same id and keeping the others. 0, or -1 with an error box.
int ryWriteArchiveResource(const char* executable, const char* archiveFile, int id);

enum E_RY_RESOURCE_LOAD
{
	RY_RESOURCE_LOADED,
	RY_RESOURCE_MISSING,
	//! Present but damaged (a footer that does not fit, a checksum that does not match).
	RY_RESOURCE_DAMAGED
};

//! The unscrambled resource id of the program file at path.
E_RY_RESOURCE_LOAD ryLoadArchiveResourceFrom(const char* path, int id, std::vector<uint8_t>* bytes,
                                            std::string* message);
//! Of the running program (/proc/self/exe): 0 with the bytes, or -1.
int ryLoadArchiveResource(int id, std::vector<uint8_t>* bytes);
//! 1 when the running program carries resource id (loadable or not).
int ryResourceExists(int id);
//! The ".dat" archive's path for a program or target: its folder, its name without extension,
//! ".dat" ("a/b.exe" and "a/b" both give "a/b.dat").
std::string ryGetArchiveDatPath(const char* path);
//! 1 when the running program carries its archive or a ".dat" lies beside exePath.
int ryArchivePresent(const char* exePath);

#endif
