// The floor for bench-paint: a plain GTK 3 program showing the same dialogs with the same widgets
// at the same positions and sizes as the WinForms dialogs' first layout at 96 dpi, filled from the
// same simulated cameras. "control": 760 x 480, the preview with its tools and counters, the
// settings pages in a notebook, the status and Close; "selection": 800 x 340, the prompt, the
// camera list with check boxes and seven columns, the status, four buttons (see the functions).
// Prints "ready" once the window is built and "show" before the main loop (CLOCK_MONOTONIC ns).
// Animations are off (see main).
#include <Corvane2/CameraBase.h>
#include <Corvane2Camera/SimulatedCameras.h>

#include <gtk/gtk.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Monotonic time is shared by all processes of the machine, so a watching process can compare
// these values with its own readings. Seconds are widened before scaling: 5 s and 250 ns give
// 5000000250.
long long Now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

void Moment(const char* name)
{
    std::printf("%s %lld\n", name, Now());
}

// Four groups of eight hex digits and three hyphens take 35 characters, 36 with the terminator,
// which fits the buffer of 40.
std::string Format(const Corvane2::ZVTGuid& g)
{
    char text[40];
    std::snprintf(text, sizeof text, "%08x-%08x-%08x-%08x", g.value[0], g.value[1], g.value[2], g.value[3]);
    return text;
}

// Puts a widget at a fixed position and returns it, so that creation and placement fit in one
// expression. The container takes over the new widget's floating reference, so callers free
// nothing. The size is a minimum: a widget whose theme needs more room gets more.
GtkWidget* Place(GtkWidget* fixed, GtkWidget* widget, int x, int y, int width, int height)
{
    gtk_widget_set_size_request(widget, width, height);
    gtk_fixed_put(GTK_FIXED(fixed), widget, x, y);
    return widget;
}

// The label fills its given width, so the alignment moves the text within that width and not the
// widget itself. GTK copies the text, so callers may pass a buffer they reuse afterwards.
GtkWidget* Label(GtkWidget* fixed, const char* text, int x, int y, int width, bool right = false)
{
    GtkWidget* label = gtk_label_new(text);
    gtk_label_set_xalign(GTK_LABEL(label), right ? 1.0f : 0.0f);
    return Place(fixed, label, x, y, width, 20);
}

GtkWidget* NewWindow(const char* title, int width, int height, GtkWidget** fixed)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_set_resizable(GTK_WINDOW(window), TRUE);  // as the dialogs are
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    *fixed = gtk_fixed_new();
    gtk_widget_set_size_request(*fixed, width, height);
    gtk_container_add(GTK_CONTAINER(window), *fixed);
    return window;
}

// Runs at each redraw of the preview. The cairo context already has its origin at the widget's
// corner, so the coordinates start at 0.
gboolean DrawPreview(GtkWidget* area, cairo_t* cr, gpointer)
{
    const int width = gtk_widget_get_allocated_width(area);
    const int height = gtk_widget_get_allocated_height(area);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    PangoLayout* layout = gtk_widget_create_pango_layout(area, "Start acquisition to see frames");
    int tw = 0, th = 0;
    pango_layout_get_pixel_size(layout, &tw, &th);
    cairo_set_source_rgb(cr, 0.86, 0.86, 0.86);
    // Centres the caption by its measured pixel size: in a 320 pixel wide area, a text of 200
    // pixels starts at x = 60.
    cairo_move_to(cr, (width - tw) / 2.0, (height - th) / 2.0);
    pango_cairo_show_layout(cr, layout);
    // The layout was created for this call and belongs to it; without the release each redraw
    // would leak one.
    g_object_unref(layout);
    // FALSE lets GTK go on with its other draw handlers.
    return FALSE;
}

GtkWidget* Left(GtkWidget* label)
{
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    return label;
}

// A settings page: a fixed area inside a notebook page, as the dialog's pages hold their rows.
GtkWidget* Page(GtkWidget* notebook, const char* title)
{
    GtkWidget* fixed = gtk_fixed_new();
    gtk_notebook_append_page(GTK_NOTEBOOK(notebook), fixed, gtk_label_new(title));
    return fixed;
}

