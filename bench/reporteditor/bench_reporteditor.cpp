// Saves and reopens a report with four key images of about 150 KB each, as a
// radiologist does all day: the editor opened from the real main window's
// report list, its save (validation, one transaction, the list's new row) and
// the report opened again from the list (a fresh editor with its load step,
// the fill, the four working files and the slot pictures). Baseline in the same
// run: bare ODBC on the same database (insert, update of the image columns,
// commit, select of the row) plus the same four file writes and JPEG decodes.
//   bench_reporteditor [rounds]   (default 1000; each round stores 1.2 MB)
// Prints the time per round of both, the ratio (target: within 1.5), the
// editor's time over the first and the last quarter of the rounds, and the
// resident memory after every tenth of them (growth).
#include "bareconnection.h"
#include "benchsupport.h"
#include "countedboxes.h"
#include "datarecord.h"
#include "db.h"
#include "demodb.h"
#include "flexgrid.h"
#include "frmmain.h"
#include "ini.h"
#include "loginstate.h"
#include "maincommands.h"
#include "msgbox.h"
#include "odbcconfig.h"
#include "reportopeners.h"
#include "reportrecord.h"
#include "residentmemory.h"
#include "theme.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <numeric>
#include <sql.h>
#include <sqlext.h>

namespace {

// A JPEG of MR look of about `target` bytes (noise keeps it from compressing).
QByteArray KeyImage(int seed, int target)
{
    QRandomGenerator rng(seed);
    for (int side = 300;; side += 20) {
        QImage img(side, side, QImage::Format_Grayscale8);
        for (int y = 0; y < side; ++y) {
            uchar *line = img.scanLine(y);
            for (int x = 0; x < side; ++x) {
                const int dx = x - side / 2, dy = y - side / 2;
                const int body = (dx * dx + dy * dy < side * side / 6) ? 140 : 20;
                line[x] = uchar(std::min(255, body + int(rng.bounded(60))));
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        img.save(&buffer, "JPG", 90);
        if (bytes.size() >= target)
            return bytes;
    }
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

// The bare job on its own ODBC connection.
class Bare {
public:
    explicit Bare(const QString &folder) : folder_(folder), link_(kDemoDsn), dbc_(link_.handle())
    {
        SQLSetConnectAttr(dbc_, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
    }
    bool ok() const { return link_.ok(); }

    bool Round(const std::array<QByteArray, 4> &images)
    {
        SQLHSTMT h;
        SQLAllocHandle(SQL_HANDLE_STMT, dbc_, &h);
        const QByteArray texts[] = {"新病人", "男", "岁", "头颅", "所见", "诊断", "系统管理员", "MR7001"};
        SQLLEN lens[8];
        for (int i = 0; i < 8; ++i) {
            lens[i] = texts[i].size();
            SQLBindParameter(h, i + 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, (SQLPOINTER)texts[i].constData(),
                             0, &lens[i]);
        }
        bool good = SQL_SUCCEEDED(SQLExecDirect(
            h,
            (SQLCHAR *)"insert into MR_reports (brname,sex,ageunit,part,checksymptom,checkconclusion,rpdr,obligate5,"
                       "age,obligate1,times,pgdate,rpdate,facility,obligate6) values (?,?,?,?,?,?,?,?,30,1,0,"
                       "'2026-01-01','2026-01-01','',0)",
            SQL_NTS));
        SQLFreeStmt(h, SQL_RESET_PARAMS);
        SQLFreeStmt(h, SQL_CLOSE);
        SQLBIGINT id = 0;
        SQLLEN ind = 0;
        good = good && SQL_SUCCEEDED(SQLExecDirect(h, (SQLCHAR *)"select last_insert_rowid()", SQL_NTS))
               && SQL_SUCCEEDED(SQLFetch(h)) && SQL_SUCCEEDED(SQLGetData(h, 1, SQL_C_SBIGINT, &id, sizeof id, &ind));
        SQLFreeStmt(h, SQL_CLOSE);
        SQLLEN blobLens[4];
        const QByteArray ref = "\\MR1\\MR.1|1";
        SQLLEN refLen = ref.size();
        for (int i = 0; i < 4; ++i) {
            SQLBindParameter(h, i + 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, 255, 0, (SQLPOINTER)ref.constData(), 0,
                             &refLen);
            blobLens[i] = images[i].size();
            SQLBindParameter(h, i + 5, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY, images[i].size(), 0,
                             (SQLPOINTER)images[i].constData(), 0, &blobLens[i]);
        }
        SQLBindParameter(h, 9, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &id, 0, nullptr);
        good = good && SQL_SUCCEEDED(SQLExecDirect(
                           h,
                           (SQLCHAR *)"update MR_reports set dicompic1=?,dicompic2=?,dicompic3=?,dicompic4=?,rptimage1=?,"
                                      "rptimage2=?,rptimage3=?,rptimage4=? where ctid=?",
                           SQL_NTS));
        SQLFreeStmt(h, SQL_RESET_PARAMS);
        good = good && SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT));

        // Reopen: the whole row, the images to their files, decoded.
        SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &id, 0, nullptr);
        good = good && SQL_SUCCEEDED(SQLExecDirect(h, (SQLCHAR *)"select * from MR_reports where ctid=?", SQL_NTS))
               && SQL_SUCCEEDED(SQLFetch(h));
        QByteArray buffer(1 << 20, '\0');
        for (int col = 1; good && col <= 34; ++col) {
            SQLLEN got = 0;
            const bool blob = col >= 30 && col <= 33;
            SQLRETURN rc = SQLGetData(h, col, blob ? SQL_C_BINARY : SQL_C_CHAR, buffer.data(), buffer.size(), &got);
            good = SQL_SUCCEEDED(rc);
            if (blob && good && got > 0) {
                const QString path = folder_ + QStringLiteral("/bare%1.jpg").arg(col - 29);
                WriteFile(path, QByteArray(buffer.constData(), int(got)));
                good = !QImage(path).isNull();
            }
        }
        SQLFreeStmt(h, SQL_CLOSE);
        SQLFreeStmt(h, SQL_RESET_PARAMS);
        SQLEndTran(SQL_HANDLE_DBC, dbc_, SQL_COMMIT);
        SQLFreeHandle(SQL_HANDLE_STMT, h);
        return good;
    }

private:
    QString folder_;
    BareConnection link_;
    SQLHDBC dbc_;
};

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(10, atoi(argv[1])) : 1000;

    QTemporaryDir dir;
    const QString folder = dir.path();
    if (!OpenBenchDatabase(folder, true))
        return 1;
    int boxes = 0;
    CountMessageBoxes(&boxes);

    std::array<QByteArray, 4> images;
    for (int i = 0; i < 4; ++i)
        images[i] = KeyImage(i + 1, 150 * 1024);
    std::printf("key images: %lld, %lld, %lld, %lld bytes\n", qlonglong(images[0].size()), qlonglong(images[1].size()),
                qlonglong(images[2].size()), qlonglong(images[3].size()));

    const bool all[8] = {true, true, true, true, true, true, true, true};
    Mmain::Session session;   // the program's session, as main makes it
    SetLoggedInUser(session, QStringLiteral("admin"), QStringLiteral("系统管理员"), all);
    session.ListMode = 1;
    session.SkinId = 1;
    OpenMainWindow(session);
    InstallReportEditorCommands();
    // The modal show is the user's time, not the editor's: recorded instead.
    SetWindowOpener(QStringLiteral("DataRecord"), [](QWidget *, const WindowArgs &) {});

    Bare bare(folder);
    if (!bare.ok()) {
        std::fprintf(stderr, "bare connection failed\n");
        return 1;
    }
    // Rounds of both interleaved, so that a busy machine weighs on both alike.
    // The editor's round: a new report in edit mode with four captured
    // images (not timed), then its save and its reopening from the list.
    QVector<double> perRound, bareRound, resident;
    const double residentAtStart = ResidentMb();
    bool bareOk = true;
    for (int r = 0; r < rounds; ++r) {
        RunMainCommand(MainCommand::NewReport, MainForm()->Selection());
        DataRecord *e = DataRecordForm();
        e->SetFieldText(EditorField::Text1, QStringLiteral("MR7001"));
        e->SetFieldText(EditorField::Text2, QStringLiteral("新病人"));
        e->SetFieldText(EditorField::Text4, QStringLiteral("30"));
        e->SetFieldText(EditorField::Combopart, QStringLiteral("头颅"));
        e->SetFieldText(EditorField::Text15, QStringLiteral("所见"));
        e->SetFieldText(EditorField::Text16, QStringLiteral("诊断"));
        for (int i = 0; i < 4; ++i) {
            WriteFile(ImageWorkingFile(i + 1), images[i]);
            e->ImageSlotUsed[i] = true;
        }
        QElapsedTimer t;
        t.start();
        e->ButtnSave_Click();
        RunMainCommand(MainCommand::ViewReport, MainForm()->Selection());   // the new row is selected
        QCoreApplication::processEvents();
        perRound << t.nsecsElapsed() / 1e6;

        t.restart();
        bareOk = bare.Round(images) && bareOk;
        bareRound << t.nsecsElapsed() / 1e6;
        if ((r + 1) % (rounds / 10) == 0)
            resident << ResidentMb();
    }
    const double editorTotal = std::accumulate(perRound.begin(), perRound.end(), 0.0);
    const double bareTotal = std::accumulate(bareRound.begin(), bareRound.end(), 0.0);
    DropDataRecord();
    if (MainForm())
        MainForm()->close();
    QCoreApplication::processEvents();

    const int q = rounds / 4;
    const double first = std::accumulate(perRound.begin(), perRound.begin() + q, 0.0) / q;
    const double last = std::accumulate(perRound.end() - q, perRound.end(), 0.0) / q;
    const double bareFirst = std::accumulate(bareRound.begin(), bareRound.begin() + q, 0.0) / q;
    const double bareLast = std::accumulate(bareRound.end() - q, bareRound.end(), 0.0) / q;
    std::printf("rounds: %d (message boxes: %d, bare failures: %s)\n", rounds, boxes, bareOk ? "none" : "some");
    std::printf("editor save + reopen: %.2f ms per round (first quarter %.2f, last quarter %.2f)\n",
                editorTotal / rounds, first, last);
    std::printf("bare ODBC + files + decodes: %.2f ms per round (first quarter %.2f, last quarter %.2f)\n",
                bareTotal / rounds, bareFirst, bareLast);
    const double ratio = editorTotal / bareTotal;
    std::printf("ratio: %.2f (target within 1.5)\n", ratio);
    std::printf("resident memory: %.1f MB at start; after every tenth of the rounds:", residentAtStart);
    for (double mb : resident)
        std::printf(" %.1f", mb);
    // The first tenth warms the caches (fonts, the pooled images, the driver).
    std::printf("\ngrowth from the first tenth to the end: %.1f MB\n", resident.last() - resident.first());
    return (boxes == 0 && bareOk) ? 0 : 1;
}
