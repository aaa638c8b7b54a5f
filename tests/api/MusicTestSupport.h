// Shared by the music tests: the encoded tone, a scratch temp folder that $TMPDIR points at
// (so anything the music leaves there shows), and the pitch of decoded samples.
#ifndef RY_MUSIC_TEST_SUPPORT_H_INCLUDED
#define RY_MUSIC_TEST_SUPPORT_H_INCLUDED

#include "ToneWav.h"
#include "temp_dir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string readFileBytes(const std::string& path)
{
	std::ifstream in(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

//! A scratch folder whose subfolder "tmp" $TMPDIR points at while it lives: the tests' own
//! files go beside it, so whatever is in it was left there by the music.
struct TempFolderAsTmpdir : TempDir
{
	std::string previous;
	bool hadPrevious;
	TempFolderAsTmpdir()
	{
		const char* old = std::getenv("TMPDIR");
		hadPrevious = old != 0;
		if (old)
			previous = old;
		std::filesystem::create_directories(tempFolder());
		setenv("TMPDIR", tempFolder().c_str(), 1);
	}
	~TempFolderAsTmpdir()
	{
		if (hadPrevious)
			setenv("TMPDIR", previous.c_str(), 1);
		else
			unsetenv("TMPDIR");
	}
	std::string tempFolder() const { return (path / "tmp").string(); }
	//! Every name in the temp folder, sorted.
	std::vector<std::string> leftovers() const
	{
		std::vector<std::string> names;
		for (const auto& entry : std::filesystem::directory_iterator(tempFolder()))
			names.push_back(entry.path().filename().string());
		std::sort(names.begin(), names.end());
		return names;
	}
};

//! Power of one frequency in the samples (Goertzel).
inline double tonePower(const float* samples, int count, double frequency)
{
	const double coefficient = 2.0 * std::cos(2.0 * M_PI * frequency / RY_TONE_RATE);
	double s1 = 0, s2 = 0;
	for (int i = 0; i < count; ++i)
	{
		const double s0 = samples[i] + coefficient * s1 - s2;
		s2 = s1;
		s1 = s0;
	}
	return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

//! The tone segment (0..19) whose pitch is strongest in the samples.
inline int strongestSegment(const float* samples, int count)
{
	int best = -1;
	double bestPower = -1;
	for (int segment = 0; segment < RY_TONE_STEPS; ++segment)
	{
		const double power = tonePower(samples, count, ryToneFrequency(segment));
		if (power > bestPower)
		{
			bestPower = power;
			best = segment;
		}
	}
	return best;
}

inline double rms(const float* samples, int count)
{
	double sum = 0;
	for (int i = 0; i < count; ++i)
		sum += (double)samples[i] * samples[i];
	return count ? std::sqrt(sum / count) : 0;
}

#endif
