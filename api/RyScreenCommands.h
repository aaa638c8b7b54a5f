// The screen's size and depth, screenshots, and the backdrop colour every frame is cleared to.
#ifndef RY_SCREEN_COMMANDS_H_INCLUDED
#define RY_SCREEN_COMMANDS_H_INCLUDED

#include <SColor.h>

//! The driver's screen size; 0 without a driver.
int ryScreenWidth();
int ryScreenHeight();
//! Bits per pixel of the driver's colour format (32 without a driver).
int ryScreenDepth();
//! Bits per pixel the screen depth answers for a colour format: 16 for A1R5G5B5, R5G6B5 and
//! R16F, 24 for R8G8B8, 64 for A16B16G16R16F and G32R32F, 32 for all others.
int ryColorFormatDepth(irr::video::ECOLOR_FORMAT format);

//! Writes the frame buffer to the file, its writer chosen by the extension: 0, or -1 with the
//! pending last error (code 1).
int ryScreenShot(const char* path);

//! The backdrop colour 0xRRGGBB.
irr::u32 ryGetBackdropColor();
void rySetBackdropColor(irr::u32 color);

#endif
