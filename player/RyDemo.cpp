// Loading, timing, playing and capturing a demo.
#include "RyDemo.h"

#include "RyFile.h"
#include "RyFileSystem.h"
#include "RyLog.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

IRyPlayerEngine* engine()
{
	return ryGetPlayerEngine();
}

bool hasScene(const SRyDemoPart& part)
{
	// A part has a scene only when it names a file and holds a loaded slot; the slot is -1 before
	// loading, for parts without a file and after a flush deletes it.
	return part.filename[0] != 0 && part.bases.sceneSlot >= 0;
}

void advanceIds(SRyDemoIds* ids, const SRyDemoIds& counts)
{
	// The slot moves by one per load and each other base past the ids the loaded scene used, so
	// the next load gets ids of its own; probes and renderer advance by one at most, whatever
	// their count.
	ids->sceneSlot += 1;
	ids->object += counts.object;
	ids->light += counts.light;
	ids->fxEmitter += counts.fxEmitter;
	ids->cubeMap += counts.cubeMap;
	ids->probes += counts.probes ? 1 : 0;
	ids->cameraShader += counts.cameraShader;
	ids->renderer += counts.renderer ? 1 : 0;
	ids->effect += counts.effect;
}

// The scene's music as the demo names it: the file name without folder and extension, ".mp3".
std::string sceneMusicFile(const char* sceneMusic)
{
	// Keeps what follows the last '/', '\\' or ':' and drops the extension: "music\\Theme.ogg"
	// gives "Theme.mp3".
	std::string name(sceneMusic ? sceneMusic : "");
	const size_t separator = name.find_last_of("/\\:");
	if (separator != std::string::npos)
		name = name.substr(separator + 1);
	const size_t dot = name.find_last_of('.');
	if (dot != std::string::npos)
		name = name.substr(0, dot);
	return name + ".mp3";
}

// The scene music a part may use in the timing rules, or "" when there is none.
std::string usableSceneMusic(const SRyDemo* demo, const SRyDemoPart& part)
{
	if (demo->ignoreSceneMusic != 0 || !hasScene(part))
		return std::string();
	const char* name = engine()->sceneMusicName(part.bases.sceneSlot);
	return name && *name ? sceneMusicFile(name) : std::string();
}

// Walks back from part index for the nearest part with a music; -1 (and message) when a part
// without music but with timereset stands between, -2 when there is none.
int previousMusicPart(const SRyDemo* demo, int index)
{
	// Example: part 0 has music, part 1 has none and no timereset; asked from part 2 this gives 0.
	// Had part 1 a timereset it gives -1 with its error box already shown, so callers return
	// without another.
	for (int j = index - 1; j >= 0; --j)
	{
		const SRyDemoPart& earlier = demo->parts[j];
		if (earlier.music[0])
			return j;
		if (earlier.timereset != 0)
		{
			ryErrorBox("Part %s: timereset no supported before a part that has a music within the scene",
			           demo->parts[index].name);
			return -1;
		}
	}
	return -2;
}

void restoreFolder(const std::string& folder)
{
	// Clearing the hook matters: it points at a progress record local to ryDemoLoadScenes, gone
	// once that returns.
	rySetDir(folder.c_str());
	engine()->setLoadSceneHook(nullptr, nullptr);
}

