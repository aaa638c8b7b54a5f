/*
 * Tests the engine's file layer and its remembered filesystem modes: plain files, or a zip archive
 * given from memory or from a path. ryReapplyFilesystem applies the remembered mode to whichever
 * device is registered through setTestEngineDevice, so a mode chosen before a device exists only
 * mounts on the next reapply. Once an archive is mounted, lookups ignore letter case and slash
 * style and no longer reach the disk. The tests also cover the asset folder search under the data
 * folder and data folder joins. Log lines are checked by capturing stdout around single calls.
 */
#include "engine_device_hook.h"
#include "RyFile.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "temp_dir.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

#include <cstring>
#include <string>
#include <vector>

using namespace irr;

namespace
{
// The seek test relies on this text: its length is the expected position after seeking to the end,
// and "float4 " is 7 bytes, so offset 7 starts the word "main".
const char* const ShaderText = "float4 main() : SV_Target\n{\n\treturn 1;\n}\n";

// Written to pack.zip in SetUp. The same base name under shaders and textures shows which asset
// folder is searched first, and the pack entries are only found once the data folder is set to
// pack/.
const ZipEntries PackEntries = {
	{ "shaders/Lpp.hlsl", ShaderText },
	{ "textures/Lpp.hlsl", "not this one" },
	{ "textures/Noise.png", "png bytes" },
	{ "pack/thing.txt", "under the data folder" },
	{ "pack/shadersHV/particle.hlsl", "hv" },
	{ "ryno-setup.ini", "[Setup]\ndisplay = 640x480\n" },
};

// Each test starts with no device, plain files remembered and no data folder.
class FileSystemTest : public ::testing::Test
{
protected:
	// Resets the engine's global state before each test: headless, no device, plain mode, no data
	// folder and the virtual root. It then writes the zip and keeps its bytes for the from-memory
	// tests. A failed ASSERT here stops the test before its body runs.
	void SetUp() override
	{
		setenv("RYNO_HEADLESS", "1", 1);
		setTestEngineDevice(nullptr);
		rySetLogLevel(RY_LOG_INFO);
		// Choosing plain mode logs a line, so it is silenced here to keep it out of the captures
		// made later in the test.
		quiet([] { rySetFilesystem(RY_FILESYSTEM_PLAIN, nullptr, 0); });
		rySetDataDir("");
		rfile_set_dir("");
		ASSERT_TRUE(writeZip(temp.str() + "/pack.zip", PackEntries));
		// Kept in the fixture because the from-memory tests pass pointers into this buffer and
		// later reapply the mode while the test is still running.
		zipBytes = readBytes(temp.str() + "/pack.zip");
		ASSERT_FALSE(zipBytes.empty());
	}
	// Drops the device before falling back to stdio files, then clears the virtual directory so
	// the next test starts at the root.
	void TearDown() override
	{
		dropDevice();
		rfile_setup_stdio();
		rfile_set_dir("");
	}

	// Runs f with stdout captured through gtest's internal hooks and returns everything it
	// printed, so exact log lines can be compared.
	template <class F> static std::string capture(F f)
	{
		testing::internal::CaptureStdout();
		f();
		return testing::internal::GetCapturedStdout();
	}
	template <class F> static void quiet(F f) { capture(f); }

	// Makes a null-driver device and registers it as the engine's device, which is where
	// ryReapplyFilesystem and the rfile functions find it. It can return null, so callers ASSERT
	// on the result.
	IrrlichtDevice* makeDevice()
	{
		device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
		setTestEngineDevice(device);
		// The library's own lines would mix with the log lines under test.
		if (device)
			device->getLogger()->setLogLevel(ELL_NONE);
		return device;
	}
	// Clears both the member and the engine's registration, so a second call does nothing more.
	void dropDevice()
	{
		if (device)
			device->drop();
		device = nullptr;
		setTestEngineDevice(nullptr);
	}

	// Makes one read of at most 4096 bytes and shrinks the string to the count returned, so longer
	// files are cut short. A file that cannot be opened gives "<missing>", which never matches an
	// expected text.
	std::string readAll(const char* name)
	{
		SRyFile* file = rfile_fopen(name, "rb");
		if (!file)
			return "<missing>";
		std::string text(4096, '\0');
		text.resize(rfile_fread(&text[0], 1, text.size(), file));
		rfile_fclose(file);
		return text;
	}

	TempDir temp;
	std::vector<char> zipBytes;
	IrrlichtDevice* device = nullptr;
};
} // namespace

