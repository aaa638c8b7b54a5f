// Waiting in tests for what another process or the X server does: the condition is asked again
// every step until it holds or the patience runs out. Nothing here times anything.
#ifndef RY_TEST_WAIT_FOR_H_INCLUDED
#define RY_TEST_WAIT_FOR_H_INCLUDED

#include <chrono>
#include <thread>

//! True once the condition held; false when it still did not after patience.
template <class Condition>
bool waitFor(Condition condition, std::chrono::milliseconds patience,
             std::chrono::milliseconds step = std::chrono::milliseconds(20))
{
	const auto end = std::chrono::steady_clock::now() + patience;
	while (!condition())
	{
		if (std::chrono::steady_clock::now() > end)
			return false;
		std::this_thread::sleep_for(step);
	}
	return true;
}

#endif
