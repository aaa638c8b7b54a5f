/*
 * Entry point of the player. It initialises the system, installs the stop signals and parses the
 * command line, which is told whether the program carries an archive. It then runs one job:
 * packing, extracting, playing the carried archive, the binary scene viewer, or playing a single
 * file. Playing a file may ask for it through a dialog, picks the run mode from the file's name,
 * reads the setup file for every mode except scripts, and ends the player.
 */
#include "RyPlayerMain.h"

#include "RyCommandLine.h"
#include "RyDemo.h"
#include "RyFileRequester.h"
#include "RyFileSystem.h"
#include "RyLog.h"
#include "RyArchiveResource.h"
#include "RyPacker.h"
#include "RyRunModes.h"
#include "RySetupFile.h"
#include "RyStopSignal.h"
#include "RySysInit.h"
#include "RyWindowCommands.h"

#include <string>
#include <cstdio>
#include <sys/stat.h>

namespace
{

// Exit status when a job ran but failed; 255 means it could not start or was cancelled.
const int ExitFailed = 1;
const int ExitStopped = 255;

bool isPlainFile(const char* path)
{
	struct stat info;
	return stat(path, &info) == 0 && S_ISREG(info.st_mode);
}

const char* askForFile()
{
	static const SRyFileFilter filters[] = {
		{"All supported", "*.rscn;*.x;*.demo.ini;*.lua;*.rlua"},
		{"Ryno Scene (.rscn)", "*.rscn"},
		{"Ryno Demo (demo.ini)", "*.demo.ini"},
		{"DirectX Object(.x)", "*.x"},
		{"Lua script(.lua)", "*.lua;*.rlua"},
		{"All", "*.*"}};
	return ryFileRequester("Open Ryno file", filters, 6);
}

int runFile(SRyCommandLine& line)
{
	if (line.userLog)
	{
		// Only warnings are logged and no error boxes are shown.
		rySetLogLevel(RY_LOG_WARN);
		ryDisableErrorBoxes();
	}
	const char* file = line.file;
	if (!file)
	{
		if (!ryFileRequesterAvailable())
		{
			ryErrorBox("No file to play was given, and no file dialog can be shown (it needs a display and zenity)");
			return ExitStopped;
		}
		file = askForFile();
		if (!file)
			return ExitStopped;
	}
	// The mode comes from the name alone and is checked before the file's existence, so an
	// unsupported name is reported first.
	const E_RY_RUN_MODE mode = ryRunModeFromName(file);
	if (mode == RY_RUN_NONE)
	{
		ryErrorBox("File format of '%s' is not supported", file);
		return ExitStopped;
	}
	if (!isPlainFile(file))
	{
		ryErrorBox("File '%s' not found", file);
		return ExitStopped;
	}
	if (mode == RY_RUN_SCRIPT)
	{
		// Scripts read no setup file here; their data folder is the program's folder.
		rySetDataDir(ryGetExeDirectory());
		return ryRunScriptFile(file, 0) == 0 ? 0 : ExitFailed;
	}

	if (ryReadSetupFile("ryno-setup.ini", ryGetExeDirectory(), &line.overrides, mode == RY_RUN_DEMO) != 0)
		return ExitStopped;
	ryShowWindow();
	ryRestoreWindow();
	int result = -1;
	if (mode == RY_RUN_OBJECT_VIEWER)
		result = ryRunObjectViewer(file);
	else if (mode == RY_RUN_SCENE_VIEWER)
		result = ryRunSceneViewer(file, &line.viewer);
	else if (line.captureBase)
		result = ryPlayDemoCapture(file, line.startPart, line.captureBase, line.captureFps);
	else
		result = ryPlayDemo(file, line.startPart);
	ryTermPlayer();
	// The status comes from the run alone; ryTermPlayer's result does not change it.
	return result == 0 ? 0 : ExitFailed;
}

int runPackCommand(const SRyCommandLine& line)
{
	const std::string command = line.packCommand;
	if (command == "-exersc")
		return ryPackShaderResource(line.source);
	// "-demodat" gives 1 and "-direxe" gives 0. Any other command is packed as a list, so
	// "-dirlistdat" also gives 1.
	const int dat = command.size() > 3 && command.compare(command.size() - 3, 3, "dat") == 0 ? 1 : 0;
	if (command == "-demoexe" || command == "-demodat")
		return ryPackDemo(line.source, line.target, dat);
	if (command == "-direxe" || command == "-dirdat")
		return ryPackDirectory(line.source, line.target, dat);
	return ryPackList(line.source, line.target, dat);
}

int runJob(int argc, char** argv)
{
	if (rySysInit(argc, argv) != 0)
	{
		std::printf("rySysInit Failed\n");
		return ExitStopped;
	}
	ryInstallStopSignals();

	SRyCommandLine line;
	const bool archivePresent = ryArchivePresent(ryGetExePath()) != 0;
	ryParseCommandLine(argc, argv, archivePresent, &line);
	switch (line.job)
	{
	case RY_JOB_ERROR:
		ryErrorBox("%s", line.message);
		return ExitStopped;
	case RY_JOB_BINARY:
		return ryRunSceneViewer(line.file, &line.viewer) == 0 ? 0 : ExitFailed;
	case RY_JOB_PACK:
		return runPackCommand(line) == 0 ? 0 : ExitFailed;
	case RY_JOB_EXTRACT:
		return ryExtractPackedScene(ryGetExePath()) == 0 ? 0 : ExitFailed;
	case RY_JOB_PACKED:
		return ryRunPackedDemo(ryGetExePath(), line.captureBase, line.captureFps) == 0 ? 0 : ExitFailed;
	case RY_JOB_RUN:
		break;
	}
	return runFile(line);
}

} // namespace

int ryPlayerMain(int argc, char** argv)
{
	const int status = runJob(argc, argv);
	// A stopped program did not do its job: the caller learns which signal stopped it, as
	// when the signal had ended the program.
	if (const int signal = ryStopSignal())
		return 128 + signal;
	return status;
}
