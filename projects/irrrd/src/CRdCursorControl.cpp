/*
 * Implements the engine's cursor interface on SDL for one window. It owns one system cursor per
 * icon and moves, reads and shows the pointer, either in window coordinates or, after
 * setReferenceRect, as offsets from that rectangle in screen coordinates. Float positions are
 * fractions of the current window size or of the reference extent, turned into pixels by the
 * integer overloads. getPosition and getRelativePosition recompute the position through
 * updatePosition on every call rather than returning the last one set. After forgetWindow, calls
 * keep working without the window.
 */
#include "CRdCursorControl.h"

#include "RyLog.h"

#include <SDL2/SDL.h>
#include <cmath>

using namespace irr;

namespace
{
// The system cursors in the engine library's icon order. Help and up-arrow have no system
// cursor here and show the arrow.
const SDL_SystemCursor SystemCursors[gui::ECI_COUNT] = {
	SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_CROSSHAIR, SDL_SYSTEM_CURSOR_HAND,
	SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_IBEAM,     SDL_SYSTEM_CURSOR_NO,
	SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_SIZEALL,   SDL_SYSTEM_CURSOR_SIZENESW,
	SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENS,    SDL_SYSTEM_CURSOR_SIZEWE,
	SDL_SYSTEM_CURSOR_ARROW,
};

// The size of the system's cursor images.
const s32 CursorIconSize = 32;
} // namespace

gui::ICursorControl* createRdCursorControl(SDL_Window* window)
{
	return new CRdCursorControl(window);
}

CRdCursorControl::CRdCursorControl(SDL_Window* window)
	: m_window(window), m_position(0, 0), m_referenceRect(0, 0, 0, 0)
{
	// Without SDL video no cursor is made; every slot stays null, and setActiveIcon then only
	// records the icon.
	for (u32 i = 0; i < gui::ECI_COUNT; ++i)
		m_cursors[i] = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_CreateSystemCursor(SystemCursors[i]) : nullptr;
	setActiveIcon(gui::ECI_NORMAL);
}

CRdCursorControl::~CRdCursorControl()
{
	for (SDL_Cursor* cursor : m_cursors)
		if (cursor)
			SDL_FreeCursor(cursor);
}

void CRdCursorControl::setVisible(bool visible)
{
	if (SDL_WasInit(SDL_INIT_VIDEO))
		SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
	m_visible = visible;
}

bool CRdCursorControl::isVisible() const
{
	return m_visible;
}

void CRdCursorControl::setPosition(const core::position2d<f32>& pos)
{
	setPosition(pos.X, pos.Y);
}

void CRdCursorControl::setPosition(f32 x, f32 y)
{
	const core::dimension2di extent = m_useReferenceRect
		? core::dimension2di(m_referenceRect.getWidth(), m_referenceRect.getHeight())
		: windowSize();
	// Rounds to the nearest pixel: x 0.5 in an 801-wide window gives floor(400.5 + 0.5) = 401.
	setPosition(s32(std::floor(f32(extent.Width) * x + 0.5f)), s32(std::floor(f32(extent.Height) * y + 0.5f)));
}

void CRdCursorControl::setPosition(const core::position2d<s32>& pos)
{
	setPosition(pos.X, pos.Y);
}

void CRdCursorControl::setPosition(s32 x, s32 y)
{
	// Reference coordinates are offsets from the rectangle's upper-left corner, so that corner is
	// added to get screen coordinates.
	if (m_useReferenceRect)
	{
		const s32 screenX = x + m_referenceRect.UpperLeftCorner.X;
		const s32 screenY = y + m_referenceRect.UpperLeftCorner.Y;
		// Some video drivers cannot move the cursor outside their own windows.
		if (SDL_WarpMouseGlobal(screenX, screenY) != 0 && m_window)
		{
			int windowX = 0, windowY = 0;
			SDL_GetWindowPosition(m_window, &windowX, &windowY);
			// The fallback turns the screen point back into window coordinates using the window's
			// position.
			SDL_WarpMouseInWindow(m_window, screenX - windowX, screenY - windowY);
		}
	}
	else if (m_window)
		SDL_WarpMouseInWindow(m_window, x, y);
	// The stored position is the requested one, in the caller's coordinates, even when SDL could
	// not move the pointer.
	m_position.set(x, y);
}

