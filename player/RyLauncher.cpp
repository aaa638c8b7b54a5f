/*
 * Runs the launcher as a forms dialog through ryRunDialogProgram, offering the display modes from
 * ryFillDisplayModeCombo and a choice of full screen or windowed. It maps the answer back to a
 * mode and fills an SRyScreenMode. ModeList is reset on every run, so the modes are listed anew
 * each time. ryScreenModeDialog keeps each confirmed choice in LastChoice, and ryScreenModeOption
 * reads it back one field at a time by name.
 */
#include "RyLauncher.h"

#include "RyDisplay.h"
#include "RyFile.h"
#include "RyLog.h"
#include "RyDialogProgram.h"
#include "RyDialogText.h"

#include <cstdio>
#include <cstring>

namespace
{

// Holds the listed modes between filling the combo and mapping the answer, and the chosen index
// points into its modes.
SRyDisplayModeList ModeList;
// All 0 until a choice was confirmed.
SRyScreenMode LastChoice = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

const char* const FullScreenText = "Full screen";
const char* const WindowedText = "Windowed";

// Gives the '|'-separated form the combo values take, for example "a|b|c".
std::string joined(const std::vector<std::string>& items)
{
	std::string text;
	for (size_t i = 0; i < items.size(); ++i)
		text += (i ? "|" : "") + items[i];
	return text;
}

// Only spaces are trimmed: " 640 x  480" becomes "640 x  480", and the inner padding stays.
std::string trimmed(const std::string& text)
{
	const size_t first = text.find_first_not_of(' ');
	if (first == std::string::npos)
		return std::string();
	return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

bool ryLauncherAvailable()
{
	return ryDialogProgramAvailable();
}

const char* ryCheckD3DCompiler()
{
	// Always gives null, so the dialog shows its default text.
	return nullptr;
}

int ryFillDisplayModeCombo(SRyDisplayModeList* list, std::vector<std::string>* items)
{
	items->clear();
	// filled lets a second call reuse the list; ryRunLauncherDialog clears it for each run.
	if (!list->filled)
		ryListDisplayModes(list);
	SRyDisplayMode desktop = {};
	const bool hasDesktop = ryDesktopDisplayMode(&desktop);
	int desktopIndex = -1, fullHdIndex = -1;
	for (int i = 0; i < list->count; ++i)
	{
		const SRyDisplayMode& mode = list->modes[i];
		char text[32];
		std::snprintf(text, sizeof(text), "%4d x %4d", mode.width, mode.height);
		items->push_back(text);
		// The first mode matching the desktop's width, height and depth is preferred, then 1920 x
		// 1080 at 32 bits. When neither exists, the result is -1.
		if (hasDesktop && desktopIndex < 0 && mode.width == desktop.width && mode.height == desktop.height &&
		    mode.bitsPerPixel == desktop.bitsPerPixel)
			desktopIndex = i;
		if (fullHdIndex < 0 && mode.width == 1920 && mode.height == 1080 && mode.bitsPerPixel == 32)
			fullHdIndex = i;
	}
	list->filled = 1;
	return desktopIndex >= 0 ? desktopIndex : fullHdIndex;
}

int ryRunLauncherDialog(SRyScreenMode* out)
{
	ModeList = SRyDisplayModeList();
	ModeList.result = SRyScreenMode();
	ModeList.result.fps = 0;
	ModeList.result.shaders = 0;
	if (!ryLauncherAvailable())
		return -1;

	std::vector<std::string> items;
	const int preselected = ryFillDisplayModeCombo(&ModeList, &items);
	if (items.empty())
	{
		ryMessageBox("The launcher has no display mode to offer");
		return -1;
	}
	// A field left empty keeps what the dialog would preselect: that mode, and full screen. The
	// dialog program cannot preselect an entry, so its text says so.
	const int fallback = preselected >= 0 ? preselected : 0;
	const char* warning = ryCheckD3DCompiler();
	const std::string text = std::string(warning ? warning : "Choose how to play.") + " A field left empty means " +
		trimmed(items[fallback]) + " at full screen.";
	// The combos' order fixes the answer's order: the mode, then the screen.
	const std::vector<std::string> options = {"--forms", "--title=Ryno", "--text=" + ryDialogText(text), "--separator=|",
	                                          "--add-combo=Display mode", "--combo-values=" + joined(items),
	                                          "--add-combo=Screen",
	                                          "--combo-values=" + std::string(FullScreenText) + "|" + WindowedText};
	const SRyDialogRun dialog = ryRunDialogProgram(options);
	if (dialog.end == RY_DIALOG_NOT_SHOWN)
		ryMessageBox("The launcher cannot be shown: %s", dialog.reason.c_str());
	if (dialog.end != RY_DIALOG_ANSWERED)
		return -1;
	// An untouched field answers a blank.
	const std::string& answer = dialog.answer;
	// For an answer like "1280 x  720|Windowed", the split is at the first bar. With no bar, the
	// whole answer is the mode.
	const size_t bar = answer.find('|');
	const std::string modeText = trimmed(answer.substr(0, bar));
	const std::string screenText = bar == std::string::npos ? std::string() : trimmed(answer.substr(bar + 1));

	int chosen = fallback;
	// A blank or unknown mode text keeps the fallback index.
	for (size_t i = 0; i < items.size(); ++i)
	{
		if (trimmed(items[i]) == modeText)
		{
			chosen = static_cast<int>(i);
			break;
		}
	}
	const SRyDisplayMode& mode = ModeList.modes[chosen];
	ModeList.result.width = mode.width;
	ModeList.result.height = mode.height;
	ModeList.result.bitsPerPixel = mode.bitsPerPixel;
	// Only the exact text "Windowed" makes the mode windowed; a blank means full screen.
	ModeList.result.windowed = screenText == WindowedText ? 1 : 0;
	ModeList.result.centred = 0;

	out->width = ModeList.result.width;
	out->height = ModeList.result.height;
	out->bitsPerPixel = ModeList.result.bitsPerPixel;
	out->windowed = ModeList.result.windowed;
	out->vsync = 1;
	// fps, antialias, shaders and stereo get -1, the same value ryScreenModeOption gives for an
	// unknown name.
	out->fps = -1;
	out->antialias = -1;
	out->shaders = -1;
	out->stereo = -1;
	out->centred = ModeList.result.centred;
	return 0;
}

int ryScreenModeDialog(SRyScreenMode* out)
{
	if (ryRunLauncherDialog(out) != 0)
		return -1;
	// Only a confirmed choice is kept, so a cancelled dialog leaves the previous one readable.
	LastChoice = *out;
	return 0;
}

int ryScreenModeOption(const char* name)
{
	if (!name)
		return -1;
	// Each name is paired with a member pointer. The match ignores case, and "bpp" and "centered"
	// read bitsPerPixel and centred. Before any confirmed choice, every known name reads 0.
	const struct
	{
		const char* name;
		irr::s32 SRyScreenMode::*field;
	} options[] = {{"width", &SRyScreenMode::width},   {"height", &SRyScreenMode::height},
	               {"windowed", &SRyScreenMode::windowed}, {"bpp", &SRyScreenMode::bitsPerPixel},
	               {"vsync", &SRyScreenMode::vsync},   {"fps", &SRyScreenMode::fps},
	               {"antialias", &SRyScreenMode::antialias}, {"shaders", &SRyScreenMode::shaders},
	               {"stereo", &SRyScreenMode::stereo}, {"centered", &SRyScreenMode::centred}};
	for (const auto& option : options)
		if (ryStrICmp(name, option.name) == 0)
			return LastChoice.*option.field;
	return -1;
}
