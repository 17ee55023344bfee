#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>

// Work in a folder outside the working folder (a share, a medium) done on a
// helper thread, so that a folder that stops answering while it is written
// or read holds that thread in the kernel, never the windows'. The window's
// thread waits for the work with the program's events running (not the
// user's input) and asks the folder every so often, as the windows ask
// volumes (mounts::askVolume, within its limit): once it does not answer,
// the wait ends and the work is left to end on its own, never joined, so
// that neither a window nor the program's exit waits for it.
namespace lum::mounts {

// How long a work runs before its folder is asked whether it still answers,
// and again after every answer: a folder that answers is waited for as long
// as the work lasts (a slow share, a large file).
constexpr int kAskWhileWorkingMs = 1000;

// Steps run one after the other on a helper thread of their own, in the
// order given. Whatever a step uses must be its own (captured by value or
// shared): the caller may have gone on when it runs. The last step given
// and the objects kept (keep) go on that thread once the steps are over, or
// once they are dropped after the wait was given up; a step running then
// runs to its end (its flag tells it the wait was given up, for a step that
// can still take back what it did before it is over), the later ones are
// dropped.
class FolderWork {
public:
    enum class End { Done, NoAnswer };

    FolderWork();
    // Never waits: the thread ends after its steps (or, given up, after the
    // one it runs).
    ~FolderWork();
    FolderWork(const FolderWork &) = delete;
    FolderWork &operator=(const FolderWork &) = delete;

    using Step = std::function<void(const std::atomic<bool> &gaveUp)>;

    // A step; after one that threw, the later ones are dropped.
    void post(Step step);
    // Kept until the steps are over, and let go on the thread: an object
    // whose end touches the folder (a file set removing its temporary files).
    void keep(std::shared_ptr<void> object);
    // Waits until every step given so far ran, asking folder every
    // kAskWhileWorkingMs: NoAnswer once it did not answer, and then every
    // later step is dropped. The first exception of a step is thrown here.
    End wait(const QString &folder);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

// One work in the folder: FolderWork with one step, waited for.
FolderWork::End runWhileAnswering(const QString &folder, FolderWork::Step work);

} // namespace lum::mounts