const core::position2d<s32>& CRdCursorControl::getPosition()
{
	updatePosition();
	return m_position;
}

core::position2d<f32> CRdCursorControl::getRelativePosition()
{
	updatePosition();
	// setReferenceRect leaves both extents at least 1, so these divisions never divide by zero.
	if (m_useReferenceRect)
		return core::position2d<f32>(f32(m_position.X) / f32(m_referenceRect.getWidth()),
		                             f32(m_position.Y) / f32(m_referenceRect.getHeight()));
	const core::dimension2di size = windowSize();
	// Without a window, or while it has no size, the fraction is 0 instead of a division by zero.
	return core::position2d<f32>(size.Width > 0 ? f32(m_position.X) / f32(size.Width) : 0.f,
	                             size.Height > 0 ? f32(m_position.Y) / f32(size.Height) : 0.f);
}

void CRdCursorControl::setReferenceRect(core::rect<s32>* rect)
{
	if (!rect)
	{
		m_useReferenceRect = false;
		return;
	}
	if (rect->getWidth() < 0 || rect->getHeight() < 0)
	{
		ryLog(RY_LOG_ERROR, "CRdCursorControl::setReferenceRect: inverted rectangle (%d, %d, %d, %d)",
		      rect->UpperLeftCorner.X, rect->UpperLeftCorner.Y, rect->LowerRightCorner.X, rect->LowerRightCorner.Y);
		// An inverted rectangle is logged and ignored: the earlier reference rectangle, if any,
		// stays in use.
		return;
	}
	m_referenceRect = *rect;
	m_useReferenceRect = true;
	// An even, non-zero extent keeps the relative centre on a whole pixel.
	const s32 height = m_referenceRect.getHeight();
	const s32 width = m_referenceRect.getWidth();
	// E.g. (0,0)-(101,75) becomes (0,0)-(102,76), while even extents are kept as they are.
	if (height == 0 || height % 2 != 0)
		m_referenceRect.LowerRightCorner.Y += 1;
	if (width == 0 || width % 2 != 0)
		m_referenceRect.LowerRightCorner.X += 1;
}

void CRdCursorControl::setActiveIcon(gui::ECURSOR_ICON iconId)
{
	if (u32(iconId) >= u32(gui::ECI_COUNT))
		return;
	m_activeIcon = u32(iconId);
	if (m_cursors[m_activeIcon])
		SDL_SetCursor(m_cursors[m_activeIcon]);
}

gui::ECURSOR_ICON CRdCursorControl::getActiveIcon() const
{
	return gui::ECURSOR_ICON(m_activeIcon);
}

// Custom sprites are not supported: every sprite answers the normal icon, and changeIcon does
// nothing.
gui::ECURSOR_ICON CRdCursorControl::addIcon(const gui::SCursorSprite&)
{
	return gui::ECI_NORMAL;
}

void CRdCursorControl::changeIcon(gui::ECURSOR_ICON, const gui::SCursorSprite&)
{
}

core::dimension2di CRdCursorControl::getSupportedIconSize() const
{
	return core::dimension2di(CursorIconSize, CursorIconSize);
}

void CRdCursorControl::updatePosition()
{
	// With a reference rectangle the pointer is read globally, so it can lie outside the window
	// and give negative offsets.
	if (m_useReferenceRect)
	{
		int x = 0, y = 0;
		SDL_GetGlobalMouseState(&x, &y);
		m_position.set(x - m_referenceRect.UpperLeftCorner.X, y - m_referenceRect.UpperLeftCorner.Y);
		return;
	}
	if (!m_window)
	{
		m_position.set(-1, -1);
		return;
	}
	int x = 0, y = 0;
	if (SDL_GetMouseFocus() == m_window)
	{
		// SDL keeps the position inside the focused window itself.
		SDL_GetMouseState(&x, &y);
		m_position.set(x, y);
		return;
	}
	// When the window does not have the mouse, the global position minus the window's origin is
	// used, so positions outside the window are still reported.
	int windowX = 0, windowY = 0;
	SDL_GetGlobalMouseState(&x, &y);
	SDL_GetWindowPosition(m_window, &windowX, &windowY);
	m_position.set(x - windowX, y - windowY);
}

core::dimension2di CRdCursorControl::windowSize() const
{
	int w = 0, h = 0;
	if (m_window)
		SDL_GetWindowSize(m_window, &w, &h);
	return core::dimension2di(w, h);
}
