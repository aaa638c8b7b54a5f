#include "RdWindowInFront.h"

// Last: Xlib's macros (None, Status, Bool) would otherwise rename what follows.
#include <X11/Xatom.h>

namespace
{
//! While it lives, X errors come to it: windows vanish between two questions, and those answers
//! are no failure of the process. An error about the window the caller owns still goes to the
//! handler before, whose news it may be (the player's error filter learns so that its window is
//! gone). Catches nest: each puts back the handler and the catch that were there before it.
class CErrorCatch
{
public:
	CErrorCatch(Display* display, Window own) : m_display(display), m_own(own)
	{
		// Errors of earlier requests still go to the handler in place; only these questions' come here.
		XSync(display, False);
		m_outer = Current;
		m_before = XSetErrorHandler(&note);
		Current = this;
	}
	~CErrorCatch()
	{
		XSync(m_display, False);
		XSetErrorHandler(m_before);
		Current = m_outer;
	}
	CErrorCatch(const CErrorCatch&) = delete;
	CErrorCatch& operator=(const CErrorCatch&) = delete;

	//! True when a question since the last call failed.
	bool failedSinceLastAsked()
	{
		XSync(m_display, False);
		const bool failed = m_seen;
		m_seen = false;
		return failed;
	}

private:
	static int note(Display* display, XErrorEvent* error)
	{
		CErrorCatch* catcher = Current;
		if (!catcher)
			return 0;
		catcher->m_seen = true;
		if (catcher->m_own && error->resourceid == catcher->m_own && catcher->m_before)
			catcher->m_before(display, error);
		return 0;
	}

	static CErrorCatch* Current;
	Display* m_display;
	Window m_own;
	XErrorHandler m_before = nullptr;
	CErrorCatch* m_outer = nullptr;
	bool m_seen = false;
};

CErrorCatch* CErrorCatch::Current = nullptr;

//! The window the property names, 0 without one.
Window windowProperty(Display* display, Window window, Atom property)
{
	Atom type = 0;
	int format = 0;
	unsigned long count = 0, after = 0;
	unsigned char* data = nullptr;
	Window value = 0;
	if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format, &count, &after, &data)
			== Success
		&& data && type == XA_WINDOW && format == 32 && count == 1)
		value = Window(reinterpret_cast<const long*>(data)[0]);
	if (data)
		XFree(data);
	return value;
}

//! The child of the root window that holds the window (itself, or the frame a window manager put
//! round it); 0 when the window is gone or is the root.
Window topLevelOf(Display* display, Window window, CErrorCatch& errors)
{
	const Window root = DefaultRootWindow(display);
	for (int depth = 0; window && window != root && depth < 64; ++depth)
	{
		Window rootBack = 0, parent = 0;
		Window* children = nullptr;
		unsigned count = 0;
		const bool asked = XQueryTree(display, window, &rootBack, &parent, &children, &count) != 0;
		if (children)
			XFree(children);
		if (!asked || errors.failedSinceLastAsked() || !parent)
			return 0;
		if (parent == root)
			return window;
		window = parent;
	}
	return 0;
}

//! The topmost child of the root window that is shown, of the kind a window manager would manage:
//! neither an input-only window nor an override-redirect one; 0 for none.
Window topmostShown(Display* display, CErrorCatch& errors)
{
	Window rootBack = 0, parent = 0;
	Window* children = nullptr;
	unsigned count = 0;
	if (!XQueryTree(display, DefaultRootWindow(display), &rootBack, &parent, &children, &count))
		return 0;
	Window topmost = 0;
	// Bottom to top: the first shown window from the top decides.
	for (unsigned i = count; i-- > 0 && !topmost;)
	{
		XWindowAttributes attributes = {};
		if (XGetWindowAttributes(display, children[i], &attributes) && !errors.failedSinceLastAsked()
			&& attributes.map_state == IsViewable && attributes.c_class == InputOutput && !attributes.override_redirect)
			topmost = children[i];
	}
	if (children)
		XFree(children);
	return topmost;
}

//! As rdIsWindowInFront, with whether a window manager runs already known.
bool isInFront(Display* display, Window window, bool managed, CErrorCatch& errors)
{
	const Window top = topLevelOf(display, window, errors);
	if (!top)
		return false;
	if (!managed)
		return topmostShown(display, errors) == top;
	Window focus = 0;
	int revertTo = 0;
	XGetInputFocus(display, &focus, &revertTo);
	const Window root = DefaultRootWindow(display);
	// The focus on nothing in particular (a window manager between two windows, or one that keeps
	// it on the root): the window manager's word for the active window decides.
	if (focus == None || focus == PointerRoot || focus == root)
		return windowProperty(display, root, XInternAtom(display, "_NET_ACTIVE_WINDOW", False)) == window;
	// The focus on the window, on a window inside it, or on the frame round it.
	return topLevelOf(display, focus, errors) == top;
}
} // namespace

bool rdWindowManagerRuns(Display* display)
{
	const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
	const Window supporting = windowProperty(display, DefaultRootWindow(display), check);
	if (!supporting)
		return false;
	CErrorCatch errors(display, 0);
	const Window self = windowProperty(display, supporting, check);
	return !errors.failedSinceLastAsked() && self == supporting;
}

bool rdIsWindowInFront(Display* display, Window window)
{
	if (!display || !window)
		return false;
	const bool managed = rdWindowManagerRuns(display);
	CErrorCatch errors(display, window);
	return isInFront(display, window, managed, errors);
}

bool rdCoverAreaWhenInFront(Display* display, Window window, int x, int y, unsigned width, unsigned height)
{
	if (!display || !window || width == 0 || height == 0 || rdWindowManagerRuns(display))
		return false;
	CErrorCatch errors(display, window);
	if (!isInFront(display, window, false, errors))
		return false;
	XWindowAttributes attributes = {};
	Window child = 0;
	int placedX = 0, placedY = 0;
	if (!XGetWindowAttributes(display, window, &attributes)
		|| !XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &placedX, &placedY, &child)
		|| errors.failedSinceLastAsked())
		return false;
	// A request that changes nothing would still tell every client that follows the screen.
	if (placedX != x || placedY != y || unsigned(attributes.width) != width || unsigned(attributes.height) != height)
		XMoveResizeWindow(display, window, x, y, width, height);
	return !errors.failedSinceLastAsked();
}
