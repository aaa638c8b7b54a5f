// Small ZIP archives for the file-layer tests, written with libzip.
#ifndef RY_TEST_ZIP_FIXTURE_H_INCLUDED
#define RY_TEST_ZIP_FIXTURE_H_INCLUDED

#include <zip.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::string, std::string>> ZipEntries;

//! Writes the entries (name, content) into a ZIP file; false when libzip refuses.
inline bool writeZip(const std::string& path, const ZipEntries& entries)
{
	int error = 0;
	zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive)
		return false;
	for (const auto& entry : entries)
	{
		zip_source_t* source = zip_source_buffer(archive, entry.second.data(), entry.second.size(), 0);
		if (!source || zip_file_add(archive, entry.first.c_str(), source, ZIP_FL_ENC_UTF_8) < 0)
		{
			zip_source_free(source);
			zip_discard(archive);
			return false;
		}
	}
	return zip_close(archive) == 0;
}

inline std::vector<char> readBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

#endif
