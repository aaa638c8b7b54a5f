// The bars benchmarks hold their ratios to. The test run also runs the frame benchmarks with
// RYNO_BENCH_BAR_SCALE=0.5: a slowdown of several times fails it, while the noise of a busy
// machine does not. Unset, the bars are the full ones.
#pragma once

#include <cstdlib>

namespace benchbars
{
//! The factor the bars are eased by, in (0, 1]; 1 when unset or not a number in that range.
inline double scale()
{
	const char* text = std::getenv("RYNO_BENCH_BAR_SCALE");
	if (!text || !*text)
		return 1.0;
	char* end = nullptr;
	const double value = std::strtod(text, &end);
	return (*end == 0 && value > 0.0 && value <= 1.0) ? value : 1.0;
}

//! The least ratio a benchmark of "at least this fast" must reach.
inline double atLeast(double bar)
{
	return bar * scale();
}

//! The largest ratio a benchmark of "at most this slow" may reach.
inline double atMost(double bar)
{
	return bar / scale();
}
} // namespace benchbars
