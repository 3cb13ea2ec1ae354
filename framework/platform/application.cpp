#include "framework/platform/application.h"

#include "framework/platform/desk/input_translation.h"
#include "framework/platform/program_icon.h"
#include "framework/runtime/system_error.h"

#include <sys/mman.h>
#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QImageReader>
#include <QLibraryInfo>
#include <QProcess>
#include <QTranslator>
#include <clocale>
#include <cstdio>

namespace platform {
namespace {

constexpr int icon_size = 128;

int application_count = 0;
bool stays_for_good = false;
Host* replaced_host = nullptr;

/// The plug-in reads its screen from a file, so it is given one in memory.
std::string offscreen_platform() {
    constexpr std::string_view screens = R"({"windowFrameMargins": false, "screens": [{"name": "memory", "x": 0, "y": 0,
        "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})";
    const int file = memfd_create("screens", MFD_CLOEXEC);
    if (file < 0 || write(file, screens.data(), screens.size()) < 0)
        return "offscreen";
    return "offscreen:configfile=/proc/self/fd/" + std::to_string(file);
}

/// Qt would abort, and leave a core file for what is only a missing display.
void report_start_problem(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(message));
        return;
    }
    std::fputs("moxal: impossibile collegarsi allo schermo.\n", stderr);
    _exit(EXIT_FAILURE);
}

void drop_warnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (!message.startsWith("This plugin does not support"))
        std::fprintf(type == QtDebugMsg ? stdout : stderr, "%s\n", qUtf8Printable(message));
}

QIcon program_icon() {
    QByteArray svg(program_icon_svg);
    QBuffer buffer(&svg);
    QImageReader reader(&buffer, "svg");
    reader.setScaledSize({icon_size, icon_size});
    return QPixmap::fromImage(reader.read());
}

/// Qt's translations keep some of its texts under the names that their classes had before: a text that its own class
/// does not find is looked for under the file dialog's, as "Folder" is.
class QtTexts : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        QString text = QTranslator::translate(context, source, disambiguation, n);
        for (const char* older : {"QFileDialog", "QFileSystemModel"}) {
            if (!text.isEmpty())
                break;
            text = QTranslator::translate(older, source, disambiguation, n);
        }
        return text;
    }
};

void speak_italian() {
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    auto* translator = new QtTexts(qApp);
    if (translator->load("qtbase_it", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

/// Qt adopts the user's locale and needs it for dead keys, but to the C library our texts must stay single bytes.
void keep_c_locale() {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", nullptr);
    std::setlocale(LC_NUMERIC, "C");
    uselocale(c_locale);
}

void start_toolkit(Application::Display display) {
    static std::vector<std::string> arguments;
    static std::vector<char*> argv;
    static int argc;
    arguments = {"moxal"};
    stays_for_good = display == Application::Display::None;
    if (stays_for_good)
        arguments.insert(arguments.end(), {"-platform", offscreen_platform()});
    argv.clear();
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argc = static_cast<int>(argv.size());
    argv.push_back(nullptr);

    qInstallMessageHandler(report_start_problem);
    new QApplication(argc, argv.data());
    qInstallMessageHandler(stays_for_good ? drop_warnings : nullptr);

    keep_c_locale();
    speak_italian();
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName("moxal");
    if (!stays_for_good)
        QApplication::setWindowIcon(program_icon());
    watch_input(*qApp);
}

} // namespace

Application::Application(Display display) {
    ++application_count;
    if (!qApp)
        start_toolkit(display);
}

Application::~Application() {
    if (--application_count == 0 && !stays_for_good)
        delete qApp;
}

bool display_available() {
    return qApp || !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

void Host::poll() { QCoreApplication::processEvents(); }

void Host::wait() {
    // Only Qt's own loop, which never runs here, would carry out deleteLater().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void Host::beep() {
    if (qApp)
        QApplication::beep();
}

ErrorCode Host::start_program(const std::string& program, const std::vector<std::string>& arguments,
                              const std::string& folder) {
    QStringList list;
    for (const std::string& argument : arguments)
        list.append(QString::fromStdString(argument));
    const bool started = QProcess::startDetached(QString::fromStdString(program), list, QString::fromStdString(folder));
    return started ? ok : ER_SYSTEM_FAILURE;
}

void Host::exit(int status) { std::exit(status); }

Host& host() {
    static Host real_host;
    return replaced_host ? *replaced_host : real_host;
}

void set_host(Host* host) { replaced_host = host; }

} // namespace platform

#ifdef __SANITIZE_ADDRESS__
/// Fontconfig keeps its pointers as offsets, which LeakSanitizer takes for leaks; D-Bus keeps its connection.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libdbus"; }
#endif
