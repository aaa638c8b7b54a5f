#include "rmddc.h"

#include "RyByteReader.h"
#include "RyLog.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

const uint32_t kHeaderSize = 20;
const uint32_t kFrameHeaderSize = 24;
const int kChannels = 3;
const int kHistory = 4;
//! Every file position the format stores must fit a signed 32-bit offset.
const uint64_t kMaxFilePos = 0x7FFFFFFFu;
//! Frames further ahead than this restart at a key frame when one lies between.
const int kMaxStep = 10;

enum E_INT_KIND
{
	KIND_EXP_GOLOMB = 0,
	KIND_RICE = 1,
	KIND_NIBBLES = 2,
	KIND_BYTES = 3,
	KIND_SHORTS = 4,
	KIND_INTS = 5,
	KIND_CONSTANT = 6
};

enum E_FLOAT_TYPE
{
	TYPE_ABSOLUTE = 0,
	TYPE_DELTA = 1,
	TYPE_LINEAR = 2,
	TYPE_QUADRATIC = 3,
	TYPE_RUNNING_SUM = 4,
	TYPE_RUNNING_DELTA = 5
};

void* stdioOpen(const char* name, const char* mode) { return std::fopen(name, mode); }
int stdioClose(void* handle) { return std::fclose(static_cast<FILE*>(handle)); }
int stdioSeek(void* handle, long offset, int whence) { return std::fseek(static_cast<FILE*>(handle), offset, whence); }
size_t stdioRead(void* buffer, size_t size, size_t count, void* handle)
{
	return std::fread(buffer, size, count, static_cast<FILE*>(handle));
}
long stdioTell(void* handle) { return std::ftell(static_cast<FILE*>(handle)); }

const rmddc_file_callbacks kStdioCallbacks = { stdioOpen, stdioClose, stdioSeek, stdioRead, nullptr, stdioTell };

rmddc_file_callbacks gCallbacks = kStdioCallbacks;
bool gCustomCallbacks = false;

} // namespace

struct rmddc_channel
{
	int32_t numPoints;
	float scale;
	int32_t* scratch;
	float* buffers[kHistory];
	//! Ring indices 0..3, or -1 for none: the current buffer and the three frames before it.
	int current, p1, p2, p3;
};

struct rmddc_decoder
{
	void* file;
	//! The functions the file was opened with; the same must close it.
	rmddc_file_callbacks callbacks;
	int32_t numFrames;
	int32_t numPoints;
	float scale;
	float* frameTimes;
	uint32_t* frameOffsets;
	uint8_t* keyFlags;
	uint16_t floatType[kChannels];
	uint16_t intKind[kChannels];
	uint32_t dataSize[kChannels];
	//! -2 nothing decoded yet, -1 the rest frame, else 0..F-1.
	int32_t current;
	uint8_t* frameBuffer;
	size_t frameBufferSize;
	rmddc_channel channels[kChannels];
};

namespace
{

bool readExact(rmddc_decoder* d, void* buffer, size_t size)
{
	return d->callbacks.read(buffer, 1, size, d->file) == size;
}

bool seekTo(rmddc_decoder* d, uint64_t pos)
{
	if (pos > kMaxFilePos)
		return false;
	return d->callbacks.seek(d->file, static_cast<long>(pos), SEEK_SET) == 0;
}

void freeDecoder(rmddc_decoder* d)
{
	for (rmddc_channel& c : d->channels)
	{
		std::free(c.scratch);
		for (float*& b : c.buffers)
			std::free(b);
	}
	std::free(d->frameTimes);
	std::free(d->frameOffsets);
	std::free(d->keyFlags);
	std::free(d->frameBuffer);
	if (d->file)
		d->callbacks.close(d->file);
	std::free(d);
}

rmddc_decoder* failCreate(rmddc_decoder* d, const char* fileName, const char* reason)
{
	ryEngineLog(RY_LOG_WARN, "rmddc_uncompress_create: %s: %s", fileName, reason);
	freeDecoder(d);
	return nullptr;
}

int32_t zigzag(uint64_t code)
{
	const uint32_t half = static_cast<uint32_t>(code >> 1);
	const uint32_t v = (code & 1) ? half + 1u : 0u - half;
	return static_cast<int32_t>(v);
}

//! Reads bits most significant first from one channel's bytes through a 64-bit window. Past the
//! end it sees zero bits; the caller checks the position against the size after decoding, so a
//! code that runs over the channel's end is refused without any read outside it.
struct BitReader
{
	const uint8_t* data;
	size_t size;
	//! Next byte to load into the window.
	size_t next;
	//! Window: its `bits` top bits are the stream's next bits, the rest zero.
	uint64_t window;
	unsigned bits;

