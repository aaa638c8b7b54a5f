#include "RyFileRequester.h"

#include "RyDisplay.h"
#include "RyLog.h"
#include "RyRunProgram.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

bool ryFileRequesterAvailable()
{
	return ryHasDisplay() && ryFindProgram("zenity");
}

const char* ryFileRequester(const char* title, const SRyFileFilter* filters, int filterCount)
{
	static std::string chosen;
	chosen.clear();
	if (!ryFileRequesterAvailable())
		return nullptr;
	std::vector<std::string> args = {"zenity", "--file-selection", "--title", title ? title : ""};
	for (int i = 0; i < filterCount; ++i)
	{
		std::string patterns = filters[i].patterns ? filters[i].patterns : "*";
		for (char& c : patterns)
			if (c == ';')
				c = ' ';
		args.push_back("--file-filter");
		args.push_back(std::string(filters[i].description ? filters[i].description : "") + " | " + patterns);
	}
	std::string output;
	if (ryRunProgram(args, output) != 0)
		return nullptr;
	while (!output.empty() && (output.back() == '\n' || output.back() == '\r'))
		output.pop_back();
	struct stat info;
	if (output.empty() || stat(output.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
		return nullptr;
	chosen = output;
	return chosen.c_str();
}
