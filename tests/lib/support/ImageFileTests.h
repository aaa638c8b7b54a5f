// Pieces the image-loader tests share: byte-vector builders for the headers of each format, a file
// whose short reads leave stale bytes behind, and loading and checking an image built in memory.
#pragma once

#include <irrlicht.h>

#include <initializer_list>
#include <ostream>
#include <vector>

// The two vectors one after the other; byte files and lists of rows are built this way.
template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b)
{
	a.insert(a.end(), b.begin(), b.end());
	return a;
}

// Little-endian values appended at the end of out.
void appendLe16(std::vector<irr::u8>& out, irr::u32 value);
void appendLe32(std::vector<irr::u8>& out, irr::u32 value);

// Values written over the bytes from at on, which must already exist.
void putLe16(std::vector<irr::u8>& bytes, size_t at, irr::u16 value);
void putLe32(std::vector<irr::u8>& bytes, size_t at, irr::u32 value);
void putBe16(std::vector<irr::u8>& bytes, size_t at, irr::u16 value);

// The big-endian bytes of one value, or of several one after the other.
std::vector<irr::u8> be16(irr::u16 value);
std::vector<irr::u8> be32(irr::u32 value);
std::vector<irr::u8> be32(std::initializer_list<irr::u32> values);

// A file of the first size bytes of whole that still fills each read's buffer with what whole
// holds there, as stale memory past a short read may: only the count returned says what is the
// file's. A loader that trusts the buffer over the count finds a valid header in it.
class StaleShortReadFile : public irr::io::IReadFile
{
public:
	StaleShortReadFile(const std::vector<irr::u8>& whole, irr::u32 size, const irr::io::path& name);

	irr::s32 read(void* buffer, irr::u32 sizeToRead) override;
	bool seek(long finalPos, bool relativeMovement) override;
	long getSize() const override { return Size; }
	long getPos() const override { return Pos; }
	const irr::io::path& getFileName() const override { return Name; }

private:
	const std::vector<irr::u8> Whole;
	const irr::u32 Size;
	irr::u32 Pos = 0;
	const irr::io::path Name;
};

// The image the device's driver makes of a file holding bytes, named name (whose extension picks
// the loader tried first), or null when every loader refuses it. The caller drops the image.
irr::video::IImage* loadImageFromBytes(irr::IrrlichtDevice* device, std::vector<irr::u8> bytes,
	const irr::io::path& name);

// Expects every loader of the device's driver to refuse file. The caller still drops file.
void expectFileRefused(irr::IrrlichtDevice* device, irr::io::IReadFile* file);

// Fails unless image is width x height and its colors, as A8R8G8B8 row by row from the top, are
// pixels; each pixel that differs is named by its x and y.
void expectImagePixels(irr::video::IImage* image, irr::u32 width, irr::u32 height,
	const std::vector<irr::u32>& pixels);

// Opaque colors as A8R8G8B8, the form expectImagePixels compares.
const irr::u32 Black = 0xFF000000u;
const irr::u32 White = 0xFFFFFFFFu;
const irr::u32 Red = 0xFFFF0000u;
const irr::u32 Green = 0xFF00FF00u;
const irr::u32 Blue = 0xFF0000FFu;
const irr::u32 Yellow = 0xFFFFFF00u;
const irr::u32 Cyan = 0xFF00FFFFu;

// One row of a loader's table: a file, and the image it must decode to (A8R8G8B8, row by row from
// the top) or no pixels when it must be refused.
struct ImageFileCase
{
	const char* what;
	std::vector<irr::u8> bytes;
	irr::u32 width;
	irr::u32 height;
	std::vector<irr::u32> pixels;
};

// Parameterized tests print a row as its description.
void PrintTo(const ImageFileCase& row, std::ostream* os);

// Loads bytes as a file named name and expects null when pixels is empty, otherwise an image of
// width x height holding pixels (see expectImagePixels). The image is dropped.
void expectLoadedImage(irr::IrrlichtDevice* device, const std::vector<irr::u8>& bytes, const irr::io::path& name,
	irr::u32 width, irr::u32 height, const std::vector<irr::u32>& pixels);
void expectLoadedImage(irr::IrrlichtDevice* device, const ImageFileCase& row, const irr::io::path& name);
