// Fifty engine starts and stops in one process keep resident memory flat: the figure after the
// first cycle is the baseline the last one is held to (at most 5 % above it).
#include "SystemTestSupport.h"

#include <cstdio>
#include <fstream>

namespace
{
long residentKiB()
{
	std::ifstream status("/proc/self/status");
	std::string line;
	while (std::getline(status, line))
		if (line.rfind("VmRSS:", 0) == 0)
			return std::stol(line.substr(6));
	return -1;
}

class SystemCyclesBench : public SystemFixture
{
};
} // namespace

TEST_F(SystemCyclesBench, FiftyStartsAndStopsKeepResidentMemoryFlat)
{
	const int cycles = 50;
	params.width = 64;
	params.height = 64;
	long first = 0;
	long last = 0;
	for (int cycle = 0; cycle < cycles; ++cycle)
	{
		ASSERT_EQ(0, setup()) << "cycle " << cycle << ": " << ryGetLastError(nullptr);
		ASSERT_EQ(0, ryTerm());
		if (cycle == 0)
			first = residentKiB();
		last = residentKiB();
	}
	ASSERT_GT(first, 0);
	const double ratio = double(last) / double(first);
	std::printf("resident memory after the first cycle: %ld KiB, after cycle %d: %ld KiB (ratio %.3f, bar 1.05)\n",
		first, cycles, last, ratio);
	EXPECT_LE(ratio, 1.05);
}
