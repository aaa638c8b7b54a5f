// Engine start and stop as the run modes and the script commands "Setup", "Term" and "IsSetup"
// ask for them, from a setup record.
#ifndef RY_SETUP_H_INCLUDED
#define RY_SETUP_H_INCLUDED

#include <irrTypes.h>

//! What the setup file or the launcher gives; -1 in an integer field means "not given". A
//! default-built record has every integer -1, no base folder and equal camera planes (the
//! camera's default range).
struct SRySetupParams
{
	//! The engine data folder; null keeps the current one.
	const char* baseFolder = nullptr;
	irr::f32 cameraNear = 0.f;
	irr::f32 cameraFar = 0.f;
	//! -1 gives 640 and 480.
	irr::s32 width = -1;
	irr::s32 height = -1;
	//! -1 gives 32.
	irr::s32 bitsPerPixel = -1;
	//! 0 is full screen; any other value, -1 included, windowed.
	irr::s32 windowed = -1;
	//! The window position, handed on as given (-1 centres).
	irr::s32 windowX = -1;
	irr::s32 windowY = -1;
	//! Nonzero, -1 included, is on.
	irr::s32 vsync = -1;
	//! Read from the setup file; start-up does not use it.
	irr::s32 fps = -1;
	//! Nonzero, -1 included, is on.
	irr::s32 antialias = -1;
	//! Nonzero, -1 included, is on.
	irr::s32 lightPrePass = -1;
	//! A value other than 0 and -1 hides the mouse cursor.
	irr::s32 hideMouse = -1;
	//! Read from the setup file; start-up does not use it.
	irr::s32 shaders = -1;
	//! -1 gives 0.
	irr::s32 stereo = -1;
	irr::s32 last = -1;
};

//! Starts the engine, stopping a running one first: 0, or -1 with the pending last error (code
//! -1) and nothing left running.
int rySetup(const SRySetupParams* params);
//! Stops the engine when it runs. Always 0.
int ryTerm();
//! 1 between a successful rySetup and the next ryTerm.
irr::u8 ryIsSetup();

#endif
