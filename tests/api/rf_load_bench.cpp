// Loads a generated scene document of about 50 MB in each form and compares the rate with reading
// the same file and counting its lines. The text form must stay within 5x of that, the binary form
// within 2x.
#include "RfBinaryWriter.h"
#include "RyRfDocument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>

namespace
{
std::string generateScene(size_t targetBytes)
{
	// The fixed seed makes the generated scene the same on every run, so rates measured on
	// different runs describe the same input.
	std::mt19937 random(7);
	std::uniform_real_distribution<float> value(-1000.f, 1000.f);
	std::string text = "// generated\n{ Scene\n{ Objects\n";
	char number[32];
	// Whole objects are appended until the size reaches targetBytes, so the result ends slightly
	// past the target rather than exactly at it.
	for (int object = 0; text.size() < targetBytes; ++object)
	{
		text += "{ Object\nname STR \"object " + std::to_string(object) + "\"\nflags I4 1 2 3\nposition FP_C [\n";
		for (int axis = 0; axis < 3; ++axis)
		{
			// Each axis line holds 400 values, so every object carries 1200 random numbers in its
			// position curve.
			text += "RUN 20 0.0 DAT 400";
			for (int i = 0; i < 400; ++i)
			{
				// The %.6g format keeps at most six significant digits, which bounds each value's
				// text well inside the 32-byte buffer.
				std::snprintf(number, sizeof(number), " %.6g", value(random));
				text += number;
			}
			text += "\n";
		}
		text += "]\n}\n";
	}
	return text + "}\n}\n";
}

std::string writeTemp(const std::string& bytes)
{
	// mkstemp replaces the XXXXXX in place, so name holds the real path once it returns; the
	// caller removes the file.
	char name[] = "/tmp/ryno-bench-XXXXXX";
	const int fd = mkstemp(name);
	EXPECT_GE(fd, 0);
	EXPECT_EQ(ssize_t(bytes.size()), write(fd, bytes.data(), bytes.size()));
	close(fd);
	return name;
}

double seconds(const std::chrono::steady_clock::time_point& since)
{
	return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The best of a few runs: the least disturbed by the rest of the machine.
template <typename F> double best(F run)
{
	double fastest = 1e30;
	for (int i = 0; i < 3; ++i)
	{
		const auto start = std::chrono::steady_clock::now();
		run();
		fastest = std::min(fastest, seconds(start));
	}
	return fastest;
}

double readAndCountLines(const std::string& path)
{
	size_t lines = 0;
	// The count is reset inside the lambda because best runs it three times and would otherwise
	// triple it.
	const double time = best([&] {
		lines = 0;
		FILE* file = std::fopen(path.c_str(), "rb");
		std::fseek(file, 0, SEEK_END);
		const long length = std::ftell(file);
		std::fseek(file, 0, SEEK_SET);
		char* buffer = static_cast<char*>(std::malloc(size_t(length) + 1));
		EXPECT_EQ(size_t(length), std::fread(buffer, 1, size_t(length), file));
		std::fclose(file);
		// Each memchr hit counts one line and p steps past it, shrinking the remaining length; the
		// loop ends when memchr finds no further newline.
		for (const char* p = buffer; (p = static_cast<const char*>(std::memchr(p, '\n', size_t(buffer + length - p)))); ++p)
			++lines;
		std::free(buffer);
	});
	EXPECT_GT(lines, 0u);
	return time;
}

double load(const std::string& path)
{
	return best([&] {
		SRfDocument* document = RF_Load(path.c_str());
		EXPECT_NE(nullptr, document);
		RF_Free(document);
	});
}

void report(const char* form, size_t bytes, double loadTime, double baseTime, double allowed)
{
	// With 50 MB read in 0.2 s and loaded in 0.5 s, the ratio is 2.5, inside the text allowance of
	// 5.
	const double mb = double(bytes) / (1024.0 * 1024.0);
	std::printf("%s form: %.1f MB, load %.0f MB/s, read and count lines %.0f MB/s, ratio %.2f (allowed %.0f)\n", form,
	            mb, mb / loadTime, mb / baseTime, loadTime / baseTime, allowed);
	EXPECT_LE(loadTime / baseTime, allowed) << form;
}
} // namespace

TEST(RfLoadBench, FiftyMegabytesInEachForm)
{
	const std::string text = generateScene(50u << 20);
	const std::string textPath = writeTemp(text);
	report("text", text.size(), load(textPath), readAndCountLines(textPath), 5.0);

	// The text form is loaded once more outside any timing only to produce the binary form from
	// the same document.
	SRfDocument* document = RF_Load(textPath.c_str());
	ASSERT_NE(nullptr, document);
	const std::string binary = rfWriteBinary(document);
	RF_Free(document);
	const std::string binaryPath = writeTemp(binary);
	report("binary", binary.size(), load(binaryPath), readAndCountLines(binaryPath), 2.0);

	std::remove(textPath.c_str());
	std::remove(binaryPath.c_str());
}
