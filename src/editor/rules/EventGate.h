#pragma once
// formProgGPRS.NoEventi as a scoped guard: while any fill runs, the change
// handlers of the window return at once. Nested fills keep it closed until
// the outermost one ends, so an inner fill can never reopen it early.

#include <functional>

namespace editor {

class EventGate {
public:
    // True while a fill runs (the system's NoEventi).
    bool NoEventi() const { return depth_ > 0; }

    class Scope {
    public:
        explicit Scope(EventGate &g) : g_(g) { ++g_.depth_; }
        ~Scope()
        {
            if (--g_.depth_ == 0 && g_.deferred_) {
                auto run = std::move(g_.deferred_);
                g_.deferred_ = nullptr;
                run();
            }
        }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        EventGate &g_;
    };

    // Something that could not run while the gate was closed (a refresh of
    // the pages asked for while a help box held it): it runs once the
    // outermost scope ends. A later request replaces an earlier one.
    void deferUntilOpen(std::function<void()> run) { deferred_ = std::move(run); }

private:
    int depth_ = 0;
    std::function<void()> deferred_;
};

}  // namespace editor