// A caption, an entry with its value and what follows it (unit or range), on one 25-pixel row.
void FieldRow(GtkWidget* page, const char* caption, const std::string& value, const char* after, int y)
{
    Label(page, caption, 8, y, 97);
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), value.c_str());
    Place(page, entry, 105, y + 1, 100, 20);
    if (after != nullptr)
        Label(page, after, 211, y, 178);
}

GtkWidget* Combo(std::initializer_list<const char*> entries)
{
    GtkWidget* combo = gtk_combo_box_text_new();
    for (const char* entry : entries)
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), entry);
    gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
    return combo;
}

GtkWidget* Slider(double value, double min, double max)
{
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, min, max, (max - min) / 100);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    gtk_range_set_value(GTK_RANGE(scale), value);
    return scale;
}

std::string Number(double value, int digits)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, value);
    return text;
}

// The control dialog at its first size, 760 x 480 at 96 dpi: the preview's tools (Fit, 1:1, the
// pixel value), the preview with its caption, the counters and image line below it; on the right
// the settings pages (Acquisition shown; Exposure and gain, Image format, I/O and Device built
// too, as the dialog builds them); the status line and Close at the bottom.
GtkWidget* ControlWindow()
{
    Corvane2::CameraBase* camera = Corvane2Camera::SimulatedCamera(0);
    if (!camera->IsOpen()) {
        camera->Open();
    }
    GtkWidget* fixed = nullptr;
    GtkWidget* window = NewWindow("Corvane2 demo - camera control", 760, 480, &fixed);
    GtkWidget* fit = Place(fixed, gtk_radio_button_new_with_mnemonic(nullptr, "_Fit"), 8, 8, 50, 19);
    Place(fixed, gtk_radio_button_new_with_mnemonic_from_widget(GTK_RADIO_BUTTON(fit), "_1:1"), 66, 8, 55, 19);
    Label(fixed, "", 129, 8, 195, true);
    GtkWidget* preview = Place(fixed, gtk_drawing_area_new(), 8, 31, 316, 339);
    g_signal_connect(preview, "draw", G_CALLBACK(DrawPreview), nullptr);
    char text[128];
    std::snprintf(text, sizeof text, "Frames: %llu  0.0 fps  lost 0, incomplete 0",
                  static_cast<unsigned long long>(camera->GetFrameCount()));
    Left(Place(fixed, gtk_label_new(text), 8, 372, 316, 30));
    std::snprintf(text, sizeof text, "Image: %u \u00d7 %u Mono8, %.2f MB a frame, 0.0 MB/s", camera->GetWidth(),
                  camera->GetHeight(), static_cast<double>(camera->GetPayloadSize()) / 1e6);
    Left(Place(fixed, gtk_label_new(text), 8, 404, 316, 30));

    GtkWidget* notebook = Place(fixed, gtk_notebook_new(), 332, 8, 420, 426);
    gtk_notebook_set_scrollable(GTK_NOTEBOOK(notebook), TRUE);  // five tabs in 420 pixels
    GtkWidget* page = Page(notebook, "Acquisition");
    Place(page, gtk_button_new_with_mnemonic("_Start acquisition"), 8, 8, 123, 25);
    GtkWidget* stop = Place(page, gtk_button_new_with_mnemonic("St_op acquisition"), 139, 8, 121, 25);
    gtk_widget_set_sensitive(stop, FALSE);
    FieldRow(page, "Frame rate", Number(camera->GetFrameRate(), 1), "fps", 39);
    Place(page, gtk_check_button_new_with_mnemonic("_Trigger mode (a frame for each trigger)"), 8, 64, 381, 23);
    Label(page, "Trigger source", 8, 89, 97);
    Place(page, Combo({"Software", "Line 0", "Line 1"}), 105, 90, 130, 21);
    gtk_widget_set_sensitive(Place(page, gtk_button_new_with_mnemonic("Software tri_gger"), 8, 114, 123, 25), FALSE);
    Label(page, "Free running: the camera sends frames at its frame rate.", 8, 145, 381);

    page = Page(notebook, "Exposure and gain");
    Place(page, gtk_check_button_new_with_mnemonic("_Auto exposure"), 8, 8, 381, 23);
    std::snprintf(text, sizeof text, "%.0f \u2013 %.0f \u00b5s", camera->GetExposureTimeMin(), camera->GetExposureTimeMax());
    FieldRow(page, "Exposure time", Number(camera->GetExposureTime(), 0), text, 33);
    Place(page, Slider(camera->GetExposureTime(), camera->GetExposureTimeMin(), camera->GetExposureTimeMax()),
          8, 58, 381, 30);
    Place(page, gtk_check_button_new_with_mnemonic("Auto ga_in"), 8, 92, 381, 23);
    std::snprintf(text, sizeof text, "%.1f \u2013 %.1f dB", camera->GetGainMin(), camera->GetGainMax());
    FieldRow(page, "Gain", Number(camera->GetGain(), 1), text, 117);
    Place(page, Slider(camera->GetGain(), camera->GetGainMin(), camera->GetGainMax()), 8, 142, 381, 30);

    page = Page(notebook, "Image format");
    Label(page, "Pixel format", 8, 8, 97);
    Place(page, Combo({"Mono8", "Mono16", "Rgb8", "BayerRG8", "BayerGR8", "BayerGB8", "BayerBG8"}), 105, 9, 130, 21);
    FieldRow(page, "Width", std::to_string(camera->GetWidth()), "px", 33);
    FieldRow(page, "Height", std::to_string(camera->GetHeight()), "px", 58);
    FieldRow(page, "Offset X", "0", "px", 83);
    FieldRow(page, "Offset Y", "0", "px", 108);
    Label(page, "", 8, 139, 381);

    page = Page(notebook, "I/O");
    Label(page, "The camera has no I/O lines.", 8, 8, 381);

    page = Page(notebook, "Device");
    const std::string values[4][2] = {{"Vendor", camera->GetVendorName()},
                                      {"Model", camera->GetModelName()},
                                      {"Serial number", camera->GetSerialNumber()},
                                      {"Firmware", ""}};
    int y = 8;
    for (const auto& row : values) {
        Label(page, row[0].c_str(), 8, y, 97);
        Label(page, row[1].c_str(), 105, y, 284);
        y += 25;
    }
    FieldRow(page, "User-defined name", "", nullptr, y);
    Place(page, gtk_button_new_with_mnemonic("Set _name"), 8, y + 25, 88, 25);
    y += 56;
    const std::string more[4][2] = {{"Temperature", "-"},
                                    {"Identifier", Format(camera->GetGuid())},
                                    {"Address", ""},
                                    {"Kind", dynamic_cast<Corvane2::GigECamera*>(camera) ? "GigE camera" : "Camera"}};
    for (const auto& row : more) {
        Label(page, row[0].c_str(), 8, y, 97);
        Label(page, row[1].c_str(), 105, y, 284);
        y += 25;
    }

    Left(Place(fixed, gtk_label_new("Connected"), 8, 442, 648, 30));
    GtkWidget* close = Place(fixed, gtk_button_new_with_mnemonic("_Close"), 664, 444, 88, 25);
    g_signal_connect_swapped(close, "clicked", G_CALLBACK(gtk_widget_destroy), window);
    return window;
}

