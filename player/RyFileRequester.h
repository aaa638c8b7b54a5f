// The open-file dialog.
#ifndef RY_FILE_REQUESTER_H_INCLUDED
#define RY_FILE_REQUESTER_H_INCLUDED

//! One filter entry: a description and its patterns separated by ';' ("*.x;*.obj").
struct SRyFileFilter
{
	const char* description;
	const char* patterns;
};

//! True when a dialog can be shown: a display exists and zenity is installed.
bool ryFileRequesterAvailable();

//! Asks for an existing file, in the current folder, the first filter selected; filters match
//! names without regard to case. The chosen path (one static buffer that each call
//! overwrites), or null when cancelled, when no dialog can be shown or when the chosen file
//! cannot be opened; the last two say so (ryMessageBox). The process's current folder is the
//! same afterwards.
const char* ryFileRequester(const char* title, const SRyFileFilter* filters, int filterCount);

#endif
