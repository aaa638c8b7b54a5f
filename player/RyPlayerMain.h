// The program entry: decides the job from the command line, sets the engine up, runs the mode.
#ifndef RY_PLAYER_MAIN_H_INCLUDED
#define RY_PLAYER_MAIN_H_INCLUDED

//! The program's exit status: 0 after a job done, 1 after a job that failed (nothing played, a
//! failed capture, a broken scene checked), 255 when start-up, the file's name or format, the
//! command line, a cancelled dialog or the engine set-up stopped it; 128 + the signal's number
//! when SIGINT or SIGTERM stopped it (its run loops end as when the window is closed).
int ryPlayerMain(int argc, char** argv);

#endif
