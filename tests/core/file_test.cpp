/*
 * Tests the rfile layer, which opens files through whichever back end is installed: plain stdio,
 * the engine's file system or hooks. The fixture clears every hook and the current folder before
 * and after each test, because the layer keeps them in global state shared by all tests.
 * checkReads runs one fixture text through fgets, fseek, ftell, fread and getc, so the same checks
 * run against each back end. Path results are capped at 2047 characters.
 */
#include "RyFile.h"
#include "temp_dir.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstring>
#include <string>

using namespace irr;

namespace
{
class FileLayerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		rfile_set_open_hook(nullptr);
		rfile_set_dir_hooks(nullptr);
		rfile_set_path_hooks(nullptr);
		rfile_set_dir("");
	}
	// Tear-down repeats the reset, so a test that installs a back end or a folder leaves none
	// behind for the next test.
	void TearDown() override { SetUp(); }
};

const char* const Lines = "first line\nsecond\n\nlast without newline";
} // namespace

TEST_F(FileLayerTest, DefaultPathArithmetic)
{
	struct FullCase
	{
		const char* dir;
		const char* name;
		const char* full;
	};
	// A separator is added only when the folder is non-empty and does not already end in '/', '\\'
	// or ':'. An absolute name is still appended, so "data" and "/abs.txt" give "data//abs.txt".
	const FullCase fullCases[] = {
		{ "", "a.txt", "a.txt" }, { "data", "a.txt", "data/a.txt" }, { "data/", "a.txt", "data/a.txt" },
		{ "data\\", "a.txt", "data\\a.txt" }, { "C:", "a.txt", "C:a.txt" }, { "data", "/abs.txt", "data//abs.txt" },
	};
	for (const FullCase& c : fullCases)
	{
		rfile_set_dir(c.dir);
		EXPECT_STREQ(c.full, rfile_path_full(c.name)) << c.dir;
	}
	rfile_set_dir("");

	// The default rfile_path_dir keeps the trailing separator and counts ':' as one, so "C:z.png"
	// gives "C:".
	EXPECT_STREQ("x\\y/", rfile_path_dir("x\\y/z.png"));
	EXPECT_STREQ("C:", rfile_path_dir("C:z.png"));
	EXPECT_STREQ("", rfile_path_dir("z.png"));
	// The second argument picks whether the extension stays: 0 drops only the last one, so "a.b.c"
	// gives "a.b".
	EXPECT_STREQ("a.b", rfile_path_filename("dir/a.b.c", 0));
	EXPECT_STREQ("a.b.c", rfile_path_filename("dir/a.b.c", 1));
	EXPECT_STREQ("noext", rfile_path_filename("x\\noext", 0));
	EXPECT_STREQ("z.png", rfile_path_after_separator("x\\y:z.png"));
	EXPECT_STREQ("plain", rfile_path_after_separator("plain"));
	// Null, not an empty string, is the answer for a name with no separator.
	EXPECT_EQ(nullptr, rfile_path_last_separator("plain"));

	rfile_enter_dir("a");
	rfile_enter_dir("b");
	// Entering folders joins them with '/' onto the current folder, starting from the empty one.
	EXPECT_STREQ("a/b", rfile_get_dir());
}

TEST_F(FileLayerTest, LongPathsStayInTheirBuffers)
{
	const std::string longDir(2040, 'd');
	rfile_set_dir(longDir.c_str());
	const std::string name(100, 'n');
	// 2040 characters + '/' + 100 characters would be 2141, so the result is cut to 2047 and the
	// folder prefix stays whole.
	const char* full = rfile_path_full(name.c_str());
	EXPECT_EQ(2047u, std::strlen(full));
	EXPECT_EQ(0, std::strncmp(full, longDir.c_str(), longDir.size()));
	// A name that no longer fits is never opened cut short.
	EXPECT_EQ(nullptr, rfile_fopen(name.c_str(), "rb"));
	rfile_enter_dir(name.c_str());
	EXPECT_EQ(2047u, std::strlen(rfile_get_dir()));

	const std::string tooLong(5000, 'x');
	rfile_set_dir(tooLong.c_str());
	EXPECT_EQ(2047u, std::strlen(rfile_get_dir()));
	std::string manyFolders;
	// Builds about 5000 characters of "d/" so that the folder part is longer than the cap; the
	// result must stay within 2047 but come close to it.
	while (manyFolders.size() < 5000)
		manyFolders += "d/";
	const size_t dirLength = std::strlen(rfile_path_dir(manyFolders.c_str()));
	EXPECT_LE(dirLength, 2047u);
	EXPECT_GT(dirLength, 2040u);
	EXPECT_EQ(2047u, std::strlen(rfile_path_filename(tooLong.c_str(), 1)));
}

