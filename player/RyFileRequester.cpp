#include "RyFileRequester.h"

#include "RyDialogProgram.h"
#include "RyDialogText.h"
#include "RyLog.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// zenity's answer for a chosen path it cannot hand back (one that is not UTF-8 text).
const char* const NoPathAnswer = "(null)";

//! The pattern as the dialog's filter reads it so that it matches as the player does, without
//! regard to case ("*.x" also shows "MODEL.X"); "*.*", every file on Windows, is every file
//! here too, names without a dot among them.
std::string dialogPattern(const std::string& pattern)
{
	if (pattern == "*.*")
		return "*";
	std::string matching;
	for (const char c : pattern)
	{
		const unsigned char letter = static_cast<unsigned char>(c);
		if (std::isalpha(letter) && letter < 0x80)
			matching += std::string("[") + char(std::tolower(letter)) + char(std::toupper(letter)) + "]";
		else
			matching += c;
	}
	return matching;
}

//! One "--file-filter" value: the description, then the patterns separated by blanks.
std::string dialogFilter(const SRyFileFilter& filter)
{
	std::string value = ryDialogText(filter.description ? filter.description : "") + " |";
	const std::string patterns = filter.patterns ? filter.patterns : "*";
	size_t start = 0;
	while (start <= patterns.size())
	{
		size_t end = patterns.find(';', start);
		if (end == std::string::npos)
			end = patterns.size();
		const std::string pattern = patterns.substr(start, end - start);
		if (!pattern.empty())
			value += " " + ryDialogText(dialogPattern(pattern));
		start = end + 1;
	}
	return value;
}

//! Why the file cannot be read as the player reads its files, empty when it can: the person who
//! chose it from a desktop sees no standard error, so the reason must reach the box.
std::string whyUnreadable(const std::string& path)
{
	// Not blocking: a named pipe is no file to play, and must not hold the player.
	const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd < 0)
		return std::strerror(errno);
	struct stat info;
	const bool plain = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
	close(fd);
	return plain ? std::string() : "it is not a plain file";
}
} // namespace

bool ryFileRequesterAvailable()
{
	return ryDialogProgramAvailable();
}

const char* ryFileRequester(const char* title, const SRyFileFilter* filters, int filterCount)
{
	static std::string chosen;
	chosen.clear();
	if (!ryFileRequesterAvailable())
	{
		ryMessageBox("No file dialog can be shown (it needs a display and zenity)");
		return nullptr;
	}
	std::vector<std::string> options = {"--file-selection", "--title=" + ryDialogText(title ? title : "")};
	// It opens in the current folder (a name ending in '/' names the folder to show), not in
	// the dialog's list of recent files.
	std::error_code noFolder;
	const std::filesystem::path folder = std::filesystem::current_path(noFolder);
	if (!noFolder)
		options.push_back("--filename=" + (folder / "").string());
	for (int i = 0; i < filterCount; ++i)
		options.push_back("--file-filter=" + dialogFilter(filters[i]));

	const SRyDialogRun dialog = ryRunDialogProgram(options);
	if (dialog.end == RY_DIALOG_CLOSED)
		return nullptr;
	if (dialog.end == RY_DIALOG_NOT_SHOWN)
	{
		ryMessageBox("The file dialog cannot be shown: %s", dialog.reason.c_str());
		return nullptr;
	}
	// The dialog answers "(null)" for a path it cannot hand back as UTF-8 text; any path it does
	// hand back is a full one, so a file of that name in the current folder is never meant.
	if (dialog.answer == NoPathAnswer)
	{
		ryMessageBox("The chosen file cannot be opened: zenity cannot hand back its path, which is not UTF-8 text");
		return nullptr;
	}
	const std::string unreadable = whyUnreadable(dialog.answer);
	if (!unreadable.empty())
	{
		ryMessageBox("The chosen file '%s' cannot be opened: %s", dialog.answer.c_str(), unreadable.c_str());
		return nullptr;
	}
	chosen = dialog.answer;
	return chosen.c_str();
}
