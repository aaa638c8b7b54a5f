/*
 * Manages resources appended behind a program file. Each resource is a payload followed by a fixed
 * footer that holds its offset, size, id, CRC-32 and a magic tag, so the chain is read from the
 * file's end backwards, footer by footer. Writing reads the chain, keeps the other resources in
 * memory, cuts the file back to the end of the program, rewrites the kept resources, and then
 * streams the new archive, scrambled, as the last resource. Loading finds a footer by id, checks
 * the stored payload against its CRC and then unscrambles it. The archive can also be a .dat file
 * beside the program.
 */
#include "RyArchiveResource.h"

#include "RyLog.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace
{

const char ResourceMagic[8] = {'R', 'Y', 'N', 'O', 'P', 'A', 'K', '1'};
const uint32_t ScrambleKey = 0x5a3c96e1u;
const char* const SelfPath = "/proc/self/exe";
// More footers than a program ever carries: the chain is refused rather than read without end.
const size_t MaxResources = 64;

// Reads eight bytes least significant first. The loop goes from the top byte down, so the bytes 01
// 00 00 00 00 00 00 00 give 1.
uint64_t readU64(const uint8_t* p)
{
	uint64_t value = 0;
	for (int i = 7; i >= 0; --i)
		value = (value << 8) | p[i];
	return value;
}

uint32_t readU32(const uint8_t* p)
{
	return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void writeLe(uint8_t* p, uint64_t value, int bytes)
{
	for (int i = 0; i < bytes; ++i)
		p[i] = uint8_t(value >> (8 * i));
}

// Pieces of at most 1 GiB keep each length within zlib's uInt, so a payload of 3 GiB takes three
// calls.
uint32_t checksum(const uint8_t* bytes, size_t size)
{
	uLong crc = crc32(0L, Z_NULL, 0);
	// zlib's length is 32-bit: feed it in pieces.
	while (size > 0)
	{
		const uInt piece = size > 0x40000000u ? 0x40000000u : uInt(size);
		crc = crc32(crc, bytes, piece);
		bytes += piece;
		size -= piece;
	}
	return uint32_t(crc);
}

bool readAt(int fd, void* buffer, size_t size, uint64_t offset)
{
	uint8_t* out = static_cast<uint8_t*>(buffer);
	while (size > 0)
	{
		// pread can return fewer bytes than asked. The loop carries on from where it stopped and
		// retries after EINTR. A return of 0 means the file ended early, which is a failure.
		const ssize_t got = pread(fd, out, size, off_t(offset));
		if (got <= 0)
		{
			if (got < 0 && errno == EINTR)
				continue;
			return false;
		}
		out += got;
		size -= size_t(got);
		offset += uint64_t(got);
	}
	return true;
}

bool writeAll(int fd, const void* buffer, size_t size)
{
	const uint8_t* in = static_cast<const uint8_t*>(buffer);
	while (size > 0)
	{
		// A short write is continued from where it stopped, and an interrupted one is retried.
		const ssize_t put = write(fd, in, size);
		if (put < 0 && errno == EINTR)
			continue;
		if (put <= 0)
			return false;
		in += put;
		size -= size_t(put);
	}
	return true;
}

// The resource's payload read and checked against its checksum, piece by piece while each is
// still in the cache; unscrambled as well when asked.
bool readPayload(int fd, const SRyResourceEntry& entry, std::vector<uint8_t>* bytes, std::string* message,
                 bool unscramble = false)
{
	// entry.size is already bounded by the file's size, because ryReadResourceChain checked it.
	bytes->resize(size_t(entry.size));
	uLong crc = crc32(0L, Z_NULL, 0);
	const size_t Piece = 4u << 20; // whole words, so each piece scrambles as the whole does
	for (size_t done = 0; done < bytes->size();)
	{
		const size_t size = std::min(Piece, bytes->size() - done);
		uint8_t* at = bytes->data() + done;
		if (!readAt(fd, at, size, entry.offset + done))
		{
			*message = "cannot read the resource's bytes";
			return false;
		}
		// The CRC covers the bytes as they are stored, before any unscrambling. appendArchiveFile
		// computes it the same way, after scrambling.
		crc = crc32(crc, at, uInt(size));
		if (unscramble)
			ryScrambleArchive(at, size);
		done += size;
	}
	if (uint32_t(crc) != entry.crc)
	{
		*message = "the resource's checksum does not match (damaged)";
		return false;
	}
	return true;
}

bool writeFooter(int fd, uint32_t id, uint64_t offset, uint64_t size, uint32_t crc)
{
	// Footer layout, all least significant byte first: offset at 0, size at 8, id at 16, CRC at
	// 20, and the tag at 24 to 31.
	uint8_t footer[RY_RESOURCE_FOOTER_SIZE];
	writeLe(footer, offset, 8);
	writeLe(footer + 8, size, 8);
	writeLe(footer + 16, id, 4);
	writeLe(footer + 20, crc, 4);
	std::memcpy(footer + 24, ResourceMagic, 8);
	return writeAll(fd, footer, sizeof(footer));
}

bool appendResource(int fd, uint32_t id, const std::vector<uint8_t>& payload, uint64_t offset)
{
	return writeAll(fd, payload.data(), payload.size()) &&
	       writeFooter(fd, id, offset, payload.size(), checksum(payload.data(), payload.size()));
}

// The archive file scrambled piece by piece (pieces of whole words, so the words stay those of
// the whole file) behind the program: a large archive is never held in memory at once.
bool appendArchiveFile(int fd, uint32_t id, int archive, uint64_t archiveSize, uint64_t offset)
{
	// The buffer size is the smaller of 4 MiB and the archive's size. An empty archive gets an
	// empty buffer and no loop turns, and still receives a footer with size 0.
	std::vector<uint8_t> piece(size_t(std::min<uint64_t>(4u << 20, archiveSize)));
	uLong crc = crc32(0L, Z_NULL, 0);
	for (uint64_t done = 0; done < archiveSize;)
	{
		const size_t size = size_t(std::min<uint64_t>(piece.size(), archiveSize - done));
		if (!readAt(archive, piece.data(), size, done))
			return false;
		ryScrambleArchive(piece.data(), size);
		crc = crc32(crc, piece.data(), uInt(size));
		if (!writeAll(fd, piece.data(), size))
			return false;
		done += size;
	}
	return writeFooter(fd, id, offset, archiveSize, uint32_t(crc));
}

} // namespace

void ryScrambleArchive(uint8_t* bytes, size_t size)
{
	// Each whole four-byte word is XORed with the key; trailing bytes that do not fill a word stay
	// as they are. With size 10, the words at 0 and 4 change and bytes 8 and 9 do not. Running it
	// twice gives back the original bytes.
	for (size_t i = 0; i + 4 <= size; i += 4)
		writeLe(bytes + i, readU32(bytes + i) ^ ScrambleKey, 4);
}

bool ryReadResourceChain(int fd, std::vector<SRyResourceEntry>* entries, uint64_t* programEnd, std::string* message)
{
	entries->clear();
	struct stat info;
	if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
	{
		*message = "not a regular file";
		return false;
	}
	uint64_t end = uint64_t(info.st_size);
	// Walks backwards. For example, a file of 1000 bytes has its last footer starting at 1000
	// minus RY_RESOURCE_FOOTER_SIZE. A payload of 100 bytes must then start exactly 100 bytes
	// before that footer, and end moves to that start for the next footer.
	while (end >= RY_RESOURCE_FOOTER_SIZE)
	{
		uint8_t footer[RY_RESOURCE_FOOTER_SIZE];
		if (!readAt(fd, footer, sizeof(footer), end - RY_RESOURCE_FOOTER_SIZE))
		{
			*message = "cannot read a resource footer";
			return false;
		}
		if (std::memcmp(footer + 24, ResourceMagic, 8) != 0)
			break;
		SRyResourceEntry entry;
		entry.offset = readU64(footer);
		entry.size = readU64(footer + 8);
		entry.id = readU32(footer + 16);
		entry.crc = readU32(footer + 20);
		const uint64_t footerStart = end - RY_RESOURCE_FOOTER_SIZE;
		// The payload lies right before its footer, inside the file.
		if (entry.size > footerStart || entry.offset != footerStart - entry.size)
		{
			*message = "a resource footer's size or offset runs past the file";
			return false;
		}
		// Refuses a 65th footer, so a chain returned to the caller holds at most MaxResources
		// entries.
		if (entries->size() >= MaxResources)
		{
			*message = "too many resource footers";
			return false;
		}
		entries->push_back(entry);
		end = entry.offset;
	}
	*programEnd = end;
	return true;
}

int ryWriteArchiveResource(const char* executable, const char* archiveFile, int id)
{
	const int archive = open(archiveFile, O_RDONLY | O_CLOEXEC);
	struct stat archiveInfo;
	if (archive < 0 || fstat(archive, &archiveInfo) != 0 || !S_ISREG(archiveInfo.st_mode))
	{
		ryErrorBox("Failed to read  %s", archiveFile);
		if (archive >= 0)
			close(archive);
		return -1;
	}
	const int fd = open(executable, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
	if (fd < 0)
	{
		ryErrorBox("Failed to BeginUpdate %s: %s", executable, std::strerror(errno));
		close(archive);
		return -1;
	}
	std::vector<SRyResourceEntry> entries;
	uint64_t programEnd = 0;
	std::string message;
	if (!ryReadResourceChain(fd, &entries, &programEnd, &message))
	{
		ryErrorBox("Failed to BeginUpdate %s: %s", executable, message.c_str());
		close(fd);
		close(archive);
		return -1;
	}
	// The other resources are kept (read back before the file is cut to the program's end).
	std::vector<std::pair<uint32_t, std::vector<uint8_t>>> kept;
	// The entries run from the last footer backwards, so walking them in reverse keeps the
	// resources in their order in the file. A resource with the same id is left out, so the new
	// archive replaces it.
	for (auto it = entries.rbegin(); it != entries.rend(); ++it)
	{
		if (it->id == uint32_t(id))
			continue;
		// One more would give a chain that the reader refuses: the program would lose them all.
		if (kept.size() + 1 >= MaxResources)
		{
			ryErrorBox("Failed to UpdateResource %s: it carries too many resources", executable);
			close(fd);
			close(archive);
			return -1;
		}
		kept.emplace_back(it->id, std::vector<uint8_t>());
		if (!readPayload(fd, *it, &kept.back().second, &message))
		{
			ryErrorBox("Failed to UpdateResource %s: %s", executable, message.c_str());
			close(fd);
			close(archive);
			return -1;
		}
	}
	// From here on the file is changed. The kept resources are written back from programEnd in
	// their old order, each at an offset that moves on by its payload plus one footer.
	bool ok = ftruncate(fd, off_t(programEnd)) == 0 && lseek(fd, off_t(programEnd), SEEK_SET) >= 0;
	uint64_t offset = programEnd;
	for (const auto& resource : kept)
	{
		ok = ok && appendResource(fd, resource.first, resource.second, offset);
		offset += resource.second.size() + RY_RESOURCE_FOOTER_SIZE;
	}
	if (!ok || !appendArchiveFile(fd, uint32_t(id), archive, uint64_t(archiveInfo.st_size), offset))
	{
		ryErrorBox("Failed to UpdateResource %s: %s", executable, std::strerror(errno));
		close(fd);
		close(archive);
		return -1;
	}
	close(archive);
	if (close(fd) != 0)
	{
		ryErrorBox("Failed to EndUpdate %s lastError=%d", executable, errno);
		return -1;
	}
	return 0;
}

E_RY_RESOURCE_LOAD ryLoadArchiveResourceFrom(const char* path, int id, std::vector<uint8_t>* bytes,
                                            std::string* message)
{
	bytes->clear();
	const int fd = open(path, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
	{
		*message = std::string("cannot open ") + path + ": " + std::strerror(errno);
		return RY_RESOURCE_MISSING;
	}
	std::vector<SRyResourceEntry> entries;
	uint64_t programEnd = 0;
	E_RY_RESOURCE_LOAD result = RY_RESOURCE_MISSING;
	if (!ryReadResourceChain(fd, &entries, &programEnd, message))
		result = RY_RESOURCE_DAMAGED;
	else
	{
		*message = "no resource with that id";
		// The first match wins. Entries run from the file's end, so this is the most recently
		// appended copy of that id.
		for (const SRyResourceEntry& entry : entries)
		{
			if (entry.id != uint32_t(id))
				continue;
			// The unscramble flag is set here, while ryWriteArchiveResource reads kept resources
			// without it, so they are written back still scrambled.
			result = readPayload(fd, entry, bytes, message, true) ? RY_RESOURCE_LOADED : RY_RESOURCE_DAMAGED;
			break;
		}
	}
	close(fd);
	if (result != RY_RESOURCE_LOADED)
		bytes->clear();
	return result;
}

int ryLoadArchiveResource(int id, std::vector<uint8_t>* bytes)
{
	std::string message;
	return ryLoadArchiveResourceFrom(SelfPath, id, bytes, &message) == RY_RESOURCE_LOADED ? 0 : -1;
}

int ryResourceExists(int id)
{
	const int fd = open(SelfPath, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return 0;
	std::vector<SRyResourceEntry> entries;
	uint64_t programEnd = 0;
	std::string message;
	// A damaged chain still says that something was appended: the run then reports it as
	// present but not loadable rather than playing nothing silently. The payload itself is
	// checked when it is loaded.
	int exists = ryReadResourceChain(fd, &entries, &programEnd, &message) ? 0 : 1;
	for (const SRyResourceEntry& entry : entries)
		exists = exists || entry.id == uint32_t(id);
	close(fd);
	return exists;
}

std::string ryGetArchiveDatPath(const char* path)
{
	std::string text = path ? path : "";
	const size_t slash = text.find_last_of('/');
	const size_t dot = text.find_last_of('.');
	// The extension is cut only when the dot comes after the last slash and is not the name's
	// first character. So "/a/game.bin" gives "/a/game.dat", while "/a/.cfg" gives "/a/.cfg.dat".
	if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1))
		text.resize(dot);
	return text + ".dat";
}

int ryArchivePresent(const char* exePath)
{
	// A resource appended to the running program is tried first. Only without one does the .dat
	// file beside exePath count.
	if (ryResourceExists(RY_ARCHIVE_RESOURCE_ID))
		return 1;
	struct stat info;
	return stat(ryGetArchiveDatPath(exePath).c_str(), &info) == 0 ? 1 : 0;
}
