// ZIP archives through libzip: one writer kept open for a whole pack, and a reader of an archive
// held in memory.
#ifndef RY_ZIP_ARCHIVE_H_INCLUDED
#define RY_ZIP_ARCHIVE_H_INCLUDED

#include <cstdint>
#include <string>
#include <vector>

typedef struct zip zip_t;

//! Writes a new archive file. Entries are deflated at level 6 and get one fixed time, so the
//! same files in the same order give the same bytes. Closing writes the archive once.
class CRyZipWriter
{
public:
	CRyZipWriter();
	~CRyZipWriter();
	CRyZipWriter(const CRyZipWriter&) = delete;
	CRyZipWriter& operator=(const CRyZipWriter&) = delete;

	//! Creates the archive (the file must not exist). false with message on failure.
	bool open(const char* path, std::string* message);
	//! Adds the file at sourcePath as entryName; an entry of that name is replaced.
	bool addFile(const std::string& entryName, const char* sourcePath, std::string* message);
	//! Writes the archive. false with message on failure (the file is then not written).
	bool close(std::string* message);
	//! Drops the archive without writing it.
	void discard();
	const std::string& path() const { return Path; }

private:
	zip_t* Archive;
	std::string Path;
};

struct SRyZipEntry
{
	uint64_t index;
	std::string name;
	uint64_t size;
	bool directory;
	//! A symbolic link recorded by a Unix archiver.
	bool link;
};

//! Reads an archive held in memory (the bytes must outlive the reader).
class CRyZipReader
{
public:
	CRyZipReader();
	~CRyZipReader();
	CRyZipReader(const CRyZipReader&) = delete;
	CRyZipReader& operator=(const CRyZipReader&) = delete;

	//! Opens and checks the archive's directory. false with message naming the fault.
	bool open(const void* bytes, size_t size, std::string* message);
	//! Every entry in archive order. false with message when one cannot be read.
	bool entries(std::vector<SRyZipEntry>* out, std::string* message);
	//! Reads every entry through, checking its CRC, keeping nothing. false with message naming
	//! the entry and the fault.
	bool verify(std::string* message);
	//! The entry's bytes, CRC checked. false with message naming the fault.
	bool read(const SRyZipEntry& entry, std::vector<uint8_t>* out, std::string* message);

private:
	zip_t* Archive;
};

#endif
