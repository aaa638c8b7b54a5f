// The foundation reaches the running engine only through the hooks the engine API installs.
#include "RyEngineHooks.h"

#include <gtest/gtest.h>
#include <irrlicht.h>

using namespace irr;

namespace
{
IrrlichtDevice* HookDevice = nullptr;
int Hidden = 0;
int Shown = 0;
} // namespace

TEST(EngineHooks, AnswerAsWithTheEngineDownUntilInstalledAndAfterRemoval)
{
	rySetEngineHooks(nullptr);
	EXPECT_EQ(nullptr, ryEngineDevice());
	ryEngineHideWindow();
	ryEngineShowWindow();

	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(8, 8));
	ASSERT_NE(nullptr, device);
	HookDevice = device;
	const SRyEngineHooks hooks = { [] { return HookDevice; }, [] { ++Hidden; }, [] { ++Shown; } };
	rySetEngineHooks(&hooks);
	EXPECT_EQ(device, ryEngineDevice());
	ryEngineHideWindow();
	ryEngineShowWindow();
	ryEngineShowWindow();
	EXPECT_EQ(1, Hidden);
	EXPECT_EQ(2, Shown);

	// A partial set: the missing member keeps the engine-down answer.
	const SRyEngineHooks deviceOnly = { [] { return HookDevice; }, nullptr, nullptr };
	rySetEngineHooks(&deviceOnly);
	ryEngineHideWindow();
	EXPECT_EQ(1, Hidden);
	EXPECT_EQ(device, ryEngineDevice());

	rySetEngineHooks(nullptr);
	EXPECT_EQ(nullptr, ryEngineDevice());
	ryEngineShowWindow();
	EXPECT_EQ(2, Shown);
	device->drop();
}
