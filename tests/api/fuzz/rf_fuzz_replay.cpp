// Runs the fuzz target over the seed files named on the command line (or every file of a folder)
// where libFuzzer is not available, so the target and its seeds are still exercised.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

int main(int argc, char** argv)
{
	size_t runs = 0;
	for (int i = 1; i < argc; ++i)
	{
		const std::string arg = argv[i];
		if (arg[0] == '-')
			continue; // libFuzzer options
		std::vector<std::filesystem::path> files;
		if (std::filesystem::is_directory(arg))
			for (const auto& entry : std::filesystem::directory_iterator(arg))
				files.push_back(entry.path());
		else
			files.push_back(arg);
		for (const auto& path : files)
		{
			std::ifstream in(path, std::ios::binary);
			const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
			// Every prefix too: truncated inputs are the common hostile case.
			for (size_t cut = 0; cut <= bytes.size(); cut += 1 + bytes.size() / 64)
				LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), cut);
			LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
			++runs;
		}
	}
	std::printf("replayed %zu inputs\n", runs);
	return runs ? 0 : 1;
}
