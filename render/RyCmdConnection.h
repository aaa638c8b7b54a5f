// How render commands reach their textures: a connection value is bound once, when the list is
// built, to a plain texture, the frame's target ("Display"), a flip-flop set that ping-pongs
// within a frame, or a rotating set that steps with the displayed frames; each frame it resolves
// to one texture by index arithmetic alone.
#ifndef RY_CMD_CONNECTION_H_INCLUDED
#define RY_CMD_CONNECTION_H_INCLUDED

#include <irrArray.h>
#include <irrString.h>
#include <irrTypes.h>

namespace irr { namespace video { class ITexture; class IVideoDriver; } }
class IRyRenderServices;
struct SRyCommandConnect;
struct SRyRenderCmdContext;

//! A set of textures base[0] .. base[Count-1] shared by every connection with the same key.
struct SFlipFlopEntry
{
	//! base "[" first "-" last "]"; the offset is not part of it, so "X[]", "X[0-1]" and "X[1:0-1]"
	//! share one entry.
	irr::core::stringc Name;
	irr::u32 Count = 0;
	//! Not grabbed: the driver keeps them.
	irr::core::array<irr::video::ITexture*> Textures;
	//! The set's position; 0 at the start of every frame unless DoNotReset.
	irr::s32 Current = 0;
	bool DoNotReset = false;
};

typedef irr::core::array<SFlipFlopEntry> SFlipFlopList;

//! A bound input or output.
struct SRyCmdConnection
{
	//! Sampler index of a Shader input, colour-target index of a Shader or Render Objects output,
	//! else the connection's role number in its command.
	irr::u32 Slot = 0;
	irr::core::stringc Name;
	irr::core::stringc Value;
	//! A plain texture; not grabbed.
	irr::video::ITexture* Texture = nullptr;
	//! Index into the flip-flop list, -1 when not a flip-flop.
	irr::s32 FlipFlop = -1;
	irr::s32 Offset = 0;
	bool IsDisplay = false;
	bool Rotating = false;
	irr::u32 RotatingCount = 0;
	irr::u32 RotatingDivisor = 1;
	irr::core::array<irr::video::ITexture*> RotatingTextures;
};
typedef SRyCmdConnection SInput;
typedef SRyCmdConnection SOutput;

//! What a flip-flop or rotating value names.
struct SRyCmdTextureSetValue
{
	irr::core::stringc Base;
	//! base "[" first "-" last "]".
	irr::core::stringc Key;
	irr::s32 First = 0;
	irr::s32 Last = 1;
	irr::s32 Offset = 0;
	//! Rotating sets only: displayed frames per step, 1 to 16777215.
	irr::u32 Divisor = 1;
	//! last - first + 1; zero or less for a reversed range, which no set can hold.
	irr::s64 count() const { return static_cast<irr::s64>(Last) - First + 1; }
};

//! "base[]", "base[first-last]" or "base[offset:first-last]" (no '%'; text after the first ']'
//! ignored). The set is always base[0] .. base[count-1]: the first index only sets the count and
//! the key, so "X[2-4]" holds X[0], X[1] and X[2]. Numbers are read strictly: an optional sign and decimal digits, nothing else. An
//! inner part of one or two characters is no set, so "HalfScreen[0]" stays a texture name.
bool parseFlipFlopValue(const char* value, SRyCmdTextureSetValue& out);
//! The same inner forms followed by '%' and the step N (1 to 16777215): "base[%2]", "base[0-3%4]".
bool parseRotatingValue(const char* value, SRyCmdTextureSetValue& out);

//! The entry for a flip-flop value, added when new (with every texture looked up by name); -1
//! when the value is no flip-flop, its range is reversed or a texture is missing. offset gets the
//! value's offset.
irr::s32 findOrAddFlipFlop(SFlipFlopList& list, irr::video::IVideoDriver* driver, const char* value, irr::s32& offset);

//! Binds one connection of the command named commandName, logging why it cannot be bound.
bool bindConnection(SFlipFlopList& list, irr::video::IVideoDriver* driver, const char* commandName,
	const SRyCommandConnect& connect, bool isOutput, SRyCmdConnection& out);

//! The connection's texture in this frame; null means the display.
irr::video::ITexture* resolveTexture(const SRyCmdConnection& connection, const SRyRenderCmdContext& context);
//! The same with the figures given directly: the frame's target and the displayed-frame count.
irr::video::ITexture* resolveTexture(const SRyCmdConnection& connection, const SFlipFlopList& list,
	irr::video::ITexture* frameTarget, irr::u32 renderCount);

//! Steps the entry to the next texture of its set, back to the first after the last.
void advanceFlipFlop(SFlipFlopList& list, irr::s32 index);

//! The depth buffer to use with these colour targets: the first one's own "<name>_DepthStencil",
//! else the scene's "DepthStencil" for a screen-sized target of the same sample count (so a depth
//! clear there also clears the scene's depth), else the shared one of the render services. Null
//! for the display.
irr::video::ITexture* findDepthTarget(irr::video::IVideoDriver* driver, IRyRenderServices* services,
	irr::video::ITexture* const* textures, irr::u32 count);

//! The first entry holding a texture of exactly that name, or -1.
irr::s32 findFlipFlopByTexture(const SFlipFlopList& list, const char* textureName);

#endif
