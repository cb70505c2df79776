// A camera companion whose identifier record does not match the contract (no uint field value3):
// the selection fails as a ManagedException that says what is missing, and writes nothing.
#include "HandleCounter.h"
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2/ManagedException.h>
#include <ProbeJournal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;

constexpr std::uint32_t kUntouched = 0xA5A5A5A5u;

TEST(MismatchedCompanion, SelectionFailsAsAMissingFieldAndWritesNothing)
{
    RuntimeTest::Ready();
    Corvane2::CameraSelectionDlg dialog;
    ProbeJournal::SetShowModalAnswer(true);
    ProbeJournal::SetSelection({{1, 2, 3, 4}, {5, 6, 7, 8}});
    // Twice: the failed layout look-up is not kept, so the second call reports it again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool ok = false;
        unsigned int size = 2;
        Corvane2::ZVTGuid records[2];
        for (Corvane2::ZVTGuid& r : records) {
            r.value[0] = r.value[1] = r.value[2] = r.value[3] = kUntouched;
        }
        try {
            dialog.ShowModal(&ok, records, &size);
            ADD_FAILURE() << "no exception";
        } catch (const Corvane2::ManagedException& e) {
            EXPECT_EQ(e.typeName(), "System.MissingFieldException");
            EXPECT_THAT(e.message(), HasSubstr("Corvane2Managed.ManagedZVTGuid"));
            EXPECT_THAT(e.message(), HasSubstr("value3"));
        }
        EXPECT_FALSE(ok);
        EXPECT_EQ(size, 2u);
        for (const Corvane2::ZVTGuid& r : records) {
            EXPECT_THAT(r.value, ElementsAre(kUntouched, kUntouched, kUntouched, kUntouched));
        }
    }
    ProbeJournal::Clear();
}

} // namespace
