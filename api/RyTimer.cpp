#include "RyTimer.h"
#include "RyEngineContext.h"

#include <ITimer.h>
#include <IrrlichtDevice.h>

using namespace irr;

namespace
{
// The base lives for the process, across engine set-ups; a flag marks it set, since any
// value, -1 included, can be a real time.
bool TimerStarted = false;
u32 TimerBase = 0;
} // namespace

s32 ryTimer()
{
	IrrlichtDevice* device = ryGetEngineContext()->device;
	ITimer* timer = device ? device->getTimer() : nullptr;
	if (!timer)
		return 0;
	const u32 now = timer->getRealTime();
	if (!TimerStarted)
	{
		TimerStarted = true;
		TimerBase = now;
	}
	// Unsigned difference: right across the 32-bit wrap of the real time.
	return s32(now - TimerBase);
}
