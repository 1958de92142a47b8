#pragma once
// formProgGPRS.NoEventi as a scoped guard: while any fill runs, the change
// handlers of the window return at once. Nested fills keep it closed until
// the outermost one ends, so an inner fill can never reopen it early.

namespace editor {

class EventGate {
public:
    // True while a fill runs (the system's NoEventi).
    bool NoEventi() const { return depth_ > 0; }

    class Scope {
    public:
        explicit Scope(EventGate &g) : g_(g) { ++g_.depth_; }
        ~Scope() { --g_.depth_; }
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        EventGate &g_;
    };

private:
    int depth_ = 0;
};

}  // namespace editor
