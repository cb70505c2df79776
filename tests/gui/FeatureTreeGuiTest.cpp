// The control dialog's "All features" page, driven as a user drives it: fake GigE Vision cameras
// serving the project's own GenICam file (tests/camera/data/FeatureCamera.xml) and the fake
// camera's stock one, in the private network; clicks and typing through xdotool; what the page
// shows read back from its controls and tree nodes (DialogProbe); what the device holds read
// back with arv-tool-0.8 once the dialog has let the camera go. What the tree must list is taken
// from the camera library's feature model in this process.
#include "../camera/FakeCameras.h"
#include "DialogProbe.h"

#include <Corvane2/CameraControlDlg.h>
#include <Corvane2Camera/Cameras.h>
#include <Corvane2Camera/Features.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

using Corvane2::CameraBase;
using Corvane2::CameraStatus;
using Corvane2Test::FakeCamera;
using namespace GuiTest;

constexpr const char* kAddress = "127.0.0.2";
constexpr const char* kTree = "featureTree";
constexpr int kAllFeaturesTab = 5;

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool Stock(const std::string& xml) { return xml.empty(); }

// `arv-tool-0.8 -a ADDRESS control R[address]`: the register's value, or -1.
long long ReadRegister(const std::string& address, unsigned int reg)
{
    char command[160];
    std::snprintf(command, sizeof command, "timeout 20 arv-tool-0.8 -a %s control 'R[0x%x]' 2>/dev/null", address.c_str(), reg);
    FILE* pipe = popen(command, "r");
    if (pipe == nullptr)
        return -1;
    char line[256] = {};
    std::string output;
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        output += line;
    pclose(pipe);
    const std::size_t at = output.find("] = ");
    return at == std::string::npos ? -1 : std::strtoll(output.c_str() + at + 4, nullptr, 0);
}

