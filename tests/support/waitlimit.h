#pragma once

// How long a test waits for something before it gives up on it. A test
// waits for a condition (a child process started, a lock taken, an answer
// come, a run ended), never for a time; the limit only ends a test whose
// condition never comes. It lies far above what the slowest machine takes
// with every core busy with other work, so that a loaded machine never fails
// a test: only the condition's coming ends the wait when all is well.
// Header only.

namespace lum::test {

inline constexpr int kWaitLimitMs = 120000;

} // namespace lum::test
