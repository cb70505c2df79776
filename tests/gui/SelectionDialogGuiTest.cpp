// The selection dialog on a real X server, driven with xdotool: the rows a user checks come back
// through CameraSelectionDlg::ShowModal as the camera library's identifiers, in list order;
// Cancel writes nothing.
#include "GuiFixture.h"

#include <Corvane2/CameraSelectionDlg.h>
#include <Corvane2Camera/Cameras.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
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

// The dialog shown modally on a thread of its own, listing the simulated cameras; the test body
// drives it and closes it.
class SelectionDialogShown : public InXServer<> {
protected:
    void SetUp() override
    {
        InXServer::SetUp();
        Corvane2Camera::ListSimulatedCameras();
        m_dialog = std::make_unique<CameraSelectionDlg>();  // once the X server runs
        m_dialog->SetTitle(m_title.c_str());
        m_modal = std::make_unique<BackgroundCall>("CameraSelectionDlg::ShowModal",
                                                   [this] { m_dialog->ShowModal(&m_ok, m_guids, &m_count); });
        m_window = FindWindow(m_title, 20s);
        ASSERT_TRUE(m_window) << "no window within 20 s";
        std::string error;
        m_layout = WaitLayout(*m_window, [](const DialogLayout& l) { return Layout::RowCount(l) >= 6; }, 10s, &error);
        ASSERT_TRUE(m_layout) << "the simulated cameras were not listed: " << error;
    }
    void TearDown() override
    {
        if (m_modal && !m_modal->Done()) {
            PressKey(*m_window, "Escape");
        }
        m_modal.reset();
    }
    std::optional<DialogLayout> Layout(const std::function<bool(const DialogLayout&)>& condition)
    {
        std::string error;
        std::optional<DialogLayout> layout = WaitLayout(*m_window, condition, 5s, &error);
        EXPECT_TRUE(layout) << error;
        return layout;
    }

    const std::string m_title = UniqueTitle();
    std::unique_ptr<CameraSelectionDlg> m_dialog;
    bool m_ok = false;
    unsigned int m_count = kCapacity;
    ZVTGuid m_guids[kCapacity] = {};
    std::unique_ptr<BackgroundCall> m_modal;
    std::optional<Window> m_window;
    std::optional<DialogLayout> m_layout;
};

// Each row names the camera as the camera library does, with its protocol: a simulated camera is
// "Simulated", never a kind of real camera.
TEST_F(SelectionDialogShown, ListsVendorModelSerialProtocolAndAddressOfEachCamera)
{
    for (std::size_t row = 0; row < Corvane2Camera::SimulatedCameraCount(); ++row) {
        const Corvane2::CameraBase* camera = Corvane2Camera::SimulatedCamera(row);
        const int r = static_cast<int>(row);
        EXPECT_EQ(m_layout->Cell(Layout::kList, r, "Vendor"), std::string(camera->GetVendorName())) << "row " << row;
        EXPECT_EQ(m_layout->Cell(Layout::kList, r, "Model"), std::string(camera->GetModelName())) << "row " << row;
        EXPECT_EQ(m_layout->Cell(Layout::kList, r, "Serial number"), std::string(camera->GetSerialNumber()))
            << "row " << row;
        EXPECT_EQ(m_layout->Cell(Layout::kList, r, "Protocol"), "Simulated") << "row " << row;
        EXPECT_EQ(m_layout->Cell(Layout::kList, r, "Address"), "") << "row " << row;
        EXPECT_EQ(m_layout->Cell(Layout::kList, r, "Identifier"), Format(camera->GetGuid())) << "row " << row;
    }
}

// Keyboard alone: Tab goes round every enabled control, the prompt's access key (alt+c) leads to
// the list, Space checks the focused row and Return confirms.
TEST_F(SelectionDialogShown, IsDrivenByTheKeyboardAlone)
{
    ASSERT_EQ(m_layout->focus, Layout::kList);
    // Refresh is disabled while the dialog's own search runs; Assign address… is disabled for a
    // simulated camera. Both are skipped then.
    ASSERT_TRUE(Layout([](const DialogLayout& l) {
        const LaidOutControl* refresh = l.Find(Layout::kRefresh);
        return refresh != nullptr && refresh->enabled;
    })) << "the search did not end";
    const std::vector<std::string> order = {Layout::kRefresh, Layout::kOk, Layout::kCancel, Layout::kList};
    for (const std::string& next : order) {
        EXPECT_TRUE(PressKey(*m_window, "Tab"));
        EXPECT_TRUE(Layout([&](const DialogLayout& l) { return l.focus == next; })) << "Tab to " << next;
    }
    EXPECT_TRUE(PressKey(*m_window, "Tab Tab alt+c"));
    EXPECT_TRUE(Layout([](const DialogLayout& l) { return l.focus == Layout::kList; })) << "alt+c to the list";
    EXPECT_TRUE(PressKey(*m_window, "Down space"));
    EXPECT_TRUE(Layout([](const DialogLayout& l) {
        const std::vector<const ListRow*> rows = l.Rows(Layout::kList);
        return rows.size() >= 2 && !rows[0]->checked && rows[1]->checked;
    })) << "Down and Space check the second row";
    EXPECT_TRUE(PressKey(*m_window, "Return"));
    ASSERT_TRUE(m_modal->WaitFor(10s)) << "Return did not confirm";
    EXPECT_TRUE(m_ok);
    ASSERT_EQ(m_count, 1u);
    EXPECT_EQ(Format(m_guids[0]), Format(Corvane2Camera::SimulatedCamera(1)->GetGuid()));
}

} // namespace
