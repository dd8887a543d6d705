// velmora::coroutine: a stackless coroutine for asynchronous operations.
// An operation is one object with one step function; the step is resumed
// after each asynchronous wait and branches on the resume point. The object
// owns itself from `_adopt` until it finishes (resume point -1); while a wait
// is outstanding, the completion handler (a wrapper) keeps it alive.
//
//   void step() {
//       velmora::coroutine_ref ref(this);
//       switch (ref) {
//       case 0: ref = 1; start_async_wait(wrapper<op_t>(this)); return;
//       case 1: ...;  // falls off the end: the operation terminates
//       }
//   }
//
// A step that returns without assigning the resume point, or after
// assigning -1, ends the operation: the reference's destructor calls the
// virtual terminate() (at least once; overrides must tolerate repeats).
// Thread-safety: the steps of one operation must never overlap (at most one
// wait outstanding); handles may be copied and dropped on any thread.
#pragma once

#include <memory>

namespace velmora {

class coroutine {
public:
    coroutine() = default;
    virtual ~coroutine() = default;
    coroutine(const coroutine&) = delete;
    coroutine& operator=(const coroutine&) = delete;

    // Runs the next step as if a wait had completed without error.
    virtual void operator()() = 0;
    virtual void terminate() { base_terminate(); }

    // A copy of the self-owning pointer; empty once the operation finished.
    std::shared_ptr<coroutine> handle() const { return mSelf; }
    int resume_point() const { return mValue; }
    bool finished() const { return mValue == -1; }

    // Makes a newly allocated coroutine own itself. Call once, right after new.
    static void _adopt(coroutine* c) { c->mSelf.reset(c); }

    class base_wrapper;
    template <class T>
    class wrapper;

protected:
    // Resume point -1; the self-ownership is released (the caller must hold a
    // handle if it touches the object afterwards).
    void base_terminate() {
        mValue = -1;
        std::shared_ptr<coroutine> self = std::move(mSelf);
    }

private:
    friend class coroutine_ref;
    int mValue = 0;
    std::shared_ptr<coroutine> mSelf;
};

// Lives for one call of a step function and keeps the coroutine alive for it.
class coroutine_ref {
public:
    explicit coroutine_ref(coroutine* c) : mValue(&c->mValue), mHandle(c->handle()), mCoroutine(c) {}
    ~coroutine_ref() {
        if (!mModified || *mValue == -1) mCoroutine->terminate();
    }
    coroutine_ref(const coroutine_ref&) = delete;
    coroutine_ref& operator=(const coroutine_ref&) = delete;

    operator int() const { return *mValue; }
    coroutine_ref& operator=(int value) {
        *mValue = value;
        mModified = true;
        return *this;
    }

private:
    int* mValue;
    bool mModified = false;
    std::shared_ptr<coroutine> mHandle;
    coroutine* mCoroutine;
};

class coroutine::base_wrapper {
public:
    explicit base_wrapper(coroutine* c) : mCoroutine(c->handle()) {}

protected:
    std::shared_ptr<coroutine> mCoroutine;
};

// A handle typed as the operation's own class; the completion handler
// given to an asynchronous wait.
template <class T>
class coroutine::wrapper : public coroutine::base_wrapper {
public:
    explicit wrapper(T* c) : base_wrapper(c) {}
    T& cast() { return static_cast<T&>(*mCoroutine); }
    const T& cast() const { return static_cast<const T&>(*mCoroutine); }
    void operator()() { (*mCoroutine)(); }
    template <class... A>
    void operator()(const A&... args) {
        cast().step(args...);
    }
};

}  // namespace velmora
