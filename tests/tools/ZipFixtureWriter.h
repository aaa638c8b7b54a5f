// Writes small ZIP archives for tests, hostile ones included: any entry name, stored or
// deflated, an entry marked as a Unix symbolic link.
#ifndef ZIP_FIXTURE_WRITER_H_INCLUDED
#define ZIP_FIXTURE_WRITER_H_INCLUDED

#include <string>
#include <sys/stat.h>
#include <vector>
#include <zip.h>

struct SZipFixtureEntry
{
	std::string name;
	std::string bytes;
	//! Marked as a symbolic link whose target is bytes.
	bool link = false;
};

//! Writes the entries stored (not compressed), so that tests can find and change their bytes.
inline bool writeZipFixture(const std::string& path, const std::vector<SZipFixtureEntry>& entries)
{
	int code = 0;
	zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
	if (!archive)
		return false;
	for (const SZipFixtureEntry& entry : entries)
	{
		zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
		const zip_int64_t index = source ? zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW) : -1;
		if (index < 0)
		{
			zip_source_free(source);
			zip_discard(archive);
			return false;
		}
		zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
		if (entry.link)
			zip_file_set_external_attributes(archive, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX,
			                                 zip_uint32_t(S_IFLNK | 0777) << 16);
	}
	return zip_close(archive) == 0;
}

#endif
