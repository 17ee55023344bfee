#pragma once

#include <cstdlib>

#include <unistd.h>

// Every test program (lumaren_test) starts, as root, in a mount namespace of
// its own whose mounts are private: a mount a test makes is seen by the test
// and the processes it starts, never by another program on the machine, and
// another program's namespace never holds a copy of it (a FUSE medium pulled
// out lazily is let go at once). The namespace is made before main(), while
// the program has no threads; the processes it starts share it. A reaper
// process waits for the program to end, however it ends (a crash, Qt Test's
// time-out, CTest's kill), and then kills every process left in the
// namespace (a FUSE server, a watcher), so that the namespace and its mounts
// go with it.
namespace lum::test {

// The variable that names the process that made the namespace; a program
// started with it set (a child of a test) stays in its parent's namespace.
inline constexpr char kMountNamespaceOwner[] = "LUMAREN_TEST_MOUNTS_OF";

// Whether this process made a namespace of its own at its start (header
// only, for programs without it too).
inline bool madeOwnMountNamespace()
{
    const char *owner = std::getenv(kMountNamespaceOwner);
    return owner && std::strtol(owner, nullptr, 10) == long(::getpid());
}

} // namespace lum::test
