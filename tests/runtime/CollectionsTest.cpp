// Calls that make runtime objects, repeated from a thread the library attached until their own
// allocations have started several collections. A runtime object allocated through the C API on
// a thread in GC-safe mode aborts the process under the default thread-suspend mode as soon as
// the allocation has to collect; a few calls never get there, so only repetition shows it.
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2Camera/SimulatedCameras.h>
#include <ProbeJournal.h>

#include <mono/metadata/mono-gc.h>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <thread>

namespace {

struct RepeatedCall {
    const char* name;
    std::function<void(Corvane2::CameraControlDlg&, Corvane2::CameraSelectionDlg&)> call;
};
void PrintTo(const RepeatedCall& c, std::ostream* os) { *os << c.name; }

class Collections : public testing::TestWithParam<RepeatedCall> {
protected:
    void SetUp() override
    {
        RuntimeTest::Ready();
        ProbeJournal::Clear();
        ProbeJournal::SetRecording(false); // the journal would allocate too, in managed code
    }
    void TearDown() override { ProbeJournal::Clear(); }
};

TEST_P(Collections, CallsSurviveTheCollectionsTheirAllocationsStart)
{
    Corvane2::CameraControlDlg control;
    Corvane2::CameraSelectionDlg selection;
    const int before = mono_gc_collection_count(0);
    int collections = 0;
    // A fresh native thread: the library attaches it on its first call.
    std::thread caller([&] {
        for (int i = 0; i < 2000000 && collections < 3; ++i) {
            GetParam().call(control, selection);
            if (i % 1024 == 0) {
                collections = mono_gc_collection_count(0) - before;
            }
        }
    });
    caller.join();
    EXPECT_GE(collections, 3) << "too few collections to show anything";
}

using Corvane2::CameraControlDlg;
using Corvane2::CameraSelectionDlg;

const RepeatedCall kCalls[] = {
    {"ControlSetTitle",
     [](CameraControlDlg& control, CameraSelectionDlg&) { control.SetTitle("Camera 0123456789 ABCDEFGHIJKLMN"); }},
    {"SelectionSetTitle",
     [](CameraControlDlg&, CameraSelectionDlg& selection) { selection.SetTitle("Select the cameras to open"); }},
    {"Connect",
     [](CameraControlDlg& control, CameraSelectionDlg&) { control.Connect(Corvane2Camera::SimulatedCamera(0)); }},
};
INSTANTIATE_TEST_SUITE_P(Repeated, Collections, testing::ValuesIn(kCalls),
                         [](const testing::TestParamInfo<RepeatedCall>& info) { return info.param.name; });

// The resolver's handler answering a companion request, again and again while its allocations
// start collections: the answer crosses the handler's internal call, which the runtime runs in
// GC-safe mode.
TEST(CollectionsInTheResolver, CompanionAnswersSurviveCollections)
{
    RuntimeTest::Ready();
    Corvane2::CameraSelectionDlg subscribes;
    EXPECT_GT(RuntimeTest::AskHandlersUntilCollected("Corvane2Managed_v140", 3), 0);
}

} // namespace