// Switches to the next part; true when that part is the end marker.
bool switchPart(SRyDemo* demo, SRyDemoState* state, irr::s32 frameTime, irr::s32* b)
{
	IRyPlayerEngine* e = engine();
	const int previous = state->part;
	state->part += 1;
	// The last part is only an end marker: reaching it sets end and leaves scenes and music as
	// they are.
	if (state->part == demo->partCount - 1)
	{
		state->end = 1;
		return true;
	}
	SRyDemoPart& part = demo->parts[state->part];
	// The running music stops only when the new part brings its own; otherwise it plays on.
	if (part.music[0] && state->music >= 0)
		e->stopMusic(state->music);
	// Only a part with its own scene replaces the shown one; a part without one keeps showing the
	// previous scene, with times counted from the new part's beginTime.
	if (hasScene(part) && state->scene >= 0)
	{
		e->hideScene(state->scene);
		if (previous >= 0)
		{
			SRyDemoPart& before = demo->parts[previous];
			// The previous part's extras are hidden and marked not shown; flushed ones are deleted
			// and lose their slot, so unload skips them.
			for (int x = 0; x < before.extraCount; ++x)
			{
				SRyDemoExtra& extra = before.extras[x];
				if (extra.bases.sceneSlot < 0)
					continue;
				e->hideScene(extra.bases.sceneSlot);
				extra.shown = 0;
				if (extra.flush)
				{
					e->deleteScene(extra.bases.sceneSlot);
					extra.bases.sceneSlot = -1;
				}
			}
			// The previous scene is deleted only when flushed and still the one being shown.
			if (before.flush && state->scene == before.bases.sceneSlot)
			{
				e->deleteScene(before.bases.sceneSlot);
				before.bases.sceneSlot = -1;
			}
		}
	}
	if (part.music[0] && part.musicId >= 0)
	{
		state->music = part.musicId;
		e->playMusic(state->music);
		// musicBase is the part's start, so a music position p maps to demo time p + time.
		state->musicBase = part.time;
	}
	if (part.timereset)
	{
		// The clock restarts at the switch: later frames count from here and this frame uses 0.
		state->startTime = frameTime;
		*b = 0;
	}
	e->setCameraRange(part.cameraNear, part.cameraFar);
	if (hasScene(part))
	{
		state->scene = part.bases.sceneSlot;
		e->showScene(state->scene);
		for (int x = 0; x < part.extraCount; ++x)
		{
			if (part.extras[x].bases.sceneSlot < 0)
				continue;
			e->parkScene(part.extras[x].bases.sceneSlot);
			e->showScene(part.extras[x].bases.sceneSlot);
		}
	}
	return false;
}

void stepExtras(SRyDemoPart& part, irr::s32 b)
{
	IRyPlayerEngine* e = engine();
	for (int x = 0; x < part.extraCount; ++x)
	{
		SRyDemoExtra& extra = part.extras[x];
		const irr::s32 slot = extra.bases.sceneSlot;
		if (slot < 0)
			continue;
		// Example: time 1000, length 500: at b = 1200 the extra is started (fx emitters shown) and
		// animated at 200; from b = 1500 it is parked. A step that jumps past the whole window
		// never shows it.
		const irr::s32 end = extra.time + extra.length;
		if (b >= extra.time && b < end && !extra.shown)
		{
			e->showSceneFxEmitters(slot);
			extra.shown = 1;
		}
		if (extra.shown && b < end)
			e->animateScene(slot, b - extra.time);
		else if (extra.shown && b >= end)
		{
			e->parkScene(slot);
			extra.shown = 0;
		}
	}
}

void stepShaders(SRyDemoPart& part, irr::s32 b)
{
	IRyPlayerEngine* e = engine();
	SRyDemoShader* startedThisPass = nullptr;
	for (int s = 0; s < part.shaderCount; ++s)
	{
		SRyDemoShader& shader = part.shaders[s];
		const irr::s32 end = shader.time + shader.length;
		// At most one shader starts per pass: when two windows open in the same step, the one
		// started earlier in the list is hidden and marked done at once, and the later one stays;
		// done keeps an ended shader from starting again.
		if (b >= shader.time && b < end && !shader.active && !shader.done)
		{
			if (startedThisPass)
			{
				e->hideCameraEffect(startedThisPass->cameraEffectId);
				startedThisPass->active = 0;
				startedThisPass->done = 1;
			}
			e->showCameraEffect(shader.cameraEffectId);
			shader.active = 1;
			startedThisPass = &shader;
		}
		else if (b >= end && shader.active)
		{
			e->hideCameraEffect(shader.cameraEffectId);
			shader.active = 0;
			shader.done = 1;
		}
	}
}

