// A broken installation (the GUI companion missing from the library's folder) used from a working
// folder whose parent and grandparent, like the working folder itself, hold a working GUI
// companion. The runtime must take none of them: the companions come only from the library's
// folder, so the construction fails as it does anywhere else.
#include "RuntimeTestSupport.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2/ManagedException.h>
#include <ProbeJournal.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using testing::HasSubstr;
using testing::IsEmpty;

// Journal entries of the GUI companion's dialogs: any one means a decoy was loaded and ran.
std::vector<std::string> DialogEntries()
{
    std::vector<std::string> found;
    for (const std::string& entry : ProbeJournal::Entries()) {
        if (entry.find("Dialog#") != std::string::npos) {
            found.push_back(entry);
        }
    }
    return found;
}

TEST(FoldersAboveTheWorkingFolder, AreNeverSearchedForAMissingCompanion)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            Corvane2::CameraControlDlg dialog;
            FAIL() << "constructed with a GUI companion from "
                   << RuntimeTest::LocationOfLoaded("Corv2CameraControl_v140");
        } catch (const Corvane2::ManagedException& e) {
            EXPECT_EQ(e.typeName(), "System.IO.FileNotFoundException");
            EXPECT_THAT(e.message(), HasSubstr("Corv2CameraControl_v140"));
        }
    }
    EXPECT_THROW(Corvane2::CameraSelectionDlg{}, Corvane2::ManagedException);
    EXPECT_EQ(RuntimeTest::LocationOfLoaded("Corv2CameraControl_v140"), "");
    EXPECT_THAT(DialogEntries(), IsEmpty());
}

} // namespace
