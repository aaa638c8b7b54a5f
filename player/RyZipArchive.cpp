/*
 * Wraps libzip for two jobs. CRyZipWriter creates a new archive file and adds files by path,
 * choosing deflate or store for each file and giving every entry one fixed time, then writes it
 * all at close. CRyZipReader opens an archive held in a caller's memory buffer, lists its entries,
 * and reads or verifies their data. The writer's Archive is null until open and after close or
 * discard, and open first discards any archive still pending. The reader's methods all use the
 * Archive that open sets, so open must succeed before entries, read or verify are called.
 */
#include "RyZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>

namespace
{

// 2000-01-01 12:00 UTC: far from the ends of the DOS date range in every time zone.
const time_t FixedEntryTime = 946728000;

// Already compressed files (images, music) do not shrink: deflating them whole only to store
// them after all would double the pack's time. Their first bytes tell.
bool worthDeflating(const char* path)
{
	// Only the first 256 KiB are compressed as a sample, so the test costs about the same for any
	// file size.
	const uLong SampleSize = 256 * 1024;
	// Kept between calls: a pack of many small files would otherwise spend its time clearing
	// fresh buffers.
	static std::vector<Bytef> sample(SampleSize), packed(compressBound(SampleSize));
	const int fd = open(path, O_RDONLY | O_CLOEXEC);
	// Any failure in the test answers true, so deflate is chosen whenever the sample tells
	// nothing.
	if (fd < 0)
		return true;
	const ssize_t got = read(fd, sample.data(), SampleSize);
	close(fd);
	if (got <= 0)
		return true;
	uLongf packedSize = uLongf(packed.size());
	if (compress2(packed.data(), &packedSize, sample.data(), uLong(got), 6) != Z_OK)
		return true;
	// Deflate only when the sample packs below 98% of its size: 1000 bytes must pack to at most
	// 979, since 979*100 = 97900 < 98000 while 980*100 = 98000 is not less.
	return packedSize * 100 < uLongf(got) * 98;
}

std::string archiveError(zip_t* archive)
{
	return zip_error_strerror(zip_get_error(archive));
}

// Turns a libzip error code, such as the one zip_open returns through its out parameter, into its
// message.
std::string codeError(int code)
{
	zip_error_t error;
	zip_error_init_with_code(&error, code);
	std::string text = zip_error_strerror(&error);
	zip_error_fini(&error);
	return text;
}

} // namespace

CRyZipWriter::CRyZipWriter() : Archive(nullptr)
{
}

CRyZipWriter::~CRyZipWriter()
{
	discard();
}

bool CRyZipWriter::open(const char* path, std::string* message)
{
	discard();
	int code = 0;
	// ZIP_EXCL makes the open fail when the file already exists, so an earlier pack is never
	// overwritten or extended.
	Archive = zip_open(path, ZIP_CREATE | ZIP_EXCL, &code);
	if (!Archive)
	{
		*message = "cannot create archive " + std::string(path) + ": " + codeError(code);
		return false;
	}
	Path = path;
	return true;
}

