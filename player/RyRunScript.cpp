// The script run mode's entry.
#include "RyRunModes.h"

#include "RyFileRequester.h"
#include "RyLauncher.h"
#include "RyLog.h"
#include "RyScriptDialogs.h"
#include "RyScriptRunner.h"
#include "RySetup.h"
#include "RySysInit.h"

#include <system_error>
#include <filesystem>

namespace
{
// The log's threshold that lets nothing through: standard error is the script's report channel.
constexpr int LogLevelNone = 4;

const char* requestFile(const char* title)
{
	return ryFileRequester(title, nullptr, 0);
}

int confirmScreenMode()
{
	SRyScreenMode mode = {};
	return ryScreenModeDialog(&mode);
}

//! The name after the last '\\', '/' or ':'.
const char* baseName(const char* path)
{
	const char* name = path;
	for (const char* c = path; *c; ++c)
		if (*c == '\\' || *c == '/' || *c == ':')
			name = c + 1;
	return name;
}
}

int ryRunScriptFile(const char* path, int argument)
{
	if (!path)
		return -1;
	const SRyScriptDialogs dialogs = { requestFile, confirmScreenMode, ryScreenModeOption };
	rySetScriptDialogs(&dialogs);
	// The script finds its own files beside it: the process's current folder becomes its folder.
	std::error_code ignored;
	std::filesystem::current_path(ryGetFileDirectory(path), ignored);
	rySetLogLevel(LogLevelNone);
	ryDisableErrorBoxes();
	const int result = ryExecuteScript(baseName(path), argument);
	ryTerm();
	rySetScriptDialogs(nullptr);
	return result;
}
