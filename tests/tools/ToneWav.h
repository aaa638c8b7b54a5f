// A test tone whose pitch steps every 100 ms through a table of 20 frequencies, written as a
// mono 16-bit WAV file for the mp3 encoder.
#ifndef RY_TEST_TONE_WAV_H_INCLUDED
#define RY_TEST_TONE_WAV_H_INCLUDED

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

const int RY_TONE_RATE = 44100;
const int RY_TONE_STEP_MS = 100;
const int RY_TONE_STEPS = 20;
const double RY_TONE_AMPLITUDE = 0.5;

//! The pitch of the segment that starts at segment x 100 ms (the table repeats every 2 s).
inline double ryToneFrequency(int64_t segment)
{
	return 400.0 + 150.0 * (double)(segment % RY_TONE_STEPS);
}

//! Writes frames samples of the tone; false when the file cannot be written.
inline bool ryWriteToneWav(const char* path, int64_t frames)
{
	FILE* file = std::fopen(path, "wb");
	if (!file)
		return false;
	auto put32 = [file](uint32_t v) { for (int i = 0; i < 4; ++i) std::fputc((int)((v >> (8 * i)) & 0xFF), file); };
	auto put16 = [file](uint16_t v) { std::fputc(v & 0xFF, file); std::fputc(v >> 8, file); };
	const uint32_t dataBytes = (uint32_t)(frames * 2);
	std::fwrite("RIFF", 1, 4, file);
	put32(36 + dataBytes);
	std::fwrite("WAVEfmt ", 1, 8, file);
	put32(16);
	put16(1); // PCM
	put16(1); // mono
	put32(RY_TONE_RATE);
	put32(RY_TONE_RATE * 2);
	put16(2);
	put16(16);
	std::fwrite("data", 1, 4, file);
	put32(dataBytes);
	const int64_t framesPerStep = (int64_t)RY_TONE_RATE * RY_TONE_STEP_MS / 1000;
	std::vector<int16_t> block;
	block.reserve(framesPerStep);
	double phase = 0.0; // continuous across steps, so the steps do not click
	for (int64_t at = 0; at < frames;)
	{
		const double step = 2.0 * M_PI * ryToneFrequency(at / framesPerStep) / RY_TONE_RATE;
		block.clear();
		for (int64_t i = 0; i < framesPerStep && at < frames; ++i, ++at)
		{
			block.push_back((int16_t)std::lround(32767.0 * RY_TONE_AMPLITUDE * std::sin(phase)));
			phase = std::fmod(phase + step, 2.0 * M_PI);
		}
		std::fwrite(block.data(), 2, block.size(), file);
	}
	return std::fclose(file) == 0;
}

#endif
