#include "app/application.h"
#include "app/basic2d.h"
#include "app/fatal_report.h"
#include "platform/console.h"
#include "platform/exception.h"

int main(int argc, char* argv[]) {
    ignore_closed_outputs();
    install_fatal_message_report();
    install_uncaught_exception_report();
    try {
        // The program takes no arguments. Qt would act on some (-platform,
        // -reverse, -stylesheet ...), so it sees the program's name alone.
        char fallback_name[] = "glutheide";
        char* qt_argv[] = {argc > 0 && argv[0] != nullptr ? argv[0] : fallback_name, nullptr};
        int qt_argc = 1;
        Application application(qt_argc, qt_argv);

        Basic2D app;
        return app.start();
    } catch (const Exception& exception) {
        Console console(console_title);
        return report_exception(exception, console);
    }
}
