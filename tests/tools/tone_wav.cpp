// Writes the stepped test tone: tone_wav <output.wav> <milliseconds>
#include "ToneWav.h"

#include <cstdlib>

// Writes the tone for the given milliseconds; exits 2 on wrong arguments, 1 on a non-positive
// length or a write failure.
int main(int argc, char** argv)
{
	if (argc != 3)
	{
		std::fprintf(stderr, "usage: tone_wav <output.wav> <milliseconds>\n");
		return 2;
	}
	const long long ms = std::atoll(argv[2]);
	// Non-numeric text reads as 0 and is rejected; 250 ms gives 11025 samples.
	if (ms <= 0 || !ryWriteToneWav(argv[1], ms * RY_TONE_RATE / 1000))
	{
		std::fprintf(stderr, "tone_wav: cannot write %s\n", argv[1]);
		return 1;
	}
	return 0;
}