class FeatureTreePage : public InXServer<testing::TestWithParam<std::string>> {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Corvane2Test::PrivateNetworkProblem(), "") << "GenICam tests run through tools/private-network only";
        InXServer::SetUp();
        if (HasFatalFailure())
            return;
        fake = std::make_unique<FakeCamera>(kAddress, "C2-GUI-TREE",
                                            Ours() ? std::vector<std::string>{"-g", GetParam()} : std::vector<std::string>{});
        ASSERT_TRUE(fake->Start());
        camera = Corvane2Camera::AddGigECamera(kAddress);
        ASSERT_NE(camera, nullptr);
        ShowTree();
    }

    // A new dialog on the camera, shown on its All features page once the camera is open, with
    // the tree listing Width.
    void ShowTree()
    {
        title = UniqueTitle();
        dialog = std::make_unique<Corvane2::CameraControlDlg>();
        dialog->SetTitle(title.c_str());
        dialog->Connect(camera);
        dialog->Show();
        ASSERT_TRUE(FindWindow(title, 20s)) << "no window within 20 s";
        ASSERT_TRUE(WaitUntil([&] {
            const std::optional<ControlState> start = Probe(title, "startButton");
            return start && start->enabled;
        }, 10s)) << "the camera did not open: " << TextOf(title, "statusValue");
        // The last tab may be beyond the strip's end: the first click scrolls the strip to it.
        ASSERT_TRUE(WaitUntil([&] {
            if (Probe(title, kTree).value_or(ControlState{}).visible)
                return true;
            EXPECT_TRUE(ClickTab(title, "settings", kAllFeaturesTab)) << "no All features tab";
            std::this_thread::sleep_for(300ms);
            return false;
        }, 5s)) << "the All features page is not shown";
        ASSERT_TRUE(WaitUntil([&] { return Shown("Width").has_value(); }, 10s))
            << "the tree never listed Width; it shows: "
            << (TreeNodes(title, kTree).empty() ? std::string("nothing") : TreeNodes(title, kTree).front().text);
    }

    void TearDown() override { LetGo(); }

    // The dialog closes the camera, so that arv-tool can read the device.
    void LetGo()
    {
        if (!dialog)
            return;
        dialog->Hide();
        dialog->Disconnect();
        dialog.reset();
        EXPECT_TRUE(WaitUntil([&] { return !camera->IsOpen(); }, 5s));
    }

    bool Ours() const { return !Stock(GetParam()); }

    std::optional<TreeNodeState> Shown(const std::string& name) { return TreeNode(title, kTree, name); }

    std::set<std::string> ShownFeatures()
    {
        std::set<std::string> names;
        for (const TreeNodeState& node : TreeNodes(title, kTree))
            names.insert(node.name);
        return names;
    }

    Corvane2Camera::FeatureInfo Info(const std::string& name)
    {
        Corvane2Camera::FeatureInfo info;
        EXPECT_EQ(Corvane2Camera::GetFeatureInfo(camera, name.c_str(), &info), CameraStatus::Ok) << name;
        return info;
    }

    Corvane2Camera::FeatureState State(const std::string& name)
    {
        Corvane2Camera::FeatureState state;
        EXPECT_EQ(Corvane2Camera::GetFeatureState(camera, name.c_str(), &state), CameraStatus::Ok) << name;
        return state;
    }

    std::string Value(const std::string& name)
    {
        std::string value;
        Corvane2Camera::ReadFeature(camera, name.c_str(), &value);
        return value;
    }

    // Selects the feature in the tree (searching for it first, as a user would) and waits until
    // its editor shows it.
    void SelectFeature(const std::string& name)
    {
        ASSERT_TRUE(TypeTextInto(title, "featureSearch", name));
        ASSERT_TRUE(WaitUntil([&] { return Shown(name).has_value(); }, 5s)) << name << " not found by the search";
        ASSERT_TRUE(ClickTreeNode(title, kTree, name)) << name;
        ASSERT_TRUE(WaitUntil([&] { return Contains(TextOf(title, "featureName"), "(" + name + ","); }, 5s))
            << "the editor shows " << TextOf(title, "featureName");
        ASSERT_TRUE(WaitUntil([&] { return TextOf(title, "featureAccess") != "Reading\u2026"; }, 5s));
    }

    // Shows page `index` as a user does: a click on its tab (every tab is in view). `control` is
    // one of that page's controls.
    bool ShowPage(int index, const std::string& control)
    {
        // Right after a file dialog closes, the first click can go to the form's activation.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!ClickTab(title, "settings", index))
                return false;
            if (WaitUntil([&] { return Probe(title, control).value_or(ControlState{}).visible; }, 2s)) {
                m_page = index;
                return true;
            }
        }
        return false;
    }
    int m_page = kAllFeaturesTab;

    // Picks an entry of the selected enumeration with the keyboard, from its current one.
    void ChooseEntry(const std::vector<std::string>& entries, const std::string& from, const std::string& to,
                     const std::string& list = "featureEntries")
    {
        int steps = 0;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            if (entries[i] == to)
                steps += static_cast<int>(i);
            if (entries[i] == from)
                steps -= static_cast<int>(i);
        }
        ASSERT_TRUE(ClickControl(title, list));
        std::this_thread::sleep_for(300ms);
        const std::string key = steps >= 0 ? "Down" : "Up";
        for (int i = 0; i < std::abs(steps); ++i)
            ASSERT_EQ(std::system(("timeout 10 xdotool key " + key + " >/dev/null 2>&1").c_str()), 0);
        ASSERT_EQ(std::system("timeout 10 xdotool key Return >/dev/null 2>&1"), 0);
    }

    std::string title;
    std::unique_ptr<FakeCamera> fake;
    CameraBase* camera = nullptr;
    std::unique_ptr<Corvane2::CameraControlDlg> dialog;
};

std::string XmlName(const testing::TestParamInfo<std::string>& info) { return Stock(info.param) ? "StockXml" : "OwnXml"; }

INSTANTIATE_TEST_SUITE_P(GenICam, FeatureTreePage, testing::Values(std::string(), std::string(CORVANE2_FEATURE_XML)),
                         XmlName);

// A second dialog on the same camera, after the first has let it go and the application has opened
// the camera itself, lists the tree again (the camera library keeps one feature model per camera,
// across Close and Open).
TEST_P(FeatureTreePage, ASecondDialogOnTheSameCameraListsTheTreeAgain)
{
    LetGo();
    // The application opens the camera itself this time: the dialog takes it as it is.
    ASSERT_EQ(camera->Open(), CameraStatus::Ok);
    ShowTree();
    if (HasFatalFailure())
        return;
    // The dialog leaves the camera it did not open as it is; the application closes it.
    dialog->Hide();
    dialog->Disconnect();
    dialog.reset();
    EXPECT_TRUE(camera->IsOpen());
    camera->Close();
}