void stepFaders(SRyDemoPart& part, irr::s32 b)
{
	IRyPlayerEngine* e = engine();
	SRyDemoFader* startedThisPass = nullptr;
	for (int f = 0; f < part.faderCount; ++f)
	{
		SRyDemoFader& fader = part.faders[f];
		const irr::s32 end = fader.time + fader.length;
		// Same rule as the shaders: one fader started per pass, the last in list order winning;
		// fadeOut picks the direction.
		if (b >= fader.time && b < end && !fader.active && !fader.done)
		{
			if (startedThisPass)
			{
				e->stopFade();
				startedThisPass->active = 0;
				startedThisPass->done = 1;
			}
			if (fader.fadeOut)
				e->fadeOut(fader.fadeLength, fader.colour);
			else
				e->fadeIn(fader.fadeLength, fader.colour);
			fader.active = 1;
			startedThisPass = &fader;
		}
		else if (b >= end && fader.active)
		{
			e->stopFade();
			fader.active = 0;
			fader.done = 1;
		}
	}
}

// A demo time that does not fit saturates: wrapped, it would turn negative and never reach the
// end marker.
irr::s32 saturatedTime(long long ms)
{
	return ms > INT_MAX ? INT_MAX : ms < INT_MIN ? INT_MIN : static_cast<irr::s32>(ms);
}

} // namespace

int ryDemoLoadProgress(int percent, void* user)
{
	const SRyDemoProgress* progress = static_cast<const SRyDemoProgress*>(user);
	if (progress && progress->partCount > 0)
		engine()->loadingScreenProgress((percent + 100 * progress->part) * 1000 / (progress->partCount * 1000));
	// 1 once the engine stops running or escape has been pressed; ryDemoLoadScenes takes a load
	// result of 1 as that abort.
	return engine()->run() && !engine()->escapeEverPressed() ? 0 : 1;
}

int ryDemoLoadScenes(SRyDemo* demo, const char* folder, SRyDemoIds* ids)
{
	IRyPlayerEngine* e = engine();
	const std::string demoFolder(folder ? folder : "");
	SRyDemoProgress progress = {0, demo->partCount};
	for (int i = 0; i < demo->partCount; ++i)
	{
		SRyDemoPart& part = demo->parts[i];
		if (!part.filename[0])
			continue;
		// Each part's directory is entered from the demo folder afresh, so directories of earlier
		// parts do not stack.
		rySetDir(demoFolder.c_str());
		ryEnterDir(part.directory);
		progress.part = i;
		e->setLoadSceneHook(ryDemoLoadProgress, &progress);
		// The bases are the ids as they stand before the load; they are kept in the part, and ids
		// then move past what the scene used.
		const SRyDemoIds bases = *ids;
		const int result = e->loadScene(ids->sceneSlot, part.filename, part.directory, bases, part.reuse, 0);
		// The hook's abort is passed on as is, with no error box.
		if (result == 1)
		{
			restoreFolder(demoFolder);
			return 1;
		}
		if (result != 0)
		{
			restoreFolder(demoFolder);
			ryErrorBox("Fail to load scene %s", part.filename);
			return -1;
		}
		part.bases = bases;
		advanceIds(ids, e->sceneCounts(bases.sceneSlot));

		// The progress hook covers only the main scene; extras load without it.
		e->setLoadSceneHook(nullptr, nullptr);
		for (int x = 0; x < part.extraCount; ++x)
		{
			SRyDemoExtra& extra = part.extras[x];
			rySetDir(demoFolder.c_str());
			ryEnterDir(extra.directory);
			const SRyDemoIds extraBases = *ids;
			if (e->loadScene(ids->sceneSlot, extra.filename, extra.directory, extraBases, extra.reuse, 1) != 0)
			{
				restoreFolder(demoFolder);
				ryErrorBox("Fail to load in scene %s the extra id=%d %s", part.filename, x, extra.filename);
				return -1;
			}
			extra.bases = extraBases;
			advanceIds(ids, e->sceneCounts(extraBases.sceneSlot));
		}
	}
	restoreFolder(demoFolder);
	return 0;
}

