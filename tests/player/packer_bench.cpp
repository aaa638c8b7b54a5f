// Packing and extracting a scene of about 200 MB (images that do not compress, meshes, shaders
// and scene backups that do, many small files) beside copying the same files with cp, each the
// best of three runs.
#include "PackerTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <random>

namespace fs = std::filesystem;

namespace
{

// Each byte is the low eight bits of one draw, so the data has no structure to compress, like
// already compressed images. The caller's seeded generator keeps every run's bytes the same.
std::string randomBytes(std::mt19937& random, size_t size)
{
	std::string bytes(size, 0);
	for (char& c : bytes)
		c = char(random() & 0xff);
	return bytes;
}

// Text that compresses about as mesh and shader sources do.
std::string numberText(std::mt19937& random, size_t size)
{
	std::string text;
	text.reserve(size + 64);
	// Each chunk has at most 12 characters ("-10000.999, "), so the 64 spare bytes cover the
	// overshoot that the resize cuts. For size 10, "-1234.567, " is trimmed to 10 characters.
	while (text.size() < size)
		text += std::to_string(int(random() % 20000) - 10000) + "." + std::to_string(random() % 1000) + ", ";
	text.resize(size);
	return text;
}

double bestSeconds(const std::function<void()>& setUp, const std::function<bool()>& job)
{
	// setUp runs before the clock starts, so clearing the previous pass's output is not timed. A
	// failed job is recorded by EXPECT_TRUE, but its time still counts toward the minimum.
	double best = 1e30;
	for (int pass = 0; pass < 3; ++pass)
	{
		setUp();
		const auto start = std::chrono::steady_clock::now();
		EXPECT_TRUE(job());
		best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	return best;
}

bool shell(const std::string& command)
{
	return std::system(command.c_str()) == 0;
}

} // namespace

TEST(PackerBench, PackAndExtractStayWithinTheirBarsOfCopying)
{
	SProgramCopy copy;
	STempFolder work;
	// The fixed seed gives the same scene every run. The files below total 206,831,616 bytes,
	// about 206.8 MB, most of it the 20 images of 6 MiB.
	std::mt19937 random(7);
	uint64_t total = 0;
	auto put = [&](const std::string& name, const std::string& bytes) {
		work.write("scene/" + name, bytes);
		total += bytes.size();
	};
	put("show.rscn", numberText(random, 64 * 1024));
	for (int i = 0; i < 20; ++i)
		put("image" + std::to_string(i) + ".png", randomBytes(random, 6 << 20));
	for (int i = 0; i < 10; ++i)
		put("mesh" + std::to_string(i) + ".x", numberText(random, 4 << 20));
	for (int i = 0; i < 200; ++i)
		put("effect" + std::to_string(i) + ".hlsl", numberText(random, 48 * 1024));
	for (int i = 0; i < 10; ++i)
		put("scene_backup/object" + std::to_string(i) + ".lwo", numberText(random, 2 << 20));
	for (int i = 0; i < 2000; ++i)
		put("scene_backup/scene" + std::to_string(i) + ".lws", numberText(random, 4096));
	const double megabytes = double(total) / 1e6;

	const std::string folder = work.path.string();
	// The baseline copies the program too, as the packed output carries it. The copy folder is
	// deleted before each pass so that cp never merges into an earlier copy.
	const double copySeconds = bestSeconds([&] { shell("rm -rf '" + folder + "/copy'"); }, [&] {
		return shell("mkdir '" + folder + "/copy' && cp -r '" + folder + "/scene' '" + folder + "/copy/' && cp '" +
		             copy.program + "' '" + folder + "/copy/'");
	});
	const double packSeconds = bestSeconds([] {}, [&] {
		return runProgramIn(work.path, copy.program, {"-demoexe", "scene/show.rscn", "app"}).status == 0;
	});
	fs::create_directories(work.path / "out");
	// Removing ExeExtract before each pass makes every extraction write all its files.
	const double extractSeconds = bestSeconds([&] { fs::remove_all(work.path / "out/ExeExtract"); },
	                                          [&] { return runProgramIn(work.path / "out", work.file("app"), {"-extract"}).status == 0; });
	// Images 20, shaders 200, objects 10, scenes 2000; the meshes and the scene file stay packed.
	size_t extracted = 0;
	// 20 + 200 + 10 + 2000 = 2230.
	for (const auto& entry : fs::recursive_directory_iterator(work.path / "out/ExeExtract"))
		extracted += entry.is_regular_file() ? 1 : 0;
	EXPECT_EQ(2230u, extracted);

	// Measuring against cp on the same machine keeps the bars independent of disk speed.
	const double packRatio = packSeconds / copySeconds;
	const double extractRatio = extractSeconds / copySeconds;
	std::printf("scene of %.1f MB: cp %.3f s (%.0f MB/s); pack %.3f s (%.0f MB/s, %.1fx cp, bar 60x); "
	            "extract %.3f s (%.0f MB/s, %.1fx cp, bar 12x)\n",
	            megabytes, copySeconds, megabytes / copySeconds, packSeconds, megabytes / packSeconds, packRatio,
	            extractSeconds, megabytes / extractSeconds, extractRatio);
	EXPECT_LT(packRatio, 60.0);
	EXPECT_LT(extractRatio, 12.0);
}
