// CameraSelectionDlg through the real runtime to the probe dialog: the answer, the count and the
// identifiers copied into the caller's array, and what stays untouched.
#include "JournalMatchers.h"
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2/ManagedException.h>
#include <ProbeJournal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace {

using Corvane2::CameraSelectionDlg;
using Corvane2::ManagedException;
using Corvane2::ZVTGuid;
using RuntimeTest::LastConstructed;
using RuntimeTest::Name;
using testing::ElementsAre;

// Preset into every word of a caller's record before a call, so that a word the library did not
// write can be told from one it did. No word that Selected makes for the small indices used here
// equals it.
constexpr std::uint32_t kUntouched = 0xA5A5A5A5u;

// Element i of a selection: distinct values in every word of every element.
ProbeJournal::Guid Selected(std::uint32_t i)
{
    // The steps 1, 3, 5 and 7 make a swapped word or a shifted element show up: element 2 is
    // {0x10000002, 0x20000006, 0x3000000A, 0xF000000E}. The last word has its top bit set, so
    // values beyond the signed 32-bit range are covered too.
    return {0x10000000u + i, 0x20000000u + i * 3, 0x30000000u + i * 5, 0xF0000000u + i * 7};
}

std::vector<ProbeJournal::Guid> Selection(std::uint32_t count)
{
    std::vector<ProbeJournal::Guid> guids;
    for (std::uint32_t i = 0; i < count; ++i) {
        guids.push_back(Selected(i));
    }
    return guids;
}

// Gives each test a freshly built dialog and the name under which the journal records calls on it.
// Tests compare whole journals, so anything that adds entries during set-up has to come before the
// last Clear.
class SelectionDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        RuntimeTest::Ready();
        ProbeJournal::Clear();
        dialog = std::make_unique<CameraSelectionDlg>();
        // Must directly follow the construction: LastConstructed reports the newest dialog of the
        // class, so building another one first would give this name to the wrong object.
        name = Name("CameraSelectionDialog", LastConstructed("CameraSelectionDialog"));
        // Cleared a second time so that the entries a test compares begin after construction.
        ProbeJournal::Clear();
    }
    void TearDown() override { ProbeJournal::Clear(); }

    // Still alive during TearDown, because the fixture's members are destroyed only after it.
    std::unique_ptr<CameraSelectionDlg> dialog;
    std::string name;
};

// --- the copy rules ------------------------------------------------------------------------

struct CopyCase {
    // Also becomes the suffix of the test's name, so it must be unique and made of letters and
    // digits.
    const char* name;
    bool answer;
    std::uint32_t selected;
    // Passed in through *pSize. It may claim more room than arrayRecords provides, as long as no
    // more records are copied than the array has.
    std::uint32_t capacity;
    std::uint32_t arrayRecords;   // records the caller's array really has (0: pass null)
    std::uint32_t expectedCount;  // *pSize afterwards
    std::uint32_t expectedCopied; // records written, from record 0
};
// GoogleTest finds this by argument-dependent lookup. Without it, a failure would print the struct
// as raw bytes.
void PrintTo(const CopyCase& c, std::ostream* os) { *os << c.name; }


class SelectionCopy : public SelectionDialogTest, public testing::WithParamInterface<CopyCase> {};

// Runs one row of kCopyCases and checks the flag, the count, every record of the caller's array
// and the exact calls made on the dialog.
TEST_P(SelectionCopy, WritesFlagCountAndRecordsByTheRules)
{
    const CopyCase& c = GetParam();
    ProbeJournal::SetShowModalAnswer(c.answer);
    ProbeJournal::SetSelection(Selection(c.selected));

    std::vector<ZVTGuid> records(c.arrayRecords);
    for (ZVTGuid& r : records) {
        r.value[0] = r.value[1] = r.value[2] = r.value[3] = kUntouched;
    }
    // Starts as the opposite of the expected answer, so a call that leaves the flag alone fails
    // the check below.
    bool ok = !c.answer;
    unsigned int size = c.capacity;
    dialog->ShowModal(&ok, records.empty() ? nullptr : records.data(), &size);

    EXPECT_EQ(ok, c.answer);
    // On acceptance the count is the whole selection, not the number copied. With 5 selected and
    // capacity 2, size becomes 5, records 0 and 1 are written, and records 2 and 3 keep the fill.
    // After a cancel it stays at the capacity passed in.
    EXPECT_EQ(size, c.expectedCount);
    for (std::uint32_t i = 0; i < records.size(); ++i) {
        if (i < c.expectedCopied) {
            const ProbeJournal::Guid want = Selected(i);
            EXPECT_THAT(records[i].value, ElementsAre(want[0], want[1], want[2], want[3])) << "record " << i;
        } else {
            EXPECT_THAT(records[i].value, ElementsAre(kUntouched, kUntouched, kUntouched, kUntouched))
                << "record " << i;
        }
    }
    // The identifiers are fetched only after the dialog was accepted. ElementsAre also fixes the
    // order and rules out further calls.
    if (c.answer) {
        EXPECT_THAT(ProbeJournal::Entries(),
                    ElementsAre(name + ".ShowModal()", name + ".GetSelectedCameraGuids()"));
    } else {
        EXPECT_THAT(ProbeJournal::Entries(), ElementsAre(name + ".ShowModal()"));
    }
}

