// Creating and tearing down the whole engine layer many times in one process keeps resident
// memory flat: the figure after the first round is the baseline the last round is held to.
#include "EngineManagerTestSupport.h"

#include "IRyResourceManager.h"

#include <cstdio>
#include <fstream>
#include <string>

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

class EngineManagerBench : public EngineManagerFixture
{
};
} // namespace

TEST_F(EngineManagerBench, HundredEnginesKeepResidentMemoryFlat)
{
	const int rounds = 100;
	long first = 0;
	long last = 0;
	for (int round = 0; round < rounds; ++round)
	{
		IRyManager* manager = createRyManager(device);
		ASSERT_NE(nullptr, manager);
		ASSERT_TRUE(manager->getResourceManager()->initEffectCubeMapToLatLong(asset("cubemaptolatlong.hlsl")));
		delete manager;
		// Let the driver release what the torn-down services left for deferred deletion.
		ASSERT_TRUE(driver->beginScene(0, irr::video::SColor(0)));
		ASSERT_TRUE(driver->endScene());
		if (round == 0)
			first = residentKiB();
		last = residentKiB();
	}
	std::printf("resident memory after the first engine: %ld KiB, after engine %d: %ld KiB (ratio %.3f)\n", first,
		rounds, last, double(last) / double(first));
	// Flat means within a few percent of the first round's figure, with room for allocator noise.
	EXPECT_LE(last, first + first / 20 + 4096);
}