	BitReader(const uint8_t* d, size_t s) : data(d), size(s), next(0), window(0), bits(0) {}

	//! Fills the window to at least 49 bits (every read below takes at most 33 at once). Bits
	//! below the valid count may already hold the stream's next bits; loading them again
	//! writes the same values.
	inline void refill()
	{
		if (next + 8 <= size)
		{
			uint64_t w;
			std::memcpy(&w, data + next, 8);
			window |= __builtin_bswap64(w) >> bits;
			next += (63 - bits) >> 3;
			bits |= 56;
		}
		else
		{
			while (bits <= 48)
			{
				const uint64_t b = next < size ? data[next] : 0u;
				window |= b << (56 - bits);
				++next;
				bits += 8;
			}
		}
	}

	inline void consume(unsigned count)
	{
		window <<= count;
		bits -= count;
	}

	bool overran() const { return uint64_t(next) * 8 - bits > uint64_t(size) * 8; }
};

bool decodeExpGolomb(const uint8_t* data, size_t size, int32_t n, int32_t* out)
{
	BitReader br(data, size);
	for (int32_t i = 0; i < n; ++i)
	{
		br.refill();
		// 33 significant bits already hold every 32-bit code; more is not a valid stream. (The
		// window holds at least 49 bits, so a one bit found within 33 is the stream's own.)
		if (br.window == 0)
			return false;
		const unsigned zeros = static_cast<unsigned>(__builtin_clzll(br.window));
		if (zeros > 32)
			return false;
		const unsigned length = 2 * zeros + 1;
		uint64_t u;
		if (length <= br.bits)
		{
			u = br.window >> (64 - length);
			br.consume(length);
		}
		else
		{
			br.consume(zeros);
			br.refill();
			u = br.window >> (64 - (zeros + 1));
			br.consume(zeros + 1);
		}
		const uint64_t code = u - 1;
		if (code > 0xFFFFFFFFu)
			return false;
		out[i] = zigzag(code);
	}
	return !br.overran();
}

bool decodeRice(const uint8_t* data, size_t size, int32_t n, int32_t* out)
{
	if (size < 1)
		return false;
	const unsigned k = data[0];
	// r takes k + 1 bits and the code must fit 32 bits.
	if (k > 31)
		return false;
	const uint64_t maxQuotient = 0xFFFFFFFFull >> k;
	BitReader br(data + 1, size - 1);
	for (int32_t i = 0; i < n; ++i)
	{
		br.refill();
		unsigned ones = (~br.window == 0) ? 64u : static_cast<unsigned>(__builtin_clzll(~br.window));
		uint64_t code;
		if (ones + k + 1 <= br.bits)
		{
			code = (uint64_t(ones) << k) + ((br.window << ones) >> (63 - k));
			br.consume(ones + k + 1);
		}
		else
		{
			// A run longer than the window, or a wide remainder: count the run window by window
			// (the zeros seen past the end stop it), then read the remainder on its own.
			uint64_t q = 0;
			for (;;)
			{
				if (ones > br.bits)
					ones = br.bits;
				q += ones;
				br.consume(ones);
				if (br.bits > 0 || q > maxQuotient || br.overran())
					break;
				br.refill();
				ones = (~br.window == 0) ? 64u : static_cast<unsigned>(__builtin_clzll(~br.window));
			}
			if (q > maxQuotient || br.overran())
				return false;
			br.refill();
			code = (q << k) + (br.window >> (63 - k));
			br.consume(k + 1);
		}
		if (code > 0xFFFFFFFFu)
			return false;
		out[i] = zigzag(code);
	}
	return !br.overran();
}

//! Bytes a kind needs for n points (kinds 0 and 1 are checked while decoding).
uint64_t requiredBytes(unsigned kind, uint64_t n)
{
	switch (kind)
	{
	case KIND_EXP_GOLOMB: return 0;
	case KIND_RICE: return 1;
	case KIND_NIBBLES: return 4 + (n + 1) / 2;
	case KIND_BYTES: return 4 + n;
	case KIND_SHORTS: return 4 + 2 * n;
	case KIND_INTS: return 4 * n;
	case KIND_CONSTANT: return 4;
	default: return UINT64_MAX;
	}
}

bool decodeIntegers(unsigned kind, const uint8_t* data, size_t size, int32_t n, int32_t* out)
{
	if (requiredBytes(kind, static_cast<uint64_t>(n)) > size)
		return false;
	uint32_t base = 0;
	if (kind == KIND_NIBBLES || kind == KIND_BYTES || kind == KIND_SHORTS || kind == KIND_CONSTANT)
		base = RyByteReader::loadBE<uint32_t>(data);
	const uint8_t* p = data + 4;
	switch (kind)
	{
	case KIND_EXP_GOLOMB:
		return decodeExpGolomb(data, size, n, out);
	case KIND_RICE:
		return decodeRice(data, size, n, out);
	case KIND_NIBBLES:
		for (int32_t i = 0; i < n; ++i)
		{
			const uint8_t b = p[i >> 1];
			const uint32_t offset = (i & 1) ? (b & 15u) : (b >> 4);
			out[i] = static_cast<int32_t>(base + offset);
		}
		return true;
	case KIND_BYTES:
		for (int32_t i = 0; i < n; ++i)
			out[i] = static_cast<int32_t>(base + p[i]);
		return true;
	case KIND_SHORTS:
		for (int32_t i = 0; i < n; ++i)
			out[i] = static_cast<int32_t>(base + ((uint32_t(p[2 * i]) << 8) | p[2 * i + 1]));
		return true;
	case KIND_INTS:
		for (int32_t i = 0; i < n; ++i)
			out[i] = RyByteReader::loadBE<int32_t>(data + 4 * size_t(i));
		return true;
	case KIND_CONSTANT:
		for (int32_t i = 0; i < n; ++i)
			out[i] = static_cast<int32_t>(base);
		return true;
	default:
		return false;
	}
}

//! Turns the integers into positions by the float type. Every step is single precision in the
//! written order: the decoded positions are defined to the last bit.
bool applyFloatType(rmddc_channel& c, unsigned type)
{
	const int32_t n = c.numPoints;
	const float scale = c.scale;
	const int32_t* __restrict v = c.scratch;
	float* __restrict out = c.buffers[c.current];
	const float* __restrict p1 = c.p1 >= 0 ? c.buffers[c.p1] : nullptr;
	const float* __restrict p2 = c.p2 >= 0 ? c.buffers[c.p2] : nullptr;
	const float* __restrict p3 = c.p3 >= 0 ? c.buffers[c.p3] : nullptr;

	switch (type)
	{
	case TYPE_ABSOLUTE:
		for (int32_t i = 0; i < n; ++i)
			out[i] = (float(v[i]) * scale) / 1000.0f + 0.0f;
		return true;
	case TYPE_DELTA:
		if (!p1)
			return false;
		for (int32_t i = 0; i < n; ++i)
			out[i] = (float(v[i]) * scale) / 1000.0f + p1[i];
		return true;
	case TYPE_LINEAR:
		if (!p1 || !p2)
			return false;
		for (int32_t i = 0; i < n; ++i)
			out[i] = (float(v[i]) * scale) / 1000.0f + ((p1[i] + p1[i]) - p2[i]);
		return true;
	case TYPE_QUADRATIC:
		if (!p1 || !p2 || !p3)
			return false;
		for (int32_t i = 0; i < n; ++i)
		{
			const float a = p1[i] - p2[i];
			const float b = p2[i] - p3[i];
			out[i] = ((a - b) * 0.5f + (a + p1[i])) + (float(v[i]) * scale) / 1000.0f;
		}
		return true;
	case TYPE_RUNNING_SUM:
	{
		float s = 0.0f;
		for (int32_t i = 0; i < n; ++i)
		{
			s = (float(v[i]) * scale) / 1000.0f + s;
			out[i] = s;
		}
		return true;
	}
	case TYPE_RUNNING_DELTA:
		if (!p1)
			return false;
		if (n > 0)
			out[0] = (float(v[0]) * scale) / 1000.0f + p1[0];
		for (int32_t i = 1; i < n; ++i)
		{
			const float e = out[i - 1] - p1[i - 1];
			out[i] = (float(v[i]) * scale) / 1000.0f + (e + p1[i]);
		}
		return true;
	default:
		return false;
	}
}

bool rmddc_decode_channel(rmddc_channel& c, unsigned floatType, unsigned intKind, const uint8_t* data, size_t size)
{
	if (floatType > TYPE_RUNNING_DELTA)
		return false;
	if (!decodeIntegers(intKind, data, size, c.numPoints, c.scratch))
		return false;
	return applyFloatType(c, floatType);
}

void readKeyChannel(rmddc_channel& c, const uint8_t* data)
{
	float* out = c.buffers[0];
	for (int32_t i = 0; i < c.numPoints; ++i)
		out[i] = RyByteReader::loadBE<float>(data + 4 * size_t(i));
}

//! Reads and decodes the decoder's current frame; false for any seek, short read or bad data.
bool rmddc_read_frame(rmddc_decoder* d, bool reset)
{
	const int32_t frame = d->current;
	const uint64_t offset = frame < 0 ? kHeaderSize + 9ull * uint64_t(d->numFrames) : d->frameOffsets[frame];
	const bool key = frame < 0 || d->keyFlags[frame] != 0;
	if (!seekTo(d, offset))
		return false;

	uint8_t headerBytes[kFrameHeaderSize];
	if (!readExact(d, headerBytes, sizeof(headerBytes)))
		return false;
	RyByteReader header(headerBytes, sizeof(headerBytes));
	uint64_t total = 0;
	for (int ch = 0; ch < kChannels; ++ch)
	{
		header.readBE(d->floatType[ch]);
		header.readBE(d->intKind[ch]);
		header.readBE(d->dataSize[ch]);
		total += d->dataSize[ch];
		const uint64_t needed = key ? 4ull * uint64_t(d->numPoints) : requiredBytes(d->intKind[ch], uint64_t(d->numPoints));
		if (d->dataSize[ch] < needed)
			return false;
	}
	if (total > d->frameBufferSize)
		return false;
	if (!readExact(d, d->frameBuffer, static_cast<size_t>(total)))
		return false;

	const uint8_t* data = d->frameBuffer;
	for (int ch = 0; ch < kChannels; ++ch)
	{
		rmddc_channel& c = d->channels[ch];
		if (reset)
			c.current = c.p1 = c.p2 = c.p3 = -1;
		if (c.current < 0)
			c.current = 0;
		else
		{
			c.p3 = c.p2;
			c.p2 = c.p1;
			c.p1 = c.current;
			c.current = (c.current + 1) % kHistory;
		}
		if (key)
		{
			readKeyChannel(c, data);
			c.current = 0;
			c.p1 = c.p2 = c.p3 = -1;
		}
		else if (!rmddc_decode_channel(c, d->floatType[ch], d->intKind[ch], data, d->dataSize[ch]))
			return false;
		data += d->dataSize[ch];
	}
	return true;
}

bool readFrameLogged(rmddc_decoder* d, bool reset)
{
	if (rmddc_read_frame(d, reset))
		return true;
	ryEngineLog(RY_LOG_WARN, "rmddc_uncompress_frame: frame %d does not decode (offset, sizes or data)", d->current);
	// The history is no longer trustworthy: the next request starts again from a key frame.
	d->current = -2;
	return false;
}

} // namespace