TEST_F(FileLayerTest, StrICmpIgnoresCaseOnly)
{
	EXPECT_EQ(0, ryStrICmp("Shaders/LPP.hlsl", "shaders/lpp.HLSL"));
	EXPECT_LT(ryStrICmp("abc", "abd"), 0);
	EXPECT_GT(ryStrICmp("abcd", "ABC"), 0);
	// Bytes above 0x7F compare as unsigned values.
	EXPECT_GT(ryStrICmp("\xE9", "a"), 0);
	EXPECT_NE(0, ryStrICmp("\xE9t\xE9", "\xC9T\xC9x"));
}

namespace
{
// Reads the fixture through whichever back end is installed; names are as the test gives them.
void checkReads(const char* name, const std::string& expected)
{
	SRyFile* file = rfile_fopen(name, "rb");
	ASSERT_NE(nullptr, file) << name;
	char line[64];
	ASSERT_NE(nullptr, rfile_fgets(line, sizeof(line), file));
	EXPECT_STREQ("first line\n", line);
	// A size of 5 reads at most 4 characters plus the terminator, so "second" splits into "seco"
	// and then "nd\n".
	ASSERT_NE(nullptr, rfile_fgets(line, 5, file));
	EXPECT_STREQ("seco", line);
	ASSERT_NE(nullptr, rfile_fgets(line, sizeof(line), file));
	EXPECT_STREQ("nd\n", line);
	ASSERT_NE(nullptr, rfile_fgets(line, sizeof(line), file));
	EXPECT_STREQ("\n", line);
	ASSERT_NE(nullptr, rfile_fgets(line, sizeof(line), file));
	EXPECT_STREQ("last without newline", line);
	// After the unterminated last line, end of file gives null, and sizes 1 and 0 give null as
	// well.
	EXPECT_EQ(nullptr, rfile_fgets(line, sizeof(line), file));
	EXPECT_EQ(nullptr, rfile_fgets(line, 1, file));
	EXPECT_EQ(nullptr, rfile_fgets(line, 0, file));

	// Whence follows stdio: 0 is the start, 1 the current place, 2 the end; seeking to the end
	// makes ftell give the file's size.
	EXPECT_EQ(0, rfile_fseek(file, 0, 2));
	EXPECT_EQ((int)expected.size(), rfile_ftell(file));
	EXPECT_EQ(0, rfile_fseek(file, 6, 0));
	char word[5] = {};
	EXPECT_EQ(4u, rfile_fread(word, 1, 4, file));
	EXPECT_STREQ("line", word);
	// Reading "line" from offset 6 leaves the file at 10, and moving back 4 returns to 6.
	EXPECT_EQ(0, rfile_fseek(file, -4, 1));
	EXPECT_EQ(6, rfile_ftell(file));
	EXPECT_EQ('l', file->getc(file));
	std::string all(expected.size() + 10, '\0');
	EXPECT_EQ(0, rfile_fseek(file, 0, 0));
	// Asking for 10 bytes more than the file holds returns only the file's size; getc then gives
	// -1 at the end.
	EXPECT_EQ((unsigned)expected.size(), rfile_fread(&all[0], 1, all.size(), file));
	EXPECT_EQ(expected, all.substr(0, expected.size()));
	EXPECT_EQ(-1, file->getc(file));
	EXPECT_EQ(0, rfile_fclose(file));
}
} // namespace

