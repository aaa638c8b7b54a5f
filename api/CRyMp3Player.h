// One music: an mp3 file decoded by libmpg123 inside the audio output's callback, which mixes
// it with the other playing musics. The main thread reaches the decoder only under SDL's
// device lock.
#ifndef C_RY_MP3_PLAYER_H_INCLUDED
#define C_RY_MP3_PLAYER_H_INCLUDED

#include <irrTypes.h>

#include <cstdint>
#include <vector>

struct mpg123_handle_struct;
struct _SDL_AudioStream;

class CRyMp3Player
{
public:
	//! Joins the audio output; check isUsable() afterwards.
	CRyMp3Player();
	~CRyMp3Player();

	//! False when no audio device, not even the dummy driver's, could be opened.
	bool isUsable() const { return Usable; }

	//! Opens the file and scans it for its exact length and seek points. A file in which no
	//! MPEG audio frame decodes is refused. 0 when loaded, else -1.
	int open(const char* fileName);
	//! As open, for the file open under the descriptor, which stays the caller's: the player
	//! maps the file and needs the descriptor no longer.
	int openDescriptor(int descriptor);
	//! Plays from the current position (nothing more once the end was reached).
	void run();
	void pause();
	//! As pause: the position is kept, so a caller that sets a position and then plays (stop,
	//! then run) starts where it asked.
	void stop();
	//! Milliseconds of music the sound device has taken; -1 when not loaded.
	irr::s32 getPosition() const;
	//! Seeks to ms (clamped to 0..length); 0, or -1 when not loaded or the seek failed.
	int setPosition(irr::s32 ms);
	//! Hundredths of a decibel, -10000 (silent) to 0 (full).
	irr::s32 getVolume() const;
	void setVolume(irr::s32 volume);
	//! Closes the decoder; the player can open another file.
	void release();

	bool isLoaded() const { return Loaded; }
	//! Decoded frames in the whole file (a frame is one sample per channel).
	int64_t getLengthFrames() const { return LengthFrames; }
	int getSampleRate() const { return SampleRate; }
	int getChannels() const { return Channels; }

	//! Decodes the next frames in the file's own rate and channels at the current volume into
	//! out (frames x channels floats), silence after the end; advances the position by the
	//! frames decoded and answers their number. Only while not playing may a caller other
	//! than the output's callback use it.
	int readFrames(float* out, int frames);
	//! The output's callback: adds the next frames of a playing music, in the output's rate
	//! and channels, to out.
	void mixInto(float* out, int frames);

	//! The open file, mapped; the decoder reads it through at.
	struct SMappedFile
	{
		const unsigned char* data = 0;
		size_t size = 0;
		size_t at = 0;
	};

private:
	//! Frames decoded but not yet taken by the device.
	int64_t queuedFrames() const;

	bool Usable;
	bool Loaded;
	SMappedFile Source;
	mpg123_handle_struct* Decoder;
	//! Converts the file's rate and channels to the output's; null when they match.
	_SDL_AudioStream* Converter;
	int SampleRate;
	int Channels;
	int64_t LengthFrames;
	// Shared with the callback, under the device lock.
	int64_t PositionFrames;
	bool Playing;
	bool DecoderDone;
	irr::s32 Volume;
	float Gain;
	std::vector<float> Decoded;
	std::vector<float> Converted;
};

#endif