void rmddc_set_file_callbacks(const rmddc_file_callbacks* callbacks)
{
	if (callbacks)
	{
		gCallbacks = *callbacks;
		gCustomCallbacks = true;
	}
	else
	{
		gCallbacks = kStdioCallbacks;
		gCustomCallbacks = false;
	}
}

rmddc_decoder* rmddc_uncompress_create(const char* fileName)
{
	if (!fileName)
		return nullptr;
	rmddc_decoder* d = static_cast<rmddc_decoder*>(std::calloc(1, sizeof(rmddc_decoder)));
	if (!d)
		return nullptr;
	d->callbacks = gCallbacks;
	d->file = d->callbacks.open(fileName, "rb");
	if (!d->file)
	{
		std::free(d);
		return nullptr;
	}
	d->current = -2;
	for (rmddc_channel& c : d->channels)
		c.current = c.p1 = c.p2 = c.p3 = -1;

	uint8_t headerBytes[kHeaderSize];
	if (!readExact(d, headerBytes, sizeof(headerBytes)))
		return failCreate(d, fileName, "file shorter than its header");
	RyByteReader header(headerBytes, sizeof(headerBytes));
	const uint8_t* magic = nullptr;
	header.span(4, magic);
	if (std::memcmp(magic, "RMDD", 4) != 0)
		return failCreate(d, fileName, "not a point cache (magic)");
	if (header.readBE<uint32_t>() != 0)
		return failCreate(d, fileName, "reserved word is not zero");
	d->numFrames = header.readBE<int32_t>();
	d->numPoints = header.readBE<int32_t>();
	d->scale = header.readBE<float>();
	if (d->numFrames <= 0 || d->numPoints <= 0 || d->scale == 0.0f)
		return failCreate(d, fileName, "frame count, point count or scale out of range");

	// Before anything is allocated by the counts, make sure the file is as long as they say:
	// the tables and at least the rest frame (three channels of N singles) must be there.
	const uint64_t restOffset = kHeaderSize + 9ull * uint64_t(d->numFrames);
	const uint64_t restEnd = restOffset + kFrameHeaderSize + 12ull * uint64_t(d->numPoints);
	uint8_t probe = 0;
	if (restEnd > kMaxFilePos || !seekTo(d, restEnd - 1) || !readExact(d, &probe, 1))
		return failCreate(d, fileName, "file shorter than its frame tables and rest frame");

	const size_t n = static_cast<size_t>(d->numPoints);
	const size_t f = static_cast<size_t>(d->numFrames);
	for (rmddc_channel& c : d->channels)
	{
		c.numPoints = d->numPoints;
		c.scale = d->scale;
		c.scratch = static_cast<int32_t*>(std::malloc(n * sizeof(int32_t)));
		if (!c.scratch)
			return failCreate(d, fileName, "out of memory");
		for (float*& b : c.buffers)
		{
			b = static_cast<float*>(std::malloc(n * sizeof(float)));
			if (!b)
				return failCreate(d, fileName, "out of memory");
		}
	}
	d->frameTimes = static_cast<float*>(std::malloc(f * sizeof(float)));
	d->frameOffsets = static_cast<uint32_t*>(std::malloc(f * sizeof(uint32_t)));
	d->keyFlags = static_cast<uint8_t*>(std::malloc(f));
	d->frameBufferSize = 12 * n + 1024;
	d->frameBuffer = static_cast<uint8_t*>(std::malloc(d->frameBufferSize));
	uint8_t* tables = static_cast<uint8_t*>(std::malloc(8 * f));
	if (!d->frameTimes || !d->frameOffsets || !d->keyFlags || !d->frameBuffer || !tables)
	{
		std::free(tables);
		return failCreate(d, fileName, "out of memory");
	}
	if (!seekTo(d, kHeaderSize) || !readExact(d, tables, 8 * f) || !readExact(d, d->keyFlags, f))
	{
		std::free(tables);
		return failCreate(d, fileName, "cannot read the frame tables");
	}
	RyByteReader tableReader(tables, 8 * f);
	for (size_t i = 0; i < f; ++i)
		d->frameTimes[i] = tableReader.readBE<float>();
	for (size_t i = 0; i < f; ++i)
		d->frameOffsets[i] = tableReader.readBE<uint32_t>();
	std::free(tables);
	return d;
}

