#pragma once

/// The resident memory of this process, as the kernel counts it (Linux only; 0 elsewhere).
class ProcessMemory {
public:
    /// The most this process has held resident since it started, in MiB.
    static double peakResidentMb();
    /// What it holds resident now, in MiB.
    static double residentMb();
};
