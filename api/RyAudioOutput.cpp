#include "RyAudioOutput.h"
#include "CRyMp3Player.h"
#include "RyLog.h"

#include <SDL.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
SDL_AudioDeviceID Device = 0;
// Changed only under the device lock, read by the callback.
std::vector<CRyMp3Player*> Players;
bool DummyWarned = false;

const int DEVICE_BUFFER_FRAMES = 1024;

void mixPlayers(void*, Uint8* stream, int length)
{
	float* out = reinterpret_cast<float*>(stream);
	std::memset(stream, 0, (size_t)length);
	const int frames = length / (int)(sizeof(float) * RY_AUDIO_OUTPUT_CHANNELS);
	for (CRyMp3Player* player : Players)
		player->mixInto(out, frames);
}

//! ALSA's error lines (file, line, function, error, then the message's format and values).
typedef void (*AlsaErrorHandler)(const char* file, int line, const char* function, int err, const char* format, ...);

void alsaMessage(const char* file, int line, const char* function, int, const char* format, ...)
{
	char text[512];
	va_list args;
	va_start(args, format);
	if (std::vsnprintf(text, sizeof(text), format, args) < 0)
		text[0] = 0;
	va_end(args);
	char message[768];
	std::snprintf(message, sizeof(message), "ALSA lib %s:%d:(%s) %s\n", file ? file : "", line, function ? function : "",
		text);
	ryOutputDebugString(message);
}

//! Without a sound device ALSA prints on stderr, line by line, why it could not open one, before
//! SDL hands the same reason back for the engine's warning. Its lines go to the debugger output
//! instead. SDL's ALSA library is the one opened here by the same name; it stays open so that the
//! handler stays set.
void quietAlsa()
{
	static bool done = false;
	if (done)
		return;
	done = true;
	void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
	if (!alsa)
		return;
	typedef int (*SetHandler)(AlsaErrorHandler);
	if (SetHandler set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
		set(alsaMessage);
}

SDL_AudioDeviceID openDevice()
{
	SDL_AudioSpec wanted, obtained;
	SDL_zero(wanted);
	wanted.freq = RY_AUDIO_OUTPUT_RATE;
	wanted.format = AUDIO_F32SYS;
	wanted.channels = RY_AUDIO_OUTPUT_CHANNELS;
	wanted.samples = DEVICE_BUFFER_FRAMES;
	wanted.callback = mixPlayers;
	// No changes allowed: SDL converts to whatever the hardware takes.
	return SDL_OpenAudioDevice(0, 0, &wanted, &obtained, 0);
}

bool openOutput()
{
	quietAlsa();
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
	{
		if ((Device = openDevice()) != 0)
			return true;
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
	}
	if (!DummyWarned)
	{
		ryLog(RY_LOG_WARN, "No sound device (%s): music plays on the silent dummy driver", SDL_GetError());
		DummyWarned = true;
	}
	// Without a sound device the clock must still run: the dummy driver consumes samples in
	// real time.
	// Over the SDL_AUDIODRIVER variable too, which may name a driver that is not there.
	SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
	if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
		return false;
	if ((Device = openDevice()) != 0)
		return true;
	SDL_QuitSubSystem(SDL_INIT_AUDIO);
	return false;
}
} // namespace

bool ryAudioOutputJoin(CRyMp3Player* player)
{
	if (!Device)
	{
		if (!openOutput())
		{
			ryLog(RY_LOG_ERROR, "ryAudioOutputJoin cannot open an audio device: %s", SDL_GetError());
			return false;
		}
		SDL_PauseAudioDevice(Device, 0);
	}
	SDL_LockAudioDevice(Device);
	Players.push_back(player);
	SDL_UnlockAudioDevice(Device);
	return true;
}

void ryAudioOutputLeave(CRyMp3Player* player)
{
	if (!Device)
		return;
	SDL_LockAudioDevice(Device);
	Players.erase(std::remove(Players.begin(), Players.end(), player), Players.end());
	const bool last = Players.empty();
	SDL_UnlockAudioDevice(Device);
	if (last)
	{
		SDL_CloseAudioDevice(Device);
		SDL_QuitSubSystem(SDL_INIT_AUDIO);
		Device = 0;
	}
}

void ryAudioOutputLock()
{
	if (Device)
		SDL_LockAudioDevice(Device);
}

void ryAudioOutputUnlock()
{
	if (Device)
		SDL_UnlockAudioDevice(Device);
}
