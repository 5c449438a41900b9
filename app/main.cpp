// Placeholder entry point; the window wiring lands with the on-screen keyboard.
#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return 0;
}
