// A GTK 3 application as users write one: gtk_init, a main window with a drawing area and a
// button, and the button's handler opens the dialogs with the main window as their parent, whose
// X id comes from gdk_x11_window_get_xid.
#include "HostDriver.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<int> g_ticks{0};
std::atomic<int> g_clicks{0};
bool g_running = false;
GtkWidget* g_window = nullptr;

gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer)
{
    cairo_set_source_rgb(cr, ((HostDriver::kHostColour >> 16) & 0xFF) / 255.0,
                         ((HostDriver::kHostColour >> 8) & 0xFF) / 255.0,
                         (HostDriver::kHostColour & 0xFF) / 255.0);
    cairo_paint(cr);
    return TRUE;
}

void OnClicked(GtkButton* button, gpointer)
{
    if (g_running) { // clicked again while a dialog of ours is up
        HostDriver::ClickedDuringScenario();
        ++g_clicks;
        return;
    }
    g_running = true;
    if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) {
        // A Wayland window has no X id: the dialogs come up without a parent, through XWayland.
        HostDriver::Host host;
        host.name = "GTK 3 on Wayland";
        host.ticks = &g_ticks;
        HostDriver::RunWaylandScenario(host);
        gtk_main_quit();
        return;
    }
    // The parent window, as the toolkit names it to X.
    const unsigned long parent = gdk_x11_window_get_xid(gtk_widget_get_window(g_window));
    GtkAllocation at;
    gtk_widget_get_allocation(GTK_WIDGET(button), &at);
    HostDriver::Host host;
    host.name = "GTK 3";
    host.ticks = &g_ticks;
    host.clicks = &g_clicks;
    host.gtk3 = true;
    host.buttonX = at.x + at.width / 2;
    host.buttonY = at.y + at.height / 2;
    HostDriver::RunScenario(parent, host);
    gtk_main_quit();
}

} // namespace

int main(int argc, char** argv)
{
    // "wayland": run on the Wayland and XWayland displays the caller set up; else on a private Xvfb.
    const bool wayland = argc > 1 && std::strcmp(argv[1], "wayland") == 0;
    if (wayland) {
        if (std::getenv("WAYLAND_DISPLAY") == nullptr || std::getenv("DISPLAY") == nullptr) {
            std::printf("FAIL: the wayland run needs WAYLAND_DISPLAY and DISPLAY (XWayland)\n");
            return 2;
        }
        argc = 1;
    } else if (!HostDriver::StartServer()) {
        return 2;
    }
    gtk_init(&argc, &argv);
    g_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(g_window), "GTK 3 host");
    gtk_window_set_default_size(GTK_WINDOW(g_window), HostDriver::kHostWidth, HostDriver::kHostHeight);
    GtkWidget* fixed = gtk_fixed_new();
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, HostDriver::kAreaSize, HostDriver::kAreaSize);
    g_signal_connect(area, "draw", G_CALLBACK(OnDraw), nullptr);
    gtk_fixed_put(GTK_FIXED(fixed), area, 0, 0);
    GtkWidget* button = gtk_button_new_with_label("Camera...");
    g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), nullptr);
    gtk_fixed_put(GTK_FIXED(fixed), button, 20, HostDriver::kAreaSize + 20);
    gtk_container_add(GTK_CONTAINER(g_window), fixed);
    g_signal_connect(g_window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    gtk_widget_show_all(g_window);

    g_timeout_add(HostDriver::kTickMs, [](gpointer) -> gboolean { ++g_ticks; return G_SOURCE_CONTINUE; },
                  nullptr);
    // The user clicks the button once the window is up.
    g_timeout_add(500, [](gpointer button) -> gboolean {
        gtk_button_clicked(GTK_BUTTON(button));
        return G_SOURCE_REMOVE;
    }, button);
    gtk_main();
    return HostDriver::Finish(wayland ? "GTK 3 host on Wayland" : "GTK 3 host");
}