int ryDemoCheckTiming(SRyDemo* demo)
{
	for (int i = 0; i < demo->partCount; ++i)
	{
		SRyDemoPart& part = demo->parts[i];
		// A time of -1 takes the part's start from the scene's music: the part may not name music,
		// its scene must, and the nearest earlier music part must play that same file.
		if (part.time == -1)
		{
			if (part.music[0])
			{
				ryErrorBox("Part %s: no time, but music specified in the part, impossible to determine time begin of the part",
				           part.name);
				return -1;
			}
			const std::string music = usableSceneMusic(demo, part);
			if (music.empty())
			{
				ryErrorBox("Part %s: no time, and no music specified in scene, impossible to determine time begin of the part",
				           part.name);
				return -1;
			}
			const int j = previousMusicPart(demo, i);
			if (j == -1)
				return -1;
			if (j == -2)
			{
				ryErrorBox("Part %s: when no time in part and a music in the scene, there must be a music before", part.name);
				return -1;
			}
			if (music != demo->parts[j].music)
			{
				ryErrorBox("Part %s: when no time in part, the music in the scene must be the same than the previous music",
				           part.name);
				return -1;
			}
			// Example: the music part began at 10000 and the scene's music offset is 2500, so this
			// part starts at 12500.
			part.time = demo->parts[j].beginTime + engine()->sceneMusicOffset(part.bases.sceneSlot);
			part.beginTime = part.time;
			continue;
		}
		// A part with its own time and no music of its own adopts its scene's music, under the
		// checks below; ryDemoLoad then loads it like any part music.
		if (part.music[0])
			continue;
		const std::string music = usableSceneMusic(demo, part);
		if (music.empty())
			continue;
		const int j = previousMusicPart(demo, i);
		if (j == -1)
			return -1;
		if (j >= 0 && music == demo->parts[j].music)
		{
			ryErrorBox("Part %s: music within the scene, with a time in the part :the music must not be the same music than previous",
			           part.name);
			return -1;
		}
		if (engine()->sceneMusicOffset(part.bases.sceneSlot) != 0)
		{
			ryErrorBox("Part %s: music within the scene, with a time in the part :the music offset within the scene must be zero",
			           part.name);
			return -1;
		}
		// The name is checked against the buffer before strcpy copies it in.
		if (music.size() >= sizeof(part.music))
		{
			ryErrorBox("Part %s: the scene's music name '%s' is longer than %d characters", part.name, music.c_str(),
			           static_cast<int>(sizeof(part.music)) - 1);
			return -1;
		}
		std::strcpy(part.music, music.c_str());
	}
	return 0;
}

int ryDemoLoadShaders(SRyDemo* demo, irr::s32 nextId)
{
	IRyPlayerEngine* e = engine();
	std::vector<std::pair<std::string, irr::s32>> made;
	for (int i = 0; i < demo->partCount; ++i)
	{
		SRyDemoPart& part = demo->parts[i];
		for (int s = 0; s < part.shaderCount; ++s)
		{
			SRyDemoShader& shader = part.shaders[s];
			irr::s32 id = -1;
			// Names are matched without regard to case, so parts naming the same shader file share
			// one camera effect, made once.
			for (const auto& entry : made)
				if (ryStrICmp(entry.first.c_str(), shader.name) == 0)
					id = entry.second;
			if (id < 0)
			{
				id = nextId++;
				const std::string path = ryDemoJoin(demo->shadersDirectory, shader.name);
				e->makeCameraEffectFromFile(id, path.c_str());
				if (!e->cameraEffectExists(id))
				{
					ryErrorBox("Failed to load shader %s", path.c_str());
					return -1;
				}
				made.emplace_back(shader.name, id);
			}
			shader.cameraEffectId = id;
		}
	}
	return 0;
}

