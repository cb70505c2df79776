// The selection dialog on a real X server, driven with xdotool: the rows a user checks come back
// through CameraSelectionDlg::ShowModal as the camera library's identifiers, in list order;
// Cancel writes nothing.
#include "GuiFixture.h"

#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2Camera/Cameras.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using Corvane2::CameraSelectionDlg;
using Corvane2::ZVTGuid;
using namespace GuiTest;
namespace Layout = GuiTest::SelectionLayout;

constexpr unsigned int kCapacity = 8;
constexpr std::uint32_t kUntouched = 0xA5A5A5A5u;

std::vector<std::string> Identifiers(const ZVTGuid* guids, std::size_t count)
{
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < count; ++i) {
        ids.push_back(Format(guids[i]));
    }
    return ids;
}

std::vector<std::string> RowIdentifiers(const std::vector<std::size_t>& rows)
{
    std::vector<std::string> ids;
    for (std::size_t row : rows) {
        ids.push_back(Format(Corvane2Camera::SimulatedCamera(row)->GetGuid()));
    }
    return ids;
}

struct Outcome {
    bool ok;
    unsigned int count;
    ZVTGuid guids[kCapacity];
};

// Shows the dialog modally on a thread of its own, clicks the check boxes of `rows` in that
// order, then presses `button`, and returns what ShowModal wrote. The flag starts as initialOk
// (the opposite of the expected answer) and every record as a marker, so unwritten ones show.
class SelectionDialogGui : public InXServer<> {
protected:
    Outcome Run(const std::vector<std::size_t>& rows, const std::string& button, bool initialOk)
    {
        Outcome out;
        out.ok = initialOk;
        out.count = kCapacity;
        for (ZVTGuid& g : out.guids) {
            g.value[0] = g.value[1] = g.value[2] = g.value[3] = kUntouched;
        }
        Corvane2Camera::ListSimulatedCameras();  // the rows below are the simulated cameras
        const std::string title = UniqueTitle();
        CameraSelectionDlg dialog;
        dialog.SetTitle(title.c_str());

        BackgroundCall modal("CameraSelectionDlg::ShowModal",
                             [&] { dialog.ShowModal(&out.ok, out.guids, &out.count); });
        const std::optional<Window> window = FindWindow(title, 20s);
        if (!window) {
            ADD_FAILURE() << "no window \"" << title << "\" within 20 s";
            return out;  // the BackgroundCall ends the process: nothing can close the dialog
        }
        std::string error;
        const std::optional<DialogLayout> layout = WaitLayout(*window, [](const DialogLayout& l) {
            return Layout::RowCount(l) >= 6;
        }, 10s, &error);
        if (!layout) {
            ADD_FAILURE() << "the simulated cameras were not listed: " << error;
            PressKey(*window, "Escape");
            modal.WaitFor(10s);
            return out;
        }
        EXPECT_FALSE(modal.Done()) << "ShowModal returned while the dialog was shown";
        for (std::size_t row : rows) {
            EXPECT_TRUE(ClickAt(*window, Layout::CheckBox(*layout, row))) << "row " << row;
        }
        EXPECT_TRUE(ClickAt(*window, Layout::Centre(*layout, button)));
        const bool returned = modal.WaitFor(10s);
        EXPECT_TRUE(returned) << "ShowModal did not return within 10 s of the click";
        if (returned) {
            EXPECT_EQ(modal.Error(), "");
        }
        EXPECT_TRUE(WaitWindowGone(title, 5s)) << "the dialog stayed on screen";
        return out;
    }
};

struct CheckedRows {
    const char* name;
    std::vector<std::size_t> clicked;   // check boxes clicked, in this order
    std::vector<std::size_t> expected;  // rows checked at OK
};

std::ostream& operator<<(std::ostream& os, const CheckedRows& c) { return os << c.name; }

class SelectionOk : public SelectionDialogGui,
                    public testing::WithParamInterface<CheckedRows> {};

TEST_P(SelectionOk, HandsBackTheCheckedCamerasInListOrder)
{
    const CheckedRows& c = GetParam();
    const Outcome out = Run(c.clicked, Layout::kOk, false);

    EXPECT_TRUE(out.ok);
    ASSERT_EQ(out.count, c.expected.size());
    EXPECT_THAT(Identifiers(out.guids, out.count), testing::ElementsAreArray(RowIdentifiers(c.expected)));
    for (std::size_t i = out.count; i < kCapacity; ++i) {
        EXPECT_EQ(Format(out.guids[i]), "a5a5a5a5-a5a5a5a5-a5a5a5a5-a5a5a5a5") << "record " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, SelectionOk, testing::Values(
    CheckedRows{"OneRow", {2}, {2}},
    CheckedRows{"ClickedAgainstListOrder", {5, 0, 3}, {0, 3, 5}},
    CheckedRows{"SecondClickUnchecks", {1, 4, 1}, {4}},
    CheckedRows{"NoRow", {}, {}}),
    [](const testing::TestParamInfo<CheckedRows>& info) { return std::string(info.param.name); });

TEST_F(SelectionDialogGui, CancelAnswersFalseAndWritesNothing)
{
    const Outcome out = Run({1, 2}, Layout::kCancel, true);

    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.count, kCapacity);
    for (std::size_t i = 0; i < kCapacity; ++i) {
        EXPECT_EQ(Format(out.guids[i]), "a5a5a5a5-a5a5a5a5-a5a5a5a5-a5a5a5a5") << "record " << i;
    }
}

} // namespace
