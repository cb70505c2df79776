// Memory running out inside the library: the Nth allocation the library itself asks for fails,
// for every N until the operation no longer reaches that many. std::bad_alloc reaches the caller,
// nothing the operation took is left behind (no GC handle, no allocation made on the way), and
// the object is cleanly destroyed or stays usable.
//
// This program replaces the global operator new and delete for the whole process. Only
// allocations made from the library's own code are failed: the probe companions' native journal
// is reached through managed frames, which a C++ exception must not cross.
#include "HandleCounter.h"
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2/ManagedException.h>
#include <ProbeJournal.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <ostream>
#include <string>

namespace {

// Every block carries a header: whether it was made on the watched thread while watching, so that
// its release is counted too.
struct alignas(std::max_align_t) Header {
    bool counted;
};

thread_local bool t_watching = false;
thread_local long t_live = 0;         // counted blocks not yet released
thread_local long t_libraryCalls = 0; // allocations asked for by the library's code so far
thread_local long t_failAt = 0;       // the library's allocation to fail (1-based), 0 for none
const void* g_libraryBase = nullptr;

bool FromTheLibrary(const void* caller)
{
    Dl_info info{};
    return g_libraryBase != nullptr && dladdr(caller, &info) != 0 && info.dli_fbase == g_libraryBase;
}

void* Allocate(std::size_t size, const void* caller, bool mayThrow)
{
    if (t_watching && FromTheLibrary(caller) && ++t_libraryCalls == t_failAt) {
        if (mayThrow) {
            throw std::bad_alloc();
        }
        return nullptr;
    }
    void* block = std::malloc(sizeof(Header) + (size == 0 ? 1 : size));
    if (block == nullptr) {
        if (mayThrow) {
            throw std::bad_alloc();
        }
        return nullptr;
    }
    auto* header = static_cast<Header*>(block);
    header->counted = t_watching;
    if (t_watching) {
        ++t_live;
    }
    return header + 1;
}

void Release(void* pointer)
{
    if (pointer == nullptr) {
        return;
    }
    Header* header = static_cast<Header*>(pointer) - 1;
    if (header->counted) {
        --t_live;
    }
    std::free(header);
}

} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size, __builtin_return_address(0), true);
}
void* operator new[](std::size_t size)
{
    return Allocate(size, __builtin_return_address(0), true);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, __builtin_return_address(0), false);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, __builtin_return_address(0), false);
}
void operator delete(void* pointer) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer) noexcept
{
    Release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    Release(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    Release(pointer);
}

namespace {

constexpr char kLongTitle[] = "A title long enough to need memory of its own";

struct AllocationCase {
    const char* name;
    // Makes what the operation needs (outside the watch), runs it, and cleans up (outside too).
    std::function<void()> prepare;
    std::function<void()> operation;
    std::function<void()> cleanUp;
    // After a failure and the clean-up: the object the operation used still works.
    std::function<void()> stillUsable;
    long leastFailurePoints; // allocations of the library the operation makes at the least
};

void PrintTo(const AllocationCase& c, std::ostream* os)
{
    *os << c.name;
}

std::unique_ptr<Corvane2::CameraControlDlg> g_control;
std::unique_ptr<Corvane2::CameraSelectionDlg> g_selection;

const AllocationCase kCases[] = {
    {"ControlConstruction", [] {}, [] { g_control = std::make_unique<Corvane2::CameraControlDlg>(); },
     [] { g_control.reset(); }, [] {}, 2},
    {"SelectionConstruction", [] {}, [] { g_selection = std::make_unique<Corvane2::CameraSelectionDlg>(); },
     [] { g_selection.reset(); }, [] {}, 2},
    {"ControlSetTitle", [] { g_control = std::make_unique<Corvane2::CameraControlDlg>(); },
     [] { g_control->SetTitle(kLongTitle); }, [] {},
     [] {
         g_control->SetTitle(kLongTitle);
         g_control.reset();
     },
     1},
    {"SelectionSetTitle", [] { g_selection = std::make_unique<Corvane2::CameraSelectionDlg>(); },
     [] { g_selection->SetTitle(kLongTitle); }, [] {},
     [] {
         g_selection->SetTitle(kLongTitle);
         g_selection.reset();
     },
     1},
    {"ControlShowModal", [] { g_control = std::make_unique<Corvane2::CameraControlDlg>(); },
     [] { g_control->ShowModal(); }, [] {},
     [] {
         g_control->ShowModal();
         g_control.reset();
     },
     0},
    {"SelectionShowModal",
     [] {
         g_selection = std::make_unique<Corvane2::CameraSelectionDlg>();
         ProbeJournal::SetShowModalAnswer(true);
         ProbeJournal::SetSelection({{1, 2, 3, 4}, {5, 6, 7, 8}});
     },
     [] {
         bool ok = false;
         unsigned int size = 2;
         Corvane2::ZVTGuid records[2]{};
         g_selection->ShowModal(&ok, records, &size);
     },
     [] {},
     [] {
         bool ok = false;
         unsigned int size = 2;
         Corvane2::ZVTGuid records[2]{};
         g_selection->ShowModal(&ok, records, &size);
         EXPECT_TRUE(ok);
         EXPECT_EQ(records[1].value[3], 8u);
         g_selection.reset();
     },
     0},
};

class AllocationFailure : public ::testing::TestWithParam<AllocationCase> {
protected:
    static void SetUpTestSuite()
    {
        RuntimeTest::Ready();
        // The library's base, from one of its functions as the loader finds it in the library
        // itself (an address taken in this program could be this program's own stub or copy).
        void* const library = dlopen("libCorvane2GUI_v140.so", RTLD_LAZY | RTLD_NOLOAD);
        ASSERT_NE(library, nullptr);
        void* const hide = dlsym(library, "_ZN8Corvane216CameraControlDlg4HideEv");
        dlclose(library);
        Dl_info info{};
        ASSERT_NE(dladdr(hide, &info), 0);
        g_libraryBase = info.dli_fbase;
        // Every case once without a failure, so that what the library makes once per process
        // (thunks, the resolver's registration, the companions) is made before anything is
        // watched.
        for (const AllocationCase& c : kCases) {
            c.prepare();
            c.operation();
            c.cleanUp();
            c.stillUsable();
        }
        ProbeJournal::SetRecording(false);
    }
    static void TearDownTestSuite() { ProbeJournal::SetRecording(true); }
};

TEST_P(AllocationFailure, BadAllocReachesTheCallerAndNothingIsLeftBehind)
{
    const AllocationCase& c = GetParam();
    for (long failAt = 1;; ++failAt) {
        ASSERT_LT(failAt, 1000) << "the operation never stops allocating";
        c.prepare();
        const long handles = HandleCounter::Live();
        bool failed = false;
        t_libraryCalls = 0;
        t_live = 0;
        t_failAt = failAt;
        t_watching = true;
        try {
            c.operation();
        } catch (const std::bad_alloc&) {
            failed = true;
        } catch (...) {
            t_watching = false;
            ADD_FAILURE() << "allocation " << failAt << ": another exception than std::bad_alloc";
            failed = true;
        }
        c.cleanUp();
        t_watching = false;
        const long reached = t_libraryCalls;
        EXPECT_EQ(t_live, 0) << "allocation " << failAt << ": blocks left behind";
        if (!failed) {
            EXPECT_LT(reached, failAt);
            EXPECT_GE(failAt - 1, c.leastFailurePoints) << "the library's allocations were not reached";
            c.stillUsable();
            break;
        }
        EXPECT_EQ(HandleCounter::Live(), handles) << "allocation " << failAt << ": GC handles left behind";
        c.stillUsable();
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, AllocationFailure, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
