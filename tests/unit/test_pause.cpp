// The play loop's pause on the virtual clock: nothing of the match moves while it lasts,
// the paused picture shows over the last frame, only P or Pause lets the match go on (the
// focus coming back does not), and Escape ends a paused match with its last frame shown.
#include "simmatch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

bool setup()
{
    std::string why;
    bool ok = sim_setup(HOPLARK_DAT, &why);
    EXPECT_TRUE(ok) << why;
    return ok;
}

// The frame buffer's pixels, to compare pictures.
std::vector<int> pixels()
{
    std::vector<int> p;
    for (int y = 0; y < GAME_H; y++)
        for (int x = 0; x < GAME_W; x++) p.push_back(getpixel(buffer, x, y));
    return p;
}

// A state of the match that every moving thing changes.
struct snapshot {
    int64_t now;
    long czas_v, ktory_v, cloud, zep_x1, zep_y1;
    bool operator==(const snapshot &) const = default;
};
snapshot take()
{
    return {vclock::now(), czas, ktory, chmur_x[1], zep_x[1], zep_y[1]};
}

} // namespace

// Paused by a key, by the focus lost: the clock, the time counter, the enemies, the clouds
// and the popups stand still and the picture with them, over many passes; the focus back
// changes nothing; P lets it go on, and the clock moves again.
TEST(Pause, NothingMovesUntilAPauseKey)
{
    if (!setup()) return;
    for (const char *how : {"P", "Pause", "focus"}) {
        SCOPED_TRACE(how);
        sim_options o;
        o.end_left_paused = false; // the hooks press the keys
        o.players = 2;
        o.seed = 3;
        o.fps = 50;
        o.until = 30;
        const int key = std::string(how) == "Pause" ? KEY_PAUSE : KEY_P;
        int pass = 0, frames_at_pause = -1;
        snapshot at_pause{};
        std::vector<int> picture;
        bool checked = false;
        o.before_frame = [&] {
            ++pass;
            if (pass == 100) {
                if (std::string(how) == "focus")
                    vclock::set_focused(false);
                else
                    vclock::set_key(key, true);
            }
            if (pass == 101) {
                vclock::set_key(key, false);
                EXPECT_TRUE(vclock::paused());
                at_pause = take();
                picture = pixels();
                frames_at_pause = int(vclock::presents());
            }
            if (pass == 150) vclock::set_focused(true);
            if (pass > 101 && pass < 300) {
                EXPECT_TRUE(vclock::paused());
                EXPECT_EQ(take(), at_pause);
            }
            if (pass == 299) {
                EXPECT_EQ(pixels(), picture);
                EXPECT_EQ(int(vclock::presents()) - frames_at_pause, 198); // shown each pass
                vclock::set_key(KEY_P, true);
            }
            if (pass == 300) vclock::set_key(KEY_P, false);
            if (pass == 310) {
                EXPECT_FALSE(vclock::paused());
                EXPECT_GT(vclock::now(), at_pause.now);
                checked = true;
            }
        };
        o.on_play_start = [] {
            for (int i = 1; i <= zep_ile; i++) zep_y[i] = -1000000; // none lands
            bonus_points = 1000000;
        };
        const sim_result r = sim_run(o);
        EXPECT_TRUE(checked);
        EXPECT_EQ(r.end, END_UNTIL);
        EXPECT_EQ(r.frames, 30 * 50); // the paused passes drew no frame of play
        EXPECT_EQ(vclock::pause_calls(), 2);
    }
}

// The paused picture: the pause's words over the last frame; Escape ends the paused match,
// and the game-over screen's picture is the last frame of play without them.
TEST(Pause, EscapeEndsAPausedMatchOverItsLastFrame)
{
    if (!setup()) return;
    sim_options o;
    o.end_left_paused = false;
    o.seed = 5;
    o.fps = 50;
    std::vector<int> last_frame, paused_picture;
    int pass = 0;
    o.on_frame = [&](sim_frame &) { last_frame = pixels(); };
    o.before_frame = [&] {
        ++pass;
        if (pass == 20) vclock::set_key(KEY_P, true);
        if (pass == 22) paused_picture = pixels();
        if (pass == 25) vclock::set_key(KEY_ESC, true);
    };
    const sim_result r = sim_run(o);
    EXPECT_EQ(r.end, END_ESCAPE);
    EXPECT_EQ(r.frames, 19);
    EXPECT_NE(paused_picture, last_frame);
    EXPECT_EQ(pixels(), last_frame); // after play_end
    EXPECT_FALSE(vclock::paused());
    EXPECT_EQ(vclock::pause_calls(), 2);
    vclock::release_keys();
}
