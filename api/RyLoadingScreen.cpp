/*
 * Draws whole loading frames outside the normal frame cycle. With the loading shader, it renders
 * one full-screen quad and passes the screen size and progress through a constant callback.
 * Without it, it draws the loading image centred with a three-rectangle bar beneath. The image and
 * shader are made lazily and kept in file-scope state. The image has to be loaded before the
 * shader, because making the shader binds the current image to the quad's texture slot 0. Begin,
 * progress and end drive one load, and the two progress calls share one throttle.
 */
#include "RyLoadingScreen.h"
#include "FxDrawScreenQuad.h"
#include "RyEngineContext.h"
#include "RyFile.h"
#include "RyFileSystem.h"
#include "RyTimer.h"

#include <IGPUProgrammingServices.h>
#include <IGUIFont.h>
#include <IMaterialRendererServices.h>
#include <IShaderConstantSetCallBack.h>
#include <IVideoDriver.h>

#include <cstdio>

using namespace irr;

namespace
{
// Every frame clears colour and depth to opaque black before anything is drawn.
const u32 LoadingClearFlags = video::ECBF_COLOR | video::ECBF_DEPTH;
const video::SColor LoadingBackground(0xFF000000);

// Hands the shader its two constants by name, in both stages, so an author's vertex stage may
// read them too.
class ryLoadShaderCallBack : public video::IShaderConstantSetCallBack
{
public:
	// Reads the fields that ryDrawLoadingScreen stores just before rendering the quad, so the
	// values always belong to the frame being drawn.
	void OnSetConstants(video::IMaterialRendererServices* services, s32 userData) override
	{
		services->setVertexShaderConstant("resolution", resolution, 2);
		services->setVertexShaderConstant("progress", &progress, 1);
		services->setPixelShaderConstant("resolution", resolution, 2);
		services->setPixelShaderConstant("progress", &progress, 1);
	}
	void OnSetMaterial(const video::SMaterial& material) override {}

	// Resolution is in pixels; progress is percent / 100, so the closing frames pass values from
	// 1.0 up to 1.29.
	f32 resolution[2] = { 0.f, 0.f };
	f32 progress = 0.f;
};

// The callback and the quad live for the process; the rest belongs to the running driver.
ryLoadShaderCallBack* CallBack = nullptr;
//! The loading screen's own quad: its material is the loading shader's, not the 2D pass's.
FxDrawScreenQuad* Quad = nullptr;
//! Not grabbed: the texture stays with the driver.
video::ITexture* LoadingImage = nullptr;
//! 0 not made yet, -1 making it failed, else the material type.
s32 LoadingShader = 0;
// Shared by ryLoadingScreenProgress and ryLoadSceneProgress, so a redraw by either one holds back
// the other for 20 ms.
SRyLoadingThrottle Throttle;
// Lets the scene viewer load the image and shader only on its first drawn archive frame.
bool ViewerPrepared = false;

video::IVideoDriver* driver()
{
	return ryGetEngineContext()->driver;
}

// Only a positive material type counts, so both "not tried" (0) and "failed" (-1) fall back to the
// image and bar.
bool shaderMade()
{
	return LoadingShader > 0;
}
} // namespace

SRyLoadingBar ryLoadingBarGeometry(s32 width, s32 height, s32 imageHeight, s32 percent)
{
	// Worked example for 800x600 with no image: h0 60, k 15, v 0, w0 400, so the frame is
	// (200,270)-(600,330). The inside is 385x45 at (207,277) and the progress area is 370x30 at
	// (215,285). At 50 percent the blue part ends at x 400.
	const s32 h0 = height / 10;
	const s32 k = height / 40;
	// With an image, the bar moves down by h0 plus half the image height, putting it below the
	// centred image; a 200-pixel image moves it 160 pixels on a 600-pixel screen.
	const s32 v = imageHeight >= 0 ? h0 + imageHeight / 2 : 0;

	const s32 w0 = width * 20 / 40;
	// Each inner size shrinks by k from the one outside it, but never below 1 pixel on very small
	// screens.
	const s32 w1 = k < w0 ? w0 - k : 1;
	const s32 h1 = k < h0 ? h0 - k : 1;
	const s32 w2 = k < w1 ? w1 - k : 1;
	const s32 h2 = k < h1 ? h1 - k : 1;

	auto centred = [&](s32 w, s32 h) {
		const s32 left = (width - w) / 2;
		const s32 top = v + (height - h) / 2;
		return core::recti(left, top, left + w, top + h);
	};
	SRyLoadingBar bar;
	bar.frame = centred(w0, h0);
	bar.inside = centred(w1, h1);
	const core::recti area = centred(w2, h2);
	bar.progress = core::recti(area.UpperLeftCorner.X, area.UpperLeftCorner.Y,
		area.UpperLeftCorner.X + percent * w2 / 100, area.LowerRightCorner.Y);
	bar.progressAreaWidth = w2;
	return bar;
}

