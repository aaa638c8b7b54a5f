/*
 * Sends the current render-target size or the screen size, either raw or as reciprocal pixel
 * sizes, to two-float shader constants. getBindFunction looks the semantic up in one of two
 * tables, chosen by whether the constant has an index, and stores the row's divisor and fraction
 * in the bind data. The chosen setter reads a size from the driver and turns it into values
 * through sizeValue. The driver is fetched once at construction, and every setter does nothing
 * without it.
 */
#include "CRyEffectBindScreen.h"
#include "RyEffectBindSend.h"

#include <IVideoDriver.h>
#include <IrrlichtDevice.h>

#include <cstring>

using namespace irr;

namespace
{
struct SScreenRow
{
	const c8* Semantic;
	RyEffectBindFunction Setter;
	// Divisor 0 means the raw size; otherwise divisor and fraction shape the reciprocal in
	// sizeValue.
	u32 Divisor;
	u32 Fraction;
};

// Both tables hold the same rows in the same order; only "TargetSize" and "PixelSize" honour a
// constant index, every other row is set by name either way.
const SScreenRow ByNameRows[] = {
	{ "TargetSize", ryBindFunction(&CRyEffectBindScreen::setTargetByName), 0, 0 },
	{ "PixelSize", ryBindFunction(&CRyEffectBindScreen::setTargetByName), 1, 1 },
	{ "HalfPixelSize", ryBindFunction(&CRyEffectBindScreen::setTargetByName), 2, 1 },
	{ "ScreenSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 0, 0 },
	{ "ScreenPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 1, 1 },
	{ "ScreenHalfPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 2, 1 },
	{ "HalfScreenPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 1, 2 },
	{ "HalfScreenHalfPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 2, 2 },
	{ "QuarterScreenPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 1, 4 },
	{ "QuarterScreenHalfPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 2, 4 },
};

const SScreenRow ByRegisterRows[] = {
	{ "TargetSize", ryBindFunction(&CRyEffectBindScreen::setTargetByRegister), 0, 0 },
	{ "PixelSize", ryBindFunction(&CRyEffectBindScreen::setTargetByRegister), 1, 1 },
	{ "HalfPixelSize", ryBindFunction(&CRyEffectBindScreen::setTargetByName), 2, 1 },
	{ "ScreenSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 0, 0 },
	{ "ScreenPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 1, 1 },
	{ "ScreenHalfPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 2, 1 },
	{ "HalfScreenPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 1, 2 },
	{ "HalfScreenHalfPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 2, 2 },
	{ "QuarterScreenPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 1, 4 },
	{ "QuarterScreenHalfPixelSize", ryBindFunction(&CRyEffectBindScreen::setScreenByName), 2, 4 },
};

//! (W, H) for divisor 0, else ((1 / divisor) / (W / fraction), (1 / divisor) / (H / fraction)).
void sizeValue(const core::dimension2du& size, const u8* bindData, f32 out[2])
{
	u32 divisor;
	u32 fraction;
	std::memcpy(&divisor, bindData, 4);
	std::memcpy(&fraction, bindData + 4, 4);
	const f32 width = f32(size.Width);
	const f32 height = f32(size.Height);
	// At 1920 wide, PixelSize (1, 1) gives 1/1920 and HalfPixelSize (2, 1) gives 1/3840.
	// HalfScreenPixelSize (1, 2) gives 2/1920 = 1/960.
	if (divisor == 0)
	{
		out[0] = width;
		out[1] = height;
		return;
	}
	const f32 scale = 1.0f / f32(divisor);
	// With a nonzero divisor, a zero width or height divides by zero in float and yields infinity.
	out[0] = scale / (width / f32(fraction));
	out[1] = scale / (height / f32(fraction));
}
}

CRyEffectBindScreen::CRyEffectBindScreen(IrrlichtDevice* device) :
	Device(device), Driver(device ? device->getVideoDriver() : nullptr)
{
}

bool CRyEffectBindScreen::onSetMaterial(const video::SMaterial&, const SRyNodeExtMaterial*, s32)
{
	return true;
}

RyEffectBindFunction CRyEffectBindScreen::getBindFunction(const SRyFxConstBind& constant, u8* bindData)
{
	if (!ryHasSemantic(constant))
		return nullptr;
	// ConstantIndex -1 selects the by-name table, and any other index selects the register table.
	const SScreenRow* rows = constant.ConstantIndex == -1 ? ByNameRows : ByRegisterRows;
	// The bound comes from ByNameRows and serves both tables, which holds only while they have the
	// same number of rows.
	for (u32 i = 0; i < sizeof(ByNameRows) / sizeof(ByNameRows[0]); ++i)
	{
		if (std::strcmp(rows[i].Semantic, constant.Semantic))
			continue;
		// Bytes 0-3 take the divisor and bytes 4-7 the fraction; sizeValue reads them back.
		std::memcpy(bindData, &rows[i].Divisor, 4);
		std::memcpy(bindData + 4, &rows[i].Fraction, 4);
		return rows[i].Setter;
	}
	return nullptr;
}

void CRyEffectBindScreen::setTargetByName(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	if (!Driver)
		return;
	f32 value[2];
	// Reads the render-target size current at call time, so the value follows whichever target is
	// bound.
	sizeValue(Driver->getCurrentRenderTargetSize(), bindData, value);
	rySendByName(services, constant, constant.Name, value, 2);
}

void CRyEffectBindScreen::setTargetByRegister(video::IMaterialRendererServices* services,
	const SRyFxConstBind& constant, const u8* bindData)
{
	if (!Driver)
		return;
	f32 value[2];
	sizeValue(Driver->getCurrentRenderTargetSize(), bindData, value);
	// Sends the same value as setTargetByName, but by the constant's register index instead of its
	// name.
	rySendByRegister(services, constant, value, 2);
}

void CRyEffectBindScreen::setScreenByName(video::IMaterialRendererServices* services, const SRyFxConstBind& constant,
	const u8* bindData)
{
	if (!Driver)
		return;
	f32 value[2];
	// Reads the driver's screen size, not the bound target's size.
	sizeValue(Driver->getScreenSize(), bindData, value);
	rySendByName(services, constant, constant.Name, value, 2);
}
