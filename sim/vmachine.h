// vmachine.h: the virtual machine of hoplark-sim, the tests and the benchmarks: the virtual
// clock (vclock.h) and, in the clock's namespace, the rest of the seam of platform.h
// around it: the keys the caller sets, the samples and tunes played with their times, the
// options screen's switches, the collision passes' watch and the pictures shown.
#pragma once

#include "vclock.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vclock
{

// Forgets every callback, key, sample, tune and hook; time goes back to 0; burst mode off.
void reset();

// What sys_focused() answers (true after reset()).
void set_focused(bool on);

// Keyboard state seen through sys_key().
void set_key(int k, bool down);
void release_keys();

// Every sys_play_sample() since reset(), in order, with the time it was played.
struct sample_play {
    int64_t t;
    int sample;
};
const std::vector<sample_play> &samples();
int sample_count(int sample);

// Music calls seen through sys_play_midi()/sys_stop_midi(): the tune playing (-1: none;
// a tune started without looping counts as playing until the next music call).
int tune_playing();
struct midi_call {
    int64_t t;
    int tune; // -1: stop_midi
    bool loop;
};
const std::vector<midi_call> &midi_calls();

// Display and sound switches of the options screen: the last mode asked for (both
// always succeed on the virtual machine) and how many calls were made.
bool fullscreen();
bool sound_on();
int fullscreen_calls();
int sound_calls();

// Called by sys_collision_pass_done() at the end of every collision pass with its player;
// may be null. Kept by reset(), so that a check set before a match watches all of it.
void set_pass_hook(void (*hook)(int player));

// Called by sys_present() and sys_show() with the picture; may be empty.
void set_present_hook(void (*hook)());
uint64_t presents(); // sys_present() and sys_show() calls since reset()

} // namespace vclock