// The last three rows pin the boundary of the capacity. Values with the top bit set, negative when
// read as signed 32-bit, copy nothing yet still report 3. 0x7FFFFFFF copies all 3, which fit the
// array's 4 records.
const CopyCase kCopyCases[] = {
    // name                     answer sel  capacity     array count copied
    {"Cancelled",               false, 3,   10,          10,   10,   0},
    {"FewerThanCapacity",       true,  3,   10,          10,   3,    3},
    {"MoreThanCapacity",        true,  5,   2,           4,    5,    2},
    {"ExactFit",                true,  4,   4,           4,    4,    4},
    {"CapacityZeroNullArray",   true,  3,   0,           0,    3,    0},
    {"NoneSelected",            true,  0,   10,          10,   0,    0},
    {"CapacityTwoToThe31",      true,  3,   0x80000000u, 4,    3,    0},
    {"CapacityAllOnes",         true,  3,   0xFFFFFFFFu, 4,    3,    0},
    {"CapacityLargestPositive", true,  3,   0x7FFFFFFFu, 4,    3,    3},
};
INSTANTIATE_TEST_SUITE_P(Rules, SelectionCopy, testing::ValuesIn(kCopyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionDialogTest, RecordsAreSixteenBytesApartInTheCallersByteOrder)
{
    ProbeJournal::SetShowModalAnswer(true);
    // Each word is built so that every byte equals its own offset: 0x03020100 is stored as 00 01
    // 02 03 in little-endian order, and the second record begins with 0x10, which is 16.
    ProbeJournal::SetSelection({{0x03020100u, 0x07060504u, 0x0B0A0908u, 0x0F0E0D0Cu},
                                {0x13121110u, 0x17161514u, 0x1B1A1918u, 0x1F1E1D1Cu}});
    // Two records take 32 bytes. The other 16 are a guard area whose fill, 0xEE, lies outside the
    // expected values 0 to 31.
    unsigned char bytes[48];
    std::memset(bytes, 0xEE, sizeof bytes);
    bool ok = false;
    unsigned int size = 2;
    dialog->ShowModal(&ok, reinterpret_cast<ZVTGuid*>(bytes), &size);
    for (unsigned i = 0; i < 32; ++i) {
        EXPECT_EQ(bytes[i], i) << "byte " << i; // little-endian words, record 1 at byte 16
    }
    for (unsigned i = 32; i < 48; ++i) {
        EXPECT_EQ(bytes[i], 0xEE) << "byte " << i;
    }
}

TEST_F(SelectionDialogTest, EveryShowModalRunsTheDialogAgain)
{
    ProbeJournal::SetShowModalAnswer(true);
    ProbeJournal::SetSelection(Selection(1));
    ZVTGuid record{};
    bool ok = false;
    for (int run = 0; run < 3; ++run) {
        // Set anew for each run because ShowModal overwrites it with the count of selected
        // cameras.
        unsigned int size = 1;
        dialog->ShowModal(&ok, &record, &size);
    }
    // Three runs with two calls each, ShowModal and GetSelectedCameraGuids. A cached answer or
    // selection would leave fewer entries.
    EXPECT_EQ(ProbeJournal::Entries().size(), 6u);
}

TEST_F(SelectionDialogTest, SetTitleWidensEachByte)
{
    // The widening keeps the sign: byte E9 is -23 as a signed char and becomes FFE9, not 00E9. The
    // hex escape ends at the r, which is no hex digit; a letter from a to f there would be taken
    // into the escape.
    dialog->SetTitle("Cam\xE9ra");
    dialog->SetTitle("");
    // A null title reaches the dialog as an empty string, with the same entry as the call before.
    dialog->SetTitle(nullptr);
    EXPECT_THAT(ProbeJournal::Entries(),
                ElementsAre(name + ".SetTitle([0043 0061 006D FFE9 0072 0061])", name + ".SetTitle([])",
                            name + ".SetTitle([])"));
}

// --- companion faults ----------------------------------------------------------------------

// Every way ShowModal can fail after the dialog was built: the caller catches ManagedException
// (the probe's own exception where the probe threw), and nothing was written through pOk, pSize or
// pGuid, whatever they held before.
struct FailureCase {
    const char* name;
    std::function<void()> instruct; // what the probe is told before ShowModal
    const char* typeName;           // the managed exception's type
    bool probeThrew;                // the exception is the one the probe threw
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// The null element sits at index 2, inside the capacity of 4 the test passes, so the copy has to
// meet it. The two null cases expect an exception that the probe did not throw itself.
const FailureCase kFailureCases[] = {
    {"ShowModalThrows", [] { ProbeJournal::ThrowFrom("CameraSelectionDialog.ShowModal"); },
     "System.InvalidOperationException", true},
    {"GetSelectedCameraGuidsThrows",
     [] { ProbeJournal::ThrowFrom("CameraSelectionDialog.GetSelectedCameraGuids"); },
     "System.InvalidOperationException", true},
    {"NullArray", [] { ProbeJournal::SetSelectionNullArray(); }, "System.NullReferenceException", false},
    {"NullElementWithinTheCapacity", [] { ProbeJournal::SetSelectionNullElementAt(2); },
     "System.NullReferenceException", false},
};

class SelectionFailure : public SelectionDialogTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(SelectionFailure, CallerCatchesManagedExceptionAndNothingIsWritten)
{
    const FailureCase& c = GetParam();
    // Both starting values are tried, since a stray write of false would go unnoticed if the flag
    // were already false, and likewise for true. The same dialog serves both rounds, so it must
    // still work after the first failure.
    for (const bool okBefore : {false, true}) {
        ProbeJournal::SetShowModalAnswer(true);
        ProbeJournal::SetSelection(Selection(4));
        // Comes after SetSelection, because the null cases alter the selection that was just set.
        c.instruct();
        bool ok = okBefore;
        unsigned int size = 4;
        ZVTGuid records[4];
        for (ZVTGuid& r : records) {
            r.value[0] = r.value[1] = r.value[2] = r.value[3] = kUntouched;
        }
        try {
            dialog->ShowModal(&ok, records, &size);
            ADD_FAILURE() << "no exception";
        } catch (const ManagedException& e) {
            EXPECT_EQ(e.typeName(), c.typeName);
            if (c.probeThrew) {
                // Compares object identity, not just the type: the caller must get the probe's own
                // exception, not a new one of the same type.
                EXPECT_TRUE(RuntimeTest::SameTarget(e.exceptionHandle(), ProbeJournal::LastThrownHandle()));
            }
        }
        EXPECT_EQ(ok, okBefore);
        EXPECT_EQ(size, 4u);
        for (const ZVTGuid& r : records) {
            EXPECT_THAT(r.value, ElementsAre(kUntouched, kUntouched, kUntouched, kUntouched));
        }
        ProbeJournal::Clear();
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, SelectionFailure, testing::ValuesIn(kFailureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelectionDialogTest, NullElementPastTheCapacityIsNeverVisited)
{
    ProbeJournal::SetShowModalAnswer(true);
    ProbeJournal::SetSelection(Selection(4));
    // Element 2 is the first one beyond the capacity of 2, so the copy must stop after elements 0
    // and 1. The count still covers all 4, the null one included.
    ProbeJournal::SetSelectionNullElementAt(2);
    bool ok = false;
    unsigned int size = 2;
    ZVTGuid records[2]{};
    EXPECT_NO_THROW(dialog->ShowModal(&ok, records, &size));
    EXPECT_TRUE(ok);
    EXPECT_EQ(size, 4u);
    // The last word of the last record that fits, 0xF0000007, shows that the copy went right up to
    // the capacity.
    EXPECT_EQ(records[1].value[3], Selected(1)[3]);
}

TEST_F(SelectionDialogTest, SideBySideWithAControlDialogEachOwnsItsOwn)
{
    // Taken when the fixture's dialog already exists, so the two dialogs built below account for
    // the whole increase of 2.
    const int before = RuntimeTest::ResolveSubscriptionCount();
    Corvane2::CameraControlDlg control;
    const int controlId = LastConstructed("CameraControlDialog");
    CameraSelectionDlg selection;
    const int selectionId = LastConstructed("CameraSelectionDialog");
    EXPECT_EQ(RuntimeTest::ResolveSubscriptionCount(), before + 2);
    EXPECT_NE(Name("CameraSelectionDialog", selectionId), name);

    // With three dialogs alive, a different title goes to each. The entries then show that every
    // call reached its own managed object, even between two dialogs of the same class.
    ProbeJournal::Clear();
    control.SetTitle("a");
    selection.SetTitle("b");
    dialog->SetTitle("c");
    EXPECT_THAT(ProbeJournal::Entries(),
                ElementsAre(Name("CameraControlDialog", controlId) + ".SetTitle([0061])",
                            Name("CameraSelectionDialog", selectionId) + ".SetTitle([0062])",
                            name + ".SetTitle([0063])"));
}

} // namespace
