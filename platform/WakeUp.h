#pragma once
// A signal from a worker thread to the thread that waits for it, carried by a file descriptor that
// the waiter's event loop watches (QSocketNotifier on Descriptor()), so the waiter never polls. The
// write and the read also order the worker's work before what the waiter does next, in a way that
// thread checkers can see.
namespace zanto {

class WakeUpSignal {
public:
    WakeUpSignal();
    ~WakeUpSignal();
    WakeUpSignal(const WakeUpSignal &) = delete;
    WakeUpSignal &operator=(const WakeUpSignal &) = delete;

    bool Valid() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    void Raise(); // any thread
    void Take();  // the waiting thread, once the descriptor is readable
    // Blocks up to `milliseconds` for the signal; true (and taken) when it came.
    bool TakeWithin(int milliseconds);

private:
    int fd_ = -1;
};

} // namespace zanto
