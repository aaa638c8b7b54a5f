// Shared pieces of the GPU tests: lavapipe, the validation layer, and an error callback under
// which any unexpected kit error or validation message fails the running test.
#ifndef RD_GPU_TEST_SUPPORT_H_INCLUDED
#define RD_GPU_TEST_SUPPORT_H_INCLUDED

#include "RdKit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class RecordingErrorCallback : public rdkit::IErrorCallback
{
public:
	void signalError(const char* file, int line, const char* message) override
	{
		messages.push_back(message);
		if (!expectErrors)
			ADD_FAILURE() << "kit error at " << file << ":" << line << ": " << message;
	}
	//! Answers the messages taken since the last call and forgets them.
	std::vector<std::string> take()
	{
		std::vector<std::string> taken;
		taken.swap(messages);
		return taken;
	}
	bool expectErrors = false;
	std::vector<std::string> messages;
};

//! A kit device on lavapipe with validation on; errors fail the test.
class KitTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		rdkit::SDeviceDesc desc;
		desc.errorCallback = &errors;
		desc.enableValidation = true;
		device = rdkit::createDevice(desc);
		ASSERT_NE(device, nullptr);
	}
	void TearDown() override
	{
		if (device)
			device->drop();
		device = nullptr;
		EXPECT_TRUE(errors.expectErrors || errors.messages.empty());
	}

	RecordingErrorCallback errors;
	rdkit::IDevice* device = nullptr;
};

#endif
