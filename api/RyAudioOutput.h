// The process's one audio output: an SDL device that mixes every playing music in its
// callback. One device serves all players because SDL's dummy and disk drivers, which run
// where there is no sound card, open a single output device only, while a demo keeps a music
// per part loaded. The main thread reaches the players only under SDL's device lock.
#ifndef RY_AUDIO_OUTPUT_H_INCLUDED
#define RY_AUDIO_OUTPUT_H_INCLUDED

class CRyMp3Player;

const int RY_AUDIO_OUTPUT_RATE = 44100;
const int RY_AUDIO_OUTPUT_CHANNELS = 2;

//! Joins the output, opening the device for the first player (on the dummy driver, with one
//! WARN line, when no sound device can be had). False when no device opens at all.
bool ryAudioOutputJoin(CRyMp3Player* player);
//! Leaves the output; the last player closes the device. The player's callback share has
//! ended when this returns.
void ryAudioOutputLeave(CRyMp3Player* player);
//! SDL's device lock: the callback does not run while it is held.
void ryAudioOutputLock();
void ryAudioOutputUnlock();

#endif
