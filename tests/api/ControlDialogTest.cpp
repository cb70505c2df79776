// CameraControlDlg through the real runtime to the probe dialog: which managed calls each member
// makes, with which arguments, and what happens when the managed side fails.
#include "HandleCounter.h"
#include "JournalMatchers.h"
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/ManagedException.h>
#include <Corvane2Camera/SimulatedCameras.h>
#include <ProbeJournal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <functional>
#include <memory>
#include <thread>

namespace {

using Corvane2::CameraControlDlg;
using Corvane2::ManagedException;
using RuntimeTest::Hex;
using RuntimeTest::LastConstructed;
using RuntimeTest::Name;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Base of the tests here. The journal is shared by the whole process, so it is emptied before and
// after each test; otherwise entries from one test would show up in the exact lists that another
// one expects.
class ControlDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        RuntimeTest::Ready();
        ProbeJournal::Clear();
    }
    void TearDown() override { ProbeJournal::Clear(); }

    // Constructs a dialog and forgets the constructor's entry; returns the probe's name for it.
    std::string MakeDialog(std::unique_ptr<CameraControlDlg>& dialog)
    {
        // The name is looked up directly after the construction, because LastConstructed refers to
        // the most recent dialog and another one made in between would be taken for this one.
        // Clearing comes last, so that the test sees only the calls it makes itself.
        dialog = std::make_unique<CameraControlDlg>();
        const std::string name = Name("CameraControlDialog", LastConstructed("CameraControlDialog"));
        ProbeJournal::Clear();
        return name;
    }
};

// --- forwarding ----------------------------------------------------------------------------

struct ForwardCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only letters, digits and underscores.
    const char* name;
    std::function<void(CameraControlDlg&)> call;
    const char* entry; // the one entry expected, after "<dialog>."
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.name; }


class ControlForwarding : public ControlDialogTest, public testing::WithParamInterface<ForwardCase> {};

// The matcher compares the whole journal, so a second managed call fails the test just as a
// missing or different one does.
TEST_P(ControlForwarding, MakesExactlyTheOneManagedCall)
{
    std::unique_ptr<CameraControlDlg> dialog;
    const std::string name = MakeDialog(dialog);
    GetParam().call(*dialog);
    EXPECT_THAT(ProbeJournal::Entries(), ElementsAre(name + "." + GetParam().entry));
}