int ryDemoLoad(SRyDemo* demo, const char* path, SRyDemoIds* ids)
{
	if (ryDemoParseIni(demo, path) != 0)
		return -1;
	IRyPlayerEngine* e = engine();
	for (int i = 0; i < demo->partCount; ++i)
	{
		// Everything starts marked unloaded, so ryDemoUnload after a failure anywhere below
		// deletes only what was loaded.
		demo->parts[i].bases.sceneSlot = -1;
		demo->parts[i].musicId = -1;
		demo->parts[i].paletteId = -1;
		for (int x = 0; x < demo->parts[i].extraCount; ++x)
			demo->parts[i].extras[x].bases.sceneSlot = -1;
	}
	e->setSceneLoadMessageBoxes(1);
	// The demo's folders are taken relative to the folder holding the ini file.
	const std::string folder = ryPathPath(ryPathFull(path));
	rySetDir(folder.c_str());
	e->loadingScreenBegin();

	// Palette ids are handed out before any scene loads, one per part naming a palette.
	for (int i = 0; i < demo->partCount; ++i)
		if (demo->parts[i].palette[0])
			demo->parts[i].paletteId = ids->palette++;

	int result = ryDemoLoadScenes(demo, folder.c_str(), ids);
	// Timing needs the loaded scenes (their music names and offsets) and can fill in part music,
	// so it runs between scene and music loading.
	if (result == 0)
		result = ryDemoCheckTiming(demo);
	for (int i = 0; result == 0 && i < demo->partCount; ++i)
	{
		SRyDemoPart& part = demo->parts[i];
		if (!part.music[0])
			continue;
		rySetDir(folder.c_str());
		const std::string music = ryDemoJoin(demo->musicDirectory, part.music);
		e->loadMusic(music.c_str(), ids->music);
		// The music goes into the next id, which is kept and advanced only once musicExists
		// confirms the load.
		if (!e->musicExists(ids->music))
		{
			ryErrorBox("Fail to load music %s", part.music);
			result = -1;
			break;
		}
		part.musicId = ids->music++;
	}
	if (result == 0)
	{
		rySetDir(folder.c_str());
		result = ryDemoLoadShaders(demo, ids->cameraShader);
	}
	// The loading screen is closed on success and on failure alike.
	e->loadingScreenEnd();
	return result == 0 ? 0 : -1;
}

void ryDemoUnload(SRyDemo* demo)
{
	IRyPlayerEngine* e = engine();
	std::vector<irr::s32> effects;
	for (int i = 0; i < demo->partCount; ++i)
	{
		SRyDemoPart& part = demo->parts[i];
		if (part.musicId >= 0)
		{
			e->stopMusic(part.musicId);
			e->deleteMusic(part.musicId);
			part.musicId = -1;
		}
		if (part.bases.sceneSlot >= 0)
		{
			e->deleteScene(part.bases.sceneSlot);
			part.bases.sceneSlot = -1;
		}
		for (int x = 0; x < part.extraCount; ++x)
		{
			if (part.extras[x].bases.sceneSlot >= 0)
			{
				e->deleteScene(part.extras[x].bases.sceneSlot);
				part.extras[x].bases.sceneSlot = -1;
			}
		}
		for (int s = 0; s < part.shaderCount; ++s)
		{
			const irr::s32 id = part.shaders[s].cameraEffectId;
			// A negative id counts as known and is skipped; ids shared by several parts are
			// deleted once, tracked in effects. Every field is set back to -1, so a second call
			// finds nothing to delete.
			bool known = id < 0;
			for (irr::s32 seen : effects)
				known = known || seen == id;
			if (!known)
			{
				e->deleteCameraEffect(id);
				effects.push_back(id);
			}
			part.shaders[s].cameraEffectId = -1;
		}
	}
}

