/*
 * Reads texture-set values of the form "base[...]" (flip-flop) and "base[...%N]" (rotating) and
 * binds each command connection once. A connection binds to a plain texture, the frame target, a
 * shared flip-flop entry or its own array of rotating textures, and each frame it resolves to one
 * texture by modular index arithmetic. Flip-flop entries live in one list keyed by base and range,
 * so every connection that names the same set reads and advances the same Current position.
 * Rotating sets keep their textures on the connection and step with the render count. The textures
 * must already exist in the driver when bindConnection runs, because every lookup is by name.
 */
#include "RyCmdConnection.h"

#include "IRyLastFrameInfo.h"
#include "IRyRenderServices.h"
#include "RyLog.h"
#include "SRyRenderCmdContext.h"
#include "SRyRendererCmdsDesc.h"

#include <IVideoDriver.h>
#include <ITexture.h>

#include <cstring>

using namespace irr;

namespace
{
// Upper bound for the rotating '%N' step; parseRotatingValue refuses anything larger.
const u32 MaxRotatingDivisor = 16777215;

// Reads [begin, end) as an optional sign and decimal digits that fit an s32; nothing else.
bool readInt(const char* begin, const char* end, s32& out)
{
	const char* p = begin;
	bool negative = false;
	if (p < end && (*p == '-' || *p == '+'))
		negative = *p++ == '-';
	// A lone sign or an empty range is not a number.
	if (p == end)
		return false;
	s64 value = 0;
	for (; p < end; ++p)
	{
		if (*p < '0' || *p > '9')
			return false;
		value = value * 10 + (*p - '0');
		// The cap is 2^31 rather than 2^31-1 so that "-2147483648" can still be read, and it stops
		// a long digit string from overflowing the s64.
		if (value > 2147483648LL)
			return false;
	}
	if (negative)
		value = -value;
	// This is where a positive 2147483648 is refused, after the sign has been applied.
	if (value < -2147483648LL || value > 2147483647LL)
		return false;
	out = static_cast<s32>(value);
	return true;
}

// Finds the '-' that separates first and last: the first '-' after the first character, since
// the first number may carry its own sign.
const char* findRangeDash(const char* begin, const char* end)
{
	// Starting one character in lets the first number keep its own sign: "-1-2" splits at the
	// second '-', giving First -1 and Last 2.
	for (const char* p = begin + 1; p < end; ++p)
		if (*p == '-')
			return p;
	return nullptr;
}

// An inner part without '%': empty, "first-last" or "offset:first-last".
bool parseInner(const char* begin, const char* end, SRyCmdTextureSetValue& out)
{
	out.Offset = 0;
	// An empty inner part stands for the pair 0..1, so "X[]" names two textures.
	if (begin == end)
	{
		out.First = 0;
		out.Last = 1;
		return true;
	}
	// The shortest range, "a-b", is three characters.
	if (end - begin < 3)
		return false;
	// The offset may carry a sign, as in "-1:0-1".
	const char* colon = static_cast<const char*>(memchr(begin, ':', end - begin));
	if (colon)
	{
		if (!readInt(begin, colon, out.Offset))
			return false;
		begin = colon + 1;
	}
	if (begin == end)
		return false;
	const char* dash = findRangeDash(begin, end);
	// Both halves are read strictly, so "0-" and "-1" with nothing after the dash fail.
	return dash && readInt(begin, dash, out.First) && readInt(dash + 1, end, out.Last);
}

// The bracket search shared by both forms: base and inner, or false.
bool splitBrackets(const char* value, const char*& open, const char*& close)
{
	if (!value || !value[0])
		return false;
	// Only the first '[' and the first ']' after it count.
	open = strchr(value, '[');
	if (!open)
		return false;
	close = strchr(open + 1, ']');
	return close != nullptr;
}

void setNames(const char* value, const char* open, SRyCmdTextureSetValue& out)
{
	// The key is rebuilt from the parsed numbers, so "X[]", "X[0-1]" and "X[+0-01]" all give the
	// key "X[0-1]".
	out.Base = core::stringc(value, static_cast<u32>(open - value));
	out.Key = out.Base;
	out.Key += "[";
	out.Key += out.First;
	out.Key += "-";
	out.Key += out.Last;
	out.Key += "]";
}

core::stringc memberName(const core::stringc& base, u32 index)
{
	core::stringc name = base;
	name += "[";
	name += index;
	name += "]";
	return name;
}

// Looks up base[0] .. base[count-1]; false at the first one missing.
bool findSetTextures(video::IVideoDriver* driver, const SRyCmdTextureSetValue& value,
	core::array<video::ITexture*>& textures)
{
	textures.set_used(0);
	const s64 count = value.count();
	// A reversed range, or having no driver, finds nothing.
	if (count <= 0 || !driver)
		return false;
	for (s64 i = 0; i < count; ++i)
	{
		video::ITexture* texture = driver->findTexture(memberName(value.Base, static_cast<u32>(i)));
		// Members found before the missing one stay in textures; callers either drop or clear
		// them.
		if (!texture)
			return false;
		textures.push_back(texture);
	}
	return true;
}

// Signed modulo into [0, count).
u32 wrapIndex(s64 position, u32 count)
{
	// C++ '%' keeps the sign of position, so -1 % 3 is -1 and adding the count gives 2. count must
	// not be 0.
	s64 index = position % static_cast<s64>(count);
	if (index < 0)
		index += count;
	return static_cast<u32>(index);
}
}

