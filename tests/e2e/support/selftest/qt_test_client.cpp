// A small Qt Widgets program driven by the self-test the way the real end-to-
// end tests drive the program under test: found by title, read back through
// screenshots, clicked, typed into, resized and closed. It reports what it
// received on stdout, one line per event, flushed at once so the test can
// wait for each line.

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr int kExpectedArgumentCount = 7;  // program title colour x y width height
constexpr int kHexBase = 16;

void report(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class ReportingWindow : public QWidget {
public:
    explicit ReportingWindow(QColor colour) : colour_(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), colour_);
    }

    void mousePressEvent(QMouseEvent* event) override {
        report("press " + std::to_string(static_cast<int>(event->button())) + " " +
               std::to_string(event->position().toPoint().x()) + " " +
               std::to_string(event->position().toPoint().y()));
    }

    void keyPressEvent(QKeyEvent* event) override { report("key " + std::to_string(event->key())); }

    void resizeEvent(QResizeEvent* event) override {
        report("resized " + std::to_string(event->size().width()) + " " +
               std::to_string(event->size().height()));
    }

    void closeEvent(QCloseEvent* event) override {
        report("close requested");
        event->accept();
    }

private:
    QColor colour_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != kExpectedArgumentCount) {
        std::fprintf(stderr, "usage: %s title rrggbb x y width height\n", argv[0]);
        return EXIT_FAILURE;
    }
    QApplication application(argc, argv);
    ReportingWindow window(
        QColor::fromRgb(static_cast<QRgb>(std::stoul(argv[2], nullptr, kHexBase))));
    window.setWindowTitle(QString::fromUtf8(argv[1]));
    window.setGeometry(std::atoi(argv[3]), std::atoi(argv[4]), std::atoi(argv[5]),
                       std::atoi(argv[6]));
    window.show();
    const int status = application.exec();
    report("event loop ended");
    return status;
}
