/*
 * Builds point-cache files for tests and keeps, beside the bytes, the positions a decoder should
 * produce. The constructor starts an all-zero rest frame, which setRestFrame may replace only
 * before any frame is added. Key frames store each channel as big-endian floats. Predicted frames
 * store each channel as integers of one of kinds 0 to 6, which codeChannel turns into positions by
 * predicting from up to three earlier decoded frames. Every frame adds its decoded positions to
 * History (a key frame clears it first) and to Decoded, and bytes() lays out the header, times,
 * offset table, key flags, rest frame and then the frames.
 */
#include "RmddEncoder.h"

#include "RyBeWriter.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace
{

const uint32_t kHeaderSize = 20;

uint64_t zigzagCode(int32_t v)
{
	if (v == std::numeric_limits<int32_t>::min())
		return 0xFFFFFFFFu; // (code + 1) / 2 = 2^31 wraps to the smallest value
	// Widened to 64 bits so 2 * w cannot overflow; positives map to odd codes, zero and negatives
	// to even ones: 1 gives 1, -1 gives 2, 2 gives 3, 0 gives 0.
	const int64_t w = v;
	return w > 0 ? uint64_t(2 * w - 1) : uint64_t(-2 * w);
}

float dequantize(int32_t v, float scale)
{
	// Integers are thousandths of scale: 250 at scale 2 gives 0.5.
	return (float(v) * scale) / 1000.0f;
}

} // namespace

bool ryWriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
	FILE* f = std::fopen(path.c_str(), "wb");
	if (!f)
		return false;
	// An empty vector writes nothing but still leaves an empty file; a failed close also counts as
	// failure.
	const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
	return std::fclose(f) == 0 && ok;
}

std::vector<uint8_t> ryReadFileBytes(const std::string& path)
{
	std::vector<uint8_t> bytes;
	FILE* f = std::fopen(path.c_str(), "rb");
	// A file that cannot be opened reads as empty, just like an empty file; a read error ends the
	// loop with what was read so far.
	if (!f)
		return bytes;
	uint8_t buffer[65536];
	size_t got;
	while ((got = std::fread(buffer, 1, sizeof(buffer), f)) > 0)
		bytes.insert(bytes.end(), buffer, buffer + got);
	std::fclose(f);
	return bytes;
}

RmddEncoder::RmddEncoder(int32_t numPoints, float scale)
	: NumPoints(numPoints), Scale(scale)
{
	RmddPositions zero;
	for (auto& c : zero)
		c.assign(size_t(numPoints > 0 ? numPoints : 0), 0.0f);
	Rest.Key = true;
	for (int ch = 0; ch < 3; ++ch)
		Rest.Data[ch] = keyData(zero[ch]);
	Decoded.push_back(zero);
	// The rest frame enters the history, so the first predicted frame can use the float types that
	// need one earlier frame.
	pushHistory(true, zero);
}

bool RmddEncoder::fail(const std::string& why)
{
	Error = why;
	return false;
}

bool RmddEncoder::checkSizes(const RmddPositions& positions)
{
	for (const auto& c : positions)
		if (c.size() != size_t(NumPoints))
			return fail("channel size differs from the point count");
	return true;
}

std::vector<uint8_t> RmddEncoder::keyData(const std::vector<float>& positions) const
{
	RyBeWriter w;
	for (float v : positions)
		w.f32(v);
	return w.Bytes;
}

void RmddEncoder::pushHistory(bool key, const RmddPositions& positions)
{
	for (int ch = 0; ch < 3; ++ch)
	{
		auto& h = History[ch];
		if (key)
			h.clear();
		// Newest first and cut to three, the most any float type reads; after a key frame only
		// types 0, 1, 4 and 5 find enough history.
		h.insert(h.begin(), positions[ch]);
		if (h.size() > 3)
			h.resize(3);
	}
}

bool RmddEncoder::setRestFrame(const RmddPositions& positions)
{
	if (!checkSizes(positions))
		return false;
	if (!Frames.empty())
		return fail("the rest frame comes before the frames");
	for (int ch = 0; ch < 3; ++ch)
		Rest.Data[ch] = keyData(positions[ch]);
	// Replaces the decoded rest frame in place, since Decoded[0] answers frame -1, and restarts
	// the history from it.
	Decoded[0] = positions;
	pushHistory(true, positions);
	return true;
}

bool RmddEncoder::addKeyFrame(float time, const RmddPositions& positions)
{
	if (!checkSizes(positions))
		return false;
	SFrame f;
	f.Time = time;
	f.Key = true;
	for (int ch = 0; ch < 3; ++ch)
		f.Data[ch] = keyData(positions[ch]);
	Frames.push_back(f);
	Decoded.push_back(positions);
	pushHistory(true, positions);
	return true;
}

