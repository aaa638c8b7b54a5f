#include "RyTimer.h"
#include "RyEngineContext.h"
#include "RyStopSignal.h"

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

void rySleep(s32 milliseconds)
{
	// A stop signal wakes the sleeper: scripts and viewers sleep on the main thread.
	if (milliseconds > 0)
		ryWaitForStop(milliseconds);
}

namespace
{
ITimer* deviceTimer()
{
	IrrlichtDevice* device = ryGetEngineContext()->device;
	return device ? device->getTimer() : nullptr;
}
} // namespace

void rySetTimerTime(u32 milliseconds)
{
	if (ITimer* timer = deviceTimer())
		timer->setTime(milliseconds);
}

void ryFreezeTimer(int freeze)
{
	ITimer* timer = deviceTimer();
	if (!timer)
		return;
	if (freeze)
	{
		if (!timer->isStopped())
			timer->stop();
		timer->setTime(0);
	}
	else if (timer->isStopped())
	{
		timer->start();
	}
}