TEST_P(FeatureTreePage, ListsTheCategoriesAndFeaturesOfEachVisibility)
{
    // What the model offers at each level: every feature but the categories (and the Invisible).
    std::vector<std::string> names;
    ASSERT_EQ(Corvane2Camera::FeatureNames(camera, &names), CameraStatus::Ok);
    std::map<std::string, Corvane2Camera::FeatureInfo> infos;
    for (const std::string& name : names)
        infos[name] = Info(name);
    const std::vector<std::string> levels = {"Beginner", "Expert", "Guru"};
    for (std::size_t level = 0; level < levels.size(); ++level) {
        if (level > 0) {
            ASSERT_TRUE(ClickControl(title, "featureVisibility"));
            std::this_thread::sleep_for(300ms);
            ASSERT_EQ(std::system("timeout 10 xdotool key Down Return >/dev/null 2>&1"), 0);
            ASSERT_TRUE(WaitUntil([&] { return TextOf(title, "featureVisibility") == levels[level]; }, 5s))
                << "visibility reads " << TextOf(title, "featureVisibility");
            std::this_thread::sleep_for(300ms);
        }
        const std::set<std::string> shown = ShownFeatures();
        bool categories = false;
        for (const TreeNodeState& node : TreeNodes(title, kTree))
            categories |= node.depth == 0 && infos.count(node.name) && infos[node.name].type == Corvane2Camera::FeatureType::Category;
        EXPECT_TRUE(categories) << "no category at the top at " << levels[level];
        for (const auto& [name, info] : infos) {
            if (info.type == Corvane2Camera::FeatureType::Category || name == Corvane2Camera::FeatureRootName())
                continue;
            const bool wanted = info.visibility != Corvane2Camera::FeatureVisibility::Invisible &&
                                static_cast<int>(info.visibility) <= static_cast<int>(level);
            EXPECT_EQ(shown.count(name) == 1, wanted) << name << " at " << levels[level];
        }
    }
}

TEST_P(FeatureTreePage, SearchFindsFeaturesByNameAndByDisplayName)
{
    ASSERT_TRUE(TypeTextInto(title, "featureSearch", "idt"));  // Width, as a user types part of it
    ASSERT_TRUE(WaitUntil([&] { return !Shown("Height").has_value(); }, 5s)) << "the search did not filter";
    EXPECT_TRUE(Shown("Width").has_value());
    for (const TreeNodeState& node : TreeNodes(title, kTree)) {
        const Corvane2Camera::FeatureInfo info = Info(node.name);
        if (info.type == Corvane2Camera::FeatureType::Category)
            continue;
        EXPECT_TRUE(Contains(node.name, "idt") || Contains(info.displayName, "idt")) << node.name << " shown for \"idt\"";
    }
    // A display name that its feature's name does not contain.
    std::vector<std::string> names;
    ASSERT_EQ(Corvane2Camera::FeatureNames(camera, &names), CameraStatus::Ok);
    std::string feature, display;
    for (const std::string& name : names) {
        const Corvane2Camera::FeatureInfo info = Info(name);
        if (info.type != Corvane2Camera::FeatureType::Category && info.visibility == Corvane2Camera::FeatureVisibility::Beginner &&
            info.displayName.find(' ') != std::string::npos && !Contains(name, info.displayName)) {
            feature = name;
            display = info.displayName;
            break;
        }
    }
    if (feature.empty())
        GTEST_SKIP() << "this GenICam file gives no feature a display name of its own";
    ASSERT_TRUE(TypeTextInto(title, "featureSearch", display));
    EXPECT_TRUE(WaitUntil([&] { return Shown(feature).has_value() && !Shown("Width").has_value(); }, 5s))
        << feature << " not found by its display name \"" << display << "\"";
}

