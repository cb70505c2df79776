// gcroot<T>: the one-word owner of a strong GC handle to a managed object of the companion class
// T (a view class from CompanionContract.h).
//
//   gcroot<Gui::CameraControlDialog> dialog;          // a handle with no target
//   dialog = Gui::CameraControlDialog::New();         // the handle now keeps the dialog alive
//   dialog->Show();                                   // target read out immediately before use
//
// The holder owns the handle, not the object: freeing the handle drops this library's reference
// and leaves the object's further life to the collector. Never copied.
#pragma once

#include "runtime/Managed.h"

#include <cstdint>

namespace Corvane2_ILBridge {

template <class T>
class gcroot {
public:
    /// Allocates a handle with no target.
    gcroot() : m_handle(Corvane2_Runtime::NewHandle()) {}

    /// Frees the handle.
    ~gcroot()
    {
        Corvane2_Runtime::FreeHandle(static_cast<Corvane2_Runtime::Handle>(m_handle));
        m_handle = 0;
    }

    gcroot(const gcroot&) = delete;
    gcroot& operator=(const gcroot&) = delete;

    /// Makes the handle keep `target` alive instead.
    gcroot& operator=(const T& target)
    {
        Corvane2_Runtime::SetHandleTarget(static_cast<Corvane2_Runtime::Handle>(m_handle),
                                          target.object());
        return *this;
    }

    /// The handle's target, as a view that lives until the end of the full expression: the raw
    /// object pointer stays on the stack, where the collector sees and pins it.
    class Target {
    public:
        explicit Target(T view) : m_view(view) {}
        T* operator->() { return &m_view; }

    private:
        T m_view;
    };

    Target operator->()
    {
        return Target(T(Corvane2_Runtime::HandleTarget(static_cast<Corvane2_Runtime::Handle>(m_handle))));
    }

private:
    std::uintptr_t m_handle;
};

} // namespace Corvane2_ILBridge
