/*
 * Turns the shared desktop mode record into a flat list of 32-bit property items and back. The
 * list is 13 header items (magic, version, the desktop's size in pixels and millimetres,
 * playerTime, givenBackTime, the setter's three holder items, the CRTC count and the holder
 * count), then 8 items for each CRTC followed by its outputs, then 3 items for each holder.
 * Decoding walks the items with a bounds-checked reader, checks each count against the items left
 * before it reads, and writes the caller's record only once the whole list has matched.
 */
#include "RdDesktopModeRecord.h"

#include <cstdint>

namespace
{
const long Magic = 0x5259444d; // "RYDM"
const long Version = 2;
const unsigned long HeaderItems = 13;
const unsigned long CrtcItems = 8; // before its outputs
const unsigned long HolderItems = 3; // its window, its mark's high and low halves
// A screen has a handful of CRTCs and outputs; far more is not a record of ours.
const unsigned long MostOfEach = 256;

//! A property's 32-bit item as the unsigned number it was written as: Xlib may hand it back sign
//! extended in a long.
unsigned long unsignedItem(long item)
{
	// On a 64-bit long, an item of -1 (all ones) becomes 0xffffffff, that is 4294967295, the
	// number that was written.
	return static_cast<unsigned long>(item) & 0xffffffffUL;
}

long signedItem(long item)
{
	// The low 32 bits read as signed, so 0xffffffff gives -1 again and a CRTC at a negative x or y
	// offset keeps its sign.
	return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(unsignedItem(item))));
}

//! Reads the items one by one, refusing to pass the end.
struct SItemReader
{
	const long* items;
	unsigned long count;
	unsigned long at = 0;

	bool next(unsigned long& value)
	{
		if (at >= count)
			return false;
		value = unsignedItem(items[at++]);
		return true;
	}
	bool nextHolder(SRdHolder& holder)
	{
		unsigned long high = 0, low = 0;
		if (!next(holder.window) || !next(high) || !next(low))
			return false;
		// The two 32-bit halves make the 64-bit mark again: high 1 and low 2 give 0x100000002.
		holder.mark = (uint64_t(high) << 32) | uint64_t(low);
		return true;
	}
	bool nextSigned(long& value)
	{
		if (at >= count)
			return false;
		value = signedItem(items[at++]);
		return true;
	}
};
void pushHolder(std::vector<long>& items, const SRdHolder& holder)
{
	// The mark is stored as its high half, then its low half, in the order nextHolder reads them
	// back.
	items.insert(items.end(), { long(holder.window), long(holder.mark >> 32), long(holder.mark & 0xffffffffU) });
}
} // namespace

std::vector<long> rdEncodeDesktopModeRecord(const SRdDesktopModeRecord& record)
{
	const SRdScreenConfig& desktop = record.desktop;
	// The order here is the order the decoder reads in; a change on one side must be made on the
	// other and the Version raised.
	std::vector<long> items = { Magic, Version, desktop.width, desktop.height, desktop.widthMm, desktop.heightMm,
		long(record.playerTime), long(record.givenBackTime) };
	pushHolder(items, record.setter);
	items.insert(items.end(), { long(desktop.crtcs.size()), long(record.holders.size()) });
	for (const SRdCrtcConfig& crtc : desktop.crtcs)
	{
		items.insert(items.end(), { long(crtc.crtc), long(crtc.mode), crtc.x, crtc.y, long(crtc.width),
									  long(crtc.height), long(crtc.rotation), long(crtc.outputs.size()) });
		for (const unsigned long output : crtc.outputs)
			items.push_back(long(output));
	}
	for (const SRdHolder& holder : record.holders)
		pushHolder(items, holder);
	return items;
}

bool rdDecodeDesktopModeRecord(const long* items, unsigned long count, SRdDesktopModeRecord& record)
{
	// Items that are missing, fewer than a header, or of another magic or version are not a record
	// of this version and are refused before anything is read.
	if (!items || count < HeaderItems || unsignedItem(items[0]) != static_cast<unsigned long>(Magic)
		|| unsignedItem(items[1]) != static_cast<unsigned long>(Version))
		return false;
	// The reader starts at item 2, past the magic and version already checked.
	SItemReader reader = { items, count, 2 };
	SRdDesktopModeRecord read;
	unsigned long crtcCount = 0, holderCount = 0;
	if (!reader.nextSigned(read.desktop.width) || !reader.nextSigned(read.desktop.height)
		|| !reader.nextSigned(read.desktop.widthMm) || !reader.nextSigned(read.desktop.heightMm)
		|| !reader.next(read.playerTime) || !reader.next(read.givenBackTime) || !reader.nextHolder(read.setter)
		|| !reader.next(crtcCount) || !reader.next(holderCount))
		return false;
	// Both counts are capped before anything is allocated, so a foreign property cannot make the
	// decoder reserve huge vectors.
	if (read.desktop.width <= 0 || read.desktop.height <= 0 || crtcCount > MostOfEach || holderCount > MostOfEach)
		return false;
	for (unsigned long i = 0; i < crtcCount; ++i)
	{
		SRdCrtcConfig crtc;
		unsigned long outputCount = 0;
		// The first test makes sure all 8 items of the CRTC are there. The last test makes sure
		// the outputs do not reach past the end, so the resize below stays within the data and
		// none of the reads after it can fail.
		if (count - reader.at < CrtcItems || !reader.next(crtc.crtc) || !reader.next(crtc.mode)
			|| !reader.nextSigned(crtc.x) || !reader.nextSigned(crtc.y) || !reader.next(crtc.width)
			|| !reader.next(crtc.height) || !reader.next(crtc.rotation) || !reader.next(outputCount)
			|| outputCount > MostOfEach || outputCount > count - reader.at)
			return false;
		crtc.outputs.resize(outputCount);
		for (unsigned long& output : crtc.outputs)
			reader.next(output);
		read.desktop.crtcs.push_back(crtc);
	}
	// The holders must fill the rest exactly: with 2 holders, exactly 6 items must be left. A
	// shorter or longer tail is refused.
	if (holderCount * HolderItems != count - reader.at)
		return false;
	read.holders.resize(holderCount);
	for (SRdHolder& holder : read.holders)
		reader.nextHolder(holder);
	// Only a record that decoded in full replaces the caller's; on any false return the caller's
	// record is left as it was.
	record = read;
	return true;
}
