// Fuzz target for the record of the desktop's display mode that players share on the root window:
// the bytes are the property's 32-bit items (little-endian), handed over sign extended in longs as
// Xlib hands them. What reads as a record must keep its counts within the items and read back
// the same once written again.
#include "RdDesktopModeRecord.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	std::vector<long> items(size / 4);
	for (size_t i = 0; i < items.size(); ++i)
	{
		int32_t item = 0;
		std::memcpy(&item, data + i * 4, 4);
		items[i] = long(item);
	}
	SRdDesktopModeRecord record;
	if (!rdDecodeDesktopModeRecord(items.data(), items.size(), record))
		return 0;
	size_t outputs = 0;
	for (const SRdCrtcConfig& crtc : record.desktop.crtcs)
		outputs += crtc.outputs.size();
	if (record.desktop.crtcs.size() * 8 + outputs + record.holders.size() * 3 + 13 != items.size())
		std::abort();
	const std::vector<long> again = rdEncodeDesktopModeRecord(record);
	SRdDesktopModeRecord reread;
	if (!rdDecodeDesktopModeRecord(again.data(), again.size(), reread) || !(reread.holders == record.holders) || reread.setter != record.setter
		|| reread.desktop.crtcs.size() != record.desktop.crtcs.size() || reread.playerTime != record.playerTime
		|| reread.givenBackTime != record.givenBackTime)
		std::abort();
	return 0;
}