core::position2di ryLoadingImagePosition(s32 width, s32 height, s32 imageWidth, s32 imageHeight)
{
	return core::position2di((width - imageWidth) / 2, (height - imageHeight) / 2);
}

bool SRyLoadingThrottle::take(s32 now)
{
	// The first call always draws. After that, with the last draw at 100, a call at 120 is refused
	// and one at 121 draws.
	if (drawnOnce && now - lastTime <= 20)
		return false;
	drawnOnce = true;
	lastTime = now;
	return true;
}

void ryLoadLoadingImage()
{
	video::IVideoDriver* d = driver();
	// Returns early when an image is already held, when there is no driver, or when the file is
	// absent, so repeated calls are harmless.
	if (LoadingImage || !d || !ryFileExist("loading.png"))
		return;
	// The name as the file layer found it (letter case, separators), which the driver's loader
	// opens through the same file system.
	const char* name = rfile_path_resolve("loading.png");
	LoadingImage = d->getTexture(name ? name : "loading.png");
}

int ryLoadLoadingShader()
{
	// A shader made earlier gives 0 and a failed attempt gives -1 again, without compiling a
	// second time.
	if (LoadingShader != 0)
		return shaderMade() ? 0 : -1;
	video::IVideoDriver* d = driver();
	video::IGPUProgrammingServices* gpu = d ? d->getGPUProgrammingServices() : nullptr;
	if (!gpu)
		return -1;
	if (!CallBack)
		CallBack = new ryLoadShaderCallBack();
	if (!Quad)
		Quad = new FxDrawScreenQuad();

	s32 type = -1;
	if (ryFileExist("loading.hlsl"))
	{
		const char* found = rfile_path_resolve("loading.hlsl");
		const io::path name = found ? found : "loading.hlsl";
		// One file supplies both stages; the geometry stage gets an empty file name, so none is
		// compiled.
		type = gpu->addHighLevelShaderMaterialFromFiles(name, "vs_main", video::EVST_VS_3_0, name, "ps_main",
			video::EPST_PS_3_0, "", "main", video::EGST_GS_4_0, scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 0,
			CallBack, video::EMT_SOLID, 0, video::EGSL_DEFAULT);
	}
	else
	{
		type = gpu->addHighLevelShaderMaterial(RyBuiltInLoadingShader, "vs_main", video::EVST_VS_3_0,
			RyBuiltInLoadingShader, "ps_main", video::EPST_PS_3_0, nullptr, "main", video::EGST_GS_4_0,
			scene::EPT_TRIANGLES, scene::EPT_TRIANGLE_STRIP, 0, CallBack, video::EMT_SOLID, 0, video::EGSL_DEFAULT);
	}
	// The engine's driver answers 0 (a built-in type) when the compiled code could not become
	// shaders: that is a failure too.
	LoadingShader = type > 0 ? type : -1;
	if (!shaderMade())
		return -1;
	video::SMaterial& material = Quad->getMaterial();
	material.MaterialType = video::E_MATERIAL_TYPE(LoadingShader);
	// Binds whatever image is loaded at this moment. An image loaded later never reaches the quad.
	material.setTexture(0, LoadingImage);
	return 0;
}

namespace
{
void drawBar(video::IVideoDriver* d, int percent, s32 imageHeight)
{
	const core::dimension2du screen = d->getScreenSize();
	const SRyLoadingBar bar = ryLoadingBarGeometry(s32(screen.Width), s32(screen.Height), imageHeight, percent);
	d->draw2DRectangle(video::SColor(0xFFFFFFFF), bar.frame, nullptr);
	d->draw2DRectangle(video::SColor(0xFF000000), bar.inside, nullptr);
	// At 0 percent the progress rectangle has no width and is skipped.
	if (bar.progress.getWidth() > 0)
		d->draw2DRectangle(video::SColor(0xFF4488FF), bar.progress, nullptr);
}
} // namespace