int rmddc_uncompress_frame(rmddc_decoder* d, int frame, rmddc_frame_points* points)
{
	if (!d || !points || frame < -1 || frame >= d->numFrames)
		return -1;
	if (frame != d->current)
	{
		if (d->current == -2 || frame < d->current)
		{
			int32_t key = frame;
			while (key >= 0 && !d->keyFlags[key])
				--key;
			d->current = key;
			if (!readFrameLogged(d, true))
				return -1;
		}
		if (frame > d->current + kMaxStep)
		{
			for (int32_t i = d->current + kMaxStep; i <= frame; ++i)
			{
				if (d->keyFlags[i])
				{
					d->current = i;
					if (!readFrameLogged(d, true))
						return -1;
					break;
				}
			}
		}
		while (d->current < frame)
		{
			++d->current;
			if (!readFrameLogged(d, false))
				return -1;
		}
	}
	points->x = d->channels[0].buffers[d->channels[0].current];
	points->y = d->channels[1].buffers[d->channels[1].current];
	points->z = d->channels[2].buffers[d->channels[2].current];
	return 0;
}

int rmddc_uncompress_destroy(rmddc_decoder* d)
{
	if (d)
		freeDecoder(d);
	return 0;
}

float rmddc_get_frame_time(const rmddc_decoder* d, int frame)
{
	if (!d || frame < 0 || frame >= d->numFrames)
		return 0.0f;
	return d->frameTimes[frame];
}

unsigned int rmddc_get_num_frames(const rmddc_decoder* d)
{
	return d ? static_cast<unsigned int>(d->numFrames) : 0u;
}

unsigned int rmddc_get_num_points(const rmddc_decoder* d)
{
	return d ? static_cast<unsigned int>(d->numPoints) : 0u;
}
