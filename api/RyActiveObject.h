// A worker thread with a cooperative stop: the owner raises the stop counter, wakes the thread
// through signalStop and waits a bounded time for it to end.
#ifndef RY_ACTIVE_OBJECT_H_INCLUDED
#define RY_ACTIVE_OBJECT_H_INCLUDED

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

class ActiveObject
{
public:
	ActiveObject();
	//! Stops the thread when the owner did not (the subclass must have stopped it already,
	//! since its run has gone by then).
	virtual ~ActiveObject();

	//! Starts the thread: onThreadStart, then run.
	bool start();
	//! Raises the stop counter, wakes the thread and waits up to timeoutMs for it to end. A
	//! thread that does not end in time is left to finish alone. True when it ended.
	bool stop(int timeoutMs = 2000);

protected:
	virtual void onThreadStart() = 0;
	virtual void run() = 0;
	virtual void signalStop() = 0;
	bool stopRequested() const { return StopCounter.load() != 0; }

private:
	void threadEntry();

	std::atomic<int> StopCounter;
	std::thread Thread;
	std::mutex EndLock;
	std::condition_variable EndSignal;
	bool Ended;
};

#endif
