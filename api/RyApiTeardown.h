// Hands the engine's stop the deletes of the object, image, camera-effect, effect and cube-map
// families, so every entry is released while the driver still exists, and the state that
// belongs to the GUI (the screen fader, the text font) is let go with it.
#ifndef RY_API_TEARDOWN_H_INCLUDED
#define RY_API_TEARDOWN_H_INCLUDED

//! Registers the families with the registries' teardown; calling it again changes nothing. Each
//! family calls it when it makes something the stop must release.
void ryRegisterFlatApiTeardowns();

#endif
