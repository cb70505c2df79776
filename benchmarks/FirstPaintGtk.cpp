// The floor for bench-paint: a plain GTK 3 program showing the same dialogs with the same widgets
// at the same positions and sizes, filled from the same simulated cameras. "control": identity
// rows, exposure and gain (scale, spin button, range), start/stop, a black preview with its
// caption, Close, auto exposure and gain, frame rate, pixel format; 716 x 392. "selection": a
// prompt, a list of the cameras with check boxes and four columns, a status line, OK and Cancel;
// 680 x 300. Prints "ready" once the window is built
// and "show" before the main loop (CLOCK_MONOTONIC ns). Animations are off (see main).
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

// Builds an empty, centred top-level window and hands back its container through the last
// parameter. Destroying the window ends the main loop, which is how the closing buttons end the
// program.
GtkWidget* NewWindow(const char* title, int width, int height, GtkWidget** fixed)
{
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_default_size(GTK_WINDOW(window), width, height);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    *fixed = gtk_fixed_new();
    // A window that can't be resized follows the size its content requests, so the container has
    // to ask for the full client area as well.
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

void ValueRow(GtkWidget* fixed, const char* caption, const char* range, int y, double min, double max,
              double value, int digits)
{
    Label(fixed, caption, 12, y - 20, 180);
    Label(fixed, range, 192, y - 20, 170, true);
    // The scale counts 1000 neutral steps whatever the value's unit; the real limits apply to the
    // spin button.
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 1000, 1);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    // Both ends are included, so this makes eleven marks.
    for (int i = 0; i <= 1000; i += 100) {
        gtk_scale_add_mark(GTK_SCALE(scale), i, GTK_POS_BOTTOM, nullptr);
    }
    Place(fixed, scale, 12, y, 240, 45);
    // One click on the spin button moves a hundredth of the range: limits of 0 and 20 give a step
    // of 0.2.
    GtkWidget* spin = gtk_spin_button_new_with_range(min, max, (max - min) / 100);
    gtk_spin_button_set_digits(GTK_SPIN_BUTTON(spin), static_cast<guint>(digits));
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(spin), value);
    Place(fixed, spin, 260, y + 4, 102, 24);
}

GtkWidget* ControlWindow()
{
    Corvane2::CameraBase* camera = Corvane2Camera::SimulatedCamera(0);
    // The camera is opened before its limits and current values are read below, and only if it
    // isn't open yet.
    if (!camera->IsOpen()) {
        camera->Open();
    }
    GtkWidget* fixed = nullptr;
    GtkWidget* window = NewWindow("Corvane2 demo - camera control", 716, 392, &fixed);
    // The strings are held here while the labels are made. The kind comes from the object's
    // runtime type.
    const std::string rows[5][2] = {
        {"Kind:", dynamic_cast<Corvane2::GigECamera*>(camera) ? "GigE camera" : "Camera"},
        {"Model:", camera->GetModelName()},
        {"Serial number:", camera->GetSerialNumber()},
        {"Identifier:", Format(camera->GetGuid())},
        {"Status:", "Connected"}};
    // Rows are 22 pixels apart, so the five start at y = 12, 34, 56, 78 and 100, and the last ends
    // at 120, above the exposure labels.
    for (int i = 0; i < 5; ++i) {
        Label(fixed, rows[i][0].c_str(), 12, 12 + 22 * i, 96);
        Label(fixed, rows[i][1].c_str(), 108, 12 + 22 * i, 254);
    }
    char range[64];
    std::snprintf(range, sizeof range, "%.0f \u2013 %.0f", camera->GetExposureTimeMin(), camera->GetExposureTimeMax());
    ValueRow(fixed, "Exposure time (\u00b5s)", range, 152, camera->GetExposureTimeMin(),
             camera->GetExposureTimeMax(), camera->GetExposureTime(), 0);
    // The buffer can be reused because the exposure label has already copied its text.
    std::snprintf(range, sizeof range, "%.1f \u2013 %.1f", camera->GetGainMin(), camera->GetGainMax());
    ValueRow(fixed, "Gain (dB)", range, 224, camera->GetGainMin(), camera->GetGainMax(), camera->GetGain(), 1);
    Place(fixed, gtk_button_new_with_label("Start acquisition"), 12, 284, 120, 28);
    GtkWidget* stop = Place(fixed, gtk_button_new_with_label("Stop acquisition"), 140, 284, 120, 28);
    // Greyed out, as for a camera that isn't acquiring.
    gtk_widget_set_sensitive(stop, FALSE);
    GtkWidget* preview = Place(fixed, gtk_drawing_area_new(), 384, 12, 320, 240);
    // A drawing area has no content of its own; this handler supplies the black ground and the
    // caption.
    g_signal_connect(preview, "draw", G_CALLBACK(DrawPreview), nullptr);
    char frames[64];
    std::snprintf(frames, sizeof frames, "Frames: %llu", static_cast<unsigned long long>(camera->GetFrameCount()));
    Label(fixed, frames, 384, 258, 320);
    GtkWidget* close = Place(fixed, gtk_button_new_with_label("Close"), 616, 300, 88, 28);
    // The swapped form passes the window, not the button, as the first argument, so the GTK
    // function can serve as the handler directly.
    g_signal_connect_swapped(close, "clicked", G_CALLBACK(gtk_widget_destroy), window);
    Place(fixed, gtk_check_button_new_with_label("Auto exposure"), 12, 324, 130, 24);
    Place(fixed, gtk_check_button_new_with_label("Auto gain"), 150, 324, 110, 24);
    Label(fixed, "Frame rate (fps)", 12, 356, 120);
    // GTK derives the number of decimals from the step, so 0.1 shows one decimal. A rate outside
    // the limits is clamped to them.
    GtkWidget* rate = gtk_spin_button_new_with_range(0.1, 1000.0, 0.1);
    gtk_spin_button_set_value(GTK_SPIN_BUTTON(rate), camera->GetFrameRate());
    Place(fixed, rate, 140, 354, 102, 24);
    Label(fixed, "Pixel format", 384, 286, 86);
    GtkWidget* format = gtk_combo_box_text_new();
    for (const char* name : {"Mono8", "Mono16", "Rgb8", "BayerRG8", "BayerGR8", "BayerGB8", "BayerBG8"})
        gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(format), name);
    // A new combo box has no selection and would show empty; index 0 selects Mono8.
    gtk_combo_box_set_active(GTK_COMBO_BOX(format), 0);
    Place(fixed, format, 472, 284, 134, 24);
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