// Prediction and reconstruction in one walk along the points: the running types (4 and 5)
// predict each point from the one decoded before it. With a target, the integers are chosen
// here; without, the given integers are used.
static bool codeChannel(unsigned type, float scale, const std::vector<std::vector<float>>& history,
	const std::vector<float>* target, std::vector<int32_t>& values, std::vector<float>& out, std::string& error)
{
	const size_t n = target ? target->size() : values.size();
	// Earlier frames each type reads: types 1 and 5 need one, 2 needs two, 3 needs three, 0 and 4
	// need none.
	const size_t needed = type == 1 || type == 5 ? 1 : type == 2 ? 2 : type == 3 ? 3 : 0;
	if (type > 5)
	{
		error = "float type above 5";
		return false;
	}
	if (history.size() < needed)
	{
		error = "not enough decoded frames for the float type";
		return false;
	}
	const std::vector<float>* p1 = history.size() > 0 ? &history[0] : nullptr;
	const std::vector<float>* p2 = history.size() > 1 ? &history[1] : nullptr;
	const std::vector<float>* p3 = history.size() > 2 ? &history[2] : nullptr;
	values.resize(n);
	out.resize(n);
	float sum = 0.0f;
	for (size_t i = 0; i < n; ++i)
	{
		float pred = 0.0f;
		switch (type)
		{
		case 0: pred = 0.0f; break;
		case 1: pred = (*p1)[i]; break;
		// Linear extrapolation 2 P1 - P2: P1 = 3 and P2 = 1 predict 5.
		case 2: pred = ((*p1)[i] + (*p1)[i]) - (*p2)[i]; break;
		case 3:
		{
			const float a = (*p1)[i] - (*p2)[i];
			const float b = (*p2)[i] - (*p3)[i];
			// P1 plus the last step plus half the change in step: P1 = 6, P2 = 3, P3 = 1 give a =
			// 3, b = 2 and a prediction of 9.5.
			pred = (a - b) * 0.5f + (a + (*p1)[i]);
			break;
		}
		// sum holds the point decoded just before, so the first point is predicted as 0.
		case 4: pred = sum; break;
		// The previous point's movement since P1, applied to this point's P1 value.
		case 5: pred = i == 0 ? (*p1)[0] : (out[i - 1] - (*p1)[i - 1]) + (*p1)[i]; break;
		}
		if (target)
		{
			// Rounded residual in thousandths of scale: target 1.0, prediction 0.5 and scale 2
			// give 250.
			const double q = std::nearbyint((double((*target)[i]) - double(pred)) * 1000.0 / double(scale));
			// Written as a negation so that a NaN residual also fails.
			if (!(q >= -2147483648.0 && q <= 2147483647.0))
			{
				error = "residual does not fit 32 bits";
				return false;
			}
			values[i] = int32_t(q);
		}
		// Same operand order as the decoder for the first point of type 5 (d + P1(0)).
		out[i] = dequantize(values[i], scale) + pred;
		// Predictions use reconstructed values rather than targets, so later points and frames
		// follow what the decoder can know.
		sum = out[i];
	}
	return true;
}

bool RmddEncoder::encodeIntegers(unsigned kind, uint8_t riceK, const std::vector<int32_t>& values,
	std::vector<uint8_t>& out, std::string& error)
{
	out.clear();
	int64_t lo = std::numeric_limits<int64_t>::max(), hi = std::numeric_limits<int64_t>::min();
	for (int32_t v : values)
	{
		lo = std::min<int64_t>(lo, v);
		hi = std::max<int64_t>(hi, v);
	}
	// With no values the range is taken as zero, so kinds 2 to 4 and 6 still write a base of 0.
	if (values.empty())
		lo = hi = 0;
	const int64_t range = hi - lo;
	RyBeWriter w;
	switch (kind)
	{
	case 0:
	{
		RyBitWriter bits;
		for (int32_t v : values)
		{
			// Elias gamma of the zigzag code plus one: length zeros, then u in length + 1 bits.
			// For -1: code 2, u = 3, length 1, bits 011.
			const uint64_t u = zigzagCode(v) + 1;
			unsigned length = 0;
			while ((u >> length) > 1)
				++length;
			bits.bits(0, length);
			bits.bits(u, length + 1);
		}
		out = bits.Bytes;
		return true;
	}
	case 1:
	{
		if (riceK > 31)
		{
			error = "rice parameter above 31";
			return false;
		}
		RyBitWriter bits;
		for (int32_t v : values)
		{
			const uint64_t code = zigzagCode(v);
			// Rice code: q one bits, then riceK + 1 bits whose top bit is the 0 that ends the run.
			// riceK 2 and v = 3 give code 5, q = 1, bits 1 001.
			const uint64_t q = code >> riceK;
			if (q > 100000)
			{
				error = "rice quotient too long for a test file";
				return false;
			}
			for (uint64_t i = 0; i < q; ++i)
				bits.bit(1);
			bits.bits(code & ((uint64_t(1) << riceK) - 1), riceK + 1u);
		}
		// The parameter is stored as the first byte, ahead of the bits.
		out.push_back(riceK);
		out.insert(out.end(), bits.Bytes.begin(), bits.Bytes.end());
		return true;
	}
	case 2:
	case 3:
	case 4:
	{
		const int64_t maxOffset = kind == 2 ? 15 : kind == 3 ? 255 : 65535;
		if (range > maxOffset)
		{
			error = "values spread wider than the kind holds";
			return false;
		}
		// The smallest value is written as the base, then each value as its offset, in 4-bit
		// nibbles high first, bytes or 16-bit words. Kind 2 with 7, 9, 8 writes base 7 and bytes
		// 0x02, 0x10.
		w.s32(int32_t(lo));
		for (size_t i = 0; i < values.size(); ++i)
		{
			const uint32_t off = uint32_t(int64_t(values[i]) - lo);
			if (kind == 2)
			{
				if (i % 2 == 0)
					w.u8(uint8_t(off << 4));
				else
					w.Bytes.back() |= uint8_t(off);
			}
			else if (kind == 3)
				w.u8(uint8_t(off));
			else
				w.u16(uint16_t(off));
		}
		out = w.Bytes;
		return true;
	}
	case 5:
		for (int32_t v : values)
			w.s32(v);
		out = w.Bytes;
		return true;
	case 6:
		if (range != 0)
		{
			error = "kind 6 needs one value for all points";
			return false;
		}
		// One s32 stands for every point.
		w.s32(int32_t(lo));
		out = w.Bytes;
		return true;
	default:
		error = "integer kind above 6";
		return false;
	}
}