bool parseFlipFlopValue(const char* value, SRyCmdTextureSetValue& out)
{
	const char* open;
	const char* close;
	if (!splitBrackets(value, open, close))
		return false;
	// A '%' marks a rotating value, which this form refuses so that bindConnection tries the
	// rotating form next.
	if (memchr(open + 1, '%', close - open - 1))
		return false;
	if (!parseInner(open + 1, close, out))
		return false;
	out.Divisor = 1;
	setNames(value, open, out);
	return true;
}

bool parseRotatingValue(const char* value, SRyCmdTextureSetValue& out)
{
	const char* open;
	const char* close;
	if (!splitBrackets(value, open, close))
		return false;
	// Text before the first '%' is the inner part and text after it, up to ']', is the step:
	// "base[%2]" has an empty inner part (0..1) and step 2.
	const char* percent = static_cast<const char*>(memchr(open + 1, '%', close - open - 1));
	if (!percent || percent + 1 == close)
		return false;
	s32 divisor = 0;
	// readInt would accept a sign, so a sign is refused here first; "%+2" fails.
	if (*(percent + 1) == '-' || *(percent + 1) == '+' || !readInt(percent + 1, close, divisor))
		return false;
	// Zero is refused because resolveTexture divides the render count by this value.
	if (divisor < 1 || static_cast<u32>(divisor) > MaxRotatingDivisor)
		return false;
	if (!parseInner(open + 1, percent, out))
		return false;
	out.Divisor = static_cast<u32>(divisor);
	setNames(value, open, out);
	return true;
}

s32 findOrAddFlipFlop(SFlipFlopList& list, video::IVideoDriver* driver, const char* value, s32& offset)
{
	SRyCmdTextureSetValue parsed;
	if (!parseFlipFlopValue(value, parsed))
		return -1;
	offset = parsed.Offset;
	// Matching is by Key only, so a later connection naming the same set reuses the entry without
	// any texture lookups; offset is still set from its own value.
	for (u32 i = 0; i < list.size(); ++i)
		if (list[i].Name == parsed.Key)
			return static_cast<s32>(i);
	SFlipFlopEntry entry;
	// A new entry is appended only when every member is found, so a failure leaves the list
	// unchanged.
	if (!findSetTextures(driver, parsed, entry.Textures))
		return -1;
	entry.Name = parsed.Key;
	entry.Count = entry.Textures.size();
	list.push_back(entry);
	return static_cast<s32>(list.size() - 1);
}

