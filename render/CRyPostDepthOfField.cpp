/*
 * Depth of field in three passes. A circle-of-confusion pass writes spare from source and depth,
 * then two blur passes write spare into source and source into destination. renderArtist and
 * renderPhysical differ only in the circle pass and in radiusScale, which is 1 for the physical
 * one.
 */
#include "CRyPostDepthOfField.h"

#include "IRyEffect.h"

using namespace irr;

bool CRyPostDepthOfField::load(IRyEffectManager* effects, const io::path& artistFile, const io::path& physicalFile,
	const io::path& blurFile)
{
	// Loading stops at the first failure; effects loaded before it stay loaded.
	return Artist.load(effects, artistFile, nullptr) && Physical.load(effects, physicalFile, nullptr) &&
		Blur.load(effects, blurFile, nullptr);
}

void CRyPostDepthOfField::renderArtist(video::IVideoDriver* driver, video::ITexture* destination,
	video::ITexture* source, video::ITexture* depth, video::ITexture* spare, f32 radiusScale)
{
	render(Artist, driver, destination, source, depth, spare, radiusScale);
}

void CRyPostDepthOfField::renderPhysical(video::IVideoDriver* driver, video::ITexture* destination,
	video::ITexture* source, video::ITexture* depth, video::ITexture* spare)
{
	render(Physical, driver, destination, source, depth, spare, 1.f);
}

void CRyPostDepthOfField::render(CRyPostEffect& circle, video::IVideoDriver* driver, video::ITexture* destination,
	video::ITexture* source, video::ITexture* depth, video::ITexture* spare, f32 radiusScale)
{
	circle.renderTo(driver, spare, source, depth);
	IRyEffect* blur = Blur.getEffect();
	// Without a blur effect the circle result stays in spare and destination is not written.
	if (!blur)
		return;
	blur->setParameterFloatByName("angle", 0.f);
	blur->setParameterFloatByName("radiusScale", radiusScale);
	Blur.renderTo(driver, source, spare, depth);
	// 1.0471976 radians is the second direction, 60 degrees from the first.
	blur->setParameterFloatByName("angle", 1.0471976f);
	blur->setParameterFloatByName("radiusScale", radiusScale);
	Blur.renderTo(driver, destination, source, depth);
}
