// Reading a demo file into its records.
#include "RyDemo.h"

#include "RyIniLoad.h"
#include "RyLog.h"

#include <cstdio>
#include <cstring>
#include <iniparser.h>
#include <string>

namespace
{

// Builds the "section:key" form that iniparser uses for a key inside a section; keyOf("part1",
// "time") gives "part1:time".
std::string keyOf(const char* section, const char* key)
{
	return std::string(section) + ":" + key;
}

// Names entry n of a numbered list inside a section; listKeyOf("part1", "extra", 2, "filename")
// gives "part1:extra.2.filename". Every caller passes short literals, so the 64-byte buffer is
// never cut by snprintf.
std::string listKeyOf(const char* section, const char* list, int n, const char* key)
{
	char text[64];
	std::snprintf(text, sizeof(text), "%s.%d.%s", list, n, key);
	return keyOf(section, text);
}

// Texts longer than their field are refused: a cut path would name another file. The owner is
// a part's section name, or null for the setup section.
bool copyText(char* field, size_t size, const char* value, const char* owner, const std::string& key)
{
	// The field also needs one byte for the terminator, so a field of 8 bytes takes at most 7
	// characters.
	const size_t length = std::strlen(value);
	if (length >= size)
	{
		// A null owner makes the message start "Setup"; otherwise it starts "Part " followed by
		// the section name.
		ryErrorBox("%s%s: the value of '%s' is longer than %d characters", owner ? "Part " : "Setup",
		           owner ? owner : "", key.c_str(), static_cast<int>(size) - 1);
		return false;
	}
	// Copying length + 1 bytes brings the terminator along, so the field is always a complete
	// string.
	std::memcpy(field, value, length + 1);
	return true;
}

bool readText(const dictionary* ini, char* field, size_t size, const char* owner, const std::string& key)
{
	// A missing key reads as the default passed here, so only an over-long value makes this fail.
	return copyText(field, size, ryIniGetString(ini, key.c_str(), ""), owner, key);
}

bool readExtras(const dictionary* ini, const char* section, SRyDemoPart* part)
{
	// Indices may have gaps, because every index below RY_DEMO_LIST_KEYS is tried. Once the array
	// is full, any further extras are dropped without a message.
	for (int n = 0; n < RY_DEMO_LIST_KEYS && part->extraCount < RY_DEMO_MAX_EXTRAS; ++n)
	{
		const std::string directoryKey = listKeyOf(section, "extra", n, "directory");
		const std::string filenameKey = listKeyOf(section, "extra", n, "filename");
		const char* directory = ryIniGetString(ini, directoryKey.c_str(), nullptr);
		const char* filename = ryIniGetString(ini, filenameKey.c_str(), nullptr);
		// An extra needs both its directory and its filename; an entry with only one of them is
		// skipped.
		if (!directory || !filename)
			continue;
		SRyDemoExtra& extra = part->extras[part->extraCount];
		if (!copyText(extra.directory, sizeof(extra.directory), directory, section, directoryKey) ||
		    !copyText(extra.filename, sizeof(extra.filename), filename, section, filenameKey))
			return false;
		// The count grows only after both texts are copied, so a refused text leaves extraCount
		// unchanged. The four numbers default to 0.
		extra.time = ryIniGetInt(ini, listKeyOf(section, "extra", n, "time").c_str(), 0);
		extra.length = ryIniGetInt(ini, listKeyOf(section, "extra", n, "length").c_str(), 0);
		extra.reuse = ryIniGetInt(ini, listKeyOf(section, "extra", n, "reuseobjects").c_str(), 0);
		extra.flush = ryIniGetInt(ini, listKeyOf(section, "extra", n, "flushobjects").c_str(), 0);
		++part->extraCount;
	}
	return true;
}

bool readShaders(const dictionary* ini, const char* section, SRyDemoPart* part)
{
	// Scans the list the same way readExtras does: gaps are allowed, and entries beyond
	// RY_DEMO_MAX_SHADERS are dropped.
	for (int n = 0; n < RY_DEMO_LIST_KEYS && part->shaderCount < RY_DEMO_MAX_SHADERS; ++n)
	{
		const std::string nameKey = listKeyOf(section, "shader", n, "name");
		const char* name = ryIniGetString(ini, nameKey.c_str(), nullptr);
		if (!name)
			continue;
		SRyDemoShader& shader = part->shaders[part->shaderCount];
		if (!copyText(shader.name, sizeof(shader.name), name, section, nameKey))
			return false;
		shader.time = ryIniGetInt(ini, listKeyOf(section, "shader", n, "time").c_str(), 0);
		shader.length = ryIniGetInt(ini, listKeyOf(section, "shader", n, "length").c_str(), 0);
		// Starts at -1, as readPart does for musicId and paletteId.
		shader.cameraEffectId = -1;
		++part->shaderCount;
	}
	return true;
}

void readFaders(const dictionary* ini, const char* section, SRyDemoPart* part)
{
	for (int n = 0; n < RY_DEMO_LIST_KEYS && part->faderCount < RY_DEMO_MAX_FADERS; ++n)
	{
		// A fader exists only when its time key is present, so -1 marks absence. A fader written
		// with time -1 is dropped as well.
		const int time = ryIniGetInt(ini, listKeyOf(section, "fader", n, "time").c_str(), -1);
		if (time == -1)
			continue;
		SRyDemoFader& fader = part->faders[part->faderCount++];
		fader.time = time;
		// Both lengths default to 1000 when missing.
		fader.length = ryIniGetInt(ini, listKeyOf(section, "fader", n, "length").c_str(), 1000);
		fader.fadeLength = ryIniGetInt(ini, listKeyOf(section, "fader", n, "fadelength").c_str(), 1000);
		// The integer is reinterpreted as an unsigned colour, so a negative value wraps around.
		fader.colour = static_cast<irr::u32>(ryIniGetInt(ini, listKeyOf(section, "fader", n, "color").c_str(), 0));
		// fadeOut is 1 when "fadein" is missing or set to -1. Any other value, 0 included, gives
		// fadeOut 0.
		fader.fadeOut = ryIniGetInt(ini, listKeyOf(section, "fader", n, "fadein").c_str(), -1) == -1 ? 1 : 0;
	}
}

bool readPart(const dictionary* ini, const char* section, SRyDemoPart* part)
{
	// The part name follows the same rule as copyText: it must fit with its terminator.
	if (std::strlen(section) >= sizeof(part->name))
	{
		ryErrorBox("Part %s: the part name is longer than %d characters", section,
		           static_cast<int>(sizeof(part->name)) - 1);
		return false;
	}
	std::strcpy(part->name, section);
	part->time = ryIniGetInt(ini, keyOf(section, "time").c_str(), -1);
	part->timereset = ryIniGetInt(ini, keyOf(section, "timereset").c_str(), 0);
	// With timereset set, the part begins at 0; otherwise it begins at its own time. For example,
	// time=5000 with timereset=1 gives beginTime 0.
	part->beginTime = part->timereset ? 0 : part->time;
	// The reads are short-circuited, so the first over-long text stops the part after a single
	// error box.
	if (!readText(ini, part->music, sizeof(part->music), section, keyOf(section, "music")) ||
	    !readText(ini, part->palette, sizeof(part->palette), section, keyOf(section, "palette")) ||
	    !readText(ini, part->directory, sizeof(part->directory), section, keyOf(section, "directory")) ||
	    !readText(ini, part->filename, sizeof(part->filename), section, keyOf(section, "filename")))
		return false;

	part->paletteChannel = -1;
	part->paletteValue = -1;
	const char* channels[] = {"palette.r", "palette.g", "palette.b"};
	// The first channel present among r, g and b wins, as index 0, 1 or 2. With palette.g=128 and
	// palette.b=64, the channel is 1 and the value is 128.
	for (int c = 0; c < 3 && part->paletteChannel < 0; ++c)
	{
		const int value = ryIniGetInt(ini, keyOf(section, channels[c]).c_str(), -1);
		if (value != -1)
		{
			part->paletteChannel = c;
			part->paletteValue = value;
		}
	}

	// sscanf fills only what it parses, so "5" sets the near plane to 5 and keeps the far plane at
	// 1000.
	float range[2] = {0.1f, 1000.0f};
	const char* cameraRange = ryIniGetString(ini, keyOf(section, "camerarange").c_str(), nullptr);
	if (cameraRange)
		std::sscanf(cameraRange, "%f %f", &range[0], &range[1]);
	part->cameraNear = range[0];
	part->cameraFar = range[1];
	part->reuse = ryIniGetInt(ini, keyOf(section, "reuseobjects").c_str(), 0);
	part->flush = ryIniGetInt(ini, keyOf(section, "flushobjects").c_str(), 0);
	part->musicId = -1;
	part->paletteId = -1;
	part->bases.sceneSlot = -1;
	// readShaders runs only after readExtras succeeds. readFaders cannot fail, and the comma
	// expression turns it into true.
	return readExtras(ini, section, part) && readShaders(ini, section, part) && (readFaders(ini, section, part), true);
}

} // namespace