bool bindConnection(SFlipFlopList& list, video::IVideoDriver* driver, const char* commandName,
	const SRyCommandConnect& connect, bool isOutput, SRyCmdConnection& out)
{
	out.Name = connect.Name;
	out.Value = connect.Value;
	const char* role = isOutput ? "output" : "input";
	// "Display" counts only for outputs; an input with that value is looked up as a texture.
	if (isOutput && connect.Value == "Display")
	{
		out.IsDisplay = true;
		return true;
	}
	SRyCmdTextureSetValue parsed;
	// The flip-flop form is tried first. It refuses any '%', so rotating values fall through to
	// the next branch.
	if (parseFlipFlopValue(connect.Value.c_str(), parsed))
	{
		out.FlipFlop = findOrAddFlipFlop(list, driver, connect.Value.c_str(), out.Offset);
		if (out.FlipFlop == -1)
		{
			ryLog(RY_LOG_ERROR, "Failed to find flip flop textures '%s' for %s '%s' of command '%s' ",
				connect.Value.c_str(), role, connect.Name.c_str(), commandName);
			return false;
		}
		return true;
	}
	if (parseRotatingValue(connect.Value.c_str(), parsed))
	{
		out.Rotating = true;
		out.Offset = parsed.Offset;
		out.RotatingDivisor = parsed.Divisor;
		if (!findSetTextures(driver, parsed, out.RotatingTextures))
		{
			ryLog(RY_LOG_ERROR, "Failed to create rotating textures '%s' for %s '%s' of command '%s'",
				connect.Value.c_str(), role, connect.Name.c_str(), commandName);
			// The partial list is cleared so that a failed connection keeps no textures.
			out.RotatingTextures.clear();
			return false;
		}
		out.RotatingCount = out.RotatingTextures.size();
		return true;
	}
	// Without a driver the lookup cannot happen, and the connection is logged as unbound.
	out.Texture = driver ? driver->findTexture(connect.Value) : nullptr;
	if (!out.Texture)
	{
		ryLog(RY_LOG_ERROR, "failed find texture '%s' for %s '%s' of command '%s' ", connect.Value.c_str(), role,
			connect.Name.c_str(), commandName);
		return false;
	}
	return true;
}

video::ITexture* resolveTexture(const SRyCmdConnection& connection, const SFlipFlopList& list,
	video::ITexture* frameTarget, u32 renderCount)
{
	if (connection.IsDisplay)
		return frameTarget;
	if (connection.FlipFlop >= 0)
	{
		const SFlipFlopEntry& entry = list[connection.FlipFlop];
		// Example: Count 2, Current 1 and Offset -1 give wrapIndex(0, 2), which is texture 0.
		return entry.Textures[wrapIndex(static_cast<s64>(entry.Current) + connection.Offset, entry.Count)];
	}
	if (connection.Rotating)
	{
		// Counted back with a signed modulo, as flip-flops are: offset -1 is the previous step.
		const s64 position = static_cast<s64>(connection.Offset) + renderCount / connection.RotatingDivisor;
		// Example: Offset 0, render count 7, divisor 2 and count 3 give 7 / 2 = 3 (integer
		// division), and 3 % 3 selects texture 0.
		return connection.RotatingTextures[wrapIndex(position, connection.RotatingCount)];
	}
	return connection.Texture;
}

video::ITexture* resolveTexture(const SRyCmdConnection& connection, const SRyRenderCmdContext& context)
{
	// The render count is read only for rotating connections that have frame info, otherwise 0.
	// context.FlipFlops must be set.
	const u32 renderCount = connection.Rotating && context.LastFrameInfo ? context.LastFrameInfo->getRenderCount() : 0;
	return resolveTexture(connection, *context.FlipFlops, context.Target, renderCount);
}

void advanceFlipFlop(SFlipFlopList& list, s32 index)
{
	// Out-of-range indices, including -1 for connections that are not flip-flops, are ignored.
	if (index < 0 || static_cast<u32>(index) >= list.size())
		return;
	SFlipFlopEntry& entry = list[index];
	// With Count 2, Current goes 0, 1, 0 across successive calls.
	if (++entry.Current >= static_cast<s32>(entry.Count))
		entry.Current = 0;
}

video::ITexture* findDepthTarget(video::IVideoDriver* driver, IRyRenderServices* services,
	video::ITexture* const* textures, u32 count)
{
	if (count == 0 || !textures || !textures[0])
		return nullptr;
	// Only the first colour target decides; driver must be non-null.
	video::ITexture* colour = textures[0];
	core::stringc ownName = colour->getName().getPath();
	ownName += "_DepthStencil";
	if (video::ITexture* own = driver->findTexture(ownName))
		return own;
	// The scene's depth is taken only for a screen-sized target whose sample count matches.
	if (colour->getSize() == driver->getScreenSize())
	{
		video::ITexture* scene = driver->findTexture("DepthStencil");
		if (scene && scene->getSampleCount() == colour->getSampleCount())
			return scene;
	}
	return services ? services->getSharedDepthStencil(colour) : nullptr;
}

s32 findFlipFlopByTexture(const SFlipFlopList& list, const char* textureName)
{
	// Names are compared exactly; the first entry with a match wins.
	for (u32 i = 0; i < list.size(); ++i)
		for (u32 j = 0; j < list[i].Textures.size(); ++j)
			if (list[i].Textures[j] && list[i].Textures[j]->getName().getPath() == textureName)
				return static_cast<s32>(i);
	return -1;
}