int ryDemoSeekPart(SRyDemo* demo, SRyDemoState* state, irr::s32 index)
{
	if (index <= 0)
		return 0;
	if (index >= demo->partCount)
		return -1;
	// The part before index becomes current so the next step switches into index; startTime moves
	// back by the part's time, from 5000 to -25000 for a part at 30000, so a step at timer 5000
	// gives b = 30000.
	state->part = index - 1;
	state->startTime -= demo->parts[index].time;
	for (int j = index - 1; j >= 0; --j)
	{
		const SRyDemoPart& earlier = demo->parts[j];
		if (!earlier.music[0] || earlier.musicId < 0)
			continue;
		state->music = earlier.musicId;
		engine()->playMusic(state->music);
		state->musicBase = earlier.time;
		// The nearest earlier loaded music plays from the matching point: music begun at 20000 and
		// a seek to 30000 start it at 10000, or at 30000 when that part reset the clock.
		engine()->setMusicPosition(state->music, demo->parts[index].time - (earlier.timereset == 1 ? 0 : earlier.time));
		break;
	}
	return 0;
}

int ryDemoStep(SRyDemo* demo, SRyDemoState* state, irr::s32 t)
{
	IRyPlayerEngine* e = engine();
	// With t == -1 the time comes from the engine clock and, while a music plays and reports a
	// position, from the music instead, so playback follows the music; a given t, as in capture,
	// uses the clock only.
	const irr::s32 frameTime = t == -1 ? e->timer() : t;
	irr::s32 b = saturatedTime(static_cast<long long>(frameTime) - state->startTime);
	if (t == -1 && state->music >= 0)
	{
		const irr::s32 position = e->musicPosition(state->music);
		if (position != -1)
			b = position + state->musicBase;
	}

	const int next = state->part + 1;
	// At most one part switch per step: a time past several part starts walks through them one
	// frame at a time.
	if (next < demo->partCount && b >= demo->parts[next].time)
	{
		// Reaching the end marker returns without drawing the frame.
		if (switchPart(demo, state, frameTime, &b))
			return 0;
	}

	if (state->part >= 0)
	{
		SRyDemoPart& part = demo->parts[state->part];
		stepExtras(part, b);
		if (part.paletteId != state->palette)
			state->palette = part.paletteId;
		stepShaders(part, b);
		stepFaders(part, b);
	}
	if (state->scene >= 0)
	{
		const irr::s32 sceneTime = b - demo->parts[state->part].beginTime;
		e->animateScene(state->scene, sceneTime);
		e->updateSceneRealtimeCubeMaps(state->scene, sceneTime);
	}
	else
		e->colorBackdrop(0);
	e->sync();
	return 0;
}

int ryDemoCapture(SRyDemo* demo, irr::s32 startPart, const char* baseName, irr::f32 fps)
{
	IRyPlayerEngine* e = engine();
	// Only a '.' in the file name starts the extension; one in a folder name does not.
	std::string base(baseName ? baseName : "");
	std::string extension = "bmp";
	const size_t separator = base.find_last_of('/');
	const size_t dot = base.find_last_of('.');
	// Example: "out/shot.png" gives base "out/shot" and extension "png"; "out.d/shot" keeps "bmp".
	if (dot != std::string::npos && (separator == std::string::npos || dot > separator))
	{
		extension = base.substr(dot + 1);
		base = base.substr(0, dot);
	}
	if (base.size() > 511)
	{
		ryErrorBox("Capture base name '%s' is longer than 511 characters", baseName);
		return -1;
	}
	if (!(fps > 0.0f) || !std::isfinite(fps))
	{
		ryErrorBox("Capture rate %f is not a finite rate above 0", fps);
		return -1;
	}
	ryLog(RY_LOG_INFO, "Start capturing: basename='%s' ext='%s' fps=%f", base.c_str(), extension.c_str(), fps);

	SRyDemoState state;
	state.startTime = 0;
	state.musicBase = 0;
	if (startPart > 0 && ryDemoSeekPart(demo, &state, startPart) != 0)
		return -1;
	// The timer is frozen and set by hand, so frame d is seen at d * 1000 / fps ms: at 25 fps,
	// frame 3 is at 120 ms. Every way out of the loop unfreezes it.
	e->freezeTimer(1);
	int result = 0;
	for (irr::s32 d = 0; e->run() && !e->escapeEverPressed() && !state.end; ++d)
	{
		// A rate so low that one frame outlasts every time a demo can hold steps to the last one.
		const double ms = d * 1000.0 / fps;
		const irr::s32 t = ms >= INT_MAX ? INT_MAX : static_cast<irr::s32>(ms);
		e->setTimerTime(static_cast<irr::u32>(t));
		ryDemoStep(demo, &state, t);
		// The step that reaches the end marker draws nothing: there is no frame to save.
		if (state.end)
			break;
		// Built whole: a name cut to a buffer would save the frame as another file.
		char number[16];
		// Frame 3 of base "out/shot" with extension "png" is saved as "out/shot_000003.png".
		std::snprintf(number, sizeof(number), "_%06d.", d);
		const std::string name = base + number + extension;
		if (e->screenShot(name.c_str()) != 0)
		{
			ryErrorBox("Failed to save the captured frame %s", name.c_str());
			result = -1;
			break;
		}
		ryLog(RY_LOG_INFO, "Frame %5d; time %6d ; %s", d, t, name.c_str());
	}
	e->freezeTimer(0);
	return result;
}

