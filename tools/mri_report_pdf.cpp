// mri-report-pdf [--folder <program folder>] <report id> <file.pdf>: prints a
// stored report of the folder's database to a PDF file with the folder's
// current print settings (options.ini), as the report printer would.
#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <cstdio>
#include <cstdlib>

#include "db.h"
#include "ini.h"
#include "loginstate.h"
#include "msgbox.h"
#include "odbcconfig.h"
#include "reportjob.h"
#include "reportrenderer.h"
#include "reportsurface.h"

// Reads the arguments, connects to the folder's database, has the renderer prepared from the
// stored report and paints it on a PDF printer. The order matters: the platform is chosen before
// QApplication starts, the program folder is set before the ODBC configuration is taken from it,
// and the message handlers are in place before connecting. The exit code is 2 for wrong usage, 1
// for a failure and 0 once the file is printed.
int main(int argc, char **argv)
{
    if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString folder, id, output;
    bool usage = false;
    for (int i = 1; i < args.size(); ++i) {
        // A --folder with nothing after it falls through to the next branch and counts as wrong
        // usage; if it is given twice, the last one wins.
        if (args[i] == QLatin1String("--folder") && i + 1 < args.size())
            folder = args[++i];
        else if (args[i].startsWith(QLatin1Char('-')))
            usage = true;
        else if (id.isEmpty())
            id = args[i];
        else if (output.isEmpty())
            output = args[i];
        else
            usage = true;
    }
    if (usage || id.isEmpty() || output.isEmpty()) {
        std::fprintf(stderr,
                     "usage: mri-report-pdf [--folder <program folder>] <report id> <file.pdf>\n"
                     "  Prints report <report id> (MR_reports.ctid) of the folder's database to\n"
                     "  <file.pdf> with the print settings of the folder's options.ini.\n"
                     "  The folder defaults to the program's own folder.\n");
        return 2;
    }
    if (!folder.isEmpty())
        SetProgramFolder(QFileInfo(folder).absoluteFilePath());
    const QString outputPath = QFileInfo(output).absoluteFilePath();

    // Messages go to the terminal instead of boxes.
    SetMsgBoxResponder([](const MsgBoxRequest &r) {
        std::fprintf(stderr, "mri-report-pdf: %s\n", qPrintable(r.text));
        // Answers at once with the default, so no message waits for a user.
        return DefaultAnswer(r);
    });
    SetConnectFailureHandler([](const QString &text) {
        std::fprintf(stderr, "mri-report-pdf: %s\n", qPrintable(text));
        // Ends the program inside the handler; the return after ConnectDatabase covers a
        // connection that fails without coming through here.
        std::exit(1);
    });
    UsePrivateOdbcConfig(ProgramFolder());
    if (!ConnectDatabase())
        return 1;
    // The hospital line as the workstation reads it at start-up.
    Mmain::Session session;
    LoadHospitalName(session);

    QPrinter printer(QPrinter::HighResolution);
    SetUpA4Pdf(printer, outputPath);

    ReportRenderer renderer;
    renderer.HospitalName = session.HospitalName;
    QString error;
    if (!PrepareReportForPrinting(renderer, id, &error, &printer)) {
        std::fprintf(stderr, "mri-report-pdf: report %s: %s\n", qPrintable(id.trimmed()), qPrintable(error));
        CloseDatabase();
        return 1;
    }

    PrinterSurface surface(&printer);
    // The renderer holds only a pointer to this local, so the surface has to live until
    // RenderReport is done.
    renderer.printerSurface = &surface;
    renderer.RenderReport(RenderTarget::Print, 1);
    CloseDatabase();
    // Checked after closing, so the database is released whether or not the pass failed.
    if (renderer.lastPassFailed())
        return 1;
    std::printf("%s: %d page(s)\n", qPrintable(outputPath), renderer.PageCount);
    return 0;
}
