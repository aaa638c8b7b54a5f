// What the FX emitter API writes to a particle surface: colour, blend mode and the two gradients,
// checked on a surface settings record without an engine.
#include "IRySurfaceLightwaveHV.h"
#include "RyFxEmitterApi.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
//! Records of (parameter, r, g, b, a) with parameter 10 * (i + 1) and colour channels i + c/10.
std::vector<float> gradientKeys(int count)
{
	std::vector<float> keys;
	for (int i = 0; i < count; ++i)
	{
		keys.push_back(10.f * float(i + 1));
		for (int c = 0; c < 4; ++c)
			keys.push_back(float(i) + float(c) / 10.f);
	}
	return keys;
}

//! A settings record whose keys hold a value no writer produces, to see what was written.
SRyLightwaveHVSettings markedSettings()
{
	SRyLightwaveHVSettings settings;
	settings.ColorNumKeys = 77;
	settings.SizeNumKeys = 77;
	for (irr::u32 k = 0; k < RY_HV_MAX_KEYS; ++k)
	{
		settings.ColorKeyParams[k] = -1.f;
		settings.SizeKeyParams[k] = -1.f;
		settings.SizeKeyValues[k] = -1.f;
		for (int c = 0; c < 4; ++c)
			settings.ColorKeyValues[k][c] = -1.f;
	}
	return settings;
}
} // namespace

TEST(FxEmitterValues, ColourFromRgbIgnoresTheTopByte)
{
	const struct
	{
		irr::u32 rgb;
		float expected[4];
	} rows[] = {
		{0xFF8000, {1.f, 128.f / 255.f, 0.f, 1.f}},
		{0x000000, {0.f, 0.f, 0.f, 1.f}},
		{0xAB102030, {16.f / 255.f, 32.f / 255.f, 48.f / 255.f, 1.f}},
		{0xFFFFFFFF, {1.f, 1.f, 1.f, 1.f}},
	};
	for (const auto& row : rows)
	{
		float color[4] = {-1.f, -1.f, -1.f, -1.f};
		ryFxEmitterColorFromRgb(row.rgb, color);
		for (int c = 0; c < 4; ++c)
			EXPECT_FLOAT_EQ(row.expected[c], color[c]) << std::hex << row.rgb << " channel " << c;
	}
	float color[4];
	ryFxEmitterColorFromRgb(0xFF8000, color);
	EXPECT_NEAR(0.50196f, color[1], 1e-5f);
}

TEST(FxEmitterValues, BlendModes)
{
	const struct
	{
		irr::s32 mode;
		irr::s32 blend;
		bool sort;
	} rows[] = {
		{1, 0, true},    // alpha blending needs back to front
		{2, 1, false},   // additive
		{3, 2, false},   // subtractive
		{0, 1, false},   // anything else adds
		{-7, 1, false},
		{4, 1, false},
	};
	for (const auto& row : rows)
	{
		irr::s32 blend = -99;
		bool sort = !row.sort;
		ryFxEmitterBlendFromMode(row.mode, blend, sort);
		EXPECT_EQ(row.blend, blend) << "mode " << row.mode;
		EXPECT_EQ(row.sort, sort) << "mode " << row.mode;
	}
}

TEST(FxEmitterValues, ColourGradientKeepsEightKeysAndCloses)
{
	const std::vector<float> keys = gradientKeys(10);
	SRyLightwaveHVSettings settings = markedSettings();
	ryFxEmitterWriteColorGradient(settings, 10, keys.data());
	ASSERT_EQ(8, settings.ColorNumKeys);
	for (int k = 0; k < 8; ++k)
	{
		EXPECT_FLOAT_EQ(10.f * float(k + 1), settings.ColorKeyParams[k]);
		for (int c = 0; c < 4; ++c)
			EXPECT_FLOAT_EQ(float(k) + float(c) / 10.f, settings.ColorKeyValues[k][c]);
	}
	// The ninth record closes the gradient at the eighth key's parameter + 100, same colour.
	EXPECT_FLOAT_EQ(80.f + 100.f, settings.ColorKeyParams[8]);
	for (int c = 0; c < 4; ++c)
		EXPECT_FLOAT_EQ(settings.ColorKeyValues[7][c], settings.ColorKeyValues[8][c]);
	// The colour writer leaves the size gradient alone.
	EXPECT_EQ(77, settings.SizeNumKeys);
}

TEST(FxEmitterValues, GradientOfFewKeysClosesAfterTheLast)
{
	const std::vector<float> keys = gradientKeys(3);
	SRyLightwaveHVSettings settings = markedSettings();
	ryFxEmitterWriteColorGradient(settings, 3, keys.data());
	ryFxEmitterWriteSizeGradient(settings, 3, keys.data());
	EXPECT_EQ(3, settings.ColorNumKeys);
	EXPECT_EQ(3, settings.SizeNumKeys);
	EXPECT_FLOAT_EQ(130.f, settings.ColorKeyParams[3]);
	EXPECT_FLOAT_EQ(130.f, settings.SizeKeyParams[3]);
	// The size gradient reads the first value of each record.
	EXPECT_FLOAT_EQ(0.f, settings.SizeKeyValues[0]);
	EXPECT_FLOAT_EQ(2.f, settings.SizeKeyValues[2]);
	EXPECT_FLOAT_EQ(2.f, settings.SizeKeyValues[3]);
	// Past the closing key nothing was written.
	EXPECT_FLOAT_EQ(-1.f, settings.ColorKeyParams[4]);
	EXPECT_FLOAT_EQ(-1.f, settings.SizeKeyParams[4]);
}

TEST(FxEmitterValues, EmptyOrNegativeGradientSetsNoKeyAndNoClosingKey)
{
	const std::vector<float> keys = gradientKeys(2);
	for (int count : {0, -3})
	{
		SRyLightwaveHVSettings settings = markedSettings();
		// A negative count must not make the writer read or write before the first record.
		ryFxEmitterWriteColorGradient(settings, count, keys.data() + 5);
		ryFxEmitterWriteSizeGradient(settings, count, keys.data() + 5);
		EXPECT_EQ(0, settings.ColorNumKeys) << count;
		EXPECT_EQ(0, settings.SizeNumKeys) << count;
		for (irr::u32 k = 0; k < RY_HV_MAX_KEYS; ++k)
		{
			EXPECT_FLOAT_EQ(-1.f, settings.ColorKeyParams[k]) << count << " key " << k;
			EXPECT_FLOAT_EQ(-1.f, settings.SizeKeyParams[k]) << count << " key " << k;
			EXPECT_FLOAT_EQ(-1.f, settings.SizeKeyValues[k]) << count << " key " << k;
		}
	}
	SRyLightwaveHVSettings settings = markedSettings();
	ryFxEmitterWriteColorGradient(settings, 4, nullptr);
	EXPECT_EQ(0, settings.ColorNumKeys);
}