int ryDemoRun(const char* path, irr::s32 startPart, const char* captureBase, irr::f32 fps)
{
	IRyPlayerEngine* e = engine();
	// Held on the heap: its fixed arrays of parts, extras, shaders and faders make it large.
	std::unique_ptr<SRyDemo> demo(new SRyDemo());
	SRyDemoIds ids;
	if (ryDemoLoad(demo.get(), path, &ids) != 0)
	{
		// A failed load is unloaded too, deleting what was loaded before the failure.
		ryDemoUnload(demo.get());
		return -1;
	}
	if (startPart >= demo->partCount)
	{
		ryErrorBox("Start part %d is past the last part of %s (%d parts)", startPart, path, demo->partCount);
		ryDemoUnload(demo.get());
		return -1;
	}
	for (int i = 0; i < demo->partCount; ++i)
		if (demo->parts[i].bases.sceneSlot >= 0)
			e->prepareSceneRender(demo->parts[i].bases.sceneSlot);
	// Each loaded scene is prepared and a dummy frame drawn, then a 200 ms pause, before the clock
	// is read for the start time.
	e->renderDummy();
	e->sleep(200);

	// Capture needs a base name and a nonzero rate: ryPlayDemo passes 0 and plays,
	// ryPlayDemoCapture turns 0 into 30.
	if (captureBase && fps != 0.0f)
	{
		const int result = ryDemoCapture(demo.get(), startPart, captureBase, fps);
		ryDemoUnload(demo.get());
		return result;
	}

	SRyDemoState state;
	state.startTime = e->timer();
	state.musicBase = 0;
	if (startPart > 0)
		ryDemoSeekPart(demo.get(), &state, startPart);
	while (e->run())
	{
		if (e->escapeEverPressed() || state.end)
			break;
		ryDemoStep(demo.get(), &state, -1);
		// Scrubbing works only with a start part of 0 or more and a playing music: right moves the
		// music 30 ms on (120 with shift), left 2 back (20 with shift), never below 0; live steps
		// read their time from the music, so the demo follows.
		if (startPart >= 0 && state.music >= 0)
		{
			const bool right = e->keyRight(), left = e->keyLeft(), shift = e->keyShift();
			irr::s32 step = 0;
			if (right)
				step = shift ? 120 : 30;
			else if (left)
				step = shift ? -20 : -2;
			if (step)
			{
				irr::s32 position = e->musicPosition(state.music) + step;
				e->setMusicPosition(state.music, position < 0 ? 0 : position);
			}
		}
	}
	ryDemoUnload(demo.get());
	return 0;
}

int ryPlayDemo(const char* path, irr::s32 startPart)
{
	return ryDemoRun(path, startPart, nullptr, 0.0f);
}

int ryPlayDemoCapture(const char* path, irr::s32 startPart, const char* captureBase, irr::f32 fps)
{
	// A rate of 0 means the default 30 frames per second; a negative rate passes through and
	// ryDemoCapture refuses it.
	return ryDemoRun(path, startPart, captureBase, fps == 0.0f ? 30.0f : fps);
}
