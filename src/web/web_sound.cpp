// web_sound.cpp: the archive's samples and the tunes through WebAudio (hoplark_web.js). The
// samples are handed to the page once, as they are in the archive (16-bit unsigned mono,
// 44100 Hz); the tunes were rendered to audio files at build time (tunes/NAME.ogg, NAME as
// in the archive's object list) and are fetched after the first key press or click, which
// is also when the browser lets sound start: until then a sample asked for is dropped.
#include "web.h"

#include "game.h"

#include "vclock.h"

#include "../machine/sound_mix.h"

extern "C" {
// hoplark_web.js
void hl_sound_start(double effects_gain);
void hl_sound_sample(int k, const void *data, int length, int bits, int stereo, int freq);
void hl_tune_name(int k, const char *name);
int hl_sound_play(int k);
void hl_tune_play(int k, int loop);
void hl_tune_stop();
void hl_tune_pause(int on);
int hl_sound_set(int on);
}

namespace
{

// The desktop's restart gap (sound_mix.h). The callbacks run by virtual time, so the gap is
// measured on the virtual clock.
constexpr int64_t RESTART_GAP = vclock::ms(SOUND_RESTART_GAP_MS);
int64_t last_start[OBJ_SAMPLES];
bool started[OBJ_SAMPLES];
int asked[OBJ_COUNT];

} // namespace

void sound_start()
{
    // The desktop's mix: the effects at their volume, a centred voice at half its level on
    // each side (the tunes were rendered at the music's volume).
    hl_sound_start(SOUND_EFFECTS_VOLUME / 255.0 / 2);
    for (int k = 0; k < OBJ_COUNT; k++) {
        if (archive_objects[k].type == DAT_SAMPLE) {
            const SAMPLE *s = static_cast<const SAMPLE *>(data[k].dat);
            hl_sound_sample(k, s->data, int(s->len), s->bits, s->stereo, s->freq);
        }
        if (archive_objects[k].type == DAT_MIDI) hl_tune_name(k, archive_objects[k].name);
    }
}

void sound_play(int k)
{
    if (k < 0 || k >= OBJ_SAMPLES) return; // not a sample
    asked[k]++;
    const int64_t now = vclock::now();
    if (started[k] && now - last_start[k] < RESTART_GAP && now >= last_start[k]) return;
    started[k] = true;
    last_start[k] = now;
    hl_sound_play(k);
}

void sound_tune(int k, bool loop)
{
    if (k >= 0 && k < OBJ_COUNT) asked[k]++;
    hl_tune_play(k, loop ? 1 : 0);
}

void sound_tune_stop()
{
    hl_tune_stop();
}

void sound_tune_pause(bool on)
{
    hl_tune_pause(on ? 1 : 0);
}

bool sound_set(bool on)
{
    return hl_sound_set(on ? 1 : 0) != 0;
}

int sound_asked(int k)
{
    return k >= 0 && k < OBJ_COUNT ? asked[k] : 0;
}
