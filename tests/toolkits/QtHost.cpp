// A Qt Widgets application (built once against Qt 5 and once against Qt 6): a main window with
// a painted area and a push button whose clicked handler opens the dialogs with the main window
// as their parent, whose X id comes from QWidget::winId(). Run with the GTK 3 platform theme
// (QT_QPA_PLATFORMTHEME=gtk3), which loads GTK 3 into the process as on a GNOME desktop.
#include "HostDriver.h"

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <atomic>

namespace {

std::atomic<int> g_ticks{0};
std::atomic<int> g_clicks{0};
bool g_running = false;

class Area : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(QRgb(HostDriver::kHostColour)));
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (!HostDriver::StartServer()) {
        return 2;
    }
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QT_VERSION_MAJOR == 6 ? "Qt 6 host" : "Qt 5 host");
    window.resize(HostDriver::kHostWidth, HostDriver::kHostHeight);
    auto* area = new Area(&window);
    area->setGeometry(0, 0, HostDriver::kAreaSize, HostDriver::kAreaSize);
    auto* button = new QPushButton("Camera...", &window);
    button->move(20, HostDriver::kAreaSize + 20);
    QObject::connect(button, &QPushButton::clicked, [&] {
        if (g_running) {
            HostDriver::ClickedDuringScenario();
            ++g_clicks;
            return;
        }
        g_running = true;
        HostDriver::Host host;
        host.name = QT_VERSION_MAJOR == 6 ? "Qt 6" : "Qt 5";
        host.ticks = &g_ticks;
        host.clicks = &g_clicks;
        host.gtk3 = true;
        const QPoint centre = button->geometry().center();
        host.buttonX = centre.x();
        host.buttonY = centre.y();
        HostDriver::RunScenario(static_cast<unsigned long>(window.winId()), host);
        app.quit();
    });
    window.show();

    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [] { ++g_ticks; });
    ticker.start(HostDriver::kTickMs);
    QTimer::singleShot(500, button, &QPushButton::click);
    app.exec();
    return HostDriver::Finish(QT_VERSION_MAJOR == 6 ? "Qt 6 host" : "Qt 5 host");
}
