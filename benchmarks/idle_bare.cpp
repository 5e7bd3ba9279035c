// The reference for the idle figure: a bare Qt window of the room window's size
// with a focused line edit (its caret blinks) and a label that a timer rewrites
// every 580 ms, as the room window's own ticker does. Nothing else.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare window"));
    window.resize(870, 525);
    auto *layout = new QVBoxLayout(&window);
    auto *label = new QLabel(&window);
    auto *edit = new QLineEdit(&window);
    layout->addWidget(label);
    layout->addStretch();
    layout->addWidget(edit);
    QTimer ticker;
    ticker.setInterval(580);
    QObject::connect(&ticker, &QTimer::timeout, label,
                     [label] { label->setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss"))); });
    ticker.start();
    window.show();
    edit->setFocus();
    return app.exec();
}