TEST_P(FeatureTreePage, EditsReachTheDeviceAndRefusedValuesAreExplainedAtTheRow)
{
    // A number: Width, to another value on its increment.
    const Corvane2Camera::FeatureState width = State("Width");
    const long long increment = width.increment > 0 ? static_cast<long long>(width.increment) : 1;
    const long long wanted = static_cast<long long>(width.min) + 10 * increment;
    SelectFeature("Width");
    ASSERT_TRUE(Probe(title, "featureSlider").value_or(ControlState{}).visible) << "no slider for a number";
    EXPECT_TRUE(Contains(TextOf(title, "featureRange"), "Range ")) << TextOf(title, "featureRange");
    ASSERT_TRUE(TypeTextInto(title, "featureValue", std::to_string(wanted)));
    EXPECT_TRUE(WaitUntil([&] { return Contains(Shown("Width").value_or(TreeNodeState{}).text, "= " + std::to_string(wanted)); }, 5s))
        << Shown("Width").value_or(TreeNodeState{}).text;

    // A refused number: off the increment where there is one, else above the maximum. The model's
    // reason is shown at the row and in the editor; nothing is written.
    const std::string refused = increment > 1 ? std::to_string(wanted + 1) : std::to_string(static_cast<long long>(width.max) + 1);
    const std::string reason = increment > 1 ? "increment" : "out of range";
    ASSERT_TRUE(TypeTextInto(title, "featureValue", refused));
    EXPECT_TRUE(WaitUntil([&] { return Contains(TextOf(title, "featureMessage"), reason); }, 5s))
        << "the editor says \"" << TextOf(title, "featureMessage") << "\"";
    const std::string row = Shown("Width").value_or(TreeNodeState{}).text;
    EXPECT_TRUE(Contains(row, "refused") && Contains(row, reason)) << "the row reads \"" << row << "\"";
    EXPECT_TRUE(Contains(row, "= " + std::to_string(wanted))) << "the row does not show the camera's value: " << row;

    // An enumeration: PixelFormat to another entry available now.
    const Corvane2Camera::FeatureState format = State("PixelFormat");
    const std::string formatBefore = Value("PixelFormat");
    std::string formatWanted;
    for (const std::string& entry : format.availableEntries)
        if (entry != formatBefore && formatWanted.empty())
            formatWanted = entry;
    ASSERT_FALSE(formatWanted.empty());
    SelectFeature("PixelFormat");
    ChooseEntry(format.availableEntries, formatBefore, formatWanted);
    EXPECT_TRUE(WaitUntil([&] { return Contains(Shown("PixelFormat").value_or(TreeNodeState{}).text, "= " + formatWanted); }, 5s))
        << Shown("PixelFormat").value_or(TreeNodeState{}).text;

    // A command: AcquisitionStart writes 1 to the acquisition register of both files.
    SelectFeature("AcquisitionStart");
    ASSERT_TRUE(ClickControl(title, "featureExecute")) << "no Execute button for a command";
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(TextOf(title, "featureMessage"), "");

    // A boolean, where the file has a writable one (ours: ReverseX).
    const bool boolean = Ours();
    if (boolean) {
        ASSERT_TRUE(ClickControl(title, "featureVisibility"));  // ReverseX is an Expert feature
        std::this_thread::sleep_for(300ms);
        ASSERT_EQ(std::system("timeout 10 xdotool key Down Return >/dev/null 2>&1"), 0);
        ASSERT_TRUE(WaitUntil([&] { return TextOf(title, "featureVisibility") == "Expert"; }, 5s));
        SelectFeature("ReverseX");
        ASSERT_TRUE(ClickControl(title, "featureCheck"));
        EXPECT_TRUE(WaitUntil([&] { return Contains(Shown("ReverseX").value_or(TreeNodeState{}).text, "= true"); }, 5s));
    }

    LetGo();
    EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, "Width"), std::to_string(wanted)) << "the refused " << refused << " reached the device";
    EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, "PixelFormat"), formatWanted);
    EXPECT_EQ(ReadRegister(kAddress, 0x124), 1) << "AcquisitionStart did not reach the device";
    if (boolean) {
        EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, "ReverseX"), "true");
    }
}

