#include "RyFadeApi.h"

#include "RyApiTeardown.h"
#include "RyEngineContext.h"

#include <IGUIEnvironment.h>
#include <IGUIInOutFader.h>

using namespace irr;

namespace
{
// The context holds one reference of its own, so a GUI cleared under it never leaves the
// context pointing at a freed element.
gui::IGUIInOutFader* startFader(u32 colour)
{
	ryStopFade();
	ryRegisterFlatApiTeardowns();
	SRyEngineContext* context = ryGetEngineContext();
	if (!context->gui)
		return nullptr;
	gui::IGUIInOutFader* fader = context->gui->addInOutFader(nullptr, nullptr, -1);
	if (!fader)
		return nullptr;
	fader->grab();
	fader->setColor(video::SColor(colour));
	context->fader = fader;
	return fader;
}
} // namespace

void ryFadeIn(u32 milliseconds, u32 colour)
{
	if (gui::IGUIInOutFader* fader = startFader(colour))
		fader->fadeIn(milliseconds);
}

void ryFadeOut(u32 milliseconds, u32 colour)
{
	if (gui::IGUIInOutFader* fader = startFader(colour))
		fader->fadeOut(milliseconds);
}

void ryStopFade()
{
	SRyEngineContext* context = ryGetEngineContext();
	gui::IGUIInOutFader* fader = static_cast<gui::IGUIInOutFader*>(context->fader);
	if (!fader)
		return;
	context->fader = nullptr;
	fader->remove();
	fader->drop();
}

gui::IGUIInOutFader* ryGetFader()
{
	return static_cast<gui::IGUIInOutFader*>(ryGetEngineContext()->fader);
}
