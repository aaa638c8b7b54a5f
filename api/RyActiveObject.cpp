/*
 * Runs a subclass's onThreadStart and run on one std::thread. threadEntry sets Ended under EndLock
 * once run returns, and stop waits on that flag, so the owner can join a finished thread or detach
 * one that overran.
 */
#include "RyActiveObject.h"

#include <chrono>

ActiveObject::ActiveObject() : StopCounter(0), Ended(false)
{
}

ActiveObject::~ActiveObject()
{
	if (Thread.joinable())
		Thread.detach();
}

bool ActiveObject::start()
{
	try
	{
		Thread = std::thread(&ActiveObject::threadEntry, this);
	}
	catch (...)
	{
		return false;
	}
	return true;
}

bool ActiveObject::stop(int timeoutMs)
{
	++StopCounter;
	if (!Thread.joinable())
		return true;
	signalStop();
	bool ended;
	{
		std::unique_lock<std::mutex> lock(EndLock);
		// The predicate rechecks Ended, so a notify sent before this wait began is not missed.
		ended = EndSignal.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return Ended; });
	}
	if (ended)
		Thread.join();
	else
		Thread.detach();
	return ended;
}

void ActiveObject::threadEntry()
{
	onThreadStart();
	run();
	std::lock_guard<std::mutex> lock(EndLock);
	Ended = true;
	EndSignal.notify_all();
}
