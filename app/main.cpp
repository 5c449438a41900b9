#include <QApplication>
#include <QObject>
#include <cstdlib>
#include <cstring>

#include "app/widgets/App.h"
#include "app/widgets/ClassicLook.h"
#include "platform/SingleInstance.h"
#include "song/widgets/PianoWindow.h"

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lyrabell"));

    // The first step of the start-up: a second copy ends at once, before any window or
    // output exists, so it shows nothing and opens no device. The lock is held until the
    // process ends.
    lyrabell::SingleInstance instance;
    if (!instance.TryAcquire()) std::_Exit(0);

    lyrabell::ApplyClassicLook();
    lyrabell::App app(lyrabell::MakeSystemOutputs());

    // Start-up timing hook: end with 0 as soon as the main window has first been drawn.
    const char* quitWhenShown = std::getenv("LYRABELL_QUIT_WHEN_SHOWN");
    if (quitWhenShown && std::strcmp(quitWhenShown, "1") == 0) {
        QObject::connect(&app.Piano(), &lyrabell::PianoWindow::FirstShown, &qtApp,
                         [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    }

    app.Start();
    return QApplication::exec();
}