// The renderer only reports the click and doesn't change its own state. Inverting column 0 in the
// store makes the view redraw the box. The path names the row as text, "2" being the third row; a
// path without a row is ignored.
void OnToggled(GtkCellRendererToggle*, gchar* path, gpointer store)
{
    GtkTreeIter iter;
    if (gtk_tree_model_get_iter_from_string(GTK_TREE_MODEL(store), &iter, path)) {
        gboolean checked = FALSE;
        gtk_tree_model_get(GTK_TREE_MODEL(store), &iter, 0, &checked, -1);
        gtk_list_store_set(GTK_LIST_STORE(store), &iter, 0, !checked, -1);
    }
}

// The selection dialog at its first size, 800 x 340 at 96 dpi: the prompt, the list of cameras
// with check boxes and seven columns, the status line, Assign address and Refresh at the left and
// OK and Cancel at the right of the bottom row.
GtkWidget* SelectionWindow()
{
    GtkWidget* fixed = nullptr;
    GtkWidget* window = NewWindow("Corvane2 demo - select cameras", 800, 340, &fixed);
    Place(fixed, gtk_label_new_with_mnemonic("Check the _cameras to use:"), 12, 12, 776, 16);
    GtkListStore* store = gtk_list_store_new(8, G_TYPE_BOOLEAN, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                                             G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    const std::size_t count = Corvane2Camera::SimulatedCameraCount();
    for (std::size_t i = 0; i < count; ++i) {
        const Corvane2::CameraBase* camera = Corvane2Camera::SimulatedCamera(i);
        GtkTreeIter iter;
        gtk_list_store_append(store, &iter);
        gtk_list_store_set(store, &iter, 0, FALSE, 1, camera->GetVendorName(), 2, camera->GetModelName(), 3,
                           camera->GetSerialNumber(), 4, "Simulated", 5, "", 6, "", 7,
                           Format(camera->GetGuid()).c_str(), -1);
    }
    GtkWidget* list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(list), GTK_TREE_VIEW_GRID_LINES_BOTH);
    GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
    g_signal_connect(toggle, "toggled", G_CALLBACK(OnToggled), store);
    gtk_tree_view_append_column(GTK_TREE_VIEW(list),
                                gtk_tree_view_column_new_with_attributes("", toggle, "active", 0, nullptr));
    const char* titles[7] = {"Vendor", "Model", "Serial number", "Protocol", "Address", "State", "Identifier"};
    const int widths[7] = {80, 130, 100, 80, 90, 60, 210};
    for (int c = 0; c < 7; ++c) {
        GtkTreeViewColumn* column =
            gtk_tree_view_column_new_with_attributes(titles[c], gtk_cell_renderer_text_new(), "text", c + 1, nullptr);
        gtk_tree_view_column_set_fixed_width(column, widths[c]);
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_append_column(GTK_TREE_VIEW(list), column);
    }
    g_object_unref(store);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(scrolled), list);
    Place(fixed, scrolled, 12, 32, 776, 236);
    char status[64];
    std::snprintf(status, sizeof status, "0 of %zu cameras checked", count);
    Label(fixed, status, 12, 276, 776);
    GtkWidget* assign = Place(fixed, gtk_button_new_with_mnemonic("_Assign address\u2026"), 12, 300, 124, 28);
    gtk_widget_set_sensitive(assign, FALSE);
    Place(fixed, gtk_button_new_with_mnemonic("_Refresh"), 144, 300, 88, 28);
    GtkWidget* ok = Place(fixed, gtk_button_new_with_label("OK"), 604, 300, 88, 28);
    GtkWidget* cancel = Place(fixed, gtk_button_new_with_label("Cancel"), 700, 300, 88, 28);
    g_signal_connect_swapped(ok, "clicked", G_CALLBACK(gtk_widget_destroy), window);
    g_signal_connect_swapped(cancel, "clicked", G_CALLBACK(gtk_widget_destroy), window);
    return window;
}

} // namespace

