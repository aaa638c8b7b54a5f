// Which display frame's result a temporal-antialias history texture holds. The blend may read
// the history only in the frame right after the one that wrote it: after frames without
// blending it shows an older picture, and a texture just made has undefined contents.
#ifndef S_RY_ANTIALIAS_HISTORY_H_INCLUDED
#define S_RY_ANTIALIAS_HISTORY_H_INCLUDED

#include <irrTypes.h>

struct SRyAntialiasHistory
{
	//! True when the frame before `frame` (both render counts of the last-frame information)
	//! wrote the history.
	bool follows(irr::u32 frame) const { return Written && Frame + 1 == frame; }
	//! The history now holds the result of `frame`.
	void written(irr::u32 frame)
	{
		Written = true;
		Frame = frame;
	}

	irr::u32 Frame = 0;
	bool Written = false;
};

#endif
