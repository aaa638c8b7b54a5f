// The window's cursor control under SDL's dummy video driver: a window without a display.
#include "CRdCursorControl.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace irr;

namespace
{
class CursorControlTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		setenv("SDL_VIDEODRIVER", "dummy", 1);
		ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_VIDEO)) << SDL_GetError();
		window = SDL_CreateWindow("cursor", 0, 0, 200, 100, 0);
		ASSERT_NE(nullptr, window) << SDL_GetError();
		cursor = createRdCursorControl(window);
	}
	void TearDown() override
	{
		if (cursor)
			cursor->drop();
		if (window)
			SDL_DestroyWindow(window);
		SDL_QuitSubSystem(SDL_INIT_VIDEO);
	}

	SDL_Window* window = nullptr;
	gui::ICursorControl* cursor = nullptr;
};
} // namespace

TEST_F(CursorControlTest, PositionsFollowTheCurrentWindowSize)
{
	cursor->setPosition(50, 30);
	EXPECT_EQ(core::position2d<s32>(50, 30), cursor->getPosition());
	const core::position2d<f32> relative = cursor->getRelativePosition();
	EXPECT_FLOAT_EQ(0.25f, relative.X);
	EXPECT_FLOAT_EQ(0.3f, relative.Y);

	// Fractions round to the nearest pixel.
	cursor->setPosition(0.5f, 0.255f);
	EXPECT_EQ(core::position2d<s32>(100, 26), cursor->getPosition());

	// After a resize the fractions use the new size, not the size at creation.
	SDL_SetWindowSize(window, 400, 50);
	cursor->setPosition(core::position2d<f32>(0.5f, 0.5f));
	EXPECT_EQ(core::position2d<s32>(200, 25), cursor->getPosition());
	EXPECT_FLOAT_EQ(0.5f, cursor->getRelativePosition().X);
	EXPECT_FLOAT_EQ(0.5f, cursor->getRelativePosition().Y);
}

TEST_F(CursorControlTest, ReferenceRectGrowsToEvenExtentAndRejectsInvertedOnes)
{
	core::rect<s32> odd(10, 20, 109, 60); // 99 wide, 40 high
	cursor->setReferenceRect(&odd);
	cursor->setPosition(0.5f, 0.5f);
	// The width grew to 100, the height stays 40: the centre is (50, 20) inside the rectangle.
	EXPECT_EQ(core::position2d<s32>(50, 20), cursor->getPosition());
	EXPECT_FLOAT_EQ(0.5f, cursor->getRelativePosition().X);
	EXPECT_FLOAT_EQ(0.5f, cursor->getRelativePosition().Y);

	core::rect<s32> inverted(50, 50, 10, 60);
	cursor->setReferenceRect(&inverted);
	cursor->setPosition(1.f, 1.f);
	EXPECT_EQ(core::position2d<s32>(100, 40), cursor->getPosition());

	cursor->setReferenceRect(nullptr);
	cursor->setPosition(0.75f, 0.75f);
	EXPECT_EQ(core::position2d<s32>(150, 75), cursor->getPosition());
}

TEST_F(CursorControlTest, VisibilityAndIcons)
{
	EXPECT_TRUE(cursor->isVisible());
	cursor->setVisible(false);
	EXPECT_FALSE(cursor->isVisible());
	EXPECT_EQ(SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));
	cursor->setVisible(true);
	EXPECT_TRUE(cursor->isVisible());
	EXPECT_EQ(SDL_ENABLE, SDL_ShowCursor(SDL_QUERY));

	EXPECT_EQ(gui::ECI_NORMAL, cursor->getActiveIcon());
	cursor->setActiveIcon(gui::ECI_SIZEWE);
	EXPECT_EQ(gui::ECI_SIZEWE, cursor->getActiveIcon());
	cursor->setActiveIcon(gui::ECI_COUNT);
	EXPECT_EQ(gui::ECI_SIZEWE, cursor->getActiveIcon());
	EXPECT_EQ(core::dimension2di(32, 32), cursor->getSupportedIconSize());
}