TEST_F(FileSystemTest, MemoryArchiveMountsOnceTheDeviceExists)
{
	// Without a device, the from-memory setup falls back to stdio and has no device file system to
	// return, yet it already reports archive mode because the mode is remembered.
	EXPECT_EQ("INFO : setup filesystem stdio\n\n",
		capture([&] { EXPECT_EQ(0, rySetupFilesystemFromMemory(zipBytes.data(), (unsigned)zipBytes.size())); }));
	EXPECT_EQ(1, ryIsFilesystemArchive());
	EXPECT_EQ(nullptr, rfile_get_irr_filesystem());

	ASSERT_NE(nullptr, makeDevice());
	// With a device registered, reapplying the remembered mode mounts the archive and installs the
	// device's file system behind the file layer.
	EXPECT_EQ("INFO : setup filesystem irrzip\n\n", capture([] { EXPECT_EQ(0, ryReapplyFilesystem()); }));
	io::IFileSystem* fs = device->getFileSystem();
	EXPECT_EQ(fs, rfile_get_irr_filesystem());
	EXPECT_EQ(1u, fs->getFileArchiveCount());

	// Reads, seeks and lines through the file layer.
	SRyFile* file = rfile_fopen("shaders/Lpp.hlsl", "rb");
	ASSERT_NE(nullptr, file);
	char line[64];
	EXPECT_STREQ("float4 main() : SV_Target\n", rfile_fgets(line, sizeof(line), file));
	EXPECT_STREQ("{\n", rfile_fgets(line, sizeof(line), file));
	// Whence 2 is the end and 0 the start, as in stdio. At the end, ftell equals the text length
	// and fgets returns null.
	EXPECT_EQ(0, rfile_fseek(file, 0, 2));
	EXPECT_EQ((int)std::strlen(ShaderText), rfile_ftell(file));
	EXPECT_EQ(nullptr, rfile_fgets(line, sizeof(line), file));
	EXPECT_EQ(0, rfile_fseek(file, 7, 0));
	// Five bytes, zero-filled, so the four bytes read stay a terminated string.
	char word[5] = {};
	EXPECT_EQ(4u, rfile_fread(word, 1, 4, file));
	EXPECT_STREQ("main", word);
	rfile_fclose(file);

	// Windows-written names.
	EXPECT_EQ(ShaderText, readAll("SHADERS\\lpp.HLSL"));
	EXPECT_EQ(1, ryFileExist("Textures\\noise.PNG"));

	// Applying the mode again on the same device does not mount the archive twice.
	quiet([] { EXPECT_EQ(0, ryReapplyFilesystem()); });
	// Reapplying checks what is already mounted on this device, so the count stays at one.
	EXPECT_EQ(1u, fs->getFileArchiveCount());
}

TEST_F(FileSystemTest, VirtualModeNeverAsksTheDisk)
{
	// A file beside the process, on disk only.
	std::filesystem::current_path(temp.path);
	temp.write("disk_only.txt", "disk");
	temp.write("shaders/disk_shader.hlsl", "disk");
	ASSERT_NE(nullptr, makeDevice());
	io::IFileSystem* fs = device->getFileSystem();
	// Before the archive is mounted, the device file system still sees the disk, and the folder of
	// "/a.txt" is empty.
	EXPECT_TRUE(fs->existFile("disk_only.txt"));
	EXPECT_STREQ("", fs->getFileDir("/a.txt").c_str());

	// Mounting with a device present switches on the virtual mode, in which names resolve only
	// inside the archive.
	quiet([&] { EXPECT_EQ(0, rySetupFilesystemFromMemory(zipBytes.data(), (unsigned)zipBytes.size())); });
	EXPECT_EQ(0, ryFileExist("disk_only.txt"));
	EXPECT_EQ(0, ryFileExist("shaders/disk_shader.hlsl"));
	EXPECT_FALSE(fs->existFile("disk_only.txt"));
	EXPECT_EQ(nullptr, fs->createAndOpenFile("disk_only.txt"));
	EXPECT_TRUE(fs->existFile("shaders/Lpp.hlsl"));
	EXPECT_FALSE(fs->existFile("shaders")); // folders are not files
	EXPECT_FALSE(fs->existFile(""));

	// In virtual mode, absolute paths are rooted at "/": relative names are prefixed with it, the
	// empty name gives "/", and names already absolute are left unchanged.
	EXPECT_STREQ("/shaders/x.hlsl", fs->getAbsolutePath("shaders/x.hlsl").c_str());
	EXPECT_STREQ("/", fs->getAbsolutePath("").c_str());
	EXPECT_STREQ("/abs/x", fs->getAbsolutePath("/abs/x").c_str());
	EXPECT_STREQ("/", fs->getFileDir("/a.txt").c_str());
	EXPECT_STREQ("/", fs->getFileDir("\\a.txt").c_str());
	EXPECT_STREQ("shaders", fs->getFileDir("shaders/a.txt").c_str());
	// A bare name's folder is ".", while forward slash and backslash roots both give "/".
	EXPECT_STREQ(".", fs->getFileDir("a.txt").c_str());

	// The virtual working directory leads relative names.
	rfile_set_dir("shaders");
	// The relative name is joined to the virtual directory, and reads resolve through it while
	// ignoring letter case.
	EXPECT_STREQ("/shaders/Lpp.hlsl", rfile_path_full("Lpp.hlsl"));
	EXPECT_EQ(ShaderText, readAll("lpp.hlsl"));
	EXPECT_EQ(ShaderText, readAll("/shaders/Lpp.hlsl"));
	rfile_set_dir("/");
	// Setting "/" stores an empty directory, and full paths still lead with "/".
	EXPECT_STREQ("", rfile_get_dir());
	EXPECT_STREQ("/ryno-setup.ini", rfile_path_full("ryno-setup.ini"));
	EXPECT_EQ(1, ryFileExist("ryno-setup.ini"));
}

