// Runs a fuzz entry point once on each input, where the compiler has no
// fuzzing engine (gcc): every file named on the command line, and every file
// of a folder named there, in name order. A fault stops the run under the
// sanitizers; the file's name is printed before it runs, so it can be told.
// As with libFuzzer's replay, an input that runs a minute has hung (the
// alarm ends the run), and one after which the process holds more than
// 2 GiB of memory has run away.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

constexpr unsigned kSecondsPerInput = 60;
constexpr long kMemoryLimitKiB = 2048L * 1024;

bool runOn(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        return false;
    }
    const QByteArray input = file.readAll();
    std::fprintf(stderr, "Running: %s (%lld bytes)\n", qPrintable(path), static_cast<long long>(input.size()));
    ::alarm(kSecondsPerInput);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.constData()), size_t(input.size()));
    ::alarm(0);
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) == 0 && usage.ru_maxrss > kMemoryLimitKiB) {
        std::fprintf(stderr, "out of memory: %ld MiB after %s\n", usage.ru_maxrss / 1024, qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int inputs = 0;
    bool sound = true;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg.startsWith(QLatin1Char('-')))
            continue; // a libFuzzer option (-runs=0 ...): this runner does each input once anyway
        if (QFileInfo(arg).isDir()) {
            const QDir folder(arg);
            for (const QString &name : folder.entryList(QDir::Files, QDir::Name)) {
                sound = runOn(folder.filePath(name)) && sound;
                ++inputs;
            }
        } else {
            sound = runOn(arg) && sound;
            ++inputs;
        }
    }
    std::fprintf(stderr, "Executed %d inputs\n", inputs);
    return sound && inputs > 0 ? 0 : 1;
}
