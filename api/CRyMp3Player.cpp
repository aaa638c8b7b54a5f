#include "CRyMp3Player.h"
#include "RyAudioOutput.h"
#include "RyLog.h"

#include <SDL.h>
#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// The library must be initialised once before any handle; newer versions ignore the call.
bool initDecoderLibrary()
{
	static const bool ready = mpg123_init() == MPG123_OK;
	return ready;
}

//! Frames decoded per step of the callback.
const int DECODE_BLOCK_FRAMES = 4096;

// The decoder reads the copy through a mapping: its own reader makes a system call per frame,
// which made the length scan of a long music cost a good part of decoding it.
ssize_t readMapped(void* handle, void* buffer, size_t bytes)
{
	CRyMp3Player::SMappedFile* file = static_cast<CRyMp3Player::SMappedFile*>(handle);
	const size_t count = std::min(bytes, file->size - file->at);
	std::memcpy(buffer, file->data + file->at, count);
	file->at += count;
	return (ssize_t)count;
}

off_t seekMapped(void* handle, off_t offset, int whence)
{
	CRyMp3Player::SMappedFile* file = static_cast<CRyMp3Player::SMappedFile*>(handle);
	const off_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (off_t)file->at : (off_t)file->size;
	if (offset > (off_t)file->size || offset < -(off_t)file->size)
		return -1;
	const off_t target = base + offset;
	if (target < 0 || target > (off_t)file->size)
		return -1;
	file->at = (size_t)target;
	return target;
}

bool mapDescriptor(int fd, CRyMp3Player::SMappedFile& file)
{
	struct stat info;
	void* data = MAP_FAILED;
	if (fd >= 0 && fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
		data = mmap(0, (size_t)info.st_size, PROT_READ, MAP_PRIVATE, fd, 0);
	if (data == MAP_FAILED)
		return false;
	file.data = static_cast<const unsigned char*>(data);
	file.size = (size_t)info.st_size;
	file.at = 0;
	return true;
}

void unmapFile(CRyMp3Player::SMappedFile& file)
{
	if (file.data)
		munmap(const_cast<unsigned char*>(file.data), file.size);
	file = CRyMp3Player::SMappedFile();
}

//! Holds the output's device lock for a scope.
struct SOutputLock
{
	SOutputLock() { ryAudioOutputLock(); }
	~SOutputLock() { ryAudioOutputUnlock(); }
};
} // namespace

CRyMp3Player::CRyMp3Player()
	: Usable(false), Loaded(false), Decoder(0), Converter(0), SampleRate(0), Channels(0), LengthFrames(0),
	  PositionFrames(0), Playing(false), DecoderDone(false), Volume(0), Gain(1.f)
{
	Usable = ryAudioOutputJoin(this);
}

CRyMp3Player::~CRyMp3Player()
{
	release();
	if (Usable)
		ryAudioOutputLeave(this);
}

int CRyMp3Player::open(const char* fileName)
{
	if (Loaded)
		return 0;
	if (!fileName)
		return -1;
	const int fd = ::open(fileName, O_RDONLY | O_CLOEXEC);
	if (fd < 0)
		return -1;
	const int result = openDescriptor(fd);
	::close(fd);
	return result;
}

