// Runs a fuzz target where libFuzzer is not available, so the target and its seeds are still
// exercised: over the files named on the command line (or every file of a folder), each whole
// and cut short. Two more modes serve the slow-input check:
//   --scale-to=N --limit-seconds=S FILE...  reads each file repeated to about N bytes (the best
//                                           of up to three reads) and fails when that takes S
//                                           seconds or more;
//   --rank-slowest=K DIR...                 times every input of a corpus and prints the K
//                                           slowest (to pick the input the check keeps).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace
{
std::string readFile(const std::filesystem::path& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double secondsToRead(const std::string& bytes)
{
	const auto start = std::chrono::steady_clock::now();
	LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool optionValue(const std::string& arg, const char* name, double& value)
{
	const std::string prefix = std::string(name) + "=";
	if (arg.compare(0, prefix.size(), prefix) != 0)
		return false;
	value = std::atof(arg.c_str() + prefix.size());
	return true;
}
} // namespace

int main(int argc, char** argv)
{
	double scaleTo = 0, limitSeconds = 0, rankSlowest = 0;
	std::vector<std::filesystem::path> files;
	for (int i = 1; i < argc; ++i)
	{
		const std::string arg = argv[i];
		if (optionValue(arg, "--scale-to", scaleTo) || optionValue(arg, "--limit-seconds", limitSeconds) ||
			optionValue(arg, "--rank-slowest", rankSlowest) || arg[0] == '-')
			continue; // ours, or libFuzzer's options
		if (std::filesystem::is_directory(arg))
		{
			for (const auto& entry : std::filesystem::directory_iterator(arg))
				files.push_back(entry.path());
		}
		else
			files.push_back(arg);
	}
	std::sort(files.begin(), files.end());

	// The first input pays for the target's one-time set-up (devices, folders): not the reader's.
	LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(""), 0);

	if (rankSlowest > 0)
	{
		std::vector<std::pair<double, std::filesystem::path>> times;
		for (const auto& path : files)
			times.emplace_back(secondsToRead(readFile(path)), path);
		std::sort(times.begin(), times.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
		for (size_t i = 0; i < times.size() && i < size_t(rankSlowest); ++i)
			std::printf("%.6f s  %s\n", times[i].first, times[i].second.c_str());
		return 0;
	}

	if (scaleTo > 0)
	{
		bool allFast = true;
		for (const auto& path : files)
		{
			const std::string bytes = readFile(path);
			if (bytes.empty())
				continue;
			std::string scaled;
			while (scaled.size() + bytes.size() <= size_t(scaleTo) || scaled.empty())
				scaled += bytes;
			// The best of three reads: a shared machine's scheduler is not the reader's cost.
			double seconds = secondsToRead(scaled);
			for (int again = 0; again < 2 && seconds >= limitSeconds * 0.5; ++again)
				seconds = std::min(seconds, secondsToRead(scaled));
			const bool fast = seconds < limitSeconds;
			std::printf("%s: %zu bytes read in %.3f s (limit %.3f s)%s\n", path.c_str(), scaled.size(), seconds,
				limitSeconds, fast ? "" : "  TOO SLOW");
			allFast = allFast && fast;
		}
		return files.empty() || !allFast ? 1 : 0;
	}

	for (const auto& path : files)
	{
		const std::string bytes = readFile(path);
		// Every prefix too: truncated inputs are the common hostile case.
		// Each in a buffer of its own size, so a read past the end is outside the allocation.
		for (size_t cut = 0; cut <= bytes.size(); cut += 1 + bytes.size() / 64)
		{
			const std::vector<uint8_t> prefix(bytes.begin(), bytes.begin() + cut);
			LLVMFuzzerTestOneInput(prefix.data(), cut);
		}
		const std::vector<uint8_t> whole(bytes.begin(), bytes.end());
		LLVMFuzzerTestOneInput(whole.data(), whole.size());
	}
	std::printf("replayed %zu inputs\n", files.size());
	return files.empty() ? 1 : 0;
}
