// The script's millisecond clock, waits, and the device timer's virtual time.
#ifndef RY_TIMER_H_INCLUDED
#define RY_TIMER_H_INCLUDED

#include <irrTypes.h>

//! Real milliseconds since the first call, from the device's timer (so a frozen virtual timer
//! does not stop it); the first call answers 0. Without a device 0, and the clock does not
//! start.
irr::s32 ryTimer();
//! Waits that many milliseconds (nothing for 0 or less). The wait is the engine's own: the
//! device's sleep does nothing here, and the viewers' idle loops need a real pause. The device's
//! timer goes on running. A stop signal (ryWaitForStop) ends the wait early.
void rySleep(irr::s32 milliseconds);
//! Sets the device timer's virtual time; nothing without a device.
void rySetTimerTime(irr::u32 milliseconds);
//! On: stops the device timer unless it is stopped already, then sets its time to 0. Off:
//! restarts a stopped timer.
void ryFreezeTimer(int freeze);

#endif
