// Test-only writer of compressed point caches (".rmdd"). Frames are given as positions and coded
// against the same prediction the decoder makes (the encoder keeps its own copy of the decoded
// history), or given directly as the integers of each channel.
#ifndef RMDD_ENCODER_H_INCLUDED
#define RMDD_ENCODER_H_INCLUDED

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct SRmddChannelCoding
{
	uint16_t FloatType = 1;
	uint16_t IntKind = 0;
	//! Rice parameter (kind 1).
	uint8_t RiceK = 2;
};

typedef std::array<std::vector<float>, 3> RmddPositions;
typedef std::array<std::vector<int32_t>, 3> RmddIntegers;

class RmddEncoder
{
public:
	RmddEncoder(int32_t numPoints, float scale);

	//! The rest frame (frame -1); without one it is all zeros.
	bool setRestFrame(const RmddPositions& positions);
	//! A key frame: the positions are stored as they are.
	bool addKeyFrame(float time, const RmddPositions& positions);
	//! A predicted frame: each channel's positions are coded with its float type and kind.
	bool addFrame(float time, const std::array<SRmddChannelCoding, 3>& coding, const RmddPositions& positions);
	//! A predicted frame whose integers are given; the decoded history follows what they give.
	bool addRawFrame(float time, const std::array<SRmddChannelCoding, 3>& coding, const RmddIntegers& values);

	//! What the decoder must answer for frame i (-1 = rest frame), as the encoder reconstructed it.
	const RmddPositions& decoded(int frame) const { return Decoded[size_t(frame + 1)]; }
	int32_t getNumFrames() const { return int32_t(Frames.size()); }

	//! The complete file.
	std::vector<uint8_t> bytes() const;
	bool writeFile(const std::string& path) const;

	//! Why the last call failed (values that do not fit the asked kind, wrong sizes ...).
	const std::string& getError() const { return Error; }

	//! The coded bytes of one channel: the integers of the kind (kind 1 uses riceK).
	static bool encodeIntegers(unsigned kind, uint8_t riceK, const std::vector<int32_t>& values,
		std::vector<uint8_t>& out, std::string& error);

private:
	struct SFrame
	{
		float Time = 0.0f;
		bool Key = false;
		std::array<SRmddChannelCoding, 3> Coding;
		std::array<std::vector<uint8_t>, 3> Data;
	};

	bool fail(const std::string& why);
	bool checkSizes(const RmddPositions& positions);
	std::vector<uint8_t> keyData(const std::vector<float>& positions) const;
	//! Turns integers into positions with the prediction from the history (as the decoder does).
	bool reconstruct(unsigned floatType, int channel, const std::vector<int32_t>& values, std::vector<float>& out);
	//! Chooses integers for the target positions, with the prediction of the float type.
	bool quantize(unsigned floatType, int channel, const std::vector<float>& target, std::vector<int32_t>& values);
	void pushHistory(bool key, const RmddPositions& positions);

	int32_t NumPoints;
	float Scale;
	SFrame Rest;
	std::vector<SFrame> Frames;
	std::vector<RmddPositions> Decoded;
	//! Per channel, the decoded frames most recent first (at most three).
	std::array<std::vector<std::vector<float>>, 3> History;
	std::string Error;
};

#endif
