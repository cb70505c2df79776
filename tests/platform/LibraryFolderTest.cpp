// The library's folder is kept once a look-up has found it, and looked up again while none has:
// a passing failure at the first dialog (no file descriptor left, say) must not leave the
// companions without a folder for the life of the process.
#include "platform/LibraryFolder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Corvane2_Platform::KeptFolder;
using Answer = std::optional<std::u16string>;

struct KeptCase {
    const char* name;
    std::vector<Answer> lookUps;  // what the 1st, 2nd, ... look-up finds
    std::vector<Answer> expected; // what each Get() gives, one per look-up offered
    int expectedLookUps;
};

void PrintTo(const KeptCase& c, std::ostream* os)
{
    *os << c.name;
}

const KeptCase kKeptCases[] = {
    {"FoundFirstTimeIsKept", {u"/a/", u"/b/", std::nullopt}, {u"/a/", u"/a/", u"/a/"}, 1},
    {"FailedFirstTimeIsRetried", {std::nullopt, u"/a/", u"/b/"}, {std::nullopt, u"/a/", u"/a/"}, 2},
    {"FailingEveryTimeIsAskedEveryTime",
     {std::nullopt, std::nullopt, std::nullopt},
     {std::nullopt, std::nullopt, std::nullopt},
     3},
};

class KeptFolderTest : public ::testing::TestWithParam<KeptCase> {};

TEST_P(KeptFolderTest, KeepsTheFirstFolderFoundAndLooksAgainUntilThen)
{
    const KeptCase& c = GetParam();
    // Kept for the life of the process, as the library's own is: the folder it keeps is never
    // released, and stays reachable from here.
    static KeptFolder keptFolders[8];
    static std::size_t used = 0;
    ASSERT_LT(used, std::size(keptFolders));
    KeptFolder& kept = keptFolders[used++];
    int lookUps = 0;
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
        const Answer got = kept.Get([&] { return c.lookUps.at(static_cast<std::size_t>(lookUps++)); });
        EXPECT_EQ(got, c.expected[i]) << "request " << i;
    }
    EXPECT_EQ(lookUps, c.expectedLookUps);
}

INSTANTIATE_TEST_SUITE_P(LookUps, KeptFolderTest, ::testing::ValuesIn(kKeptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LibraryFolderTest, ThisProgramIsNotTheLibrarySoItHasNoFolder)
{
    // Linked into a test program, the rule finds no module loaded under the library's name.
    EXPECT_EQ(Corvane2_Platform::LibraryFolder(), std::nullopt);
}

} // namespace