TEST_F(FileSystemTest, AssetFoldersAreSearchedInOrder)
{
	ASSERT_NE(nullptr, makeDevice());
	quiet([&] { ASSERT_EQ(0, rySetupFilesystemFromMemory(zipBytes.data(), (unsigned)zipBytes.size())); });

	// Lpp.hlsl exists under both shaders and textures, and the shaders copy is returned.
	EXPECT_STREQ("shaders/Lpp.hlsl", ryFilePathKnownLocation("Lpp.hlsl"));
	// Mounted archives ignore letter case themselves.
	EXPECT_STREQ("textures/noise.png", ryFilePathKnownLocation("noise.png"));
	const char* name = "ryno-setup.ini";
	// A name found as given comes back as the same pointer, not a copy, hence the pointer
	// comparison.
	EXPECT_EQ(name, ryFilePathKnownLocation(name));
	// A name found nowhere is returned unchanged.
	EXPECT_STREQ("nowhere.png", ryFilePathKnownLocation("nowhere.png"));
	// The data folder is put in front as it is, then with each asset folder.
	EXPECT_STREQ("thing.txt", ryFilePathKnownLocation("thing.txt"));
	rySetDataDir("pack/");
	EXPECT_STREQ("pack/thing.txt", ryFilePathKnownLocation("thing.txt"));
	// The data folder is combined with the asset folders too: here pack/ followed by shadersHV.
	EXPECT_STREQ("pack/shadersHV/particle.hlsl", ryFilePathKnownLocation("particle.hlsl"));

	const std::string longFolder(3000, 'f');
	rySetDataDir(longFolder.c_str());
	// A 3000-character folder is cut to 2047 characters, and no file lies under it, so the bare
	// name is returned.
	EXPECT_EQ(2047u, std::strlen(ryGetDataDir()));
	EXPECT_STREQ("particle.hlsl", ryFilePathKnownLocation("particle.hlsl"));
}

TEST_F(FileSystemTest, AssetFoldersOnDiskIgnoreLetterCase)
{
	temp.write("Data/Shaders/LPP.HLSL", "disk shader");
	temp.write("Data/Textures/AreaTexDX9.PNG", "png");
	// The data folder is spelled in lower case while the disk has "Data". The lookup still matches
	// and returns the spelling on disk.
	const std::string dataDir = temp.str() + "/data/";
	rySetDataDir(dataDir.c_str());
	// Plain files before the device, the device's file system after it.
	for (int withDevice = 0; withDevice < 2; ++withDevice)
	{
		if (withDevice)
		{
			ASSERT_NE(nullptr, makeDevice());
			// The second pass reapplies plain mode on the new device, so the same lookups now go
			// through the device's file system.
			quiet([] { ASSERT_EQ(0, ryReapplyFilesystem()); });
			ASSERT_NE(nullptr, rfile_get_irr_filesystem());
		}
		EXPECT_EQ(temp.str() + "/Data/Shaders/LPP.HLSL", ryFilePathKnownLocation("lpp.hlsl")) << withDevice;
		EXPECT_EQ(temp.str() + "/Data/Textures/AreaTexDX9.PNG", ryFilePathKnownLocation("areatexdx9.png")) << withDevice;
		EXPECT_EQ("disk shader", readAll(ryFilePathKnownLocation("Lpp.hlsl"))) << withDevice;
	}
}

