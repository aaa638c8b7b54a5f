// The packed mode: the archive carried by the program (or the ".dat" beside it) becomes the only
// file system, and the demo, scene or script in it runs.
#include "RyPacker.h"

#include "RyArchiveResource.h"
#include "RyCommandLine.h"
#include "RyDemo.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "RyRunModes.h"
#include "RySetupFile.h"
#include "RyZipArchive.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// The mounted archive reads these bytes for as long as the process runs.
std::vector<uint8_t> ArchiveBytes;

// The setup file inside the archive, handed to the setup reader as a file of its own: the
// archive is mounted only once the engine's device exists, after the setup is read.
int setupFileFrom(CRyZipReader* reader, const std::vector<SRyZipEntry>& entries, std::string* name)
{
	for (const SRyZipEntry& entry : entries)
	{
		if (entry.name != "ryno-setup.ini")
			continue;
		std::vector<uint8_t> bytes;
		std::string message;
		if (!reader->read(entry, &bytes, &message))
		{
			ryErrorBox("%s", message.c_str());
			return -2;
		}
		const int fd = memfd_create("ryno-setup.ini", MFD_CLOEXEC);
		if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
		{
			ryErrorBox("Failed to read ryno-setup.ini from the archive");
			if (fd >= 0)
				close(fd);
			return -2;
		}
		*name = "/proc/self/fd/" + std::to_string(fd);
		return fd;
	}
	return -1;
}

} // namespace

int ryRunPackedDemo(const char* exePath, const char* captureBase, float fps)
{
	std::string message;
	const E_RY_RESOURCE_LOAD load =
		ryLoadArchiveResourceFrom("/proc/self/exe", RY_ARCHIVE_RESOURCE_ID, &ArchiveBytes, &message);
	const std::string datPath = ryGetArchiveDatPath(exePath);
	if (load == RY_RESOURCE_DAMAGED)
	{
		ryErrorBox("Failed to load resources from executable: %s", message.c_str());
		return -1;
	}
	std::vector<uint8_t> datBytes;
	if (load == RY_RESOURCE_MISSING)
	{
		std::ifstream in(datPath, std::ios::binary);
		if (!in)
		{
			ryErrorBox("Resources don't exist");
			return -1;
		}
		datBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	const std::vector<uint8_t>& bytes = load == RY_RESOURCE_LOADED ? ArchiveBytes : datBytes;

	// The archive is checked whole before anything plays: a damaged one is named here, not
	// found missing file by file later.
	CRyZipReader reader;
	std::vector<SRyZipEntry> entries;
	if (!reader.open(bytes.data(), bytes.size(), &message) || !reader.entries(&entries, &message) ||
	    !reader.verify(&message))
	{
		ryErrorBox("Failed to open archive %s: %s", load == RY_RESOURCE_LOADED ? exePath : datPath.c_str(),
		           message.c_str());
		return -1;
	}
	std::string setupName;
	const int setupFd = setupFileFrom(&reader, entries, &setupName);
	if (setupFd == -2)
		return -1;

	const int mounted = load == RY_RESOURCE_LOADED
		? rySetupFilesystemFromMemory(ArchiveBytes.data(), unsigned(ArchiveBytes.size()))
		: rySetupFilesystemFromResource(datPath.c_str());
	if (mounted != 0)
	{
		if (setupFd >= 0)
			close(setupFd);
		return -1;
	}
	const int setup =
		ryReadSetupFileFrom("ryno-setup.ini", setupFd >= 0 ? setupName.c_str() : nullptr, "/", nullptr, true);
	if (setupFd >= 0)
		close(setupFd);
	if (setup != 0)
		return -1;

	int result = 0;
	if (ryFileExist("ryno.demo.ini"))
		result = captureBase ? ryPlayDemoCapture("ryno.demo.ini", -1, captureBase, fps) : ryPlayDemo("ryno.demo.ini", -1);
	else if (ryFileExist("ryno.rscn"))
	{
		SRyViewerOptions options;
		options.flags = 0;
		result = ryRunSceneViewer("ryno.rscn", &options);
	}
	else if (ryFileExist("main.lua"))
		// The script run mode stops the engine itself.
		return ryRunScriptFile("main.lua", 1) == 0 ? 0 : -1;
	else
	{
		ryErrorBox("The archive holds nothing to play (no ryno.demo.ini, ryno.rscn or main.lua)");
		result = -1;
	}
	if (result != 0)
	{
		ryTermPlayer();
		return -1;
	}
	return ryTermPlayer() == 0 ? 0 : -1;
}