// Adds a '/' unless the folder already ends in either separator. ("music", "a.ogg") gives
// "music/a.ogg", and so does ("music/", "a.ogg").
std::string ryDemoJoin(const char* folder, const char* name)
{
	// An empty folder (the default) must not turn the name into one at the file-system root.
	if (!folder || !*folder)
		return name ? name : "";
	std::string joined(folder);
	if (joined.back() != '/' && joined.back() != '\\')
		joined += '/';
	return joined + (name ? name : "");
}

int ryDemoParseIni(SRyDemo* demo, const char* path)
{
	*demo = SRyDemo();
	if (!path)
	{
		ryErrorBox("Fail to load %s", "(no demo file)");
		return -1;
	}
	dictionary* ini = ryIniparserLoad(path);
	if (!ini)
	{
		ryErrorBox("Fail to parse ini");
		return -1;
	}
	// If a setup text is too long, ok becomes false, the part loop never runs, and the dictionary
	// is still freed below.
	bool ok = readText(ini, demo->musicDirectory, sizeof(demo->musicDirectory), nullptr, "setup:musicdirectory") &&
	          readText(ini, demo->paletteDirectory, sizeof(demo->paletteDirectory), nullptr, "setup:palettedirectory") &&
	          readText(ini, demo->shadersDirectory, sizeof(demo->shadersDirectory), nullptr, "setup:shadersdirectory");
	// Reads -1 when the key is missing.
	demo->ignoreSceneMusic = ryIniGetInt(ini, "setup:ignore_scene_music", -1);

	const int sections = iniparser_getnsec(ini);
	for (int i = 0; ok && i < sections; ++i)
	{
		const char* section = iniparser_getsecname(ini, i);
		// Any section whose name contains "part" counts, such as "part2" or "intropart", in the
		// order iniparser lists the sections.
		if (!section || !std::strstr(section, "part"))
			continue;
		// The limit is reported only when one more part section appears after the array is full.
		if (demo->partCount == RY_DEMO_MAX_PARTS)
		{
			ryErrorBox("Part %s: a demo holds at most %d parts", section, RY_DEMO_MAX_PARTS);
			ok = false;
			break;
		}
		// The count advances only on success, so a refused part ends the loop with ok false.
		ok = readPart(ini, section, &demo->parts[demo->partCount]);
		if (ok)
			++demo->partCount;
	}
	// The dictionary is freed before ok is checked, so every path after a successful load releases
	// it.
	iniparser_freedict(ini);
	if (!ok)
		return -1;
	// A file that parses but has no part section is still a failure.
	if (demo->partCount == 0)
	{
		ryErrorBox("No parts!");
		return -1;
	}
	return 0;
}
