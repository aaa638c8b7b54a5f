// A scratch folder per test, removed afterwards; the process folder is put back too.
#ifndef RY_TEST_TEMP_DIR_H_INCLUDED
#define RY_TEST_TEMP_DIR_H_INCLUDED

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

struct TempDir
{
	std::filesystem::path path;
	std::filesystem::path previousCwd = std::filesystem::current_path();

	TempDir()
	{
		char pattern[] = "/tmp/ryno-core-XXXXXX";
		path = mkdtemp(pattern);
	}
	~TempDir()
	{
		std::filesystem::current_path(previousCwd);
		std::error_code ignored;
		std::filesystem::remove_all(path, ignored);
	}
	//! Writes a file below the folder, making its folders.
	std::string write(const std::string& name, const std::string& content) const
	{
		const std::filesystem::path file = path / name;
		std::filesystem::create_directories(file.parent_path());
		std::ofstream(file, std::ios::binary) << content;
		return file.string();
	}
	std::string str() const { return path.string(); }
};

#endif
