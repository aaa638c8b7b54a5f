/*
 * One process-wide table of dialog functions starts with stubs that answer cancelled (null), not
 * confirmed (-1) and unknown option (-1). rySetScriptDialogs replaces each member on its own and
 * falls back to that member's stub where none is given.
 */
#include "RyScriptDialogs.h"

namespace
{
const char* noRequester(const char*) { return nullptr; }
int noLauncher() { return -1; }
int noOption(const char*) { return -1; }

SRyScriptDialogs Installed = { noRequester, noLauncher, noOption };
}

void rySetScriptDialogs(const SRyScriptDialogs* dialogs)
{
	Installed.fileRequester = dialogs && dialogs->fileRequester ? dialogs->fileRequester : noRequester;
	Installed.screenModeDialog = dialogs && dialogs->screenModeDialog ? dialogs->screenModeDialog : noLauncher;
	Installed.screenModeOption = dialogs && dialogs->screenModeOption ? dialogs->screenModeOption : noOption;
}

const SRyScriptDialogs& ryScriptDialogs()
{
	return Installed;
}