int CRyMp3Player::openDescriptor(int descriptor)
{
	if (Loaded)
		return 0;
	if (!Usable || !initDecoderLibrary())
		return -1;

	if (!mapDescriptor(descriptor, Source))
		return -1;
	int error = MPG123_OK;
	mpg123_handle* decoder = mpg123_new(0, &error);
	if (!decoder)
	{
		unmapFile(Source);
		return -1;
	}
	// Gapless decoding drops the encoder's delay and padding, so the length is the samples
	// the encoder was given. A second stream glued on after the first is not followed.
	mpg123_param(decoder, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS | MPG123_NO_FRANKENSTEIN, 0.);

	// Float output at the file's own rate and channels, fixed before the first frame is read.
	bool ok = mpg123_format_none(decoder) == MPG123_OK;
	const long* rates = 0;
	size_t rateCount = 0;
	mpg123_rates(&rates, &rateCount);
	for (size_t i = 0; ok && i < rateCount; ++i)
		ok = mpg123_format(decoder, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK;
	long rate = 0;
	int channels = 0, encoding = 0;
	ok = ok && mpg123_replace_reader_handle(decoder, readMapped, seekMapped, 0) == MPG123_OK
		&& mpg123_open_handle(decoder, &Source) == MPG123_OK
		&& mpg123_getformat(decoder, &rate, &channels, &encoding) == MPG123_OK
		&& rate > 0 && (channels == 1 || channels == 2) && encoding == MPG123_ENC_FLOAT_32
		&& mpg123_scan(decoder) == MPG123_OK;
	const off_t length = ok ? mpg123_length(decoder) : -1;
	ok = ok && length > 0;

	// Something that merely looks like a header is not music: a frame must decode.
	if (ok)
	{
		off_t frameNumber = 0;
		unsigned char* audio = 0;
		size_t bytes = 0;
		int result;
		do
			result = mpg123_decode_frame(decoder, &frameNumber, &audio, &bytes);
		while (result == MPG123_NEW_FORMAT);
		ok = result == MPG123_OK && bytes > 0 && mpg123_seek(decoder, 0, SEEK_SET) == 0;
	}
	SDL_AudioStream* converter = 0;
	if (ok && (rate != RY_AUDIO_OUTPUT_RATE || channels != RY_AUDIO_OUTPUT_CHANNELS))
	{
		converter = SDL_NewAudioStream(AUDIO_F32SYS, (Uint8)channels, (int)rate, AUDIO_F32SYS,
			RY_AUDIO_OUTPUT_CHANNELS, RY_AUDIO_OUTPUT_RATE);
		ok = converter != 0;
	}
	if (!ok)
	{
		mpg123_close(decoder);
		mpg123_delete(decoder);
		unmapFile(Source);
		return -1;
	}

	Decoded.assign((size_t)DECODE_BLOCK_FRAMES * channels, 0.f);
	Converted.assign((size_t)DECODE_BLOCK_FRAMES * RY_AUDIO_OUTPUT_CHANNELS, 0.f);
	SOutputLock lock;
	Decoder = decoder;
	Converter = converter;
	SampleRate = (int)rate;
	Channels = channels;
	LengthFrames = length;
	PositionFrames = 0;
	Playing = false;
	DecoderDone = false;
	Loaded = true;
	return 0;
}

void CRyMp3Player::run()
{
	SOutputLock lock;
	if (Loaded)
		Playing = true;
}

void CRyMp3Player::pause()
{
	SOutputLock lock;
	Playing = false;
}

void CRyMp3Player::stop()
{
	pause();
}

int64_t CRyMp3Player::queuedFrames() const
{
	if (!Converter)
		return 0;
	// Output frames still in the converter, in the file's rate.
	const int64_t outputFrames = SDL_AudioStreamAvailable(Converter) / (int)(sizeof(float) * RY_AUDIO_OUTPUT_CHANNELS);
	return outputFrames * SampleRate / RY_AUDIO_OUTPUT_RATE;
}

irr::s32 CRyMp3Player::getPosition() const
{
	SOutputLock lock;
	if (!Loaded)
		return -1;
	const int64_t frames = std::max<int64_t>(0, PositionFrames - queuedFrames());
	return (irr::s32)(frames * 1000 / SampleRate);
}

int CRyMp3Player::setPosition(irr::s32 ms)
{
	SOutputLock lock;
	if (!Loaded)
		return -1;
	// Rounded up, so the position reads back as the milliseconds asked for.
	int64_t target = ms <= 0 ? 0 : ((int64_t)ms * SampleRate + 999) / 1000;
	target = std::min(target, LengthFrames);
	const off_t reached = mpg123_seek(Decoder, (off_t)target, SEEK_SET);
	if (reached < 0)
		return -1;
	if (Converter)
		SDL_AudioStreamClear(Converter);
	PositionFrames = reached;
	DecoderDone = reached >= LengthFrames;
	return 0;
}

irr::s32 CRyMp3Player::getVolume() const
{
	return Volume;
}

void CRyMp3Player::setVolume(irr::s32 volume)
{
	volume = std::min(std::max(volume, -10000), 0);
	// Hundredths of a decibel: the amplitude gain is 10^(dB / 20). The bottom of the range is
	// silence.
	const float gain = volume <= -10000 ? 0.f : (float)std::pow(10.0, volume / 2000.0);
	SOutputLock lock;
	Volume = volume;
	Gain = gain;
}

void CRyMp3Player::release()
{
	if (!Loaded)
		return;
	mpg123_handle* decoder;
	SDL_AudioStream* converter;
	{
		SOutputLock lock;
		decoder = Decoder;
		converter = Converter;
		Decoder = 0;
		Converter = 0;
		Loaded = false;
		Playing = false;
		DecoderDone = false;
		PositionFrames = 0;
		LengthFrames = 0;
	}
	mpg123_close(decoder);
	mpg123_delete(decoder);
	unmapFile(Source);
	if (converter)
		SDL_FreeAudioStream(converter);
}

int CRyMp3Player::readFrames(float* out, int frames)
{
	if (frames <= 0)
		return 0;
	const size_t frameBytes = sizeof(float) * (size_t)Channels;
	const size_t wanted = frameBytes * (size_t)frames;
	size_t filled = 0;
	int idleReads = 0;
	while (Loaded && !DecoderDone && filled < wanted)
	{
		size_t got = 0;
		const int result = mpg123_read(Decoder, reinterpret_cast<unsigned char*>(out) + filled, wanted - filled, &got);
		filled += got;
		if (result == MPG123_OK || result == MPG123_NEW_FORMAT)
		{
			// The library may answer a call without output (a skipped frame); never spin.
			if (got == 0 && ++idleReads > 8)
				DecoderDone = true;
			continue;
		}
		// The end of the stream, or a damaged frame at a cut end: the music ends here.
		DecoderDone = true;
	}
	// A read ends inside a frame only at the end of the data.
	filled -= filled % frameBytes;
	const int decoded = (int)(filled / frameBytes);
	const int samples = decoded * Channels;
	for (int i = 0; i < samples; ++i)
		out[i] *= Gain;
	std::memset(reinterpret_cast<unsigned char*>(out) + filled, 0, wanted - filled);
	PositionFrames += decoded;
	return decoded;
}

void CRyMp3Player::mixInto(float* out, int frames)
{
	if (!Loaded || !Playing)
		return;
	while (frames > 0)
	{
		const int step = std::min(frames, DECODE_BLOCK_FRAMES);
		const float* source = Decoded.data();
		int produced;
		if (!Converter)
			produced = readFrames(Decoded.data(), step);
		else
		{
			const int wantedBytes = step * (int)(sizeof(float) * RY_AUDIO_OUTPUT_CHANNELS);
			while (SDL_AudioStreamAvailable(Converter) < wantedBytes && !DecoderDone)
			{
				const int decoded = readFrames(Decoded.data(), DECODE_BLOCK_FRAMES);
				if (decoded > 0)
					SDL_AudioStreamPut(Converter, Decoded.data(), decoded * Channels * (int)sizeof(float));
				if (DecoderDone)
					SDL_AudioStreamFlush(Converter);
			}
			const int got = SDL_AudioStreamGet(Converter, Converted.data(), wantedBytes);
			produced = got > 0 ? got / (int)(sizeof(float) * RY_AUDIO_OUTPUT_CHANNELS) : 0;
			source = Converted.data();
		}
		const int samples = produced * RY_AUDIO_OUTPUT_CHANNELS;
		for (int i = 0; i < samples; ++i)
			out[i] += source[i];
		if (produced < step)
			return; // the end of the music
		out += samples;
		frames -= step;
	}
}
