// The check that the full-screen window covers its display once the window manager is done with
// it, on a stand-in window and with the clock in the test's hands: when it judges, how often it
// makes the request again, and a window hidden or behind another meanwhile.
#include "RdFullscreenCheck.h"

#include <SDL2/SDL_video.h>
#include <gtest/gtest.h>

namespace
{
//! A full-screen window whose window manager lets it cover its display after as many requests made
//! again as given (never, for -1); each request may bring a restore event, as SDL passes on a
//! window manager's change of the window's state.
class CStandInWindow : public IRdFullscreenWindow
{
public:
	CStandInWindow(int coversAfter, CRdFullscreenCheck& check, bool restoresOnAsk)
		: coversAfter(coversAfter), check(check), restoresOnAsk(restoresOnAsk)
	{
	}
	bool isShownFullscreen() override { return shown; }
	bool isInFront() override { return inFront; }
	bool coversItsDisplay() override { return coversAfter >= 0 && asks >= coversAfter; }
	void askAgain() override
	{
		++asks;
		if (restoresOnAsk)
			check.noteWindowEvent(SDL_WINDOWEVENT_RESTORED, now);
	}

	int coversAfter;
	CRdFullscreenCheck& check;
	bool restoresOnAsk;
	bool shown = true;
	bool inFront = true;
	int asks = 0;
	uint64_t now = 0;
};

//! The pump turning every 10 ms from the time given up to the end, the check judging at each turn.
void pumpUntil(CRdFullscreenCheck& check, CStandInWindow& window, uint64_t from, uint64_t end)
{
	for (window.now = from; window.now <= end; window.now += 10)
		check.check(window, window.now);
}
} // namespace

TEST(FullscreenCheckTest, AsksAgainUntilTheWindowCoversItsDisplayAFewTimesAtMost)
{
	const struct
	{
		const char* what;
		int coversAfter;
		bool restoresOnAsk;
		int asks;
	} cases[] = {
		{ "covers at once", 0, false, 0 },
		{ "covers after one request again", 1, false, 1 },
		{ "never covers", -1, false, CRdFullscreenCheck::MostAsks },
		{ "never covers, each request restores the window", -1, true, CRdFullscreenCheck::MostAsks },
	};
	for (const auto& c : cases)
	{
		SCOPED_TRACE(c.what);
		CRdFullscreenCheck check;
		CStandInWindow window(c.coversAfter, check, c.restoresOnAsk);
		check.expect(0);
		pumpUntil(check, window, 0, CRdFullscreenCheck::QuietMs - 1);
		EXPECT_EQ(0, window.asks) << "judged before the window manager was done";
		pumpUntil(check, window, CRdFullscreenCheck::QuietMs, 60000);
		EXPECT_EQ(c.asks, window.asks);
		EXPECT_FALSE(check.isPending());
	}
}

// Each change of the window puts the judgement off; a show after the judgement starts a new one.
TEST(FullscreenCheckTest, JudgesOnceTheWindowIsQuiet)
{
	CRdFullscreenCheck check;
	CStandInWindow window(1, check, false);
	check.expect(0);
	pumpUntil(check, window, 0, 190);
	check.noteWindowEvent(SDL_WINDOWEVENT_MOVED, 200);
	pumpUntil(check, window, 200, 200 + CRdFullscreenCheck::QuietMs - 1);
	EXPECT_EQ(0, window.asks);
	pumpUntil(check, window, 200 + CRdFullscreenCheck::QuietMs, 10000);
	EXPECT_EQ(1, window.asks);

	// Switched away and back: framed again, asked again.
	window.coversAfter = 2;
	check.noteWindowEvent(SDL_WINDOWEVENT_MOVED, 20000);
	EXPECT_FALSE(check.isPending()) << "a change after the judgement is none of its business";
	check.noteWindowEvent(SDL_WINDOWEVENT_RESTORED, 20000);
	pumpUntil(check, window, 20000, 30000);
	EXPECT_EQ(2, window.asks);
}

// A window hidden or minimised before the judgement is not asked about: its show again is.
TEST(FullscreenCheckTest, HiddenWindowIsJudgedWhenShownAgain)
{
	CRdFullscreenCheck check;
	CStandInWindow window(1, check, false);
	check.expect(0);
	window.shown = false;
	pumpUntil(check, window, 0, 10000);
	EXPECT_EQ(0, window.asks);
	EXPECT_FALSE(check.isPending());
	window.shown = true;
	check.noteWindowEvent(SDL_WINDOWEVENT_SHOWN, 10000);
	pumpUntil(check, window, 10000, 20000);
	EXPECT_EQ(1, window.asks);
}

// A window behind another's is neither placed nor asked about (either would put it over the one in
// front): it is judged once it comes to the front, without a show of its own.
TEST(FullscreenCheckTest, WindowBehindAnotherIsJudgedOnceInFront)
{
	CRdFullscreenCheck check;
	CStandInWindow window(1, check, false);
	window.inFront = false;
	check.expect(0);
	pumpUntil(check, window, 0, 10000);
	EXPECT_EQ(0, window.asks) << "asked again for a window behind another";
	EXPECT_TRUE(check.isPending()) << "a window behind another was taken as judged";
	window.inFront = true;
	pumpUntil(check, window, 10010, 20000);
	EXPECT_EQ(1, window.asks);
	EXPECT_FALSE(check.isPending());
}
