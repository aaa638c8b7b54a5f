// What every full-screen player on one X display shares about its display modes, kept as a
// property of the root window (so it lives exactly as long as the X server): the desktop's own
// configuration, recorded by the first player that changes the mode and followed whenever the
// display is not at a configuration a player set; which player set the configuration the display
// is at now (the RandR configuration time it set and the player's holder); when a player last gave
// the desktop its mode back; and the holders of the players that may still give it back.
// A holder window belongs to a player's display mode watcher and goes with its X connection, so a
// holder that is gone is seen as gone however its process ended. X hands a new client the IDs of
// one that went before it, so a holder is known by its window together with a random mark that
// the window carries and that no other start of a watcher has.
//
// The property is written and read by other programs' processes: its reader checks every count
// against the data before it reads.
#ifndef RD_DESKTOP_MODE_RECORD_H_INCLUDED
#define RD_DESKTOP_MODE_RECORD_H_INCLUDED

#include <cstdint>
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

//! A watcher's holder: its window, and the mark of this start of the watcher (never 0).
struct SRdHolder
{
	unsigned long window = 0;
	uint64_t mark = 0;

	bool none() const { return window == 0; }
	bool operator==(const SRdHolder& other) const { return window == other.window && mark == other.mark; }
	bool operator!=(const SRdHolder& other) const { return !(*this == other); }
};

struct SRdDesktopModeRecord
{
	SRdScreenConfig desktop;
	//! The RandR configuration time of the last configuration a player set, and that player's
	//! holder; 0 and none while the display is at the desktop's configuration.
	unsigned long playerTime = 0;
	SRdHolder setter;
	//! The RandR configuration time at which a player last gave the desktop its mode back; 0 when
	//! none did since a player last set its own.
	unsigned long givenBackTime = 0;
	std::vector<SRdHolder> holders;

	//! True when the display is still at the configuration a player set: nobody changed it since.
	bool atPlayerConfig(unsigned long configTime) const { return !setter.none() && playerTime == configTime; }
	//! True when the display is still at the desktop's configuration as a player gave it back.
	bool atGivenBackConfig(unsigned long configTime) const
	{
		return setter.none() && givenBackTime != 0 && givenBackTime == configTime;
	}
};

//! The record as the property's 32-bit items.
std::vector<long> rdEncodeDesktopModeRecord(const SRdDesktopModeRecord& record);
//! The record from the property's items; false when they are not a whole record of this version.
bool rdDecodeDesktopModeRecord(const long* items, unsigned long count, SRdDesktopModeRecord& record);

#endif
