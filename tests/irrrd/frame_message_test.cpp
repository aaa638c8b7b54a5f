// The outside frame message over a Unix datagram socket: strict parsing, the socket file's
// safety, and a sent frame number arriving at the receiver as the outside message's user event.
#include "RdFrameMessageSocket.h"
#include "RdInputTranslator.h"
#include "RyEventReceiver.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

using namespace irr;

namespace
{
struct CRecordingReceiver : public IEventReceiver
{
	bool OnEvent(const SEvent& event) override
	{
		events.push_back(event);
		return false;
	}
	std::vector<SEvent> events;
};

bool sendTo(const std::string& path, const void* data, size_t size)
{
	const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
	if (fd < 0)
		return false;
	sockaddr_un address;
	std::memset(&address, 0, sizeof(address));
	address.sun_family = AF_UNIX;
	std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
	const ssize_t sent = sendto(fd, data, size, 0, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
	close(fd);
	return sent == ssize_t(size);
}

bool sendText(const std::string& path, const std::string& text)
{
	return sendTo(path, text.data(), text.size());
}

//! The log's lines that hold the word.
int countLines(const std::string& log, const char* word)
{
	int count = 0;
	size_t start = 0;
	while (start < log.size())
	{
		const size_t end = std::min(log.find('\n', start), log.size());
		if (log.substr(start, end - start).find(word) != std::string::npos)
			++count;
		start = end + 1;
	}
	return count;
}

class FrameMessageTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char pattern[] = "/tmp/ryno_frame_test_XXXXXX";
		ASSERT_NE(nullptr, mkdtemp(pattern));
		folder = pattern;
		path = folder + "/ryno_frame";
		ASSERT_EQ(0, SDL_InitSubSystem(SDL_INIT_EVENTS)) << SDL_GetError();
		SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
	}
	void TearDown() override
	{
		socket.close();
		SDL_QuitSubSystem(SDL_INIT_EVENTS);
		unlink(path.c_str());
		rmdir(folder.c_str());
	}

	//! Every queued SDL event through the window's translation.
	void pump()
	{
		SDL_Event e;
		while (SDL_PollEvent(&e))
			translator.onMessage(e);
	}

	std::string folder;
	std::string path;
	RdFrameMessageSocket socket;
	CRecordingReceiver receiver;
	RdInputTranslator translator{&receiver};
};
} // namespace

TEST(FrameNumberParse, AcceptsOnlyWholeDecimalNumbersInRange)
{
	const struct
	{
		const char* text;
		bool valid;
		s32 frame;
	} cases[] = {
		{"1234", true, 1234},
		{"1234\n", true, 1234},
		{"0", true, 0},
		{"-17", true, -17},
		{"2147483647", true, INT_MAX},
		{"-2147483648", true, INT_MIN},
		{"2147483648", false, 0},
		{"-2147483649", false, 0},
		{"99999999999999999999999", false, 0},
		{"", false, 0},
		{"\n", false, 0},
		{"-", false, 0},
		{"+5", false, 0},
		{" 5", false, 0},
		{"5 ", false, 0},
		{"5\n\n", false, 0},
		{"12a", false, 0},
		{"0x10", false, 0},
		{"1.5", false, 0},
	};
	for (const auto& c : cases)
	{
		s32 frame = 77;
		EXPECT_EQ(c.valid, rdParseFrameNumber(c.text, std::strlen(c.text), frame)) << '"' << c.text << '"';
		EXPECT_EQ(c.valid ? c.frame : 77, frame) << '"' << c.text << '"';
	}
	// A zero byte inside the message is garbage, not the end of the text.
	s32 frame = 0;
	EXPECT_FALSE(rdParseFrameNumber("12\0" "3", 4, frame));
	EXPECT_FALSE(rdParseFrameNumber(nullptr, 0, frame));
}