void ryDrawLoadingBar(int percent)
{
	if (video::IVideoDriver* d = driver())
		drawBar(d, percent, LoadingImage ? s32(LoadingImage->getOriginalSize().Height) : -1);
}

void ryDrawLoadingScreen(int percent)
{
	video::IVideoDriver* d = driver();
	// When the frame cannot begin, nothing is drawn and no endScene follows.
	if (!d || !d->beginScene(LoadingClearFlags, LoadingBackground, 1.f, 0))
		return;
	const core::dimension2du screen = d->getScreenSize();
	if (shaderMade())
	{
		CallBack->resolution[0] = f32(screen.Width);
		CallBack->resolution[1] = f32(screen.Height);
		CallBack->progress = f32(percent) / 100.f;
		Quad->render(d);
	}
	else
	{
		if (LoadingImage)
		{
			const core::dimension2du size = LoadingImage->getOriginalSize();
			const core::position2di at =
				ryLoadingImagePosition(s32(screen.Width), s32(screen.Height), s32(size.Width), s32(size.Height));
			d->draw2DImage(LoadingImage, at, core::recti(0, 0, s32(size.Width), s32(size.Height)), nullptr,
				video::SColor(0xFFFFFFFF), false);
		}
		ryDrawLoadingBar(percent);
	}
	d->endScene();
}

int ryLoadingScreenBegin()
{
	ryLoadLoadingImage();
	ryLoadLoadingShader();
	ryDrawLoadingScreen(0);
	return 0;
}

int ryLoadingScreenProgress(int percent)
{
	if (Throttle.take(ryTimer()))
		ryDrawLoadingScreen(percent);
	return 0;
}

int ryLoadingScreenEnd()
{
	if (shaderMade())
	{
		// Thirty frames with progress 1.00 to 1.29; the built-in shader fades to black over 1.0 to
		// 1.2. These frames bypass the throttle.
		for (int percent = 100; percent < 130; ++percent)
			ryDrawLoadingScreen(percent);
	}
	else
	{
		ryDrawLoadingScreen(100);
	}
	// Only the image pointer is dropped; the shader and the quad's material stay for a later
	// loading screen.
	LoadingImage = nullptr;
	return 0;
}

int ryLoadSceneProgress(int percent)
{
	if (!Throttle.take(ryTimer()))
		return 0;
	// With an archive mounted, the full loading screen is drawn. Its image and shader are prepared
	// once, on the first frame that gets past the throttle.
	if (ryIsFilesystemArchive())
	{
		if (!ViewerPrepared)
		{
			ryLoadLoadingImage();
			ryLoadLoadingShader();
			ViewerPrepared = true;
		}
		ryDrawLoadingScreen(percent);
		return 0;
	}
	video::IVideoDriver* d = driver();
	if (!d || !d->beginScene(LoadingClearFlags, LoadingBackground, 1.f, 0))
		return 0;
	// The bar alone: the viewer shows no image here.
	if (percent != 0)
		drawBar(d, percent, -1);
	if (gui::IGUIFont* font = ryGetEngineContext()->font)
	{
		char text[32];
		// For 42 this gives "42%" followed by a newline.
		std::snprintf(text, sizeof(text), "%d%%\n", percent);
		font->draw(core::stringw(text), core::recti(10, 10, 512, 60), video::SColor(0xFFFFFFFF), false, false,
			nullptr);
	}
	d->endScene();
	return 0;
}

void ryLoadingScreenForgetDriver()
{
	LoadingImage = nullptr;
	LoadingShader = 0;
	ViewerPrepared = false;
	// A fresh throttle lets the first frame on the next driver draw at once.
	Throttle = SRyLoadingThrottle();
	if (Quad)
	{
		video::SMaterial& material = Quad->getMaterial();
		// The quad outlives the driver, so its material loses the shader type and the texture that
		// both belonged to the old driver.
		material.MaterialType = video::EMT_SOLID;
		material.setTexture(0, nullptr);
	}
}
