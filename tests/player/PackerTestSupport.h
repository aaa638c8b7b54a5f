// Copies of the program in their own folders (a ".dat" beside the build's program would switch
// every run to the packed mode), runs of them, and archive reading for the packer's tests.
#ifndef PACKER_TEST_SUPPORT_H_INCLUDED
#define PACKER_TEST_SUPPORT_H_INCLUDED

#include "PlayerTestSupport.h"
#include "RyArchiveResource.h"
#include "RyZipArchive.h"

#include <map>
#include <vector>

//! The file's bytes in one read: copies of the program are hundreds of megabytes in a sanitizer
//! build, which a byte-by-byte read takes minutes over.
inline std::string readBytes(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary | std::ios::ate);
	const std::streamoff size = in ? std::streamoff(in.tellg()) : 0;
	if (size <= 0)
		return std::string();
	std::string bytes(size_t(size), '\0');
	in.seekg(0);
	in.read(&bytes[0], std::streamsize(size));
	bytes.resize(size_t(in.gcount()));
	return bytes;
}

//! Every file below folder (relative name -> bytes).
inline std::map<std::string, std::string> treeOf(const std::filesystem::path& folder)
{
	std::map<std::string, std::string> tree;
	if (!std::filesystem::exists(folder))
		return tree;
	for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
		if (entry.is_regular_file() && !entry.is_symlink())
			tree[entry.path().lexically_relative(folder).generic_string()] = readBytes(entry.path());
	return tree;
}

//! The built program copied into a folder of its own with the engine's asset folders beside it.
struct SProgramCopy
{
	STempFolder folder;
	std::string program;
	SProgramCopy()
	{
		program = folder.file("ryno");
		std::filesystem::copy_file(RYNO_PROGRAM, program);
		std::filesystem::copy(RYNO_ASSETS, folder.path, std::filesystem::copy_options::recursive);
	}
};

//! The entries of a ZIP archive held in memory (name -> bytes); empty on failure.
inline std::map<std::string, std::string> zipEntries(const std::vector<uint8_t>& bytes)
{
	std::map<std::string, std::string> entries;
	CRyZipReader reader;
	std::vector<SRyZipEntry> list;
	std::string message;
	if (!reader.open(bytes.data(), bytes.size(), &message) || !reader.entries(&list, &message))
		return entries;
	for (const SRyZipEntry& entry : list)
	{
		std::vector<uint8_t> data;
		if (!reader.read(entry, &data, &message))
			return std::map<std::string, std::string>();
		entries[entry.name] = std::string(data.begin(), data.end());
	}
	return entries;
}

inline std::vector<uint8_t> bytesOf(const std::string& text)
{
	return std::vector<uint8_t>(text.begin(), text.end());
}

#endif
