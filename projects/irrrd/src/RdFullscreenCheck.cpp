#include "RdFullscreenCheck.h"

#include "RyLog.h"

#include <SDL2/SDL_video.h>

void CRdFullscreenCheck::expect(uint64_t now)
{
	m_pending = true;
	m_changedAt = now;
	m_asked = 0;
}

void CRdFullscreenCheck::noteWindowEvent(uint8_t windowEvent, uint64_t now)
{
	// Mid-judgement a show does not start the count of requests again: whatever the window
	// manager does, the requests made again end.
	if (m_pending)
		m_changedAt = now;
	else if (windowEvent == SDL_WINDOWEVENT_SHOWN || windowEvent == SDL_WINDOWEVENT_RESTORED)
		expect(now);
}

void CRdFullscreenCheck::check(IRdFullscreenWindow& window, uint64_t now)
{
	if (!m_pending || now < m_changedAt + QuietMs)
		return;
	// A hidden or minimised window is judged when it is shown again.
	if (!window.isShownFullscreen())
	{
		m_pending = false;
		return;
	}
	if (!window.isInFront())
	{
		m_changedAt = now;
		return;
	}
	if (window.coversItsDisplay())
	{
		m_pending = false;
		return;
	}
	if (m_asked == MostAsks)
	{
		ryLog(RY_LOG_WARN, "DeviceManager: the window manager keeps the full-screen window off its display's area");
		m_pending = false;
		return;
	}
	++m_asked;
	m_changedAt = now;
	window.askAgain();
}
