// Light colours and surface channel names, checked without an engine.
#include "RyLightApi.h"
#include "RySurfaceApi.h"

#include <gtest/gtest.h>

// ARGB is read as alpha in the top byte, then red, green and blue, each divided by 255; for
// example, 0x80FF0000 gives red 1 and alpha 128/255.
TEST(LightValues, ShadowColourTakesAllFourBytes)
{
	const struct
	{
		irr::u32 argb;
		float expected[4];
	} rows[] = {
		{0x80FF0000, {1.f, 0.f, 0.f, 128.f / 255.f}},
		{0x00000000, {0.f, 0.f, 0.f, 0.f}},
		{0xFF102030, {16.f / 255.f, 32.f / 255.f, 48.f / 255.f, 1.f}},
	};
	for (const auto& row : rows)
	{
		// Each channel starts at -1, a value no byte can produce, so any channel the converter
		// leaves unwritten fails the comparison.
		float color[4] = {-1.f, -1.f, -1.f, -1.f};
		ryLightShadowColorFromArgb(row.argb, color);
		for (int c = 0; c < 4; ++c)
			EXPECT_FLOAT_EQ(row.expected[c], color[c]) << std::hex << row.argb << " channel " << c;
	}
}

TEST(LightValues, AmbientColourIgnoresTheTopByte)
{
	// Alpha is always 1, so the top byte 0x00, 0x7F or 0xFF must not change any channel.
	for (irr::u32 top : {0x00u, 0x7Fu, 0xFFu})
	{
		const irr::video::SColorf ambient = ryAmbientColorFromRgb((top << 24) | 0x102030);
		EXPECT_FLOAT_EQ(16.f / 255.f, ambient.r) << top;
		EXPECT_FLOAT_EQ(32.f / 255.f, ambient.g) << top;
		EXPECT_FLOAT_EQ(48.f / 255.f, ambient.b) << top;
		EXPECT_FLOAT_EQ(1.f, ambient.a) << top;
	}
}

TEST(SurfaceChannels, NamesAreExactAndCaseSensitive)
{
	// The rows that give -1 are near misses: another letter case, a trailing space, a shortened
	// name, empty and null. "Glow" (33) and "GlowValue" (25) differ, so a name must match in full.
	const struct
	{
		const char* name;
		irr::s32 index;
	} rows[] = {
		{"BaseColor", 0},
		{"Glow", 33},
		{"GlowValue", 25},
		{"ReflectionImage", 35},
		{"VertexNormal", 38},
		{"glow", -1},
		{"Glow ", -1},
		{"GlowValu", -1},
		{"", -1},
		{nullptr, -1},
	};
	for (const auto& row : rows)
		EXPECT_EQ(row.index, ryFindSurfaceChannel(row.name)) << (row.name ? row.name : "(null)");
}

TEST(SurfaceChannels, EveryChannelFindsItsOwnIndex)
{
	const char* const names[] = {"BaseColor", "Luminosity", "Diffuse", "Specularity", "Reflectivity",
		"Transparency", "Translucency", "IOR", "Bump", "Glossiness", "SpecialBuffer1", "SpecialBuffer2",
		"SpecialBuffer3", "SpecialBuffer4", "DiffuseSharpness", "BumpDropoff", "SmoothingAngle",
		"ReflectionSeamAngle", "RefractionSeamAngle", "ReflectionBlurring", "RefractionBlurring", "ColorFilter",
		"ColorHighlights", "AdditiveTransparency", "AlphaValue", "GlowValue", "LineColor", "LineSize",
		"AlphaOptions", "ReflectionOptions", "RefractionOptions", "Sidedness", "ExcludeFromVStack", "Glow",
		"RenderOutlines", "ReflectionImage", "RefractionImage", "VertexColoring", "VertexNormal"};
	// The loop below runs to 39, so this check keeps names[i] inside the array.
	ASSERT_EQ(39u, sizeof(names) / sizeof(names[0]));
	for (irr::s32 i = 0; i < 39; ++i)
		EXPECT_EQ(i, ryFindSurfaceChannel(names[i])) << names[i];
}
