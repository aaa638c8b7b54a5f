// Musics by ID: mp3 files, read through the file layer (so they may come from a mounted
// archive), copied to temporary files and played by their own player. The playing music's
// position is the clock the viewers and the demo player follow.
#ifndef RY_MUSIC_H_INCLUDED
#define RY_MUSIC_H_INCLUDED

#include <irrTypes.h>

class CRyMp3Player;
struct SRyIdTable;

const int RY_MUSIC_IDS = 50;
const int RY_MUSIC_NAME_SIZE = 2048;

struct SRyMusic
{
	char fileName[RY_MUSIC_NAME_SIZE];
	CRyMp3Player* player;
	//! Set by play and resume, cleared by stop; pause leaves it set.
	irr::s32 playing;
	//! Slot of the temporary copy, -1 for none.
	irr::s32 tempFileIndex;
};

//! Creates the registry of 50 IDs; 0 (also when it exists), -1 with an ERROR line.
int rySetupMusic();
//! Releases every music (their players stop, their copies are deleted) and destroys the registry.
void ryShutdownMusic();
//! The registry, or null while it is not set up.
SRyIdTable* ryGetMusicList();

int ryLoadMusic(const char* fileName, int id);
//! 0, or -1 (without a message) when the ID holds no music.
int ryDeleteMusic(int id);
int ryMusicExist(int id);
//! Stops the music when it plays, then plays it from its position.
int ryPlayMusic(int id);
int ryResumeMusic(int id);
int ryPauseMusic(int id);
//! Stops the music; its position stays, so a set position followed by a play starts there.
int ryStopMusic(int id);
//! Milliseconds of music the sound device has taken, or -1.
int ryGetMusicPosition(int id);
int rySetMusicPosition(int id, int ms);
//! The volume in percent; 0 when the ID holds no music.
int ryMusicVolume(int id);
void rySetMusicVolume(int id, irr::f32 percent);

//! Percent to hundredths of a decibel (2000 x log10(percent / 100), by the engine's
//! approximation), clamped to -10000..0; 0 % or less is -10000.
irr::s32 ryMusicPercentToVolume(irr::f32 percent);
//! Hundredths of a decibel to percent (100 x 10^(volume / 2000), by the engine's approximation).
irr::s32 ryMusicVolumeToPercent(irr::s32 volume);

#endif