bool CRyZipWriter::addFile(const std::string& entryName, const char* sourcePath, std::string* message)
{
	// The file is read when the archive is written; a missing or unreadable one fails here
	// already, naming the file.
	zip_source_t* source = zip_source_file(Archive, sourcePath, 0, -1);
	if (!source)
	{
		*message = "cannot read " + std::string(sourcePath) + ": " + archiveError(Archive);
		return false;
	}
	const zip_int64_t index = zip_file_add(Archive, entryName.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
	if (index < 0)
	{
		// zip_file_add did not take the source on failure, so it is freed here; on success the
		// archive owns it.
		zip_source_free(source);
		*message = "cannot add " + entryName + ": " + archiveError(Archive);
		return false;
	}
	const bool deflate = worthDeflating(sourcePath);
	// Stored entries pass level 0, and deflated ones use the same level 6 as the sample test.
	if (zip_set_file_compression(Archive, zip_uint64_t(index), deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
	                             deflate ? 6 : 0) != 0 ||
	    zip_file_set_mtime(Archive, zip_uint64_t(index), FixedEntryTime, 0) != 0)
	{
		*message = "cannot set up entry " + entryName + ": " + archiveError(Archive);
		return false;
	}
	return true;
}

bool CRyZipWriter::close(std::string* message)
{
	if (!Archive)
	{
		*message = "no archive open";
		return false;
	}
	// zip_close reads every source file and writes the archive. On failure the handle is still
	// open and is discarded, so Archive is null either way.
	if (zip_close(Archive) != 0)
	{
		*message = "cannot write archive " + Path + ": " + archiveError(Archive);
		discard();
		return false;
	}
	Archive = nullptr;
	return true;
}

void CRyZipWriter::discard()
{
	if (Archive)
		zip_discard(Archive);
	Archive = nullptr;
}

CRyZipReader::CRyZipReader() : Archive(nullptr)
{
}

CRyZipReader::~CRyZipReader()
{
	if (Archive)
		zip_discard(Archive);
}

bool CRyZipReader::open(const void* bytes, size_t size, std::string* message)
{
	// Shorter than an end-of-directory record: libzip would take it for an empty archive.
	if (size < 22)
	{
		*message = size == 0 ? "the archive is empty" : "the archive is too short to be a ZIP archive";
		return false;
	}
	zip_error_t error;
	zip_error_init(&error);
	// freep 0: libzip never frees the caller's bytes.
	zip_source_t* source = zip_source_buffer_create(bytes, size, 0, &error);
	if (!source)
	{
		*message = zip_error_strerror(&error);
		zip_error_fini(&error);
		return false;
	}
	// ZIP_CHECKCONS has libzip check the archive's consistency, so a damaged directory fails here
	// rather than in a later read.
	Archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
	if (!Archive)
	{
		*message = zip_error_strerror(&error);
		// zip_open_from_source keeps the source only on success; after a failure the caller frees
		// it.
		zip_source_free(source);
		zip_error_fini(&error);
		return false;
	}
	zip_error_fini(&error);
	return true;
}

bool CRyZipReader::entries(std::vector<SRyZipEntry>* out, std::string* message)
{
	out->clear();
	const zip_int64_t count = zip_get_num_entries(Archive, 0);
	for (zip_int64_t i = 0; i < count; ++i)
	{
		zip_stat_t stat;
		zip_stat_init(&stat);
		// ZIP_FL_ENC_RAW gives names as stored, without conversion; one entry without a name fails
		// the whole listing.
		if (zip_stat_index(Archive, zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME))
		{
			*message = "Failed to stat file: " + archiveError(Archive);
			return false;
		}
		SRyZipEntry entry;
		entry.index = zip_uint64_t(i);
		entry.name = stat.name;
		entry.size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
		// A name ending in '/' marks a directory, e.g. "shaders/" but not "shaders".
		entry.directory = !entry.name.empty() && entry.name.back() == '/';
		zip_uint8_t system = 0;
		zip_uint32_t attributes = 0;
		entry.link = false;
		// Unix archivers keep the st_mode bits in the top 16 external attribute bits; entries from
		// other systems are never flagged as links.
		if (zip_file_get_external_attributes(Archive, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
		    system == ZIP_OPSYS_UNIX)
			entry.link = S_ISLNK((attributes >> 16) & 0xffff);
		out->push_back(entry);
	}
	return true;
}

bool CRyZipReader::read(const SRyZipEntry& entry, std::vector<uint8_t>* out, std::string* message)
{
	const std::string& name = entry.name;
	zip_stat_t stat;
	zip_stat_init(&stat);
	if (zip_stat_index(Archive, entry.index, ZIP_FL_ENC_RAW, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
	{
		*message = "Failed to stat file " + name + ": " + archiveError(Archive);
		return false;
	}
	zip_file_t* file = zip_fopen_index(Archive, entry.index, 0);
	if (!file)
	{
		*message = "Failed to extract file " + name + ": " + archiveError(Archive);
		return false;
	}
	// The size comes from the archive: the buffer grows only with bytes that arrive, and one
	// byte more than the directory says is read to catch an entry longer than it claims.
	out->clear();
	size_t have = 0;
	for (;;)
	{
		// Reads in chunks of at most 4 MiB, up to size + 1 bytes in all. For a 10-byte entry the
		// first call asks for 11 and gets 10, then asks for 1 and gets 0, which ends the loop with
		// have equal to 10.
		const size_t want = std::min<uint64_t>(stat.size + 1 - have, 4u << 20);
		if (want == 0)
			break;
		out->resize(have + want);
		const zip_int64_t got = zip_fread(file, out->data() + have, want);
		if (got < 0)
		{
			*message = "Failed to extract file " + name + ": " + zip_error_strerror(zip_file_get_error(file));
			zip_fclose(file);
			return false;
		}
		have += size_t(got);
		// have > size means the entry gave more bytes than listed; the loop stops there and the
		// size check below rejects it.
		if (got == 0 || have > stat.size)
			break;
	}
	out->resize(have);
	zip_fclose(file);
	if (out->size() != stat.size)
	{
		*message = "Failed to extract file " + name + ": its size does not match the directory";
		return false;
	}
	return true;
}

bool CRyZipReader::verify(std::string* message)
{
	std::vector<SRyZipEntry> list;
	if (!entries(&list, message))
		return false;
	uint8_t buffer[65536];
	for (const SRyZipEntry& entry : list)
	{
		if (entry.directory)
			continue;
		zip_file_t* file = zip_fopen_index(Archive, entry.index, 0);
		if (!file)
		{
			*message = "Failed to extract file " + entry.name + ": " + archiveError(Archive);
			return false;
		}
		zip_int64_t got = 0;
		// The bytes are thrown away; only a negative count from zip_fread ends the verify with an
		// error.
		while ((got = zip_fread(file, buffer, sizeof(buffer))) > 0)
		{
		}
		if (got < 0)
		{
			*message = "Failed to extract file " + entry.name + ": " + zip_error_strerror(zip_file_get_error(file));
			zip_fclose(file);
			return false;
		}
		zip_fclose(file);
	}
	return true;
}