bool RmddEncoder::reconstruct(unsigned floatType, int channel, const std::vector<int32_t>& values, std::vector<float>& out)
{
	// A copy, since codeChannel resizes the integers it is given.
	std::vector<int32_t> v = values;
	return codeChannel(floatType, Scale, History[channel], nullptr, v, out, Error);
}

bool RmddEncoder::quantize(unsigned floatType, int channel, const std::vector<float>& target, std::vector<int32_t>& values)
{
	std::vector<float> out;
	return codeChannel(floatType, Scale, History[channel], &target, values, out, Error);
}

bool RmddEncoder::addFrame(float time, const std::array<SRmddChannelCoding, 3>& coding, const RmddPositions& positions)
{
	if (!checkSizes(positions))
		return false;
	RmddIntegers values;
	for (int ch = 0; ch < 3; ++ch)
		if (!quantize(coding[ch].FloatType, ch, positions[ch], values[ch]))
			return false;
	// The chosen integers go through the raw path, which encodes them and rebuilds the decoded
	// positions from them.
	return addRawFrame(time, coding, values);
}

bool RmddEncoder::addRawFrame(float time, const std::array<SRmddChannelCoding, 3>& coding, const RmddIntegers& values)
{
	SFrame f;
	f.Time = time;
	f.Coding = coding;
	RmddPositions decoded;
	size_t total = 0;
	for (int ch = 0; ch < 3; ++ch)
	{
		if (values[ch].size() != size_t(NumPoints))
			return fail("channel size differs from the point count");
		// Nothing is stored until all three channels encode and reconstruct, so a failed call
		// leaves Frames, Decoded and History as they were.
		if (!encodeIntegers(coding[ch].IntKind, coding[ch].RiceK, values[ch], f.Data[ch], Error))
			return false;
		if (!reconstruct(coding[ch].FloatType, ch, values[ch], decoded[ch]))
			return false;
		total += f.Data[ch].size();
	}
	// The decoder reads a frame into a buffer of this size.
	if (total > 12 * size_t(NumPoints) + 1024)
		return fail("frame larger than 12 N + 1024 bytes");
	Frames.push_back(f);
	Decoded.push_back(decoded);
	pushHistory(false, decoded);
	return true;
}

std::vector<uint8_t> RmddEncoder::bytes() const
{
	RyBeWriter w;
	const uint32_t frameCount = uint32_t(Frames.size());
	w.tag("RMDD");
	w.u32(0);
	// After the tag and a zero word come the frame count, point count and scale, then one time per
	// frame.
	w.s32(int32_t(frameCount));
	w.s32(NumPoints);
	w.f32(Scale);
	for (const SFrame& f : Frames)
		w.f32(f.Time);
	const size_t offsetTable = w.size();
	for (uint32_t i = 0; i < frameCount; ++i)
		w.u32(0);
	for (const SFrame& f : Frames)
		w.u8(f.Key ? 1 : 0);

	// Per channel a float type, integer kind and byte length, then the three data blocks; key and
	// rest frames carry the default coding values.
	auto writeFrame = [&w](const SFrame& f) {
		for (int ch = 0; ch < 3; ++ch)
		{
			w.u16(f.Coding[ch].FloatType);
			w.u16(f.Coding[ch].IntKind);
			w.u32(uint32_t(f.Data[ch].size()));
		}
		for (int ch = 0; ch < 3; ++ch)
			w.bytes(f.Data[ch]);
	};
	writeFrame(Rest);
	for (uint32_t i = 0; i < frameCount; ++i)
	{
		// Offsets count from the start of the file; the rest frame has no entry and always follows
		// the key flags.
		w.patchU32(offsetTable + 4 * i, uint32_t(w.size()));
		writeFrame(Frames[i]);
	}
	(void)kHeaderSize;
	return w.Bytes;
}

bool RmddEncoder::writeFile(const std::string& path) const
{
	return ryWriteFileBytes(path, bytes());
}
