// Shared pieces of the effect tests: a null device for its file system, a scratch folder,
// a logger that keeps the engine-layer log lines, and standard-output capture.
#ifndef EFFECT_TEST_SUPPORT_H_INCLUDED
#define EFFECT_TEST_SUPPORT_H_INCLUDED

#include <gtest/gtest.h>
#include <irrlicht.h>

#include "CRyEffectDef.h"
#include "RyLog.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

//! Keeps every line the engine layer logs while a test runs.
class CRecordingLogger : public irr::ILogger
{
public:
	irr::ELOG_LEVEL getLogLevel() const override { return irr::ELL_DEBUG; }
	void setLogLevel(irr::ELOG_LEVEL) override {}
	// The narrow overloads keep their text, and one with a hint stores "text: hint". The wide-text
	// overloads keep nothing, and a wide hint is dropped.
	void log(const irr::c8* text, irr::ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const irr::c8* text, const irr::c8* hint, irr::ELOG_LEVEL) override
	{
		Lines.push_back(std::string(text) + ": " + hint);
	}
	void log(const irr::c8* text, const wchar_t*, irr::ELOG_LEVEL) override { Lines.push_back(text); }
	void log(const wchar_t*, const wchar_t*, irr::ELOG_LEVEL) override {}
	void log(const wchar_t*, irr::ELOG_LEVEL) override {}

	// True when any logged line contains the part as a substring.
	bool contains(const std::string& part) const
	{
		for (const std::string& line : Lines)
			if (line.find(part) != std::string::npos)
				return true;
		return false;
	}

	std::vector<std::string> Lines;
};

class EffectTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Device = irr::createDevice(irr::video::EDT_NULL, irr::core::dimension2du(64, 64));
		// If this assertion fails, SetUp stops, and TearDown copes because it checks Device before
		// dropping it.
		ASSERT_NE(nullptr, Device);
		FileSystem = Device->getFileSystem();
		const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
		// The suite name, test name and process id keep parallel runs out of each other's folders.
		// remove_all clears anything a crashed run left behind.
		Folder = std::filesystem::temp_directory_path() /
			(std::string("ryno_effects_") + info->test_suite_name() + "_" + info->name() + "_" +
			 std::to_string(getpid()));
		std::filesystem::remove_all(Folder);
		std::filesystem::create_directories(Folder);
		// The engine logger is swapped for the recorder and restored in TearDown before the device
		// is dropped.
		SavedLogger = ryEngineLogger;
		ryEngineLogger = &Log;
	}

	void TearDown() override
	{
		ryEngineLogger = SavedLogger;
		if (Device)
			Device->drop();
		std::filesystem::remove_all(Folder);
	}

	std::string write(const std::string& name, const std::string& text)
	{
		const std::filesystem::path file = Folder / name;
		// Creates any subfolders in the name, and returns the full path for the code under test.
		std::filesystem::create_directories(file.parent_path());
		std::ofstream(file, std::ios::binary) << text;
		return file.string();
	}

	std::string fixture(const std::string& name) const
	{
		// RYNO_EFFECT_FIXTURES must be defined by the build as the folder of the checked-in
		// fixtures.
		return std::string(RYNO_EFFECT_FIXTURES) + "/" + name;
	}

	irr::IrrlichtDevice* Device = nullptr;
	irr::io::IFileSystem* FileSystem = nullptr;
	std::filesystem::path Folder;
	CRecordingLogger Log;
	irr::ILogger* SavedLogger = nullptr;
};

//! Captures what is printed on standard output between construction and text().
class CStdoutCapture
{
public:
	CStdoutCapture()
	{
		// Flushing first keeps output printed earlier out of the capture.
		fflush(stdout);
		Saved = dup(fileno(stdout));
		File = tmpfile();
		dup2(fileno(File), fileno(stdout));
	}

	~CStdoutCapture() { restore(); }

	// Restores standard output before reading, so the text includes everything flushed. A second
	// call reads the file again from the start.
	std::string text()
	{
		restore();
		std::string out;
		rewind(File);
		char buffer[4096];
		size_t n;
		while ((n = fread(buffer, 1, sizeof(buffer), File)) > 0)
			out.append(buffer, n);
		return out;
	}

private:
	void restore()
	{
		// Saved is reset to -1 after the first restore, so the destructor and text() may both call
		// this.
		if (Saved < 0)
			return;
		fflush(stdout);
		dup2(Saved, fileno(stdout));
		close(Saved);
		Saved = -1;
	}

	int Saved = -1;
	FILE* File = nullptr;
};

inline size_t countOf(const std::string& text, const std::string& part)
{
	size_t count = 0;
	// Counts matches that do not overlap, because the search resumes after each match. For
	// example, "aa" in "aaaa" counts 2.
	for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
		++count;
	return count;
}

#endif
