#pragma once
// What a fuzz target's driver needs of afl-fuzz, for a build whose code gcc instruments with
// -fsanitize-coverage=trace-pc (BRINDO_FUZZ): the edge map the callback fills, and the
// fork server in persistent mode. Outside afl-fuzz the callback writes nowhere that matters
// and neither function is called.

namespace afl {

// Starts the fork server when afl-fuzz runs the program (its shared memory is named in
// __AFL_SHM_ID and it listens on fds 198/199): called once the expensive set-up is done, it
// returns only in a child forked from that state. False when not run by afl-fuzz.
bool StartForkServer();

// The persistent loop: true while the child is to run one more input, up to `count`
// inputs; between two it stops itself so afl-fuzz can hand it the next. The edge map
// counts only what each input runs.
bool NextInput(unsigned count);

} // namespace afl
