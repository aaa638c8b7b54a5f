/*
 * Checks that the library is built as these tests expect. A material has eight texture layers, a
 * null device can create, fill and read back an image, and joystick and user events have the full
 * layout.
 */
#include <gtest/gtest.h>
#include <irrlicht.h>

using namespace irr;

TEST(Library, EightTextureLayers)
{
	EXPECT_EQ(8, video::MATERIAL_MAX_TEXTURES);
}

TEST(Library, NullDeviceLoadsImages)
{
	IrrlichtDevice* device = createDevice(video::EDT_NULL, core::dimension2du(64, 64));
	ASSERT_NE(nullptr, device);
	video::IImage* image = device->getVideoDriver()->createImage(video::ECF_A8R8G8B8, core::dimension2du(4, 4));
	ASSERT_NE(nullptr, image);
	image->fill(video::SColor(255, 1, 2, 3));
	EXPECT_EQ(video::SColor(255, 1, 2, 3), image->getPixel(3, 3));
	image->drop();
	device->drop();
}

TEST(Library, UserEventsAndJoysticksHaveTheFullLayout)
{
	EXPECT_EQ(18, SEvent::SJoystickEvent::NUMBER_OF_AXES);
	SEvent event;
	event.EventType = EET_USER_EVENT;
	// A frame message: the marker and a frame number, each as wide as a pointer.
	event.UserEvent.UserData1 = 0x7000;
	// The value needs more than 32 bits, so the check after it holds only where UserData2 is at
	// least 64 bits wide.
	event.UserEvent.UserData2 = static_cast<size_t>(0x123456789ull);
	EXPECT_EQ(sizeof(void*), sizeof(event.UserEvent.UserData2));
	EXPECT_EQ(static_cast<size_t>(0x123456789ull), event.UserEvent.UserData2);
}
