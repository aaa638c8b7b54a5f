// The dialogs a script may open (file requester, launcher) belong to the player above the engine
// API; the player installs them here before it runs a script.
#ifndef RY_SCRIPT_DIALOGS_H_INCLUDED
#define RY_SCRIPT_DIALOGS_H_INCLUDED

struct SRyScriptDialogs
{
	//! The chosen path, or null when cancelled; title may be null.
	const char* (*fileRequester)(const char* title);
	//! 0 when the launcher was confirmed.
	int (*screenModeDialog)();
	//! The launcher's option value of that name, -1 for a name it does not know.
	int (*screenModeOption)(const char* name);
};

//! Installs the dialogs (copied); null, or a null member, leaves that dialog unavailable: the
//! requester answers cancelled, the launcher not confirmed and every option -1.
void rySetScriptDialogs(const SRyScriptDialogs* dialogs);
const SRyScriptDialogs& ryScriptDialogs();

#endif
