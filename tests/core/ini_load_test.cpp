/*
 * Tests ryIniparserLoad reading INI text through the engine's file layer, in two setups. One is
 * plain stdio rooted at a directory set with rfile_set_dir. The other is a zip held in memory and
 * mounted through the engine device. It also tests the typed getters on the iniparser dictionary
 * that results. The file-layer directory and the filesystem mode persist between tests, so each
 * test puts them back to "" and to plain. Parse errors go to stderr, and only the first twenty
 * syntax errors are listed.
 */
#include "engine_device_hook.h"
#include "RyFile.h"
#include "RyFileSystem.h"
#include "RyIniLoad.h"
#include "RyLog.h"
#include "temp_dir.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>
#include <iniparser/iniparser.h>
#include <irrlicht.h>

#include <string>

using namespace irr;

namespace
{
// The text mixes CRLF and LF line ends and has an inline ";" comment. It also has a backslash
// continuation, which joins "shaders = " with the "2" on the next line.
const char* const SetupText = "[Setup]\r\ndisplay = 800x600\nwindowed = 1 ; comment\nshaders = \\\n  2\n";

void expectSetup(dictionary* ini)
{
	ASSERT_NE(nullptr, ini);
	EXPECT_STREQ("800x600", ryIniGetString(ini, "setup:display", ""));
	// Keys take the form section:key and match whatever the case: "Setup" here and "setup" above
	// both find the section.
	EXPECT_EQ(1, ryIniGetInt(ini, "Setup:windowed", -1));
	EXPECT_EQ(2, ryIniGetInt(ini, "setup:shaders", -1));
	// The caller owns the dictionary and must free it.
	iniparser_freedict(ini);
}
} // namespace

TEST(IniLoad, ReadsThroughThePlainFileLayer)
{
	TempDir temp;
	temp.write("Ryno-Setup.INI", SetupText);
	rfile_setup_stdio();
	rfile_set_dir(temp.str().c_str());
	// The file was written as "Ryno-Setup.INI" but is requested in lower case, and the load still
	// finds it.
	expectSetup(ryIniparserLoad("ryno-setup.ini"));

	testing::internal::CaptureStderr();
	EXPECT_EQ(nullptr, ryIniparserLoad("missing.ini"));
	EXPECT_EQ("iniparser: cannot open missing.ini\n", testing::internal::GetCapturedStderr());

	// iniparser's own messages name the file the caller asked for.
	temp.write("broken.ini", "[a]\nthis is not a key\n");
	testing::internal::CaptureStderr();
	dictionary* broken = ryIniparserLoad("broken.ini");
	const std::string errors = testing::internal::GetCapturedStderr();
	EXPECT_EQ(nullptr, broken);
	EXPECT_NE(std::string::npos, errors.find("iniparser: syntax error in broken.ini (2):")) << errors;
	EXPECT_EQ(std::string::npos, errors.find("/proc/")) << errors;
	// Resetting the directory keeps later tests from resolving names inside this test's temporary
	// directory.
	rfile_set_dir("");
}

TEST(IniLoad, ReadsFromAMountedArchive)
{
	TempDir temp;
	ASSERT_TRUE(writeZip(temp.str() + "/pack.zip", { { "ryno-setup.ini", SetupText } }));
	const std::vector<char> bytes = readBytes(temp.str() + "/pack.zip");
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	// The in-memory mount goes through the engine device, so the device is set before mounting and
	// cleared before it is dropped.
	setTestEngineDevice(device);
	testing::internal::CaptureStdout();
	const int mounted = rySetupFilesystemFromMemory(bytes.data(), (unsigned)bytes.size());
	testing::internal::GetCapturedStdout();
	ASSERT_EQ(0, mounted);
	expectSetup(ryIniparserLoad("RYNO-SETUP.ini"));
	setTestEngineDevice(nullptr);
	device->drop();
	testing::internal::CaptureStdout();
	// Puts back the plain filesystem so that later tests read from disk again.
	rySetFilesystem(RY_FILESYSTEM_PLAIN, nullptr, 0);
	testing::internal::GetCapturedStdout();
}

TEST(IniLoad, GettersConvertValuesAndGiveDefaultsForMissingKeysAndSections)
{
	TempDir temp;
	temp.write("values.ini", "[v]\nhex = 0x10\nhuge = 99999999999\nneg = -7\nreal = 2.5\nyes = Yes\nno = false\n"
		"odd = maybe\nempty =\n[v:section]\n");
	rfile_setup_stdio();
	rfile_set_dir(temp.str().c_str());
	dictionary* ini = ryIniparserLoad("values.ini");
	rfile_set_dir("");
	ASSERT_NE(nullptr, ini);
	// Missing keys and sections give the defaults (-99, -99.0, and both switch defaults);
	// other text converts as strtol, strtod and iniparser's switch rule read it.
	const int Either = -1;
	struct Row { const char* key; int asInt; double asDouble; int asBool; };
	// For example, "0x10" reads as 16 and "99999999999" clamps to 2147483647 as an int but keeps
	// its value as a double. "2.5" truncates to 2, and "[v:section]" is a section rather than a
	// key, so it gives the default.
	const Row rows[] = {
		{ "v:hex", 16, 16.0, 0 },
		{ "v:huge", 2147483647, 99999999999.0, Either },
		{ "v:neg", -7, -7.0, Either },
		{ "v:real", 2, 2.5, Either },
		{ "v:yes", 0, 0.0, 1 },
		{ "v:no", 0, 0.0, 0 },
		{ "v:odd", 0, 0.0, Either },
		{ "v:missing", -99, -99.0, Either },
		{ "v:section", -99, -99.0, Either },
	};
	for (const Row& row : rows)
	{
		SCOPED_TRACE(row.key);
		EXPECT_EQ(row.asInt, ryIniGetInt(ini, row.key, -99));
		EXPECT_EQ(row.asDouble, ryIniGetDouble(ini, row.key, -99.0));
		if (row.asBool == Either)
		{
			EXPECT_TRUE(ryIniGetBoolean(ini, row.key, true));
			EXPECT_FALSE(ryIniGetBoolean(ini, row.key, false));
		}
		else
			EXPECT_EQ(row.asBool == 1, ryIniGetBoolean(ini, row.key, row.asBool != 1));
	}
	// A key that is present with an empty value returns "" and not the default.
	EXPECT_STREQ("", ryIniGetString(ini, "v:empty", "default"));
	EXPECT_STREQ("default", ryIniGetString(ini, "v:section", "default"));
	iniparser_freedict(ini);
}

TEST(IniLoad, AFileOfBadLinesReportsTwentyAndSaysTheRestAreNotShown)
{
	TempDir temp;
	std::string text = "[a]\n";
	for (int i = 0; i < 30; ++i)
		text += "not a key\n";
	temp.write("bad.ini", text);
	rfile_setup_stdio();
	rfile_set_dir(temp.str().c_str());
	testing::internal::CaptureStderr();
	EXPECT_EQ(nullptr, ryIniparserLoad("bad.ini"));
	const std::string errors = testing::internal::GetCapturedStderr();
	rfile_set_dir("");
	size_t syntaxErrors = 0;
	// Counts every occurrence; ++at moves the search past each match.
	for (size_t at = 0; (at = errors.find("syntax error in bad.ini", at)) != std::string::npos; ++at)
		++syntaxErrors;
	// Thirty bad lines produce exactly twenty reports, followed by one closing notice.
	EXPECT_EQ(20u, syntaxErrors) << errors;
	EXPECT_NE(std::string::npos, errors.find("iniparser: further errors in bad.ini not shown\n")) << errors;
}
