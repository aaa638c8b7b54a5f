// The active camera-effect list: IDs shown in any order run in ascending ID order, with the
// effect of their registry entry; a hidden ID leaves the others in place.
#include "RyActiveCameraEffects.h"
#include "RyEngineContext.h"
#include "RyIdTable.h"
#include "RyLog.h"

#include <gtest/gtest.h>

#include <string>

using namespace irr;

namespace
{

class ActiveCameraEffectsTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ryDisableErrorBoxes();
		ryGetEngineContext()->cameraShaders = ryIdTableCreate(100);
		for (int id = 0; id < 8; ++id)
		{
			// Distinct effect pointers that are never called.
			Entries[id].Effect = reinterpret_cast<IRyEffect*>(&Entries[id]);
			ASSERT_EQ(0, ryIdTableAdd(ryGetEngineContext()->cameraShaders, (id + 1) * 10, &Entries[id]));
		}
	}
	void TearDown() override
	{
		ryClearActiveCameraEffects();
		ryIdTableDestroy(ryGetEngineContext()->cameraShaders);
		ryGetEngineContext()->cameraShaders = nullptr;
	}
	IRyEffect* effect(int id) { return Entries[id / 10 - 1].Effect; }

	SRyCameraEffectEntry Entries[8] = {};
};

TEST_F(ActiveCameraEffectsTest, EffectsRunInAscendingIdOrder)
{
	core::array<IRyEffect*> effects;
	effects.push_back(nullptr); // emptied first
	ryGetActiveCameraEffects(effects);
	EXPECT_EQ(0u, effects.size());

	for (int id : { 50, 10, 30 })
		ryAddActiveCameraEffect(id);
	ryGetActiveCameraEffects(effects);
	ASSERT_EQ(3u, effects.size());
	EXPECT_EQ(effect(10), effects[0]);
	EXPECT_EQ(effect(30), effects[1]);
	EXPECT_EQ(effect(50), effects[2]);

	// Shown after a sort: sorted again on the next frame.
	ryAddActiveCameraEffect(20);
	ryGetActiveCameraEffects(effects);
	ASSERT_EQ(4u, effects.size());
	EXPECT_EQ(effect(20), effects[1]);

	ryRemoveActiveCameraEffect(30);
	const core::array<s32>& ids = ryGetActiveCameraEffectIds();
	ASSERT_EQ(3u, ids.size());
	EXPECT_EQ(10, ids[0]);
	EXPECT_EQ(20, ids[1]);
	EXPECT_EQ(50, ids[2]);
}

TEST_F(ActiveCameraEffectsTest, GoneEntriesArePassedOverAndUnknownIdsReported)
{
	ryAddActiveCameraEffect(40);
	ryAddActiveCameraEffect(70);
	Entries[6].Effect = nullptr;
	ASSERT_EQ(0, ryIdTableRemove(ryGetEngineContext()->cameraShaders, 40));
	core::array<IRyEffect*> effects;
	ryGetActiveCameraEffects(effects);
	EXPECT_EQ(0u, effects.size());

	testing::internal::CaptureStdout();
	ryRemoveActiveCameraEffect(60);
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_NE(std::string::npos, out.find("remove enabled FAILED to find ID=60 in enabled list")) << out;
	EXPECT_EQ(2u, ryGetActiveCameraEffectIds().size());

	// Without a registry (engine down) nothing is handed out.
	ryIdTableDestroy(ryGetEngineContext()->cameraShaders);
	ryGetEngineContext()->cameraShaders = nullptr;
	effects.push_back(nullptr);
	ryGetActiveCameraEffects(effects);
	EXPECT_EQ(0u, effects.size());
	ryGetEngineContext()->cameraShaders = ryIdTableCreate(4);
}

} // namespace
