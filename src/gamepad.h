// gamepad.h: the first two gamepads as extra key sources, through Allegro's joystick
// interface. Pad 1 holds player 1's keys (left, right, jump), pad 2 player 2's; in the
// menus pad 1 holds Up, Down and Enter instead; pad 1's start or back button holds Escape.
#pragma once

// Start-up, main thread: installs Allegro's joystick support with whatever driver finds a
// device. No device, or no joystick support: the pads hold no keys, and nothing is said.
void pad_start();

// Main thread, once a frame: reads the pads and publishes the keys they hold. Twice a
// second it also looks for pads plugged in or unplugged.
void pad_poll();

// The folder whose js0, js1, ... device files are watched for pads coming and going
// (/dev/input unless the tests point it elsewhere).
void pad_watch(const char *dir);

// Main thread: whether the menus (and the game-over screen) are showing rather than play.
// A face button held across the change does not count as Enter until it is let go.
void pad_menus(bool on);

// Any thread (the control tick calls it through sys_key): non-zero while a pad holds the
// key (an Allegro KEY_* number), as published by the last pad_poll.
int pad_key(int k);
