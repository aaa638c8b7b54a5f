// A render command list written as text for tests and fuzz targets: each line is a command word,
// a tab and the command's name (with its "#IF " and "#LOOP " directives); lines without a tab are
// passed over.
#ifndef RY_TEST_CMD_LIST_TEXT_H_INCLUDED
#define RY_TEST_CMD_LIST_TEXT_H_INCLUDED

#include "SRyRendererCmdsDesc.h"

#include <string>

inline SRyRendererCmdsDesc ryCmdListFromText(const std::string& text)
{
	SRyRendererCmdsDesc desc;
	for (size_t at = 0; at < text.size();)
	{
		size_t end = text.find('\n', at);
		if (end == std::string::npos)
			end = text.size();
		const std::string line = text.substr(at, end - at);
		at = end + 1;
		const size_t tab = line.find('\t');
		if (tab == std::string::npos)
			continue;
		SRyRenderCommand command;
		command.Command = line.substr(0, tab).c_str();
		command.Name = line.substr(tab + 1).c_str();
		desc.Commands.push_back(command);
	}
	return desc;
}

#endif
