// The loading bar's geometry, the loading image's place and the redraw limit of the progress
// calls, as plain functions.
#include "RyLoadingScreen.h"

#include <gtest/gtest.h>

using namespace irr;

namespace
{
core::recti rect(s32 x, s32 y, s32 w, s32 h)
{
	return core::recti(x, y, x + w, y + h);
}
} // namespace

TEST(LoadingBar, GeometryOn1280x720)
{
	const SRyLoadingBar bar = ryLoadingBarGeometry(1280, 720, -1, 50);
	EXPECT_EQ(rect(320, 324, 640, 72), bar.frame);
	EXPECT_EQ(rect(329, 333, 622, 54), bar.inside);
	EXPECT_EQ(604, bar.progressAreaWidth);
	EXPECT_EQ(rect(338, 342, 302, 36), bar.progress);

	EXPECT_EQ(0, ryLoadingBarGeometry(1280, 720, -1, 0).progress.getWidth());
	EXPECT_EQ(604, ryLoadingBarGeometry(1280, 720, -1, 100).progress.getWidth());
	EXPECT_EQ(6, ryLoadingBarGeometry(1280, 720, -1, 1).progress.getWidth()) << "604 / 100, truncated";
}

TEST(LoadingBar, BelowAnImage)
{
	// Shifted down by the bar's height and half the image's: 72 + 100.
	const SRyLoadingBar bar = ryLoadingBarGeometry(1280, 720, 200, 25);
	EXPECT_EQ(rect(320, 324 + 172, 640, 72), bar.frame);
	EXPECT_EQ(rect(338, 342 + 172, 151, 36), bar.progress);
	// An image of height 0 still counts as an image.
	EXPECT_EQ(324 + 72, ryLoadingBarGeometry(1280, 720, 0, 25).frame.UpperLeftCorner.Y);
}

TEST(LoadingBar, TinyScreensKeepEveryRectangleAtLeastOnePixel)
{
	const struct
	{
		s32 width, height;
		core::recti frame, inside, area;
	} cases[] = {
		// inset 1: each rectangle one smaller than the one around it
		{ 40, 40, rect(10, 18, 20, 4), rect(10, 18, 19, 3), rect(11, 19, 18, 2) },
		// the inset 2 is not below the inside's width 2: the progress area is 1 wide
		{ 8, 80, rect(2, 36, 4, 8), rect(3, 37, 2, 6), rect(3, 38, 1, 4) },
		// a bar of height 0: the inner rectangles are 1 high
		{ 4, 9, rect(1, 4, 2, 0), rect(1, 4, 2, 1), rect(1, 4, 2, 1) },
	};
	for (const auto& c : cases)
	{
		const SRyLoadingBar bar = ryLoadingBarGeometry(c.width, c.height, -1, 100);
		EXPECT_EQ(c.frame, bar.frame) << c.width << "x" << c.height;
		EXPECT_EQ(c.inside, bar.inside) << c.width << "x" << c.height;
		EXPECT_EQ(c.area, bar.progress) << c.width << "x" << c.height;
	}
}

TEST(LoadingBar, ImageCentredEvenWhenLargerThanTheScreen)
{
	EXPECT_EQ(core::position2di(540, 260), ryLoadingImagePosition(1280, 720, 200, 200));
	EXPECT_EQ(core::position2di(-360, -140), ryLoadingImagePosition(1280, 720, 2000, 1000));
	EXPECT_EQ(core::position2di(-1, 0), ryLoadingImagePosition(10, 10, 13, 11)) << "truncated toward zero";
}

TEST(LoadingThrottle, RedrawsOnlyAfterMoreThan20Ms)
{
	// Calls 10 ms apart from the clock's first answer, 0: every third call redraws.
	SRyLoadingThrottle throttle;
	std::string drawn;
	for (s32 now = 0; now <= 90; now += 10)
		drawn += throttle.take(now) ? 'x' : '.';
	EXPECT_EQ("x..x..x..x", drawn);

	SRyLoadingThrottle other;
	EXPECT_TRUE(other.take(500));
	EXPECT_FALSE(other.take(520)) << "20 ms is not more than 20 ms";
	EXPECT_TRUE(other.take(521));
	EXPECT_FALSE(other.take(530));
}