TEST_P(FeatureTreePage, LockedFeaturesAreGreyWithTheReasonAndInvalidatedOnesReadAgainAtOnce)
{
    if (!Ours())
        GTEST_SKIP() << "the stock file declares no lock";
    // ExposureAuto locks ExposureTime and invalidates its register: the write's own answer brings
    // ExposureTime's new state with it, so no moment shows Continuous beside a writable ExposureTime.
    ASSERT_TRUE(TypeTextInto(title, "featureSearch", "Exposure"));
    ASSERT_TRUE(WaitUntil([&] { return Shown("ExposureTime").has_value() && Shown("ExposureAuto").has_value(); }, 5s));
    ASSERT_TRUE(WaitUntil([&] { return Contains(Shown("ExposureTime")->text, "= "); }, 5s));
    EXPECT_FALSE(Shown("ExposureTime")->grey);
    ASSERT_TRUE(ClickTreeNode(title, kTree, "ExposureAuto"));
    ASSERT_TRUE(WaitUntil([&] { return Contains(TextOf(title, "featureName"), "(ExposureAuto,"); }, 5s));
    ASSERT_TRUE(WaitUntil([&] { return Probe(title, "featureEntries").value_or(ControlState{}).enabled; }, 5s));
    ChooseEntry({"Off", "Once", "Continuous"}, "Off", "Continuous");
    bool seen = false;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<TreeNodeState> nodes = TreeNodes(title, kTree);
        std::optional<TreeNodeState> automatic, exposure;
        for (const TreeNodeState& n : nodes) {
            if (n.name == "ExposureAuto")
                automatic = n;
            if (n.name == "ExposureTime")
                exposure = n;
        }
        if (!automatic || !exposure || !Contains(automatic->text, "= Continuous"))
            return false;
        seen = true;
        EXPECT_TRUE(exposure->grey) << "ExposureTime was not read again with the write: " << exposure->text;
        EXPECT_TRUE(Contains(exposure->tip, "Locked by ExposureAuto")) << exposure->tip;
        return true;
    }, 5s));
    EXPECT_TRUE(seen);
    // The editor of a locked feature is read-only and says why.
    ASSERT_TRUE(ClickTreeNode(title, kTree, "ExposureTime"));
    ASSERT_TRUE(WaitUntil([&] { return Contains(TextOf(title, "featureAccess"), "Locked by ExposureAuto"); }, 5s))
        << TextOf(title, "featureAccess");
    EXPECT_FALSE(Probe(title, "featureSlider").value_or(ControlState{}).enabled);
    EXPECT_FALSE(TextOf(title, "featureDescription").empty()) << "no description shown";
    LetGo();
    EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, "ExposureAuto"), "Continuous");
}



// ---- settings files and snapshots, through the dialog's file dialogs ----

// The file dialog titled `title`: the pointer over it (keys go to the window under the pointer
// without a window manager), the path typed into its file name box, Return.
bool ChooseFile(const std::string& title, const std::string& path)
{
    // Under load the chooser is found before it has its final size and place, and may not take
    // the first keys yet: each attempt finds it again, waits for a size that holds its controls,
    // puts the pointer over it (keys go to the window under the pointer without a window
    // manager) and types the name again, whole, until the chooser closes.
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (attempt > 0 && !WindowShown(title))
            return true; // the last Return closed it after all
        std::optional<Window> chooser;
        if (!WaitUntil([&] {
                chooser = FindWindow(title, 1s);
                return chooser && chooser->width >= 200 && chooser->height >= 150;
            }, 10s))
            return false;
        std::this_thread::sleep_for(800ms);
        const std::string move = "timeout 10 xdotool mousemove " + std::to_string(chooser->x + chooser->width / 2) + " " +
                                 std::to_string(chooser->y + chooser->height - 12) + " >/dev/null 2>&1";
        if (std::system(move.c_str()) != 0 ||
            std::system(("timeout 10 xdotool key ctrl+a type --delay 20 '" + path + "' >/dev/null 2>&1").c_str()) != 0 ||
            std::system("timeout 10 xdotool key Return >/dev/null 2>&1") != 0)
            return false;
        if (WaitWindowGone(title, 5s))
            return true;
    }
    return false;
}

std::string Output(const std::string& command)
{
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return {};
    std::string output;
    char line[512];
    while (std::fgets(line, sizeof line, pipe) != nullptr)
        output += line;
    pclose(pipe);
    return output;
}

