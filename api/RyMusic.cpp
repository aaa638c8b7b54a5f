/*
 * Keeps musics in an ID table. Each SRyMusic owns an mp3 player that reads a nameless temporary
 * copy of the file. Loading claims the ID first, then reads the whole file through the file layer,
 * writes the temporary copy and opens the player on its descriptor; any failure removes and
 * releases the entry again. Playback calls find the music through findMusic, which sets the
 * pending error for a missing ID. At process exit, every music is released before any remaining
 * temporary copies are deleted.
 */
#include "RyMusic.h"
#include "CRyMp3Player.h"
#include "RyFile.h"
#include "RyIdTable.h"
#include "RyLog.h"
#include "RyMusicTempFiles.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace
{
SRyIdTable* MusicList = 0;
// Set only when atexit accepted the handler, so a refused registration is tried again on the next
// load.
bool ExitCleanupRegistered = false;

// Players are closed before their copies: the disk space of a copy is given back once both its
// descriptor and the player's mapping of it are gone.
void releaseMusic(SRyMusic* music)
{
	if (music->player)
	{
		if (music->playing)
			music->player->stop();
		music->playing = 0;
		delete music->player;
		music->player = 0;
	}
	ryDeleteMusicTempFile(ryGetMusicTempFiles(), music->tempFileIndex);
	music->tempFileIndex = -1;
	delete music;
}

void releaseAllMusics()
{
	if (!MusicList)
		return;
	// Each slot is cleared before its music is released, so the table never holds a freed pointer.
	for (int id = 0; id < MusicList->capacity; ++id)
	{
		SRyMusic* music = static_cast<SRyMusic*>(MusicList->slots[id]);
		if (music)
		{
			MusicList->slots[id] = 0;
			releaseMusic(music);
		}
	}
}

void cleanUpAtExit()
{
	releaseAllMusics();
	ryDeleteAllMusicTempFiles(ryGetMusicTempFiles());
}

void registerExitCleanup()
{
	if (!ExitCleanupRegistered)
		ExitCleanupRegistered = std::atexit(cleanUpAtExit) == 0;
}

//! The music under the ID, or null with the pending error set. A free slot leaves no
//! message in the ID table, so one is written for it.
SRyMusic* findMusic(int id)
{
	SRyMusic* music = static_cast<SRyMusic*>(ryIdTableGet(MusicList, id));
	if (!music)
	{
		// An ID out of range, or no table at all, keeps the message the ID table set itself.
		if (MusicList && id >= 0 && id < MusicList->capacity)
			ryIdTableFormatError("id %d does not exist", id);
		rySetLastError(1, "Music ID %d does not exist. %s", id, ryIdTableGetError());
	}
	return music;
}

//! The whole file through the file layer; false when any step fails.
bool readWholeFile(const char* fileName, std::unique_ptr<unsigned char[]>& bytes, int& size)
{
	SRyFile* file = rfile_fopen(fileName, "rb");
	if (!file)
		return false;
	// Seeks to the end (whence 2) to learn the size, then back to the start (whence 0).
	bool ok = rfile_fseek(file, 0, 2) == 0;
	size = ok ? rfile_ftell(file) : -1;
	ok = ok && size >= 0 && rfile_fseek(file, 0, 0) == 0;
	if (ok)
	{
		// Not zeroed first: every byte is read over.
		bytes.reset(new (std::nothrow) unsigned char[size > 0 ? size : 1]);
		ok = bytes && (size == 0 || rfile_fread(bytes.get(), 1, (unsigned)size, file) == (unsigned)size);
	}
	rfile_fclose(file);
	return ok;
}
} // namespace

int rySetupMusic()
{
	if (MusicList)
		return 0;
	MusicList = ryIdTableCreate(RY_MUSIC_IDS);
	if (!MusicList)
	{
		ryLog(RY_LOG_ERROR, "fails to create music list");
		return -1;
	}
	return 0;
}

void ryShutdownMusic()
{
	// Musics left in the table would play on, out of reach, after the engine stopped.
	releaseAllMusics();
	ryIdTableDestroy(MusicList);
	MusicList = 0;
}

SRyIdTable* ryGetMusicList()
{
	return MusicList;
}

