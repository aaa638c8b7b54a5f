// The loading screen the demo player and packed scenes show while they load: the author's
// "loading.hlsl", or "loading.png" above a three-rectangle bar, or the built-in cross. Each
// call draws and presents a whole frame itself, outside the normal frame cycle.
#ifndef RY_LOADING_SCREEN_H_INCLUDED
#define RY_LOADING_SCREEN_H_INCLUDED

#include <rect.h>

//! The bar's three rectangles on a screen, each filled in turn over the one before.
struct SRyLoadingBar
{
	irr::core::recti frame;    //!< white
	irr::core::recti inside;   //!< black
	irr::core::recti progress; //!< blue: the progress area's left part, as wide as the percent asks
	irr::s32 progressAreaWidth; //!< the width at 100 percent
};

//! The bar for a screen of width x height, below an image of that height (-1 for no image),
//! at a percent; integer arithmetic as the bar was designed (truncating toward zero).
SRyLoadingBar ryLoadingBarGeometry(irr::s32 width, irr::s32 height, irr::s32 imageHeight, irr::s32 percent);

//! Where the loading image's top left goes: centred, negative when it is larger than the screen.
irr::core::position2di ryLoadingImagePosition(irr::s32 width, irr::s32 height, irr::s32 imageWidth,
	irr::s32 imageHeight);

//! The redraw limit of the progress calls: a redraw needs more than 20 ms since the last one.
//! An explicit flag marks the first, since the clock's first answer is 0.
struct SRyLoadingThrottle
{
	bool drawnOnce = false;
	irr::s32 lastTime = 0;

	//! True (and the time kept) when a call at now redraws.
	bool take(irr::s32 now);
};

int ryLoadingScreenBegin();
//! Redraws at the percent unless the last redraw is at most 20 ms old.
int ryLoadingScreenProgress(int percent);
//! The closing frames (30 from 100 to 129 percent with a shader, else one at 100), then the
//! loading image is forgotten.
int ryLoadingScreenEnd();
//! The scene viewer's progress: with an archive mounted the loading screen, otherwise the
//! percent as text (and the bar once it is above 0) on black. Throttled as the progress call.
int ryLoadSceneProgress(int percent);
//! Loads "loading.png" when there is no loading image yet and the file opens.
void ryLoadLoadingImage();
//! Makes the loading shader once ("loading.hlsl", else the built-in one): 0, or -1 when it
//! cannot be made (also on later calls; the bar is drawn instead).
int ryLoadLoadingShader();
void ryDrawLoadingScreen(int percent);
void ryDrawLoadingBar(int percent);

//! Forgets everything that belongs to the video driver (shader material, image, the quad's
//! material); the engine's stop calls it before the driver goes, so the next engine makes them
//! anew on its own driver.
void ryLoadingScreenForgetDriver();

//! The built-in shader's text: vertex entry "vs_main", pixel entry "ps_main", constants
//! "resolution" (float2) and "progress" (float).
extern const char* const RyBuiltInLoadingShader;

#endif
