// The script's millisecond clock.
#ifndef RY_TIMER_H_INCLUDED
#define RY_TIMER_H_INCLUDED

#include <irrTypes.h>

//! Real milliseconds since the first call, from the device's timer (so a frozen virtual timer
//! does not stop it); the first call answers 0. Without a device 0, and the clock does not
//! start.
irr::s32 ryTimer();

#endif
