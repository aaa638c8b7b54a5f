// Fuzz target for ini and setup files: the input is loaded through the file layer, then every
// key of every section and the setup keys are read through the engine's getters.
#include "RyFile.h"
#include "RyIniLoad.h"

#include <iniparser/iniparser.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Reads one key through every typed getter. Each getter is given a default (-1, -1.0, false, ""),
// so a missing key still returns a value, and the volatile sum keeps the calls from being dropped.
void readEveryValue(const dictionary* ini, const char* key)
{
	volatile double sum = ryIniGetInt(ini, key, -1) + ryIniGetDouble(ini, key, -1.0) +
		ryIniGetBoolean(ini, key, false) + (ryIniGetString(ini, key, "")[0] != 0);
	(void)sum;
}

// Created once per process: makes a fresh folder under /tmp, aborts if it cannot, and points the
// stdio file layer at it so the relative name loaded later resolves there. The static's destructor
// removes the folder at exit.
struct SFuzzFolder
{
	std::filesystem::path Folder;
	SFuzzFolder()
	{
		char folder[] = "/tmp/ryno-ini-fuzz-XXXXXX";
		if (!mkdtemp(folder))
			std::abort();
		Folder = folder;
		rfile_setup_stdio();
		rfile_set_dir(folder);
	}
	~SFuzzFolder() { std::filesystem::remove_all(Folder); }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	static SFuzzFolder folder;
	{
		// The input replaces the file on every run. The inner scope closes the stream, so all
		// bytes are flushed before the load.
		std::ofstream out(folder.Folder / "ryno-setup.ini", std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
	}
	dictionary* ini = ryIniparserLoad("ryno-setup.ini");
	if (!ini)
		return 0;
	// Fixed keys, including malformed ones: a bare section name, an empty key and a lone colon.
	for (const char* key : { "Setup:windowed", "setup:display", "setup:shaders", "setup", "", ":" })
		readEveryValue(ini, key);
	const int sections = iniparser_getnsec(ini);
	for (int s = 0; s < sections; ++s)
	{
		const char* section = iniparser_getsecname(ini, s);
		if (!section)
			continue;
		readEveryValue(ini, section);
		const int keys = iniparser_getsecnkeys(ini, section);
		if (keys <= 0)
			continue;
		std::vector<const char*> names(size_t(keys), nullptr);
		// The name array is sized from the key count and read only if the parser fills it.
		if (iniparser_getseckeys(ini, section, names.data()))
			for (const char* name : names)
				readEveryValue(ini, name);
	}
	iniparser_freedict(ini);
	return 0;
}
