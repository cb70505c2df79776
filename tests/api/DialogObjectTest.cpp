// The rules both dialog objects share, checked on each: a failed construction passes the managed
// exception on, leaves no handle and keeps its resolver subscription; a throwing member passes the
// very exception on and leaves the object usable; destruction calls nothing on the dialog and
// frees its handle, so the dialog is left to the collector.
#include "HandleCounter.h"
#include "JournalMatchers.h"
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2/ManagedException.h>
#include <ProbeJournal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

// The two dialog objects, as the tests' type parameter (named outside the anonymous namespace, so
// that the test names read DialogObjectTest.<test><Dialogs::Control>).
namespace Dialogs {

struct Control {
    using Object = Corvane2::CameraControlDlg;
    static constexpr const char* kClass = "CameraControlDialog";
    static void Use(Object& dialog) { dialog.Show(); }
};

struct Selection {
    using Object = Corvane2::CameraSelectionDlg;
    static constexpr const char* kClass = "CameraSelectionDialog";
    static void Use(Object& dialog) { dialog.SetTitle("x"); }
};

} // namespace Dialogs

namespace {

using Corvane2::ManagedException;
using RuntimeTest::LastConstructed;
using RuntimeTest::Name;

template <class Dialog>
class DialogObjectTest : public testing::Test {
protected:
    using Object = typename Dialog::Object;

    void SetUp() override
    {
        RuntimeTest::Ready();
        ProbeJournal::Clear();
    }
    void TearDown() override { ProbeJournal::Clear(); }

    static std::string Member(const char* member) { return std::string(Dialog::kClass) + "." + member; }
};

using BothDialogs = testing::Types<Dialogs::Control, Dialogs::Selection>;
TYPED_TEST_SUITE(DialogObjectTest, BothDialogs);

TYPED_TEST(DialogObjectTest, FailedConstructionPassesTheVeryExceptionOnAndKeepsItsSubscription)
{
    using Object = typename TestFixture::Object;
    const int subscriptionsBefore = RuntimeTest::ResolveSubscriptionCount();
    const long handlesBefore = HandleCounter::Live();
    const std::string constructor = TestFixture::Member("ctor");
    ProbeJournal::ThrowFrom(constructor);
    try {
        Object dialog;
        FAIL() << "the constructor did not throw";
    } catch (const ManagedException& e) {
        EXPECT_EQ(e.typeName(), "System.InvalidOperationException");
        EXPECT_THAT(e.message(), testing::HasSubstr("in " + constructor));
        EXPECT_EQ(std::string(e.what()), e.typeName() + ": " + e.message());
        EXPECT_TRUE(RuntimeTest::SameTarget(e.exceptionHandle(), ProbeJournal::LastThrownHandle()));
        EXPECT_EQ(HandleCounter::Live(), handlesBefore + 1) << "only the exception's own handle";
    }
    EXPECT_EQ(HandleCounter::Live(), handlesBefore);

    // The failed construction's registration stays, and the next one registers once more.
    EXPECT_EQ(RuntimeTest::ResolveSubscriptionCount(), subscriptionsBefore + 1);
    ProbeJournal::StopThrowing(constructor);
    Object next;
    EXPECT_EQ(RuntimeTest::ResolveSubscriptionCount(), subscriptionsBefore + 2);
}

TYPED_TEST(DialogObjectTest, AThrowingSetTitlePassesTheVeryExceptionOn)
{
    using Object = typename TestFixture::Object;
    Object dialog;
    const std::string name = Name(TypeParam::kClass, LastConstructed(TypeParam::kClass));
    ProbeJournal::Clear();
    ProbeJournal::ThrowFrom(TestFixture::Member("SetTitle"));
    try {
        dialog.SetTitle("title");
        FAIL() << "SetTitle did not throw";
    } catch (const ManagedException& e) {
        EXPECT_EQ(e.typeName(), "System.InvalidOperationException");
        EXPECT_TRUE(RuntimeTest::SameTarget(e.exceptionHandle(), ProbeJournal::LastThrownHandle()));
    }
    // The bridge is unaffected: the next call goes through.
    ProbeJournal::StopThrowing(TestFixture::Member("SetTitle"));
    EXPECT_NO_THROW(dialog.SetTitle("again"));
    EXPECT_EQ(ProbeJournal::Entries().back(), name + ".SetTitle([0061 0067 0061 0069 006E])");
}

TYPED_TEST(DialogObjectTest, DestructionCallsNothingAndFreesTheHandle)
{
    using Object = typename TestFixture::Object;
    const long handlesBefore = HandleCounter::Live();
    int id = -1;
    std::vector<std::string> entriesAfterDestruction{"not run"};
    // On a thread of its own, so that no stale copy of an object pointer stays on a stack that
    // the collector scans conservatively.
    std::thread([&] {
        auto dialog = std::make_unique<Object>();
        id = LastConstructed(TypeParam::kClass);
        TypeParam::Use(*dialog);
        ProbeJournal::Clear();
        dialog.reset();
        entriesAfterDestruction = ProbeJournal::Entries();
    }).join();

    EXPECT_THAT(entriesAfterDestruction, testing::IsEmpty()) << "destruction called the dialog";
    EXPECT_EQ(HandleCounter::Live(), handlesBefore);
    RuntimeTest::FullCollection();
    EXPECT_TRUE(ProbeJournal::WasFinalized(id)) << "the library held the only reference";
}

} // namespace
