// Where the engine's real time comes from: the machine's clock for the desktop program, a
// virtual clock in tests so that a 30-second wait costs no wall time.
#pragma once

#include <chrono>

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed point; never goes backwards.
    virtual double Now() const = 0;
};

class RealClock final : public Clock {
public:
    double Now() const override;

private:
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

class VirtualClock final : public Clock {
public:
    double Now() const override { return now; }
    void Advance(double seconds) {
        if (seconds > 0) {
            now += seconds;
        }
    }

private:
    double now = 0;
};
