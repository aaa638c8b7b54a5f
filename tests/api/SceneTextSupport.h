// Scene descriptions read from text the tests write: the text goes to a temporary file that is
// removed again, the reader's own printing is kept off the test's output.
#ifndef RY_SCENE_TEXT_SUPPORT_H_INCLUDED
#define RY_SCENE_TEXT_SUPPORT_H_INCLUDED

#include "RySceneDesc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <unistd.h>

struct SSceneDeleter
{
	void operator()(SRySceneDesc* desc) const { ryFreeSceneFile(desc); }
};
typedef std::unique_ptr<SRySceneDesc, SSceneDeleter> ScenePtr;

//! The description of a scene file holding `text`; null when the reader refuses it.
inline ScenePtr loadSceneText(const std::string& text)
{
	char name[] = "/tmp/ryno-scene-XXXXXX";
	const int fd = mkstemp(name);
	EXPECT_GE(fd, 0);
	if (fd < 0)
		return nullptr;
	EXPECT_EQ(ssize_t(text.size()), write(fd, text.data(), text.size()));
	close(fd);
	testing::internal::CaptureStdout();
	ScenePtr desc(ryLoadSceneFile(name));
	testing::internal::GetCapturedStdout();
	std::remove(name);
	return desc;
}

#endif
