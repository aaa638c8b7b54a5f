#include "RyFileRequester.h"

#include "RyDialogProgram.h"
#include "RyDialogText.h"
#include "RyLog.h"

#include <cctype>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{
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

bool isPlainFile(const std::string& path)
{
	struct stat info;
	return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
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
	if (!isPlainFile(dialog.answer))
	{
		// The dialog answers "(null)" for a name it cannot read as UTF-8.
		ryMessageBox("The chosen file '%s' cannot be opened", dialog.answer.c_str());
		return nullptr;
	}
	chosen = dialog.answer;
	return chosen.c_str();
}
