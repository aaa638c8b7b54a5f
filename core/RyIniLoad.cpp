#include "RyIniLoad.h"
#include "RyFile.h"
#include "RyLog.h"

#include <iniparser.h>

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
// Ini files are small; anything bigger is not one.
const size_t RY_INI_MAX_SIZE = 16u << 20;

// iniparser names the file it was given; its messages name the file the caller asked for.
std::string LoadingName;
std::string LoadingPath;
// iniparser reports every bad line: a damaged or hostile file would flood standard error.
const unsigned RY_INI_MAX_REPORTS = 20;
unsigned Reports = 0;

int reportError(const char* format, ...)
{
	if (++Reports > RY_INI_MAX_REPORTS)
	{
		if (Reports == RY_INI_MAX_REPORTS + 1)
			std::fprintf(stderr, "iniparser: further errors in %s not shown\n", LoadingName.c_str());
		return 0;
	}
	char text[4096];
	va_list args;
	va_start(args, format);
	const int length = std::vsnprintf(text, sizeof(text), format, args);
	va_end(args);
	if (length < 0)
		return 0;
	std::string message(text);
	for (size_t at = 0; !LoadingPath.empty() && (at = message.find(LoadingPath, at)) != std::string::npos;
		 at += LoadingName.size())
		message.replace(at, LoadingPath.size(), LoadingName);
	std::fputs(message.c_str(), stderr);
	return length;
}

int defaultReportError(const char* format, ...)
{
	va_list args;
	va_start(args, format);
	const int length = std::vfprintf(stderr, format, args);
	va_end(args);
	return length;
}

bool readAll(SRyFile* file, std::string& text)
{
	char chunk[4096];
	for (;;)
	{
		const unsigned got = rfile_fread(chunk, 1, sizeof(chunk), file);
		if (!got)
			return true;
		if (text.size() + got > RY_INI_MAX_SIZE)
			return false;
		text.append(chunk, got);
	}
}
} // namespace

dictionary* ryIniparserLoad(const char* name)
{
	if (!name)
		return 0;
	SRyFile* file = rfile_fopen(name, "r");
	if (!file)
	{
		std::fprintf(stderr, "iniparser: cannot open %s\n", name);
		return 0;
	}
	std::string text;
	const bool complete = readAll(file, text);
	rfile_fclose(file);
	if (!complete)
	{
		std::fprintf(stderr, "iniparser: memory allocation failure\n");
		return 0;
	}

	// iniparser reads from a path: hand it the bytes through an anonymous memory file.
	const int fd = memfd_create("ryno-ini", MFD_CLOEXEC);
	if (fd < 0)
	{
		std::fprintf(stderr, "iniparser: memory allocation failure\n");
		return 0;
	}
	size_t written = 0;
	while (written < text.size())
	{
		const ssize_t n = write(fd, text.data() + written, text.size() - written);
		if (n <= 0)
			break;
		written += (size_t)n;
	}
	dictionary* result = 0;
	if (written == text.size())
	{
		LoadingName = name;
		LoadingPath = "/proc/self/fd/" + std::to_string(fd);
		Reports = 0;
		iniparser_set_error_callback(reportError);
		result = iniparser_load(LoadingPath.c_str());
		iniparser_set_error_callback(defaultReportError);
		LoadingPath.clear();
	}
	else
		std::fprintf(stderr, "iniparser: memory allocation failure\n");
	close(fd);
	return result;
}

namespace
{
//! The key's text, or null for a missing key or a section (which keeps no text).
const char* valueText(const dictionary* ini, const char* key)
{
	if (!ini || !key)
		return 0;
	// iniparser answers the default pointer itself for a missing key: a unique address tells
	// it apart from a real value.
	static const char Missing[] = "";
	const char* text = iniparser_getstring(ini, key, Missing);
	if (text == Missing)
		return 0;
	if (!text)
		ryEngineLog(RY_LOG_WARN, "ini: %s names a section, not a value; the default is used", key);
	return text;
}

} // namespace

const char* ryIniGetString(const dictionary* ini, const char* key, const char* def)
{
	const char* text = valueText(ini, key);
	return text ? text : def;
}

int ryIniGetInt(const dictionary* ini, const char* key, int notFound)
{
	const char* text = valueText(ini, key);
	if (!text)
		return notFound;
	const long value = std::strtol(text, 0, 0);
	if (value > INT_MAX)
		return INT_MAX;
	if (value < INT_MIN)
		return INT_MIN;
	return (int)value;
}

double ryIniGetDouble(const dictionary* ini, const char* key, double notFound)
{
	const char* text = valueText(ini, key);
	if (!text)
		return notFound;
	return std::strtod(text, 0);
}

bool ryIniGetBoolean(const dictionary* ini, const char* key, bool notFound)
{
	const char* text = valueText(ini, key);
	if (!text)
		return notFound;
	switch (text[0])
	{
	case 'y': case 'Y': case 't': case 'T': case '1':
		return true;
	case 'n': case 'N': case 'f': case 'F': case '0':
		return false;
	default:
		return notFound;
	}
}
