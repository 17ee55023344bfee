#pragma once

// The print tests' printer: a recording back end with fixed metrics in place
// of the system's printers from each test's init() to its cleanup(). A test
// class takes it as a base beside QObject and calls startRecording() and
// stopRecording(); `backend` holds what was printed.
#include "print/printer.h"

#include <memory>

namespace lum::test {

class RecordingPrinter {
protected:
    void startRecording()
    {
        backend = std::make_unique<lum::print::RecordingPrinterBackend>();
        override_ = std::make_unique<lum::print::PrinterBackendOverride>(backend.get());
    }
    void stopRecording()
    {
        override_.reset();
        backend.reset();
    }

    std::unique_ptr<lum::print::RecordingPrinterBackend> backend;
    std::unique_ptr<lum::print::PrinterBackendOverride> override_;
};

} // namespace lum::test