int main(int argc, char** argv)
{
    // "warm": GTK is initialised at start and the window is asked for 500 ms later ("request"),
    // as the warm-up benchmark of the library does.
    const bool warm = argc == 3 && std::strcmp(argv[2], "warm") == 0;
    // The argument count is tested first, so argv[1] is read only if it exists. A third argument
    // other than "warm" leaves both flags false and ends in the usage message.
    const bool control = (argc == 2 || warm) && std::strcmp(argv[1], "control") == 0;
    const bool selection = (argc == 2 || warm) && std::strcmp(argv[1], "selection") == 0;
    if (!control && !selection) {
        std::fprintf(stderr, "usage: %s control|selection [warm]\n", argv[0]);
        return 2;
    }
    // Has to come before the settings and any widget; it ends the program if no display can be
    // opened.
    gtk_init(nullptr, nullptr);
    // The theme's state transitions (backdrop to active, 200 ms) would keep the pixels changing
    // after the dialog is complete; WinForms has none.
    g_object_set(gtk_settings_get_default(), "gtk-enable-animations", FALSE, nullptr);
    if (warm) {
        g_usleep(500 * 1000);
        Moment("request");
    }
    // Building includes reading the cameras, so that time falls before "ready".
    GtkWidget* window = control ? ControlWindow() : SelectionWindow();
    Moment("ready");
    Moment("show");
    // The main loop blocks until the window closes, and output to a pipe is buffered, so without
    // the flush a reader would wait for these lines.
    std::fflush(stdout);
    // GTK 3 widgets start hidden; this shows the window and everything placed in it.
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
