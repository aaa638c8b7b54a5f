// What every full-screen player on one X display shares about its display modes, kept as a
// property of the root window (so it lives exactly as long as the X server): the desktop's own
// configuration, recorded once by the first player that changes the mode; which player set the
// configuration the display is at now (the RandR configuration time it set and the player's holder
// window); and the holder windows of the players that may still give the desktop its mode back.
// A holder window belongs to a player's display mode watcher and goes with its X connection, so a
// holder that is gone is seen as gone however its process ended.
//
// The property is written and read by other programs' processes: its reader checks every count
// against the data before it reads.
#ifndef RD_DESKTOP_MODE_RECORD_H_INCLUDED
#define RD_DESKTOP_MODE_RECORD_H_INCLUDED

#include <vector>

//! The root window property that holds the record, and the property that marks a holder window.
const char* const RD_DESKTOP_MODE_PROPERTY = "_RYNO_DESKTOP_MODE";
const char* const RD_MODE_HOLDER_PROPERTY = "_RYNO_DISPLAY_MODE_HOLDER";

//! One CRTC's configuration, as RandR names its parts.
struct SRdCrtcConfig
{
	unsigned long crtc = 0;
	unsigned long mode = 0; //!< 0: the CRTC is off
	long x = 0, y = 0;
	unsigned long width = 0, height = 0;
	unsigned long rotation = 1; //!< RR_Rotate_0
	std::vector<unsigned long> outputs;

	bool sameSetting(const SRdCrtcConfig& other) const
	{
		return mode == other.mode && x == other.x && y == other.y && rotation == other.rotation
			&& outputs == other.outputs;
	}
};

//! A screen's configuration: its size and each CRTC's.
struct SRdScreenConfig
{
	long width = 0, height = 0, widthMm = 0, heightMm = 0;
	std::vector<SRdCrtcConfig> crtcs;

	const SRdCrtcConfig* find(unsigned long crtc) const
	{
		for (const SRdCrtcConfig& each : crtcs)
			if (each.crtc == crtc)
				return &each;
		return nullptr;
	}
};

struct SRdDesktopModeRecord
{
	SRdScreenConfig desktop;
	//! The RandR configuration time of the last configuration a player set, and that player's
	//! holder window; both 0 while the display is at the desktop's configuration.
	unsigned long playerTime = 0;
	unsigned long setter = 0;
	std::vector<unsigned long> holders;

	//! True when the display is still at the configuration a player set: nobody changed it since.
	bool atPlayerConfig(unsigned long configTime) const { return setter != 0 && playerTime == configTime; }
};

//! The record as the property's 32-bit items.
std::vector<long> rdEncodeDesktopModeRecord(const SRdDesktopModeRecord& record);
//! The record from the property's items; false when they are not a whole record of this version.
bool rdDecodeDesktopModeRecord(const long* items, unsigned long count, SRdDesktopModeRecord& record);

#endif