TEST_P(FeatureTreePage, SnapshotIsThePngOfTheFrameAsTheCameraSentIt)
{
    const std::string folder = testing::TempDir();
    // Each format, and what the PNG holds: channels as identify names them, bits and bytes a pixel.
    struct Expected { const char* format; const char* channels; int bits; int bytes; };
    for (const Expected& e : {Expected{"Mono8", "gray", 8, 1}, Expected{"Mono16", "gray", 16, 2},
                              Expected{"BayerRG8", "srgb", 8, 3}}) {
        const char* format = e.format;
        ASSERT_EQ(Corvane2Camera::WriteFeature(camera, "PixelFormat", format), CameraStatus::Ok) << format;
        const std::string width = Value("Width"), height = Value("Height");
        // The application starts and stops the acquisition (as it may while the dialog is open);
        // the user takes the snapshot.
        ASSERT_EQ(camera->StartAcquisition(), CameraStatus::Ok);
        ASSERT_TRUE(WaitUntil([&] { return camera->IsAcquiring() && camera->GetFrameCount() > 2; }, 10s));
        if (m_page != 4) {
            ASSERT_TRUE(ShowPage(4, "snapshotButton"));  // Device
        }
        ASSERT_TRUE(WaitUntil([&] { return Probe(title, "snapshotButton").value_or(ControlState{}).enabled; }, 5s));
        ASSERT_TRUE(ClickControl(title, "snapshotButton"));
        const std::string path = folder + "/snapshot-" + (Ours() ? "own-" : "stock-") + format + ".png";
        std::remove(path.c_str());
        ASSERT_TRUE(ChooseFile("Save snapshot", path)) << format;
        ASSERT_TRUE(WaitUntil([&] { return Contains(TextOf(title, "filesMessage"), "Snapshot saved"); }, 10s))
            << TextOf(title, "filesMessage");
        // Read back by a real decoder: its size, channels and depth (a Bayer frame demosaiced to RGB).
        const std::string described = Output("timeout 20 identify -format '%w %h %[channels] %z' '" + path + "' 2>&1");
        EXPECT_EQ(described, width + " " + height + " " + e.channels + " " + std::to_string(e.bits)) << format << ": " << TextOf(title, "filesMessage");
        const std::string check = Output("python3 -c \"import zlib,struct,sys; d=open(sys.argv[1],'rb').read(); "
                                      "i=d.index(b'IDAT'); n=struct.unpack('>I',d[i-4:i])[0]; "
                                      "print(len(zlib.decompress(d[i+4:i+4+n])))\" '" + path + "' 2>&1");
        const long long rowBytes = std::atoll(width.c_str()) * e.bytes + 1;
        EXPECT_EQ(check, std::to_string(rowBytes * std::atoll(height.c_str())) + "\n") << format;
        ASSERT_EQ(camera->StopAcquisition(), CameraStatus::Ok);
        ASSERT_TRUE(WaitUntil([&] { return !Probe(title, "snapshotButton").value_or(ControlState{}).enabled; }, 5s));
    }
}

TEST_P(FeatureTreePage, SettingsSavedThenChangedAreRestoredByLoad)
{
    const std::string path = testing::TempDir() + "/settings-" + (Ours() ? "own" : "stock") + ".txt";
    std::remove(path.c_str());
    const std::string width = Value("Width");
    ASSERT_TRUE(ShowPage(4, "saveSettingsButton"));  // Device
    ASSERT_TRUE(WaitUntil([&] { return Probe(title, "saveSettingsButton").value_or(ControlState{}).enabled; }, 5s));
    ASSERT_TRUE(ClickControl(title, "saveSettingsButton"));
    ASSERT_TRUE(ChooseFile("Save camera settings", path));
    ASSERT_TRUE(WaitUntil([&] { return Contains(TextOf(title, "filesMessage"), "Settings saved to"); }, 10s))
        << TextOf(title, "filesMessage");
    // Changed behind the file's back, then loaded.
    const Corvane2Camera::FeatureState state = State("Width");
    const long long other = static_cast<long long>(state.min) + 4 * static_cast<long long>(state.increment > 0 ? state.increment : 1);
    ASSERT_NE(std::to_string(other), width);
    ASSERT_EQ(Corvane2Camera::WriteFeature(camera, "Width", std::to_string(other).c_str()), CameraStatus::Ok);
    ASSERT_TRUE(ClickControl(title, "loadSettingsButton"));
    ASSERT_TRUE(ChooseFile("Load camera settings", path));
    ASSERT_TRUE(WaitUntil([&] { return Contains(TextOf(title, "filesMessage"), "Settings loaded from"); }, 10s))
        << TextOf(title, "filesMessage");
    LetGo();
    EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, "Width"), width) << "Load did not restore the saved width";
}

