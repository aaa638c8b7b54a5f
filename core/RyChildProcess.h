// The rules for every process the player starts (the guard that holds a dialog program and the
// program itself, SDL's box child, the display mode watcher), and for the player as their parent,
// in one place:
// - the player sees its children end: SIGCHLD is at its default whatever it was started with (the
//   kernel reaps the children of a parent that ignores it, and a wait never learns how one ended);
// - the stop signals reach the player: they are unblocked whatever mask it was started with;
// - a child starts as a shell would start it: every signal at its default action, an empty mask,
//   but SIGINT, SIGQUIT and SIGHUP stay ignored where the player was started with them ignored
//   (a shell's background job, nohup);
// - a child ends when its parent ends, however the parent ends (its parent-death signal);
// - a child that holds a dialog runs in a process group of its own, which a stop ends: first with
//   SIGTERM, then, when the group is still there after a short grace (or on a second stop), with
//   SIGKILL;
// - a child that is a copy of the player and lives on (the guard of a dialog) carries a name of
//   its own, in ps and top and as its command line: a kill meant for the player spares it;
// - a child that never execs (SDL's box) takes its environment by a pointer made before the fork:
//   in a copy of a process that had other threads only calls that take no lock may run.
// The functions marked "in a child" take no lock and allocate nothing.
#ifndef RY_CHILD_PROCESS_H_INCLUDED
#define RY_CHILD_PROCESS_H_INCLUDED

#include <cstddef>
#include <spawn.h>
#include <string>
#include <sys/types.h>
#include <vector>

//! What a stop sends a child's group first, and how long it waits before it sends SIGKILL.
const int RY_CHILD_STOP_SIGNAL = 15; // SIGTERM
const int RY_CHILD_STOP_GRACE_MS = 1500;

//! Records which of SIGINT, SIGQUIT and SIGHUP the player was started with ignored. Once, before
//! any handler goes in; later calls do nothing.
void ryReadInheritedSignals();

//! True when the player was started with the signal ignored (SIGINT, SIGQUIT or SIGHUP).
bool ryInheritedIgnored(int signal);

//! Makes the player a parent that sees its children end and that the stop signals reach: SIGCHLD
//! at its default action, and the stop signals and SIGQUIT unblocked on the calling thread.
void ryTakeParentSignals();

//! In a child: every signal at its default action (but those the player was started with
//! ignored) and an empty signal mask, as a program started from a shell has them.
void ryResetChildSignals();

//! The same start for a program started with posix_spawn: sets the attributes' flags to flags
//! with the signal ones added, every signal at its default (but those the player was started
//! with ignored) and an empty mask.
void ryChildSpawnSignals(posix_spawnattr_t& attributes, short flags);

//! In a child: the signal comes when parent ends. False when parent ended already (before the
//! signal was asked for); the child should end then.
bool ryDieWithParent(pid_t parent, int signal);

//! Where the calling process's command line lies in its memory (its argument area, as
//! /proc/<pid>/cmdline shows it). Read before a fork, for a child that is a copy of the player to
//! write its own name over its copy; empty when /proc does not tell it.
struct SRyArgumentArea
{
	char* start = nullptr;
	size_t size = 0;
};
SRyArgumentArea ryArgumentArea();

//! In a child that is a copy of the player: names it in ps and top (15 characters at most), and
//! writes the name (cut to the area) over its command line, so that neither the process list nor
//! a kill by the player's command line (pkill -f) takes it for a second player.
void ryNameProcess(const char* name, const SRyArgumentArea& commandLine);

//! The player's environment with settings (NAME=VALUE pairs) put over it, made before a fork for
//! the child to take: a setting replaces its name's entry.
struct SRyChildEnvironment
{
	explicit SRyChildEnvironment(const std::vector<std::string>& settings);
	SRyChildEnvironment(const SRyChildEnvironment&) = delete;
	SRyChildEnvironment& operator=(const SRyChildEnvironment&) = delete;

	//! The entries as execve and environ take them, ending with a null pointer.
	char** entries() { return pointers.data(); }

private:
	std::vector<std::string> texts;
	std::vector<char*> pointers;
};

#endif
