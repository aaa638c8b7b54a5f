// Whether a person can be shown anything: a display exists and the run is not headless.
#ifndef RY_DISPLAY_H_INCLUDED
#define RY_DISPLAY_H_INCLUDED

//! True when DISPLAY or WAYLAND_DISPLAY is set (not empty) and RYNO_HEADLESS is not "1".
bool ryHasDisplay();

#endif
