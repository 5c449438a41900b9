#include <QApplication>
#include <QObject>
#include <cstdlib>
#include <cstring>

#include "app/widgets/App.h"
#include "song/widgets/PianoWindow.h"

int main(int argc, char** argv) {
    QApplication qtApp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lyrabell"));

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
