// zuzedozav::detail::seam_t: one replaceable hook (a function or a pointer to
// a neighbour) that any thread may call while another installs or removes it.
// A call holds the value it started with until it ends, and replacing the
// value returns only once no other thread is still inside the old one, so an
// owner that removes its hook may then destroy what the hook reached. A
// thread that replaces the hook from inside one of its own calls does not
// wait for itself.
// Thread-safety: every member may be called from any thread.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace zuzedozav::detail {

// The slots the calling thread is inside, innermost last.
inline std::vector<void const*>& _heldSlots() {
    thread_local std::vector<void const*> held;
    return held;
}

template <class V>
class seam_t {
    struct slot_t {
        explicit slot_t(V v) : value(std::move(v)) {}
        V value;
        std::size_t calls = 0;  // guarded by seam_t::mLock
    };

public:
    // Holds the installed value for its own life; empty when none is installed.
    class use_t {
    public:
        explicit use_t(seam_t& seam) : mSeam(seam) {
            std::lock_guard<std::mutex> guard(seam.mLock);
            mSlot = seam.mSlot;
            if (!mSlot) return;
            ++mSlot->calls;
            _heldSlots().push_back(mSlot.get());
        }
        ~use_t() {
            if (!mSlot) return;
            {
                std::lock_guard<std::mutex> guard(mSeam.mLock);
                --mSlot->calls;
                auto& held = _heldSlots();
                for (auto i = held.rbegin(); i != held.rend(); ++i) {
                    if (*i != mSlot.get()) continue;
                    held.erase(std::next(i).base());
                    break;
                }
            }
            mSeam.mIdle.notify_all();
        }
        use_t(use_t const&) = delete;
        use_t& operator=(use_t const&) = delete;

        explicit operator bool() const { return mSlot != nullptr; }
        V const& get() const { return mSlot->value; }

    private:
        seam_t& mSeam;
        std::shared_ptr<slot_t> mSlot;
    };

    // Installs `value` (an empty one counts as none) and returns the value it
    // replaces once no other thread is inside it.
    V replace(V value) {
        std::shared_ptr<slot_t> old;
        std::unique_lock<std::mutex> guard(mLock);
        old = std::move(mSlot);
        if (value) mSlot = std::make_shared<slot_t>(std::move(value));
        if (!old) return V();
        std::size_t own = 0;
        for (void const* s : _heldSlots())
            if (s == old.get()) ++own;
        mIdle.wait(guard, [&] { return old->calls <= own; });
        // The calling thread may still be running the old value: copy it.
        if (own) return old->value;
        return std::move(old->value);
    }

private:
    // Guards mSlot and every slot's call count.
    std::mutex mLock;
    std::condition_variable mIdle;
    std::shared_ptr<slot_t> mSlot;
};

}  // namespace zuzedozav::detail