TEST_F(FrameMessageTest, SentFrameNumbersArriveAsTheOutsideMessage)
{
	ASSERT_TRUE(socket.open(path));
	EXPECT_EQ(path, socket.getPath());
	struct stat info;
	ASSERT_EQ(0, lstat(path.c_str(), &info));
	EXPECT_TRUE(S_ISSOCK(info.st_mode));
	EXPECT_EQ(0600u, info.st_mode & 0777);

	EXPECT_EQ(0u, socket.poll()); // nothing sent yet: no wait, no event
	ASSERT_TRUE(sendText(path, "1234"));
	ASSERT_TRUE(sendText(path, "hello"));     // garbage: dropped
	ASSERT_TRUE(sendText(path, std::string(4096, '7'))); // oversized: dropped, not cut to a number
	ASSERT_TRUE(sendText(path, "-5\n"));
	ASSERT_TRUE(sendText(path, "2147483648")); // beyond the frame range: dropped
	EXPECT_EQ(2u, socket.poll());
	pump();

	ASSERT_EQ(2u, receiver.events.size());
	EXPECT_EQ(EET_USER_EVENT, receiver.events[0].EventType);
	EXPECT_EQ(RD_USER_MESSAGE_FRAME, receiver.events[0].UserEvent.UserData1);
	EXPECT_EQ(1234u, receiver.events[0].UserEvent.UserData2);
	// A negative frame widens with its sign; its low 32 bits are the frame.
	EXPECT_EQ(RD_USER_MESSAGE_FRAME, receiver.events[1].UserEvent.UserData1);
	EXPECT_EQ(-5, s32(u32(receiver.events[1].UserEvent.UserData2)));
	EXPECT_EQ(size_t(-5), receiver.events[1].UserEvent.UserData2);

	socket.close();
	EXPECT_FALSE(socket.isOpen());
	EXPECT_NE(0, access(path.c_str(), F_OK)) << "closing removes the socket file";
}

TEST_F(FrameMessageTest, ReplacesOnlyAbandonedSockets)
{
	// A socket file whose process ended: replaced.
	{
		const int stale = ::socket(AF_UNIX, SOCK_DGRAM, 0);
		sockaddr_un address;
		std::memset(&address, 0, sizeof(address));
		address.sun_family = AF_UNIX;
		std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
		ASSERT_EQ(0, bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
		close(stale);
	}
	ASSERT_TRUE(socket.open(path));
	ASSERT_TRUE(sendText(path, "3"));
	EXPECT_EQ(1u, socket.poll());

	// A socket another engine still serves (a demo playing beside the object viewer): left to
	// it, which is normal use, said once as a warning and not as an error.
	RdFrameMessageSocket second;
	testing::internal::CaptureStdout();
	EXPECT_FALSE(second.open(path));
	const std::string secondLog = testing::internal::GetCapturedStdout();
	EXPECT_FALSE(second.isOpen());
	EXPECT_EQ(std::string::npos, secondLog.find("ERROR")) << secondLog;
	EXPECT_EQ(1, countLines(secondLog, "WARN")) << secondLog;
	EXPECT_NE(std::string::npos, secondLog.find(path)) << secondLog;
	ASSERT_TRUE(sendText(path, "4"));
	EXPECT_EQ(1u, socket.poll());
	second.close();
	EXPECT_EQ(0, access(path.c_str(), F_OK)) << "the second engine leaves the first one's socket file";
	ASSERT_TRUE(sendText(path, "5"));
	EXPECT_EQ(1u, socket.poll());
	socket.close();

	// A plain file of that name is never removed, and is in the way: an error.
	const int file = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
	ASSERT_GE(file, 0);
	close(file);
	testing::internal::CaptureStdout();
	EXPECT_FALSE(socket.open(path));
	const std::string plainLog = testing::internal::GetCapturedStdout();
	EXPECT_EQ(1, countLines(plainLog, "ERROR")) << plainLog;
	EXPECT_NE(std::string::npos, plainLog.find("not a socket")) << plainLog;
	struct stat info;
	ASSERT_EQ(0, lstat(path.c_str(), &info));
	EXPECT_TRUE(S_ISREG(info.st_mode));

	// A path longer than a socket address can hold.
	EXPECT_FALSE(socket.open(folder + "/" + std::string(200, 'x')));
}

TEST_F(FrameMessageTest, DefaultSocketLivesInTheRuntimeFolder)
{
	const char* previous = std::getenv("XDG_RUNTIME_DIR");
	const std::string saved = previous ? previous : "";
	setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
	ASSERT_TRUE(socket.openDefault());
	EXPECT_EQ(folder + "/" + RD_FRAME_SOCKET_NAME, socket.getPath());
	ASSERT_TRUE(sendText(socket.getPath(), "1234"));
	EXPECT_EQ(1u, socket.poll());
	pump();
	ASSERT_EQ(1u, receiver.events.size());
	EXPECT_EQ(1234u, receiver.events[0].UserEvent.UserData2);
	socket.close();
	if (previous)
		setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
	else
		unsetenv("XDG_RUNTIME_DIR");
}