// The feature fields of the pages (black level, white balance, binning, decimation, reverse X/Y,
// trigger activation, line mode and source): shown only where the camera has the feature; a typed
// value reaches the device, one out of range is explained at the field and never sent, a locked
// feature says what locks it.
struct FieldCase {
    int page;
    const char* control;    // the field's editor
    const char* feature;
    const char* typed;      // typed into a number box, or nullptr for a check box
    const char* wanted;     // what arv-tool reads afterwards
    const char* refused;    // typed and refused at the field, or nullptr
};

constexpr FieldCase kFieldCases[] = {
    {1, "blackLevelBox", "BlackLevel", "12.5", "12.5", "150"},
    {1, "balanceRatioBox", "BalanceRatio", "1.5", "1.5", "9"},
    {2, "binningVerticalBox", "BinningVertical", "2", "2", "0"},
    {2, "decimationHorizontalBox", "DecimationHorizontal", "3", "3", "5"},
    {2, "reverseY", "ReverseY", nullptr, "true", nullptr},
};

TEST_P(FeatureTreePage, FeatureFieldsOnThePagesAreShownWhereTheCameraHasThemAndReachTheDevice)
{
    const char* pageControl[] = {"startButton", "exposureUpDown", "pixelFormat", "ioPage", "vendorValue"};
    for (const FieldCase& c : kFieldCases) {
        Corvane2Camera::FeatureState state;
        const bool has = Corvane2Camera::GetFeatureState(camera, c.feature, &state) == CameraStatus::Ok && state.implemented;
        ASSERT_TRUE(ShowPage(c.page, pageControl[c.page])) << c.control;
        EXPECT_TRUE(WaitUntil([&] { return Probe(title, c.control).value_or(ControlState{}).visible == has; }, 5s))
            << c.control << (has ? " is not shown, though the camera has " : " is shown, though the camera lacks ") << c.feature;
        if (!has || !Ours())
            continue;
        ASSERT_TRUE(WaitUntil([&] { return Probe(title, c.control).value_or(ControlState{}).enabled; }, 5s)) << c.control;
        if (c.typed == nullptr) {
            ASSERT_TRUE(ClickControl(title, c.control));
        } else {
            if (c.refused != nullptr) {
                const std::string before = Value(c.feature);
                ASSERT_TRUE(TypeIntoControl(title, c.control, c.refused));
                const std::string message = std::string(c.control).substr(0, std::string(c.control).size() - 3) + "Message";
                EXPECT_TRUE(WaitUntil([&] { return Contains(TextOf(title, message), "the camera keeps"); }, 5s))
                    << c.refused << " for " << c.feature << ": " << TextOf(title, message);
                EXPECT_EQ(Value(c.feature), before) << "the refused " << c.refused << " reached " << c.feature;
            }
            ASSERT_TRUE(TypeIntoControl(title, c.control, c.typed));
        }
        EXPECT_TRUE(WaitUntil([&] { return Value(c.feature) == c.wanted; }, 5s)) << c.feature << " reads " << Value(c.feature);
    }
    // Entries: trigger activation on the Acquisition page; line mode and source on I/O.
    if (Ours()) {
        ASSERT_TRUE(ShowPage(0, "triggerActivation"));
        ASSERT_TRUE(WaitUntil([&] { return TextOf(title, "triggerActivation") == "RisingEdge"; }, 5s)) << TextOf(title, "triggerActivation");
        ChooseEntry({"RisingEdge", "FallingEdge"}, "RisingEdge", "FallingEdge", "triggerActivation");
        EXPECT_TRUE(WaitUntil([&] { return Value("TriggerActivation") == "FallingEdge"; }, 5s));
        ASSERT_TRUE(ShowPage(3, "lineMode"));
        ASSERT_TRUE(WaitUntil([&] { return TextOf(title, "lineMode") == "Input"; }, 5s)) << TextOf(title, "lineMode");
        ChooseEntry({"Input", "Output"}, "Input", "Output", "lineMode");
        ASSERT_TRUE(WaitUntil([&] { return Value("LineMode") == "Output"; }, 5s));
        // A list can miss the first click while the page lays out its rows anew.
        for (int attempt = 0; attempt < 3 && Value("LineSource") != "ExposureActive"; ++attempt) {
            std::this_thread::sleep_for(500ms);
            ChooseEntry({"Off", "ExposureActive", "FrameTriggerWait"}, TextOf(title, "lineSource"), "ExposureActive", "lineSource");
            WaitUntil([&] { return Value("LineSource") == "ExposureActive"; }, 2s);
        }
        EXPECT_TRUE(WaitUntil([&] { return Value("LineSource") == "ExposureActive"; }, 5s))
            << "line source shows " << TextOf(title, "lineSource") << "; " << TextOf(title, "lineSourceMessage");
        LetGo();
        for (const FieldCase& c : kFieldCases)
            EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, c.feature), c.wanted) << c.feature;
        EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, "TriggerActivation"), "FallingEdge");
        EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, "LineMode"), "Output");
        EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, "LineSource"), "ExposureActive");
    }
}