GtkWidget* SelectionWindow()
{
    GtkWidget* fixed = nullptr;
    GtkWidget* window = NewWindow("Corvane2 demo - select cameras", 680, 300, &fixed);
    Place(fixed, gtk_label_new("Check the cameras to use:"), 12, 12, 656, 18);
    // Column 0 holds the check state, columns 1 to 4 the texts shown.
    GtkListStore* store = gtk_list_store_new(5, G_TYPE_BOOLEAN, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING,
                                             G_TYPE_STRING);
    const std::size_t count = Corvane2Camera::SimulatedCameraCount();
    for (std::size_t i = 0; i < count; ++i) {
        const Corvane2::CameraBase* camera = Corvane2Camera::SimulatedCamera(i);
        GtkTreeIter iter;
        gtk_list_store_append(store, &iter);
        // Pairs of column number and value, ended by -1. The store copies the strings, so the
        // temporary identifier need only live until the call returns.
        gtk_list_store_set(store, &iter, 0, FALSE, 1, camera->GetModelName(), 2, camera->GetSerialNumber(), 3,
                           dynamic_cast<const Corvane2::GigECamera*>(camera) ? "GigE camera" : "Camera", 4,
                           Format(camera->GetGuid()).c_str(), -1);
    }
    GtkWidget* list = gtk_tree_view_new_with_model(GTK_TREE_MODEL(store));
    gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(list), GTK_TREE_VIEW_GRID_LINES_BOTH);
    GtkCellRenderer* toggle = gtk_cell_renderer_toggle_new();
    // The handler gets the bare store pointer, without a reference of its own.
    g_signal_connect(toggle, "toggled", G_CALLBACK(OnToggled), store);
    gtk_tree_view_append_column(GTK_TREE_VIEW(list),
                                gtk_tree_view_column_new_with_attributes("", toggle, "active", 0, nullptr));
    const char* titles[4] = {"Model", "Serial number", "Kind", "Identifier"};
    const int widths[4] = {160, 120, 100, 270};
    for (int c = 0; c < 4; ++c) {
        GtkTreeViewColumn* column =
            gtk_tree_view_column_new_with_attributes(titles[c], gtk_cell_renderer_text_new(), "text", c + 1, nullptr);
        gtk_tree_view_column_set_fixed_width(column, widths[c]);
        // Fixed sizing keeps the given widths, whatever the length of the texts.
        gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
        gtk_tree_view_append_column(GTK_TREE_VIEW(list), column);
    }
    // The view holds its own reference, so the store now lives as long as the view, and the toggle
    // handler's pointer with it.
    g_object_unref(store);
    GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
    gtk_container_add(GTK_CONTAINER(scrolled), list);
    Place(fixed, scrolled, 12, 34, 656, 216);
    char status[64];
    std::snprintf(status, sizeof status, "0 of %zu cameras checked", count);
    Label(fixed, status, 12, 264, 420);
    GtkWidget* ok = Place(fixed, gtk_button_new_with_label("OK"), 484, 260, 88, 28);
    GtkWidget* cancel = Place(fixed, gtk_button_new_with_label("Cancel"), 580, 260, 88, 28);
    // Both buttons just close the window; the checked rows aren't read.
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
