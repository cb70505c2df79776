// A GTK 4 application: a main window with a drawing area and a button whose handler opens the
// dialogs with the main window as their parent, whose X id comes from gdk_x11_surface_get_xid.
// GTK 4 has no gtk_main: the program iterates the default main context itself, as
// GtkApplication does.
#include "HostDriver.h"

#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>

#include <atomic>

namespace {

std::atomic<int> g_ticks{0};
std::atomic<int> g_clicks{0};
bool g_running = false;
bool g_done = false;
GtkWidget* g_window = nullptr;
GtkWidget* g_area = nullptr;

void Draw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer)
{
    cairo_set_source_rgb(cr, ((HostDriver::kHostColour >> 16) & 0xFF) / 255.0,
                         ((HostDriver::kHostColour >> 8) & 0xFF) / 255.0,
                         (HostDriver::kHostColour & 0xFF) / 255.0);
    cairo_paint(cr);
}

// Where a widget's point lies in the main window's X window (the surface), in pixels.
void InSurface(GtkWidget* widget, double x, double y, int* sx, int* sy)
{
    graphene_point_t in = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
    graphene_point_t out;
    if (!gtk_widget_compute_point(widget, g_window, &in, &out)) {
        out = in;
    }
    double dx = 0, dy = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(g_window), &dx, &dy);
    *sx = static_cast<int>(out.x + dx);
    *sy = static_cast<int>(out.y + dy);
}

void OnClicked(GtkButton* button, gpointer)
{
    if (g_running) {
        HostDriver::ClickedDuringScenario();
        ++g_clicks;
        return;
    }
    g_running = true;
    const unsigned long parent =
        gdk_x11_surface_get_xid(gtk_native_get_surface(GTK_NATIVE(g_window)));
    HostDriver::Host host;
    host.name = "GTK 4";
    host.ticks = &g_ticks;
    host.clicks = &g_clicks;
    InSurface(GTK_WIDGET(button), gtk_widget_get_width(GTK_WIDGET(button)) / 2.0,
              gtk_widget_get_height(GTK_WIDGET(button)) / 2.0, &host.buttonX, &host.buttonY);
    InSurface(g_area, 0, 0, &host.areaX, &host.areaY);
    HostDriver::RunScenario(parent, host);
    g_done = true;
}

} // namespace

int main()
{
    if (!HostDriver::StartServer()) {
        return 2;
    }
    gtk_init();
    g_window = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(g_window), "GTK 4 host");
    gtk_window_set_default_size(GTK_WINDOW(g_window), HostDriver::kHostWidth, HostDriver::kHostHeight);
    GtkWidget* fixed = gtk_fixed_new();
    g_area = gtk_drawing_area_new();
    gtk_widget_set_size_request(g_area, HostDriver::kAreaSize, HostDriver::kAreaSize);
    gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(g_area), Draw, nullptr, nullptr);
    gtk_fixed_put(GTK_FIXED(fixed), g_area, 0, 0);
    GtkWidget* button = gtk_button_new_with_label("Camera...");
    g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), nullptr);
    gtk_fixed_put(GTK_FIXED(fixed), button, 20, HostDriver::kAreaSize + 20);
    gtk_window_set_child(GTK_WINDOW(g_window), fixed);
    gtk_window_present(GTK_WINDOW(g_window));

    g_timeout_add(HostDriver::kTickMs, [](gpointer) -> gboolean { ++g_ticks; return G_SOURCE_CONTINUE; },
                  nullptr);
    g_timeout_add(500, [](gpointer button) -> gboolean {
        g_signal_emit_by_name(button, "clicked");
        return G_SOURCE_REMOVE;
    }, button);
    while (!g_done) {
        g_main_context_iteration(nullptr, TRUE);
    }
    gtk_window_destroy(GTK_WINDOW(g_window));
    return HostDriver::Finish("GTK 4 host");
}