TEST_F(FileLayerTest, PlainFilesResolveWindowsNames)
{
	TempDir temp;
	temp.write("Data/Sub Folder/Notes.TXT", Lines);
	// Installs the stdio back end; the current folder is then joined in front of every name.
	rfile_setup_stdio();
	rfile_set_dir(temp.str().c_str());
	checkReads("Data/Sub Folder/Notes.TXT", Lines);
	// Backslashes and different letter case still find the file on a case-sensitive disk, because
	// each path part is matched against the disk's spelling.
	checkReads("data\\sub folder\\notes.txt", Lines);
	checkReads("DATA/SUB FOLDER/notes.TXT", Lines);
	EXPECT_EQ(nullptr, rfile_fopen("data\\sub folder\\missing.txt", "rb"));
	// Resolving gives the name as the disk spells it, relative to the current folder, or null when
	// any part is missing.
	EXPECT_STREQ("Data/Sub Folder/Notes.TXT", rfile_path_resolve("data\\SUB folder\\notes.txt"));
	EXPECT_EQ(nullptr, rfile_path_resolve("data\\missing"));

	// A new file goes into the folder as the disk spells it.
	SRyFile* created = rfile_fopen("data\\sub folder\\new.txt", "wb");
	ASSERT_NE(nullptr, created);
	rfile_fclose(created);
	EXPECT_TRUE(std::filesystem::exists(temp.path / "Data/Sub Folder/new.txt"));

	// The current folder goes in front of absolute names too.
	const std::string absolute = (temp.path / "Data/Sub Folder/Notes.TXT").string();
	// An absolute name fails while a folder is set, because that folder is put in front of it;
	// with the folder cleared, the same name opens.
	EXPECT_EQ(nullptr, rfile_fopen(absolute.c_str(), "rb"));
	rfile_set_dir("");
	SRyFile* file = rfile_fopen(absolute.c_str(), "rb");
	ASSERT_NE(nullptr, file);
	rfile_fclose(file);
}

TEST_F(FileLayerTest, EngineFileSystemOnDisk)
{
	TempDir temp;
	temp.write("Data/Notes.TXT", Lines);
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	// Routes file access through the device's file system; the getter returns that same pointer.
	rfile_setup_irrstd(device->getFileSystem());
	EXPECT_EQ(device->getFileSystem(), rfile_get_irr_filesystem());

	rfile_set_dir(temp.str().c_str());
	// With this back end the current folder is stored in its canonical form.
	EXPECT_EQ(std::filesystem::canonical(temp.path).string(), rfile_get_dir());
	checkReads("Data/Notes.TXT", Lines);
	checkReads("data\\notes.txt", Lines);
	// A write mode still opens for reading; a missing file gives null.
	SRyFile* file = rfile_fopen("DATA/NOTES.TXT", "wb");
	ASSERT_NE(nullptr, file);
	char line[64];
	EXPECT_STREQ("first line\n", rfile_fgets(line, sizeof(line), file));

	testing::internal::CaptureStdout();
	// Whence 7 is refused with 1 and a message on stdout; a negative offset from the start is
	// refused with 1 too.
	EXPECT_EQ(1, rfile_fseek(file, 0, 7));
	EXPECT_EQ("rfile_irr_fseek: unsupported whence\n", testing::internal::GetCapturedStdout());
	EXPECT_EQ(1, rfile_fseek(file, -5, 0));
	rfile_fclose(file);
	EXPECT_EQ(nullptr, rfile_fopen("data/missing.txt", "rb"));

	rfile_enter_dir("data");
	EXPECT_STREQ((std::filesystem::canonical(temp.path) / "Data").string().c_str(), rfile_get_dir());
	// From inside Data the result begins with a three-character parent prefix, which + 3 skips,
	// leaving the disk's spelling of the rest.
	EXPECT_STREQ("Data/Notes.TXT", rfile_path_resolve("..\\data\\notes.txt") + 3);
	EXPECT_STREQ("a.b", rfile_path_filename("dir\\a.b.c", 0));
	// Unlike the default back end, this one drops the trailing separator, so "dir/a.b.c" gives
	// "dir".
	EXPECT_STREQ("dir", rfile_path_dir("dir/a.b.c"));
	device->drop();
}

TEST_F(FileLayerTest, DeviceGoingPutsPlainFilesBack)
{
	TempDir temp;
	temp.write("Notes.txt", Lines);
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	rfile_setup_irrstd(device->getFileSystem());
	// Installing twice for the same device is accepted, and dropping the device below still
	// removes the back end.
	rfile_setup_irrstd(device->getFileSystem());
	ASSERT_NE(nullptr, rfile_get_irr_filesystem());
	device->drop();

	// Dropping the device removes the engine back end and puts plain stdio back, so the folder is
	// no longer made canonical.
	EXPECT_EQ(nullptr, rfile_get_irr_filesystem());
	rfile_set_dir(temp.str().c_str());
	EXPECT_STREQ(temp.str().c_str(), rfile_get_dir());
	checkReads("notes.TXT", Lines);

	// A device that goes while another back end is installed leaves that one alone.
	IrrlichtDevice* other = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, other);
	rfile_setup_irrstd(other->getFileSystem());
	// stdio replaces the engine back end before the device goes, so dropping that device must
	// leave stdio in place.
	rfile_setup_stdio();
	other->drop();
	checkReads("notes.txt", Lines);
}
