// The one event receiver the device feeds with every window event: the held keys, the mouse,
// the wheel sum, joystick 0, the sticky Escape and the outside frame number, which the key,
// mouse and run-loop commands read. Events go on to a chained receiver (the engine manager's).
#ifndef MY_EVENT_RECEIVER_H_INCLUDED
#define MY_EVENT_RECEIVER_H_INCLUDED

#include <IEventReceiver.h>
#include <irrTypes.h>

//! First user value of the outside frame message; the second carries the frame number.
const size_t RY_OUTSIDE_FRAME_MESSAGE = 0x7000;

class MyEventReceiver : public irr::IEventReceiver
{
public:
	MyEventReceiver();
	~MyEventReceiver() override;

	//! Records the event while the engine runs and answers what the chained receiver answers
	//! (false without one). Before system start it does nothing and answers false.
	bool OnEvent(const irr::SEvent& event) override;
	//! 1 while the key with that code is held; 0 for codes outside 0..255.
	virtual irr::u8 getKeyState(irr::s32 code) const;
	//! 1 once Escape was seen held; it stays set for the life of the process.
	virtual irr::u8 getEscapeEverPressed() const;
	//! Joystick 0's last state.
	virtual const irr::SEvent::SJoystickEvent* getJoystickState() const;

	irr::u8 leftButton;
	irr::u8 rightButton;
	irr::s32 mouseX;
	irr::s32 mouseY;
	//! The sum of every wheel step received.
	irr::f32 wheel;
	//! The frame number of the last outside frame message.
	irr::s32 outsideFrame;
	irr::IEventReceiver* chained;
	irr::u8 keys[256];
	irr::u8 escapeEverPressed;
	irr::SEvent::SJoystickEvent joystick;
};

//! The process's receiver, built at the first use and kept until exit.
MyEventReceiver* ryGetEventReceiver();
//! The receiver events go on to after the process's receiver; null for none.
void rySetChainedReceiver(irr::IEventReceiver* receiver);
//! The sticky Escape flag: 1 once Escape was pressed while the engine ran.
int ryEscapeKeyEverPressed();
//! The frame number of the last outside frame message (0 before the first).
irr::s32 ryGetSyncFrame();

#endif
