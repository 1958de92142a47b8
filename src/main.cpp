#include <QApplication>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow w;
    w.setWindowTitle(QStringLiteral(" Programmazione e Test GSM-GPRS-LAN  v.2.85"));
    w.show();
    return app.exec();
}