// A parent handle is expected as its low 32 bits read as a signed number: 0x2A00005 is 44040197,
// 0x80000001 becomes -2147483647, and 0x12345678FFFFFFFE keeps only FFFFFFFE, which is -2. A null
// parent still counts as a parent, giving Show(0) and not Show(). ShowModal with a parent is
// expected to arrive as Show.
const ForwardCase kForwardCases[] = {
    {"Disconnect", [](CameraControlDlg& d) { d.Disconnect(); }, "Disconnect()"},
    {"Show", [](CameraControlDlg& d) { d.Show(); }, "Show()"},
    {"ShowNullParent", [](CameraControlDlg& d) { d.Show(nullptr); }, "Show(0)"},
    {"ShowParent", [](CameraControlDlg& d) { d.Show(reinterpret_cast<void*>(0x2A00005)); }, "Show(44040197)"},
    {"ShowParentBit31Set", [](CameraControlDlg& d) { d.Show(reinterpret_cast<void*>(0x80000001)); },
     "Show(-2147483647)"},
    {"ShowParentHighBitsDropped",
     [](CameraControlDlg& d) { d.Show(reinterpret_cast<void*>(0x12345678FFFFFFFEull)); }, "Show(-2)"},
    {"ShowModal", [](CameraControlDlg& d) { d.ShowModal(); }, "ShowModal()"},
    {"ShowModalWithParentIsShow",
     [](CameraControlDlg& d) { d.ShowModal(reinterpret_cast<void*>(0x80000001)); }, "Show(-2147483647)"},
    {"ShowModalNullParentIsShow", [](CameraControlDlg& d) { d.ShowModal(nullptr); }, "Show(0)"},
    {"Hide", [](CameraControlDlg& d) { d.Hide(); }, "Hide()"},
    {"IsVisible", [](CameraControlDlg& d) { (void)d.IsVisible(); }, "IsVisible()"},
    {"SetTitleBytesSignExtended", [](CameraControlDlg& d) { d.SetTitle("\x41\x7F\x80\xE9\xFF"); },
     "SetTitle([0041 007F FF80 FFE9 FFFF])"},
    {"SetTitleEmpty", [](CameraControlDlg& d) { d.SetTitle(""); }, "SetTitle([])"},
    {"SetTitleNullIsEmpty", [](CameraControlDlg& d) { d.SetTitle(nullptr); }, "SetTitle([])"},
    {"SetTitleStopsAtFirstZero", [](CameraControlDlg& d) { d.SetTitle("ab\0cd"); }, "SetTitle([0061 0062])"},
};
INSTANTIATE_TEST_SUITE_P(Members, ControlForwarding, testing::ValuesIn(kForwardCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The answer has to follow Show and Hide, and the two calls in a row must leave two entries, so an
// answer remembered on the native side would fail here.
TEST_F(ControlDialogTest, IsVisibleAsksTheDialogEveryTimeAndReturnsItsAnswer)
{
    std::unique_ptr<CameraControlDlg> dialog;
    const std::string name = MakeDialog(dialog);
    EXPECT_FALSE(dialog->IsVisible());
    dialog->Show();
    EXPECT_TRUE(dialog->IsVisible());
    EXPECT_TRUE(dialog->IsVisible());
    dialog->Hide();
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_THAT(ProbeJournal::Entries(),
                ElementsAre(name + ".IsVisible()", name + ".Show()", name + ".IsVisible()",
                            name + ".IsVisible()", name + ".Hide()", name + ".IsVisible()"));
}

// --- the camera-kind dispatch --------------------------------------------------------------

Corvane2::CameraBase* FirstSimulated(bool gige)
{
    // Returns the first simulated camera whose being a GigECamera equals the flag; with false,
    // that is the first one for which the cast gives null.
    for (std::size_t i = 0; i < Corvane2Camera::SimulatedCameraCount(); ++i) {
        Corvane2::CameraBase* camera = Corvane2Camera::SimulatedCamera(i);
        if ((dynamic_cast<Corvane2::GigECamera*>(camera) != nullptr) == gige) {
            return camera;
        }
    }
    // Reached when no simulated camera is of the wanted kind.
    return nullptr;
}

struct ConnectCase {
    const char* name;
    // A function and not a pointer, so that the camera is fetched or created when the test runs
    // and not while the table is being initialized.
    std::function<Corvane2::CameraBase*()> camera;
    const char* managedClass;
    std::function<const void*(Corvane2::CameraBase*)> boundTo; // the view SetCamera must get
};
void PrintTo(const ConnectCase& c, std::ostream* os) { *os << c.name; }


class ControlConnect : public ControlDialogTest, public testing::WithParamInterface<ConnectCase> {};

// Connect must leave three entries in this order: the managed camera's constructor, SetCamera with
// the native view, then the dialog's own Connect with that same managed object.
TEST_P(ControlConnect, CreatesAManagedCameraOfTheKindBoundToTheViewThenConnects)
{
    std::unique_ptr<CameraControlDlg> dialog;
    const std::string name = MakeDialog(dialog);
    // Fetched once and kept, because calling the function again could make a new camera and
    // destroy this one, as the OtherKind case does.
    Corvane2::CameraBase* camera = GetParam().camera();
    dialog->Connect(camera);

    const std::vector<std::string> entries = ProbeJournal::Entries();
    // An assertion that ends the test, since entries[0] is read next.
    ASSERT_EQ(entries.size(), 3u) << testing::PrintToString(entries);
    // The managed camera's id is not known beforehand, so it is read from the constructor's entry
    // and then required in the other two.
    const std::string managed = Name(GetParam().managedClass, ProbeJournal::IdOf(entries[0]));
    EXPECT_THAT(entries, ElementsAre(managed + ".ctor()",
                                     managed + ".SetCamera(" + Hex(GetParam().boundTo(camera)) + ")",
                                     name + ".Connect(" + managed + ")"));
}

// Keeps the OtherKind camera alive after the lambda that creates it returns. It is released with
// its own destroy function, either when the case runs again or at program exit.
std::unique_ptr<Corvane2::CameraBase, void (*)(Corvane2::CameraBase*)> g_otherKind{
    nullptr, Corvane2Camera::DestroyOtherKindCamera};

// The expected view is the result of the cast, not the CameraBase pointer, because the two
// addresses may differ when a class has several bases. A null pointer and a camera of neither kind
// are both expected to give a ManagedCamera bound to null.
const ConnectCase kConnectCases[] = {
    {"GigECamera", [] { return FirstSimulated(true); }, "ManagedGigECamera",
     [](Corvane2::CameraBase* c) -> const void* { return dynamic_cast<Corvane2::GigECamera*>(c); }},
    {"Camera", [] { return FirstSimulated(false); }, "ManagedCamera",
     [](Corvane2::CameraBase* c) -> const void* { return dynamic_cast<Corvane2::Camera*>(c); }},
    {"NullPointer", []() -> Corvane2::CameraBase* { return nullptr; }, "ManagedCamera",
     [](Corvane2::CameraBase*) -> const void* { return nullptr; }},
    {"OtherKind",
     [] {
         g_otherKind.reset(Corvane2Camera::CreateOtherKindCamera());
         return g_otherKind.get();
     },
     "ManagedCamera", [](Corvane2::CameraBase*) -> const void* { return nullptr; }},
};
INSTANTIATE_TEST_SUITE_P(Kinds, ControlConnect, testing::ValuesIn(kConnectCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two connects must leave exactly two runs of three entries. The constructors are at 0 and 3 and
// the dialog's calls at 2 and 5, which leaves no room for a Disconnect in between.
TEST_F(ControlDialogTest, EveryConnectMakesANewManagedCameraWithNoDisconnectBetween)
{
    std::unique_ptr<CameraControlDlg> dialog;
    const std::string name = MakeDialog(dialog);
    Corvane2::CameraBase* camera = FirstSimulated(true);
    dialog->Connect(camera);
    dialog->Connect(camera);

    const std::vector<std::string> entries = ProbeJournal::Entries();
    ASSERT_EQ(entries.size(), 6u) << testing::PrintToString(entries);
    const std::string first = Name("ManagedGigECamera", ProbeJournal::IdOf(entries[0]));
    const std::string second = Name("ManagedGigECamera", ProbeJournal::IdOf(entries[3]));
    EXPECT_NE(first, second);
    EXPECT_EQ(entries[2], name + ".Connect(" + first + ")");
    EXPECT_EQ(entries[5], name + ".Connect(" + second + ")");
}

// --- failures --------------------------------------------------------------------------------

TEST_F(ControlDialogTest, ManagedExceptionCopiesShareTheOriginalObject)
{
    std::unique_ptr<CameraControlDlg> dialog;
    MakeDialog(dialog);
    ProbeJournal::ThrowFrom("CameraControlDialog.Hide");
    // Counted after the dialog exists and the throw is set up, so that the handles they hold are
    // part of the baseline.
    const long handlesBefore = HandleCounter::Live();
    {
        // Declared outside the try block so that the copy outlives the caught exception, which is
        // destroyed when the handler ends.
        std::unique_ptr<ManagedException> copy;
        try {
            dialog->Hide();
        } catch (const ManagedException& e) {
            copy = std::make_unique<ManagedException>(e);
        }
        // Also catches the case in which Hide did not throw, since the copy is then still null.
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(RuntimeTest::SameTarget(copy->exceptionHandle(), ProbeJournal::LastThrownHandle()));
        // By now the original is gone, so the one extra handle belongs to the copy; leaving the
        // scope must give it back.
        EXPECT_EQ(HandleCounter::Live(), handlesBefore + 1);
    }
    EXPECT_EQ(HandleCounter::Live(), handlesBefore);
}

struct ConnectFailure {
    const char* name;
    // The member that is to throw, in the "Class.member" form that ThrowFrom takes.
    const char* thrower;
};
void PrintTo(const ConnectFailure& c, std::ostream* os) { *os << c.name; }


class ControlConnectFailure : public ControlDialogTest,
                              public testing::WithParamInterface<ConnectFailure> {};

// If a step before the dialog's own Connect fails, the caller must get a ManagedException and the
// dialog must never have been handed a camera. The GigE camera is needed because the first case
// throws from ManagedGigECamera's constructor.
TEST_P(ControlConnectFailure, TheDialogIsNotConnected)
{
    std::unique_ptr<CameraControlDlg> dialog;
    MakeDialog(dialog);
    ProbeJournal::ThrowFrom(GetParam().thrower);
    EXPECT_THROW(dialog->Connect(FirstSimulated(true)), ManagedException);
    for (const std::string& entry : ProbeJournal::Entries()) {
        EXPECT_EQ(entry.find(".Connect("), std::string::npos) << entry;
    }
}

// These are the two steps that come before the dialog's Connect. SetCamera is named by the base
// class, the constructor by the concrete one.
const ConnectFailure kConnectFailures[] = {
    {"ManagedCameraConstructor", "ManagedGigECamera.ctor"},
    {"SetCamera", "ManagedCameraBase.SetCamera"},
};
INSTANTIATE_TEST_SUITE_P(Steps, ControlConnectFailure, testing::ValuesIn(kConnectFailures),
                         [](const auto& info) { return std::string(info.param.name); });

// --- lifetime --------------------------------------------------------------------------------

TEST_F(ControlDialogTest, AHeldDialogIsNotCollected)
{
    // The native object is the only thing in this test that holds the managed dialog. After a full
    // collection it must not have been finalized, and a further call must still reach the same id,
    // not a replacement.
    CameraControlDlg dialog;
    const int id = LastConstructed("CameraControlDialog");
    RuntimeTest::FullCollection();
    EXPECT_FALSE(ProbeJournal::WasFinalized(id));
    dialog.Show(); // still the same live dialog
    EXPECT_THAT(ProbeJournal::Entries().back(), Name("CameraControlDialog", id) + ".Show()");
}

TEST_F(ControlDialogTest, TwoObjectsOwnTwoDialogsAndTwoRegistrations)
{
    // Read before the first construction, so that the difference of 2 covers both dialogs: one
    // resolve subscription for each.
    const int before = RuntimeTest::ResolveSubscriptionCount();
    CameraControlDlg first;
    const int firstId = LastConstructed("CameraControlDialog");
    CameraControlDlg second;
    const int secondId = LastConstructed("CameraControlDialog");
    EXPECT_NE(firstId, secondId);
    EXPECT_EQ(RuntimeTest::ResolveSubscriptionCount(), before + 2);

    ProbeJournal::Clear();
    // Each object gets a different call, so mixed-up handles would show as the wrong id beside
    // Hide or Show.
    first.Hide();
    second.Show();
    EXPECT_THAT(ProbeJournal::Entries(), ElementsAre(Name("CameraControlDialog", firstId) + ".Hide()",
                                                     Name("CameraControlDialog", secondId) + ".Show()"));
}

// The dialog is built, used and destroyed on the worker thread, while the checks run on the main
// thread after the join.
TEST_F(ControlDialogTest, WorksFromASecondNativeThread)
{
    std::vector<std::string> entries;
    std::string error;
    std::thread worker([&] {
        // An exception that left the thread's function would end the process through
        // std::terminate, so its text is carried out in a string and checked later.
        try {
            CameraControlDlg dialog;
            const std::string name = Name("CameraControlDialog", LastConstructed("CameraControlDialog"));
            ProbeJournal::Clear();
            dialog.SetTitle("from a thread");
            dialog.Show();
            if (!dialog.IsVisible()) {
                error = "not visible";
            }
            entries = ProbeJournal::Entries();
            // With the name in front the list has four items: name, SetTitle, Show, IsVisible.
            // That is why Show is expected at index 2 below.
            entries.insert(entries.begin(), name);
        } catch (const std::exception& e) {
            error = e.what();
        }
    });
    // The join must come before the strings and entries are read, as nothing else synchronizes
    // them with the worker.
    worker.join();
    ASSERT_EQ(error, "");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[2], entries[0] + ".Show()");
}

} // namespace
