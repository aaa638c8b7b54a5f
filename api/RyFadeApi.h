// The screen fader: at most one engine-library in-out fader at a time, held by the engine
// context and drawn by the GUI every frame. A finished fade-out keeps covering the screen until
// the next fade or ryStopFade.
#ifndef RY_FADE_API_H_INCLUDED
#define RY_FADE_API_H_INCLUDED

#include <irrTypes.h>

namespace irr { namespace gui { class IGUIInOutFader; } }

//! Replace any fader with a new one fading from the colour (0xAARRGGBB) to the scene, or from
//! the scene to the colour, over the time. Nothing without a GUI.
void ryFadeIn(irr::u32 milliseconds, irr::u32 colour);
void ryFadeOut(irr::u32 milliseconds, irr::u32 colour);
//! Removes the fader when there is one.
void ryStopFade();
//! The current fader, or null.
irr::gui::IGUIInOutFader* ryGetFader();

#endif