// User sets on the Device page: a set chosen, saved, loaded and made the one at power-up reaches
// the device's registers (the fake device keeps what the commands write).
TEST_P(FeatureTreePage, UserSetsAreSavedLoadedAndChosenForPowerUp)
{
    if (!Ours())
        GTEST_SKIP() << "the stock fake camera has no user sets";
    ASSERT_TRUE(ShowPage(4, "userSet"));
    ASSERT_TRUE(WaitUntil([&] { return Probe(title, "saveUserSetButton").value_or(ControlState{}).enabled; }, 5s));
    const std::vector<std::string> sets = {"Default", "UserSet1", "UserSet2"};
    ASSERT_TRUE(WaitUntil([&] { return !TextOf(title, "userSet").empty(); }, 5s));
    ChooseEntry(sets, TextOf(title, "userSet"), "UserSet1", "userSet");
    ASSERT_TRUE(WaitUntil([&] { return TextOf(title, "userSet") == "UserSet1"; }, 5s)) << TextOf(title, "userSet");
    ASSERT_TRUE(ClickControl(title, "saveUserSetButton"));
    ASSERT_TRUE(WaitUntil([&] { return Contains(TextOf(title, "filesMessage"), "Settings saved to user set UserSet1."); }, 10s))
        << TextOf(title, "filesMessage");
    EXPECT_EQ(Value("UserSetSelector"), "UserSet1");
    ASSERT_TRUE(ClickControl(title, "defaultUserSetButton"));
    ASSERT_TRUE(WaitUntil([&] { return Contains(TextOf(title, "filesMessage"), "User set UserSet1 is loaded at power-up."); }, 10s))
        << TextOf(title, "filesMessage");
    ChooseEntry(sets, "UserSet1", "UserSet2", "userSet");
    ASSERT_TRUE(WaitUntil([&] { return TextOf(title, "userSet") == "UserSet2"; }, 5s)) << TextOf(title, "userSet");
    ASSERT_TRUE(ClickControl(title, "loadUserSetButton"));
    ASSERT_TRUE(WaitUntil([&] { return Contains(TextOf(title, "filesMessage"), "User set UserSet2 loaded."); }, 10s))
        << TextOf(title, "filesMessage");
    LetGo();
    EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, "UserSetDefault"), "UserSet1") << "the set at power-up";
    EXPECT_EQ(Corvane2Test::ReadWithArvTool(kAddress, "UserSetSelector"), "UserSet2") << "the set loaded last";
    EXPECT_EQ(ReadRegister(kAddress, 0x4018), 1) << "UserSetSave never reached the device";
    EXPECT_EQ(ReadRegister(kAddress, 0x4014), 1) << "UserSetLoad never reached the device";
}
} // namespace