int ryLoadMusic(const char* fileName, int id)
{
	SRyMusic* music = new SRyMusic;
	std::memset(music, 0, sizeof(*music));
	// Zero is a valid temporary slot, so "no copy" has to be set to -1 explicitly.
	music->tempFileIndex = -1;
	// The ID is claimed before any file work, so an invalid or taken ID fails without touching the
	// file.
	if (ryIdTableAdd(MusicList, id, music) != 0)
	{
		rySetLastError(2, "invalid Music ID %d : %s", id, ryIdTableGetError());
		delete music;
		return -1;
	}
	if (!fileName)
		fileName = "";
	// Copies at most size - 1 bytes into a zeroed buffer, so the name always ends in a terminator.
	std::strncpy(music->fileName, fileName, sizeof(music->fileName) - 1);

	music->player = new CRyMp3Player();
	bool loaded = false;
	if (!music->player->isUsable())
		rySetLastError(-1, "Failed to create mp3 renderer");
	else
	{
		std::unique_ptr<unsigned char[]> bytes;
		int size = 0;
		if (readWholeFile(fileName, bytes, size))
		{
			registerExitCleanup();
			music->tempFileIndex = ryWriteMusicTempFile(ryGetMusicTempFiles(), bytes.get(), (unsigned)size);
		}
		// Covers both a read that failed and a copy that could not be written.
		if (music->tempFileIndex < 0)
			rySetLastError(2, "LoadMusic ID %d : Cannot load file '%s'", id, fileName);
		else if (music->player->openDescriptor(ryGetMusicTempDescriptor(ryGetMusicTempFiles(), music->tempFileIndex)) != 0)
			rySetLastError(-1, "Failed to load mp3");
		else
			loaded = true;
	}
	if (loaded)
		return 0;
	// Every failure path removes the ID and frees the player and any copy, leaving the ID free.
	ryIdTableRemove(MusicList, id);
	releaseMusic(music);
	return -1;
}

int ryDeleteMusic(int id)
{
	SRyMusic* music = static_cast<SRyMusic*>(ryIdTableGet(MusicList, id));
	if (!music)
		return -1;
	ryIdTableRemove(MusicList, id);
	releaseMusic(music);
	return 0;
}

int ryMusicExist(int id)
{
	return ryIdTableGet(MusicList, id) ? 1 : 0;
}

int ryPlayMusic(int id)
{
	SRyMusic* music = findMusic(id);
	if (!music)
		return -1;
	if (music->playing)
		music->player->stop();
	music->player->run();
	music->playing = 1;
	return 0;
}

int ryResumeMusic(int id)
{
	SRyMusic* music = findMusic(id);
	if (!music)
		return -1;
	music->player->run();
	music->playing = 1;
	return 0;
}

int ryPauseMusic(int id)
{
	SRyMusic* music = findMusic(id);
	if (!music)
		return -1;
	// Playing stays set, so a later play stops the music first and resume simply runs it again.
	if (music->playing)
		music->player->pause();
	return 0;
}

int ryStopMusic(int id)
{
	SRyMusic* music = findMusic(id);
	if (!music)
		return -1;
	music->player->stop();
	music->playing = 0;
	return 0;
}

int ryGetMusicPosition(int id)
{
	SRyMusic* music = findMusic(id);
	if (!music)
		return -1;
	return music->player->getPosition();
}

int rySetMusicPosition(int id, int ms)
{
	SRyMusic* music = findMusic(id);
	if (!music)
		return -1;
	return music->player->setPosition(ms);
}

int ryMusicVolume(int id)
{
	SRyMusic* music = findMusic(id);
	// A missing music reads as 0 percent, not -1.
	if (!music)
		return 0;
	return ryMusicVolumeToPercent(music->player->getVolume());
}

void rySetMusicVolume(int id, irr::f32 percent)
{
	SRyMusic* music = findMusic(id);
	if (music)
		music->player->setVolume(ryMusicPercentToVolume(percent));
}

irr::s32 ryMusicPercentToVolume(irr::f32 percent)
{
	// Zero and below have no logarithm: they are silence. (A mantissa in [0.5, 1) from frexp
	// would give about -1003 for 0 instead.)
	if (!(percent > 0.f))
		return -10000;
	const float x = percent / 100.f;
	int exponent = 0;
	const float half = std::frexp(x, &exponent);
	const float m = half * 2.f; // 1 <= m < 2
	const int e = exponent - 1;
	// The polynomial gives exactly 0 at m = 1 and exactly 1 at m = 2. For 50 percent, m is 1 and e
	// is -1, so log2x is -1 and the volume is -602; 100 percent gives 0.
	const float log2x = (2.f - m / 3.f) * m - 5.f / 3.f + (float)e;
	float volume = log2x * 0.30103f * 20.f * 100.f;
	if (volume < -10000.f)
		volume = -10000.f;
	// Percentages above 100 would come out positive and are capped at full volume.
	if (volume > 0.f)
		volume = 0.f;
	return (irr::s32)volume;
}

irr::s32 ryMusicVolumeToPercent(irr::s32 volume)
{
	// a is log2 of the linear ratio. For -602 it is about -0.9999: b becomes 0, f about -0.9999,
	// the polynomial about 0.500, and the result 50 percent.
	const double a = volume / 100.0 / 20.0 * 3.321928;
	const double b = std::trunc(a);
	const double f = a - b;
	return (irr::s32)(100.0 * std::ldexp(1.0, (int)b) * (1.0 + f * (0.75 + 0.25 * f)));
}