TEST_F(FileSystemTest, ArchiveFileMountsFromACopiedPath)
{
	std::string path = temp.str() + "/pack.zip";
	std::vector<char> request(path.begin(), path.end());
	request.push_back('\0');
	// The path is given in a buffer that is overwritten before the device exists. The later mount
	// can only succeed if setup kept a copy of the text.
	quiet([&] { EXPECT_EQ(0, rySetupFilesystemFromResource(request.data())); });
	// The caller's text goes away before the device exists.
	std::memset(request.data(), 'x', request.size() - 1);

	ASSERT_NE(nullptr, makeDevice());
	quiet([] { EXPECT_EQ(0, ryReapplyFilesystem()); });
	EXPECT_EQ(ShaderText, readAll("shaders/lpp.hlsl"));
	EXPECT_EQ(1, ryIsFilesystemArchive());

	// A later device gets the archive again, even at the same address.
	dropDevice();
	// Dropping the device leaves the file layer with no device file system.
	EXPECT_EQ(nullptr, rfile_get_irr_filesystem());
	ASSERT_NE(nullptr, makeDevice());
	quiet([] { EXPECT_EQ(0, ryReapplyFilesystem()); });
	// A new device gets the archive mounted once, even if it reuses the old device's address.
	EXPECT_EQ(1u, device->getFileSystem()->getFileArchiveCount());
	EXPECT_EQ(ShaderText, readAll("shaders/lpp.hlsl"));
}

TEST_F(FileSystemTest, FailedMountKeepsTheRememberedMode)
{
	ASSERT_NE(nullptr, makeDevice());
	const std::string missing = temp.str() + "/missing.zip";
	// With a device present, a missing archive logs the irrzip line and then the error, and
	// returns -1. No archive was remembered before, so archive mode stays off.
	EXPECT_EQ("INFO : setup filesystem irrzip\n\nERROR : rySetupFilesystem: Failed addFileArchive '" + missing + "'\n\n",
		capture([&] { EXPECT_EQ(-1, rySetupFilesystemFromResource(missing.c_str())); }));
	EXPECT_EQ(0, ryIsFilesystemArchive());
	// Files still come from the disk.
	temp.write("on_disk.txt", "disk");
	EXPECT_EQ("disk", readAll((temp.str() + "/on_disk.txt").c_str()));

	// One hundred bytes that do not form a zip, so the mount from memory fails.
	std::vector<char> garbage(100, 'g');
	EXPECT_EQ("INFO : setup filesystem irrzip\n\nERROR : rySetupFilesystem: Failed addFileArchive from memory\n\n",
		capture([&] { EXPECT_EQ(-1, rySetupFilesystemFromMemory(garbage.data(), (unsigned)garbage.size())); }));
	EXPECT_EQ(0, ryIsFilesystemArchive());

	// With a mounted archive remembered, a failed one keeps the earlier one.
	quiet([&] { ASSERT_EQ(0, rySetupFilesystemFromMemory(zipBytes.data(), (unsigned)zipBytes.size())); });
	quiet([&] { EXPECT_EQ(-1, rySetupFilesystemFromResource(missing.c_str())); });
	// The archive remembered just before survives the failed mount and is still readable.
	EXPECT_EQ(1, ryIsFilesystemArchive());
	EXPECT_EQ(ShaderText, readAll("shaders/lpp.hlsl"));
}

TEST_F(FileSystemTest, PlainModeInstallsTheDeviceFileSystem)
{
	ASSERT_NE(nullptr, makeDevice());
	// With a device registered, plain mode logs irrstd and puts the device's file system behind
	// the file layer.
	EXPECT_EQ("INFO : setup filesystem irrstd\n\n", capture([] { EXPECT_EQ(0, ryReapplyFilesystem()); }));
	EXPECT_EQ(device->getFileSystem(), rfile_get_irr_filesystem());
	EXPECT_EQ(0, ryIsFilesystemArchive());
	// Reapplied plain mode is remembered as 0, which applies plain files again.
	EXPECT_EQ("INFO : setup filesystem irrstd\n\n", capture([] { EXPECT_EQ(0, ryReapplyFilesystem()); }));

	// The device going takes the back end with it.
	dropDevice();
	// Once the device is gone, reads fall back to stdio and still reach the disk.
	EXPECT_EQ(nullptr, rfile_get_irr_filesystem());
	temp.write("after.txt", "after");
	EXPECT_EQ("after", readAll((temp.str() + "/after.txt").c_str()));
}

TEST_F(FileSystemTest, DataFolderJoinsNeverStartAtTheRoot)
{
	struct Case
	{
		const char* dataDir;
		const char* expected;
	};
	// An empty folder gives the name alone. A separator is added only when the folder does not
	// already end in "/" or "\", so "/" becomes "/shadersCache" with no doubled slash.
	const Case cases[] = {
		{ "", "shadersCache" }, { "data", "data/shadersCache" }, { "data/", "data/shadersCache" },
		{ "data\\", "data\\shadersCache" }, { "/", "/shadersCache" },
	};
	for (const Case& c : cases)
	{
		rySetDataDir(c.dataDir);
		EXPECT_STREQ(c.expected, ryDataDirJoin("shadersCache").c_str()) << c.dataDir;
	}
	rySetDataDir("");
	EXPECT_STREQ("shadersSURF2", ryDataDirJoin("shadersSURF2").c_str());
	EXPECT_STREQ("shadersPP", ryDataDirJoin("shadersPP").c_str());
}
